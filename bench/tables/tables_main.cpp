// bench_tables [N] [dir]: the table engine's workload, printed as
// "phase seconds cpu <s>" lines (cpu: the processor seconds, user + system,
// which a loaded machine stretches less than the clock's), then the same
// work on SQLite as "sqlite_<phase> seconds cpu <s>" (each SQLite phase in
// one transaction), and last
// "sqlite_row_commit_append seconds": N more rows, each committed on its own
// (WAL, no sync per row), which is what a shared append is.
//
// Records: CODE C10 (distinct, random order), NAME C40, QTY N12.3,
// PRICE N14.2, DATA D; N = 200,000 by default. Phases:
//   append_indexed  create, then append all N with one NTX on CODE kept
//                   (table opened exclusively)
//   reindex         build that index from scratch
//   seek            N/2 random exact seeks, reading NAME
//   scan            every record in record order, summing QTY*PRICE (run
//                   kScans times on both sides; one scan's time printed)
//   shared_append   N more appends with the table opened shared, each one
//                   locked, written and unlocked (visible to others at once)
// and, as the bound of the last phase on this machine, "floor_shared_append
// seconds": the system calls a shared append cannot do without and nothing
// else (record lock, the write that grows the file, two index update lock
// and unlock pairs: the blank key at once, the real key at unlock, record
// unlock), N times on scratch files. Last, "ratio <phase> cpu <r> wall <r>":
// each phase's time over SQLite's.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/support/clock.h"
#include "platform/table/table.h"

#ifdef QV_HAVE_SQLITE
#include <sqlite3.h>
#endif

using namespace qv;
using namespace qv::table;

namespace {

using Timer = bench::Clock;

// Every phase's time, for the ratios printed at the end.
std::map<std::string, bench::Timing>& timings() {
  static std::map<std::string, bench::Timing> all;
  return all;
}

// `times`: the phase ran that many times over; the figure is one run's.
void report(const char* phase, const Timer& tm, int times = 1) {
  bench::Timing t = tm.timing();
  t.seconds /= times;
  t.cpu /= times;
  timings()[phase] = t;
  std::printf("%s %.3f cpu %.3f\n", phase, t.seconds, t.cpu);
  std::fflush(stdout);
}

// A full scan takes some milliseconds: both sides run it this many times
// and print one scan's time, so the clocks' grain does not decide.
constexpr int kScans = 20;

void die(const char* what, const Status& s) {
  std::fprintf(stderr, "%s: %s\n", what, s.toString().c_str());
  std::exit(1);
}

std::vector<std::string> makeCodes(int n, unsigned seed) {
  std::vector<std::string> codes(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "C%09d", i);
    codes[static_cast<std::size_t>(i)] = b;
  }
  std::shuffle(codes.begin(), codes.end(), std::mt19937(seed));
  return codes;
}

void fill(Table& t, const std::string& code, int i) {
  Status s;
  if (!(s = t.put(1, Value::chr(code))).ok()) die("put CODE", s);
  if (!(s = t.put(2, Value::chr("Name of article " + std::to_string(i)))).ok()) die("put NAME", s);
  if (!(s = t.put(3, Value::num((i % 1000) / 8.0))).ok()) die("put QTY", s);
  if (!(s = t.put(4, Value::num(10 + (i % 97) * 0.25))).ok()) die("put PRICE", s);
  if (!(s = t.put(5, Value::date(Date::fromYmd(2024, 1 + i % 12, 1 + i % 28)))).ok())
    die("put DATA", s);
}

