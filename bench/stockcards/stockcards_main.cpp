// bench_stockcards [dir]: the stock cards of March 2024 over a demo
// database grown to 5,000 items in 2 warehouses, 40,000 lots (half of them
// received before the month, so 20,000 entries in it) and 180,000 exit
// lines in 30,000 validated documents of the month; every lot is costed by
// monthly weighted average. Prints the seconds of the per-account
// extraction and of the costing (inside the journalled transaction), the
// rows and records written and the peak memory. Goal: extraction plus
// costing under 5 s and 300 MB. Beside each time the processor seconds of
// the run (user + system), which a loaded machine stretches less than the
// clock's. Then (when built with SQLite) the same rows loaded into SQLite
// (not timed) and the same extraction and weighted average computed there,
// exit lines and documents updated in one transaction, with the ratio of
// the processor seconds and the documents' cost totals of both (equal to
// the cent), and the exit lines and documents of both compared row by row.
// Nothing here fails on a goal: it prints.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/bulk_fill.h"
#include "bench/support/clock.h"
#include "bench/support/run_start.h"
#include "core/core_state.h"
#include "core/journal_binding.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "core/submemo_port.h"
#include "core/tables.h"
#include "platform/table/table.h"
#include "stock/costing.h"
#include "stock/stock_card_extract.h"

#ifdef QV_HAVE_SQLITE
#include <sqlite3.h>
#endif

using namespace qv;
using qv::bench::Clock;
using qv::bench::fillTable;
using qv::bench::put;

namespace {

constexpr int kItems = 5000, kLots = 40000, kLotsPerReceipt = 10, kDocuments = 30000,
              kLinesPerDocument = 6;

std::string numbered(char letter, long n) {
  char c[32];
  std::snprintf(c, sizeof c, "%c%05ld", letter, n);
  return c;
}

std::string item(long k) {
  char c[32];
  std::snprintf(c, sizeof c, "I%05ld", k % kItems);
  return c;
}

bool grow(const std::string& dir) {
  if (!schema::buildDemoDatabase(dir, {.month = Date::fromYmd(2024, 3, 1)}).ok()) return false;
  const int receipts = kLots / kLotsPerReceipt;
  auto lotPrice = [](long k) { return 5.0 + static_cast<double>(k % 7) + 0.25; };
  auto lotGest = [](long k) { return (k / kItems) % 2 ? "02" : "01"; };
  // Every lot is costed by monthly weighted average.
  bool ok = fillTable(dir, "STARE", 0, [](table::Table& t) {
    (void)t.goTop();
    std::string descr = t.get(t.fieldPos("DESCR")).str();
    std::string params = subMemoGet(descr, "S_PARAM").value_or("");
    params += "\r\n[FISE_MAGAZIE]\r\nCRIT_CMPL = .T.\r\n";
    (void)subMemoPut(descr, "S_PARAM", params);
    (void)t.lockRecord();
    put(t, "DESCR", Value::memo(descr));
  });
  ok = ok && fillTable(dir, "TRAN", 5, [&](table::Table& t) {
         for (long r = 0; r < receipts; ++r) {
           (void)t.append();
           put(t, "NRJUR", Value::chr("MR"));
           put(t, "NRTRAN", Value::chr(numbered('R', r)));
           put(t, "TIPDCM", Value::chr("NIRC"));
           put(t, "DATAINT",
               Value::date(r % 2 ? Date::fromYmd(2024, 3, 1 + static_cast<int>(r % 28))
                                 : Date::fromYmd(2024, 2, 1 + static_cast<int>(r % 28))));
           put(t, "TIPFURN", Value::chr("F"));
           put(t, "STARE", Value::chr("V  "));
         }
       });
  ok = ok && fillTable(dir, "LOTM", 4, [&](table::Table& t) {
         for (long k = 0; k < kLots; ++k) {
           (void)t.append();
           put(t, "NRTRAN", Value::chr(numbered('R', k / kLotsPerReceipt)));
           put(t, "CODMAT", Value::chr(item(k)));
           put(t, "GEST", Value::chr(lotGest(k)));
           put(t, "GRUPA", Value::chr("MARF"));
           put(t, "CONT", Value::chr("371"));
           put(t, "PCONT", Value::num(lotPrice(k)));
           put(t, "STOCI", Value::num(1000));
         }
       });
  ok = ok && fillTable(dir, "FAC", 6, [&](table::Table& t) {
         for (long d = 0; d < kDocuments; ++d) {
           (void)t.append();
           put(t, "NRJUR", Value::chr(d % 10 ? "VZ" : "MVI"));
           put(t, "TIP", Value::chr("FACT"));
           put(t, "NRFAC", Value::chr(numbered('F', d)));
           put(t, "DATAFAC", Value::date(Date::fromYmd(2024, 3, 1 + static_cast<int>(d % 31))));
           put(t, "TIPBENEF", Value::chr(d % 20 ? "C" : "G"));
           put(t, "STARE", Value::chr("V  "));
         }
       });
  ok = ok && fillTable(dir, "FACR", 4, [&](table::Table& t) {
         for (long d = 0; d < kDocuments; ++d)
           for (long l = 0; l < kLinesPerDocument; ++l) {
             const long k = (d * 7919 + l * 104729) % kLots;
             (void)t.append();
             put(t, "TIP", Value::chr("FACT"));
             put(t, "NRFAC", Value::chr(numbered('F', d)));
             put(t, "CODMAT", Value::chr(item(k)));
             put(t, "GEST", Value::chr(lotGest(k)));
             put(t, "NRTRAN", Value::chr(numbered('R', k / kLotsPerReceipt)));
             put(t, "GRUPA", Value::chr("MARF"));
             put(t, "CANT", Value::num(1 + static_cast<double>(l % 3)));
             put(t, "PUCONT", Value::num(lotPrice(k)));
           }
       });
  return ok;
}

#ifdef QV_HAVE_SQLITE
void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
    std::exit(1);
  }
}

