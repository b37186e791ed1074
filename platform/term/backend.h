// The screen backend: where the cell buffer is shown and events come from.
//
// Layer: platform/term. Two implementations: NcursesBackend (a real terminal)
// and VirtualBackend (headless: tests and unattended runs). The Terminal owns
// the cell buffer; a backend only copies out the damaged cells it is handed
// and reads events. Times are milliseconds of the backend's clock (the
// virtual backend's clock moves only when it is asked to wait).
#pragma once

#include <optional>
#include <string>

#include "platform/term/cells.h"
#include "platform/term/event.h"

namespace qv::term {

// The smallest terminal the screens are made for.
inline constexpr int kMinRows = 25;
inline constexpr int kMinCols = 80;

// The one line a terminal smaller than that shows instead of the screen.
std::string tooSmallLine(int rows, int cols);

class Backend {
 public:
  virtual ~Backend() = default;
  virtual int rows() const = 0;
  virtual int cols() const = 0;
  // Shows the damaged spans of the buffer and places the cursor (shape 0
  // hidden, 1 normal, 2 insert).
  virtual void present(const CellBuffer& cells, int curRow, int curCol, int shape) = 0;
  // The next event within timeoutMs (< 0: no limit); nothing on time-out
  // or after a change of the terminal's size (see takeResize).
  virtual std::optional<Event> read(long timeoutMs) = 0;
  // Drops input typed but not read yet.
  virtual void flushInput() {}
  virtual long now() const = 0;
  virtual void sleep(long ms) = 0;
  // A tone of hz for ticks of 1/18.2 s.
  virtual void tone(int hz, int ticks) = 0;
  virtual bool mousePresent() const = 0;
  // Whether the backend itself knows if the left button is held; when it
  // does, leftHeld() answers.
  virtual bool reportsLeftHeld() const { return false; }
  virtual bool leftHeld() const { return false; }
  // True once after the terminal changed size (read() then returned
  // nothing early): the whole screen is to be drawn again, at rows() x
  // cols() when those changed.
  virtual bool takeResize() { return false; }
  // The ending signal (SIGTERM, SIGHUP, SIGINT) that arrived since the
  // last call, once; 0 when none. read() returns nothing early after one.
  virtual int takeStop() { return 0; }
  // Gives the terminal back as it was found; safe to call more than once.
  virtual void restore() {}
  // Lends the terminal to a program the system starts (its own modes, no
  // mouse reporting) and takes it back; after resume() the whole screen is
  // to be drawn again (takeResize() answers true once).
  virtual void suspend() {}
  virtual void resume() {}
};

}  // namespace qv::term
