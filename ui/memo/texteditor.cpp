// The multi-line text editor engine: text model, keys and drawing.
//
// Layer: ui. See texteditor.h for the protocol. The text is a list of lines,
// each with a hard or soft end; the cursor may stand past a line's end
// (the line is padded when something is typed there).
#include "ui/memo/texteditor.h"

#include <algorithm>

#include "platform/term/keys.h"

namespace qv::ui {
namespace {
constexpr char kSoft = '\x8D';
}

// original_ keeps the text as given for text() to return when nothing is saved. A lineWidth of 0
// or less means the window's width. The cursor is clamped last because its limits depend on the
// parsed lines.
TextEditor::TextEditor(Toolkit& tk, std::string text, EditorSettings s)
    : tk_(tk), s_(s), original_(std::move(text)) {
  if (s_.lineWidth <= 0) s_.lineWidth = s_.right - s_.left + 1;
  parse(original_);
  row_ = std::max(s_.row, 0);
  col_ = std::max(s_.col, 0);
  clampCursor();
}

// Whatever follows the last LF becomes a line even when empty, so "a\r\n" gives two lines and an
// empty text gives one. lines_ is thus never empty, which cur() and clampCursor rely on.
void TextEditor::parse(const std::string& text) {
  lines_.clear();
  Line l;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      bool soft = !l.text.empty() && l.text.back() == kSoft;
      if (soft || (!l.text.empty() && l.text.back() == '\r')) l.text.pop_back();
      l.soft = soft;
      lines_.push_back(std::move(l));
      l = Line{};
    } else if (c == '\t') {
      if (s_.tabSize > 0) l.text.append(static_cast<std::size_t>(s_.tabSize), ' ');
    } else {
      l.text += c;
    }
  }
  lines_.push_back(std::move(l));
}

std::string TextEditor::text() const {
  // Until a save the given text comes back exactly, without the tab expansion and line-end changes
  // that parse makes.
  if (!saved_) return original_;
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    out += lines_[i].text;
    // The last line gets no break, which mirrors parse and keeps a final CR LF from doubling.
    if (i + 1 < lines_.size()) out += lines_[i].soft ? "\x8D\n" : "\r\n";
  }
  return out;
}

char TextEditor::charAt(int r, int c) const {
  if (r < 0 || r >= lineCount() || c < 0) return ' ';
  const std::string& t = line(r);
  return c < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(c)] : ' ';
}

void TextEditor::setCharAt(int r, int c, char ch) {
  if (r < 0 || r >= lineCount() || c < 0) return;
  std::string& t = lines_[static_cast<std::size_t>(r)].text;
  // Fills the gap with blanks when the position lies past the line's end; the line is not wrapped
  // here.
  if (static_cast<int>(t.size()) <= c) t.resize(static_cast<std::size_t>(c) + 1, ' ');
  t[static_cast<std::size_t>(c)] = ch;
}

// The column limit depends on the line width, not on the line's length: with width 79 it is 79
// with wrap and 78 without.
void TextEditor::clampCursor() {
  row_ = std::clamp(row_, 0, lineCount() - 1);
  // With word wrap the cursor may stand just after a full line.
  col_ = std::clamp(col_, 0, std::max(s_.wrap ? s_.lineWidth : s_.lineWidth - 1, 0));
}

// Moves the view only as far as needed: with 10 rows and topLine_ 0, a cursor on row 12 gives
// topLine_ 12 - 10 + 1 = 3.
void TextEditor::scrollToCursor() {
  int h = s_.bottom - s_.top + 1, w = s_.right - s_.left + 1;
  if (row_ < topLine_) topLine_ = row_;
  if (row_ >= topLine_ + h) topLine_ = row_ - h + 1;
  if (col_ < leftCol_) leftCol_ = col_;
  if (col_ >= leftCol_ + w) leftCol_ = col_ - w + 1;
}

void TextEditor::redraw() {
  // Must come first, since both the lines drawn and the cursor position are computed from topLine_
  // and leftCol_.
  scrollToCursor();
  auto& t = tk_.term();
  t.beginUpdate();
  int w = s_.right - s_.left + 1;
  for (int r = s_.top; r <= s_.bottom; ++r) {
    int li = topLine_ + r - s_.top;
    std::string s;
    if (li < lineCount()) {
      const std::string& src = line(li);
      if (leftCol_ < static_cast<int>(src.size()))
        s = src.substr(static_cast<std::size_t>(leftCol_));
    }
    // Pads or cuts to the exact window width, so that leftovers of a longer line are overwritten.
    s.resize(static_cast<std::size_t>(std::max(w, 0)), ' ');
    t.say(r, s_.left, s);
  }
  t.setPos(s_.top + row_ - topLine_, s_.left + col_ - leftCol_);
  t.endUpdate();
}

