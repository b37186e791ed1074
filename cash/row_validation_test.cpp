// INC_VALID over the demo database: a lei collection of a VAT-on-collection
// invoice and its invalidation, a currency collection in proportion to the
// open lei, the payment of a reception's supplier and customs parts, and
// the refusals, before and inside the transaction (a refused operations-log
// lock among them), that leave INC, FAC and TRAN byte-identical.
#include "cash/row_validation.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "cash/row_validation_testkit.h"
#include "core/core_screen.h"
#include "core/journal_binding.h"
#include "core/oplog.h"
#include "core/testing/other_station.h"
#include "platform/value/numfmt.h"
#include "scripts/interpreter/interpreter.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::IncRow;
using testing::Invoice;
using testing::n;
using testing::Valid;

// Joins the messages into one line for the text of a failing assertion, with " | " after each one;
// no messages give an empty string.
std::string said(const std::vector<std::string>& v) {
  std::string all;
  for (const std::string& m : v) all += m + " | ";
  return all;
}

// Two collections, 595 and 300, on an invoice of 1190 lei with 190 of VAT: the second run must add
// its share to what the first one left. Taking back the older one first shows that the shares are
// kept per row.
TEST_F(Valid, ALeiCollectionSettlesTheInvoiceAndItsVatAndComesBack) {
  addInvoice({.optva = "Iz", .lei = 1190, .vat = 190});
  const std::uint32_t a = addIncRow({.number = "240101", .lei = 595});
  const std::uint32_t b = addIncRow({.number = "240102", .lei = 300});
  ASSERT_TRUE(valid(a, kValidated)) << said(ws->messages);
  ASSERT_TRUE(valid(b, kValidated)) << said(ws->messages);
  EXPECT_EQ(invoice("000500", "VALPLA").num(), 895);
  // The VAT follows the lei collected: 595 * 190 / 1190 = 95.00 and 300 * 190 / 1190 = 47.899,
  // stored as 47.90, together 142.90.
  EXPECT_EQ(invoice("000500", "TVAI").num(), 142.90);
  // The invoice counts both runs, starting from the 0 that addInvoice wrote, while row b counts
  // just its own.
  EXPECT_EQ(invoice("000500", "NB_UPD").num(), 2);
  EXPECT_EQ(incText(b, "STARE"), "V  ");
  EXPECT_EQ(incNum(b, "SUMAFAC"), 300);
  EXPECT_EQ(incNum(b, "TVAIP"), 47.90);
  EXPECT_EQ(incNum(b, "NB_UPD"), 1);
  // The stamp of b's run starts with a prefix of seven characters and holds the row's journal and
  // sheet. The invoice must carry the same stamp, because b was the last run to write it.
  const std::string id = incText(b, "UPD_ID");
  EXPECT_EQ(id.substr(0, 7), "I     -") << id;
  EXPECT_NE(id.find("-MIC  -240001-"), std::string::npos) << id;
  EXPECT_EQ(invoice("000500", "UPD_ID").str(), id);
  EXPECT_TRUE(ws->logged("Validare incasare/plata"));
  // Invalidating the first takes back exactly what it moved.
  ASSERT_TRUE(valid(a, kNotValidated)) << said(ws->messages);
  // 895 - 595 = 300 and 142.90 - 95.00 = 47.90, which is exactly b's share.
  EXPECT_EQ(invoice("000500", "VALPLA").num(), 300);
  EXPECT_EQ(invoice("000500", "TVAI").num(), 47.90);
  EXPECT_EQ(incText(a, "STARE"), "   ");
  EXPECT_EQ(incNum(a, "SUMAFAC"), 0);
  EXPECT_EQ(incNum(a, "TVAIP"), 0);
  // SUMA is the row's own amount and outlives the invalidation; SUMAFAC and TVAIP, which the run
  // filled, go back to 0.
  EXPECT_EQ(incNum(a, "SUMA"), 595);
  ASSERT_TRUE(valid(b, kNotValidated)) << said(ws->messages);
  EXPECT_EQ(invoice("000500", "VALPLA").num(), 0);
  // Compared without a tolerance, so a cent lost in rounding the two VAT shares would fail here.
  EXPECT_EQ(invoice("000500", "TVAI").num(), 0);
}

