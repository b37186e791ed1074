// Yes/no questions on the message line: buttons with a mouse, letters
// without.
//
// Layer: ui. The answer is one of the given letters, upper case; false
// means the question was abandoned with Esc. In batch mode the default
// answer is taken at once (false when it is not one of the letters).
#include <algorithm>

#include "core/columns/columns.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {
namespace {

// The suffix forms a question may end with: "[D/N] :", "[D,N] :", "[D/N]", "[D,N]".
std::vector<std::string> suffixes(std::string_view letters) {
  std::string slash, comma;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (i) slash += '/', comma += ',';
    slash += upperAscii(letters[i]);
    comma += upperAscii(letters[i]);
  }
  return {"[" + slash + "] :", "[" + comma + "] :", "[" + slash + "]", "[" + comma + "]"};
}

}  // namespace

bool Toolkit::mesQry(std::string_view question, std::string_view lettersIn, std::string& answer) {
  std::string letters;
  for (char c : lettersIn) letters += upperAscii(c);
  char def = answer.empty() ? ' ' : upperAscii(answer[0]);
  if (batch()) {
    // Unattended: the default answer, or Esc when there is none.
    batchList_.push_back("*   " + trimBlanks(question) + " " + std::string(1, def));
    if (letters.find(def) == std::string::npos || def == ' ') return false;
    answer = std::string(1, def);
    return true;
  }
  int slot = colourSlot_, shape = term_.shape();
  int r = term_.row(), c = term_.col();
  Device dev = setDevice(Device::Screen);
  bool ok;
  std::string q = trimBlanks(question);
  bool buttons = false;
  if (mPresent())
    for (const auto& s : suffixes(letters))
      if (q.size() >= s.size() && q.compare(q.size() - s.size(), s.size(), s) == 0) {
        q = trimBlanks(q.substr(0, q.size() - s.size()));
        buttons = true;
        break;
      }
  std::string bottom = term_.save(maxRow(), 0, maxRow(), maxCol());
  const int resized = resizes_;
  ok = buttons ? queryButtons(q, letters, answer) : queryLetters(q, letters, answer);
  // The question leaves the message line as soon as it is answered: a key
  // typed after it never meets a question that looks still open. After a
  // resize the line saved no longer fits: it is drawn as a resize draws it.
  if (resizes_ == resized) {
    term_.restore(maxRow(), 0, maxRow(), maxCol(), bottom);
  } else {
    showFrontLine();
    if (afterResize_) afterResize_();
    for (std::function<void()>* keep : lineKeepers_) (*keep)();
  }
  setDevice(dev);
  setColor(slot);
  term_.setShape(shape);
  term_.setPos(r, c);
  return ok;
}

