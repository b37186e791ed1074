// The screen demo recorder (see recorder.h).
#include "programs/windows/recorder.h"

#include <algorithm>

#include "core/core_state.h"
#include "core/shutdown.h"
#include "core/tables.h"
#include "platform/term/keys.h"
#include "platform/term/keys_editing.h"
#include "platform/term/terminal.h"

namespace qv::windows {
namespace {

// The texts of the loop (code page 852: "\x8C" is the i with circumflex).
const char* const kStarted =
    "S-a activat rutina qSCRIVA! Ecranul precedent s-a copiat \x8C"
    "n buffer.";
const char* const kCopied =
    "Ecranul curent s-a copiat \x8C"
    "n buffer.";
const char* const kMoved =
    "Ecranul precedent s-a mutat \x8C"
    "n buffer.";
const char* const kNothing =
    "Nu aveti ce copia sau muta \x8C"
    "n buffer !";
const char* const kBufferEmpty = "Bufferul de ecran este gol.";
const char* const kInserted = "Ecranul curent s-a inserat din buffer.";
const char* const kPasted = "Fereastra text s-a lipit pe ecran.";
const char* const kSaving = "Se salveaza modificarile din fisierul demo.";
const char* const kKeyHelp = "Shift F1, F1 - ajutor";
const char* const kBoxHint =
    "Tab=urmator (Ctrl)-Sageata=misca Alt-Sageata=redim Enter=acceptare Esc=abandon";
const char* const kLeftUnsaved = "Iesire din qSCRIVA cu modificari nesalvate...";
const char* const kLeftSaved = "Iesire din qSCRIVA cu modificari salvate...";
const char* const kCloseQuestion =
    "ATENTIE! Modificarile din fisierul demo nu s-au salvat! Salvati (D/N) ? ";

constexpr unsigned char kMessageAttr = 0x70;  // black on white

// The help pages: 22 lines in a double frame over the whole screen.
const std::vector<std::string>& helpPage(bool editing) {
  // Each page needs its 22 entries, blank ones included: help() reads page[r - 1] for r from 1 to
  // 22 without checking the size.
  static const std::vector<std::string> browse = {
      "qSCRIVA V 2.50                   H E L P                    modul qPREV",
      "",
      " NAVIGARE",
      "   PgDn, Space, Enter, Sageata jos     ecranul urmator",
      "   PgUp, Sageata sus                   ecranul precedent",
      "   Ctrl-Home, Home                     primul ecran",
      "   Ctrl-End, End                       ultimul ecran",
      "",
      " BUFFER",
      "   Ctrl-Insert                         copiere ecran \x8Cn buffer",
      "   Ctrl-Delete                         mutare ecran \x8Cn buffer",
      "   Alt-Insert                          copiere ecr. din buffer",
      "",
      " CONTROL PROGRAM",
      "   Alt-T                               afis.fereastra text",
      "   Alt-F                               citire fereastra",
      "   Alt-W                               salvare modificari",
      "   Esc                                 iesire din qSCRIVA",
      "",
      "",
      "",
      "Apasati orice tasta pentru continuare..."};
  static const std::vector<std::string> edit = {
      "qSCRIVA V 2.50                   H E L P             modul editare text",
      "",
      " NAVIGARE SI CONTROL                   PgDn, PgUp, Ctrl-Home, Ctrl-End, Esc",
      " BUFFER                                Ctrl-Insert, Ctrl-Delete, Alt-Insert",
      "",
      " FEREASTRA TEXT",
      "   Alt-T                               dezactivare",
      "   Alt-L                               lipire pe ecran",
      "   Alt-F                               citire de pe ecran",
      "   Alt-Sageata                         redimensionare",
      "   Ctrl-Sageata                        deplasare",
      "",
      " TASTE DE EDITARE",
      "   Sageti, Tab, Shift-Tab              deplasare cursor",
      "   Home, End                           inceput, sfirsit de rind",
      "   Insert                              inserare / suprascriere",
      "   Delete, Backspace                   stergere caracter",
      "   Ctrl-Y                              stergere rind",
      "",
      "",
      "",
      "Apasati orice tasta pentru continuare..."};
  return editing ? edit : browse;
}

// Overwrites cells of an image held as pairs of character and attribute bytes. Text past the left
// or right edge is dropped instead of running into the next row; the row is not checked, so the
// caller must keep it on the screen. Row 23, column 79 is cell 23 * 80 + 79 = 1919, at byte 3838.
void putText(std::string& cells, int row, int col, const std::string& text, unsigned char attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c < 0 || c >= kImageCols) continue;
    const std::size_t at = static_cast<std::size_t>(row * kImageCols + c) * 2;
    cells[at] = text[i];
    cells[at + 1] = static_cast<char>(attr);
  }
}

