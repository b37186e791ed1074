// One read session on an order's index held across a walk of many reads
// (seeks, skips, keys), so that in shared use the index's update lock is
// taken and its header read once for the walk, not once a step.
//
// Layer: table (header only).
//
// Guarantees: what the walk reads is what it would read step by step (the
// session re-reads the header and drops stale pages when it starts); the
// lock is given back when the hold ends however the walk ends, and every
// `relaxEvery` steps (step()) so that a writer elsewhere, which waits for
// it a bounded while, gets its turn on a long walk. When the lock cannot
// be had the hold holds nothing and each read takes its own session. No
// write to the held index may happen while it is held (a write session
// refuses to nest): the table's pending change is written before.
//
// Contents: ReadHold.
#pragma once

#include "platform/table/ntx.h"
#include "platform/table/table.h"

namespace qv::table {

class ReadHold {
 public:
  static constexpr int kRelaxEvery = 256;
  // A change the table still holds is written first: its keys could not
  // be written inside the session.
  ReadHold(Table& t, int order) : x_(t.flush().ok() ? t.index(order) : nullptr) { begin(); }
  ~ReadHold() { end(); }
  ReadHold(const ReadHold&) = delete;
  ReadHold& operator=(const ReadHold&) = delete;

  // One step of the walk done: now and then the lock is let go a moment.
  void step() {
    if (++steps_ % kRelaxEvery != 0) return;
    end();
    begin();
  }

 private:
  void begin() { open_ = x_ && x_->beginRead().ok(); }
  void end() {
    if (open_) x_->endRead();
    open_ = false;
  }

  NtxFile* x_;
  bool open_ = false;
  int steps_ = 0;
};

}  // namespace qv::table
