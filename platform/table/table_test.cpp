// Table engine tests in one process: the dBase III layout, seeks in the three
// modes, navigation edges, deleted records and filters, writes and their
// refusals (a key that cannot be computed among them), memos, pack and zap,
// the open sentinel and record locks, numbers as field text.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/table/table.h"
#include "platform/table/test_util.h"

namespace qv::table {
namespace {

using testing::fld;
using testing::TempDir;

// Record numbers (or the first field) of a full walk from the top.
std::vector<std::uint32_t> walk(Table& t) {
  std::vector<std::uint32_t> seen;
  EXPECT_TRUE(t.goTop().ok());
  while (!t.eof() && seen.size() < 100000) {
    seen.push_back(t.recNo());
    EXPECT_TRUE(t.skip(1).ok());
  }
  return seen;
}

std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class TableTest : public ::testing::Test {
 protected:
  std::unique_ptr<Table> make(const Structure& s, OpenMode m = {}) {
    EXPECT_TRUE(Table::create(Env::posix(), d.file("T.DBF"), s).ok());
    return openT(m);
  }
  std::unique_ptr<Table> openT(OpenMode m = {}) {
    std::unique_ptr<Table> t;
    if (!m.settings) m.settings = &settings;
    Status s = Table::open(Env::posix(), d.file("T.DBF"), m, nullptr, &t);
    EXPECT_TRUE(s.ok()) << s.toString();
    return t;
  }
  void add(Table& t, const char* code) {
    ASSERT_TRUE(t.append().ok());
    ASSERT_TRUE(t.put(1, Value::chr(code)).ok());
    ASSERT_TRUE(t.flush().ok());
  }
  TempDir d;
  TableSettings settings;
};

TEST_F(TableTest, WritesTheDbaseIIILayout) {
  auto t = make({fld("CODE", 'C', 10), fld("AMOUNT", 'N', 12, 2), fld("DAY", 'D'), fld("OK", 'L'),
                 fld("NOTE", 'M')});
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(1, Value::chr("A" + std::to_string(i))).ok());
    ASSERT_TRUE(t->put(2, Value::num(123.45)).ok());
    ASSERT_TRUE(t->put(3, Value::date(Date::fromYmd(2024, 3, 5))).ok());
    ASSERT_TRUE(t->put(4, Value::logical(true)).ok());
    ASSERT_TRUE(t->put(5, Value::memo(i == 1 ? std::string(600, 'x') : "line\x8D\nnext")).ok());
  }
  ASSERT_TRUE(t->close().ok());
  std::string f = slurp(d.file("T.DBF"));
  ASSERT_GE(f.size(), 32u);
  EXPECT_EQ(static_cast<unsigned char>(f[0]), 0x83);
  EXPECT_EQ(f[4], 3);
  int hdr = static_cast<unsigned char>(f[8]) | (static_cast<unsigned char>(f[9]) << 8);
  EXPECT_EQ(hdr, 32 + 5 * 32 + 1);
  EXPECT_EQ(f[hdr - 1], 0x0D);
  std::string rec = f.substr(static_cast<std::size_t>(hdr), 1 + 10 + 12 + 8 + 1 + 10);
  EXPECT_EQ(rec, " A0              123.4520240305T         1");
  EXPECT_EQ(f.back(), 0x1A);
  EXPECT_EQ(f.size(), static_cast<std::size_t>(hdr) + 3 * 42 + 1);
  std::string m = slurp(d.file("T.DBT"));
  EXPECT_EQ(m.substr(512, 12), "line\x8D\nnext\x1A\x1A");
  auto r = openT();
  ASSERT_TRUE(r->goTo(2).ok());
  EXPECT_EQ(r->get(5).str(), std::string(600, 'x'));
  EXPECT_EQ(r->get(2).num(), 123.45);
  EXPECT_EQ(r->get(3).date(), Date::fromYmd(2024, 3, 5));
}

TEST_F(TableTest, MemoRewriteStaysWhenItFitsElseMoves) {
  auto t = make({fld("NOTE", 'M')}, {true, false});
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(t->put(1, Value::memo("short")).ok());
  ASSERT_TRUE(t->flush().ok());
  auto block = [&] { return std::string(t->rawRecord().begin() + 1, t->rawRecord().begin() + 11); };
  EXPECT_EQ(block(), "         1");
  ASSERT_TRUE(t->put(1, Value::memo(std::string(500, 'y'))).ok());
  ASSERT_TRUE(t->flush().ok());
  EXPECT_EQ(block(), "         1");
  ASSERT_TRUE(t->put(1, Value::memo(std::string(700, 'z'))).ok());
  ASSERT_TRUE(t->flush().ok());
  EXPECT_EQ(block(), "         2");
  EXPECT_EQ(t->get(1).str(), std::string(700, 'z'));
}

