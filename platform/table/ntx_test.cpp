// NTX B-tree tests: random inserts and removals against a model, in both
// exclusive (write-back) and shared (write-through) use; seeks; free pages.
#include <filesystem>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "platform/table/ntx.h"
#include "platform/table/test_util.h"

namespace qv::table {
namespace {

using testing::TempDir;

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;
using Model = std::set<std::pair<std::string, std::uint32_t>>;

// Checks NtxFile against a std::set of (key, record number) pairs, whose own order, key first and
// then record, is the order the index has to show. Each test applies the same inserts, removals or
// bulk load to both sides, or seeks in a small fixed tree. expectSame is the common judge: in one
// read session it collects the forward walk through check(), then steps from last() back with
// prev(), and both must equal the set in content and length. Changes run between beginWrite and
// endWrite, and the tests end that session before they call expectSame.
void expectSame(NtxFile& x, const Model& m) {
  std::vector<std::pair<std::string, std::uint32_t>> got;
  ASSERT_TRUE(x.beginRead().ok());
  ASSERT_TRUE(x.check([&](const NtxFile::Entry& e) { got.emplace_back(e.key, e.recno); }).ok());
  EXPECT_EQ(got, Entries(m.begin(), m.end()));
  // Backwards walk matches too.
  NtxFile::Cursor c;
  ASSERT_TRUE(x.last(&c).ok());
  auto it = m.rbegin();
  while (!c.atEnd()) {
    NtxFile::Entry e;
    ASSERT_TRUE(x.entry(c, &e).ok());
    // An index with more entries than the model stops here, before rend() would be dereferenced;
    // one with fewer is caught by the comparison after the loop.
    ASSERT_NE(it, m.rend());
    EXPECT_EQ(e.key, it->first);
    EXPECT_EQ(e.recno, it->second);
    ++it;
    ASSERT_TRUE(x.prev(&c).ok());
  }
  EXPECT_EQ(it, m.rend());
  x.endRead();
}

class NtxRandom : public ::testing::TestWithParam<bool> {};

TEST_P(NtxRandom, InsertRemoveMatchesModel) {
  bool exclusive = GetParam();
  TempDir d;
  std::unique_ptr<NtxFile> x;
  ASSERT_TRUE(
      NtxFile::create(Env::posix(), d.path + "/A.NTX", "CODE", 6, 0, false, exclusive, &x).ok());
  // The fixed seed makes both modes run the same sequence and a failure repeatable.
  std::mt19937 rng(7);
  Model m;
  std::vector<std::pair<std::string, std::uint32_t>> live;
  for (std::uint32_t r = 1; r <= 3000; ++r) {
    char k[8];
    // 3000 inserts share 700 possible keys, about four records to a key, so removal has to find
    // the exact record among equal keys. The record number r is new each round, so no pair occurs
    // twice.
    std::snprintf(k, sizeof k, "%06u", static_cast<unsigned>(rng() % 700));  // many equal keys
    ASSERT_TRUE(x->beginWrite().ok());
    ASSERT_TRUE(x->insert(k, r).ok());
    m.emplace(k, r);
    live.emplace_back(k, r);
    if (rng() % 3 == 0) {
      // A set cannot be indexed, so `live` holds the same pairs in a vector for the random pick.
      // It is not empty here, since this round has just added one.
      std::size_t i = rng() % live.size();
      bool removed = false;
      ASSERT_TRUE(x->remove(live[i].first, live[i].second, &removed).ok());
      EXPECT_TRUE(removed);
      // The model goes first because it reads live[i], which the next statement erases.
      m.erase(live[i]);
      live.erase(live.begin() + static_cast<long>(i));
    }
    ASSERT_TRUE(x->endWrite().ok());
  }
  expectSame(*x, m);
  // Remove everything: the tree shrinks back to an empty root and pages are
  // reused from the free list afterwards.
  for (auto& e : live) {
    bool removed = false;
    ASSERT_TRUE(x->beginWrite().ok());
    ASSERT_TRUE(x->remove(e.first, e.second, &removed).ok());
    ASSERT_TRUE(x->endWrite().ok());
    ASSERT_TRUE(removed);
  }
  expectSame(*x, {});
  ASSERT_TRUE(x->flush(false).ok());
  // Measured with the tree emptied but its pages still in the file. The 500 inserts below must fit
  // into those pages, so the size may not change; a leaked page would show as growth.
  auto size = std::filesystem::file_size(d.path + "/A.NTX");
  ASSERT_TRUE(x->beginWrite().ok());
  for (std::uint32_t r = 1; r <= 500; ++r)
    ASSERT_TRUE(x->insert(std::to_string(100000 + r), r).ok());
  ASSERT_TRUE(x->endWrite().ok());
  ASSERT_TRUE(x->flush(false).ok());
  EXPECT_EQ(std::filesystem::file_size(d.path + "/A.NTX"), size);
  // A fresh open sees the same tree.
  x.reset();
  ASSERT_TRUE(NtxFile::open(Env::posix(), d.path + "/A.NTX", false, false, &x).ok());
  Model m2;
  for (std::uint32_t r = 1; r <= 500; ++r) m2.emplace(std::to_string(100000 + r), r);
  expectSame(*x, m2);
}

// Runs the test with write-back (true) and with write-through (false).
INSTANTIATE_TEST_SUITE_P(Modes, NtxRandom, ::testing::Values(true, false));

TEST(NtxBulk, BulkLoadedTreesAreValidAndStayValid) {
  TempDir d;
  // The list includes an empty load, for which the loop of later changes is skipped because the
  // model is empty.
  for (int n : {0, 1, 2, 33, 34, 35, 1000, 5003}) {
    std::unique_ptr<NtxFile> x;
    ASSERT_TRUE(NtxFile::create(Env::posix(), d.path + "/B.NTX", "K", 5, 0, false, true, &x).ok());
    std::mt19937 rng(static_cast<unsigned>(n));
    Model m;
    std::vector<NtxFile::Entry> entries;
    for (int i = 1; i <= n; ++i) {
      char k[8];
      // Keys are loaded unsorted, and with 5003 entries over 3000 values some must repeat.
      std::snprintf(k, sizeof k, "%05u", static_cast<unsigned>(rng() % 3000));
      entries.push_back({k, static_cast<std::uint32_t>(i)});
      m.emplace(k, i);
    }
    ASSERT_TRUE(x->beginWrite().ok());
    ASSERT_TRUE(x->bulkLoad(entries).ok());
    for (int i = 0; i < 300 && !m.empty(); ++i) {  // changes after a bulk load
      // Each round removes one random entry and adds one, so the size stays at n. With n = 1 the
      // second round already removes the "77777" entry added by the first.
      auto it = m.begin();
      std::advance(it, static_cast<long>(rng() % m.size()));
      bool removed = false;
      ASSERT_TRUE(x->remove(it->first, it->second, &removed).ok());
      ASSERT_TRUE(removed);
      m.erase(it);
      // "77777" sorts after every loaded key (at most "02999"), so growth gathers at the right
      // edge while removals thin the rest. Records from 100000 up cannot clash with the loaded
      // ones, which end at 5003.
      ASSERT_TRUE(x->insert("77777", 100000u + static_cast<unsigned>(i)).ok());
      m.emplace("77777", 100000u + static_cast<unsigned>(i));
    }
    ASSERT_TRUE(x->endWrite().ok());
    expectSame(*x, m);
  }
}

// Long keys that agree in their first bytes and differ after (bytes above
// 0x7F among them), equal keys ordered by record, keys arriving in order
// and in reverse, a unique index keeping each key's first record; deep
// enough for several branch levels.
TEST(NtxBulk, LongKeysSortByEveryByteThenByRecord) {
  TempDir d;
  // 0 keeps the generated order, 1 sorts ascending, 2 descending.
  for (int arrival : {0, 1, 2}) {
    for (bool unique : {false, true}) {
      SCOPED_TRACE(std::to_string(arrival) + (unique ? " unique" : ""));
      std::unique_ptr<NtxFile> x;
      ASSERT_TRUE(
          NtxFile::create(Env::posix(), d.path + "/L.NTX", "K", 20, 0, unique, true, &x).ok());
      std::mt19937 rng(7);
      std::vector<NtxFile::Entry> entries;
      for (std::uint32_t i = 1; i <= 20000; ++i) {
        std::string k = "SAME PREFIX ";
        const unsigned v = rng() % 5000;
        // Odd values get 0xC3 and even ones 0x41. std::string compares bytes as unsigned, so the
        // model puts the 0xC3 keys last; an index comparing signed chars would put them first.
        k += static_cast<char>(v % 2 ? 0xC3 : 0x41);
        k += std::to_string(v);
        k.resize(20, ' ');
        entries.push_back({k, i});
      }
      auto byKey = [](const NtxFile::Entry& a, const NtxFile::Entry& b) {
        return a.key != b.key ? a.key < b.key : a.recno < b.recno;
      };
      if (arrival == 1) std::sort(entries.begin(), entries.end(), byKey);
      if (arrival == 2)
        std::sort(entries.begin(), entries.end(),
                  [&](const auto& a, const auto& b) { return byKey(b, a); });
      Model m;
      std::set<std::string> seen;
      for (const auto& e : std::vector<NtxFile::Entry>(entries)) m.emplace(e.key, e.recno);
      // The model runs by key and then record, so the first pair seen for a key has its lowest
      // record number. That is the one expected to stay, even when the entries arrive in
      // descending order.
      if (unique) {
        Model first;
        for (const auto& e : m)
          if (seen.insert(e.first).second) first.insert(e);
        m = first;
      }
      ASSERT_TRUE(x->beginWrite().ok());
      ASSERT_TRUE(x->bulkLoad(entries).ok());
      ASSERT_TRUE(x->endWrite().ok());
      expectSame(*x, m);
    }
  }
}

TEST(NtxSeek, PrefixSeeksAndFindLast) {
  TempDir d;
  std::unique_ptr<NtxFile> x;
  ASSERT_TRUE(NtxFile::create(Env::posix(), d.path + "/S.NTX", "K", 3, 0, false, true, &x).ok());
  ASSERT_TRUE(x->beginWrite().ok());
  ASSERT_TRUE(x->insert("AB1", 1).ok());
  ASSERT_TRUE(x->insert("AC1", 3).ok());
  ASSERT_TRUE(x->insert("AB2", 2).ok());
  ASSERT_TRUE(x->endWrite().ok());
  // The sorted keys are AB1 (record 1), AB2 (2), AC1 (3). Seeking "AB" lands on the first match,
  // record 1; with `after` it passes both matches to record 3. "AB3" is absent and gives the next
  // key, record 3, while "AD" lies past the last key and gives the end.
  struct Case {
    const char* key;
    bool after;
    std::uint32_t recno;  // 0 = end
  } cases[] = {{"AB", false, 1}, {"AB", true, 3}, {"AB3", false, 3},
               {"AD", false, 0}, {"", false, 1},  {"A", true, 0}};
  for (auto c : cases) {
    NtxFile::Cursor cur;
    ASSERT_TRUE(x->seek(c.key, c.after, &cur).ok());
    NtxFile::Entry e;
    if (c.recno == 0) {
      EXPECT_TRUE(cur.atEnd()) << c.key;
    } else {
      ASSERT_TRUE(x->entry(cur, &e).ok());
      EXPECT_EQ(e.recno, c.recno) << c.key;
    }
  }
}

}  // namespace
}  // namespace qv::table
