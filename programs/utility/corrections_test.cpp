// The corrections over the demo database with rows written directly: the
// equivalence codes numbered again from a list read first, the exit lots
// taking their lot's book price and group, the cross-check of a recoding,
// a recoding merging two items across every table that names them, and the
// exit lots of a receipt moved to another one by an item prefix.
#include "programs/utility/corrections.h"

#include <gtest/gtest.h>

#include "entity/record/run_tables.h"
#include "platform/os/textfile.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "programs/utility/check_output.h"
#include "programs/utility/checks.h"
#include "programs/utility/utility_run.h"
#include "stock/stock_testkit.h"

namespace qv::utility {
namespace {

using rundata::num;
using rundata::text;

TEST(EquivalenceNumbers, RunsOfEqualCodesTakeTheNextNumber) {
  struct Case {
    std::vector<std::string> in, out;
  };
  // The input lists are in ascending order and a new number starts where the code changes: 5, 5,
  // 7, 9 gives 1, 1, 2, 3. Blanks stay blank and use up no number, while a zero is a code like the
  // others, so 0, 0, 1 gives 1, 1, 2.
  const Case cases[] = {
      {{"    5", "    5", "    7", "    9"}, {"    1", "    1", "    2", "    3"}},
      {{"     ", "     ", "    5", "    7"}, {"     ", "     ", "    1", "    2"}},
      {{"    0", "    0", "    1"}, {"    1", "    1", "    2"}},
      {{"   12", "   12", "   40", "   40", "   40"},
       {"    1", "    1", "    2", "    2", "    2"}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(equivalenceNumbers(c.in, 5), c.out);
}

TEST(ExitFields, OnlyTheTwoWordsNameAField) {
  EXPECT_EQ(exitFieldOf("PUCONT"), ExitField::BookPrice);
  EXPECT_EQ(exitFieldOf("GRUPA"), ExitField::Group);
  // A word that names no field gives no value; corIes relies on this to return before it opens a
  // screen.
  EXPECT_FALSE(exitFieldOf("PRET").has_value());
}

// The helpers append rows straight into the tables and check nothing, so each test must itself
// keep lots, receipts, invoices and lines in agreement. The corrections are then called directly,
// without forms or keys, and judged by their result and by the rows read back.
class Corrections : public stock::testing::Receipts {
 protected:
  void item(const char* code, const char* equivalence = "", const char* name = "Articol") {
    ws->append("nomm", {{"COD", Value::chr(code)},
                        {"DENUM", Value::chr(name)},
                        {"UM", Value::chr("BUC")},
                        {"GRUPA", Value::chr("MARF")},
                        {"COD_ECH", Value::chr(padLeft(equivalence, 5))}});
  }
  void lot(const char* receipt, const char* code, const char* store, double in, double out,
           double price = 10, const char* method = "FIFO", const char* group = "MARF") {
    // STOCI is the quantity entered and IESIRI the quantity gone out; a test that also writes exit
    // lines should make IESIRI equal their sum. METSTOC matters to the price correction, which
    // passes over CMPL lots.
    ws->append("lotm", {{"NRTRAN", Value::chr(receipt)},
                        {"CODMAT", Value::chr(code)},
                        {"GEST", Value::chr(store)},
                        {"STOCI", Value::num(in)},
                        {"IESIRI", Value::num(out)},
                        {"PCONT", Value::num(price)},
                        {"METSTOC", Value::chr(method)},
                        {"GRUPA", Value::chr(group)}});
  }
  void invoice(const char* nr, Date day, const char* state = "V  ") {
    // The state defaults to "V  ", a validated invoice; three blanks make one that is not
    // validated, whose quantities do not count in the lots' exits.
    ws->append("fac", {{"NRJUR", Value::chr("MVF")},
                       {"TIP", Value::chr("FAC")},
                       {"NRFAC", Value::chr(nr)},
                       {"DATAFAC", Value::date(day)},
                       {"STARE", Value::chr(state)}});
  }
  void line(const char* nr, const char* receipt, const char* code, const char* store, double qty,
            double price = 10, const char* group = "MARF") {
    // The line belongs to its invoice by TIP and NRFAC, and to its lot by receipt, item and store.
    // One of these three differing from the lot row leaves the line without an entry.
    ws->append("facr", {{"TIP", Value::chr("FAC")},
                        {"NRFAC", Value::chr(nr)},
                        {"CODMAT", Value::chr(code)},
                        {"GEST", Value::chr(store)},
                        {"NRTRAN", Value::chr(receipt)},
                        {"CANT", Value::num(qty)},
                        {"PUCONT", Value::num(price)},
                        {"GRUPA", Value::chr(group)}});
  }
  void receipt(const char* nr) {
    ws->append("tran", {{"NRJUR", Value::chr("MR")},
                        {"NRTRAN", Value::chr(nr)},
                        {"DATAINT", Value::date(Date::fromYmd(2024, 3, 2))},
                        {"STARE", Value::chr("V  ")}});
  }
  // The live rows of a table as "f1/f2/..." of the named fields, in record
  // order, for those whose first named field begins with `prefix`.
  std::vector<std::string> rows(const char* alias, std::vector<const char*> fields,
                                const std::string& prefix = "") {
    // Opening the table again drops the position left by the correction, and order 0 below gives
    // the record order that the expected lists are written in.
    rundata::closeTables(ws->rt, {alias});
    EXPECT_TRUE(h_UseAlias(ws->rt, {alias}));
    table::Table& t = ws->t(alias);
    (void)t.setOrder(0);
    std::vector<std::string> out;
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) {
      // The prefix keeps the rows of the demo database out of the result, so the tests use codes
      // and numbers with a beginning of their own.
      if (t.deleted() || text(t, fields.front()).rfind(prefix, 0) != 0) continue;
      std::string r;
      for (const char* f : fields) {
        if (!r.empty()) r += "/";
        const Value v = t.get(t.fieldPos(f));
        // Numbers are written with three decimals and texts trimmed: a price of 12.5 reads
        // "12.500" and a counter of 2 reads "2.000".
        r += v.isNum() ? decimalText(v.num(), 3) : trimBlanks(v.str());
      }
      out.push_back(r);
    }
    return out;
  }
  // The global check unattended: "" when it ran whole without errors,
  // else its report.
  std::string globalCheckFindings() {
    // A test may run the check twice on the same runtime, so the variable is declared only if it
    // is not there yet.
    if (!ws->rt.hasVar("APELBAT")) ws->rt.declarePublic("APELBAT", Value::logical(true));
    (void)errNrrw(ws->rt, true);
    const bool whole = runGlobalCheck(ws->rt, false);
    // Both conditions are needed: a check that stopped early may have counted no errors simply
    // because it did not get far enough.
    if (whole && errNrrw(ws->rt, true) == 0) return "";
    std::string report;
    (void)readWholeFile(Env::posix(), reportPath(ws->rt), &report);
    // An empty report becomes "interrupted", so a failed check can never be taken for the empty
    // text that means success.
    return report.empty() ? "interrupted" : report;
  }
  // Collects what the corrections report through ui(). It is not emptied between runs, so a test
  // with two runs compares it after the first.
  std::vector<std::string> errors;
  // Stands in for the screen: no waiting for a table that is held, and each error is kept and
  // answered with true, which lets the work go on. The callback points at the fixture, so the
  // result must not outlive it.
  CorrectionUi ui() {
    CorrectionUi u;
    u.openWait = 0;
    u.error = [this](const std::string& e) {
      errors.push_back(e);
      return true;
    };
    return u;
  }
};

TEST_F(Corrections, EquivalenceCodesAreNumberedFromTheListReadFirst) {
  // 0, 0, 1: the zeros become 1 and must not merge into the old group 1.
  item("EQA", "0");
  item("EQB", "0");
  item("EQC", "1");
  item("EQD", "7");
  item("EQE", "");
  const CorrectionResult r = renumberEquivalences(ws->rt, ui());
  ASSERT_TRUE(r.finished) << r.error;
  // The two zeros become 1, the old 1 becomes 2 and the 7 becomes 3. EQE has a blank code and
  // keeps it.
  EXPECT_EQ(rows("nomm", {"COD", "COD_ECH"}, "EQ"),
            (std::vector<std::string>{"EQA/1", "EQB/1", "EQC/2", "EQD/3", "EQE/"}));
  // A second run finds every number in place and writes nothing.
  EXPECT_EQ(renumberEquivalences(ws->rt, ui()).changed, 0);
}

TEST_F(Corrections, ANommHeldElsewhereStopsTheRenumberingBeforeAnyChange) {
  item("EQA", "5");
  // The workstation is let go before the lock is taken, since its own open tables could stand in
  // the way of the other holder. A new one is then opened while the lock lasts.
  ws.reset();
  coretest::FileLockHolder other(path + "/NOMM.DBF");
  ASSERT_TRUE(other.ready);
  ws = std::make_unique<stock::testing::Workstation>(path);
  const CorrectionResult r = renumberEquivalences(ws->rt, ui());
  // Not started, with an error text, means a refusal before any row was written; a run broken off
  // midway would have started.
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.error.empty());
}

TEST_F(Corrections, ExitLotsTakeTheirLotsPriceAndGroup) {
  // The two lots differ in method: the FIFO one must pass its price of 12.5 on to its line, the
  // CMPL one must not pass on its 7. Both groups differ from those on the lines.
  lot("900001", "ART1", "01", 10, 3, 12.5, "FIFO", "MARF");
  lot("900002", "ART1", "01", 10, 1, 7, "CMPL", "ALIM");
  invoice("800001", Date::fromYmd(2024, 3, 5));
  line("800001", "900001", "ART1", "01", 3, 10, "ALIM");
  line("800001", "900002", "ART1", "01", 1, 9, "MARF");
  line("800001", "900009", "ART1", "01", 1, 9, "MARF");
  CorrectionResult r = correctExitLots(ws->rt, ExitField::BookPrice, ui());
  ASSERT_TRUE(r.finished) << r.error;
  EXPECT_EQ(r.changed, 1);  // the CMPL lot keeps its line's price
  // The line of receipt 900009 has no lot: it is reported and skipped, and the run still finishes.
  EXPECT_EQ(errors,
            (std::vector<std::string>{
                "Lotul de iesire: 800001 ART1            01   900009 --> lipseste intarea"}));
  r = correctExitLots(ws->rt, ExitField::Group, ui());
  ASSERT_TRUE(r.finished) << r.error;
  EXPECT_EQ(r.changed, 2);
  // NB_UPD shows how often each row was written: twice for 900001 (price, then group), once for
  // 900002 (group alone) and not at all for 900009.
  EXPECT_EQ(
      rows("facr", {"NRFAC", "NRTRAN", "PUCONT", "GRUPA", "NB_UPD"}, "800001"),
      (std::vector<std::string>{"800001/900001/12.500/MARF/2.000", "800001/900002/9.000/ALIM/1.000",
                                "800001/900009/9.000/MARF/0.000"}));
}

TEST_F(Corrections, TheCrossCheckRefusesWhatCannotBeRecoded) {
  item("AAA");
  item("BBB");
  item("CCC");
  // AAA and BBB both have a lot of receipt 900001 in store 01. Merged, they would be two lots with
  // the same receipt, item and store, hence the refusal. CCC has its lot under another receipt and
  // can take AAA in.
  lot("900001", "AAA", "01", 5, 0);
  lot("900001", "BBB", "01", 5, 0);
  lot("900002", "CCC", "01", 5, 0);
  // The check is called with the item and lot tables already open, as they are when the form calls
  // it.
  ASSERT_TRUE(h_UseAlias(ws->rt, {"nomm", "lotm"}));
  struct Case {
    const char *from, *to, *why;
  };
  // An empty reason means the recoding may go on. That covers both an existing target (CCC) and a
  // code that no item has yet (NOU).
  for (const Case& c :
       {Case{"AAA", "AAA", kSameCodes}, Case{"AAA", "", kNoNewCode}, Case{"ZZZ", "AAA", kNoItem},
        Case{"AAA", "BBB", kSharedLot}, Case{"AAA", "CCC", ""}, Case{"AAA", "NOU", ""}})
    EXPECT_EQ(checkRecoding(ws->rt, c.from, c.to), c.why) << c.from << "->" << c.to;
}

TEST_F(Corrections, RecodingToAnExistingItemMergesEveryRow) {
  item("AAA");
  item("BBB");
  receipt("900001");
  receipt("900002");
  lot("900001", "AAA", "01", 5, 2);
  lot("900002", "BBB", "01", 5, 0);
  invoice("800001", Date::fromYmd(2024, 3, 5));
  line("800001", "900001", "AAA", "01", 2);
  ws->append("lotf", {{"CHEIE", Value::chr("X")}, {"CODMAT", Value::chr("AAA")}});
  // Both partner tables get AAA for two partners. With the BBB row added below, only supplier 0002
  // ends up with a duplicate to resolve.
  for (const char* partner : {"0001", "0002"}) {
    ws->append("furn", {{"FURN", Value::chr(partner)},
                        {"GRUPA", Value::chr("MARF")},
                        {"VELTO", Value::chr("AAA")}});
    ws->append("clie", {{"CLIE", Value::chr(partner)},
                        {"GRUPA", Value::chr("MARF")},
                        {"VELTO", Value::chr("AAA")}});
  }
  // 0002 already lists BBB: its AAA row is dropped, not doubled.
  ws->append(
      "furn",
      {{"FURN", Value::chr("0002")}, {"GRUPA", Value::chr("MARF")}, {"VELTO", Value::chr("BBB")}});
  // The recoding wants its tables to itself, so those written to are closed before the check and
  // the hold.
  rundata::closeTables(ws->rt, {"lotm", "tran", "nomm", "facr", "lotf", "furn", "clie"});
  // The database is coherent before and after: the recoding leaves nothing
  // for the global check to find.
  EXPECT_EQ(globalCheckFindings(), "");
  ASSERT_TRUE(holdRecodingTables(ws->rt, 0));
  // The true asks for the stock cards to be recoded as well, which is why X/BBB is expected in
  // lotf further down.
  const CorrectionResult r = recodeItem(ws->rt, "AAA", "BBB", true, ui());
  releaseRecodingTables(ws->rt);
  ASSERT_TRUE(r.finished) << r.error;
  EXPECT_EQ(rows("nomm", {"COD"}, "AAA"), std::vector<std::string>{});
  EXPECT_EQ(rows("nomm", {"COD"}, "BBB"), std::vector<std::string>{"BBB"});
  EXPECT_EQ(rows("lotm", {"NRTRAN", "CODMAT"}, "9000"),
            (std::vector<std::string>{"900001/BBB", "900002/BBB"}));
  EXPECT_EQ(rows("facr", {"NRFAC", "CODMAT"}, "800001"), std::vector<std::string>{"800001/BBB"});
  EXPECT_EQ(rows("lotf", {"CHEIE", "CODMAT"}), std::vector<std::string>{"X/BBB"});
  EXPECT_EQ(rows("furn", {"FURN", "VELTO"}), (std::vector<std::string>{"0001/BBB", "0002/BBB"}));
  EXPECT_EQ(rows("clie", {"CLIE", "VELTO"}), (std::vector<std::string>{"0001/BBB", "0002/BBB"}));
  // rows() leaves each table open after reading it, so its indexes can be verified here: they must
  // agree with the records after codes were changed and rows dropped.
  for (const char* alias : {"nomm", "lotm", "facr", "furn", "clie"})
    EXPECT_TRUE(ws->t(alias).verifyIndexes().ok()) << alias;
  rundata::closeTables(ws->rt, {"nomm", "lotm", "facr", "lotf", "furn", "clie"});
  EXPECT_EQ(globalCheckFindings(), "");
}

TEST_F(Corrections, RecodingToANewCodeRenamesTheItem) {
  item("AAA", "", "Primul");
  lot("900001", "AAA", "01", 5, 0);
  rundata::closeTables(ws->rt, {"lotm", "tran"});
  ASSERT_TRUE(holdRecodingTables(ws->rt, 0));
  // NOU exists nowhere, so the AAA row itself takes the new code and keeps its name. The false
  // leaves the stock cards out.
  const CorrectionResult r = recodeItem(ws->rt, "AAA", "NOU", false, ui());
  releaseRecodingTables(ws->rt);
  ASSERT_TRUE(r.finished) << r.error;
  EXPECT_EQ(rows("nomm", {"COD", "DENUM"}, "NOU"), std::vector<std::string>{"NOU/Primul"});
  EXPECT_EQ(rows("nomm", {"COD"}, "AAA"), std::vector<std::string>{});
  EXPECT_EQ(rows("lotm", {"NRTRAN", "CODMAT"}, "9000"), std::vector<std::string>{"900001/NOU"});
}

TEST_F(Corrections, APrefixMovesTheExitLotsOfEveryMatchingItem) {
  receipt("900002");
  lot("900001", "AB1", "01", 10, 4);
  // AB2 goes out of 900001 by 2 and not by 6: the 4 on invoice 800003 are not validated and so not
  // counted.
  lot("900001", "AB2", "01", 10, 2);
  lot("900001", "ZZ1", "01", 10, 1);
  lot("900002", "AB2", "01", 5, 0);
  invoice("800001", Date::fromYmd(2024, 3, 1));  // before the date: stays
  invoice("800002", Date::fromYmd(2024, 3, 10));
  invoice("800003", Date::fromYmd(2024, 3, 12), "   ");  // not validated
  line("800001", "900001", "AB1", "01", 1);
  line("800002", "900001", "AB1", "01", 3);
  line("800002", "900001", "AB2", "01", 2);
  line("800002", "900001", "ZZ1", "01", 1);
  line("800003", "900001", "AB2", "01", 4);
  rundata::closeTables(ws->rt, {"lotm", "tran"});
  // The date is inclusive in the form and the star stands for the rest of the code, so "AB*" takes
  // AB1 and AB2 but not ZZ1.
  ReceiptMove m{Date::fromYmd(2024, 3, 5), "AB*", "900001", "900002"};
  std::vector<std::string> shown;
  // Called with a line of text for each exit lot moved; returning true lets the move continue.
  const CorrectionResult r = moveReceipt(ws->rt, m, ui(), [&](const std::string& l) {
    shown.push_back(l);
    return true;
  });
  ASSERT_TRUE(r.finished) << r.error;
  EXPECT_EQ(r.changed, 3);
  // The line of 800003 is moved although its invoice is not validated; 800001 is too early and ZZ1
  // does not match, so both keep 900001.
  EXPECT_EQ(rows("facr", {"NRFAC", "CODMAT", "NRTRAN"}, "80000"),
            (std::vector<std::string>{"800001/AB1/900001", "800002/AB1/900002", "800002/AB2/900002",
                                      "800002/ZZ1/900001", "800003/AB2/900002"}));
  // The validated quantities move with the lines: AB1 falls from 4 to 1 under 900001, and a new
  // lot 900002/AB1 appears with 0 entered and 3 out. AB2 falls from 2 to 0 and reaches 2 under
  // 900002, where its lot already existed.
  EXPECT_EQ(rows("lotm", {"NRTRAN", "CODMAT", "STOCI", "IESIRI"}, "9000"),
            (std::vector<std::string>{"900001/AB1/10.000/1.000", "900001/AB2/10.000/0.000",
                                      "900001/ZZ1/10.000/1.000", "900002/AB2/5.000/2.000",
                                      "900002/AB1/0.000/3.000"}));
  ASSERT_EQ(shown.size(), 3u);
  // The 22 characters end right after the day of the invoice date, so the test does not depend on
  // how the rest of the date is written.
  EXPECT_EQ(shown.front().substr(0, 22), "AB1 factura 800002/10.");
}

TEST_F(Corrections, AMoveToAReceiptThatDoesNotExistIsRefused) {
  lot("900001", "AB1", "01", 10, 4);
  invoice("800002", Date::fromYmd(2024, 3, 10));
  line("800002", "900001", "AB1", "01", 3);
  // The records are kept as they were before the call: a refusal must leave the exit lines
  // untouched, not merely give an error.
  const std::string before = records("FACR.DBF");
  const CorrectionResult r =
      moveReceipt(ws->rt, {Date::fromYmd(2024, 3, 1), "AB1", "900001", "999999"}, ui());
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.error, kNoReceipt);
  EXPECT_EQ(records("FACR.DBF"), before);
}

}  // namespace
}  // namespace qv::utility