// Exclusive use collects memo texts and writes them in large pieces: they
// read back before and after they reach the file, a rewrite in place or a
// transaction watching the writes sees the file as it is, and what another
// handle finds after the close is whole (texts, the header's next free block).
TEST_F(TableTest, ExclusiveMemosAreCollectedYetAlwaysReadAsWritten) {
  struct Seen : WriteGuard {
    Status beforeWrite(Table&, File& f, std::uint64_t, std::uint64_t n) override {
      if (n > 0 && f.path().size() > 4 && f.path().substr(f.path().size() - 4) == ".DBT") ++memo;
      return Status::Ok();
    }
    int memo = 0;
  };
  auto text = [](int i) {
    return i % 7 == 0 ? std::string(static_cast<std::size_t>(600 + i % 900), 'a' + i % 26)
                      : "memo " + std::to_string(i);
  };
  auto t = make({fld("CODE", 'C', 8), fld("NOTE", 'M')}, {true, false});
  const int n = 3000;
  for (int i = 1; i <= n; ++i) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(1, Value::chr(std::to_string(i))).ok());
    if (i % 3) {
      ASSERT_TRUE(t->put(2, Value::memo(text(i))).ok());
    }
    if (i % 500 == 0) {  // texts written a moment ago, read back at once
      ASSERT_TRUE(t->flush().ok());
      EXPECT_EQ(t->get(2).str(), i % 3 ? text(i) : "");
      ASSERT_TRUE(t->goTo(static_cast<std::uint32_t>(i - 1)).ok());
      EXPECT_EQ(t->get(2).str(), (i - 1) % 3 ? text(i - 1) : "");
    }
  }
  ASSERT_TRUE(t->goTo(10).ok());  // rewritten in place, then moved
  ASSERT_TRUE(t->put(2, Value::memo("short")).ok());
  ASSERT_TRUE(t->goTo(11).ok());
  ASSERT_TRUE(t->put(2, Value::memo(std::string(2000, 'q'))).ok());
  ASSERT_TRUE(t->flush().ok());
  Seen seen;
  settings.guard = &seen;  // a transaction watches: every write goes out as it comes
  ASSERT_TRUE(t->goTo(12).ok());
  ASSERT_TRUE(t->put(2, Value::memo("watched")).ok());
  ASSERT_TRUE(t->flush().ok());
  EXPECT_GT(seen.memo, 0);
  settings.guard = nullptr;
  ASSERT_TRUE(t->close().ok());
  const std::string dbt = slurp(d.file("T.DBT"));
  const auto next = static_cast<std::size_t>(static_cast<unsigned char>(dbt[0]) |
                                             static_cast<unsigned char>(dbt[1]) << 8 |
                                             static_cast<unsigned char>(dbt[2]) << 16);
  EXPECT_EQ(next * 512, dbt.size());
  auto r = openT();
  for (int i = 1; i <= n; ++i) {
    ASSERT_TRUE(r->goTo(static_cast<std::uint32_t>(i)).ok());
    const std::string want = i == 10   ? "short"
                             : i == 11 ? std::string(2000, 'q')
                             : i == 12 ? "watched"
                             : i % 3   ? text(i)
                                       : "";
    ASSERT_EQ(r->get(2).str(), want) << i;
  }
}

