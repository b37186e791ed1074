// The sales VAT journal: the classes of a document as a table of cases
// (the VAT positions, "a", "b", "s", an erroneous position, the tolerance
// at 9.99 and 10.00, the documents without rows and the 9 % one the
// standard rate used to take), the journals 1 and 4 and the borderou 2 of
// May 2024 against their golden files with their totals equal to the
// documents', the quarter, the missing rates, and the error file gone
// after every run.
#include "invoicing/sales_journal.h"

#include <gtest/gtest.h>

#include <set>

#include "core/params.h"
#include "entity/journal_kit.h"
#include "invoicing/sales_lists.h"
#include "invoicing/sales_lists_testkit.h"
#include "platform/os/textfile.h"

namespace qv::invoicing {
namespace {

// The item comes last so that it can default to "A1", but SalesRow holds it first, so the braces
// reorder it. Positions are given with their trailing blanks ("AS "), as the error texts show them
// back.
SalesRow row(const char* position, double rate, double base, double vat, const char* item = "A1") {
  return {item, position, rate, base, vat};
}

// Calls classify directly, with no tables or runtime. A case names only the classes it expects to
// be filled. The others are compared too, so an amount that also lands in a second class fails the
// case.
TEST(SalesJournalClasses, EachCaseLandsInItsClasses) {
  struct Case {
    const char* what;
    SalesDocument d;
    double tolerance;
    SalesClasses want;
    std::vector<std::string> errors;
  };
  auto doc = [](const char* codl, double total, double vat, std::vector<SalesRow> rows,
                bool currency = false) {
    // The fixed type, blanks included, and number explain the prefix "FAC  240001" of every
    // expected error text.
    SalesDocument d;
    d.type = "FAC  ";
    d.number = "240001";
    d.codl = codl;
    d.total = total;
    d.vat = vat;
    d.currency = currency;
    d.rows = std::move(rows);
    return d;
  };
  // Starts from a SalesClasses of zeros and sets the listed fields through member pointers.
  auto cls = [](std::initializer_list<std::pair<double SalesClasses::*, double>> v) {
    SalesClasses x;
    for (const auto& [f, value] : v) x.*f = value;
    return x;
  };
  using C = SalesClasses;
  // Three cases need their arithmetic. The bad position in currency: its row counts as the total
  // 497 instead of 400, and 497 + 97 = 594 in be2, so 497 - 594 = -97 goes to bc1. "VAT of the
  // rows": 29 - 19 = 10 is reported, but 100 + 19 + 10 = 129 equals the total, so bc1 stays 0. "No
  // rate fits": the base is 1300 - 300 = 1000, whose VAT would be 190 or 90, both more than 10
  // away from 300, so the standard classes take the document's own 300.
  const std::vector<Case> cases = {
      {"both rates",
       doc("F1", 173.5, 23.5, {row("AS ", 19, 100, 19), row("AR ", 9, 50, 4.5)}),
       10,
       cls({{&C::standardBase, 100},
            {&C::standardVat, 19},
            {&C::reducedBase, 50},
            {&C::reducedVat, 4.5}}),
       {}},
      // Three VATs of 6.33 against the document's 19.00: a cent, not reported.
      {"rounding trap",
       doc("F1", 118.99, 19,
           {row("AS ", 19, 33.33, 6.33), row("AS ", 19, 33.33, 6.33), row("AS ", 19, 33.33, 6.33)}),
       10,
       cls({{&C::standardBase, 99.99}, {&C::standardVat, 18.99}}),
       {}},
      {"\"a\"",
       doc("F1a", 119, 19, {row("AS ", 19, 100, 19)}),
       10,
       cls({{&C::asideBase, 100}, {&C::asideVat, 19}}),
       {}},
      {"\"b\"",
       doc("F1b", 109, 9, {row("AR ", 9, 100, 9)}),
       10,
       cls({{&C::reducedBase, 100}, {&C::reducedVat, 9}, {&C::taa, 9}}),
       {}},
      {"C1 C2 C3",
       doc("F1", 60, 0, {row("C1 ", 0, 10, 0), row("C2 ", 0, 20, 0), row("C3 ", 0, 30, 0)}),
       10,
       cls({{&C::bc1, 10}, {&C::bc2, 20}, {&C::bc3, 30}}),
       {}},
      {"B without \"s\"", doc("F1", 70, 0, {row("B3 ", 0, 70, 0)}), 10, cls({{&C::bc2, 70}}), {}},
      {"B with \"s\"",
       doc("F1s", 60, 0, {row("B1 ", 0, 10, 0), row("B2 ", 0, 20, 0), row("BS ", 0, 30, 0)}),
       10,
       cls({{&C::be3, 10}, {&C::be2, 50}}),
       {}},
      {"B4 with \"s\": by its rate",
       doc("F1s", 119, 19, {row("B4 ", 19, 100, 19, "ARTB4")}),
       10,
       cls({{&C::standardBase, 100}, {&C::standardVat, 19}}),
       {"FAC  240001 lotul:ARTB4 pozitia TVA B4  eronata"}},
      {"a bad position at 9 %",
       doc("F1", 109, 9, {row("XX ", 9, 100, 9, "ARTXX")}),
       10,
       cls({{&C::reducedBase, 100}, {&C::reducedVat, 9}}),
       {"FAC  240001 lotul:ARTXX pozitia TVA XX  eronata"}},
      {"a bad position at 0 %",
       doc("F1", 80, 0, {row("XX ", 0, 80, 0, "ARTXX")}),
       10,
       cls({{&C::bc3, 80}}),
       {"FAC  240001 lotul:ARTXX pozitia TVA XX  eronata"}},
      // Kept as it always was: the document's total, reported as an error.
      {"a bad position at 0 % in currency",
       doc("F1s", 497, 0, {row("XX ", 0, 400, 0, "ARTXX"), row("B2 ", 0, 97, 0)}, true),
       10,
       cls({{&C::be2, 594}, {&C::bc1, -97}}),
       {"FAC  240001 lotul:ARTXX pozitia TVA XX  eronata",
        "FAC  240001 total doc: 497.00 # baze+TVA: 594.00"}},
      {"difference 9.99",
       doc("F1", 128.99, 19, {row("AS ", 19, 100, 19)}),
       10,
       cls({{&C::standardBase, 100}, {&C::standardVat, 19}}),
       {}},
      {"difference 10.00",
       doc("F1", 129, 19, {row("AS ", 19, 100, 19)}),
       10,
       cls({{&C::standardBase, 100}, {&C::standardVat, 19}, {&C::bc1, 10}}),
       {"FAC  240001 total doc: 129.00 # baze+TVA: 119.00"}},
      {"VAT of the rows",
       doc("F1", 129, 29, {row("AS ", 19, 100, 19), row("C3 ", 0, 10, 0)}),
       10,
       cls({{&C::standardBase, 100}, {&C::standardVat, 19}, {&C::bc3, 10}}),
       {"FAC  240001 TVA/doc: 29.00 # suma TVA/rinduri: 19.00"}},
      {"no rows, 1190.00 / 190.00",
       doc("F1", 1190, 190, {}),
       10,
       cls({{&C::standardBase, 1000}, {&C::standardVat, 190}}),
       {}},
      // 100.00 off at 19 % (within a tolerance of 100) but exact at 9 %.
      {"no rows, 9 % of 1000.00",
       doc("F1", 1090, 90, {}),
       100,
       cls({{&C::reducedBase, 1000}, {&C::reducedVat, 90}}),
       {}},
      {"no rows, exempt", doc("F1", 500, 0, {}), 10, cls({{&C::bc3, 500}}), {}},
      {"no rows, exempt in currency", doc("F1", 500, 0, {}, true), 10, cls({{&C::bc2, 500}}), {}},
      {"no rows, exempt in currency, \"s\"",
       doc("F1s", 500, 0, {}, true),
       10,
       cls({{&C::be2, 500}}),
       {}},
      {"no rows, \"a\"",
       doc("F1a", 1190, 190, {}),
       10,
       cls({{&C::asideBase, 1000}, {&C::asideVat, 190}}),
       {}},
      {"no rows, no rate fits",
       doc("F1", 1300, 300, {}),
       10,
       cls({{&C::standardBase, 1000}, {&C::standardVat, 300}}),
       {"FAC  240001 fara rinduri: diferenta semnificativa baza/val.TVA"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    // The rates are fixed at 19 and 9 and only the tolerance varies. At 100 the 9 % case lets both
    // rates fit: 190 is 100 away from 90 and still accepted, so only the comparison of the two
    // distances picks the reduced rate.
    const SalesClasses x = classify(c.d, 19, 9, c.tolerance, errors);
    // The names serve the failure message, which then tells both the case and the class. A class
    // added to SalesClasses has to be added here, or it goes unchecked.
    const std::pair<const char*, double SalesClasses::*> fields[] = {
        {"BAS", &C::standardBase}, {"TAS", &C::standardVat}, {"BAR", &C::reducedBase},
        {"TAR", &C::reducedVat},   {"BA", &C::asideBase},    {"TA", &C::asideVat},
        {"BE1", &C::be1},          {"BE2", &C::be2},         {"BE3", &C::be3},
        {"BC1", &C::bc1},          {"BC2", &C::bc2},         {"BC3", &C::bc3},
        {"TAA", &C::taa}};
    // EXPECT_DOUBLE_EQ allows a few units in the last place, enough for the binary noise of 3 x
    // 33.33 against 99.99, while a cent of difference still fails.
    for (const auto& [name, f] : fields) EXPECT_DOUBLE_EQ(x.*f, c.want.*f) << c.what << " " << name;
    // Whole vectors are compared, so the number and the order of the errors count: the position
    // error comes before the one about the total.
    EXPECT_EQ(errors, c.errors) << c.what;
  }
}

// Runs the whole journal over the documents of mayInvoices and reads the result back from the
// printed text, the messages heard and the questions asked.
class SalesJournal : public testing::SalesLists {
 protected:
  void SetUp() override {
    SalesLists::SetUp();
    mayInvoices();
  }
  // Each call takes a fresh list, so a test can run several journals in a row. The result is that
  // of salesJournal, false when nothing was printed.
  bool journal(const char* kind) {
    entity::BrowseList c = list(1);
    SalesRun run;
    run.kind = kind;
    // Takes the place of the message box: the question is kept for the test and answered with
    // listErrors. An empty "asked" therefore proves that no question was put.
    run.ask = [this](const std::string& q) {
      asked.push_back(q);
      return listErrors;
    };
    return salesJournal(c, run);
  }
  // The first amount after " TOTAL:" in the text printed.
  double total() {
    // The last " TOTAL:" is taken, in case the text holds more than one. The 7 is the length of
    // that label; strtod then skips the blanks and stops after the first number.
    const std::size_t at = printed.rfind(" TOTAL:");
    EXPECT_NE(at, std::string::npos) << printed;
    // EXPECT_NE does not end the function, so the missing label has to be handled here, before it
    // is used as an offset.
    return at == std::string::npos ? 0 : std::strtod(printed.c_str() + at + 7, nullptr);
  }

  // A row of an unknown VAT position: one error.
  void badRow() {
    // The row joins document 240007 through TIP and NRFAC. Its base is 0 and no VAT is given, so
    // the sums still agree with the document and the position stays the only error.
    ws->append("facr", {{"TIP", Value::chr("FACT ")},
                        {"NRFAC", Value::chr("240007")},
                        {"CODMAT", Value::chr("ARTXX")},
                        {"TVAPOZ", Value::chr("XX ")},
                        {"VBAZA", Value::num(0, 12, 2)}});
  }

  std::vector<std::string> asked;
  bool listErrors = false;
};

TEST_F(SalesJournal, TheJournalsOfMayMatchTheirGoldenFiles) {
  ASSERT_TRUE(journal("1"));
  same("sales_journal_1.lst");
  // Its total column is the documents' VALINC: 240001-240007 but the
  // proforma's rows-less 1190.00 counted too, the return negative.
  EXPECT_DOUBLE_EQ(total(), 173.5 + 118.98 + 591.43 + 1190 + 1190 - 59.5 + 800);
  // 240000 and 240010 are only outside the month: the quarter's journal prints them. The other
  // three are missing from the quarter's total as well.
  for (const char* absent : {"240000", "240008", "240009", "240010", "240011"})
    EXPECT_EQ(printed.find(absent), std::string::npos) << absent;
  ASSERT_TRUE(journal("4"));
  same("sales_journal_4.lst");
  EXPECT_DOUBLE_EQ(total(), 1190);
  ASSERT_TRUE(journal("2"));
  same("sales_borderou_2.lst");
  EXPECT_NE(printed.find("Servicii de transport"), std::string::npos);
  // The section was written with its defaults; no error on the way.
  std::optional<std::string> memo = xparam_Sgm(ws->rt, kParamSubMemo);
  // An assertion that ends the test, because the next lines dereference the optional.
  ASSERT_TRUE(memo);
  EXPECT_NE(memo->find("[JURNAL_VINZARI]"), std::string::npos);
  // The 10 is the tolerance set by the constructor of SalesSettings. The blank after it keeps a
  // value such as 100 from matching.
  EXPECT_NE(memo->find("DIF_NESEMN = 10 "), std::string::npos);
  // The streamed text is evaluated only on failure, so front() is never called on an empty list.
  EXPECT_TRUE(ws->messages.empty()) << ws->messages.front();
  EXPECT_TRUE(asked.empty());
}

TEST_F(SalesJournal, EveryLineAddsUpToItsDocumentsTotal) {
  // FAC_JURSKP over each document of journal 1: exempt + bases + VAT make
  // VALINC (no difference was reported, so none sits in X_BC1).
  const char* classes[] = {"X_BAS", "X_TAS", "X_BAR", "X_TAR", "X_BA",  "X_TA",
                           "X_BE1", "X_BE2", "X_BE3", "X_BC1", "X_BC2", "X_BC3"};
  // FAC_JURSKP leaves its results in these variables, so they are declared before the walk. X_TAA
  // is left out of the sum: with "b" it repeats a VAT already held by another class and would
  // count it twice.
  for (const char* v : classes) ws->rt.declarePrivate(v, Value::num(0));
  table::Table& fac = ws->t("fac");
  int seen = 0;
  for ((void)fac.goTop(); !fac.eof(); (void)fac.skip(1)) {
    const std::string codl = rundata::text(fac, "CODL"), state = rundata::text(fac, "STARE");
    // The journal's own choice without its period: kind "1" in CODL, and validated or proforma by
    // STARE.
    if (codl.find('1') == std::string::npos ||
        (state.find('V') == std::string::npos && state.find('P') == std::string::npos))
      continue;
    ASSERT_TRUE(eval("FAC_JURSKP()").logical());
    double sum = 0;
    for (const char* v : classes) sum += ws->rt.getVar(v).num();
    // Half a cent absorbs the noise of adding twelve doubles and still catches a difference of one
    // cent.
    EXPECT_NEAR(sum, rundata::num(fac, "VALINC"), 0.005) << rundata::text(fac, "NRFAC");
    EXPECT_EQ(ws->rt.getVar("X_BC1").num(), 0) << rundata::text(fac, "NRFAC");
    ++seen;
  }
  // The seven documents of May and the two that only the quarter adds, since this walk has no
  // limit of dates. The count also keeps the test from passing on an empty loop.
  EXPECT_EQ(seen, 9);
  EXPECT_TRUE(ws->messages.empty());
}

TEST_F(SalesJournal, ItsTotalIsTheListOfInvoicesOverTheSameDocuments) {
  ASSERT_TRUE(journal("1"));
  // Kept now, because the list printed below replaces the text that total() reads.
  const double journalTotal = total();
  // The list of invoices over the journal's documents only.
  table::Table& fac = ws->t("fac");
  // The list of invoices does not choose by kind, state or period as the journal does, so the
  // documents the journal leaves out are deleted before the comparison.
  const std::set<std::string> others = {"240000", "240008", "240009", "240010", "240011"};
  for ((void)fac.goTop(); !fac.eof(); (void)fac.skip(1))
    if (others.count(rundata::text(fac, "NRFAC"))) {
      ASSERT_TRUE(fac.lockRecord().ok());
      ASSERT_TRUE(fac.deleteRecord().ok());
      ASSERT_TRUE(fac.unlockAll().ok());
    }
  entity::BrowseList c = list(1);
  output::PrintJob job = output::newPrint(invoiceListJob(c));
  // The job built by invoiceListJob moves through fac but has no end of its own, so the caller
  // supplies it.
  job.atEnd = [&c] { return c.table.eof(); };
  ASSERT_TRUE(c.print(job));
  // In this list the first amount after the label is the sum of "Total factura", the first column
  // with a total.
  EXPECT_DOUBLE_EQ(total(), journalTotal) << printed;
}

TEST_F(SalesJournal, TheWideLayoutShowsTheSpecialRegimeNumber) {
  parameters("[JURNAL_VINZARI]\r\nLATIME_A4 = \"NU\"\r\n");
  ASSERT_TRUE(journal("1"));
  same("sales_journal_1_wide.lst");
  // NRFAC + "/" + the first 3 characters of NRRS + "-" + its last 12.
  EXPECT_NE(printed.find("240001/AB0-000000240001"), std::string::npos) << printed;
  EXPECT_NE(printed.find("BETA DISTRIBUTIE SRL"), std::string::npos);
}

TEST_F(SalesJournal, TheQuarterOfMayRunsFromAprilToJune) {
  parameters("[JURNAL_VINZARI]\r\nPERIOADA = \"T\"\r\n");
  ASSERT_TRUE(journal("1"));
  EXPECT_NE(printed.find("trimestrul: aprilie-iunie 2024"), std::string::npos) << printed;
  for (const char* nr : {"240000", "240010"}) EXPECT_NE(printed.find(nr), std::string::npos) << nr;
  // The seven amounts of May plus 119 for each of 240000 and 240010.
  EXPECT_DOUBLE_EQ(total(), 173.5 + 118.98 + 591.43 + 1190 + 1190 - 59.5 + 800 + 119 + 119);
}

TEST_F(SalesJournal, WithoutTheStandardRateNothingIsPrinted) {
  ASSERT_TRUE(h_UseAlias(ws->rt, {"icm"}));
  table::Table& icm = ws->t("icm");
  // Only the standard rate's record is removed, which is enough to stop the run. ICMPOZ is
  // compared at its full width, blanks included.
  for ((void)icm.goTop(); !icm.eof(); (void)icm.skip(1))
    if (rundata::text(icm, "ICMPOZ") == "AS    ") {
      ASSERT_TRUE(icm.lockRecord().ok());
      ASSERT_TRUE(icm.deleteRecord().ok());
      ASSERT_TRUE(icm.unlockAll().ok());
    }
  // A marker that any printing would replace; finding it unchanged shows that nothing was printed,
  // not even an empty journal.
  printed = "none";
  EXPECT_FALSE(journal("1"));
  EXPECT_EQ(printed, "none");
  EXPECT_TRUE(ws->heard("Cota redusa AR sau cota standard AS nedefinita !"));
}

TEST_F(SalesJournal, ErrorsAreShownAtOnceByDefault) {
  badRow();
  ASSERT_TRUE(journal("1"));
  EXPECT_TRUE(ws->heard("FACT 240007 lotul:ARTXX pozitia TVA XX  eronata"));
  EXPECT_TRUE(asked.empty());
}

TEST_F(SalesJournal, TheErrorFileIsOfferedAndErasedEitherWay) {
  parameters("[JURNAL_VINZARI]\r\nLISTA_ERR = \"DA\"\r\n");
  badRow();
  // Both answers must leave no file behind. The second run has to report one error again, so
  // neither the count nor the file may carry over from the first.
  for (bool yes : {false, true}) {
    listErrors = yes;
    asked.clear();
    ASSERT_TRUE(journal("1"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Nr.erori in jurnal vinzari:   1 Listati erorile ? [DN]");
    if (yes) {
      EXPECT_NE(printed.find("ERORI"), std::string::npos) << printed;
      EXPECT_NE(printed.find("lotul:ARTXX pozitia TVA XX  eronata"), std::string::npos);
    }
    EXPECT_TRUE(errorFiles().empty());
  }
  // With the error file in use the same errors must not also appear as messages.
  EXPECT_TRUE(ws->messages.empty());
  // Esc in the list dialog: nothing left behind either.
  answer = false;
  EXPECT_FALSE(journal("1"));
  EXPECT_TRUE(errorFiles().empty());
}

TEST_F(SalesJournal, ItsErrorAndEndStepsAreFormulaFunctions) {
  // FAC_JURERR counts in ERR_NR; with LISTA_ERR "D" the texts are the lines
  // of the station's error file, otherwise messages.
  ws->rt.setVar("X_LISTA_ERR", Value::chr("DA"));
  ASSERT_TRUE(eval("FAC_JURERR('FACT 240001 TVA/doc: 1.00')").logical());
  ASSERT_TRUE(eval("FAC_JURERR('FACT 240002 total doc: 2.00')").logical());
  EXPECT_EQ(ws->rt.getVar("ERR_NR").num(), 2);
  ASSERT_EQ(errorFiles().size(), 1u);
  const std::string file = entity::tempFolder(ws->rt) + errorFiles()[0];
  std::string lines;
  ASSERT_TRUE(readWholeFile(Env::posix(), file, &lines).ok());
  EXPECT_EQ(lines, "FACT 240001 TVA/doc: 1.00\r\nFACT 240002 total doc: 2.00\r\n");
  // No journal runs here to erase the file, so the test does it; otherwise the check below, that
  // "NU" writes none, would find this one.
  ASSERT_TRUE(Env::posix().remove(file).ok());
  EXPECT_TRUE(ws->messages.empty());
  ws->rt.setVar("X_LISTA_ERR", Value::chr("NU"));
  ASSERT_TRUE(eval("FAC_JURERR('FACT 240003 fara rinduri')").logical());
  EXPECT_TRUE(ws->heard("FACT 240003 fara rinduri"));
  // The count goes on from 2 to 3, as it does not depend on where the text goes.
  EXPECT_EQ(ws->rt.getVar("ERR_NR").num(), 3);
  EXPECT_TRUE(errorFiles().empty());
  // FAC_JURSF: the walk by date ends on the first document after LUNA_SF,
  // or at the end of fac; without LUNA_SF the working month's period holds.
  table::Table& fac = ws->t("fac");
  // Order 2 is the one by date, which the seek below needs with its yyyymmdd keys.
  ASSERT_TRUE(fac.setOrder(2).ok());
  // The soft seek stops on the next later document when the day itself has none, then FAC_JURSF
  // judges the record reached.
  auto endsOn = [&](const char* day) {
    EXPECT_TRUE(fac.seek(Value::chr(day), table::SeekMode::Soft).ok());
    return eval("FAC_JURSF()").logical();
  };
  EXPECT_FALSE(endsOn("20240524"));
  EXPECT_TRUE(endsOn("20240601"));
  // The same document of June that ended the walk for May is now inside the period, so only
  // LUNA_SF can have changed the answer.
  ws->rt.setVar("LUNA_SF", Value::chr("2024.06"));
  EXPECT_FALSE(endsOn("20240601"));
  (void)fac.goBottom();
  (void)fac.skip(1);
  EXPECT_TRUE(eval("FAC_JURSF()").logical());
}

TEST_F(SalesJournal, TheListOfInvoicesMatchesItsGoldenFile) {
  entity::BrowseList c = list(2);
  // Built the same way as in FAC_PRINT, so the golden file holds for the menu's list too.
  output::PrintJob job = output::newPrint(invoiceListJob(c));
  job.atEnd = [&c] { return c.table.eof(); };
  ASSERT_TRUE(c.print(job));
  same("invoice_list.lst");
}

}  // namespace
}  // namespace qv::invoicing