// The rows of the demo directory's tran, lotm, fac and facr copied into
// SQLite tables of the same names (the fields given), with the indexes the
// computation looks up by.
bool loadSqlite(const std::string& dir, sqlite3* db) {
  struct Copy {
    const char* name;
    std::vector<const char*> fields;
  };
  const std::vector<Copy> copies = {
      {"TRAN", {"NRTRAN", "DATAINT", "STARE", "TIPFURN"}},
      {"LOTM", {"NRTRAN", "CODMAT", "GEST", "CONT", "GRUPA", "PCONT", "STOCI"}},
      {"FAC", {"TIP", "NRFAC", "DATAFAC", "STARE", "TIPBENEF", "VALINR"}},
      {"FACR", {"TIP", "NRFAC", "CODMAT", "GEST", "NRTRAN", "CANT", "PUCONT"}}};
  exec(db, "BEGIN");
  for (const Copy& c : copies) {
    std::unique_ptr<table::Table> t;
    if (!table::Table::open(Env::posix(), dir + "/" + c.name + ".DBF", {true, true}, nullptr, &t)
             .ok())
      return false;
    std::string create = std::string("CREATE TABLE ") + c.name + " (", insert = "INSERT INTO ";
    insert += std::string(c.name) + " VALUES (";
    std::vector<int> pos;
    for (const char* f : c.fields) {
      create += std::string(pos.empty() ? "" : ", ") + f;
      insert += pos.empty() ? "?" : ", ?";
      pos.push_back(t->fieldPos(f));
    }
    exec(db, (create + ")").c_str());
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr);
    for ((void)t->goTop(); !t->eof(); (void)t->skip(1)) {
      for (std::size_t i = 0; i < pos.size(); ++i) {
        const Value v = t->get(pos[i]);
        const int at = static_cast<int>(i + 1);
        if (v.isNum()) {
          sqlite3_bind_double(st, at, v.num());
        } else if (v.isDate()) {
          char b[8];
          v.date().toDtos(b);
          sqlite3_bind_text(st, at, b, 8, SQLITE_TRANSIENT);
        } else {
          const std::string text = v.str();
          const std::size_t end = text.find_last_not_of(' ');
          sqlite3_bind_text(st, at, text.c_str(),
                            end == std::string::npos ? 0 : static_cast<int>(end + 1),
                            SQLITE_TRANSIENT);
        }
      }
      if (sqlite3_step(st) != SQLITE_DONE) return false;
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  exec(db, "CREATE INDEX tran1 ON TRAN (NRTRAN)");
  exec(db, "CREATE INDEX lotm1 ON LOTM (NRTRAN, CODMAT, GEST)");
  exec(db, "CREATE INDEX fac1 ON FAC (TIP, NRFAC)");
  exec(db, "CREATE INDEX facr1 ON FACR (TIP, NRFAC)");
  exec(db, "COMMIT");
  return true;
}

// The month's cards per account, warehouse, group and item, their average
// (value in less the transfers' over the quantity in less theirs), the exit
// lines that are no transfer priced at it and every document's cost total,
// in one transaction. Answers the sum of the documents' cost totals.
double sqliteCosting(sqlite3* db) {
  exec(db, "BEGIN");
  exec(db,
       "CREATE TEMP TABLE lines AS SELECT r.rowid AS id, l.CONT AS cont, r.GEST AS gest, "
       "l.GRUPA AS grupa, r.CODMAT AS codmat, r.CANT AS cant, r.PUCONT AS pucont, "
       "f.TIPBENEF = 'G' AS trsf FROM FACR r JOIN FAC f ON f.TIP = r.TIP AND f.NRFAC = r.NRFAC "
       "JOIN LOTM l ON l.NRTRAN = r.NRTRAN AND l.CODMAT = r.CODMAT AND l.GEST = r.GEST "
       "WHERE f.STARE = 'V' AND f.DATAFAC BETWEEN '20240301' AND '20240331'");
  exec(db,
       "CREATE TEMP TABLE averages AS SELECT c.cont, c.gest, c.grupa, c.codmat, "
       "round((c.vi - coalesce(x.tv, 0)) / (c.qi - coalesce(x.tq, 0)), 2) AS pumed FROM "
       "(SELECT l.CONT AS cont, l.GEST AS gest, l.GRUPA AS grupa, l.CODMAT AS codmat, "
       "sum(l.STOCI) AS qi, sum(round(l.STOCI * l.PCONT, 2)) AS vi FROM LOTM l JOIN TRAN t "
       "ON t.NRTRAN = l.NRTRAN WHERE t.STARE = 'V' AND t.DATAINT <= '20240331' "
       "GROUP BY 1, 2, 3, 4) c LEFT JOIN (SELECT cont, gest, grupa, codmat, sum(cant) AS tq, "
       "sum(round(pucont * cant, 2)) AS tv FROM lines WHERE trsf GROUP BY 1, 2, 3, 4) x "
       "USING (cont, gest, grupa, codmat)");
  exec(db, "CREATE INDEX averages1 ON averages (cont, gest, grupa, codmat)");
  // The exit lines are found by their row number below: without this index
  // every one of the 180,000 updates would read the whole temporary table.
  exec(db, "CREATE INDEX lines1 ON lines (id)");
  exec(db,
       "UPDATE FACR SET PUCONT = (SELECT a.pumed FROM lines n JOIN averages a USING (cont, gest, "
       "grupa, codmat) WHERE n.id = FACR.rowid) WHERE rowid IN (SELECT id FROM lines WHERE NOT "
       "trsf)");
  exec(db,
       "UPDATE FAC SET VALINR = (SELECT round(sum(round(r.PUCONT * r.CANT, 2)), 2) FROM FACR r "
       "WHERE r.TIP = FAC.TIP AND r.NRFAC = FAC.NRFAC) WHERE STARE = 'V' AND DATAFAC BETWEEN "
       "'20240301' AND '20240331' AND TIPBENEF <> 'G'");
  exec(db, "COMMIT");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT sum(VALINR) FROM FAC", -1, &st, nullptr);
  const double total = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : -1;
  sqlite3_finalize(st);
  return total;
}

// The records of the directory's table whose number field differs by a cent
// or more from SQLite's copy of the same row (rows in record order); -1
// when the two cannot be read side by side.
long differing(const std::string& dir, sqlite3* db, const char* name, const char* field) {
  std::unique_ptr<table::Table> t;
  if (!table::Table::open(Env::posix(), dir + "/" + name + ".DBF", {false, true}, nullptr, &t).ok())
    return -1;
  sqlite3_stmt* st = nullptr;
  const std::string sql = std::string("SELECT ") + field + " FROM " + name + " ORDER BY rowid";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return -1;
  const int pos = t->fieldPos(field);
  long differ = 0;
  for ((void)t->goTop(); !t->eof(); (void)t->skip(1)) {
    if (sqlite3_step(st) != SQLITE_ROW) {
      differ = -1;
      break;
    }
    if (std::fabs(t->get(pos).num() - sqlite3_column_double(st, 0)) >= 0.005) ++differ;
  }
  if (differ >= 0 && sqlite3_step(st) == SQLITE_ROW) differ = -1;
  sqlite3_finalize(st);
  return differ;
}
#endif

// The sum of the documents' cost totals (VALINR) in the directory.
double costTotal(const std::string& dir) {
  std::unique_ptr<table::Table> t;
  if (!table::Table::open(Env::posix(), dir + "/FAC.DBF", {false, true}, nullptr, &t).ok())
    return -1;
  double sum = 0;
  const int pos = t->fieldPos("VALINR");
  for ((void)t->goTop(); !t->eof(); (void)t->skip(1)) sum += t->get(pos).num();
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each phase shown as it ends
  const std::string dir = argc > 1 ? argv[1] : "/tmp/qv_bench_stockcards";
  std::filesystem::remove_all(dir);
  const Clock built;
  if (!grow(dir)) {
    std::fprintf(stderr, "cannot build %s\n", dir.c_str());
    return 1;
  }
  std::printf("build %.3f s (%d lots, %d exit lines, not timed below)\n", built.seconds(), kLots,
              kDocuments * kLinesPerDocument);
#ifdef QV_HAVE_SQLITE
  sqlite3* db = nullptr;
  sqlite3_open((dir + "/peer.sqlite").c_str(), &db);
  if (!loadSqlite(dir, db)) {
    std::fprintf(stderr, "cannot load SQLite\n");
    return 1;
  }
#endif

  Runtime rt;
  try {
    bench::startRun(rt, dir);
  } catch (const bench::RunEnded& e) {
    std::fprintf(stderr, "the run did not start: %s\n", e.text.c_str());
    return 1;
  }
  installParamContext(rt);
  rt.setVar("DATAVELTO", Value::date(Date::fromYmd(2024, 3, 1)));
  rt.setVar("DATAARHIVA", Value::date(Date::fromYmd(2024, 2, 29)));

  stock::CardCriteria c;
  c.start = Date::fromYmd(2024, 3, 1);
  c.end = Date::fromYmd(2024, 3, 31);
  // The peak below is the run's: the folder's and SQLite's filling is not.
  const long before = bench::peakKilobytes();
  bench::resetPeak();
  Clock clock;
  stock::Extraction x = stock::extractByAccount(rt, c);
  const double extraction = clock.seconds(), extractionCpu = clock.cpuSeconds();
  std::printf("extraction    %.3f s (cpu %.3f s)   %zu rows of lotf%s\n", extraction, extractionCpu,
              x.rows.size(), x.done ? "" : (" FAILED: " + x.error).c_str());
  const bool extracted = x.done;
  // The program's extraction window keeps only the log: the rows are in lotf.
  x.rows.clear();
  x.rows.shrink_to_fit();

  stock::CardPeriod p;
  const stock::CostingStop stop = stock::costingRefusal(rt, &p);
  clock = Clock();
  const stock::Costing k =
      stop == stock::CostingStop::None ? stock::costMonthly(rt, p) : stock::Costing{};
  const double costing = clock.seconds(), costingCpu = clock.cpuSeconds();
  std::printf(
      "costing       %.3f s (cpu %.3f s)   %zu cards costed, %zu lines and %zu documents "
      "written%s\n",
      costing, costingCpu, k.cards, k.linesWritten, k.documentsWritten,
      k.done ? "" : (" FAILED: " + k.error + costingRefusalText(stop)).c_str());
  std::printf("total         %.3f s (cpu %.3f s)   (goal < 5 s)\n", extraction + costing,
              extractionCpu + costingCpu);
  std::printf("peak memory   %ld KB   (goal < 300 MB; %ld KB before the extraction)\n",
              bench::peakKilobytes(), before);
  coreState(rt).areas.closeAll();
#ifdef QV_HAVE_SQLITE
  clock = Clock();
  const double peerTotal = sqliteCosting(db);
  const double peer = clock.seconds(), peerCpu = clock.cpuSeconds();
  const long lines = differing(dir, db, "FACR", "PUCONT"),
             docs = differing(dir, db, "FAC", "VALINR");
  sqlite3_close(db);
  std::printf("sqlite        %.3f s (cpu %.3f s)   extraction and costing together\n", peer,
              peerCpu);
  std::printf("ours / sqlite cpu %.2f\n", (extractionCpu + costingCpu) / peerCpu);
  const double ours = costTotal(dir);
  std::printf("cost totals   ours %.2f  sqlite %.2f  %s\n", ours, peerTotal,
              std::fabs(ours - peerTotal) < 0.005 ? "equal" : "DIFFER");
  // Every exit line's book price and every document's cost total, row by row.
  std::printf("rows differing from sqlite: %ld exit lines (PUCONT), %ld documents (VALINR)%s\n",
              lines, docs, lines == 0 && docs == 0 ? "" : "   DIFFER");
#endif
  std::filesystem::remove_all(dir);
  return extracted && k.done ? 0 : 1;
}