// In shared use a record change tells a guard of all its writes at once,
// the index pages it changes among them (one group in a transaction's
// journal): no later write of the change lands on bytes the file had and
// the guard was not told of.
TEST_F(TableTest, AGuardLearnsEveryWriteOfARecordChangeAtOnce) {
  struct Seen : WriteGuard {
    Status beforeWrite(Table&, File& f, std::uint64_t off, std::uint64_t n) override {
      std::uint64_t size = 0;
      EXPECT_TRUE(f.size(&size).ok());
      bool told = off >= size;  // growth: nothing there to keep
      for (const PlannedWrite& w : planned)
        told = told || (w.file == &f && off >= w.off && off + n <= w.off + w.n);
      if (!told) ++untold;
      return Status::Ok();
    }
    Status beforeWrites(Table&, const std::vector<PlannedWrite>& ws) override {
      ++groups;
      planned.insert(planned.end(), ws.begin(), ws.end());
      return Status::Ok();
    }
    int groups = 0, untold = 0;
    std::vector<PlannedWrite> planned;
  };
  auto t = make({fld("K", 'C', 8), fld("N", 'N', 6)});
  ASSERT_TRUE(t->createIndex(d.file("K.NTX"), "K").ok());
  ASSERT_TRUE(t->createIndex(d.file("N.NTX"), "N").ok());
  for (int i = 1; i <= 300; ++i) add(*t, ("K" + std::to_string(1000 + i)).c_str());
  Seen seen;
  settings.guard = &seen;
  const auto change = [&](std::uint32_t r, const std::string& k, int n) {
    if (r == 0) {
      ASSERT_TRUE(t->append().ok());  // the blank record: a write of its own
    } else {
      ASSERT_TRUE(t->lockRecord(r).ok());
      ASSERT_TRUE(t->goTo(r).ok());
    }
    seen.planned.clear();
    seen.groups = seen.untold = 0;
    ASSERT_TRUE(t->put(1, Value::chr(k)).ok());
    ASSERT_TRUE(t->put(2, Value::num(n)).ok());
    ASSERT_TRUE(t->flush().ok());
    EXPECT_EQ(seen.groups, 1) << k;
    EXPECT_EQ(seen.untold, 0) << k;
  };
  change(150, "A0", 7);   // both keys move, to the front
  change(0, "ZZ", 9);     // an append
  change(20, "M500", 3);  // into the middle
  settings.guard = nullptr;
  ASSERT_TRUE(t->unlockAll().ok());
  ASSERT_TRUE(t->setOrder(1).ok());
  const auto order = walk(*t);
  ASSERT_EQ(order.size(), 301u);
  EXPECT_EQ(order.front(), 150u);
  EXPECT_EQ(order.back(), 301u);
}

TEST_F(TableTest, SeekModesOnAPrefix) {
  auto t = make({fld("K", 'C', 3)});
  for (const char* k : {"AB1", "AC1", "AB2"}) add(*t, k);
  ASSERT_TRUE(t->createIndex(d.file("K.NTX"), "K").ok());
  struct Case {
    const char* key;
    SeekMode mode;
    bool found;
    const char* at;  // nullptr = end of file
  } cases[] = {
      {"AB", SeekMode::Exact, true, "AB1"},     {"AB", SeekMode::Last, true, "AB2"},
      {"AD", SeekMode::Last, false, nullptr},   {"AB3", SeekMode::Soft, false, "AC1"},
      {"AB3", SeekMode::Exact, false, nullptr}, {"ZZ", SeekMode::Soft, false, nullptr},
      {"AC1", SeekMode::Exact, true, "AC1"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(t->seek(Value::chr(c.key), c.mode).ok());
    EXPECT_EQ(t->found(), c.found) << c.key;
    if (c.at) {
      EXPECT_EQ(t->get(1).str(), c.at) << c.key;
    } else {
      EXPECT_TRUE(t->eof()) << c.key;
      EXPECT_EQ(t->recNo(), t->lastRec() + 1);
      EXPECT_EQ(t->get(1).str(), "   ");
    }
  }
  ASSERT_TRUE(t->seek(Value::chr("AC1"), SeekMode::Exact).ok());
  ASSERT_TRUE(t->skip(1).ok());
  EXPECT_TRUE(t->eof());
  ASSERT_TRUE(t->skip(-1).ok());
  EXPECT_EQ(t->get(1).str(), "AC1");
}

TEST_F(TableTest, DeletedAndFilteredRecordsAreSkippedButGotoLands) {
  auto t = make({fld("K", 'C', 3)});
  for (const char* k : {"A1", "A2", "A3", "A4"}) add(*t, k);
  ASSERT_TRUE(t->createIndex(d.file("K.NTX"), "K").ok());
  for (int order : {0, 1}) {
    ASSERT_TRUE(t->setOrder(order).ok());
    ASSERT_TRUE(t->goTo(2).ok());
    ASSERT_TRUE(t->deleteRecord().ok());
    t->setFilter([&] { return t->get(1).str() != "A4 "; }, "K <> 'A4'");
    std::vector<std::uint32_t> seen = walk(*t);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 3})) << order;
    ASSERT_TRUE(t->goBottom().ok());
    EXPECT_EQ(t->recNo(), 3u);
    ASSERT_TRUE(t->goTop().ok());
    ASSERT_TRUE(t->skip(-1).ok());
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recNo(), 1u);
    if (order == 1) {
      ASSERT_TRUE(t->seek(Value::chr("A2"), SeekMode::Exact).ok());
      EXPECT_FALSE(t->found());
    }
    ASSERT_TRUE(t->goTo(2).ok());  // lands on the deleted record
    EXPECT_EQ(t->recNo(), 2u);
    EXPECT_TRUE(t->deleted());
    settings.hideDeleted = false;
    t->clearFilter();
    seen = walk(*t);
    settings.hideDeleted = true;
    EXPECT_EQ(seen.size(), 4u);
    ASSERT_TRUE(t->goTo(2).ok());
    ASSERT_TRUE(t->recall().ok());
  }
}

