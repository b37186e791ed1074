// The terminal screen driver: what the toolkit draws with and reads from.
//
// Layer: platform/term, the top of it; the only type the layers above use.
// It owns the cell buffer (the truth) and a backend (ncursesw or virtual).
// Guarantees:
//   1. Drawing is clipped, never scrolls, and is shown at once unless inside
//      beginUpdate()/endUpdate() (nestable), when it is shown at the
//      outermost endUpdate(); pending drawing is always shown before a wait
//      for a key, a pause or a tone.
//   2. Colours follow the composite colour notation (colour.h); text and
//      clearing use the standard colour.
//   3. The keyboard buffer (stuffed codes) is read before terminal input.
//   4. Events are filtered by the event mask; the last mouse position is
//      kept; the left button's state is recorded where the backend cannot
//      report it.
//   5. The cells follow the backend's size: after a resize (seen by a read
//      or on taking the terminal back) they take the new size, the resize
//      handler draws the screen again, and the whole screen is shown.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/term/backend.h"
#include "platform/term/cells.h"
#include "platform/term/colour.h"
#include "platform/term/event.h"

namespace qv::term {

class Terminal {
 public:
  explicit Terminal(std::unique_ptr<Backend> backend);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Backend& backend() { return *backend_; }
  CellBuffer& cells() { return cells_; }
  const CellBuffer& cells() const { return cells_; }
  int maxRow() const { return cells_.rows() - 1; }
  int maxCol() const { return cells_.cols() - 1; }

  // ---- Colour ----------------------------------------------------------
  // Sets the composite colour; empty or malformed parts keep their value.
  void setColour(std::string_view spec);
  const std::string& colourText() const { return colourText_; }
  const ColourSpec& colour() const { return colour_; }
  Attr attr() const { return colour_.standard(); }

  // ---- Output ----------------------------------------------------------
  void say(int row, int col, std::string_view text);  // standard colour, cursor after
  void sayAttr(int row, int col, std::string_view text, Attr attr);
  // Hidden input (a blind field): the place is painted, the characters never
  // enter the cells, so no screen dump or saved image can show them.
  void sayHidden(int row, int col, std::size_t length, Attr attr);
  void box(int top, int left, int bottom, int right, std::string_view frame);
  void clear(int top, int left, int bottom, int right);
  void scroll(int top, int left, int bottom, int right, int n);
  std::string save(int top, int left, int bottom, int right) const;
  void restore(int top, int left, int bottom, int right, std::string_view image);
  Cell cell(int row, int col) const { return cells_.at(row, col); }
  void putCell(int row, int col, Cell c);

  // ---- Cursor ----------------------------------------------------------
  void setPos(int row, int col);
  int row() const { return curRow_; }
  int col() const { return curCol_; }
  int setShape(int shape);  // returns the previous one
  int shape() const { return shape_; }
  bool insertMode() const { return insert_; }
  bool setInsertMode(bool on);

  // ---- Update batching ---------------------------------------------------
  void beginUpdate() { ++depth_; }
  void endUpdate();
  void flush();
  long flushCount() const { return flushes_; }

  // ---- Input -----------------------------------------------------------
  // One event within timeoutMs (< 0 no limit); nothing on time-out. The
  // keyboard buffer comes first.
  std::optional<Event> read(long timeoutMs);
  int setEventMask(int mask);
  int eventMask() const { return mask_; }
  int mouseRow() const { return mouseRow_; }
  int mouseCol() const { return mouseCol_; }
  bool leftHeld() const;
  void setLeftHeld(bool held) { leftHeld_ = held; }
  bool mousePresent() const { return backend_->mousePresent(); }

  // ---- Keyboard buffer ---------------------------------------------------
  void stuff(int code) { buffer_.push_back(code); }
  void stuffText(std::string_view cp852Text);
  void clearKeys();
  std::optional<int> peek() const;
  bool keysWaiting() const { return !buffer_.empty(); }

  // ---- Time and sound ------------------------------------------------------
  long now() const { return backend_->now(); }
  void sleep(long ms);
  void tone(int hz, int ticks);

  // Gives the terminal back (normal end, fatal end).
  void restore();
  // What a read does when an ending signal (SIGTERM, SIGHUP, SIGINT) has
  // come: the handler ends the run in order and does not return. Without
  // one the terminal is given back and the signal ends the process.
  void onStop(std::function<void(int sig)> handler) { stop_ = std::move(handler); }
  // Who draws the screen again when its size changed, given the cells as
  // they were (the new ones start blank); without one the old cells are
  // kept from the top left.
  void onResize(std::function<void(const CellBuffer& old)> handler) {
    resize_ = std::move(handler);
  }
  // Lends the terminal to a program the system starts, and takes it back
  // with the whole screen drawn again from the cells.
  void suspend();
  void resume();

 private:
  bool wanted(const Event& e) const;
  void stopped(int sig);
  void changed();
  void followSize();

  std::unique_ptr<Backend> backend_;
  std::function<void(int)> stop_;
  std::function<void(const CellBuffer&)> resize_;
  CellBuffer cells_;
  ColourSpec colour_;
  std::string colourText_ = "W/N,N/W,N,N,N/W";
  int curRow_ = 0, curCol_ = 0, shape_ = 1;
  bool insert_ = false;
  int depth_ = 0;
  long flushes_ = 0;
  int mask_ = 255;
  int mouseRow_ = 0, mouseCol_ = 0;
  bool leftHeld_ = false;
  bool cursorMoved_ = true;
  std::deque<int> buffer_;
};

}  // namespace qv::term