// The row pays 50 of 100 EUR, so it settles 450 * 50 / 100 = 225.00 lei of the invoice and not the
// 249 lei it is worth on its own day. The invalidation has to take back that 225.00, not SUMA.
TEST_F(Valid, ACurrencyCollectionSettlesTheOpenLeiInProportion) {
  addInvoice({.currency = "EUR", .lei = 450, .currencyTotal = 100});
  const std::uint32_t r = addIncRow({.journal = "MIB",
                                     .type = "INCB",
                                     .currency = "EUR",
                                     .lei = 249,  // at the day's rate, not the invoice's
                                     .currencyAmount = 50});
  ASSERT_TRUE(valid(r, kValidated)) << said(ws->messages);
  EXPECT_EQ(incNum(r, "SUMAFAC"), 225.00);
  EXPECT_EQ(invoice("000500", "VALPLA").num(), 225.00);
  EXPECT_EQ(invoice("000500", "DOLPLA").num(), 50);
  ASSERT_TRUE(valid(r, kNotValidated)) << said(ws->messages);
  EXPECT_EQ(incNum(r, "SUMAFAC"), 0);
  EXPECT_EQ(invoice("000500", "VALPLA").num(), 0);
  EXPECT_EQ(invoice("000500", "DOLPLA").num(), 0);
}

// A reception keeps a paid amount per part: part "F" moves PLA and part "V" moves PLAVAMA. Kind
// "P" sends the rows to tran instead of fac.
TEST_F(Valid, PaymentsSettleTheReceptionsParts) {
  // The demo's 240003 (lei, 2380.00) and the customs part of 240002.
  const std::uint32_t supplier = addIncRow({.kind = "P",
                                            .type = "DISP",
                                            .number = "240201",
                                            .invoice = "240003",
                                            .part = "F",
                                            .lei = 1000});
  const std::uint32_t customs = addIncRow({.kind = "P",
                                           .type = "DISP",
                                           .number = "240202",
                                           .invoice = "240002",
                                           .part = "V",
                                           .lei = 377.72});
  ASSERT_TRUE(valid(supplier, kValidated)) << said(ws->messages);
  ASSERT_TRUE(valid(customs, kValidated)) << said(ws->messages);
  table::Table& tran = ws->t("tran");
  (void)tran.setOrder(1);
  // field() reads the current record, so the reception is sought before its amounts are read, and
  // sought again after the invalidation, without relying on where the run left the table.
  ASSERT_TRUE(tran.seek(c("240003"), table::SeekMode::Exact).ok() && tran.found());
  EXPECT_EQ(ws->field("tran", "PLA").num(), 1000);
  ASSERT_TRUE(tran.seek(c("240002"), table::SeekMode::Exact).ok() && tran.found());
  EXPECT_EQ(ws->field("tran", "PLAVAMA").num(), 377.72);
  // The customs payment must leave the supplier's part of the same reception alone.
  EXPECT_EQ(ws->field("tran", "PLA").num(), 0);
  ASSERT_TRUE(valid(customs, kNotValidated)) << said(ws->messages);
  ASSERT_TRUE(tran.seek(c("240002"), table::SeekMode::Exact).ok() && tran.found());
  EXPECT_EQ(ws->field("tran", "PLAVAMA").num(), 0);
}

