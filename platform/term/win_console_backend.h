// The screen backend over the Windows console.
//
// Layer: platform/term, the Windows build only. Output: the damaged cells
// are written as their Unicode glyphs of code page 852 with the cell's
// attribute, which is the console's own (bg << 4 | fg), whatever code page
// the console has. Input: the console's key and mouse records through
// console_input.h; a change of the window's size asks for a redraw. The
// console's modes, cursor and code pages are given back by restore().
// Ctrl-C is a key as on a terminal; Ctrl-Break and the close box arrive as
// ending signals (stop_signals.h), so the program ends in order.
#pragma once

#include <memory>
#include <string>

#include "platform/term/backend.h"

namespace qv::term {

class WinConsoleBackend : public Backend {
 public:
  // Nothing when the process has no console, or it is smaller than 80x25.
  static std::unique_ptr<WinConsoleBackend> open(std::string* why = nullptr);
  ~WinConsoleBackend() override;

  int rows() const override { return rows_; }
  int cols() const override { return cols_; }
  void present(const CellBuffer& cells, int curRow, int curCol, int shape) override;
  std::optional<Event> read(long timeoutMs) override;
  void flushInput() override;
  long now() const override;
  void sleep(long ms) override;
  void tone(int hz, int ticks) override;
  bool mousePresent() const override { return mouse_; }
  bool takeResize() override;
  int takeStop() override;
  void restore() override;
  void suspend() override;
  void resume() override;

 private:
  WinConsoleBackend() = default;
  void takeSize();
  void takeConsole();
  void giveConsole();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  int rows_ = 25, cols_ = 80;
  bool mouse_ = false;
  bool resized_ = false;
  bool restored_ = false;
  int stop_ = 0;  // an ending signal seen by read(), not taken yet
};

}  // namespace qv::term
