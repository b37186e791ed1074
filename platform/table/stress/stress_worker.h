// One workstation of the table engine's stress test.
//
// Layer: platform/table (test support). A worker opens the shared table and
// its index, then for `rounds` rounds: appends a record with its own unique
// key; increments the counter of a random shared record under that record's
// lock; and seeks one of its earlier keys and skips a few records checking
// the index order. It never waits without bound: refused locks are retried
// for a few seconds, then the worker fails.
#pragma once

#include <string>

namespace qv::table::stress {

constexpr int kCounters = 16;

// Creates the table (KEY C12, CNT N10, WHO N3) with the counter records and
// its index KEY.
bool prepare(const std::string& dir);

struct WorkerResult {
  int increments = 0;
  int appended = 0;
  std::string error;  // empty when every step went as expected
};

WorkerResult runWorker(const std::string& dir, int worker, int rounds, unsigned seed);

// "W03-000017": the key of a worker's n-th appended record.
std::string workerKey(int worker, int n);

}  // namespace qv::table::stress
