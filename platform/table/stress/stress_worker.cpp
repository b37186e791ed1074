// One workstation of the stress test. Layer: platform/table (test support).
#include "platform/table/stress/stress_worker.h"

#include <unistd.h>

#include <cstdio>
#include <random>

#include "platform/table/workareas.h"

namespace qv::table::stress {

// Builds the shared table and plays one workstation on it. prepare must have finished before a
// worker starts, since workers look up the counter records it creates. Each round of runWorker
// appends a record, adds one to a random counter and, every third round, checks the key order from
// one of its own earlier keys. The first failure ends the run with its text in WorkerResult, whose
// counts the caller can compare with the table.
std::string workerKey(int worker, int n) {
  char b[16];
  std::snprintf(b, sizeof b, "W%02d-%06d", worker, n);
  return b;
}

namespace {
// prepare and runWorker both build counter keys here, so the exact seek matches what was stored.
std::string counterKey(int c) {
  char b[16];
  std::snprintf(b, sizeof b, "CTR%02d", c);
  return b;
}

// Retries a refused step for up to about ten seconds.
template <class F>
Status retry(F&& f) {
  Status s;
  // Only Locked is tried again; success or another error returns at once. The pauses cycle from
  // 200 to 1100 microseconds, 650 on average, so 10000 tries sleep about 6.5 seconds besides the
  // calls themselves.
  for (int i = 0; i < 10000; ++i) {
    s = f();
    if (!s.is(StatusCode::Locked)) return s;
    ::usleep(static_cast<useconds_t>(200 + (i % 7) * 150));
  }
  return s;
}
}  // namespace

bool prepare(const std::string& dir) {
  FieldDesc k{"KEY", 'C', 12, 0, 0}, c{"CNT", 'N', 10, 0, 0}, w{"WHO", 'N', 3, 0, 0};
  if (!Table::create(Env::posix(), dir + "/STRESS.DBF", {k, c, w}).ok()) return false;
  std::unique_ptr<Table> t;
  if (!Table::open(Env::posix(), dir + "/STRESS.DBF", {true, false}, nullptr, &t).ok())
    return false;
  // The counters start at 0, so their final sum equals the number of increments made.
  for (int i = 0; i < kCounters; ++i) {
    if (!t->append().ok() || !t->put(1, Value::chr(counterKey(i))).ok() ||
        !t->put(2, Value::num(0)).ok())
      return false;
  }
  return t->createIndex(dir + "/STRESS.NTX", "KEY").ok() && t->close().ok();
}

WorkerResult runWorker(const std::string& dir, int worker, int rounds, unsigned seed) {
  WorkerResult r;
  // Returns a copy of r, so the counts reached before the failure are kept.
  auto fail = [&](const std::string& what, const Status& s) {
    r.error = "worker " + std::to_string(worker) + ": " + what + ": " + s.toString();
    return r;
  };
  WorkAreas w;
  Status s = w.use(dir + "/STRESS", "", {});
  if (!s.ok()) return fail("open", s);
  if (!(s = w.openIndex("STRESS")).ok()) return fail("open index", s);
  Table* t = w.table();
  std::mt19937 rng(seed);
  for (int i = 0; i < rounds; ++i) {
    // 1. Append a record with a unique key.
    if (!(s = retry([&] { return w.append(); })).ok()) return fail("append", s);
    // r.appended grows only after a completed append, so a worker's key numbers run 0, 1, 2
    // without gaps.
    std::string key = workerKey(worker, r.appended);
    if (!(s = t->put(1, Value::chr(key))).ok() || !(s = t->put(3, Value::num(worker))).ok())
      return fail("fill", s);
    if (!(s = t->unlockAll()).ok()) return fail("unlock", s);
    ++r.appended;
    // 2. Increment a shared counter under its record lock.
    int c = static_cast<int>(rng() % kCounters);
    if (!(s = t->seek(Value::chr(counterKey(c)), SeekMode::Exact)).ok() || !t->found())
      return fail("seek counter " + std::to_string(c), s);
    std::uint32_t rec = t->recNo();
    if (!(s = retry([&] { return t->lockRecord(rec); })).ok()) return fail("lock counter", s);
    // The record is read again once the lock is held, as another worker may have changed it since
    // the seek. If two workers both went on from an old 5, both would write 6 and one increment
    // would be lost.
    if (!(s = t->goTo(rec)).ok()) return fail("reread counter", s);
    if (!(s = t->put(2, Value::num(t->get(2).num() + 1))).ok()) return fail("increment", s);
    if (!(s = t->unlockAll()).ok()) return fail("unlock counter", s);
    ++r.increments;
    // 3. Find an earlier key of ours and walk a little in key order.
    if (i % 3 == 0) {
      // At least one append has succeeded by now, so the modulus is not zero and the chosen key
      // exists.
      std::string mine = workerKey(worker, static_cast<int>(rng() % r.appended));
      if (!(s = t->seek(Value::chr(mine), SeekMode::Exact)).ok() || !t->found())
        return fail("seek own key " + mine, s);
      std::string prev = t->get(1).str();
      for (int k = 0; k < 5 && !t->eof(); ++k) {
        if (!(s = t->skip(1)).ok()) return fail("skip", s);
        // The five skips may run into other workers' keys; only a key smaller than the one before
        // it is an error.
        if (!t->eof() && t->get(1).str() < prev) return fail("index order broken at " + prev, s);
        if (!t->eof()) prev = t->get(1).str();
      }
    }
  }
  s = w.close();
  if (!s.ok()) return fail("close", s);
  return r;
}

}  // namespace qv::table::stress
