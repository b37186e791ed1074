// The terminal screen driver (see terminal.h).
#include "platform/term/terminal.h"

#include <csignal>

#include <algorithm>

#include "platform/term/keys.h"

namespace qv::term {

// Draws into a cell buffer, hands it to a backend, and turns the backend's input into filtered
// events. The drawing methods change cells_ and then call changed(), which flushes at once unless
// depth_ says a batch is open. read() serves buffer_ first; otherwise it flushes and waits on the
// backend, dealing with stop signals and resizes before it tests the event mask. backend_ must
// stay declared before cells_, because the buffer takes its size from the backend during
// construction.
Terminal::Terminal(std::unique_ptr<Backend> backend)
    : backend_(std::move(backend)), cells_(backend_->rows(), backend_->cols()) {
  colour_ = parseColourSpec(colourText_, ColourSpec{});
}

Terminal::~Terminal() {
  restore();
}

void Terminal::setColour(std::string_view spec) {
  // The present colour_ goes in as the fallback for parts the text leaves out, so successive calls
  // build on each other.
  colour_ = parseColourSpec(spec, colour_);
  colourText_ = std::string(spec);
}

void Terminal::changed() {
  if (depth_ == 0) flush();
}

void Terminal::say(int row, int col, std::string_view text) {
  cells_.text(row, col, text, attr());
  curRow_ = row;
  // The cursor stops at the last column: five bytes at column 78 of an 80-column screen leave it
  // at 79, not 83.
  curCol_ = std::min(col + static_cast<int>(text.size()), maxCol());
  cursorMoved_ = true;
  changed();
}

void Terminal::sayAttr(int row, int col, std::string_view text, Attr a) {
  cells_.text(row, col, text, a);
  changed();
}

void Terminal::sayHidden(int row, int col, std::size_t length, Attr a) {
  cells_.text(row, col, std::string(length, ' '), a);
  changed();
}

void Terminal::box(int top, int left, int bottom, int right, std::string_view frame) {
  cells_.box(top, left, bottom, right, frame, attr());
  changed();
}

void Terminal::clear(int top, int left, int bottom, int right) {
  cells_.fill(top, left, bottom, right, Cell{' ', attr()});
  changed();
}

void Terminal::scroll(int top, int left, int bottom, int right, int n) {
  cells_.scroll(top, left, bottom, right, n, Cell{' ', attr()});
  changed();
}

std::string Terminal::save(int top, int left, int bottom, int right) const {
  return cells_.save(top, left, bottom, right);
}

void Terminal::restore(int top, int left, int bottom, int right, std::string_view image) {
  cells_.restore(top, left, bottom, right, image);
  changed();
}

void Terminal::putCell(int row, int col, Cell c) {
  cells_.put(row, col, c);
  changed();
}

void Terminal::setPos(int row, int col) {
  curRow_ = std::clamp(row, 0, maxRow());
  curCol_ = std::clamp(col, 0, maxCol());
  cursorMoved_ = true;
  changed();
}

int Terminal::setShape(int shape) {
  int prev = shape_;
  shape_ = std::clamp(shape, 0, 2);
  cursorMoved_ = true;
  changed();
  return prev;
}

bool Terminal::setInsertMode(bool on) {
  bool prev = insert_;
  insert_ = on;
  return prev;
}

void Terminal::endUpdate() {
  // A call at depth 0 does nothing; from depth 2 the first call only counts down and the second
  // flushes.
  if (depth_ > 0 && --depth_ == 0) flush();
}

void Terminal::flush() {
  bool damaged = false;
  for (int r = 0; r < cells_.rows() && !damaged; ++r) damaged = !cells_.damage(r).empty();
  // A cursor move alone still has to be presented; with neither damage nor a move the backend is
  // left alone and flushes_ keeps its count.
  if (!damaged && !cursorMoved_) return;
  backend_->present(cells_, curRow_, curCol_, shape_);
  // The backend reads the damage ranges inside present(), so they can be cleared only after it.
  cells_.clearDamage();
  cursorMoved_ = false;
  ++flushes_;
}

bool Terminal::wanted(const Event& e) const {
  int bit = 0;
  switch (e.code) {
    case key::MouseMove:
      bit = key::MaskMove;
      break;
    case key::LeftDown:
    case key::LeftDouble:
      bit = key::MaskLeftDown;
      break;
    case key::LeftUp:
      bit = key::MaskLeftUp;
      break;
    case key::RightDown:
    case key::RightDouble:
      bit = key::MaskRightDown;
      break;
    case key::RightUp:
      bit = key::MaskRightUp;
      break;
    case key::WheelForward:
    case key::WheelBack:
      bit = key::MaskWheel;
      break;
    default:
      bit = key::MaskKeyboard;
      break;
  }
  return (mask_ & bit) != 0;
}

void Terminal::stopped(int sig) {
  if (stop_) stop_(sig);  // does not return
  // Without a handler the terminal must be given back before raise(), because under the default
  // action the signal ends the process there.
  restore();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

std::optional<Event> Terminal::read(long timeoutMs) {
  // Stuffed codes are returned without a flush and without the mask test, since nothing is waited
  // for.
  if (!buffer_.empty()) {
    int c = buffer_.front();
    buffer_.pop_front();
    return Event{c};
  }
  flush();
  // The deadline is fixed once, so dropped events do not lengthen the wait: starting at 1000 with
  // a time-out of 500, an unwanted move at 1200 leaves 300.
  long deadline = timeoutMs < 0 ? -1 : now() + timeoutMs;
  for (;;) {
    long left = deadline < 0 ? -1 : std::max(0L, deadline - now());
    auto e = backend_->read(left);
    // Asked after each backend read, even one that brought an event, so the signal goes ahead of
    // that event.
    if (int sig = backend_->takeStop()) stopped(sig);
    if (!e && backend_->takeResize()) {  // a resized terminal: all drawn again
      followSize();
      if (deadline >= 0 && now() >= deadline) return std::nullopt;
      continue;
    }
    if (!e) return std::nullopt;
    if (key::isMouse(e->code)) {
      // Position and button state are recorded before the mask test, so dropped events update them
      // too; a negative row or column keeps the old value.
      if (e->row >= 0) mouseRow_ = e->row;
      if (e->col >= 0) mouseCol_ = e->col;
      if (e->code == key::LeftDown || e->code == key::LeftDouble) leftHeld_ = true;
      if (e->code == key::LeftUp) leftHeld_ = false;
    }
    if (wanted(*e)) return e;
    if (deadline >= 0 && now() >= deadline) return std::nullopt;
  }
}

int Terminal::setEventMask(int mask) {
  int prev = mask_;
  mask_ = mask;
  return prev;
}

bool Terminal::leftHeld() const {
  return backend_->reportsLeftHeld() ? backend_->leftHeld() : leftHeld_;
}

void Terminal::stuffText(std::string_view text) {
  // The cast keeps high bytes positive: 0x82 is queued as 130, where a signed char would give
  // -126.
  for (char c : text) buffer_.push_back(static_cast<std::uint8_t>(c));
}

void Terminal::clearKeys() {
  buffer_.clear();
  backend_->flushInput();
}

std::optional<int> Terminal::peek() const {
  if (buffer_.empty()) return std::nullopt;
  return buffer_.front();
}

void Terminal::sleep(long ms) {
  flush();
  backend_->sleep(ms);
}

void Terminal::tone(int hz, int ticks) {
  flush();
  backend_->tone(hz, ticks);
}

void Terminal::restore() {
  backend_->restore();
}

void Terminal::suspend() {
  flush();
  backend_->suspend();
}

void Terminal::resume() {
  backend_->resume();
  // Drops a resize flagged by resume(), since followSize() handles it here; left set, the next
  // read would do the work again.
  backend_->takeResize();
  followSize();
}

void Terminal::followSize() {
  int rows = backend_->rows(), cols = backend_->cols();
  if (rows > 0 && cols > 0 && (rows != cells_.rows() || cols != cells_.cols())) {
    CellBuffer old = cells_;
    cells_ = CellBuffer(rows, cols);
    curRow_ = std::min(curRow_, maxRow());
    curCol_ = std::min(curCol_, maxCol());
    ++depth_;  // drawn again whole, shown once
    if (resize_) {
      resize_(old);
    } else {
      for (int r = 0; r < rows && r < old.rows(); ++r)
        for (int c = 0; c < cols && c < old.cols(); ++c) cells_.put(r, c, old.at(r, c));
    }
    // Counted down directly instead of through endUpdate(), so the one flush comes below, after
    // touchAll() has marked the whole screen.
    --depth_;
  }
  cells_.touchAll();
  flush();
}

std::string tooSmallLine(int rows, int cols) {
  // Rows come first as arguments but columns first in the text: 20 rows by 70 columns read as
  // 70x20.
  return "Fereastra prea mica (" + std::to_string(cols) + "x" + std::to_string(rows) + "): minim " +
         std::to_string(kMinCols) + "x" + std::to_string(kMinRows) + " !";
}

}  // namespace qv::term
