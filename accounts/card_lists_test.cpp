// Tests of the card lists: the penalty list of June 2024 at 0.10 %/day, the
// balance and age lists, the documents list and the cards with their
// running balances as golden files, and a broken row sequence.
#include "accounts/card_lists.h"

#include <gtest/gtest.h>

#include "accounts/card_row_lists.h"
#include "accounts/cards_testkit.h"

namespace qv::accounts::testing {
namespace {

TEST_F(Cards, PenaltyList) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 1), .val = 1000, .due = ymd(2024, 6, 10)});
  cash({.nrfac = "000001", .day = ymd(2024, 6, 20), .lei = 400});
  invoice({.nr = "000002",
           .day = ymd(2024, 5, 10),
           .val = 500,
           .partner = "0002",
           .due = ymd(2024, 5, 25)});
  invoice({.nr = "000003",
           .day = ymd(2024, 6, 2),
           .val = 300,
           .partner = "0002",
           .due = ymd(2024, 6, 30)});
  cash({.nrfac = "000003", .day = ymd(2024, 6, 12), .lei = 300});
  const Selection s = june('L');
  ASSERT_TRUE(extract(s, "  EF").done);
  PenaltyList l;
  l.levels = Levels::parse("  EF");
  l.run = {.percent = 0.10, .start = s.start, .when = s.end};
  l.selection = selectionText(s);
  const std::string text =
      printed(penaltyJob(ws->rt, l, readCards(ws->rt, Side::Customers)), ymd(2024, 7, 1));
  EXPECT_EQ(text, golden("penalties.lst", text));
  // 10 days on 1000.00, 10 on 600.00; 30 days on 500.00 from 31/05; none
  // on an invoice paid before its due date.
  EXPECT_NE(text.find(" Total: 000001-   Sold: 600.00"), std::string::npos);
  EXPECT_NE(text.find(" Total: 000002-   Sold: 500.00"), std::string::npos);
}

// The balance per invoice card and the age list per partner at the end of
// June: 500.00 due on 16/05 is 45 days late ("31 - 60"), 150.00 due on
// 25/06 5 days; the open bracket heads only its lower bound.
TEST_F(Cards, BalanceAndAgeLists) {
  invoice({.nr = "000001", .day = ymd(2024, 5, 2), .val = 700, .due = ymd(2024, 5, 16)});
  cash({.nrfac = "000001", .day = ymd(2024, 6, 10), .lei = 200});
  invoice({.nr = "000002", .day = ymd(2024, 6, 5), .val = 150, .due = ymd(2024, 6, 25)});
  invoice({.nr = "000003",
           .day = ymd(2024, 6, 6),
           .val = 90,
           .partner = "0002",
           .due = ymd(2024, 7, 15)});
  const Selection s = june('L');
  ASSERT_TRUE(extract(s, "  EF").done);
  BalanceList l;
  l.levels = Levels::parse("  EF");
  l.when = s.end;
  l.selection = selectionText(s);
  const std::vector<CardRow> rows = readCards(ws->rt, Side::Customers);
  const std::string balance = printed(balanceJob(ws->rt, l, rows), ymd(2024, 7, 1));
  EXPECT_EQ(balance, golden("balance.lst", balance));
  l.brackets = {{0, 30}, {31, 60}, {61, 99999}};
  const std::string age = printed(ageJob(ws->rt, l, rows), ymd(2024, 7, 1));
  EXPECT_EQ(age, golden("age.lst", age));
  EXPECT_NE(age.find("61 -"), std::string::npos);
  EXPECT_NE(age.find("din care restante:"), std::string::npos);
  EXPECT_EQ(age.find(noBrackets(Side::Customers)), std::string::npos);
  // Without the brackets' constant: said on the first title line, and no
  // age columns.
  l.brackets.clear();
  const std::string bare = printed(ageJob(ws->rt, l, rows), ymd(2024, 7, 1));
  const std::size_t note = bare.find("Constanta INT-NEINC lipseste");
  EXPECT_NE(note, std::string::npos) << bare;
  EXPECT_EQ(bare.find("din care restante:"), std::string::npos);
  EXPECT_NE(noBrackets(Side::Suppliers).find("INT-NEPLA"), std::string::npos);
  // A totals row that disagrees with its card: the structure error only.
  std::vector<CardRow> bad = rows;
  bad[2].valfac += 1;
  const std::string broken = printed(balanceJob(ws->rt, l, bad), ymd(2024, 7, 1));
  EXPECT_NE(broken.find(kStructureError), std::string::npos);
}