void TextEditor::wrapLine(int r) {
  // Moves the words past the line width to a soft-broken next line.
  while (static_cast<int>(line(r).size()) > s_.lineWidth) {
    std::string& t = lines_[static_cast<std::size_t>(r)].text;
    // With width 10, "hello world" has its last blank at 5, so cut becomes 6: "hello " stays and
    // "world" moves down. With no blank, or only a leading one, the line is cut at the width
    // itself.
    std::size_t cut = t.rfind(' ', static_cast<std::size_t>(s_.lineWidth));
    if (cut == std::string::npos || cut == 0)
      cut = static_cast<std::size_t>(s_.lineWidth);
    else
      ++cut;
    std::string rest = t.substr(cut);
    t.erase(cut);
    bool wasSoft = lines_[static_cast<std::size_t>(r)].soft;
    lines_[static_cast<std::size_t>(r)].soft = true;
    // A soft end means the next line continues the same paragraph, so the rest goes in front of
    // it. After a hard end the rest gets its own line, which takes over that hard end.
    if (wasSoft && r + 1 < lineCount()) {
      lines_[static_cast<std::size_t>(r + 1)].text.insert(0, rest);
    } else {
      // This insert may move the lines in memory, so `t` must not be used after it.
      lines_.insert(lines_.begin() + r + 1, Line{rest, wasSoft});
    }
    // A cursor in the moved part goes with it: column 11 with cut 6 becomes column 5 of the next
    // line.
    if (row_ == r && col_ >= static_cast<int>(cut)) {
      ++row_;
      col_ -= static_cast<int>(cut);
    }
    // The next line may now be too long itself, so the loop goes on there.
    ++r;
  }
}

// Does not look at readOnly; callers must. Overwriting at or past the line's end appends instead.
void TextEditor::typeChar(char c) {
  std::string& t = cur().text;
  if (static_cast<int>(t.size()) < col_) t.resize(static_cast<std::size_t>(col_), ' ');
  if (s_.insert || col_ >= static_cast<int>(t.size()))
    t.insert(static_cast<std::size_t>(col_), 1, c);
  else
    t[static_cast<std::size_t>(col_)] = c;
  ++col_;
  if (s_.wrap && static_cast<int>(t.size()) > s_.lineWidth) wrapLine(row_);
  clampCursor();
}

void TextEditor::newLine() {
  std::string& t = cur().text;
  std::string rest =
      col_ < static_cast<int>(t.size()) ? t.substr(static_cast<std::size_t>(col_)) : "";
  if (col_ < static_cast<int>(t.size())) t.erase(static_cast<std::size_t>(col_));
  // The lower part keeps the line's former end, so a wrapped paragraph split here still runs on
  // into its next line.
  bool soft = cur().soft;
  cur().soft = false;
  lines_.insert(lines_.begin() + row_ + 1, Line{rest, soft});
  ++row_;
  col_ = 0;
}

void TextEditor::backspace() {
  if (col_ > 0) {
    --col_;
    std::string& t = cur().text;
    if (col_ < static_cast<int>(t.size())) t.erase(static_cast<std::size_t>(col_), 1);
  } else if (row_ > 0) {
    --row_;
    col_ = static_cast<int>(cur().text.size());
    // The cursor now stands at the end of the previous line, where del joins the two lines.
    del();
  }
}

void TextEditor::del() {
  std::string& t = cur().text;
  if (col_ < static_cast<int>(t.size())) {
    t.erase(static_cast<std::size_t>(col_), 1);
  } else if (row_ + 1 < lineCount()) {
    // Here col_ is at or past the line's end, so this only pads; the next line's text then starts
    // at the cursor. The joined line is not wrapped until something is typed in it.
    t.resize(static_cast<std::size_t>(col_), ' ');
    t += lines_[static_cast<std::size_t>(row_ + 1)].text;
    cur().soft = lines_[static_cast<std::size_t>(row_ + 1)].soft;
    lines_.erase(lines_.begin() + row_ + 1);
  }
}