// A scan in exclusive use steps through records read ahead in blocks: across
// the blocks' edges it still passes over deleted and filtered records, sees
// a change made on the way and stops at the end.
TEST_F(TableTest, AnExclusiveScanAcrossReadBlocksSkipsWhatIsHidden) {
  auto t = make({fld("CODE", 'N', 6), fld("PAD", 'C', 120)}, {true, false});
  const int n = 3000;  // several blocks of records read ahead
  for (int i = 1; i <= n; ++i) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(1, Value::num(i)).ok());
    if (i % 7 == 0) {
      ASSERT_TRUE(t->deleteRecord().ok());
    }
  }
  ASSERT_TRUE(t->close().ok());
  t = openT({true, false});
  t->setFilter([&] { return static_cast<int>(t->get(1).num()) % 5 != 0; }, "CODE%5<>0");
  std::vector<std::uint32_t> want;
  for (int i = 1; i <= n; ++i)
    if (i % 7 != 0 && i % 5 != 0) want.push_back(static_cast<std::uint32_t>(i));
  EXPECT_EQ(walk(*t), want);
  // A change on the way is written before the next step and read back.
  ASSERT_TRUE(t->goTo(1000).ok());
  ASSERT_TRUE(t->put(1, Value::num(1005)).ok());  // now filtered out
  ASSERT_TRUE(t->skip(1).ok());
  EXPECT_EQ(t->recNo(), 1002u);  // 1001 is deleted
  ASSERT_TRUE(t->goTo(999).ok());
  ASSERT_TRUE(t->skip(1).ok());
  EXPECT_EQ(t->recNo(), 1002u);  // 1001 is deleted
  ASSERT_TRUE(t->goTo(2999).ok());
  ASSERT_TRUE(t->skip(1).ok());
  EXPECT_TRUE(t->eof());
  EXPECT_EQ(t->recNo(), static_cast<std::uint32_t>(n + 1));
}

TEST_F(TableTest, EmptyTableAndEndOfFile) {
  auto t = make({fld("N", 'N', 5, 1)});
  ASSERT_TRUE(t->goTop().ok());
  EXPECT_TRUE(t->eof());
  EXPECT_TRUE(t->bof());
  EXPECT_EQ(t->recNo(), 1u);
  EXPECT_EQ(t->get(1).num(), 0);
  EXPECT_FALSE(t->put(1, Value::num(1)).ok());
  ASSERT_TRUE(t->goTo(7).ok());
  EXPECT_TRUE(t->eof());
  EXPECT_EQ(t->recNo(), 1u);
}

TEST_F(TableTest, RefusedWritesLeaveTheRecord) {
  auto t = make({fld("N", 'N', 5, 1), fld("C", 'C', 2)});
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(t->put(1, Value::num(999.9)).ok());
  EXPECT_EQ(t->put(1, Value::num(1000)).code(), StatusCode::Overflow);
  EXPECT_EQ(t->put(1, Value::chr("x")).code(), StatusCode::Invalid);
  EXPECT_EQ(t->put(2, Value::chr("abc")).code(), StatusCode::Ok);
  ASSERT_TRUE(t->unlockAll().ok());
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_EQ(t->get(1).num(), 999.9);
  EXPECT_EQ(t->get(2).str(), "ab");
  // Unlocked in shared use: refused.
  EXPECT_EQ(t->put(1, Value::num(1)).code(), StatusCode::Invalid);
  std::string raw(t->rawRecord().begin(), t->rawRecord().end());
  EXPECT_EQ(raw, " 999.9ab");
}