void benchEngine(const std::string& dir, int n) {
  std::vector<std::string> codes = makeCodes(n, 1), more = makeCodes(n, 2);
  for (auto& c : more) c[0] = 'D';  // distinct from the first N
  std::string dbf = dir + "/ARTICLE.DBF", ntx = dir + "/ARTICLE.NTX";
  Status s;
  {
    Timer tm;
    FieldDesc f1{"CODE", 'C', 10, 0, 0}, f2{"NAME", 'C', 40, 0, 0}, f3{"QTY", 'N', 12, 3, 0},
        f4{"PRICE", 'N', 14, 2, 0}, f5{"DATA", 'D', 8, 0, 0};
    if (!(s = Table::create(Env::posix(), dbf, {f1, f2, f3, f4, f5})).ok()) die("create", s);
    std::unique_ptr<Table> t;
    if (!(s = Table::open(Env::posix(), dbf, {true, false}, nullptr, &t)).ok()) die("open", s);
    if (!(s = t->createIndex(ntx, "CODE")).ok()) die("index", s);
    for (int i = 0; i < n; ++i) {
      if (!(s = t->append()).ok()) die("append", s);
      fill(*t, codes[static_cast<std::size_t>(i)], i);
    }
    if (!(s = t->close()).ok()) die("close", s);
    report("append_indexed", tm);
  }
  std::unique_ptr<Table> t;
  if (!(s = Table::open(Env::posix(), dbf, {true, false}, nullptr, &t)).ok()) die("open", s);
  if (!(s = t->openIndex(ntx)).ok()) die("open index", s);
  {
    Timer tm;
    if (!(s = t->reindex()).ok()) die("reindex", s);
    if (!(s = t->commit(false)).ok()) die("commit", s);
    report("reindex", tm);
  }
  {
    Timer tm;
    std::mt19937 rng(3);
    std::size_t len = 0;
    for (int i = 0; i < n / 2; ++i) {
      if (!(s = t->seek(Value::chr(codes[rng() % codes.size()]), SeekMode::Exact)).ok() ||
          !t->found())
        die("seek", s);
      len += t->get(2).str().size();
    }
    report("seek", tm);
    if (len == 0) std::printf("?\n");
  }
  {
    Timer tm;
    if (!(s = t->setOrder(0)).ok()) die("order", s);
    double sum = 0;
    for (int k = 0; k < kScans; ++k) {
      for (s = t->goTop(); s.ok() && !t->eof(); s = t->skip(1))
        sum += t->get(3).num() * t->get(4).num();
      if (!s.ok()) die("scan", s);
    }
    report("scan", tm, kScans);
    if (sum < 0) std::printf("?\n");
  }
  if (!(s = t->close()).ok()) die("close", s);
  t.reset();
  {
    Timer tm;
    if (!(s = Table::open(Env::posix(), dbf, {false, false}, nullptr, &t)).ok())
      die("open shared", s);
    if (!(s = t->openIndex(ntx)).ok()) die("open index", s);
    for (int i = 0; i < n; ++i) {
      if (!(s = t->append()).ok()) die("shared append", s);
      fill(*t, more[static_cast<std::size_t>(i)], i);
      if (!(s = t->unlockAll()).ok()) die("unlock", s);
    }
    if (!(s = t->close()).ok()) die("close", s);
    report("shared_append", tm);
  }
}

void ofdLock(int fd, long start, short type) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = start;
  l.l_len = 1;
  if (::fcntl(fd, F_OFD_SETLK, &l) != 0) std::exit(1);
}

void benchFloor(const std::string& dir, int n) {
  std::string a = dir + "/FLOOR.DBF", b = dir + "/FLOOR.NTX";
  int dbf = ::open(a.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  int ntx = ::open(b.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (dbf < 0 || ntx < 0) std::exit(1);
  char rec[87] = {};
  Timer tm;
  for (int i = 0; i < n; ++i) {
    long r = 1000000001L + i;
    ofdLock(dbf, r, F_WRLCK);
    if (::pwrite(dbf, rec, sizeof rec, 400L + 86L * i) != static_cast<ssize_t>(sizeof rec))
      std::exit(1);
    for (int k = 0; k < 2; ++k) {
      ofdLock(ntx, 1000000000L, F_WRLCK);
      ofdLock(ntx, 1000000000L, F_UNLCK);
    }
    ofdLock(dbf, r, F_UNLCK);
  }
  report("floor_shared_append", tm);
  ::close(dbf);
  ::close(ntx);
}

#ifdef QV_HAVE_SQLITE
void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
    std::exit(1);
  }
}

