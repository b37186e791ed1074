// Tests of the customer cards' extraction: the rows of a card (opening from
// before the period, collections, totals, RS), the card that vanishes, the
// returns folded into their invoice, the collections in one pass by date
// against those read per invoice, the error list, Esc, and the totals'
// identity over a mixed fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "accounts/cards_testkit.h"
#include "core/by_name.h"
#include "platform/os/textfile.h"

namespace qv::accounts::testing {
namespace {

using Rows = std::vector<std::string>;

TEST_F(Cards, InvoiceBeforeThePeriodCollectedInIt) {
  invoice({});
  cash({});
  const Extraction x = extract(june('L'), "E   ");
  ASSERT_TRUE(x.done) << x.error;
  EXPECT_EQ(stored(), (Rows{"B3+|20240531|||1000.00|0.00|0.00|0.00|0.00|0.00|RS",
                            "C1-|20240610|000001|C1|0.00|400.00|0.00|0.00|0.00|0.00|RS",
                            "D2 |20240630|||1000.00|400.00|0.00|0.00|0.00|0.00|RS"}));
  // The row keeps the selection and the grouping; the key is the partner
  // name, the date and the kind.
  const std::vector<CardRow> rows = readCards(ws->rt, Side::Customers);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rtrimBlanks(rows[0].cheie), padRight("ALFA COM SRL", 30) + "20240531B3+");
  EXPECT_EQ(rows[0].tipdoc, "SOLDP");
  EXPECT_EQ(rows[2].tipdoc, "TSUME");
  EXPECT_EQ(rows[1].filtru, "2024060120240630" + std::string(30, ' ') + "L" + std::string(11, ' '));
  EXPECT_EQ(rows[1].grupare, "E    ");
  EXPECT_EQ(trimBlanks(rows[1].jurip), "MIC");
  EXPECT_EQ(trimBlanks(rows[0].denumire), "ALFA COM SRL");
  EXPECT_TRUE(ws->logged("Extragere fise clienti"));
}

// A collection dated after the period is on none of the period's cards,
// whichever pass reads it: by date (no selection) or per invoice (a
// selection), and dated by its document when the cards go by it ("D").
// Of the two collections each card takes exactly the one dated inside.
TEST_F(Cards, ACollectionDatedAfterThePeriodIsInNoCard) {
  invoice({});
  cash({.day = ymd(2024, 7, 2), .lei = 150, .docDay = ymd(2024, 6, 28)});
  cash({.day = ymd(2024, 6, 28), .lei = 150, .docDay = ymd(2024, 7, 2)});
  struct Case {
    char currency;
    bool byDocDate;
  } cases[] = {{' ', false}, {'L', false}, {' ', true}};
  for (const Case& c : cases) {
    Selection s = june(c.currency);
    s.byDocDate = c.byDocDate;
    const Extraction x = extract(s, "E   ");
    ASSERT_TRUE(x.done) << x.error;
    const Rows rows = stored();
    const std::string what =
        std::string("currency '") + c.currency + "', by document date " + (c.byDocDate ? "D" : "N");
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const std::string& r) { return r.starts_with("C1"); }),
              1)
        << what;
    ASSERT_FALSE(rows.empty()) << what;
    EXPECT_EQ(rows.back(), "D2 |20240630|||1000.00|150.00|0.00|0.00|0.00|0.00|RS") << what;
  }
}

// The collections read per invoice (a selection present) and in one pass
// by date (none) give the same cards.
TEST_F(Cards, CollectionsPerInvoiceOrByDateGiveTheSameCards) {
  invoice({.nr = "000001", .day = ymd(2024, 5, 20), .val = 1000});
  invoice({.nr = "000002", .day = ymd(2024, 6, 3), .val = 250, .partner = "0002"});
  invoice({.nr = "000003", .day = ymd(2024, 6, 5), .val = 80, .partner = "0002"});
  cash({.nrfac = "000002", .day = ymd(2024, 6, 12), .lei = 250});
  cash({.nrfac = "000001", .day = ymd(2024, 5, 25), .lei = 100});
  cash({.nrfac = "000001", .day = ymd(2024, 6, 10), .lei = 400});
  cash({.nrfac = "000003", .day = ymd(2024, 7, 1), .lei = 80});  // after the period
  for (const char* levels : {"E   ", "D  F", "A E "}) {
    Selection with = june('L'), without = june();
    ASSERT_TRUE(with.present());
    ASSERT_FALSE(without.present());
    ASSERT_TRUE(extract(with, levels).done);
    const Rows a = stored();
    ASSERT_TRUE(extract(without, levels).done);
    EXPECT_EQ(stored(), a) << levels;
    EXPECT_FALSE(a.empty());
  }
}

