// The operations log's record pair around a piece of work: the opening
// record "<" with its text when constructed, the closing ">" when
// destroyed (only after an opening that was written).
//
// Layer: entity record, over the operations log of core. Shared by the
// subsystems whose runs bracket a piece of work in the log.
#pragma once

#include <string>

#include "core/oplog.h"
#include "core/register_records.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::rundata {

class LogPair {
 public:
  LogPair(Runtime& rt, table::Table* t, const std::string& alias, const std::string& title,
          char oper, const std::string& what)
      : log_(runLog(rt)) {
    ctx_.oper = oper;
    ctx_.table = t;
    ctx_.alias = alias;
    ctx_.title = title;
    ctx_.key = [] { return std::string(); };
    if (!log_.lock(ctx_)) return;
    opened_ = log_.log('<', ctx_, std::nullopt, what);
    log_.unlock();
  }
  ~LogPair() {
    if (!opened_ || !log_.lock(ctx_, true)) return;
    (void)log_.log('>', ctx_);
    log_.unlock();
  }
  LogPair(const LogPair&) = delete;
  LogPair& operator=(const LogPair&) = delete;
  // Whether the opening record was written (the log could be locked).
  bool opened() const { return opened_; }

 private:
  OpLog& log_;
  OpContext ctx_;
  bool opened_ = false;
};

}  // namespace qv::rundata
