// The operations log (see oplog.h).
#include "core/oplog.h"

#include <chrono>
#include <ctime>
#include <string_view>
#include <thread>
#include <vector>

#include "core/columns/columns.h"
#include "core/exit_hook.h"
#include "platform/value/text.h"

namespace qv {
namespace {

bool isOneOf(char c, std::string_view set) {
  return c != 0 && set.find(c) != std::string_view::npos;
}

bool defaultRetry(int attempt) {
  if (attempt > 50) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return true;
}

// The value of a zero-padded number field; -1 when it is not in that form.
long paddedValue(const std::string& text) {
  if (text.empty()) return -1;
  for (char c : text)
    if (c < '0' || c > '9') return -1;
  return std::strtol(text.c_str(), nullptr, 10);
}

std::string padded(long n, int width) {
  std::string s = std::to_string(n);
  return s.size() >= static_cast<std::size_t>(width) ? s : std::string(width - s.size(), '0') + s;
}

}  // namespace

bool loggedChange(OpLog& log, const OpContext& ctx, const std::function<bool()>& change) {
  if (!log.lock(ctx)) return false;
  bool opened = log.log('<', ctx, std::nullopt, ctx.text);
  log.unlock();
  if (!opened) return false;
  bool done = change();
  if (log.lock(ctx, true)) {
    (void)log.log('>', ctx);
    log.unlock();
  }
  return done;
}

std::string logUserName(Env& env) {
  if (auto u = env.variable("USERNAME"); u && !u->empty()) return *u;
  return env.userName();
}

std::string logHostName(Env& env) {
  if (auto h = env.variable("COMPUTERNAME"); h && !h->empty()) return *h;
  return env.hostName();
}

OpLog::OpLog(OpLogConfig cfg) : cfg_(std::move(cfg)), env_(cfg_.env ? cfg_.env : &Env::posix()) {}

OpLog::~OpLog() = default;

// Positions the log on the newest operation still open (the own record from
// then on); an operation no longer in the log is dropped.
void OpLog::toNewestOpen() {
  while (!open_.empty()) {
    const long seq = open_.back();
    if (!log_->eof() && paddedValue(log_->get(1).str()) == seq) {
      seq_ = seq;
      return;
    }
    // From the physical end back: the records appended since are few, and
    // the numbers grow along the file.
    for (std::uint32_t r = log_->lastRec(); r >= 1; --r) {
      (void)log_->goTo(r);
      const long v = paddedValue(log_->get(1).str());
      if (v == seq) {
        seq_ = seq;
        return;
      }
      if (v >= 0 && v < seq) break;
    }
    open_.pop_back();  // gone from the log: the next one down
  }
}

bool OpLog::state(std::optional<bool> on, std::optional<bool> vp) {
  if (on && *on) on_ = true;
  if (vp) vp_ = *vp;
  return on_;
}

bool OpLog::active(char oper) const {
  if (cfg_.path.empty() || !on_ || cfg_.access == "R") return false;
  if (cfg_.readOnlyRun && cfg_.readOnlyRun()) return oper == '<' || oper == '>';
  return true;
}

bool OpLog::open() {
  if (log_) return true;
  table::OpenMode m;
  m.readOnly = cfg_.access != "W";
  return retrying(
      [&] { return table::Table::open(*env_, cfg_.path, m, nullptr, &log_); },
      "Incerc sa deschid PARTAJAT fisierul " + (cfg_.title.empty() ? cfg_.path : cfg_.title), 1.0);
}

// Only a lock or an open held by another workstation is waited for; any
// other failure ends the attempts at once.
bool OpLog::retrying(const std::function<Status()>& attempt, const std::string& message,
                     double step) {
  if (cfg_.wait) {
    bool failed = false;
    bool done = cfg_.wait(
        [&] {
          Status s = attempt();
          lastError_ = s;
          failed = !s.ok() && !s.is(StatusCode::Locked);
          return s.ok() || failed;
        },
        message, step);
    return done && !failed;
  }
  for (int n = 1;; ++n) {
    Status s = attempt();
    lastError_ = s;
    if (s.ok()) return true;
    if (!s.is(StatusCode::Locked)) return false;
    bool again = cfg_.retry ? cfg_.retry(n) : defaultRetry(n);
    if (!again) return false;
  }
}

bool OpLog::lock(const OpContext& ctx, bool recordOnly) {
  if (!active(ctx.oper)) return true;
  if (!recordOnly && isOneOf(ctx.oper, "EADIO") && cfg_.changesBlocked && cfg_.changesBlocked()) {
    if (cfg_.message)
      cfg_.message(
          "Tranzactie neterminata in baza de date. Modificari interzise pana la refacere !");
    return false;
  }
  if (!open()) return false;
  if (recordOnly && isOneOf(ctx.oper, "VPEADIO")) toNewestOpen();
  const std::string& file = cfg_.fileName.empty() ? cfg_.path : cfg_.fileName;
  if (recordOnly)
    return retrying([&] { return log_->lockRecord(); },
                    "Incerc sa blochez un articol in fis. " + file, 0.5);
  return retrying([&] { return log_->lockFile(); }, "Incerc sa blochez fisierul " + file, 0.5);
}

void OpLog::unlock() {
  if (on_ && log_) (void)log_->unlockAll();
}

void OpLog::close() {
  if (on_ && log_) {
    (void)log_->close();
    log_.reset();
  }
}

long OpLog::nextSequence() {
  int width = log_->fields()[0].width;
  for (std::uint32_t r = log_->lastRec(); r >= 1; --r) {
    (void)log_->goTo(r);  // physical records, deleted ones included
    std::string text = log_->get(1).str();
    long v = paddedValue(text);
    if (v >= 0 && padded(v, width) == text) return v + 1;
  }
  return 1;
}

void OpLog::writeKey(const OpContext& ctx, bool withKey) {
  int sc02 = log_->fieldPos(col::SC02), sc04 = log_->fieldPos(col::SC04);
  std::string key;
  double upd = 0;
  if (withKey && ctx.table) {
    if (ctx.key) key = ctx.key();
    int pos = ctx.table->fieldPos(col::NB_UPD);
    if (pos > 0 && ctx.table->fields()[pos - 1].type == 'N') upd = ctx.table->get(pos).num();
  }
  if (sc02) (void)log_->put(sc02, Value::chr(key));
  if (sc04) (void)log_->put(sc04, Value::num(upd));
}

bool OpLog::ownRecord() {
  if (!log_ || log_->eof()) return false;
  return paddedValue(log_->get(1).str()) == seq_ && seq_ > 0;
}

bool OpLog::log(char what, const OpContext& ctx, std::optional<bool> lKey, const std::string& text,
                const std::optional<std::string>& alias, const std::optional<std::string>& title) {
  if (what == '?') return log_ && ownRecord() && log_->get(log_->fieldPos(col::SD02)).str() == "<";
  if (!active(ctx.oper)) return true;
  if (!open()) return false;
  auto put = [&](const char* name, const Value& v) {
    int pos = log_->fieldPos(name);
    if (pos > 0) (void)log_->put(pos, v);
  };
  if (what == '>' || what == '-') {
    if (!ownRecord()) fatalExit(1, kLogSequenceError);
    if (what == '-') {
      put(col::SD03, Value::chr(text));
    } else {
      put(col::SD02, Value::chr(isOneOf(ctx.oper, "VPEADIO") ? ">" : ""));
      // The key after the change, by the opening's rule: none for lKey .F., the
      // key for lKey .T. or a record operation; otherwise the fields stay.
      if (lKey.has_value() || isOneOf(ctx.oper, "VEAD!")) writeKey(ctx, lKey.value_or(true));
    }
    if (!log_->commit(false).ok()) fatalExit(1, kLogAppendFailed);
    if (cfg_.commitAll) cfg_.commitAll();
    if (what == '>' && !open_.empty() && open_.back() == seq_) open_.pop_back();
    return true;
  }
  if (what != '<') return false;

  long seq = nextSequence();
  if (!retrying([&] { return log_->append(); },
                "Incerc sa adaug un articol in fis. " +
                    (cfg_.fileName.empty() ? cfg_.path : cfg_.fileName),
                0.5))
    fatalExit(1, kLogAppendFailed);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char hms[16];
  std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  put(col::SA00, Value::chr(padded(seq, log_->fields()[0].width)));
  put(col::SA01, Value::chr(cfg_.applCode));
  put(col::SA021, Value::chr(cfg_.version));
  put(col::SA022, Value::date(cfg_.applDateNow ? cfg_.applDateNow() : cfg_.applDate));
  put(col::SA03, Value::date(Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)));
  put(col::SA04, Value::chr(hms));
  put(col::SB01, Value::chr(cfg_.station));
  put(col::SB02, Value::chr(logUserName(*env_)));
  put(col::SB03, Value::chr(logHostName(*env_)));
  if (alias || title) {
    put(col::SC01, Value::chr(alias.value_or("")));
    put(col::SC011, Value::chr(title.value_or("")));
  } else if (ctx.table && !isOneOf(ctx.oper, "I<>")) {
    put(col::SC01, Value::chr(lowerAscii(ctx.alias)));
    put(col::SC011, Value::chr(ctx.title.empty() ? "?" : ctx.title));
  }
  bool withKey = lKey.value_or(isOneOf(ctx.oper, "VEAD!"));
  writeKey(ctx, withKey && (ctx.table != nullptr));
  put(col::SC03, Value::chr(ctx.number));
  put(col::SD01, Value::chr(ctx.oper == 'D' ? "S" : std::string(1, ctx.oper)));
  put(col::SD02, Value::chr(isOneOf(ctx.oper, "VPEADIO") ? "<" : ""));
  put(col::SD03, Value::chr(text));
  if (!log_->commit(false).ok()) fatalExit(1, kLogAppendFailed);
  if (cfg_.commitAll) cfg_.commitAll();
  seq_ = seq;
  if (isOneOf(ctx.oper, "VPEADIO")) open_.push_back(seq);
  return true;
}

bool OpLog::withdraw(const OpContext& ctx) {
  if (!active(ctx.oper)) return true;
  if (!lock(ctx, true)) return false;
  bool done = false;
  if (ownRecord() && !open_.empty() && open_.back() == seq_) {
    done = log_->deleteRecord().ok() && log_->commit(false).ok();
    open_.pop_back();
  }
  unlock();
  return done;
}

}  // namespace qv