TEST_F(TableTest, FieldBytesAtOnceAreEveryFieldsRawBytes) {
  auto t = make({fld("N", 'N', 5, 1), fld("C", 'C', 2)});
  ASSERT_TRUE(t->append().ok());
  EXPECT_EQ(t->putFieldBytes("  1.5abX").code(), StatusCode::Invalid);  // not the record's width
  ASSERT_TRUE(t->putFieldBytes("  1.5ab").ok());
  ASSERT_TRUE(t->flush().ok());
  ASSERT_TRUE(t->unlockAll().ok());
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_EQ(t->get(1).num(), 1.5);
  EXPECT_EQ(t->get(2).str(), "ab");
  // Unlocked in shared use: refused, as put() is.
  EXPECT_EQ(t->putFieldBytes("  2.5cd").code(), StatusCode::Invalid);
  EXPECT_EQ(t->get(2).str(), "ab");
}

TEST_F(TableTest, NumericKeysSortNumericallyNegativesIncluded) {
  auto t = make({fld("N", 'N', 8, 2)});
  std::vector<double> vals{5, -3.5, 0, 12.25, -100, 0.01, -0.01};
  for (double v : vals) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(1, Value::num(v)).ok());
  }
  ASSERT_TRUE(t->createIndex(d.file("N.NTX"), "N").ok());
  std::vector<double> got;
  for (auto r : walk(*t)) {
    ASSERT_TRUE(t->goTo(r).ok());
    got.push_back(t->get(1).num());
  }
  std::sort(vals.begin(), vals.end());
  EXPECT_EQ(got, vals);
  ASSERT_TRUE(t->seek(Value::num(-3.5), SeekMode::Exact).ok());
  EXPECT_TRUE(t->found());
  EXPECT_EQ(t->get(1).num(), -3.5);
}

TEST_F(TableTest, PackAndZapNeedExclusiveUse) {
  auto t = make({fld("K", 'C', 3)});
  for (const char* k : {"A1", "A2", "A3"}) add(*t, k);
  ASSERT_TRUE(t->goTo(2).ok());
  ASSERT_TRUE(t->deleteRecord().ok());
  EXPECT_FALSE(t->pack().ok());
  EXPECT_FALSE(t->zap().ok());
  ASSERT_TRUE(t->close().ok());
  t = openT({true, false});
  ASSERT_TRUE(t->createIndex(d.file("K.NTX"), "K").ok());
  ASSERT_TRUE(t->pack().ok());
  EXPECT_EQ(t->lastRec(), 2u);
  ASSERT_TRUE(t->seek(Value::chr("A3"), SeekMode::Exact).ok());
  EXPECT_EQ(t->recNo(), 2u);
  ASSERT_TRUE(t->zap().ok());
  EXPECT_EQ(t->lastRec(), 0u);
  EXPECT_TRUE(t->eof());
  EXPECT_EQ(std::filesystem::file_size(d.file("T.DBF")), 32u + 32 + 1 + 1);
}

TEST_F(TableTest, OpenSentinelAndAccumulatingRecordLocks) {
  auto a = make({fld("K", 'C', 3)});
  for (const char* k : {"A1", "A2", "A3"}) add(*a, k);
  ASSERT_TRUE(a->unlockAll().ok());
  std::unique_ptr<Table> x;
  EXPECT_EQ(Table::open(Env::posix(), d.file("T.DBF"), {true, false}, nullptr, &x).code(),
            StatusCode::Locked);
  auto b = openT();
  ASSERT_TRUE(a->lockRecord(1).ok());
  ASSERT_TRUE(a->lockRecord(2).ok());  // locks accumulate
  EXPECT_EQ(b->lockRecord(1).code(), StatusCode::Locked);
  EXPECT_EQ(b->lockRecord(2).code(), StatusCode::Locked);
  EXPECT_EQ(b->lockFile().code(), StatusCode::Locked);
  EXPECT_TRUE(b->lockRecord(3).ok());
  EXPECT_EQ(a->append().code(), StatusCode::Ok);  // record 4, locked by a
  EXPECT_EQ(b->lastRec(), 4u);
  EXPECT_EQ(b->lockRecord(4).code(), StatusCode::Locked);
  ASSERT_TRUE(a->unlockAll().ok());
  ASSERT_TRUE(b->unlockAll().ok());
  ASSERT_TRUE(b->lockFile().ok());
  EXPECT_EQ(a->lockRecord(1).code(), StatusCode::Locked);
  EXPECT_EQ(a->append().code(), StatusCode::Locked);
  a.reset();
  b.reset();
  EXPECT_TRUE(Table::open(Env::posix(), d.file("T.DBF"), {true, false}, nullptr, &x).ok());
}