// The progress line is told each document and, without a selection, each
// settlement read, up to the period end.
TEST_F(Cards, TheProgressLineIsToldEachDocumentRead) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 3), .val = 250});
  cash({.nrfac = "000001", .day = ymd(2024, 6, 12), .lei = 250});
  invoice({.nr = "000002", .day = ymd(2024, 7, 2), .val = 80});  // after the period
  std::vector<std::string> told;
  const Progress progress = [&](const std::string& journal, const std::string& document, Date day) {
    char d[9] = {0};
    day.toDtos(d);
    told.push_back(journal + "|" + document + "|" + d);
  };
  ASSERT_TRUE(
      extractCards(ws->rt, Side::Customers, june(), Levels::parse("E   "), {}, progress).done);
  for (const char* read : {"MVF  |FTVA /000001|20240603", "MIC  |CHIT /C1|20240612"})
    EXPECT_NE(std::find(told.begin(), told.end(), read), told.end()) << read;
  for (const std::string& t : told) EXPECT_EQ(t.find("000002"), std::string::npos) << t;
}

TEST_F(Cards, ACardNettingToZeroWithoutMovementsVanishes) {
  invoice({.nr = "000001", .day = ymd(2024, 4, 2), .val = 500});
  cash({.nrfac = "000001", .day = ymd(2024, 5, 2), .lei = 500});
  invoice({.nr = "000002", .day = ymd(2024, 6, 2), .val = 70, .partner = "0002"});
  const Extraction x = extract(june(), "D  F");
  ASSERT_TRUE(x.done);
  EXPECT_EQ(stored(), (Rows{"B3+|20240531|000002||0.00|0.00|0.00|0.00|0.00|0.00|RS",
                            "C1+|20240602|000002||70.00|0.00|0.00|0.00|0.00|0.00|RS",
                            "D2 |20240630|000002||70.00|0.00|0.00|0.00|0.00|0.00|RS"}));
}

// A return folded into its invoice's card: "C1+" numbered invoice "/" its
// own number; the collections after it carry the invoice's own values.
TEST_F(Cards, AReturnFoldsIntoItsInvoice) {
  invoice({.nr = "000001",
           .day = ymd(2024, 6, 3),
           .val = 1000,
           .due = ymd(2024, 6, 20),
           .cont = "4111"});
  invoice({.nr = "000002",
           .day = ymd(2024, 6, 8),
           .val = -200,
           .due = ymd(2024, 6, 28),
           .journal = "MVR  ",
           .type = "RTVA ",
           .nrrs = "R7",
           .nrsec = "000001",
           .cont = "4118"});
  cash({.nrfac = "000001", .day = ymd(2024, 6, 15), .lei = 300});
  Selection s = june('L');
  ASSERT_TRUE(extract(s, " D F").done);
  EXPECT_EQ(stored(), (Rows{"B3+|20240531|000001||0.00|0.00|0.00|0.00|0.00|0.00|RS",
                            "C1+|20240603|000001||1000.00|0.00|0.00|0.00|0.00|0.00|RS",
                            "C1+|20240608|000001|000001/R7|-200.00|0.00|0.00|0.00|0.00|0.00|RS",
                            "C1-|20240615|000001|C1|0.00|300.00|0.00|0.00|0.00|0.00|RS",
                            "D2 |20240630|000001||800.00|300.00|0.00|0.00|0.00|0.00|RS"}));
  const std::vector<CardRow> rows = readCards(ws->rt, Side::Customers);
  EXPECT_EQ(rows[2].datascad, ymd(2024, 6, 28));  // the return's own
  EXPECT_EQ(rows[3].datascad, ymd(2024, 6, 20));  // the invoice's again
  EXPECT_EQ(trimBlanks(rows[3].cont), "4111");
}

