// bench_packages [receipts] [invoices]: package imports over the demo
// database of March 2024, each document in its own journalled transaction:
//   receipts  ITRAN1 of 2,000 receipts of 2 lots each (tran + lotm);
//   invoices  IFAC_1 of 2,000 invoices of 3 rows each (fac + facr), their
//             rows spread over the lots of a validated receipt;
// then SQLite inserting the same rows into four tables with the same
// indexes, one transaction a document, synced at each commit as our
// journal syncs the tables and itself at the end of a document.
// Prints each phase's seconds and its processor seconds (user + system),
// which a loaded machine stretches less than the clock's, and the ratio to
// SQLite's. Goal: each import under 10 s on a quiet machine and no slower
// than twice SQLite. Nothing here fails on a goal: it prints.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/clock.h"
#include "bench/support/run_start.h"
#include "business/register_business.h"
#include "core/access.h"
#include "core/core_state.h"
#include "core/oplog.h"
#include "core/register_core.h"
#include "core/register_dates.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "core/tables.h"
#include "invoicing/invoice_package.h"
#include "invoicing/register_invoicing.h"
#include "parties/register_parties.h"
#include "platform/os/textfile.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/table/table.h"
#include "reference/register_reference.h"
#include "scripts/bindings/register_scripts.h"
#include "scripts/doctypes/register_doctypes.h"
#include "scripts/packages/register_packages.h"
#include "stock/receipt_package.h"
#include "stock/register_stock.h"
#include "ui/bindings/register_ui.h"

#ifdef QV_HAVE_SQLITE
#include <sqlite3.h>
#endif

using namespace qv;