TEST_F(TableTest, AReadOnlyOpenHoldsTheFileSharedAgainstEveryChange) {
  auto a = make({fld("K", 'C', 3)});
  for (const char* k : {"A1", "A2"}) add(*a, k);
  ASSERT_TRUE(a->unlockAll().ok());
  auto r1 = openT({false, true});
  auto r2 = openT({false, true});
  ASSERT_TRUE(r1->lockFile().ok());
  EXPECT_TRUE(r1->fileLocked());
  EXPECT_TRUE(r2->lockFile().ok());  // readers share it
  EXPECT_EQ(a->lockRecord(1).code(), StatusCode::Locked);
  EXPECT_EQ(a->lockFile().code(), StatusCode::Locked);
  EXPECT_EQ(a->append().code(), StatusCode::Locked);
  EXPECT_NE(r1->put(1, Value::chr("B1")).code(), StatusCode::Ok);  // still read-only
  ASSERT_TRUE(r1->unlockAll().ok());
  EXPECT_EQ(a->lockRecord(1).code(), StatusCode::Locked);  // r2 holds it still
  ASSERT_TRUE(r2->unlockAll().ok());
  EXPECT_TRUE(a->lockRecord(1).ok());
  EXPECT_EQ(r1->lockFile().code(), StatusCode::Locked);
}

TEST(TableNames, UpperCasedWithExtension) {
  TableSettings s;
  EXPECT_EQ(tableFileName(s, "/tmp/dir/nomm", ".DBF"), "/tmp/dir/NOMM.DBF");
  EXPECT_EQ(tableFileName(s, "a.ntx", ".NTX"), "A.NTX");
  s.upperCaseNames = false;
  EXPECT_EQ(tableFileName(s, "/tmp/x/a.dbf", ".DBF"), "/tmp/x/a.dbf");
}

// A key that cannot be computed: the change is not written, not even the
// record's bytes; in shared use it keeps its record lock (never written
// unlocked later), in exclusive use an appended record that never reached
// the file is not counted at close.
class FailingKeys final : public KeyCompiler {
 public:
  bool fail = false;
  Status compile(Table& t, std::string_view text, std::unique_ptr<KeyExpr>* out) override {
    struct Key final : KeyExpr {
      Key(FailingKeys& o, std::unique_ptr<KeyExpr> k) : owner(o), inner(std::move(k)) {}
      Status eval(Value* v) override {
        if (owner.fail) return Status(StatusCode::Invalid, "key cannot be computed");
        return inner->eval(v);
      }
      FailingKeys& owner;
      std::unique_ptr<KeyExpr> inner;
    };
    std::unique_ptr<KeyExpr> inner;
    QV_TRY(fieldKeyCompiler().compile(t, text, &inner));
    *out = std::make_unique<Key>(*this, std::move(inner));
    return Status::Ok();
  }
};

TEST_F(TableTest, AKeyThatFailsWritesNothingAndKeepsTheLock) {
  FailingKeys keys;
  auto setup = make({fld("K", 'C', 3)}, {true, false});
  for (const char* c : {"A1", "A2", "A3"}) add(*setup, c);
  ASSERT_TRUE(setup->createIndex(d.file("T.NTX"), "K").ok());
  setup.reset();
  std::unique_ptr<Table> t, other;
  ASSERT_TRUE(Table::open(Env::posix(), d.file("T.DBF"), {}, &keys, &t).ok());
  ASSERT_TRUE(t->openIndex(d.file("T.NTX")).ok());
  other = openT();
  ASSERT_TRUE(t->lockRecord(2).ok());
  ASSERT_TRUE(t->lockRecord(3).ok());
  ASSERT_TRUE(t->goTo(2).ok());
  ASSERT_TRUE(t->put(1, Value::chr("Z2")).ok());
  keys.fail = true;
  EXPECT_FALSE(t->unlockAll().ok());
  EXPECT_EQ(other->lockRecord(2).code(), StatusCode::Locked);
  EXPECT_TRUE(other->lockRecord(3).ok());
  ASSERT_TRUE(other->goTo(2).ok());
  EXPECT_EQ(other->get(1).str(), "A2 ");
  ASSERT_TRUE(other->unlockAll().ok());
  keys.fail = false;
  ASSERT_TRUE(t->unlockAll().ok());
  EXPECT_TRUE(other->lockRecord(2).ok());
  EXPECT_EQ(other->get(1).str(), "Z2 ");
  other.reset();
  t.reset();

  ASSERT_TRUE(Table::open(Env::posix(), d.file("T.DBF"), {true, false}, &keys, &t).ok());
  ASSERT_TRUE(t->openIndex(d.file("T.NTX")).ok());
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(t->put(1, Value::chr("B4")).ok());
  keys.fail = true;
  EXPECT_FALSE(t->close().ok());
  keys.fail = false;
  t = openT();
  EXPECT_EQ(t->lastRec(), 3u);
  ASSERT_TRUE(t->openIndex(d.file("T.NTX")).ok());
  std::size_t n = 0;
  ASSERT_TRUE(t->index(1)->beginRead().ok());
  ASSERT_TRUE(t->index(1)->check([&](const NtxFile::Entry& e) { n += e.recno <= 3; }).ok());
  t->index(1)->endRead();
  EXPECT_EQ(n, 3u);
}

