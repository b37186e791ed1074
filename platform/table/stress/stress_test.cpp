// The multi-process stress test: 8 workstations (real processes) on one
// directory append, increment shared counters under record locks, seek and
// skip, all at once. Afterwards the record count, the sum of the counters
// and a full index walk must agree exactly: no key missing, none twice.
// QV_CI=1 runs a short round; locally it runs ten times longer.
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/table/stress/stress_worker.h"
#include "platform/table/test_util.h"
#include "platform/table/workareas.h"

namespace qv::table::stress {
namespace {

using table::testing::Child;
using table::testing::TempDir;

TEST(Stress, EightWorkstationsAgreeAtTheEnd) {
  const char* ci = std::getenv("QV_CI");
  const int rounds = ci && std::string(ci) == "1" ? 400 : 3000;
  const int workers = 8;
  TempDir d;
  ASSERT_TRUE(prepare(d.path));
  std::vector<std::unique_ptr<Child>> kids;
  for (int w = 0; w < workers; ++w) {
    std::string dir = d.path;
    kids.push_back(std::make_unique<Child>([dir, w, rounds](Child&) {
      WorkerResult r = runWorker(dir, w, rounds, 1000u + static_cast<unsigned>(w));
      std::ofstream out(dir + "/W" + std::to_string(w) + ".out");
      out << r.increments << " " << r.appended << "\n" << r.error << "\n";
      return r.error.empty() ? 0 : 1;
    }));
  }
  int increments = 0, appended = 0;
  for (int w = 0; w < workers; ++w) {
    int rc = kids[static_cast<std::size_t>(w)]->wait(600000);
    std::ifstream in(d.file("W" + std::to_string(w) + ".out"));
    int inc = 0, app = 0;
    in >> inc >> app;
    std::string err;
    std::getline(in, err);
    std::getline(in, err);
    EXPECT_EQ(rc, 0) << err;
    increments += inc;
    appended += app;
  }
  ASSERT_EQ(increments, workers * rounds);
  ASSERT_EQ(appended, workers * rounds);

  WorkAreas w;
  ASSERT_TRUE(w.use(d.file("STRESS"), "", {}).ok());
  ASSERT_TRUE(w.openIndex("STRESS").ok());
  Table* t = w.table();
  EXPECT_EQ(t->lastRec(), static_cast<std::uint32_t>(kCounters + appended));
  // The counters add up.
  double sum = 0;
  ASSERT_TRUE(t->setOrder(0).ok());
  std::map<std::uint32_t, std::string> keyOfRecord;
  ASSERT_TRUE(t->goTop().ok());
  while (!t->eof()) {
    sum += t->get(2).num();
    keyOfRecord[t->recNo()] = t->get(1).str();
    ASSERT_TRUE(t->skip(1).ok());
  }
  EXPECT_EQ(sum, increments);
  EXPECT_EQ(keyOfRecord.size(), t->lastRec());
  // The index holds every record once, under its current key, in order.
  std::set<std::string> keys;
  std::size_t entries = 0;
  bool mismatch = false;
  NtxFile* x = t->index(1);
  ASSERT_TRUE(x->beginRead().ok());
  Status s = x->check([&](const NtxFile::Entry& e) {
    ++entries;
    keys.insert(e.key);
    mismatch |= keyOfRecord[e.recno] != e.key;
  });
  x->endRead();
  ASSERT_TRUE(s.ok()) << s.toString();
  EXPECT_EQ(entries, keyOfRecord.size());
  EXPECT_EQ(keys.size(), entries);  // every key is distinct: none twice
  EXPECT_FALSE(mismatch);
  for (int wk = 0; wk < workers; ++wk)
    for (int n = 0; n < rounds; ++n)
      EXPECT_TRUE(keys.count(workerKey(wk, n) + "  ")) << workerKey(wk, n);
}

}  // namespace
}  // namespace qv::table::stress