// All rows in one transaction, or (eachCommits) every row its own.
void insertAll(sqlite3* db, const std::vector<std::string>& codes, bool eachCommits = false) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO article VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
  if (!eachCommits) exec(db, "BEGIN");
  for (std::size_t i = 0; i < codes.size(); ++i) {
    std::string name = "Name of article " + std::to_string(i);
    sqlite3_bind_text(st, 1, codes[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, static_cast<double>(i % 1000) / 8.0);
    sqlite3_bind_double(st, 4, 10 + static_cast<double>(i % 97) * 0.25);
    sqlite3_bind_text(st, 5, "20240305", -1, SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) std::exit(1);
    sqlite3_reset(st);
  }
  if (!eachCommits) exec(db, "COMMIT");
  sqlite3_finalize(st);
}

void benchSqlite(const std::string& dir, int n) {
  std::vector<std::string> codes = makeCodes(n, 1), more = makeCodes(n, 2), each = makeCodes(n, 4);
  for (auto& c : more) c[0] = 'D';
  for (auto& c : each) c[0] = 'E';
  std::string path = dir + "/article.sqlite";
  sqlite3* db = nullptr;
  {
    Timer tm;
    sqlite3_open(path.c_str(), &db);
    exec(db, "CREATE TABLE article (code TEXT, name TEXT, qty REAL, price REAL, data TEXT)");
    exec(db, "CREATE INDEX article_code ON article (code)");
    insertAll(db, codes);
    report("sqlite_append_indexed", tm);
  }
  {
    Timer tm;
    exec(db, "BEGIN");
    exec(db, "REINDEX article_code");
    exec(db, "COMMIT");
    report("sqlite_reindex", tm);
  }
  {
    Timer tm;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM article WHERE code = ?", -1, &st, nullptr);
    std::mt19937 rng(3);
    std::size_t len = 0;
    exec(db, "BEGIN");
    for (int i = 0; i < n / 2; ++i) {
      sqlite3_bind_text(st, 1, codes[rng() % codes.size()].c_str(), -1, SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW)
        len += static_cast<std::size_t>(sqlite3_column_bytes(st, 0));
      sqlite3_reset(st);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(st);
    report("sqlite_seek", tm);
    if (len == 0) std::printf("?\n");
  }
  {
    Timer tm;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT qty, price FROM article", -1, &st, nullptr);
    double sum = 0;
    for (int k = 0; k < kScans; ++k) {
      while (sqlite3_step(st) == SQLITE_ROW)
        sum += sqlite3_column_double(st, 0) * sqlite3_column_double(st, 1);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    report("sqlite_scan", tm, kScans);
    if (sum < 0) std::printf("?\n");
  }
  {
    Timer tm;
    insertAll(db, more);
    report("sqlite_shared_append", tm);
  }
  {
    // What a shared append is: each row visible to others at once, so each
    // its own transaction; tuned as our engine runs (no sync per row).
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=OFF");
    Timer tm;
    insertAll(db, each, true);
    report("sqlite_row_commit_append", tm);
  }
  sqlite3_close(db);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 200000;
  std::string dir;
  if (argc > 2) {
    dir = argv[2];
  } else {
    char t[] = "/tmp/qv_bench_tables_XXXXXX";
    dir = ::mkdtemp(t);
  }
  benchEngine(dir, n);
  benchFloor(dir, n);
#ifdef QV_HAVE_SQLITE
  benchSqlite(dir, n);
#endif
  // "ratio <phase> cpu <ours / SQLite's> wall <the same>" for each phase run
  // on both; a shared append's peer is SQLite's append a commit a row.
  for (const auto& [phase, ours] : timings()) {
    auto peer = timings().find(phase == "shared_append" ? std::string("sqlite_row_commit_append")
                                                        : "sqlite_" + phase);
    if (peer != timings().end() && peer->second.cpu > 0 && peer->second.seconds > 0)
      std::printf("ratio %s cpu %.2f wall %.2f\n", phase.c_str(), ours.cpu / peer->second.cpu,
                  ours.seconds / peer->second.seconds);
  }
  if (argc <= 2) std::filesystem::remove_all(dir);
  return 0;
}