std::string blankImage() {
  std::string cells;
  for (std::size_t i = 0; i < kImageBytes / 2; ++i) cells += std::string{' ', '\x07'};
  return cells;
}

}  // namespace

std::string demoTablePath(Runtime& rt) {
  // Slots count from 1 while the registry vector counts from 0, hence n - 1; a slot of 0 or less
  // means there is no `demo`.
  int n = slotOf(rt, "demo");
  if (n <= 0) return "";
  return coreState(rt).registry[static_cast<std::size_t>(n - 1)].file + ".DBF";
}

long Recorder::stamp() const {
  // The hundredths of seconds since midnight.
  const std::int64_t s = runEnv(rt_).nowSeconds();
  // The seconds of the day come from the environment and the hundredths from the terminal's
  // millisecond clock. With 3661 seconds past midnight and now() at 12345, this gives 366100 + 34
  // = 366134.
  return static_cast<long>((s % 86400) * 100 + (tk_.term().now() / 10) % 100);
}

bool Recorder::open(const Value& image) {
  buffer_ = {};
  // Only a text of exactly one full screen is taken; with anything else the buffer stays empty,
  // which Alt-Insert later reports.
  if (image.isText() && image.str().size() == kImageBytes) buffer_.cells = image.str();
  text_.lines.clear();
  int tmp = slotOf(rt_, "tmp");
  const std::string tempDir = tmp > 0
                                  ? coreState(rt_).registry[static_cast<std::size_t>(tmp - 1)].dir
                                  : coreState(rt_).dataDir;
  store_ = std::make_unique<DemoStore>(runEnv(rt_), demoTablePath(rt_), tempDir);
  switch (store_->open(stamp())) {
    case DemoStore::Opened::BadLayout:
      // h_End ends the program here, so the case needs no break; only Failed is handed back to the
      // caller as false.
      h_End(rt_, 0, kDemoBadLayout);
    case DemoStore::Opened::Failed:
      store_.reset();
      return false;
    case DemoStore::Opened::Ok:
      break;
  }
  // The recorder starts on the last stored screen. An empty table takes the given image as its
  // first screen, without setting modified_, so that alone brings no question at close.
  pos_ = store_->size();
  if (pos_ == 0 && !buffer_.cells.empty() && store_->insertAfter(0, buffer_)) pos_ = 1;
  return true;
}

void Recorder::close() {
  // A second close does nothing, because the first one drops the store. The save has to come
  // before store_->close(), as it still works on the open store.
  if (!store_) return;
  if (modified_) {
    std::string answer = "D";
    if (tk_.mesQry(kCloseQuestion, "DN", answer) && answer == "D") save();
  }
  store_->close();
  store_.reset();
}

ScreenImage Recorder::live() const {
  const term::Terminal& t = tk_.term();
  ScreenImage s;
  s.row = t.row();
  s.col = t.col();
  s.shape = t.shape();
  s.cells = t.save(0, 0, kImageRows - 1, kImageCols - 1);
  return s;
}

// Composes the whole display in a local copy and sends it with one restore, so neither the window
// nor the message reaches the stored screen. It also repairs pos_: 0 for an empty list, otherwise
// between 1 and the number of screens. Code that runs after a display can rely on that.
void Recorder::show() {
  term::Terminal& t = tk_.term();
  std::string cells;
  ScreenImage shown;
  if (!store_ || store_->size() == 0) {
    pos_ = 0;
    cells = blankImage();
    // A message already waiting, such as the count after a save, goes first; the notice of an
    // empty list then comes with the next display.
    if (pending_.empty()) pending_ = kDemoEmpty;
    shown.shape = 0;
  } else {
    pos_ = std::clamp<std::size_t>(pos_, 1, store_->size());
    shown = store_->screen(pos_);
    cells = shown.cells.size() == kImageBytes ? shown.cells : blankImage();
  }
  if (textShown_) text_.draw(cells);
  if (!pending_.empty()) {
    std::string line(kImageCols, ' ');
    // Centres the message: the 78 characters of kBoxHint start at column (80 - 78) / 2 = 1. A text
    // longer than the row starts at 0 and putText cuts its end.
    const std::size_t from = pending_.size() < kImageCols ? (kImageCols - pending_.size()) / 2 : 0;
    line.replace(from, std::min(pending_.size(), line.size() - from), pending_);
    putText(cells, kImageRows - 1, 0, line, kMessageAttr);
    // A message lasts for one display; the next show() paints the bottom row without it.
    pending_.clear();
  }
  t.restore(0, 0, kImageRows - 1, kImageCols - 1, cells);
  if (textShown_) {
    t.setPos(text_.row, text_.col);
    t.setShape(text_.shape());
  } else {
    t.setPos(shown.row, shown.col);
    t.setShape(shown.shape);
  }
  t.flush();
}