namespace {

using bench::Clock;
using bench::RunEnded;

// The width is a minimum, so 300000 + 7 gives "300007". The starting numbers keep six digits for
// up to 700,000 receipts and 500,000 invoices.
std::string number(long n) {
  char b[16];
  std::snprintf(b, sizeof b, "%06ld", n);
  return b;
}

// A receipt line of the demo layout: the header, then the lot.
std::string receiptLine(long r, const char* item) {
  // main writes two lines for each r, alike in number and header and different in the item only;
  // the check on in.documents expects the pair to count as one receipt.
  const std::string nr = number(300000 + r);
  return "MR|" + nr + "|20240305|NIRC|F" + nr + "|A|20240305||F|0001||1190|190|01|" + item +
         "|2|100|0|0\r\n";
}

// An invoice line of the demo layout: the header, then the row.
std::string invoiceLine(long d, const char* item) {
  // Numbers start at 500000, and the three lines main writes for one d share theirs, so 2,000
  // invoices make 6,000 lines.
  return "MVF|FACT|" + number(500000 + d) + "||A|20240310||F|0001|||0|0|0|0|01|" + item +
         "||1|0|0|0|\r\n";
}

// A validated receipt whose lots of both items hold stock for every invoice.
bool stockForInvoices(Runtime& rt) {
  if (!h_UseAlias(rt, {"tran", "lotm"})) return false;
  auto& areas = coreState(rt).areas;
  // Appends one record, fills its fields by name, then flushes and unlocks before the next row.
  // The && chain stops at the first failure: the later puts, the flush and the unlock are then
  // skipped and the caller gets false.
  auto row = [&](const char* alias, std::vector<std::pair<const char*, Value>> values) {
    table::Table& t = *areas.table(areas.areaOf(alias));
    bool ok = t.append().ok();
    for (const auto& [f, v] : values) ok = ok && t.put(t.fieldPos(f), v).ok();
    return ok && t.flush().ok() && t.unlockAll().ok();
  };
  // 249999 lies below the imported receipts, which start at 300000, so this header and its lots
  // cannot be taken for theirs. Its date, 1 March, comes before the invoices' 10 March.
  bool ok = row("tran", {{"NRJUR", Value::chr("MR")},
                         {"NRTRAN", Value::chr("249999")},
                         {"TIPDCM", Value::chr("NIRC")},
                         {"MODEL", Value::chr("A")},
                         {"DATAINT", Value::date(Date::fromYmd(2024, 3, 1))},
                         {"STARE", Value::chr("V")}});
  // Both lots carry the header's number, which ties them to it. An invoice asks for CALC01 twice
  // and ZAH01 once, so the million in stock covers far more than the default 2,000 invoices.
  for (const char* item : {"CALC01", "ZAH01"})
    ok = ok && row("lotm", {{"NRTRAN", Value::chr("249999")},
                            {"CODMAT", Value::chr(item)},
                            {"GEST", Value::chr("01")},
                            {"TIPGEST", Value::chr("MR")},
                            {"GRUPA", Value::chr(item[0] == 'C' ? "MARF" : "ALIM")},
                            {"PCONT", Value::num(10)},
                            {"PINI", Value::num(10)},
                            {"STOCI", Value::num(1e6)}});
  return ok;
}

// Prepares the runtime as a headless program: the run itself, the access hooks, each module's
// functions, then the variables the imports work with. dir is the database directory, and the
// packages are looked for there too.
void start(Runtime& rt, const std::string& dir) {
  bench::startRun(rt, dir);
  resetAccessState(rt);
  AccessHooks ah;
  // Any user gets empty stored passwords from this hook, so no password data has to be set up.
  ah.passwords = [](const std::string&) {
    return std::optional<StoredPasswords>(StoredPasswords{});
  };
  setAccessHooks(rt, ah);
  Registry& reg = rt.registry();
  registerCoreFunctions(reg);
  registerDateFunctions(reg);
  table::registerTableFunctions(reg);
  ui::registerUiFunctions(reg);
  scripts::registerScriptFunctions(rt);
  packages::registerPackageFunctions(reg);
  doctypes::registerDocTypeFunctions(reg);
  reference::registerReferenceFunctions(reg);
  stock::registerStockFunctions(reg);
  business::registerBusinessFunctions(reg);
  parties::registerPartiesFunctions(reg);
  invoicing::registerInvoicingFunctions(reg);
  setRecordsUiHooks(rt, {});
  std::string* told = new std::string;  // the run's last telling, kept to the end
  packages::packageHooks(rt).tell = [told](const std::string& t) { *told = t; };
  // Error and warning messages answer at once with an empty string, with no screen and no wait for
  // a key.
  for (const char* name : {"H_MESERR", "H_MESWAR"})
    reg.addCallable(name, [](Runtime&, Args&) { return Value::chr(""); });
  // The package dates must fit between these: receipts of 5 March and invoices of 10 March fall
  // after the archive date of 29 February and the 1st of March, and before the current date, the
  // 15th.
  rt.setVar("DATAVELTO", Value::date(Date::fromYmd(2024, 3, 1)));
  rt.setVar("DATACURENTA", Value::date(Date::fromYmd(2024, 3, 15)));
  rt.setVar("DATAARHIVA", Value::date(Date::fromYmd(2024, 2, 29)));
  runLog(rt).state(true);
  // Must be the directory where main writes TRAN.TXT and FAC.TXT; the slash is added here because
  // dir has none.
  rt.declarePublic("X_PACDIR", Value::chr(dir + "/"));
  rt.declarePublic("X_PACJUR", Value::chr("D"));
  rt.declarePublic("X_PACVAL", Value::chr("N"));
}

// Reads the clock while it still runs, so callers that need the import's time alone take it before
// calling. The flush shows a phase's line while the next one is working, even through a pipe.
void print(const char* phase, int documents, const Clock& c) {
  std::printf("%-16s %5d documents  %.3f s (cpu %.3f s)\n", phase, documents, c.seconds(),
              c.cpuSeconds());
  std::fflush(stdout);
}

#ifdef QV_HAVE_SQLITE
// For statements that return nothing of use. Any error ends the whole process with code 1, so
// callers check nothing.
void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
    std::exit(1);
  }
}

