// The item catalogue's screens on the headless terminal with scripted keys
// over the demo database: the form (the names beside group and unit, the
// price chain on one row and its rate), the validation hook "VNOMM" of its
// read, the pick list (the Ins key of the name column, the price columns and
// HLP_COL), the catalogue links, the selective recalculation's form; and the
// key look-up over a damaged index.
#include <gtest/gtest.h>

#include "core/params.h"
#include "core/submemo_port.h"
#include "core/textutil.h"
#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "reference/items.h"
#include "reference/lookups.h"
#include "reference/reference_testkit.h"
#include "scripts/testing/test_screen.h"

namespace qv::reference {
namespace {

using namespace testing;

class ItemScreens : public DemoDatabase {
 protected:
  void SetUp() override {
    DemoDatabase::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt());
    access.emplace(rt());
    savedParams = paramContext(rt());
    // The working month and day: March 2024, the day of an EUR rate.
    rt().declarePublic("DATAVELTO", Value::date(Date::fromYmd(2024, 3, 1)));
    rt().declarePublic("DATACURENTA", Value::date(Date::fromYmd(2024, 3, 6)));
    rt().declarePublic("X_1", Value());
  }
  void TearDown() override {
    setParamContext(rt(), savedParams);
    access.reset();
  }
  Value run(const std::string& formula) {
    screen->screens.clear();
    return rt().eval(formula, Reach::Script);
  }
  bool shown(const std::string& text) const { return screen->shown(text); }
  std::string screens() const {
    std::string all;
    for (const std::string& s : screen->screens) all += s;
    return all;
  }
  term::VirtualBackend& keys() { return *screen->vb; }
  // nomm standing on the item `code`.
  table::Table& item(const char* code) {
    table::Table* t = ws->open("nomm");
    EXPECT_TRUE(ws->find(*itemsEntity(),
                         [&](table::Table& n) { return rtrimBlanks(ws->text(n, "COD")) == code; }));
    return *t;
  }
  double number(const char* code, const char* field) {
    table::Table& t = item(code);
    return t.get(t.fieldPos(field)).num();
  }
  // The parameters of section NOMENCLATOR_ARTICOLE for this test.
  void parameters(const std::string& lines) {
    std::string memo;
    ASSERT_TRUE(subMemoPut(memo, kParamSubMemo, "[NOMENCLATOR_ARTICOLE]\r\n" + lines));
    ParamContext ctx;
    ctx.stateMemo = [memo]() -> std::optional<std::string> { return memo; };
    setParamContext(rt(), std::move(ctx));
  }
  // A user command of this application in the demo's command table.
  void command(const char* code, const std::string& text) {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(
        table::Table::open(Env::posix(), d.file("GCMD.DBF"), {true, false}, nullptr, &t).ok());
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(t->fieldPos("COD"), Value::chr(code)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("NUME"), Value::chr(code)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("APLIC"), Value::chr("M")).ok());
    ASSERT_TRUE(t->put(t->fieldPos("DESCH"), Value::logical(true)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("CMD"), Value::memo(text)).ok());
    ASSERT_TRUE(t->close().ok());
  }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
  std::optional<scripts::testing::OpenAccess> access;
  ParamContext savedParams;
};

TEST_F(ItemScreens, TheFormNamesGroupAndUnitAndChainsThePricesOnOneRow) {
  item("CALC01");
  keys().keys({key::Esc});
  EXPECT_TRUE(run("NOMM_VIEW()").logical());
  EXPECT_TRUE(shown("VIZUALIZARE ARTICOL"));
  EXPECT_TRUE(shown("--> Marfuri"));
  EXPECT_TRUE(shown("--> Bucata"));
  // Currency price, currency, "x" rate, "=" price in lei, on one row.
  bool chain = false;
  for (const std::string& s : screen->screens) {
    std::size_t at = s.find("Pret unitar livrare:");
    std::size_t eol = at == std::string::npos ? at : s.find('\n', at);
    std::string row = at == std::string::npos ? "" : s.substr(at, eol - at);
    chain = chain ||
            (row.find("EUR") != std::string::npos && row.find("x  4.970000") != std::string::npos &&
             row.find("2485.00 lei") != std::string::npos);
  }
  EXPECT_TRUE(chain) << screens();
}