void Recorder::paste() {
  // The live display (with the window drawn on it) becomes the screen.
  ScreenImage s = live();
  if (store_->size() == 0) {
    // With no screen to overwrite, the display is inserted as the first one, and the buffer's
    // former content is replaced by it.
    buffer_ = s;
    if (!store_->insertAfter(0, buffer_)) return;
    pos_ = 1;
  } else if (!store_->write(pos_, s)) {
    return;
  }
  pending_ = kPasted;
  modified_ = true;
}

void Recorder::readTextWindow() {
  // Kept whole, so that Esc brings back the box, the lines and the cursor after the loop below has
  // changed them.
  const TextWindow before = text_;
  const bool shownBefore = textShown_;
  // The boxes are sought in the stored screen, not on the display, so an open window that has not
  // been pasted is not among them. An empty list gives an empty image, hence no boxes and a beep.
  const ScreenImage screen = store_->size() ? store_->screen(pos_) : ScreenImage{};
  const std::vector<Rect> boxes = findBoxes(screen.cells);
  if (boxes.empty()) {
    tk_.beepWar();
    return;
  }
  std::size_t which = 0;
  text_.lines.clear();
  text_.box = boxes[0];
  textShown_ = true;
  pending_ = kBoxHint;
  for (;;) {
    text_.row = text_.box.top + 1;
    text_.col = text_.box.left + 1;
    show();
    const int code = tk_.xInkey(0);
    if (code == key::Enter) {
      // The text is read from under the rectangle where it stands now, so moving or resizing it
      // first changes what is taken, even if it no longer matches a box.
      text_.lines = boxText(screen.cells, text_.box);
      return;
    }
    if (code == key::Esc) {
      text_ = before;
      textShown_ = shownBefore;
      return;
    }
    if (code == key::Tab) {
      // Goes round the list, with three boxes 0, 1, 2, 0; any move or resize made on the former
      // box is lost.
      which = (which + 1) % boxes.size();
      text_.box = boxes[which];
    } else if (code == key::Up || code == key::CtrlUp) {
      text_.move(-1, 0);
    } else if (code == key::Down || code == key::CtrlDown) {
      text_.move(1, 0);
    } else if (code == key::Left || code == key::CtrlLeft) {
      text_.move(0, -1);
    } else if (code == key::Right || code == key::CtrlRight) {
      text_.move(0, 1);
    } else if (code == key::AltUp || code == key::AltDown || code == key::AltLeft ||
               code == key::AltRight) {
      text_.key(code);
    } else {
      tk_.beepWar();
    }
  }
}

void Recorder::help() {
  std::string cells = blankImage();
  const std::vector<std::string>& page = helpPage(textShown_);
  std::string top = "\xC9" + std::string(kImageCols - 2, '\xCD') + "\xBB";
  std::string bottom = "\xC8" + std::string(kImageCols - 2, '\xCD') + "\xBC";
  putText(cells, 0, 0, top, 0x0B);
  putText(cells, 23, 0, bottom, 0x0B);
  for (int r = 1; r < 23; ++r) {
    putText(cells, r, 0, "\xBA", 0x0B);
    putText(cells, r, kImageCols - 1, "\xBA", 0x0B);
    // The frame takes rows 0 and 23, which leaves rows 1 to 22 for the page and row 24 blank.
    putText(cells, r, 2, page[static_cast<std::size_t>(r - 1)], 0x0B);
  }
  term::Terminal& t = tk_.term();
  t.restore(0, 0, kImageRows - 1, kImageCols - 1, cells);
  t.flush();
  (void)tk_.xInkey(0);
}