TEST_F(Cards, ProblemsGoToTheErrorList) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 3), .val = 100});
  invoice({.nr = "000002", .day = ymd(2024, 6, 3), .val = 100, .stare = "   "});
  invoice({.nr = "000003", .day = ymd(2024, 6, 4), .val = 100, .partner = "0099"});
  cash({.nrfac = "000009", .day = ymd(2024, 6, 11), .lei = 10});
  cash({.nrfac = "000002", .day = ymd(2024, 6, 12), .lei = 10});
  const Extraction x = extract(june(), "D  F");
  ASSERT_TRUE(x.done);
  EXPECT_TRUE(x.showErrors);
  EXPECT_EQ(x.errors,
            (Rows{"Fac:MVF  /000003 client inexistent: F-0099   , se include",
                  "Fila:MIC  /240610 factura inexistenta: 000009, incasarea nu se include",
                  "Fila:MIC  /240610 factura nevalidata: 000002, incasarea nu se include"}));
  std::string list;
  ASSERT_TRUE(readWholeFile(Env::posix(), x.errorFile, &list).ok());
  EXPECT_EQ(list.substr(0, 21), "\r\nLISTA DE ERORI:\r\n\r\n");
  EXPECT_NE(x.errorFile.find("FISAC_"), std::string::npos);
  // The unknown partner's invoice is kept.
  EXPECT_EQ(stored().size(), 6u);
}

TEST_F(Cards, EscapeEmptiesTheCards) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 3), .val = 100});
  ASSERT_TRUE(extract(june(), "E   ").done);
  ASSERT_FALSE(stored().empty());
  const Extraction x = extract(june(), "E   ", [] { return true; });
  EXPECT_FALSE(x.done);
  EXPECT_EQ(x.error, "ESC apasat => Abandon");
  EXPECT_TRUE(stored().empty());
}

// VAT on collection (last level "F", no currency kind): not due on the
// invoice, made due by the collection; a fully collected invoice with VAT
// still not due is named in the error list.
TEST_F(Cards, VatOnCollection) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 3), .val = 1190, .vat = 190, .optva = "Tz"});
  cash({.nrfac = "000001", .day = ymd(2024, 6, 10), .lei = 1190, .tvaip = 100});
  const Extraction x = extract(june(), "A  F");
  ASSERT_TRUE(x.done);
  EXPECT_EQ(stored(), (Rows{"B3+|20240531|000001||0.00|0.00|0.00|0.00|0.00|0.00|RS",
                            "C1+|20240603|000001||1190.00|0.00|0.00|0.00|190.00|0.00|RS",
                            "C1-|20240610|000001|C1|0.00|1190.00|0.00|0.00|0.00|100.00|RS",
                            "D2 |20240630|000001||1190.00|1190.00|0.00|0.00|190.00|100.00|RS"}));
  EXPECT_EQ(x.errors, (Rows{"Factura: 000001 incasata integral, TVA neexigibil 90.00 != 0"}));
  // In lei only the VAT is not followed.
  ASSERT_TRUE(extract(june('L'), "A  F").done);
  EXPECT_EQ(stored()[1], "C1+|20240603|000001||1190.00|0.00|0.00|0.00|0.00|0.00|R ");
}

// Currency cards: the currency amounts and rates, the rate differences of
// a collection, the totals' implied rate.
TEST_F(Cards, CurrencyCards) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 3), .val = 497, .moneda = "EUR", .dol = 100});
  cash({.nrfac = "000001",
        .day = ymd(2024, 6, 20),
        .lei = 248.5,
        .moneda = "EUR",
        .cur = 50,
        .suma = 250});
  invoice({.nr = "000002", .day = ymd(2024, 6, 4), .val = 90});  // lei: left out
  ASSERT_TRUE(extract(june('V'), " B F").done);
  const std::vector<CardRow> rows = readCards(ws->rt, Side::Customers);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_DOUBLE_EQ(rows[1].curs, 4.97);
  EXPECT_DOUBLE_EQ(rows[2].difcurs, 5.0);
  EXPECT_DOUBLE_EQ(rows[2].diffav, 1.5);
  EXPECT_EQ(lines(rows)[3], "D2 |20240630|000001||497.00|248.50|100.00|50.00|0.00|0.00|RS");
  EXPECT_DOUBLE_EQ(rows[3].curs, 4.97);
  EXPECT_DOUBLE_EQ(rows[3].diffav, 1.5);
}

