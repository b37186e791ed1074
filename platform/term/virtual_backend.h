// The headless backend: no output device, scripted input, a virtual clock and
// a log of tones.
//
// Layer: platform/term. Used by tests and by unattended runs without a
// terminal. Guarantees: a read never blocks. Scripted events carry the clock
// time at which they arrive; a timed read with nothing due by its deadline
// advances the clock to the deadline and returns nothing; an unbounded read
// on an empty script throws ScriptExhausted (a test can never hang), unless
// the backend was made unattended, when it answers Esc. An unattended
// backend's sleep lasts its time: the run it serves waits for other
// workstations between retries.
#pragma once

#include <deque>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/term/backend.h"

namespace qv::term {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("key script exhausted on an unbounded wait") {}
};

struct Tone {
  int hz, ticks;
  bool operator==(const Tone&) const = default;
};

class VirtualBackend : public Backend {
 public:
  explicit VirtualBackend(int rows = 25, int cols = 80, bool mouse = false)
      : rows_(rows), cols_(cols), mouse_(mouse) {}

  // ---- Script ---------------------------------------------------------
  // An event arriving `afterMs` after the previous scripted one (or now).
  void push(Event e, long afterMs = 0);
  void keys(std::initializer_list<int> codes);
  void type(std::string_view cp852Text);  // each byte as a key
  void click(int code, int row, int col, long afterMs = 0) { push(Event{code, row, col}, afterMs); }
  std::size_t scriptLeft() const { return script_.size(); }
  void setUnattended(bool on) { unattended_ = on; }
  void setMouse(bool on) { mouse_ = on; }
  // The terminal resized to rows x cols when the script reaches this point:
  // that read returns nothing and takeResize() answers true; from 80x25 up
  // the screen takes the size, below it keeps its last one (as a real
  // terminal's screen does).
  void resizeTo(int rows, int cols, long afterMs = 0);
  int terminalRows() const { return termRows_; }
  int terminalCols() const { return termCols_; }

  // ---- Observation ----------------------------------------------------
  const std::vector<Tone>& tones() const { return tones_; }
  void clearTones() { tones_.clear(); }
  int presents() const { return presents_; }
  int cursorShape() const { return shape_; }

  // ---- Backend --------------------------------------------------------
  int rows() const override { return rows_; }
  int cols() const override { return cols_; }
  void present(const CellBuffer&, int, int, int shape) override {
    ++presents_;
    shape_ = shape;
  }
  std::optional<Event> read(long timeoutMs) override;
  void flushInput() override {}
  // An ending signal as the real terminal would report it: the next read
  // returns nothing and takeStop() answers it once.
  void requestStop(int sig) { stop_ = sig; }
  int takeStop() override { return std::exchange(stop_, 0); }
  bool takeResize() override { return std::exchange(resized_, false); }
  long now() const override { return now_; }
  void sleep(long ms) override;
  void tone(int hz, int ticks) override { tones_.push_back({hz, ticks}); }
  bool mousePresent() const override { return mouse_; }

 private:
  int rows_, cols_;
  int termRows_ = rows_, termCols_ = cols_;
  bool resized_ = false;
  bool mouse_;
  bool unattended_ = false;
  long now_ = 0;
  long lastScripted_ = 0;
  std::deque<std::pair<long, Event>> script_;
  std::vector<Tone> tones_;
  int presents_ = 0;
  int shape_ = 0;
  int stop_ = 0;
};

}  // namespace qv::term
