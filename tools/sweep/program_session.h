// One run of an edition (QBRANI, QBRANU or QBRANO) on a headless terminal,
// driven a key at a time from the sweep.
//
// Layer: tools (the screen sweep). The run goes on a thread of its own; it
// and the sweep take turns: each waits while the other works, so the run's
// state is only ever touched by one of them. The run stops at every key it
// waits for (a poll that would not wait answers "no key"); there the sweep
// reads its screen and windows and gives the next key. A run that ends
// (through its end hook) or throws is over; one that stops answering is
// told as such and given up.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/term/cells.h"
#include "ui/toolkit/toolkit.h"

namespace qv::sweep {

enum class Program { Operations, Utility, Operator };
const char* programName(Program p);

class ProgramSession {
 public:
  ProgramSession(Program p, std::string dataDir, int rows, int cols);
  ~ProgramSession();  // leaves a run that never answered blocked for good
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  // Starts the run and waits for its first key; false when it ended first.
  bool start();
  // Gives a key and waits for the next wait; false once the run is over.
  bool press(int key);
  bool over() const { return over_; }
  const std::string& endText() const { return endText_; }

  // While the run waits: its toolkit and screen.
  ui::Toolkit& tk() { return *tk_; }
  term::CellBuffer cells() const;

  // The turn both sides take (program_session.cpp).
  struct Shared;

 private:
  void run();
  bool waitIdle();

  Program program_;
  std::string dir_;
  int rows_, cols_;
  std::shared_ptr<Shared> sh_;
  ui::Toolkit* tk_ = nullptr;
  bool over_ = false;
  std::string endText_;
  std::thread thread_;
};

}  // namespace qv::sweep