// Over a mixed fixture every card satisfies opening + debits - credits =
// closing, and the closing lei equal the documents' open amounts.
TEST_F(Cards, EveryCardAddsUp) {
  invoice({.nr = "000001", .day = ymd(2024, 4, 2), .val = 600});
  invoice({.nr = "000002", .day = ymd(2024, 5, 9), .val = 300, .partner = "0002"});
  invoice({.nr = "000003", .day = ymd(2024, 6, 9), .val = 450});
  invoice({.nr = "000004",
           .day = ymd(2024, 6, 19),
           .val = -50,
           .journal = "MVR  ",
           .type = "RTVA ",
           .nrrs = "R1",
           .nrsec = "000003"});
  cash({.nrfac = "000001", .day = ymd(2024, 5, 2), .lei = 100});
  cash({.nrfac = "000001", .day = ymd(2024, 6, 2), .lei = 200});
  cash({.nrfac = "000002", .day = ymd(2024, 6, 22), .lei = 300});
  cash({.nrfac = "000003", .day = ymd(2024, 6, 25), .lei = 120});
  const std::map<std::string, double> open = {{"000001", 300}, {"000002", 0}, {"000003", 280}};
  ASSERT_TRUE(extract(june(), "D  F").done);
  const std::vector<CardRow> rows = readCards(ws->rt, Side::Customers);
  double opening = 0, debits = 0, credits = 0;
  int cards = 0;
  for (const CardRow& r : rows) {
    if (r.is(kOpening)) opening = r.valfac - r.valpla, debits = credits = 0;
    if (r.movement()) debits += r.valfac, credits += r.valpla;
    if (!r.is(kTotals)) continue;
    ++cards;
    EXPECT_NEAR(opening + debits - credits, r.valfac - r.valpla, 0.005) << r.nr;
    EXPECT_NEAR(r.valfac - r.valpla, open.at(trimBlanks(r.nr)), 0.005) << r.nr;
  }
  EXPECT_EQ(cards, 3);
}

TEST(CardTotals, ACardNotBeginningWithItsOpeningIsASequenceError) {
  Runtime rt;
  CardRow a;
  a.cheie = "K20240610C1-";
  a.tipinr = kCollection;
  std::vector<CardRow> rows{a};
  EXPECT_FALSE(totalCards(rt, Side::Customers, rows, "1", ymd(2024, 6, 30)));
}

}  // namespace
}  // namespace qv::accounts::testing