// One prepared statement reused for every row, so SQLite parses the SQL once. It must be destroyed
// before the database is closed, since sqlite3_close refuses while statements are open.
struct Insert {
  Insert(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
  ~Insert() { sqlite3_finalize(st); }
  void row(const std::vector<std::string>& texts, const std::vector<double>& numbers) {
    // SQLite numbers parameters from 1. Texts take the first ones and numbers follow: a lotm row
    // binds 5 texts to 1-5 and 6 numbers to 6-11, matching its 11 question marks.
    int i = 1;
    for (const std::string& t : texts)
      sqlite3_bind_text(st, i++, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    for (double n : numbers) sqlite3_bind_double(st, i++, n);
    // An INSERT yields no rows, so SQLITE_DONE is its only success.
    if (sqlite3_step(st) != SQLITE_DONE) std::exit(1);
    // Without the reset the next row's binds would be refused as misuse.
    sqlite3_reset(st);
  }
  sqlite3_stmt* st = nullptr;
};

// The same rows, one transaction a document, in rollback-journal mode with
// a full sync at each commit (the durability of our journal).
void sqliteImports(const std::string& dir, int receipts, int invoices, double ours[2]) {
  sqlite3* db = nullptr;
  sqlite3_open((dir + "/bench.sqlite").c_str(), &db);
  // Both settings come before the first BEGIN, because SQLite does not change them inside a
  // transaction.
  exec(db, "PRAGMA journal_mode=DELETE");
  exec(db, "PRAGMA synchronous=FULL");
  exec(db,
       "CREATE TABLE tran (nrjur, nrtran, dataint, tipdcm, nrdoc, model, datadoc, tipfurn, "
       "codfurn, val, valtva, stare)");
  // A column list such as "nrjur, nrtran" cannot serve as a name, so its hash does. The names must
  // differ within a table, or exec ends the run; the table prefix keeps the tables apart.
  for (const char* k : {"nrtran", "nrjur, nrtran", "codfurn, dataint", "dataint", "nrdoc"})
    exec(db, ("CREATE INDEX tran_" + std::to_string(std::hash<std::string>{}(k) % 1000) +
              " ON tran (" + k + ")")
                 .c_str());
  exec(db,
       "CREATE TABLE lotm (nrtran, codmat, gest, grupa, cont, cant, puach, puliv, puvin, "
       "pcont, stoci)");
  for (const char* k : {"nrtran, codmat, gest", "codmat, gest", "gest, codmat", "nrtran"})
    exec(db, ("CREATE INDEX lotm_" + std::to_string(std::hash<std::string>{}(k) % 1000) +
              " ON lotm (" + k + ")")
                 .c_str());
  exec(db,
       "CREATE TABLE fac (nrjur, tip, nrfac, model, datafac, dscad, tipbenef, codbenef, val, "
       "valtva, stare)");
  for (const char* k :
       {"tip, nrfac", "datafac", "tipbenef, codbenef, datafac", "nrjur, nrfac", "model"})
    exec(db, ("CREATE INDEX fac_" + std::to_string(std::hash<std::string>{}(k) % 1000) +
              " ON fac (" + k + ")")
                 .c_str());
  exec(db,
       "CREATE TABLE facr (tip, nrfac, codmat, gest, nrtran, grupa, cant, puliv, puvin, "
       "pucont)");
  for (const char* k : {"tip, nrfac", "codmat, gest, nrtran", "nrtran"})
    exec(db, ("CREATE INDEX facr_" + std::to_string(std::hash<std::string>{}(k) % 1000) +
              " ON facr (" + k + ")")
                 .c_str());
  {
    // The braces finalize both statements before sqlite3_close below. The clock starts after they
    // are prepared, so tables, indexes and parsing stay out of the time.
    Insert tran(db, "INSERT INTO tran VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    Insert lotm(db, "INSERT INTO lotm VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    Clock c;
    for (int r = 0; r < receipts; ++r) {
      const std::string nr = number(300000 + r);
      // One header and two lots go in together, and the sync is paid at COMMIT: 2,000 receipts
      // make 6,000 rows but 2,000 commits.
      exec(db, "BEGIN");
      tran.row({"MR", nr, "20240305", "NIRC", "F" + nr, "A", "20240305", "F", "0001", "", "O"},
               {1190});
      for (const char* item : {"CALC01", "ZAH01"})
        lotm.row({nr, item, "01", item[0] == 'C' ? "MARF" : "ALIM", "371"},
                 {2, 100, 100, 119, 100, 2});
      exec(db, "COMMIT");
    }
    print("sqlite_receipts", receipts, c);
    // At 3 s for ours and 1.5 s for SQLite this prints 2.00, the limit of the goal.
    std::printf("  receipts: ours / sqlite cpu %.2f\n", ours[0] / c.cpuSeconds());
  }
  {
    Insert fac(db, "INSERT INTO fac VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    Insert facr(db, "INSERT INTO facr VALUES (?,?,?,?,?,?,?,?,?,?)");
    Clock c;
    for (int d = 0; d < invoices; ++d) {
      const std::string nr = number(500000 + d);
      exec(db, "BEGIN");
      fac.row({"MVF", "FACT", nr, "A", "20240310", "20240409", "F", "0001", "", "", ""}, {});
      // Same items in the same order as main's invoice lines, CALC01 twice, so each invoice costs
      // three row inserts here too.
      for (const char* item : {"CALC01", "ZAH01", "CALC01"})
        facr.row({"FACT", nr, item, "01", "249999", item[0] == 'C' ? "MARF" : "ALIM"},
                 {1, 10, 10, 10});
      exec(db, "COMMIT");
    }
    print("sqlite_invoices", invoices, c);
    std::printf("  invoices: ours / sqlite cpu %.2f\n", ours[1] / c.cpuSeconds());
  }
  sqlite3_close(db);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const int receipts = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int invoices = argc > 2 ? std::atoi(argv[2]) : 2000;
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/bench_packages_XXXXXX";
  const std::string dir = ::mkdtemp(tmpl) ? tmpl : "";
  const std::string data = dir + "/db";
  // The empty name is tested first; otherwise a failed mkdtemp would have the database built in
  // "/db".
  if (dir.empty() || !schema::buildDemoDatabase(data, {.month = Date::fromYmd(2024, 3, 1)}).ok()) {
    std::fprintf(stderr, "no demo database\n");
    return 1;
  }
  // Both packages are made in full before any clock starts.
  std::string tranText, facText;
  for (long r = 0; r < receipts; ++r)
    tranText += receiptLine(r, "CALC01") + receiptLine(r, "ZAH01");
  for (long d = 0; d < invoices; ++d)
    facText += invoiceLine(d, "CALC01") + invoiceLine(d, "ZAH01") + invoiceLine(d, "CALC01");
  if (!writeWholeFile(Env::posix(), data + "/TRAN.TXT", tranText).ok() ||
      !writeWholeFile(Env::posix(), data + "/FAC.TXT", facText).ok()) {
    std::fprintf(stderr, "the packages could not be written\n");
    return 1;
  }
  Runtime rt;
  double ours[2] = {0, 0};
  bool ok = true;
  try {
    start(rt, data);
    Runtime::Frame frame(rt, "BENCH");
    {
      Clock c;
      const packages::ImportOutcome in = stock::tranImport(rt, "ITRAN1", "");
      // Taken before print, so the output is not charged to the import.
      ours[0] = c.cpuSeconds();
      print("receipts", in.documents, c);
      if (!in.ok) std::printf("  receipts FAILED: %s\n", in.message.c_str());
      // An import that reports success but made fewer documents than asked still fails the run.
      ok = in.ok && in.documents == receipts;
    }
    // The next step opens its own tables, so each stage starts with none left open by the one
    // before.
    coreState(rt).areas.closeAll();
    // The stock is added only now, to stay out of the receipts' time, and has to exist before the
    // invoices draw on it.
    if (!stockForInvoices(rt)) throw RunEnded{"no stock for the invoices"};
    coreState(rt).areas.closeAll();
    // As the invoices' menu leaves them: the document types and the exits open.
    if (!h_UseAlias(rt, {"tdoc", "facr", "fac"})) throw RunEnded{"fac facr tdoc"};
    {
      Clock c;
      const packages::ImportOutcome in = invoicing::facImport(rt, "IFAC_1");
      ours[1] = c.cpuSeconds();
      print("invoices", in.documents, c);
      if (!in.ok) std::printf("  invoices FAILED: %s\n", in.message.c_str());
      ok = ok && in.ok && in.documents == invoices;
    }
    coreState(rt).areas.closeAll();
  } catch (const RunEnded& e) {
    std::fprintf(stderr, "the run ended: %s\n", e.text.c_str());
    return 1;
  }
#ifdef QV_HAVE_SQLITE
  // Runs last, as it needs both of our processor times for the ratios; its file sits beside the
  // "db" directory, and the removal below clears both.
  sqliteImports(dir, receipts, invoices, ours);
#endif
  std::filesystem::remove_all(dir);
  // The exit code tells whether the imports worked, not whether they were fast enough.
  return ok ? 0 : 1;
}
