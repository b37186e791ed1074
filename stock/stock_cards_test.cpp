// Tests of the stock cards' extractions: the rows of a card (opening from
// what came before the period, entries, exits, the total), the dropped
// empty card and its log line, the weighted average of a card, the
// mismatch lines, a missing receipt, the per-lot cards.
#include <gtest/gtest.h>

#include <algorithm>

#include "stock/stock_cards_testkit.h"

namespace qv::stock::testing {
namespace {

using Rows = std::vector<std::string>;

// February's 3 received less 1 sold must open the card with 2.000 worth 20.00. With the 4 of March
// the total is 6.000 in and 1.500 out, and the average price is 45.00 / 4.5 = 10.00.
TEST_F(StockCards, OpeningRowNetsWhatCameBeforeThePeriod) {
  receipt("900001", ymd(2024, 2, 10));
  lot("900001", "ART1", "01", 3, 10.00);
  document("000001", ymd(2024, 2, 20));
  line("000001", "ART1", "01", "900001", 1, 10.00);
  // An entry and a sale in the month, a later receipt only opens its card.
  receipt("900002", ymd(2024, 3, 5));
  lot("900002", "ART1", "01", 4, 10.00);
  document("000002", ymd(2024, 3, 7));
  line("000002", "ART1", "01", "900002", 1.5, 10.00);
  // Dated after the period, so ART2 has neither an opening nor a movement in March.
  receipt("900003", ymd(2024, 4, 2));
  lot("900003", "ART2", "01", 9, 3.00);

  const Extraction x = extractByAccount(ws->rt, march());
  ASSERT_TRUE(x.done) << x.error;
  EXPECT_EQ(lotfRows("ART1"), (Rows{"B3+|STOCP|||2.000|0.000|20.00|0.00|10.00|0.00|",
                                    "C1+|NIRC|900002|N|4.000|0.000|40.00|0.00|10.00|0.00|",
                                    "C1-|FACT|000002|N|0.000|1.500|0.00|15.00|10.00|0.00|",
                                    "D2 |TSUME|||6.000|1.500|60.00|15.00|10.00|10.00|"}));
  // A card of a later receipt only: nothing in it, no value: dropped.
  EXPECT_TRUE(lotfRows("ART2").empty());
  // The keys: card, grouping letters, date, kind, "X" without criteria.
  const std::vector<CardRow> rows = readCards(ws->rt);
  // Found by item, not taken by position, so the check does not depend on which card comes first.
  auto first = std::find_if(rows.begin(), rows.end(),
                            [](const CardRow& r) { return trimBlanks(r.codmat) == "ART1"; });
  ASSERT_NE(first, rows.end());
  EXPECT_EQ(first->cheie.size(), 64u);
  // After the 48 characters of the card come the grouping letters "DDD ", the date, the kind "B3+"
  // and "X". The opening is dated 29 February, the day before the period, and so sorts ahead of
  // March.
  EXPECT_EQ(first->cheie.substr(48), "DDD 20240229B3+X");
  // Account, warehouse, group and item, padded to 11, 4, 6 and 15 characters.
  EXPECT_EQ(first->cheie.substr(0, 36), "371        01  MARF  ART1           ");
}

// Both lots are sold out, but at a price other than their own, so a value remains with no
// quantity: 10.05 - 10.00 = 0.05 is dropped, 10.11 - 10.00 = 0.11 is kept. The tolerance lies
// between the two.
TEST_F(StockCards, AnEmptyCardGoesUnderTheTolerance) {
  struct Case {
    double price;
    bool kept;
  };
  for (const Case c : {Case{10.05, false}, Case{10.11, true}}) {
    // Each price starts from new tables; rows of the first case would otherwise add to the second
    // card.
    fresh();
    station();
    receipt("900001", ymd(2024, 2, 10));
    lot("900001", "ART1", "01", 1, c.price);
    document("000001", ymd(2024, 2, 20));
    line("000001", "ART1", "01", "900001", 1, 10.00);
    const Extraction x = extractByAccount(ws->rt, march());
    ASSERT_TRUE(x.done) << x.error;
    // The kept card has an opening and a total, and nothing between them as both movements fall in
    // February.
    EXPECT_EQ(lotfRows("ART1").size(), c.kept ? 2u : 0u) << c.price;
    bool logged = false;
    for (const std::string& l : x.lines)
      if (l.find("Sters fisa fara stoc: Cod: ART1") == 0) {
        logged = true;
        // " Sold: 0.05" is 11 characters long, so the line must end with the value left over.
        EXPECT_EQ(l.substr(l.size() - 11), " Sold: 0.05");
      }
    EXPECT_EQ(logged, !c.kept) << c.price;
    // The price mismatch of the exit against its lot is logged in pairs.
    EXPECT_TRUE(x.showLog);
    // The lines checked so far were in memory; from here on it is the log file itself, read back
    // whole.
    std::string log;
    ASSERT_TRUE(readWholeFile(Env::posix(), x.log, &log).ok());
    // The exit's side of the pair, with the price it was sold at, 10.00, written to three
    // decimals.
    EXPECT_NE(
        log.find("Lotul de iesire:  000001 ART1            01   900001 --> PU Cont=      10.000"),
        std::string::npos);
    EXPECT_NE(log.find("Extragere fise de magazie\r\nSocietatea:      "), std::string::npos);
    EXPECT_NE(log.find("CRITERII DE SELECTARE: Perioada: 2024.03.01 - 2024.03.31"),
              std::string::npos);
    EXPECT_NE(log.find("\r\nTerminat extragere fise de magazie\r\n"), std::string::npos);
  }
}

// The total's last price leaves the transfer out: (50 + 70 - 25) / (10 + 10 - 5) = 95 / 15 = 6.33.
// With the transfer's 5 pieces left in, it would be 120 / 20 = 6.00.
TEST_F(StockCards, MonthlyAverageLeavesTransfersOut) {
  cardSettings("CRIT_CMPL = .T.");
  receipt("900001", ymd(2024, 2, 10));
  lot("900001", "ART1", "01", 10, 5.00);
  receipt("900002", ymd(2024, 3, 5));
  lot("900002", "ART1", "01", 10, 7.00);
  // The type "G" is what marks the exit's row with "D" as a transfer; the sale's row has "N".
  document("000001", ymd(2024, 3, 8), "G");  // to another warehouse
  line("000001", "ART1", "01", "900001", 5, 5.00);
  document("000002", ymd(2024, 3, 9));
  line("000002", "ART1", "01", "900002", 5, 7.00);
  const Extraction x = extractByAccount(ws->rt, march());
  ASSERT_TRUE(x.done) << x.error;
  // The extraction alone leaves the sale at its own 7.00; replacing it by the average is the
  // costing's work.
  EXPECT_EQ(lotfRows("ART1"), (Rows{"B3+|STOCP|||10.000|0.000|50.00|0.00|5.00|0.00|CMPL",
                                    "C1+|NIRC|900002|N|10.000|0.000|70.00|0.00|7.00|0.00|CMPL",
                                    "C1-|FACT|000001|D|0.000|5.000|0.00|25.00|5.00|0.00|CMPL",
                                    "C1-|FACT|000002|N|0.000|5.000|0.00|35.00|7.00|0.00|CMPL",
                                    "D2 |TSUME|||20.000|10.000|120.00|60.00|6.00|6.33|CMPL"}));
  // The lots now say how they are costed; no price mismatch on such cards.
  table::Table& lots = ws->t("lotm");
  (void)lots.setOrder(1);
  // The key is the receipt's 6 characters, the item padded to 15 and the warehouse padded to 4.
  ASSERT_TRUE(lots.seek(Value::chr("900002ART1           01  "), table::SeekMode::Exact).ok());
  ASSERT_TRUE(lots.found());
  EXPECT_EQ(lots.get(lots.fieldPos("METSTOC")).str(), "CMPL");
  EXPECT_FALSE(x.showLog);
}

// Each failure must empty the cards, so that half an extraction is not taken for a whole one. The
// missing pieces are supplied one by one, and each run gets as far as the next.
TEST_F(StockCards, MissingReceiptOrDocumentEmptiesTheCards) {
  receipt("900001", ymd(2024, 3, 2));
  lot("900001", "ART1", "01", 3, 10.00);
  // A good run first, so that there are cards to lose when the next one fails.
  ASSERT_TRUE(extractByAccount(ws->rt, march()).done);
  ASSERT_FALSE(readCards(ws->rt).empty());
  lot("900009", "ART1", "01", 3, 10.00);  // its receipt never existed
  Extraction x = extractByAccount(ws->rt, march());
  EXPECT_FALSE(x.done);
  EXPECT_EQ(x.error, "Receptie:900009 absenta !");
  EXPECT_TRUE(readCards(ws->rt).empty());
  // With the receipt in place the run gets past the lots and stops at the exit line, whose
  // document 000077 does not exist yet.
  receipt("900009", ymd(2024, 3, 3));
  line("000077", "ART1", "01", "900001", 1, 10.00);
  x = extractByAccount(ws->rt, march());
  EXPECT_EQ(x.error, "Doc.iesire:FACT 000077 absent !");
  EXPECT_TRUE(readCards(ws->rt).empty());
  // Esc abandons either extraction the same way.
  document("000077", ymd(2024, 3, 4));
  // Fills the cards again before Esc is tried, otherwise finding them empty would prove nothing.
  ASSERT_TRUE(extractByAccount(ws->rt, march()).done);
  // Answers yes at the first poll, as if Esc were held down from the start.
  const EscapePoll esc = [] { return true; };
  x = extractByAccount(ws->rt, march(), esc);
  EXPECT_EQ(x.error, "ESC apasat => Abandon");
  EXPECT_TRUE(readCards(ws->rt).empty());
  // The second argument is the grouping code, the third the record numbers of the lots.
  x = extractByLot(ws->rt, "G L", {1}, esc);
  EXPECT_FALSE(x.done);
  EXPECT_EQ(x.error, "ESC apasat => Abandon");
  EXPECT_TRUE(readCards(ws->rt).empty());
  EXPECT_TRUE(ws->logged("Extragere fise de magazie"));
}

TEST_F(StockCards, SelectionPrefixesAndGroupingLetters) {
  receipt("900001", ymd(2024, 3, 2));
  lot("900001", "ART1", "01", 3, 10.00);
  // Differs from the first lot in warehouse, group and account as well as in item.
  lot("900001", "ART2", "02", 2, 4.00, 0, "ALTE", "372");
  receipt("900002", ymd(2024, 3, 4));
  lot("900002", "ART1", "01", 1, 12.00);
  // 'P' splits the cards of an item by price, so the lots at 10.00 and 12.00 do not share one.
  CardCriteria c = march('P');
  c.warehouse = "01";
  const Extraction x = extractByAccount(ws->rt, c);
  ASSERT_TRUE(x.done) << x.error;
  // Per price: two cards of ART1; ART2 is outside the warehouse.
  EXPECT_EQ(lotfRows("ART1"), (Rows{"B3+|STOCP|||0.000|0.000|0.00|0.00|10.00|0.00|",
                                    "C1+|NIRC|900001|N|3.000|0.000|30.00|0.00|10.00|0.00|",
                                    "D2 |TSUME|||3.000|0.000|30.00|0.00|10.00|10.00|",
                                    "B3+|STOCP|||0.000|0.000|0.00|0.00|12.00|0.00|",
                                    "C1+|NIRC|900002|N|1.000|0.000|12.00|0.00|12.00|0.00|",
                                    "D2 |TSUME|||1.000|0.000|12.00|0.00|12.00|12.00|"}));
  EXPECT_TRUE(lotfRows("ART2").empty());
  // The period and the grouping are read back from the cards themselves; the form proposes them at
  // the next extraction.
  const CardPeriod p = periodOfCards(ws->rt);
  EXPECT_EQ(p.start, ymd(2024, 3, 1));
  EXPECT_EQ(p.end, ymd(2024, 3, 31));
  EXPECT_EQ(p.letters, "DDDP");
  // The warehouse "01" was a criterion, and the monthly costing refuses cards extracted with one.
  EXPECT_FALSE(p.noCriteria);
}

TEST_F(StockCards, PerLotCardsHoldTheLotAndItsExits) {
  receipt("900001", ymd(2024, 3, 2));
  lot("900001", "ART1", "01", 3, 10.00);
  document("000001", ymd(2024, 3, 7));
  line("000001", "ART1", "01", "900001", 1, 10.00);
  document("000002", ymd(2024, 3, 8), "C", "VZ", "   ");  // not validated: left out
  line("000002", "ART1", "01", "900001", 1, 10.00);
  table::Table& lots = ws->t("lotm");
  // extractByLot takes record numbers, as the selection window returns them, so they are gathered
  // from the table here.
  std::vector<std::uint32_t> chosen;
  for ((void)lots.goTop(); !lots.eof(); (void)lots.skip(1))
    if (trimBlanks(lots.get(lots.fieldPos("CODMAT")).str()) == "ART1")
      chosen.push_back(lots.recNo());
  const Extraction x = extractByLot(ws->rt, "G L", chosen);
  ASSERT_TRUE(x.done) << x.error;
  EXPECT_EQ(lotfRows("ART1"), (Rows{"C1+|NIRC|900001||3.000|0.000|0.00|0.00|10.00|0.00|",
                                    "C1-|FACT|000001||0.000|1.000|0.00|0.00|10.00|0.00|"}));
}

TEST_F(StockCards, RowValuesAndThePeriodForFormulas) {
  receipt("900001", ymd(2024, 3, 2));
  lot("900001", "ART1", "01", 3, 10.00);
  ASSERT_TRUE(extractByAccount(ws->rt, march()).done);
  // Set to 0 so that the 1 found afterwards must come from the formula, which gets the variable by
  // reference and reports that the period is a single month.
  ws->rt.setVar("NLUNA", Value::num(0));
  EXPECT_EQ(ws->rt.eval("LOTF_PER(@NLUNA)").str(), "martie 2024");
  EXPECT_EQ(ws->rt.getVar("NLUNA").num(), 1);
  // Whole months of one year are joined under a single year.
  EXPECT_EQ(periodText(ymd(2024, 1, 1), ymd(2024, 3, 31)), "ianuarie-martie 2024");
  // Starts as true, so the false expected below has to be written by periodText. A period ending
  // on the 15th is not a month and is shown as two dates.
  bool one = true;
  EXPECT_NE(periodText(ymd(2024, 3, 1), ymd(2024, 3, 15), &one).find(" - "), std::string::npos);
  EXPECT_FALSE(one);
  // A value-only correction of an "MVI" journal: no quantity, the price out.
  CardRow exit, mvi;
  // cardKey ends after the grouping letters; the date and the kind are added by hand to make a
  // whole row key.
  exit.cheie = cardKey(Grouping{}, "371", "01", "MARF", "ART1", 0, "") + "20240305C1- ";
  exit.tip = kExit;
  exit.nrjur = "VZ";
  exit.cante = 1.5;
  exit.pustoc = 10.01;
  mvi = exit;
  mvi.cheie = cardKey(Grouping{}, "371", "01", "MARF", "ART1", 0, "") + "20240306C1- ";
  mvi.nrjur = "MVI01";
  // No quantity, so quantity times price would give 0; the value of such a row has to come from
  // the price alone.
  mvi.cante = 0;
  mvi.pustoc = 12.34;
  ASSERT_TRUE(writeCards(ws->rt, {exit, mvi}));
  table::Table& f = ws->t("lotf");
  ASSERT_TRUE(f.goTop().ok());
  // 1.5 x 10.01 = 15.015, rounded to 15.02. The row is an exit, so its entry value is 0.
  EXPECT_EQ(ws->rt.eval("LOTF_VALE()").num(), 15.02);
  EXPECT_EQ(ws->rt.eval("LOTF_VALI()").num(), 0);
  ASSERT_TRUE(f.skip(1).ok());
  // The journal begins with "MVI" and the quantity is 0: the price itself comes out, with the sign
  // turned.
  EXPECT_EQ(ws->rt.eval("LOTF_VALE()").num(), -12.34);
  // The card's part of the key with the grouping letters, 48 + 4 characters, without date and
  // kind.
  EXPECT_EQ(ws->rt.eval("LOTF_CHEIE()").str(), mvi.cheie.substr(0, 52));
}

// Writes two rows with writeCards, then puts every field again through put() and compares the
// whole records, so a difference in padding, rounding or sign shows as a different byte.
TEST_F(StockCards, WrittenRowsHoldWhatEachFieldPutStores) {
  // Rows laid out whole must store what put() of every field stores: texts
  // cut or padded, numbers rounded (negative zero, halves, big), dates and
  // the empty date.
  CardRow a, b;
  // 70 characters against the 64 of the field: the excess must be cut and not run into the next
  // field.
  a.cheie = std::string(70, 'K');  // longer than CHEIE
  a.extrasla = stampNow();
  a.cont = "371";
  a.codmat = "ART1";
  a.obs = std::string(25, 'o');  // longer than OBS
  a.tip = kOpening;
  // Must be stored as put() stores it, whatever that does with the sign of a zero.
  a.canti = -0.0;
  // Lies halfway at the third decimal, as -5.005 and 0.125 below do at the second: the places
  // where two ways of rounding would part.
  a.cante = 1234.5675;
  a.vali = -5.005;
  a.vale = 9999999.99;
  a.pustoc = 0.125;
  a.pumed = 1.0 / 3;
  // The second row differs where the first leaves a case open: a short key to pad, a date filled
  // in, plain zeros.
  b = a;
  b.cheie = "L";
  b.datadoc = ymd(2024, 3, 31);
  b.tip = kTotal;
  b.canti = b.cante = 0;
  ASSERT_TRUE(openCards(ws->rt));
  ASSERT_TRUE(writeCards(ws->rt, {a, b}));
  table::Table& f = ws->t("lotf");
  ASSERT_EQ(f.lastRec(), 2u);
  for (const CardRow* r : {&a, &b}) {
    ASSERT_TRUE(f.goTo(r == &a ? 1 : 2).ok());
    // Copied before the puts, which write over the same record.
    const std::vector<char> laid = f.rawRecord();
    const std::vector<std::pair<const char*, Value>> puts = {
        {"CHEIE", Value::chr(r->cheie)},   {"EXTRASLA", Value::chr(r->extrasla)},
        {"CONT", Value::chr(r->cont)},     {"GEST", Value::chr(r->gest)},
        {"GRUPA", Value::chr(r->grupa)},   {"CODMAT", Value::chr(r->codmat)},
        {"NRTRAN", Value::chr(r->nrtran)}, {"METSTOC", Value::chr(r->metstoc)},
        {"NRJUR", Value::chr(r->nrjur)},   {"CODDOC", Value::chr(r->coddoc)},
        {"NRDOC", Value::chr(r->nrdoc)},   {"DATADOC", Value::date(r->datadoc)},
        {"TRSF", Value::chr(r->trsf)},     {"CANTI", Value::num(r->canti)},
        {"CANTE", Value::num(r->cante)},   {"VALI", Value::num(r->vali)},
        {"VALE", Value::num(r->vale)},     {"PUSTOC", Value::num(r->pustoc)},
        {"PUMED", Value::num(r->pumed)},   {"TIP", Value::chr(r->tip)},
        {"OBS", Value::chr(r->obs)}};
    for (const auto& [name, v] : puts) ASSERT_TRUE(f.put(f.fieldPos(name), v).ok()) << name;
    // The records are compared whole, so bytes outside the fields listed would show a difference
    // too.
    EXPECT_EQ(std::string(laid.begin(), laid.end()),
              std::string(f.rawRecord().begin(), f.rawRecord().end()));
  }
  EXPECT_TRUE(emptyCards(ws->rt));
}

}  // namespace
}  // namespace qv::stock::testing