// Each refusal shows its text and leaves INC, FAC and TRAN as they were,
// with no transaction left behind.
TEST_F(Valid, RefusalsLeaveTheRegisterAndTheDocumentsAsTheyWere) {
  struct Case {
    const char* name;
    // Called once the fixture has been rebuilt for the case; it prepares the tables and returns
    // the record number of the row to run.
    std::function<std::uint32_t(Valid&)> setUp;
    const char* state;
    const char* refused;  // "" : no text, only nothing changed
  };
  const std::vector<Case> cases = {
      {"invoice in another currency",
       [](Valid& t) {
         // The row keeps the default empty currency, which means lei, against an invoice in EUR.
         t.addInvoice({.currency = "EUR", .lei = 450, .currencyTotal = 100});
         return t.addIncRow({.lei = 100});
       },
       kValidated, "Moneda facturii # moneda incasarii"},
      {"no such invoice", [](Valid& t) { return t.addIncRow({.invoice = "000999", .lei = 100}); },
       kValidated, "Factura INEXISTENTA !"},
      {"no such reception",
       [](Valid& t) {
         return t.addIncRow(
             {.kind = "P", .type = "DISP", .invoice = "249999", .part = "F", .lei = 10});
       },
       kValidated, "Receptie INEXISTENTA !"},
      {"customs paid from the euro bank",
       [](Valid& t) {
         // The payments test settles this same customs part in lei, so the row's EUR is the cause
         // of the refusal here.
         return t.addIncRow({.journal = "MIB",
                             .kind = "P",
                             .type = "PLB",
                             .invoice = "240002",
                             .part = "V",
                             .currency = "EUR",
                             .lei = 49.8,
                             .currencyAmount = 10});
       },
       kValidated, "Moneda facturii # moneda platii"},
      {"a later validated revaluation",
       [](Valid& t) {
         t.addInvoice({.currency = "EUR", .lei = 450, .currencyTotal = 100});
         const std::uint32_t r = t.addIncRow({.journal = "MIB",
                                              .type = "INCB",
                                              .currency = "EUR",
                                              .lei = 249,
                                              .currencyAmount = 50});
         // The revaluation is written directly as validated, with codl "R". It has the same date
         // as the row under test but a higher number, 240102 against 240101, and a later record.
         t.addIncRow({.journal = "MIB",
                      .type = "INCB",
                      .number = "240102",
                      .currency = "EUR",
                      .state = "V  ",
                      .codl = "R",
                      .lei = 5});
         return r;
       },
       kValidated, "Exista document reevaluare ulterior. Validare/anulare interzisa"},
      {"VAT beyond the invoice's VAT",
       [](Valid& t) {
         t.addCashType("MIC  ", "TVAI ", "IT", "");
         // 150 of the 190 VAT is already due, so 40.00 remain and 40.01 is over by a single cent.
         t.addInvoice({.optva = "Iz", .lei = 1190, .vat = 190, .vatDue = 150});
         return t.addIncRow({.type = "TVAI", .vat = 40.01});
       },
       kValidated, "Depasire TVA exigibil !"},
      {"a row generated for a document",
       [](Valid& t) {
         t.addInvoice({.lei = 100});
         // The request is for the opposite state, so the refusal comes from the "F" in "VF " and
         // not from a repeated request.
         return t.addIncRow({.state = "VF ", .lei = 100});
       },
       kNotValidated, "Inregistrare generata din factura/receptie. Validare/invalidare interzisa"},
      {"already validated",
       [](Valid& t) {
         t.addInvoice({.lei = 100});
         return t.addIncRow({.state = "V  ", .lei = 100});
       },
       kValidated, "Inregistrare deja validata !"},
      {"dated in another month",
       [](Valid& t) {
         t.addInvoice({.lei = 100});
         // dayOf turns a negative day into a day of April: this row is dated 2 April 2024, while
         // the default rows are in March.
         return t.addIncRow({.lei = 100, .day = -2});
       },
       kValidated, "Data nu este in Luna Curenta, F6 - modificare luna curenta"},
      {"a section turns the state back",
       [](Valid& t) {
         // The section sets the requested state back to blank once the transaction has begun, so
         // the before-images must be put back. No text is expected, hence the empty refused.
         t.addCashType("MIC  ", "CHITX", "I", "#SFIRSIT\r\n    # XI_STAREIP:='   '\r\n");
         t.addInvoice({.lei = 100});
         return t.addIncRow({.type = "CHITX", .lei = 100});
       },
       kValidated, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // GoogleTest sets the fixture up once per TEST_F, so it is rebuilt by hand for each case; the
    // cases reuse invoice 000500 and the same row numbers, and must not meet each other's records.
    TearDown();
    SetUp();
    const std::uint32_t r = k.setUp(*this);
    // Taken after setUp, so that the records it appends do not count as a change made by the run.
    const std::string before = disk();
    ws->messages.clear();
    EXPECT_FALSE(valid(r, k.state));
    if (*k.refused) {
      EXPECT_TRUE(ws->heard(k.refused)) << said(ws->messages);
    }
    EXPECT_EQ(disk(), before);
    // A journal left on the disk would be rolled back at the next start, so its file must be gone
    // as well.
    EXPECT_FALSE(Env::posix().exists(runJournal(ws->rt).journalPath(kTransactionName)));
  }
}

TEST_F(Valid, TheValidationFlagIsSetWhileTheRunLastsAndClearedAfterIt) {
  // A section asks for the flag; a second type's section turns the state
  // back (a rollback).
  std::vector<bool> seen;
  std::vector<std::string> line;
  // The current screen is copied and just its message line replaced, so the other callbacks stay
  // as they were. The lambda holds line by reference, so line has to outlive the runs.
  CoreScreen screen = coreScreen(ws->rt);
  screen.messageLine = [&line](std::string_view t) { line.emplace_back(t); };
  setCoreScreen(ws->rt, screen);
  // The sections call this by name, which lets the test read the flag from inside a run; each call
  // adds one entry to seen.
  ws->rt.registry().addCallable("FLAGSEEN", [&seen](Runtime& rt, Args&) {
    seen.push_back(incValidationRunning(rt));
    return Value::logical(true);
  });
  addCashType("MIC  ", "CHITF", "I", "#INCEPUT\r\n    # FLAGSEEN()\r\n");
  addCashType("MIC  ", "CHITX", "I",
              "#INCEPUT\r\n    # FLAGSEEN()\r\n#SFIRSIT\r\n    # XI_STAREIP:='   '\r\n");
  addInvoice({.lei = 100});
  const std::uint32_t good = addIncRow({.type = "CHITF", .number = "240101", .lei = 60});
  const std::uint32_t back = addIncRow({.type = "CHITX", .number = "240102", .lei = 40});
  EXPECT_FALSE(incValidationRunning(ws->rt));
  ASSERT_TRUE(valid(good, kValidated)) << said(ws->messages);
  EXPECT_FALSE(incValidationRunning(ws->rt));
  // "#INCEPUT" comes before "#SFIRSIT", so the flag is recorded in this run too, although the
  // state is then turned back.
  EXPECT_FALSE(valid(back, kValidated));
  EXPECT_FALSE(incValidationRunning(ws->rt));
  // One entry per run: a section skipped or run twice would change the count, not just the values.
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
  // A refusal before the sections leaves it clear too.
  EXPECT_FALSE(valid(good, kValidated));
  EXPECT_FALSE(incValidationRunning(ws->rt));
  // "Asteptati !" once the access is granted, cleared when the run ends.
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.front(), "Asteptati !");
  EXPECT_EQ(line.back(), "");
}