TEST_F(ItemScreens, ANewRateGivesThePricesInLei) {
  item("CALC01");
  // Edit in layout 1: Enter over the equivalent item, name, description,
  // group, unit, VAT type, currency price and currency to the rate; 5,
  // Ctrl-W, "Salvati ?" preset D.
  for (int i = 0; i < 8; ++i) keys().keys({key::Enter});
  keys().keys({key::ctrl('Y')});
  keys().type("5");
  keys().keys({key::Enter, key::ctrl('W'), key::Enter});
  EXPECT_TRUE(run("OP_NOMM('E')").logical()) << screens();
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_EQ(number("CALC01", "PVIN"), 2500.00);
  EXPECT_EQ(number("CALC01", "PVINA"), 2975.00);
}

// One field of the chain typed over CALC01 (500.000 EUR x 4.970000, VAT 19)
// or ZAH01 (no currency, VAT 9), Ctrl-W: the record holds what the chain
// made of it, each field from the one typed and never from what another
// field showed before (values from Python's decimal, ROUND_HALF_UP).
TEST_F(ItemScreens, EachFieldOfThePriceChainTypedIsWhatIsSaved) {
  struct Case {
    const char* code;
    int enters;  // to the field: currency price 6, rate 8, lei 9, sale price 10
    const char* typed;
    double pvinv, pvin, pvina;
  };
  const Case cases[] = {
      {"CALC01", 6, "10", 10, 49.70, 59.14},     {"CALC01", 8, "5", 500, 2500.00, 2975.00},
      {"CALC01", 9, "100", 500, 100.00, 119.00}, {"CALC01", 10, "100", 500, 84.03, 100.00},
      {"ZAH01", 9, "10.50", 0, 10.50, 11.45},    {"ZAH01", 10, "10.50", 0, 9.63, 10.50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " field " + std::to_string(c.enters) + " := " + c.typed);
    // Put the demo's prices back before each case.
    table::Table& t = item(c.code);
    ASSERT_TRUE(t.lockRecord().ok());
    ASSERT_TRUE(
        t.put(t.fieldPos("PVINV"), Value::num(c.code == std::string("CALC01") ? 500 : 0)).ok());
    ASSERT_TRUE(
        t.put(t.fieldPos("PVIN"), Value::num(c.code == std::string("CALC01") ? 2485 : 4.5)).ok());
    ASSERT_TRUE(
        t.put(t.fieldPos("PVINA"), Value::num(c.code == std::string("CALC01") ? 2957.15 : 4.91))
            .ok());
    ASSERT_TRUE(t.unlockAll().ok());
    item(c.code);
    for (int i = 0; i < c.enters; ++i) keys().keys({key::Enter});
    keys().keys({key::ctrl('Y')});
    keys().type(c.typed);
    keys().keys({key::Enter, key::ctrl('W'), key::Enter});
    EXPECT_TRUE(run("OP_NOMM('E')").logical()) << screens();
    EXPECT_EQ(keys().scriptLeft(), 0u);
    EXPECT_EQ(number(c.code, "PVINV"), c.pvinv);
    EXPECT_EQ(number(c.code, "PVIN"), c.pvin);
    EXPECT_EQ(number(c.code, "PVINA"), c.pvina);
  }
}

TEST_F(ItemScreens, F1OnTheRateListsTheCurrencysRatesFromTheWorkingDay) {
  item("CALC01");
  // Edit: Enter to the rate; F1: EUR's rates from 06.03, the list on the
  // rate of 05.03 (4.98); Enter types it into the field; Enter, Ctrl-W and
  // "Salvati ?" preset D.
  for (int i = 0; i < 8; ++i) keys().keys({key::Enter});
  keys().keys({key::F1, key::Enter, key::Enter, key::ctrl('W'), key::Enter});
  EXPECT_TRUE(run("OP_NOMM('E')").logical()) << screens();
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("Curs oper"));
  EXPECT_FALSE(shown("USD"));
  EXPECT_EQ(number("CALC01", "PVIN"), 2490.00);
  EXPECT_EQ(number("CALC01", "PVINA"), 2963.10);
}

