// bench_restructure: a definable file of 100,000 records, 20 columns, a
// memo text in one record of three, 1 % of the records deleted and three
// indexes, reshaped by the field editor's saves:
//   - a width changed (the whole file rebuilt, its indexes built again);
//   - a column added (the same);
// each beside SQLite rebuilding the same table with its three indexes in
// one transaction (when the bench is built with SQLite).
// Goal: each rebuild under 1 s and no slower than SQLite's.
// Prints:
//   widen records <n> seconds <s> cpu <s>
//   add records <n> seconds <s> cpu <s>
//   sqlite_rebuild records <n> seconds <s> cpu <s>
// (cpu: the processor seconds, user + system, which a loaded machine
// stretches less than the clock's; the goals are judged on them).
// Usage: bench_restructure [records]   (default 100000)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/definable/definable_run.h"
#include "bench/support/clock.h"
#include "core/core_state.h"
#include "core/schema_build.h"
#include "core/schema_demo.h"
#include "definable/field_changes.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "platform/table/table.h"

#ifdef QV_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace {

using namespace qv;

// The 20 fields of file B1: a key, codes, numbers, dates, texts, a memo.
std::vector<schema::Row> fields() {
  std::vector<schema::Row> out;
  auto add = [&](const std::string& code, const char* type, int width, int dec) {
    out.push_back({{"COMP", Value::chr(code)},
                   {"DENUM", Value::chr("Cimp " + code)},
                   {"TIP", Value::chr(type)},
                   {"LGE", Value::num(width)},
                   {"LGZ", Value::num(dec)},
                   {"DESCH", Value::logical(true)}});
  };
  add("B1    ", "C", 8, 0);
  for (int i = 1; i <= 19; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "B1%02d  ", i);
    const int kind = i % 5;
    if (i == 19)
      add(code, "M", 10, 5);
    else if (kind == 0)
      add(code, "D", 10, 0);
    else if (kind == 1)
      add(code, "N", 12, 2);
    else if (kind == 2)
      add(code, "N", 8, 0);
    else
      add(code, "C", kind == 3 ? 10 : 30, 0);
  }
  return out;
}

bool catalogue(const std::string& dir) {
  std::unique_ptr<table::Table> files;
  if (!table::Table::open(Env::posix(), dir + "/FILES.DBF", {true, false}, nullptr, &files).ok())
    return false;
  bool ok = files->append().ok();
  const std::vector<std::pair<const char*, Value>> row = {
      {"ALIAS", Value::chr("b1")},   {"NAME", Value::chr("B1")},
      {"USER", Value::chr("Bench")}, {"USER_SG", Value::chr("Bench")},
      {"INDF1", Value::chr("B11")},  {"INDK1", Value::chr("SB1")},
      {"INDF2", Value::chr("B12")},  {"INDK2", Value::chr("SB103+SB1")},
      {"INDF3", Value::chr("B13")},  {"INDK3", Value::chr("DTOS(SB105)+SB1")}};
  for (const auto& [k, v] : row) ok = ok && files->put(files->fieldPos(k), v).ok();
  return files->close().ok() && ok;
}

bool fill(table::Table& t, long records) {
  char key[32];
  for (long i = 0; i < records; ++i) {
    std::snprintf(key, sizeof key, "K%07ld", i);
    if (!t.append().ok()) return false;
    for (int p = 1; p <= t.fieldCount(); ++p) {
      const table::FieldDesc& f = t.fields()[static_cast<std::size_t>(p - 1)];
      Value v;
      if (f.name == "SB1")
        v = Value::chr(key);
      else if (f.type == 'N' && f.name != "NB_UPD")
        v = Value::num(static_cast<double>(i % 997) + 0.25);
      else if (f.type == 'D')
        v = Value::date(
            Date::fromYmd(2024, 1 + static_cast<int>(i % 12), 1 + static_cast<int>(i % 28)));
      else if (f.type == 'C')
        v = Value::chr("T" + std::to_string(i % 1000));
      else if (f.type == 'M')
        v = Value::chr(i % 3 == 0 ? "Observatii " + std::to_string(i) : "");
      else
        continue;
      if (!t.put(p, v).ok()) return false;
    }
    if (i % 100 == 50 && !t.deleteRecord().ok()) return false;
  }
  return t.commit(true).ok();
}

#ifdef QV_HAVE_SQLITE
void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
    std::exit(1);
  }
}