TEST_F(Valid, ARefusedLogLockAtTheCommitRollsEverythingBack) {
  addInvoice({.optva = "Iz", .lei = 1190, .vat = 190});
  const std::uint32_t r = addIncRow({.lei = 595});
  OpLogConfig cfg = opLogConfigFor(ws->rt);
  // Giving up at once makes the refused lock final, so the test does not wait for a holder that
  // stays until the block ends.
  cfg.retry = [](int) { return false; };
  OpLog log(cfg);
  log.state(true);
  // The run uses this local log from here on, so log must outlive the validation below.
  useRunLog(ws->rt, log);
  const std::string before = disk();
  {
    // Holds the operations log's file as another station would, until the end of the block.
    // Without the check of ready, a holder that failed to lock would let the validation succeed
    // and hide the reason.
    coretest::FileLockHolder holder(path + "/HLOG.DBF");
    ASSERT_TRUE(holder.ready);
    EXPECT_FALSE(valid(r, kValidated));
  }
  EXPECT_TRUE(
      ws->heard("Lista evenimente blocata de alt utilizator. VALIDARE/INVALIDARE ABANDONATA"))
      << said(ws->messages);
  EXPECT_EQ(disk(), before);
  EXPECT_FALSE(Env::posix().exists(runJournal(ws->rt).journalPath(kTransactionName)));
}

// Nested in a caller's transaction: no lock taken or given back, the
// transaction left to the caller; a failure abandons the caller's script
// with "A" and the caller's rollback puts everything back.
TEST_F(Valid, NestedInACallersTransactionTheCallerDecides) {
  addInvoice({.optva = "Iz", .lei = 1190, .vat = 190});
  // Dated 3 March, before the invoice of 5 March: this brings a warning, not a refusal, so the
  // validation still has to succeed.
  const std::uint32_t r = addIncRow({.lei = 595, .day = 3});
  Journal& j = runJournal(ws->rt);
  // The open transaction is what makes the validation nested. It then takes no file locks itself,
  // so the test locks inc and fac as a caller has to.
  ASSERT_TRUE(j.begin().value_or(false));
  ASSERT_TRUE(inc().lockFile().ok());
  ASSERT_TRUE(ws->t("fac").lockFile().ok());
  ASSERT_TRUE(valid(r, kValidated)) << said(ws->messages);
  EXPECT_TRUE(ws->heard("Data incasare (03/03/2024) < Data factura (05/03/2024)"));
  EXPECT_TRUE(inc().fileLocked());
  EXPECT_TRUE(ws->t("fac").fileLocked());
  EXPECT_TRUE(j.active());
  // The caller ends its transaction, and the settlement made inside it stays.
  j.end();
  EXPECT_EQ(invoice("000500", "VALPLA").num(), 595);
  addCashType("MIC  ", "TVAI ", "IT", "");
  // The first row made 95.00 of the 190 VAT due, so 500 is far beyond the 95.00 that remain.
  const std::uint32_t vat = addIncRow({.type = "TVAI", .number = "240102", .vat = 500});
  // Taken after the first settlement was kept, so the rollback below must stop at VALPLA 595 and
  // not undo that as well.
  const std::string before = disk();
  ASSERT_TRUE(j.begin().value_or(false));
  ASSERT_TRUE(inc().lockFile().ok());
  ASSERT_TRUE(ws->t("fac").lockFile().ok());
  // Does by hand what valid() does before its call, because INC_VALID is reached here through a
  // script, where the abandoning "A" can be seen.
  ASSERT_TRUE(inc().goTo(vat).ok());
  ASSERT_TRUE(entity::readBuffer(ws->rt, *incDefinition()));
  auto& areas = coreState(ws->rt).areas;
  areas.select(areas.areaOf("inc"));
  std::string end;
  EXPECT_FALSE(scripts::prgExec(ws->rt, "INC_VALID('V  ')\r\n", &end));
  EXPECT_EQ(end, "A");
  EXPECT_TRUE(ws->heard("Depasire TVA exigibil !"));
  EXPECT_TRUE(j.active());
  EXPECT_TRUE(inc().fileLocked());
  // The failed validation left its caller's transaction open, so the caller puts the records back.
  EXPECT_TRUE(j.rollback().value_or(false));
  EXPECT_EQ(disk(), before);
  // The test took these locks, so the test gives them back.
  ASSERT_TRUE(inc().unlockAll().ok());
  ASSERT_TRUE(ws->t("fac").unlockAll().ok());
}