TEST_F(ItemScreens, TheValidationHookReadsTheFormAgainUntilItAgrees) {
  command("VNOMM", "XRETURN := TRIM(NOMM_DENUM) == \"Zahar alb\"");
  item("ZAH01");
  // A name the hook refuses, Ctrl-W: the form again; the name it takes.
  keys().keys({key::Enter, key::ctrl('Y')});
  keys().type("Zahar brun");
  keys().keys({key::ctrl('W')});
  keys().keys({key::Enter, key::ctrl('Y')});
  keys().type("Zahar alb");
  keys().keys({key::ctrl('W'), key::Enter});
  EXPECT_TRUE(run("NOMM_EDIT()").logical()) << screens();
  EXPECT_EQ(keys().scriptLeft(), 0u);
  table::Table& t = item("ZAH01");
  EXPECT_EQ(rtrimBlanks(ws->text(t, "DENUM")), "Zahar alb");
}

TEST_F(ItemScreens, InsSwitchesTheNameColumnBetweenItsIndexAndASearchAnywhere) {
  // The name column searches anywhere: "ortab" finds the portable computer.
  item("CALC01");
  keys().keys({key::CtrlRight});
  keys().type("ortab");
  keys().keys({key::Enter});
  EXPECT_TRUE(run("HLP_NOMM(5, 0, 20, .F.)").logical()) << screens();
  EXPECT_EQ(screen->tk->inkey(0), key::ctrl('Y'));
  std::string typed;
  for (int i = 0; i < 6; ++i) typed += static_cast<char>(screen->tk->inkey(0));
  EXPECT_EQ(typed, "CALC01");
  // Ins: the name index, searched from the start; "ortab" finds nothing.
  keys().keys({key::CtrlRight, key::Ins});
  keys().type("ortab");
  keys().keys({key::Enter});
  EXPECT_FALSE(run("HLP_NOMM(5, 0, 20, .F.)").logical()) << screens();
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

// Order 2 is the catalogue's key UPPER(DENUM): its prefix search finds the
// names however they are written (once "Calc" found nothing in
// "Calculator portabil", the typed text compared with the name as shown).
TEST_F(ItemScreens, WithOrdineDenumTheNameColumnStartsInItsIndexFromTheBeginning) {
  ASSERT_TRUE(ws->add(*itemsEntity(), {{"COD", Value::chr("CAB01")},
                                       {"DENUM", Value::chr("CABLU USB")},
                                       {"UM", Value::chr("BUC")}})
                  .ok());
  ASSERT_TRUE(ws->add(*itemsEntity(), {{"COD", Value::chr("CAL02")},
                                       {"DENUM", Value::chr("Calendar de perete")},
                                       {"UM", Value::chr("BUC")}})
                  .ok());
  parameters("ORDINE_DENUM=\"DA\"\r\n");
  struct Case {
    const char* what;
    int ins;  // Ins pressed this many times first
    const char* typed;
    bool end;          // End: the range's last record
    const char* code;  // nullptr: nothing found
  };
  const Case cases[] = {
      {"the name's beginning is found in order 2", 0, "CAB", false, "CAB01"},
      {"a part further in the name is not", 0, "USB", false, nullptr},
      {"Ins: a search anywhere in the name", 1, "usb", false, "CAB01"},
      {"a mixed-case name by its beginning as written", 0, "Calc", false, "CALC01"},
      {"the same in capitals", 0, "CALCU", false, "CALC01"},
      {"the same in small letters", 0, "calculator p", false, "CALC01"},
      {"the range ends with its prefix", 0, "Calculatorx", false, nullptr},
      {"the first of two mixed-case names", 0, "Cal", false, "CALC01"},
      {"the last of them", 0, "Cal", true, "CAL02"},
      {"Ins twice: order 2 again", 2, "Calc", false, "CALC01"},
  };
  for (const Case& c : cases) {
    item("CAB01");
    keys().keys({key::CtrlRight});
    for (int i = 0; i < c.ins; ++i) keys().keys({key::Ins});
    keys().type(c.typed);
    if (c.end) keys().keys({key::End});
    keys().keys({key::Enter});
    EXPECT_EQ(run("HLP_NOMM(5, 0, 20, .F.)").logical(), c.code != nullptr) << c.what << screens();
    EXPECT_EQ(keys().scriptLeft(), 0u) << c.what;
    if (!c.code) continue;
    EXPECT_EQ(screen->tk->inkey(0), key::ctrl('Y')) << c.what;
    std::string typed;
    for (std::size_t i = 0; i < std::string(c.code).size(); ++i)
      typed += static_cast<char>(screen->tk->inkey(0));
    EXPECT_EQ(typed, c.code) << c.what;
  }
  // The catalogue's own browse: "Calc" under the name, "Vizual." shows it.
  keys().keys({key::CtrlRight});
  keys().type("Calc");
  keys().keys({key::Right, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_NOMM('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  bool viewed = false;
  for (const std::string& sc : screen->screens)
    viewed = viewed || (sc.find("VIZUALIZARE ARTICOL") != std::string::npos &&
                        sc.find("CALC01") != std::string::npos);
  EXPECT_TRUE(viewed) << screens();
}

TEST_F(ItemScreens, F1OnTheCurrencyListsTheDictionarysCurrencies) {
  item("CALC01");
  // Edit: Enter to the currency (EUR), F1: the rubric's terms from EUR;
  // Down to RON, Enter types it over EUR; Enter, Ctrl-W, "Salvati ?" D.
  for (int i = 0; i < 7; ++i) keys().keys({key::Enter});
  keys().keys({key::F1, key::Down, key::Enter, key::Enter, key::ctrl('W'), key::Enter});
  EXPECT_TRUE(run("OP_NOMM('E')").logical()) << screens();
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // The list of the rubric, started on the item's currency.
  EXPECT_TRUE(
      shown("Moneda\xB3"
            "Denumire"))
      << screens();
  EXPECT_TRUE(shown("EUR    Euro"));
  table::Table& t = item("CALC01");
  EXPECT_EQ(ws->text(t, "MONEDA"), "RON");
}

// An installation's own fields after NB_UPD: the form shows them after the
// item's own, as many as fit, with a row counting the others; a field named
// after a rubric of the dictionary takes only its terms.
TEST_F(ItemScreens, TheFormEditsTheSupplementaryFieldsThatFitAndCountsTheOthers) {
  table::Structure extra = {{"CULOARE", 'C', 10, 0}, {"OBS", 'C', 20, 0}};
  for (const char* n : {"S1", "S2", "S3", "S4"}) extra.push_back({n, 'N', 5, 0});
  restructure(d.file("NOMM.DBF"), extra);
  // The dictionary's colours: codes of 3 in upper case.
  table::Table& dict = *ws->open("dict");
  ASSERT_TRUE(dict.append().ok());
  for (const auto& [field, v] : {std::pair<const char*, Value>{"RUB", Value::chr("Culoare     ")},
                                 {"TERM", Value::chr("ROS")},
                                 {"LUNG", Value::num(3)},
                                 {"UPPER", Value::logical(true)},
                                 {"DEN", Value::chr("Rosu")},
                                 {"TIP", Value::chr("M")}})
    ASSERT_TRUE(dict.put(dict.fieldPos(field), v).ok());
  ASSERT_TRUE(dict.commit(false).ok());
  ASSERT_TRUE(dict.unlockAll().ok());
  item("CALC01");
  // Enter over the item's 21 fields to Culoare; "VER" is no colour of the
  // dictionary; Ctrl-Y, "ROS"; Ctrl-W, "Salvati ?" D.
  for (int i = 0; i < 21; ++i) keys().keys({key::Enter});
  keys().type("VER");
  keys().keys({key::Enter, key::ctrl('Y')});
  keys().type("ROS");
  keys().keys({key::Enter, key::ctrl('W'), key::Enter});
  EXPECT_TRUE(run("OP_NOMM('E')").logical()) << screens();
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("Culoare   :")) << screens();
  EXPECT_TRUE(shown("Campuri neafisate:  3"));
  EXPECT_FALSE(shown("S3"));
  EXPECT_TRUE(shown("Termen INEXISTENT in DICTIONAR !"));
  table::Table& t = item("CALC01");
  EXPECT_EQ(ws->text(t, "CULOARE"), "ROS       ");
}

TEST_F(ItemScreens, ThePickListAddsTheGroupAndPriceColumnsItIsAskedFor) {
  keys().keys({key::Esc});
  EXPECT_FALSE(run("HLP_NOMM(5, 0, 20, .F., 'lV')").logical());
  EXPECT_FALSE(shown("Grupa "));
  EXPECT_TRUE(shown(" Pu.livrare ")) << screens();
  EXPECT_TRUE(shown(" Pu.vanzare "));
  // With the group asked for by HLP_COL the sale price no longer fits.
  parameters("HLP_COL={\"grupa\"}\r\n");
  keys().keys({key::Esc});
  EXPECT_FALSE(run("HLP_NOMM(5, 0, 20, .F., 'lV')").logical());
  EXPECT_TRUE(shown("Grupa ")) << screens();
  EXPECT_TRUE(shown(" Pu.livrare "));
  EXPECT_FALSE(shown(" Pu.vanzare "));
}

TEST_F(ItemScreens, CatalogueLinksJoinTheWindowMenuAndRunThroughRund) {
  parameters(
      "CATALOG1={\"Catalog furnizor\", \"www.furnizor.ro\"}\r\n"
      "CATALOG2=\"fara tinta\"\r\n"
      "CATALOG3={\"Fisa tehnica\", \"fise/calc01.pdf\"}\r\n");
  // Fereastra shows the links after a separator; Esc, Esc.
  keys().keys({key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_NOMM('')").logical());
  EXPECT_TRUE(shown("   Catalog furnizor")) << screens();
  EXPECT_TRUE(shown("   Fisa tehnica"));
  EXPECT_FALSE(shown("fara tinta"));
  // A web address goes to the browser through RUND; anything else to X_1.
  command("RUND", "X_2 := 1");
  EXPECT_TRUE(run("XRUN('WWW.furnizor.ro')").logical());
  Value x1 = rt().getVar("X_1");
  ASSERT_TRUE(x1.isArray());
  EXPECT_EQ(x1.arrayRef()->items.at(1).str(), "WWW.furnizor.ro");
  EXPECT_TRUE(run("EVAL(B_CBRUNCAT('fise/calc01.pdf'))").logical());
  EXPECT_EQ(rt().getVar("X_1").str(), "fise/calc01.pdf");
}

TEST_F(ItemScreens, TheSelectiveRecalculationAsksTheWayAndTheDay) {
  // Recalc.pret (the sixth command), "selectiv in Nomenclator": L, the
  // working day; "Executati operatia ?" D; Esc leaves the table screen.
  keys().keys({key::Right, key::Right, key::Right, key::Right, key::Right, key::Enter, key::Enter});
  keys().keys({key::Enter, key::Enter});
  keys().type("D");
  keys().keys({key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_NOMM('')").logical()) << screens();
  EXPECT_TRUE(shown("RECALCULARE SELECTIVA PRET LIVRARE"));
  EXPECT_TRUE(shown("din valuta in lei [L] sau din lei in valuta [V]:")) << screens();
  EXPECT_TRUE(shown("Executati operatia ? [D,N] : "));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  Value day = rt().getVar("DATACURENTA");
  ASSERT_TRUE(day.isDate());
  double rate = vfRate(rt(), "EUR", day.date(), false).rate;
  ASSERT_GT(rate, 0);
  EXPECT_NEAR(number("CALC01", "PVIN"), std::round(500 * rate * 100) / 100, 0.001);
}

// A look-up over an index whose entry names a code its row does not hold
// ends the run with the system's message, and the table is as it was.
TEST_F(ItemScreens, ALookUpOverADamagedIndexEndsTheRunAndChangesNothing) {
  std::string ntx = table::testing::readFile(d.file("NOMM1.NTX"));
  std::size_t at = ntx.find("CALC01", 1024);
  ASSERT_NE(at, std::string::npos);
  ntx[at + 5] = '2';  // the entry now says CALC02, its row still CALC01
  table::testing::writeFile(d.file("NOMM1.NTX"), ntx);
  const std::string dbf = table::testing::readFile(d.file("NOMM.DBF"));
  std::string end = ws->catcher.end([&] { (void)rt().eval("VF_NOMM('CALC02')", Reach::Script); });
  EXPECT_EQ(end.rfind("1:", 0), 0u) << end;
  EXPECT_TRUE(end.find("Indecsii fisierului Nomenclator articole distrusi !") !=
                  std::string::npos ||
              end.find("Remediu: refaceti indecsii") != std::string::npos)
      << end;
  EXPECT_EQ(table::testing::readFile(d.file("NOMM.DBF")), dbf);
  EXPECT_EQ(table::testing::readFile(d.file("NOMM1.NTX")), ntx);
}

}  // namespace
}  // namespace qv::reference