// Numbers as field text and back, including what other programs may have
// written (a leading "+", blanks, an exponent).
TEST(FieldText, NumbersBothWays) {
  struct Enc {
    double v;
    int w, d;
    const char* text;  // nullptr: overflow
  } enc[] = {{123.45, 12, 2, "      123.45"},
             {-2, 8, 2, "   -2.00"},
             {-0.004, 8, 2, "    0.00"},
             {0.125, 6, 2, "  0.13"},
             {99.995, 5, 2, nullptr},
             {1e12, 12, 3, nullptr},
             {-99, 3, 0, "-99"},
             {7, 1, 0, "7"}};
  for (const auto& c : enc) {
    FieldDesc f{"N", 'N', c.w, c.d, 1};
    std::string out(static_cast<std::size_t>(c.w), '#');
    Status s = encodeField(f, Value::num(c.v), out.data());
    if (c.text) {
      EXPECT_TRUE(s.ok()) << c.v;
      EXPECT_EQ(out, c.text) << c.v;
    } else {
      EXPECT_EQ(s.code(), StatusCode::Overflow) << c.v;
    }
  }
  struct Dec {
    const char* text;
    double v;
  } dec[] = {{"  -12.50", -12.5}, {"      +3", 3},       {"        ", 0},
             {"   1.5e2", 150},   {"  12.5  ", 12.5},    {"-0.75   ", -0.75},
             {"    -.50", -0.5},  {"     .05", 0.05},    {"   1 .50", 1},
             {"  12.5x ", 12.5},  {"1234.56 ", 1234.56}, {"99999.99", 99999.99},
             {"  1-2.00", 1}};
  for (const auto& c : dec) {
    FieldDesc f{"N", 'N', 8, 2, 1};
    EXPECT_EQ(decodeField(f, c.text).num(), c.v) << c.text;
  }
}

// keyAfter reads the next key of an order from the index alone: a filter
// callback may call it while the engine navigates. The filter is not
// applied, deleted records are passed over, the cursor stays put. In
// exclusive use the last appends may still wait in memory.
TEST_F(TableTest, KeyAfterReadsTheNextKeyWithoutMoving) {
  for (bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive);
    TempDir here;
    std::string path = here.file("T.DBF");
    ASSERT_TRUE(Table::create(Env::posix(), path, {fld("K", 'C', 4)}).ok());
    std::unique_ptr<Table> t;
    ASSERT_TRUE(Table::open(Env::posix(), path, {exclusive, false}, nullptr, &t).ok());
    ASSERT_TRUE(t->createIndex(here.file("K.NTX"), "K").ok());
    for (const char* k : {"2", "111", "1", "21", "12", "11"}) add(*t, k);
    ASSERT_TRUE(t->goTo(4).ok());  // "21": deleted, so "2" has no child left
    ASSERT_TRUE(t->lockRecord().ok());
    ASSERT_TRUE(t->deleteRecord().ok());
    ASSERT_TRUE(t->flush().ok());
    t->setFilter([] { return false; }, "nimic");
    struct Case {
      std::uint32_t recno;
      bool found;
      const char* next;
    } cases[] = {
        {3, true, "11  "}, {6, true, "111 "}, {2, true, "12  "}, {5, true, "2   "}, {1, false, ""}};
    for (const auto& c : cases) {
      ASSERT_TRUE(t->goTo(c.recno).ok());
      std::string next = "x";
      bool found = !c.found;
      ASSERT_TRUE(t->keyAfter(1, &next, &found).ok());
      EXPECT_EQ(found, c.found) << c.recno;
      EXPECT_EQ(next, c.next) << c.recno;
      EXPECT_EQ(t->recNo(), c.recno);
      EXPECT_EQ(t->filterText(), "nimic");
    }
    std::string next;
    bool found = true;
    EXPECT_EQ(t->keyAfter(2, &next, &found).code(), StatusCode::Invalid);
    ASSERT_TRUE(t->goTo(t->lastRec() + 1).ok());
    ASSERT_TRUE(t->keyAfter(1, &next, &found).ok());
    EXPECT_FALSE(found);
    t->clearFilter();
    ASSERT_TRUE(t->close().ok());
  }
}

