// The operations log: every change of data, the start and end of every run
// and every fatal end is a record of the shared log table hlog; its file lock
// is also the system's global update lock.
//
// Layer: core, over platform/table. The protocol of a change:
//   1. lock()            file lock of the log: every other workstation waits
//   2. log('<', ...)     the opening record, with a new sequence number
//   3. unlock()
//   4. the change        (record locks; a journalled transaction when several
//                         tables change)
//   5. lock(ctx, true)   a lock of this workstation's own log record only
//   6. log('>', ...)     the closing record: key and update counter after
//   7. unlock()
//
// Guarantees:
//  1. Sequence numbers are unique and increasing across workstations: they
//     are taken under the file lock from the physical last record (deleted
//     ones included), stepping back over damaged numbers.
//  2. Logging is inactive (every call succeeds and does nothing) when the
//     catalogue defines no log, logging is not switched on, or the log is
//     read-only; a read-only run logs only its start and end.
//  3. No change starts while an unrecovered journal exists and nobody holds
//     its lock table (lock() refuses with a message).
//  4. The user and host names are the real ones when USERNAME/COMPUTERNAME
//     are unset.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/env.h"
#include "platform/table/table.h"
#include "platform/value/date.h"

namespace qv {

struct OpLogConfig {
  Env* env = nullptr;                 // POSIX when null
  std::string path;                   // the log table file ("" = not in the catalogue)
  std::string access = "W";           // the log's access mode: "W", "R", "A"
  std::function<bool()> readOnlyRun;  // the program-wide access mode is "R"
  std::string applCode;               // H_APPLCODE
  std::string version;                // slot 3 of H_APPLIDNT
  Date applDate;                      // DATAAPPL (empty when not defined)
  // DATAAPPL as it stands when a record is written (the working month may
  // change during the run); when set it wins over applDate.
  std::function<Date()> applDateNow;
  std::string station;  // H_STATID
  // The waiting rule of a lock: called after each failed attempt; true retries.
  std::function<bool(int attempt)> retry;
  // The run's waiting rule for the log's open and locks, in place of retry:
  // runs the attempt until it succeeds or the user abandons, with the
  // message on the message line between attempts `step` seconds apart and
  // the retry-or-abandon box at the end of each period; true when it
  // succeeded.
  std::function<bool(const std::function<bool()>& attempt, const std::string& message, double step)>
      wait;
  std::string fileName;  // the log's catalogue file name, for those messages
  std::string title;     // its catalogue title
  // True while no change may start (an unrecovered journal).
  std::function<bool()> changesBlocked;
  std::function<void(const std::string&)> message;
  // Commits every open table of the run (after each record).
  std::function<void()> commitAll;
};

// What a log record says about the caller's operation.
struct OpContext {
  char oper = '?';                   // X_OPER: V P E A D I O, '<' '>' for a run, '!' fatal
  table::Table* table = nullptr;     // the caller's work area (null: none)
  std::string alias;                 // its alias (lower case in the record)
  std::string title;                 // catalogue title; "?" when not catalogued
  std::function<std::string()> key;  // log-key callback or the primary key's value
  std::string number;                // NRFER / NRLIST / X_NROPER as text
  std::string text;                  // the opening record's action label ("" none)
};

class OpLog {
 public:
  explicit OpLog(OpLogConfig cfg);
  ~OpLog();

  // H_LOGLOCK: true when locked (or logging inactive). recordOnly ("R"):
  // the lock of the current log record.
  bool lock(const OpContext& ctx, bool recordOnly = false);
  // H_LOGUNLOCK.
  void unlock();
  // H_LOG: what is '<' opening, '>' closing, '-' replace the text, '?' still open.
  // lKey: nullopt = by operation; text/alias/title as the arguments.
  bool log(char what, const OpContext& ctx, std::optional<bool> lKey = std::nullopt,
           const std::string& text = "", const std::optional<std::string>& alias = std::nullopt,
           const std::optional<std::string>& title = std::nullopt);
  // The opening record of an operation undone by a rolled-back transaction:
  // deleted under the lock of the own record, so the log shows no change
  // that never happened (its sequence number stays taken). True when done
  // or logging is inactive.
  bool withdraw(const OpContext& ctx);
  // H_LOGCLOSE.
  void close();
  // H_LOGSTATE: switches logging on (never off again); vp sets view/print logging.
  bool state(std::optional<bool> on = std::nullopt, std::optional<bool> vp = std::nullopt);
  // H_LOGVPSTATE.
  bool vpState() const { return vp_; }
  bool active(char oper) const;
  // Why the last open or lock of the log failed (ok when it did not): the
  // start-up tells the user which file, what is wrong and what to do.
  const Status& lastError() const { return lastError_; }
  // The sequence number of this workstation's last opening record.
  long lastSequence() const { return seq_; }

 private:
  bool open();
  bool retrying(const std::function<Status()>& attempt, const std::string& message, double step);
  long nextSequence();
  void writeKey(const OpContext& ctx, bool withKey);
  bool ownRecord();
  void toNewestOpen();

  OpLogConfig cfg_;
  Env* env_;
  std::unique_ptr<table::Table> log_;
  Status lastError_;
  bool on_ = false;
  bool vp_ = false;
  long seq_ = 0;
  // The operations this log opened and has not closed yet, newest last:
  // operations nest (a batch step runs an import that logs its own pairs),
  // and a closing belongs to the newest one still open.
  std::vector<long> open_;
};

// One change under the protocol above: the opening record under the file
// lock, the change, then the closing record under the lock of the own log
// record. When the lock or the opening record is refused the change does
// not run and the answer is false; otherwise the answer is the change's. A
// failed change is closed too, so no operation is left open in the log.
bool loggedChange(OpLog& log, const OpContext& ctx, const std::function<bool()>& change);

// The user and host recorded by the log: USERNAME / COMPUTERNAME, else the
// account and host name of the process.
std::string logUserName(Env& env);
std::string logHostName(Env& env);

inline constexpr const char* kLogAppendFailed = "adaugare articol nou la Lista evenimente !";
inline constexpr const char* kLogSequenceError = "secventa de apelare h_log()";

}  // namespace qv