// The same table in SQLite; answers the time of its rebuild: a new
// table with a wider column, every row copied, the old dropped, the new
// renamed and its three indexes built, in one transaction.
bench::Timing sqliteRebuild(const std::string& dir, long records) {
  sqlite3* db = nullptr;
  sqlite3_open((dir + "/bench.sqlite").c_str(), &db);
  std::string cols = "sb1 TEXT";
  for (int i = 1; i <= 19; ++i)
    cols += ", sb1" + std::to_string(i) + (i == 19 ? " TEXT" : " NUMERIC");
  exec(db, "CREATE TABLE b1 (" + cols + ")");
  exec(db, "BEGIN");
  sqlite3_stmt* st = nullptr;
  std::string marks = "?";
  for (int i = 1; i <= 19; ++i) marks += ",?";
  sqlite3_prepare_v2(db, ("INSERT INTO b1 VALUES (" + marks + ")").c_str(), -1, &st, nullptr);
  char key[32];
  for (long i = 0; i < records; ++i) {
    std::snprintf(key, sizeof key, "K%07ld", i);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
    for (int c = 2; c <= 19; ++c) sqlite3_bind_double(st, c, static_cast<double>(i % 997) + 0.25);
    const std::string memo = i % 3 == 0 ? "Observatii " + std::to_string(i) : "";
    sqlite3_bind_text(st, 20, memo.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) std::exit(1);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  exec(db, "CREATE INDEX b11 ON b1 (sb1)");
  exec(db, "CREATE INDEX b12 ON b1 (sb13, sb1)");
  exec(db, "CREATE INDEX b13 ON b1 (sb15, sb1)");
  bench::Clock clock;
  exec(db, "BEGIN");
  exec(db, "CREATE TABLE b1new (" + cols + ", sb120 NUMERIC)");
  exec(db, "INSERT INTO b1new SELECT *, 0 FROM b1");
  exec(db, "DROP TABLE b1");
  exec(db, "ALTER TABLE b1new RENAME TO b1");
  exec(db, "CREATE INDEX b11 ON b1 (sb1)");
  exec(db, "CREATE INDEX b12 ON b1 (sb13, sb1)");
  exec(db, "CREATE INDEX b13 ON b1 (sb15, sb1)");
  exec(db, "COMMIT");
  const bench::Timing took = clock.timing();
  sqlite3_close(db);
  return took;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  long records = argc > 1 ? std::atol(argv[1]) : 100000;
  if (records < 100) records = 100;
  char tmpl[] = "/tmp/bench_restructure_XXXXXX";
  const std::string dir = ::mkdtemp(tmpl) ? tmpl : "";
  const std::string data = dir + "/db";
  if (dir.empty() || !schema::buildDemoDatabase(data).ok() || !catalogue(data) ||
      !schema::fillRows(Env::posix(), data, "cmps", fields()).ok()) {
    std::fprintf(stderr, "no demo database\n");
    return 1;
  }
  Runtime rt;
  try {
    bench::startDefinableRun(rt, data, "B1");
  } catch (const bench::RunEnded& e) {
    std::fprintf(stderr, "the run did not start: %s\n", e.text.c_str());
    return 1;
  }
  {
    std::unique_ptr<table::Table> t;
    if (!table::Table::open(Env::posix(), data + "/B1.DBF", {true, false}, nullptr, &t).ok() ||
        !fill(*t, records) || !t->createIndex(data + "/B11.NTX", "SB1").ok() ||
        !t->createIndex(data + "/B12.NTX", "SB103+SB1").ok() ||
        !t->createIndex(data + "/B13.NTX", "DTOS(SB105)+SB1").ok() || !t->close().ok()) {
      std::fprintf(stderr, "the file could not be filled\n");
      return 1;
    }
  }
  const definable::Ask yes = [](const std::string&, const std::string&) { return true; };
  definable::FieldRow row;
  bool ok = definable::readFieldRow(rt, "B103", &row);
  row["LGE"] = Value::num(14);
  bench::Clock clock;
  ok = ok && definable::saveEditedField(rt, row, static_cast<int>(row["NB_UPD"].num()), yes);
  std::printf("widen records %ld seconds %.3f cpu %.3f%s\n", records, clock.seconds(),
              clock.cpuSeconds(), ok ? "" : " (failed)");
  definable::FieldRow added = row;
  added["COMP"] = Value::chr("B120");
  added["TIP"] = Value::chr("N");
  added["LGE"] = Value::num(10);
  added["LGZ"] = Value::num(2);
  clock = bench::Clock();
  const bool addOk = definable::saveNewField(rt, added);
  std::printf("add records %ld seconds %.3f cpu %.3f%s\n", records, clock.seconds(),
              clock.cpuSeconds(), addOk ? "" : " (failed)");
#ifdef QV_HAVE_SQLITE
  const bench::Timing peer = sqliteRebuild(dir, records);
  std::printf("sqlite_rebuild records %ld seconds %.3f cpu %.3f\n", records, peer.seconds,
              peer.cpu);
#endif
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return ok && addOk ? 0 : 1;
}