// Random validations and invalidations of currency collections of one
// VAT-on-collection invoice: at every step its VALPLA, DOLPLA and TVAI are
// the sums of the validated rows; all invalidated, it is back to 0.
TEST_F(Valid, RandomValidationsAndInvalidationsKeepTheInvoiceExact) {
  // Amounts that do not divide evenly, so the lei and VAT shares need rounding and an inexact way
  // back would show.
  addInvoice(
      {.currency = "EUR", .optva = "Iz", .lei = 1234.57, .currencyTotal = 247.31, .vat = 197.11});
  // A fixed seed, so that a failing step can be repeated.
  std::mt19937 rng(20240316);
  std::vector<std::uint32_t> rows;
  for (int i = 0; i < 6; ++i) {
    // Whole cents from 1.00 to 90.00 EUR.
    const double eur = std::uniform_int_distribution<int>(100, 9000)(rng) / 100.0;
    rows.push_back(addIncRow({.journal = "MIB",
                              .type = "INCB",
                              .number = std::to_string(240110 + i),
                              .currency = "EUR",
                              .lei = roundDecimal(eur * 4.98, 2),
                              .currencyAmount = eur}));
  }
  // Sums the shares stored in the validated rows and compares them with the invoice. Rounding
  // after each addition keeps binary fractions from building up, since the comparisons are exact.
  auto check = [&](int step) {
    double lei = 0, eur = 0, vat = 0;
    for (std::uint32_t r : rows)
      if (incText(r, "STARE") == "V  ") {
        lei = roundDecimal(lei + incNum(r, "SUMAFAC"), 2);
        eur = roundDecimal(eur + incNum(r, "SUMAVAL"), 2);
        vat = roundDecimal(vat + incNum(r, "TVAIP"), 2);
      }
    EXPECT_EQ(invoice("000500", "VALPLA").num(), lei) << "step " << step;
    EXPECT_EQ(invoice("000500", "DOLPLA").num(), eur) << "step " << step;
    EXPECT_EQ(invoice("000500", "TVAI").num(), vat) << "step " << step;
  };
  for (int step = 0; step < 24; ++step) {
    const std::uint32_t r = rows[rng() % rows.size()];
    // The opposite of the current state is requested, because a row already in the requested state
    // is refused.
    const bool on = incText(r, "STARE") == "V  ";
    ASSERT_TRUE(valid(r, on ? kNotValidated : kValidated)) << said(ws->messages);
    check(step);
  }
  // Goes by row order, not by the order of validation, so the way back to 0 must not depend on
  // undoing the last run first.
  for (std::uint32_t r : rows) {
    if (incText(r, "STARE") == "V  ") {
      ASSERT_TRUE(valid(r, kNotValidated)) << said(ws->messages);
    }
  }
  EXPECT_EQ(invoice("000500", "VALPLA").num(), 0);
  EXPECT_EQ(invoice("000500", "DOLPLA").num(), 0);
  EXPECT_EQ(invoice("000500", "TVAI").num(), 0);
}

}  // namespace
}  // namespace qv::cash
