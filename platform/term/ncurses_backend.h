// The real-terminal backend over ncursesw.
//
// Layer: platform/term; the only file set that includes ncurses. Output: the
// damaged cells are written as their Unicode glyphs (UTF-8 terminals) or the
// terminal set's bytes (Charset), colours mapped from the PC palette to
// curses colours, pairs allocated as they are first used. Input: raw bytes
// from the terminal in raw mode, decoded by KeyDecoder (Esc alone after a
// 40 ms pause); sequences of the terminal's terminfo entry are learnt by
// name (shifted and control function keys, control arrows). Mouse: SGR
// reports with any-motion tracking on xterm-like terminals.
// Guarantees: restore() gives the terminal back (mouse reporting off, screen
// and modes as found); so do the SIGTERM/SIGHUP handlers and a normal exit.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/term/backend.h"
#include "platform/term/charset.h"
#include "platform/term/keydecoder.h"

namespace qv::term {

struct NcursesOptions {
  std::FILE* out = nullptr;  // default stdout
  int inFd = 0;
  std::string termName;  // default $TERM
  std::string charset = "UTF-8";
  int rows = 0, cols = 0;  // default: the terminal's size
  bool mouse = true;
  bool signals = true;  // install the restoring signal handlers
};

class NcursesBackend : public Backend {
 public:
  // Nothing when the terminal cannot be opened (no terminal, unknown TERM,
  // smaller than 80x25).
  static std::unique_ptr<NcursesBackend> open(const NcursesOptions& opt,
                                              std::string* why = nullptr);
  ~NcursesBackend() override;

  int rows() const override { return rows_; }
  int cols() const override { return cols_; }
  void present(const CellBuffer& cells, int curRow, int curCol, int shape) override;
  std::optional<Event> read(long timeoutMs) override;
  void flushInput() override;
  long now() const override;
  void sleep(long ms) override;
  void tone(int hz, int ticks) override;
  bool mousePresent() const override { return mouse_; }
  void restore() override;
  void suspend() override;
  void resume() override;
  bool takeResize() override;
  int takeStop() override;

  // The terminal now has rows x cols (SIGWINCH calls this): from 80x25 up
  // the screen takes that size (rows() and cols() answer it; the Terminal
  // resizes its cells and has everything drawn again); below it the screen
  // keeps its last size and the terminal shows only tooSmallLine() until it
  // grows back.
  void onResize(int rows, int cols);
  // The events of one gpm report as ncurses gives it (button state bits).
  static std::vector<Event> gpmEvents(unsigned long bstate, int row, int col);
  bool gpm() const { return gpm_; }

 private:
  NcursesBackend() = default;
  short pairOf(int fg, int bg);
  void learnSequences();
  void checkWinch();
  std::optional<Event> readCurses(long deadline);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  int rows_ = 25, cols_ = 80;
  int termRows_ = 25, termCols_ = 80;  // the terminal's own size now
  bool mouse_ = false;
  bool gpm_ = false;  // the console's mouse through ncurses
  bool resized_ = false;
  std::vector<Event> pendingMouse_;
  bool restored_ = false;
  bool suspended_ = false;
  Charset charset_;
  KeyDecoder decoder_;
  int inFd_ = 0;
};

}  // namespace qv::term