// The cards of June per partner and invoice: the running balance of each
// card row by row, each card closed by " Total: " and its label with its
// balance, the partner by its own, the grand total by all; an invoice card
// whose opening is all zero prints no opening row. The documents list of
// the same rows with its totals.
TEST_F(Cards, CardsWithRunningBalancesAndTheDocumentsList) {
  invoice({.nr = "000001", .day = ymd(2024, 5, 20), .val = 1000, .due = ymd(2024, 6, 5)});
  cash({.nrfac = "000001", .day = ymd(2024, 6, 10), .lei = 400});
  invoice({.nr = "000002", .day = ymd(2024, 6, 3), .val = 250, .due = ymd(2024, 6, 20)});
  cash({.nrfac = "000002", .day = ymd(2024, 6, 15), .lei = 250, .nrdoc = "C2"});
  invoice({.nr = "000003", .day = ymd(2024, 6, 6), .val = 90, .partner = "0002"});
  const Selection s = june('L');
  ASSERT_TRUE(extract(s, "  EF").done);
  const std::vector<CardRow> rows = readCards(ws->rt, Side::Customers);
  RowList l;
  l.levels = Levels::parse("  EF");
  l.selection = selectionText(s);
  const std::string cards = printed(cardsJob(ws->rt, l, rows), ymd(2024, 7, 1));
  EXPECT_EQ(cards, golden("cards.lst", cards));
  // Each card's closing balance, its partner's and the whole list's.
  for (const char* line :
       {" Total: F-0001 ALFA COM SRL/000001-", " Total: F-0001 ALFA COM SRL/000002-",
        " Total partener: F-0001", " Total: F-0002 BETA DISTRIBUTIE SRL/000003-", " TOTAL:"})
    EXPECT_NE(cards.find(line), std::string::npos) << line;
  auto balanceOn = [&cards](const std::string& label) {
    const std::size_t at = cards.find(label);
    const std::size_t end = cards.find('\r', at);
    const std::string line = cards.substr(at, end - at);
    return trimBlanks(line.substr(line.find_last_of(' ', line.find_last_not_of(" \r")) + 1));
  };
  EXPECT_EQ(balanceOn(" Total: F-0001 ALFA COM SRL/000001-"), "600.00");
  EXPECT_EQ(balanceOn(" Total: F-0001 ALFA COM SRL/000002-"), "0.00");
  EXPECT_EQ(balanceOn(" Total partener: F-0001"), "600.00");
  EXPECT_EQ(balanceOn(" TOTAL:"), "690.00");
  // 000002 opened in June: no opening row; 000001 opened in May: its own.
  EXPECT_EQ(cards.find("SOLDP 000002-"), std::string::npos);
  EXPECT_NE(cards.find("SOLDP 000001-"), std::string::npos);

  const std::string documents = printed(documentsJob(ws->rt, l, rows), ymd(2024, 7, 1));
  EXPECT_EQ(documents, golden("documents.lst", documents));
  EXPECT_NE(documents.find("Lista facturi clienti/incasari"), std::string::npos);
  EXPECT_EQ(documents.find("TSUME"), std::string::npos);  // no totals row printed
}

// The VAT cards carry the cards' title, with the VAT columns beside the
// lei ones.
TEST_F(Cards, TheVatCardsAreTitledAsTheCards) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 3), .val = 119, .vat = 19, .optva = "Iz"});
  const Selection s = june();
  ASSERT_TRUE(extract(s, "A  F").done);
  RowList l;
  l.levels = Levels::parse("A  F");
  l.vat = true;
  l.selection = selectionText(s);
  const std::string text =
      printed(cardsJob(ws->rt, l, readCards(ws->rt, Side::Customers)), ymd(2024, 7, 1));
  EXPECT_NE(text.find("Fise clienti"), std::string::npos) << text;
  EXPECT_EQ(text.find("Fise TVA"), std::string::npos) << text;
  EXPECT_NE(text.find("neexigibil"), std::string::npos) << text;
}

// A broken row sequence: every list prints the structure error alone.
TEST_F(Cards, ABrokenSequencePrintsTheStructureError) {
  CardRow r;
  r.tipinr = kCollection;
  PenaltyList l;
  l.levels = Levels::parse("  EF");
  l.run = {.percent = 0.10, .start = ymd(2024, 6, 1), .when = ymd(2024, 6, 30)};
  RowList rl;
  rl.levels = l.levels;
  for (const std::string& text : {printed(penaltyJob(ws->rt, l, {r}), ymd(2024, 7, 1)),
                                  printed(cardsJob(ws->rt, rl, {r}), ymd(2024, 7, 1)),
                                  printed(documentsJob(ws->rt, rl, {r}), ymd(2024, 7, 1))})
    EXPECT_NE(text.find(kStructureError), std::string::npos);
}

}  // namespace
}  // namespace qv::accounts::testing