namespace qv::accounts::testing {
namespace {

// The supplier cards: one line per creditor of a receipt (supplier,
// customs), payments by receipt and creditor kind; the customs line has no
// currency; per receipt or in one pass by date, the same cards.
TEST_F(Cards, SupplierCards) {
  receipt("000101", ymd(2024, 5, 14), 1000, 150, "EUR", 200);
  receipt("000102", ymd(2024, 6, 4), 80);
  cash({.nrfac = "000101",
        .day = ymd(2024, 6, 5),
        .lei = 600,
        .journal = "MIB  ",
        .moneda = "EUR",
        .cur = 120,
        .tipip = "P",
        .kind = "F"});
  cash({.nrfac = "000101",
        .day = ymd(2024, 6, 6),
        .lei = 150,
        .journal = "MIB  ",
        .tipip = "P",
        .kind = "V"});
  auto x = [&](const Selection& s) {
    return extractCards(ws->rt, Side::Suppliers, s, Levels::parse("D BF"));
  };
  Selection with = june();
  with.creditor = ' ';
  with.account = "4";
  const Extraction a = x(with);
  ASSERT_TRUE(a.done) << a.error;
  const Extraction b = x(june());
  ASSERT_TRUE(b.done) << b.error;
  EXPECT_EQ(lines(a.rows), lines(b.rows));
  EXPECT_EQ(lines(b.rows), (std::vector<std::string>{
                               // The demo's validated receipt of March, unpaid.
                               "B3+|20240531|240003||2380.00|0.00|0.00|0.00|0.00|0.00| S",
                               "D2 |20240630|240003||2380.00|0.00|0.00|0.00|0.00|0.00| S",
                               "B3+|20240531|000102||0.00|0.00|0.00|0.00|0.00|0.00|RS",
                               "C1+|20240604|000102|F000102|80.00|0.00|0.00|0.00|0.00|0.00|RS",
                               "D2 |20240630|000102||80.00|0.00|0.00|0.00|0.00|0.00|RS",
                               "B3+|20240531|000101||1000.00|0.00|200.00|0.00|0.00|0.00|RS",
                               "C1-|20240605|000101|C1|0.00|600.00|0.00|120.00|0.00|0.00|RS",
                               "D2 |20240630|000101||1000.00|600.00|200.00|120.00|0.00|0.00|RS",
                               "B3+|20240531|000101||150.00|0.00|0.00|0.00|0.00|0.00|R ",
                               "C1-|20240606|000101|C1|0.00|150.00|0.00|0.00|0.00|0.00|R ",
                               "D2 |20240630|000101||150.00|150.00|0.00|0.00|0.00|0.00|R "}));
  EXPECT_EQ(b.rows[8].tipfact, "V");
  EXPECT_TRUE(ws->logged("Extragere fise furnizori"));
}

// The selection text of the list headings reads the supplier cards too,
// with their creditor kind.
TEST_F(Cards, TheSelectionTextOfSupplierCardsNamesTheCreditorKind) {
  receipt("249001", ymd(2024, 6, 4), 80);
  Selection s = june();
  s.creditor = 'F';
  ASSERT_TRUE(extractCards(ws->rt, Side::Suppliers, s, Levels::parse("D  F")).done);
  EXPECT_EQ(callByNameRequired(ws->rt, "FACF_SELECTIE", {}).str(), "01/06/24-30/06/24 si F.Furn");
}

// A card's heading and its label's fields for scripts; the label they give
// is the one of the criteria.
TEST_F(Cards, ScriptsBuildTheCardsHeadingAndLabelFromTheCriteria) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 3), .val = 1190, .vat = 190, .optva = "Tz"});
  ASSERT_TRUE(extract(june(), "A  F").done);
  Runtime& rt = ws->rt;
  for (const char* v : {"H", "L"}) rt.declarePrivate(v, Value());
  struct Case {
    const char* call;
    std::string heading;
    std::vector<std::string> fields;
  };
  for (const Case& k :
       {Case{"GRC_CHEIE0('A  F', .F., @H, @L)", "Cont/Factura", {"CONT", "NR-TIPFACT"}},
        Case{"GRC_CHEIE0('BD', .F., @H, @L)", "Moneda/Partener", {"MONEDA", "TIPPART-PARTENER"}},
        Case{"GRC_CHEIE0('D', .T., @H, @L)", "Partener", {"TIPPART-PARTENER DENUMIRE"}},
        Case{"GRC_CHEIE0('CE', .F., @H, @L)",
             "Comanda/Partener",
             {"NRCMD", "TIPPART-PARTENER DENUMIRE"}},
        Case{"GRF_CHEIE0('A  F', .F., @H, @L)", "Cont/Receptie", {"CONT", "NR-TIPFACT"}}}) {
    SCOPED_TRACE(k.call);
    EXPECT_TRUE(rt.eval(k.call, Reach::Script).logical());
    EXPECT_EQ(rt.getVar("H").str(), k.heading);
    std::vector<std::string> fields;
    for (const Value& f : rt.getVar("L").arrayRef()->items) fields.push_back(f.str());
    EXPECT_EQ(fields, k.fields);
  }
  // The label of the card's row from the fields, as from the criteria.
  ASSERT_TRUE(rt.eval("GRC_CHEIE0('A  F', .F., @H, @L)", Reach::Script).logical());
  const std::string label = rt.eval("GRC_CHEIE(L)", Reach::Script).str();
  EXPECT_EQ(label, rt.eval("GRC_CHEIE('A  F')", Reach::Script).str());
  EXPECT_EQ(label.substr(label.find('/')), "/000001-");
}

}  // namespace
}  // namespace qv::accounts::testing