// The cases may leave the cursor outside its limits, such as row -1 after Up on the first line;
// clampCursor at the end brings it back.
void TextEditor::apply(int k) {
  int h = s_.bottom - s_.top + 1;
  switch (k) {
    case key::Up:
      --row_;
      break;
    case key::Down:
      ++row_;
      break;
    case key::Left:
      if (col_ > 0) --col_;
      break;
    case key::Right:
      ++col_;
      break;
    case key::Home:
      col_ = 0;
      break;
    case key::End:
      col_ = static_cast<int>(cur().text.size());
      break;
    case key::PgUp:
      row_ -= h;
      break;
    case key::PgDn:
      row_ += h;
      break;
    case key::CtrlPgUp:
      row_ = col_ = 0;
      break;
    case key::CtrlPgDn:
      row_ = lineCount() - 1, col_ = static_cast<int>(lines_.back().text.size());
      break;
    case key::Ins:
      s_.insert = !s_.insert;
      break;
    default:
      // The cases above leave the text alone and so work in read-only mode; the ones below change
      // it.
      if (s_.readOnly) break;
      if (k == key::Enter)
        newLine();
      else if (k == key::Backspace)
        backspace();
      else if (k == key::Del)
        del();
      else if (k == key::CtrlY) {
        // The only line is emptied, not erased, to keep lines_ from becoming empty.
        if (lineCount() > 1)
          lines_.erase(lines_.begin() + row_);
        else
          lines_[0] = Line{};
        col_ = 0;
      } else if (k == key::ctrl('T')) {
        std::string& t = cur().text;
        std::size_t p = static_cast<std::size_t>(col_);
        if (p < t.size()) {
          std::size_t e = t.find(' ', p);
          // Deletes up to the next word, blanks included: "one  two" at column 0 becomes "two".
          // When no word follows, the rest of the line goes.
          e = e == std::string::npos ? t.size() : t.find_first_not_of(' ', e);
          t.erase(p, (e == std::string::npos ? t.size() : e) - p);
        }
      } else if (k >= 32 && k <= 255) {
        typeChar(static_cast<char>(k));
      }
  }
  clampCursor();
}

bool TextEditor::moveToScreen(int screenRow, int screenCol) {
  int r = topLine_ + screenRow - s_.top, c = leftCol_ + screenCol - s_.left;
  if (r < 0 || r >= static_cast<int>(lines_.size()) || c < 0) return false;
  row_ = r;
  col_ = c;
  clampCursor();
  return true;
}

// Each pass makes the idle call if due, redraws, reads a key, asks the user function and then acts
// on its answer. Ctrl-W and Esc end the loop before that function sees them.
bool TextEditor::run(const UserFn& fn) {
  done_ = saved_ = false;
  if (fn) fn(*this, 3, 0);
  redraw();
  bool polled = false;  // the user function just saw an empty poll
  while (!done_) {
    if (fn && !polled && !tk_.term().keysWaiting()) fn(*this, 0, 0);
    polled = false;
    if (done_) break;
    redraw();
    // While lScroll is true (the left button held on the text) keys are
    // polled every 0.05 s and each empty poll goes to the user function.
    bool held = tk_.hasVar("lScroll") && tk_.getVar("lScroll").isLogical() &&
                tk_.getVar("lScroll").logical();
    int k = tk_.inkey(held ? 0.05 : 0);
    if (k == 0) {
      if (fn && held) fn(*this, 0, 0);
      // Keeps the next pass from making a second idle call for the same empty poll.
      polled = true;
      continue;
    }
    if (k == key::ctrl('W')) {
      // In read-only mode saved_ stays false, so run returns false and text() gives the original.
      if (!s_.readOnly) saved_ = true;
      break;
    }
    if (k == key::Esc) break;
    // These keys reach the user function as mode 2, others as mode 1. Ins is not among them and is
    // handled separately below.
    bool own = (k >= 32 && k <= 255) || k == key::Up || k == key::Down || k == key::Left ||
               k == key::Right || k == key::Home || k == key::End || k == key::PgUp ||
               k == key::PgDn || k == key::CtrlPgUp || k == key::CtrlPgDn || k == key::Enter ||
               k == key::Backspace || k == key::Del || k == key::CtrlY || k == key::ctrl('T') ||
               k == key::ctrl('B');
    int answer = 0;
    if (fn) answer = fn(*this, own ? 2 : 1, k);
    if (answer == 32) continue;
    if (answer == 34) {
      // Lines already there are not wrapped again; the switch affects later typing and the
      // cursor's column limit.
      s_.wrap = !s_.wrap;
      continue;
    }
    if (answer == 35) continue;
    if (answer >= 1 && answer <= 31) {
      if (!s_.readOnly) typeChar(static_cast<char>(answer));
      continue;
    }
    // Puts the key code into the text without going through apply. In read-only mode, or for codes
    // outside 0 to 255, the key gets its default handling below.
    if (answer == 33 && !s_.readOnly && k >= 0 && k <= 255) {
      typeChar(static_cast<char>(k));
      continue;
    }
    if (k == key::Ins) {
      s_.insert = !s_.insert;
      continue;
    }
    // A key that is not the editor's own and got no special answer is dropped here.
    if (own) apply(k);
  }
  done_ = true;
  return saved_;
}

}  // namespace qv::ui