bool Toolkit::queryButtons(std::string_view q, std::string_view letters, std::string& answer) {
  int n = static_cast<int>(letters.size());
  if (n == 0) return false;
  int col = 0, first = 0;  // placed at each drawing: the width may change
  int sel = 0;
  if (!answer.empty()) {
    auto p = letters.find(upperAscii(answer[0]));
    if (p != std::string_view::npos) sel = static_cast<int>(p);
  }
  auto draw = [&] {
    col = (maxCol() + 1 - static_cast<int>(q.size()) - 1) / 2;
    first = col + static_cast<int>(q.size()) + 1;
    term_.beginUpdate();
    writeCentred(maxRow(), "", kHelp);
    term_.sayAttr(maxRow(), std::max(col, 0), q, attrOf(kHelp));
    for (int i = 0; i < n; ++i) {
      std::string b = i == sel ? std::string("<") + letters[static_cast<std::size_t>(i)] + ">"
                               : std::string(" ") + letters[static_cast<std::size_t>(i)] + " ";
      term_.sayAttr(maxRow(), first + 4 * i, b, attrOf(i == sel ? kSelected : kUnselect));
    }
    term_.setShape(0);
    term_.endUpdate();
  };
  auto buttonAt = [&](int row, int c) {
    if (row < maxRow() - 1 || row > maxRow()) return -1;
    for (int i = 0; i < n; ++i)
      if (c >= first + 4 * i && c <= first + 4 * i + 2) return i;
    return -1;
  };
  auto accept = [&](bool linger) {
    answer = std::string(1, letters[static_cast<std::size_t>(sel)]);
    if (linger) {
      draw();
      term_.sleep(300);
    }
    return true;
  };
  draw();
  LineKeeper keep(*this, draw);
  for (;;) {
    int k = inkey(0);
    if (k == key::Left)
      sel = (sel + n - 1) % n;
    else if (k == key::Right)
      sel = (sel + 1) % n;
    else if (k == key::Home)
      sel = 0;
    else if (k == key::End)
      sel = n - 1;
    else if (k == key::Enter)
      return accept(false);
    else if (k == key::Esc)
      return false;
    else if (k == key::MouseMove) {
      int b = term_.mouseRow() == maxRow() ? buttonAt(maxRow(), term_.mouseCol()) : -1;
      if (b < 0) continue;
      sel = b;
    } else if (k == key::LeftDown || k == key::LeftDouble) {
      int b = buttonAt(term_.mouseRow(), term_.mouseCol());
      if (b < 0) {
        beepKey();
        continue;
      }
      sel = b;
      return accept(true);
    } else if (k > 0 && k < 256 &&
               letters.find(upperAscii(static_cast<char>(k))) != std::string_view::npos) {
      sel = static_cast<int>(letters.find(upperAscii(static_cast<char>(k))));
      return accept(true);
    } else {
      beepKey();
      continue;
    }
    draw();
  }
}

bool Toolkit::queryLetters(std::string_view q, std::string_view letters, std::string& answer) {
  std::string text = std::string(q) + " ";
  int col = 0, pos = 0;  // placed at each drawing: the width may change
  char cur = answer.empty() ? ' ' : upperAscii(answer[0]);
  bool valid = cur != ' ' && letters.find(cur) != std::string_view::npos;
  auto draw = [&] {
    col = std::max((maxCol() + 1 - static_cast<int>(text.size()) - 1) / 2, 0);
    pos = std::min(col + static_cast<int>(text.size()), maxCol());
    term_.beginUpdate();
    writeCentred(maxRow(), "", kHelp);
    term_.sayAttr(maxRow(), col, text, attrOf(kHelp));
    term_.sayAttr(maxRow(), pos, std::string(1, cur), attrOf(kSelected));
    term_.setPos(maxRow(), pos);
    term_.setShape(1);
    term_.endUpdate();
  };
  draw();
  LineKeeper keep(*this, draw);
  if (!valid) beepKey();
  for (;;) {
    int k = inkey(0);
    bool onAnswer = term_.mouseRow() == maxRow() && term_.mouseCol() == pos;
    if (k == key::Enter) {
      if (valid) break;
      beepKey();
    } else if (k == key::Esc) {
      return false;
    } else if (k == key::MouseMove) {
      continue;
    } else if ((k == key::LeftDown || k == key::LeftDouble) && onAnswer) {
      if (valid) break;
      beepKey();
    } else if (k == key::RightDown && onAnswer && valid) {
      PullDownSpec spec;
      spec.palette = col::HELP;
      for (char l : letters)
        spec.items.push_back({std::string(" ") + l + "   ", static_cast<unsigned char>(l)});
      spec.top = term_.mouseRow() - static_cast<int>(letters.size()) - 3;
      spec.left = term_.mouseCol() - 1;
      int chosen = pullDown(spec);
      if (chosen > 0) {
        cur = letters[static_cast<std::size_t>(chosen - 1)];
        valid = true;
      }
      draw();
    } else if (k >= 32 && k <= 127) {
      cur = upperAscii(static_cast<char>(k));
      valid = letters.find(cur) != std::string_view::npos;
      draw();
      if (!valid) beepKey();
    } else {
      beepKey();
    }
  }
  answer = std::string(1, cur);
  return true;
}

}  // namespace qv::ui