// The typed beginning of a key as the order holds it, and the current key.
TEST_F(TableTest, ATypedPrefixReadsAsTheKeysOfItsOrder) {
  auto t = make({fld("NAME", 'C', 8), fld("DAY", 'D', 8), fld("QTY", 'N', 5)});
  add(*t, "Calc");
  struct Case {
    const char* expr;
    bool applies;
    const char* prefix;
  } cases[] = {
      {"UPPER(NAME)", true, "CALC"},
      {"upper( field->name )", true, "CALC"},
      {"NAME", true, "Calc"},
      {"NAME+DTOS(DAY)", true, "Calc"},
      {"UPPER(NAME)+DTOS(DAY)", true, "CALC"},
      {"DTOS(DAY)", false, ""},
      {"DAY", false, ""},
      {"QTY", false, ""},
      {"STR(QTY,5)", false, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    t->closeIndexes();
    ASSERT_TRUE(t->createIndex(d.file("K" + std::to_string(++n) + ".NTX"), c.expr).ok()) << c.expr;
    std::string out = "x";
    EXPECT_EQ(t->keyPrefix(t->order(), "Calc", &out), c.applies) << c.expr;
    if (c.applies) {
      EXPECT_EQ(out, c.prefix) << c.expr;
    }
  }
  EXPECT_FALSE(t->keyPrefix(0, "Calc", nullptr));
  t->closeIndexes();
  ASSERT_TRUE(t->createIndex(d.file("K.NTX"), "UPPER(NAME)").ok());
  ASSERT_TRUE(t->goTop().ok());
  std::string key;
  ASSERT_TRUE(t->orderKey(&key).ok());
  EXPECT_EQ(key, "CALC    ");
  ASSERT_TRUE(t->setOrder(0).ok());
  ASSERT_TRUE(t->orderKey(&key).ok());
  EXPECT_EQ(key, "");
}

// An UPPER() key folds the Romanian letters of the code page with the ASCII
// ones: a name typed in small letters is found by a search in capitals.
TEST_F(TableTest, UpperKeysFoldTheRomanianLetters) {
  auto t = make({fld("NAME", 'C', 8)});
  // "ştefan", "ţăran", "înalt", "Ion", "âşa" in code page 852.
  for (const char* name : {"\xAD"
                           "tefan",
                           "\xEE\xC7"
                           "ran",
                           "\x8C"
                           "nalt",
                           "Ion",
                           "\x83\xAD"
                           "a"})
    add(*t, name);
  ASSERT_TRUE(t->createIndex(d.file("K.NTX"), "UPPER(NAME)").ok());
  struct Case {
    const char* key;  // typed in capitals
    const char* at;   // the stored name found
  } cases[] = {
      {"\xB8TEFAN",
       "\xAD"
       "tefan  "},
      {"\xDD\xC6",
       "\xEE\xC7"
       "ran   "},
      {"\xD7N",
       "\x8C"
       "nalt   "},
      {"\xB6\xB8",
       "\x83\xAD"
       "a     "},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(t->seek(Value::chr(c.key), SeekMode::Exact).ok());
    EXPECT_TRUE(t->found()) << c.key;
    EXPECT_EQ(t->get(1).str(), c.at) << c.key;
  }
  std::string out;
  ASSERT_TRUE(t->keyPrefix(t->order(),
                           "\xAD"
                           "te",
                           &out));
  EXPECT_EQ(out, "\xB8TE");
}

}  // namespace
}  // namespace qv::table
