// Tests of the monthly weighted-average costing: the worked example (card,
// exit line and document), "MVI" documents, the refusals, a document
// validated after the extraction, fixed-price cards, a second run.
#include <gtest/gtest.h>

#include "stock/costing.h"
#include "stock/stock_cards_testkit.h"

namespace qv::stock::testing {
namespace {

using Rows = std::vector<std::string>;

// Runs the monthly costing over small sets of receipts, lots and exit documents and checks what it
// leaves in the cards, the exit lines and their headers. The usual path is to enter the data,
// extract the cards with extractByAccount and then call cost(), which takes its period from
// costingRefusal. Averages need CRIT_CMPL set to .T. before the costing; without it the prices
// stay as entered. The results are read back from the tables of the shared station ws, by fieldOf
// for documents and lotfRows for cards.
class Costings : public StockCards {
 protected:
  // Opening 10 at 5.00, an entry of 10 at 7.00, a transfer of 5 at 5.00 and
  // a sale of 5 (from the entry's lot, at its 7.00) in journal `journal`.
  void example(const char* journal = "VZ") {
    receipt("900001", ymd(2024, 2, 10));
    lot("900001", "ART1", "01", 10, 5.00);
    receipt("900002", ymd(2024, 3, 5));
    lot("900002", "ART1", "01", 10, 7.00);
    document("000001", ymd(2024, 3, 8), "G");
    line("000001", "ART1", "01", "900001", 5, 5.00);
    document("000002", ymd(2024, 3, 9), "C", journal);
    line("000002", "ART1", "01", "900002", 5, 7.00);
  }
  Costing cost() {
    CardPeriod p;
    // costingRefusal both judges the cards and fills p, so it has to run before costMonthly.
    // EXPECT is used because ASSERT cannot leave a function that returns a value.
    EXPECT_EQ(costingRefusal(ws->rt, &p), CostingStop::None);
    return costMonthly(ws->rt, p);
  }
  // A field of the line or document of number nr.
  double fieldOf(const char* alias, const std::string& nr, const char* field) {
    // Reads the first record with that number, which is enough for documents of one line. A
    // missing document gives -1, so it fails the comparison instead of passing for a zero.
    table::Table& t = ws->t(alias);
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
      if (t.get(t.fieldPos("NRFAC")).str() == nr) return t.get(t.fieldPos(field)).num();
    return -1;
  }
};

TEST_F(Costings, TheSaleTakesTheAverageTheTransferKeepsItsPrice) {
  cardSettings("CRIT_CMPL = .T.");
  example();
  ASSERT_TRUE(extractByAccount(ws->rt, march()).done);
  const Costing c = cost();
  ASSERT_TRUE(c.done) << c.error;
  // The transfer leaves first at its own 5.00, so the average is (50 + 70 - 25) / (10 + 10 - 5) =
  // 6.33. The sale then takes 5 x 6.33 = 31.65 instead of 35.00, and the total row has 25.00 +
  // 31.65 = 56.65 going out.
  EXPECT_EQ(lotfRows("ART1"), (Rows{"B3+|STOCP|||10.000|0.000|50.00|0.00|5.00|0.00|CMPL",
                                    "C1+|NIRC|900002|N|10.000|0.000|70.00|0.00|7.00|0.00|CMPL",
                                    "C1-|FACT|000001|D|0.000|5.000|0.00|25.00|5.00|0.00|CMPL",
                                    "C1-|FACT|000002|N|0.000|5.000|0.00|31.65|6.33|0.00|CMPL",
                                    "D2 |TSUME|||20.000|10.000|120.00|56.65|6.33|6.33|CMPL"}));
  EXPECT_EQ(fieldOf("facr", "000002", "PUCONT"), 6.33);
  EXPECT_EQ(fieldOf("fac", "000002", "VALINR"), 31.65);
  EXPECT_EQ(fieldOf("facr", "000002", "PULIV"), 0);  // not an "MVI" journal
  EXPECT_EQ(fieldOf("facr", "000001", "PUCONT"), 5.00);
  // The transfer's header gets no value; the one line and one document counted below are the
  // sale's.
  EXPECT_EQ(fieldOf("fac", "000001", "VALINR"), 0);
  EXPECT_EQ(fieldOf("facr", "000002", "NB_UPD"), 1);
  EXPECT_EQ(c.linesWritten, 1u);
  EXPECT_EQ(c.documentsWritten, 1u);
  EXPECT_TRUE(ws->logged("Calcul C.M.P. lunar"));
}

TEST_F(Costings, MviDocumentsTakeTheAverageAsEveryPrice) {
  cardSettings("CRIT_CMPL = .T.");
  // The journal is the only difference from the test before, where PULIV stayed 0.
  example("MVI01");
  ASSERT_TRUE(extractByAccount(ws->rt, march()).done);
  ASSERT_TRUE(cost().done);
  for (const char* f : {"PUCONT", "PULIV", "PUVIN"})
    EXPECT_EQ(fieldOf("facr", "000002", f), 6.33) << f;
  for (const char* f : {"VALINR", "VALINC", "VALLIV", "VALVIN"})
    EXPECT_EQ(fieldOf("fac", "000002", f), 31.65) << f;
}

TEST_F(Costings, RefusalsOfCardsThatCannotBeCosted) {
  example();
  CardPeriod p;
  // The cards are open but nothing has been extracted into them, which is the Empty case.
  ASSERT_TRUE(openCards(ws->rt));
  EXPECT_EQ(costingRefusal(ws->rt, &p), CostingStop::Empty);
  EXPECT_EQ(costingRefusalText(CostingStop::Empty), "Fisa este vida !");
  struct Case {
    CardCriteria c;
    CostingStop stop;
    const char* text;
  };
  CardCriteria byPrice = march('P'), filtered = march(), half = march(), archived = march();
  filtered.group = "MA";
  half.end = ymd(2024, 3, 15);
  // February 2024 is a whole month of 29 days, so only the archive date stands against it.
  archived.start = ymd(2024, 2, 1);
  archived.end = ymd(2024, 2, 29);
  for (const Case& k :
       {Case{byPrice, CostingStop::Grouped, ""},
        Case{filtered, CostingStop::Criteria,
             "Pentru calcul C.M.P. lunar extrageti fisa fara crirerii de selectie !"},
        Case{half, CostingStop::NotAMonth, "Perioada nu este o luna !"},
        Case{archived, CostingStop::Archived,
             "Data inceput perioada <= data arhiva. C.M.P. lunar nu poate fi calculat !"},
        Case{march(), CostingStop::None, ""}}) {
    // Each case extracts anew, because the refusal is judged on the cards as last extracted. The
    // acceptable month comes last and must clear the earlier stops.
    ASSERT_TRUE(extractByAccount(ws->rt, k.c).done);
    EXPECT_EQ(costingRefusal(ws->rt, &p), k.stop) << k.text;
    EXPECT_EQ(costingRefusalText(k.stop), k.text);
  }
}

TEST_F(Costings, ADocumentValidatedSinceTheExtractionIsCostedToo) {
  cardSettings("CRIT_CMPL = .T.");
  example();
  ASSERT_TRUE(extractByAccount(ws->rt, march()).done);
  // Entered after the extraction, so the cards lack this exit when the costing begins.
  document("000003", ymd(2024, 3, 20));
  line("000003", "ART1", "01", "900001", 2, 5.00);
  const Costing c = cost();
  ASSERT_TRUE(c.done) << c.error;
  // The average now counts the third exit's lot: (120 - 25) / (20 - 5).
  EXPECT_EQ(fieldOf("facr", "000003", "PUCONT"), 6.33);
  EXPECT_EQ(fieldOf("fac", "000003", "VALINR"), 12.66);
}

TEST_F(Costings, TheCardsAreCostedInPlaceUnlessLotfHoldsOtherCards) {
  cardSettings("CRIT_CMPL = .T.");
  example();
  ASSERT_TRUE(extractByAccount(ws->rt, march()).done);
  ASSERT_TRUE(openCards(ws->rt));
  // A stamp no extraction writes, so a rewrite would show.
  const std::string stamp = "19991231" + std::string(10, '-');
  table::Table& lotf = ws->t("lotf");
  for ((void)lotf.goTop(); !lotf.eof(); (void)lotf.skip(1))
    ASSERT_TRUE(lotf.put(lotf.fieldPos("EXTRASLA"), Value::chr(stamp)).ok());
  ASSERT_TRUE(lotf.flush().ok());
  const std::vector<CardRow> extracted = readCards(ws->rt);
  ASSERT_FALSE(extracted.empty());
  // The same cards: the records keep their places, keys and stamp.
  ASSERT_TRUE(cost().done);
  std::vector<CardRow> costed = readCards(ws->rt);
  ASSERT_EQ(costed.size(), extracted.size());
  for (std::size_t i = 0; i < costed.size(); ++i) {
    EXPECT_EQ(costed[i].cheie, extracted[i].cheie);
    EXPECT_EQ(costed[i].extrasla, stamp);
  }
  // Row 3 is the sale. Its averaged price shows that the stamp survived a costing that did write.
  EXPECT_EQ(rowsOf(costed, "ART1")[3], "C1-|FACT|000002|N|0.000|5.000|0.00|31.65|6.33|0.00|CMPL");
  EXPECT_TRUE(ws->t("lotf").verifyIndexes().ok());
  // A document validated since: other cards, written whole and indexed.
  document("000003", ymd(2024, 3, 20));
  line("000003", "ART1", "01", "900001", 2, 5.00);
  ASSERT_TRUE(cost().done);
  // The new exit adds 2 x 6.33 = 12.66, so 12 go out for 25.00 + 31.65 + 12.66 = 69.31. The
  // average stays 6.33 because the sales leave at it and do not enter its sum.
  EXPECT_EQ(lotfRows("ART1"), (Rows{"B3+|STOCP|||10.000|0.000|50.00|0.00|5.00|0.00|CMPL",
                                    "C1+|NIRC|900002|N|10.000|0.000|70.00|0.00|7.00|0.00|CMPL",
                                    "C1-|FACT|000001|D|0.000|5.000|0.00|25.00|5.00|0.00|CMPL",
                                    "C1-|FACT|000002|N|0.000|5.000|0.00|31.65|6.33|0.00|CMPL",
                                    "C1-|FACT|000003|N|0.000|2.000|0.00|12.66|6.33|0.00|CMPL",
                                    "D2 |TSUME|||20.000|12.000|120.00|69.31|6.33|6.33|CMPL"}));
  EXPECT_TRUE(ws->t("lotf").verifyIndexes().ok());
}

TEST_F(Costings, FixedPriceCardsAndASecondRunChangeNothing) {
  example();  // CRIT_CMPL stays .F.
  ASSERT_TRUE(extractByAccount(ws->rt, march()).done);
  // Whole records are compared, so a change in a field the counts do not cover shows too.
  const std::string fac = records("FAC.DBF"), facr = records("FACR.DBF");
  Costing c = cost();
  ASSERT_TRUE(c.done) << c.error;
  EXPECT_EQ(c.linesWritten + c.documentsWritten, 0u);
  EXPECT_EQ(records("FAC.DBF"), fac);
  EXPECT_EQ(records("FACR.DBF"), facr);

  // The setting changes after the extraction, and the costing follows it without a new one.
  cardSettings("CRIT_CMPL = .T.");
  ASSERT_TRUE(cost().done);
  const std::string once[3] = {records("FAC.DBF"), records("FACR.DBF"), records("LOTM.DBF")};
  // Without this check the comparisons below would also pass if the first averaged run had written
  // nothing.
  EXPECT_NE(once[1], facr);
  c = cost();
  ASSERT_TRUE(c.done) << c.error;
  // The line already holds 6.33 and the header 31.65, so the second run has nothing to write.
  EXPECT_EQ(c.linesWritten + c.documentsWritten, 0u);
  EXPECT_EQ(records("FAC.DBF"), once[0]);
  EXPECT_EQ(records("FACR.DBF"), once[1]);
  EXPECT_EQ(records("LOTM.DBF"), once[2]);
}

}  // namespace
}  // namespace qv::stock::testing