// The order of the tests decides who gets a key. PgDn, PgUp, Ctrl-Home and Ctrl-End page in both
// modes; Space, Enter, Up, Down, Home and End page only while the text window is hidden, since
// otherwise they belong to its editing. The window is offered a key last.
void Recorder::act(int code) {
  const std::size_t n = store_ ? store_->size() : 0;
  const bool editing = textShown_;
  // Both steps stop at the ends, and on an empty list pos_ stays 0.
  auto next = [&] { pos_ = std::min(pos_ + 1, n); };
  auto previous = [&] { pos_ = pos_ > 1 ? pos_ - 1 : pos_; };
  if (code == key::PgDn || (!editing && (code == ' ' || code == key::Enter || code == key::Down)))
    return next();
  if (code == key::PgUp || (!editing && code == key::Up)) return previous();
  if (code == key::CtrlHome || (!editing && code == key::Home)) {
    pos_ = n ? 1 : 0;
    return;
  }
  if (code == key::CtrlEnd || (!editing && code == key::End)) {
    pos_ = n;
    return;
  }
  switch (code) {
    case key::CtrlIns:
      if (n == 0) {
        pending_ = kNothing;
        return;
      }
      buffer_ = store_->screen(pos_);
      pending_ = kCopied;
      return;
    case key::CtrlDel:
      if (n == 0) {
        pending_ = kNothing;
        return;
      }
      buffer_ = store_->screen(pos_);
      store_->erase(pos_);
      // The screen before the erased one becomes current, 3 giving 2, but erasing the first stays
      // at 1, now the former second. If none is left, show() sets 0.
      pos_ = pos_ > 1 ? pos_ - 1 : 1;
      // The last screen gone, the next display tells the list is empty.
      pending_ = store_->size() ? kMoved : "";
      modified_ = true;
      return;
    case key::AltIns:
      if (buffer_.cells.empty()) {
        pending_ = kBufferEmpty;
        tk_.beepKey();
        return;
      }
      // After the only screen is erased pos_ is 0, so the buffer goes in as the first screen;
      // otherwise it lands behind the current one, which pos_ then follows.
      if (!store_->insertAfter(pos_, buffer_)) return;
      pos_ += 1;
      pending_ = kInserted;
      modified_ = true;
      return;
    case key::F1:
    case key::ShiftF1:
      help();
      return;
    default:
      break;
  }
  if (code == key::alt('T')) {
    textShown_ = !textShown_;
    return;
  }
  if (code == key::alt('F')) return readTextWindow();
  if (code == key::alt('W')) return save();
  if (editing && code == key::alt('L')) {
    // paste() takes what is on the display, so with a screen in the list this repaint first
    // removes any message from the bottom row, which would otherwise be stored with it.
    pending_.clear();
    show();
    return paste();
  }
  if (editing && text_.key(code)) return;
  pending_ = kKeyHelp;
  tk_.beepWar();
}

void Recorder::run() {
  if (!store_) return;
  term::Terminal& t = tk_.term();
  CoreState& cs = coreState(rt_);
  const int area = cs.areas.current();
  // Taken before the colour changes and the first show(), since this image is both the first
  // content of the buffer and what is put back at the end.
  const ScreenImage was = live();
  const std::string colour = t.colourText();
  t.setColour("bg+/n");
  buffer_ = was;
  pending_ = kStarted;
  for (;;) {
    show();
    const int code = tk_.xInkey(0);
    if (code == key::Esc) break;
    act(code);
  }
  // Leaving neither saves nor closes: the store and modified_ stay as they are, and close() asks
  // about unsaved screens later.
  pending_ = modified_ ? kLeftUnsaved : kLeftSaved;
  show();
  (void)tk_.xInkey(2.0);
  cs.areas.select(area);
  t.setColour(colour);
  t.restore(0, 0, kImageRows - 1, kImageCols - 1, was.cells);
  t.setPos(was.row, was.col);
  t.setShape(was.shape);
  t.flush();
}

void Recorder::save() {
  if (!store_) return;
  pending_ = kSaving;
  // Painted before the work starts, so the notice is on the screen while the store is being
  // written. The save runs whether or not anything was modified.
  show();
  switch (store_->save(stamp())) {
    case DemoStore::Saved::NotCreated:
      h_End(rt_, 0, kDemoNotSaved);
    case DemoStore::Saved::NotRestored:
      h_End(rt_, 0, kDemoNotRestored);
    case DemoStore::Saved::Ok:
      break;
  }
  modified_ = false;
  std::string count = std::to_string(store_->size());
  // Pads the count to four places, so 2 becomes "   2"; longer numbers are left alone.
  if (count.size() < 4) count.insert(0, 4 - count.size(), ' ');
  pending_ = count + " ecrane au fost salvate.";
  // Keeps pos_ on an existing screen, or at 0 when none is left.
  pos_ = std::min(std::max<std::size_t>(pos_, store_->size() ? 1 : 0), store_->size());
}

}  // namespace qv::windows
