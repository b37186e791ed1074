// Named constants and interval functions: the three kinds of functions at
// their limits, the inversion of a progressive tax, COFCT's and CODICT's
// errors with the field being calculated, the pictures, a function's delete
// taking its intervals, the continuous add of intervals and "CALCULE" on the
// headless terminal.
#include "reference/constants/constants.h"

#include <gtest/gtest.h>

#include "core/access.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "output/list_testkit.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "reference/constants/constants_entities.h"
#include "reference/constants/constants_list.h"
#include "reference/rates/rates_testkit.h"
#include "scripts/testing/test_screen.h"
#include "ui/toolkit/testkit.h"

namespace qv::reference {
namespace {

using namespace testing;

TEST(IntervalFunctions, TheFirstIntervalHoldingTheArgumentDecides) {
  std::vector<Interval> f{{0, 1000, 10, 0}, {1000, 5000, 25, 0}};
  std::vector<Interval> i{{1, 3, 5, 0}};
  std::vector<Interval> p{{0, 1000, 0, 10}, {1000, 3000, 100, 16}};
  struct Case {
    char type;
    const std::vector<Interval>* in;
    double x;
    bool found;
    double value;
  } cases[] = {
      {'F', &f, 999.99, true, 10}, {'F', &f, 1000, true, 25},  {'F', &f, 5000, false, 0},
      {'I', &i, 3, true, 5},       {'I', &i, 3.4, false, 0},   {'I', &i, 0.6, false, 0},
      {'P', &p, 1000, true, 100},  {'P', &p, 2000, true, 260}, {'P', &p, 3000.01, false, 0},
      {'P', &p, 0, true, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(directValue(c.type, *c.in, c.x, &v), c.found) << c.type << " " << c.x;
    EXPECT_DOUBLE_EQ(v, c.value) << c.type << " " << c.x;
  }
  // The net 1740 of the progressive tax: the first interval gives 1933,
  // above its limit; the second gives 2000, tax 260.
  double gross = 0, tax = 0;
  ASSERT_TRUE(inverseValue(p, 1740, &gross, &tax));
  EXPECT_DOUBLE_EQ(gross, 2000);
  EXPECT_DOUBLE_EQ(tax, 260);
  EXPECT_FALSE(inverseValue(p, 1e9, &gross, &tax));
  // The next interval of a continuous add.
  Interval n = nextInterval({1000, 3000, 100, 16});
  EXPECT_DOUBLE_EQ(n.li, 3000);
  EXPECT_DOUBLE_EQ(n.cf, 420);
}

class Constants : public RatesRun {
 protected:
  void SetUp() override {
    RatesRun::SetUp();
    runLog(rt).state(true);
    table::Table& cf = open("cf");
    for (auto [cod, tip] : {std::pair{"TF", "F"}, {"TI", "I"}, {"TP", "P"}, {"MON", "D"}})
      add(cf, {{"COD", Value::chr(cod)}, {"TIP", Value::chr(tip)}, {"VALCOD", Value::chr("EUR")}});
    (void)cf.goTop();
    table::Table& funi = open("funi");
    struct I {
      const char* cod;
      double li, ls, cf, cp;
    } rows[] = {{"TF", 1000, 5000, 25, 0},
                {"TF", 0, 1000, 10, 0},
                {"TI", 1, 3, 5, 0},
                {"TP", 0, 1000, 0, 10},
                {"TP", 1000, 3000, 100, 16}};
    for (const I& r : rows)
      add(funi, {{"COD", Value::chr(r.cod)},
                 {"ARGI", Value::num(r.li)},
                 {"ARGS", Value::num(r.ls)},
                 {"CFIX", Value::num(r.cf)},
                 {"CPRO", Value::num(r.cp)}});
    h_CloseAlias(rt, nullptr, nullptr);
  }
  void add(table::Table& t, std::vector<std::pair<const char*, Value>> fields) {
    ASSERT_TRUE(t.append().ok());
    for (auto& [name, v] : fields) ASSERT_TRUE(t.put(t.fieldPos(name), v).ok()) << name;
    ASSERT_TRUE(t.put(t.fieldPos("NB_UPD"), Value::num(0)).ok());
    ASSERT_TRUE(t.commit(false).ok());
    ASSERT_TRUE(t.unlockAll().ok());
  }
  Value eval(const std::string& f) { return rt.eval(f); }
};

TEST_F(Constants, FormulasReadConstantsAndFunctionsByCode) {
  EXPECT_DOUBLE_EQ(eval("COFCT('SCADENTA-C')").num(), 30);
  EXPECT_DOUBLE_EQ(eval("COFCT('SCADENTA-F')").num(), 30);
  EXPECT_DOUBLE_EQ(eval("COFCT('TF', 1000)").num(), 25);
  EXPECT_DOUBLE_EQ(eval("COFCT('TP', 2000)").num(), 260);
  EXPECT_DOUBLE_EQ(eval("COFCT('TP', 1234.567, 1)").num(), 137.5);
  rt.setVar("X_M", Value());
  EXPECT_DOUBLE_EQ(eval("COFCT('TF', 5000, , @X_M)").num(), 0);
  EXPECT_EQ(rt.getVar("X_M").str(), "COFCT(), TF - argument in afara limitelor !");
  EXPECT_DOUBLE_EQ(eval("COFCT('TI', 3.4, , @X_M)").num(), 0);
  EXPECT_EQ(rt.getVar("X_M").str(), "COFCT(), TI - argument in afara limitelor !");
  // Inside the formula of field F.
  EXPECT_EQ(eval("CALC_FLD('F')").str(), "F");
  EXPECT_DOUBLE_EQ(eval("COFCT('NUEXISTA', 1, , @X_M)").num(), 0);
  EXPECT_EQ(rt.getVar("X_M").str(), "Cimp F: COFCT(), NUEXISTA - constanta/functie inexistenta !");
  eval("COFCT(12, 1, , @X_M)");
  EXPECT_EQ(rt.getVar("X_M").str(), "Cimp F: COFCT() - argument eronat !");
  eval("CALC_FLD('')");
  // The inversion, results by reference.
  EXPECT_TRUE(eval("FUNI_INVCALC('TP', 1740, @X_G, @X_T, @X_E)").logical());
  EXPECT_DOUBLE_EQ(rt.getVar("X_G").num(), 2000);
  EXPECT_DOUBLE_EQ(rt.getVar("X_T").num(), 260);
  EXPECT_FALSE(eval("FUNI_DIRCALC('NU', 'F', 1, @X_V, @X_E)").logical());
  EXPECT_EQ(rt.getVar("X_E").str(), "cod functie eronat !");
  EXPECT_FALSE(eval("FUNI_DIRCALC('TF', 'F', 'x', @X_V, @X_E)").logical());
  EXPECT_EQ(rt.getVar("X_E").str(), "apel eronat !");
  // A dictionary code: the rubric "MON" does not exist.
  eval("CODICT('MON', @X_M)");
  EXPECT_EQ(rt.getVar("X_M").str(), "CoDict(), MON - Rubrica inexistenta !");
  EXPECT_EQ(eval("CF_NUME('P')").str(), "Functie cu cota progresiva");
  EXPECT_EQ(eval("CF_FUNI_PICT('funi', 'ARGI', 'P')").str(), "999999999999.99");
  EXPECT_EQ(eval("CF_FUNI_PICT('funi', 'ARGI', 'I')").str(), "999999999999");
  EXPECT_EQ(catcher.end([&] { eval("CF_FUNI_PICT('funi', 'NUEXISTA', 'P')"); }),
            "1: EROARE: structura in Functii pe intervale, cimpul NUEXISTA lipseste !");
}

TEST_F(Constants, AFunctionsDeleteTakesItsIntervals) {
  auto def = constantsEntity();
  table::Table& cf = open("cf");
  (void)cf.setOrder(1);
  ASSERT_TRUE(cf.seek(Value::chr("TP"), table::SeekMode::Soft).ok());
  Runtime::Frame frame(rt, "TEST");
  rt.declarePrivate("X_OPER", Value::chr("D"));
  entity::declareBuffer(rt, *def);
  ASSERT_TRUE(entity::readBuffer(rt, *def));
  ASSERT_EQ(rt.getVar("CF_COD").str().substr(0, 2), "TP");
  EXPECT_TRUE(entity::deleteCurrent(rt, *def).ok());
  EXPECT_TRUE(intervalsOf(rt, "TP").empty());
  EXPECT_EQ(intervalsOf(rt, "TF").size(), 2u);
  EXPECT_FALSE(findConstant(rt, "TP").found);
}

class ConstantScreens : public Constants {
 protected:
  void SetUp() override {
    Constants::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
    access.emplace(rt);
  }
  void TearDown() override {
    access.reset();
    Constants::TearDown();
  }
  bool shown(const std::string& text) const { return screen->shown(text); }
  term::VirtualBackend& keys() { return *screen->vb; }
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
  std::optional<scripts::testing::OpenAccess> access;
};

TEST_F(ConstantScreens, IntervalsAddOnFromTheLastOneAndCalculeShowsTheValue) {
  // First form: LI 3000 and CF 420 proposed from [1000, 3000] 100 at 16 %;
  // LS typed; saved. The second proposes LI 5000, CF 740; Esc.
  keys().keys({key::Enter, key::ctrl('Y')});
  keys().type("5000");
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Esc});
  EXPECT_TRUE(rt.eval("FUNI_WFILE('TP', 'A')", Reach::Script).logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("FUNCTIE PE INTERVAL"));
  EXPECT_TRUE(shown("740.00"));
  std::vector<Interval> in = intervalsOf(rt, "TP");
  ASSERT_EQ(in.size(), 3u);
  EXPECT_DOUBLE_EQ(in[2].li, 3000);
  EXPECT_DOUBLE_EQ(in[2].ls, 5000);
  EXPECT_DOUBLE_EQ(in[2].cf, 420);
  EXPECT_DOUBLE_EQ(in[2].cp, 16);
  // CALCULE: 2000 gives 260; "Continuati ?" answered N.
  screen->screens.clear();
  keys().type("2000");
  keys().keys({key::Enter});
  keys().type("N");
  keys().keys({key::Enter});
  EXPECT_TRUE(rt.eval("FUNI_CALC('TP')", Reach::Script).logical());
  EXPECT_TRUE(shown("CALCULE"));
  EXPECT_TRUE(shown("260.0000"));
  EXPECT_TRUE(shown("Continuati ? [D,N] : "));
  // "Valoare:" and its figure inside the window's frame (columns 20 to 59),
  // its bottom edge below them.
  bool inside = false;
  for (const std::string& sc : screen->screens) {
    const std::size_t at = sc.find("260.0000");
    if (at == std::string::npos) continue;
    const std::size_t from = sc.rfind('\n', at) + 1, end = sc.find('\n', at);
    const std::string line = sc.substr(from, end - from);
    const std::string below = sc.substr(end + 1, sc.find('\n', end + 1) - end - 1);
    inside = line.size() > 59 && line.find("Valoare:") != std::string::npos && line[20] == '\xb3' &&
             line[59] == '\xb3' && below.size() > 59 && below[20] != ' ';
    EXPECT_TRUE(inside) << sc;
    break;
  }
  EXPECT_TRUE(inside);
}

TEST_F(ConstantScreens, AFunctionIsAddedInTwoWindowsWithItsIntervals) {
  // The header of a new progressive function: code, name, then Tab saves it
  // and goes below, where the first interval's add starts at once:
  // [0, 1000] 0 at 10 %; the next proposed from it, LS 3000, CP 16; Esc
  // ends the adds. Shift-Tab back in the header, now an edit; the name
  // changed; Ctrl-W saves and ends.
  keys().type("TX");
  keys().keys({key::Enter});
  keys().type("Impozit de proba");
  keys().keys({key::Tab});
  keys().keys({key::Enter, key::ctrl('Y')});
  keys().type("1000");
  keys().keys({key::Enter, key::Enter, key::ctrl('Y')});
  keys().type("10");
  keys().keys({key::Enter, key::Enter});
  keys().keys({key::Enter, key::ctrl('Y')});  // LI 1000 and CF 100 proposed: LS
  keys().type("3000");
  keys().keys({key::Enter, key::Enter, key::ctrl('Y')});
  keys().type("16");
  // Esc abandons the third; its message waits for a key.
  keys().keys({key::Enter, key::Enter, key::Esc, key::Enter});
  keys().keys({key::ShiftTab, key::ctrl('Y')});
  keys().type("Impozit progresiv");
  keys().keys({key::ctrl('W')});
  EXPECT_TRUE(rt.eval("CF_ADD_P()", Reach::Script).logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("ADAUGARE FUNCTIE CU COTA PROGRESIVA"));
  EXPECT_TRUE(shown("MODIFICARE FUNCTIE CU COTA PROGRESIVA"));
  EXPECT_TRUE(shown("     Cota %    "));  // the progressive function's column
  Constant c = findConstant(rt, "TX");
  ASSERT_TRUE(c.found);
  EXPECT_EQ(c.type, "P");
  EXPECT_EQ(rtrimBlanks(open("cf").get(open("cf").fieldPos("DENUMIRE")).str()),
            "Impozit progresiv");
  std::vector<Interval> in = intervalsOf(rt, "TX");
  ASSERT_EQ(in.size(), 2u);
  EXPECT_DOUBLE_EQ(in[1].li, 1000);
  EXPECT_DOUBLE_EQ(in[1].cf, 100);
  EXPECT_DOUBLE_EQ(rt.eval("COFCT('TX', 2000)").num(), 260);
}

TEST_F(ConstantScreens, AFunctionsViewShowsItsIntervalsBelowAndCalculates) {
  // The view of TP: Tab to the intervals, F10 "CALCULE" of 2000, "N"; Esc.
  table::Table& cf = open("cf");
  (void)cf.setOrder(1);
  ASSERT_TRUE(cf.seek(Value::chr("TP"), table::SeekMode::Soft).ok());
  keys().keys({key::Tab, key::F10});
  keys().type("2000");
  keys().keys({key::Enter});
  keys().type("N");
  keys().keys({key::Enter, key::Esc});
  EXPECT_TRUE(rt.eval("CF_VIEW()", Reach::Script).logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("VIZUALIZARE FUNCTIE CU COTA PROGRESIVA"));
  EXPECT_TRUE(shown("3000.00"));
  EXPECT_TRUE(shown("260.0000"));
}

// A function on whole-number intervals shows its limits without decimals;
// its fixed amount keeps them.
TEST_F(ConstantScreens, WholeNumberIntervalsShowWholeLimits) {
  table::Table& cf = open("cf");
  (void)cf.setOrder(1);
  ASSERT_TRUE(cf.seek(Value::chr("TI"), table::SeekMode::Soft).ok());
  keys().keys({key::Tab, key::Esc});
  EXPECT_TRUE(rt.eval("CF_VIEW()", Reach::Script).logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  bool seen = false;
  for (const std::string& sc : screen->screens) {
    const std::size_t at = sc.find("5.00");
    if (at == std::string::npos || sc.find("Lim. inferioara") == std::string::npos) continue;
    const std::size_t from = sc.rfind('\n', at) + 1;
    const std::string line = sc.substr(from, sc.find('\n', at) - from);
    EXPECT_EQ(line.find("1.00"), std::string::npos) << sc;
    EXPECT_EQ(line.find("3.00"), std::string::npos) << sc;
    seen = true;
  }
  EXPECT_TRUE(seen);
}

class ConstantList : public Constants, public ui::TestKit {};

TEST_F(ConstantList, EachConstantIsABlockWithItsValueOrItsIntervals) {
  table::Table& cf = open("cf");
  ASSERT_TRUE(cf.setOrder(1).ok());
  (void)cf.goTop();
  output::PrintJob job = output::newPrint(constantsListJob(rt, cf));
  job.atEnd = [&cf] { return cf.eof(); };
  output::testing::ScreenList list(d.path);
  std::string text = list.print(tk, *vb, std::move(job));
  EXPECT_NE(text.find("Lista de constante si functii"), std::string::npos) << text;
  EXPECT_NE(text.find("Cota fixa/ val."), std::string::npos);
  EXPECT_NE(text.find("Tip        : Functie cu cota progresiva"), std::string::npos) << text;
  // TP's second interval on its own row: 1000, 3000, 100 at 16 %.
  std::size_t at = text.find("3000.00");
  ASSERT_NE(at, std::string::npos) << text;
  std::size_t from = text.rfind('\n', at) + 1;
  std::string row = text.substr(from, text.find('\n', at) - from);
  EXPECT_NE(row.find("1000.00"), std::string::npos) << row;
  EXPECT_NE(row.find(" 100.00"), std::string::npos) << row;
  EXPECT_NE(row.find("16.000"), std::string::npos) << row;
  EXPECT_NE(text.find("EUR"), std::string::npos);  // a code's value
  EXPECT_NE(text.find("-----"), std::string::npos);
}

// A constant of the dictionary is made from the screen: its code is the
// rubric as the dictionary writes it, its value a term of the rubric.
TEST_F(ConstantScreens, ADictionaryConstantIsAddedFromItsForm) {
  keys().type("Moneda");
  keys().keys({key::Enter});
  keys().type("Moneda de lucru");
  keys().keys({key::Enter, key::Enter, key::Enter});
  keys().type("RON");
  keys().keys({key::ctrl('W'), key::Enter});
  EXPECT_TRUE(rt.eval("CF_ADD_D()", Reach::Script).logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("ADAUGARE COD PE BAZA DE DICTIONAR"));
  EXPECT_FALSE(shown("Rubrica inexistenta !"));
  Constant c = findConstant(rt, "Moneda");
  ASSERT_TRUE(c.found);
  EXPECT_EQ(c.type, "D");
  EXPECT_EQ(rtrimBlanks(rt.eval("CODICT('Moneda')").str()), "RON");
}

// Ctrl-W before the value is given does not save: the form goes back to
// the value, which is then typed.
TEST_F(ConstantScreens, ADictionaryConstantIsNotSavedWithoutItsTerm) {
  keys().type("Moneda");
  keys().keys({key::Enter});
  keys().type("Moneda de lucru");
  keys().keys({key::ctrl('W')});
  // The term typed once the refusal's second has passed.
  keys().push(term::Event{'R'}, 2000);
  keys().type("ON");
  keys().keys({key::ctrl('W'), key::Enter});
  EXPECT_TRUE(rt.eval("CF_ADD_D()", Reach::Script).logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("Termen inexistent !"));
  EXPECT_EQ(rtrimBlanks(rt.eval("CODICT('Moneda')").str()), "RON");
}

// The checks of a dictionary constant's code and value, and its code's
// change clearing the value to the rubric's width.
TEST_F(ConstantScreens, ADictionaryConstantsCodeAndValueAreChecked) {
  table::Table& dict = open("dict");
  add(dict, {{"RUB", Value::chr("Lat         ")},
             {"TERM", Value::chr("A")},
             {"LUNG", Value::num(20)},
             {"TIP", Value::chr("M")}});
  auto def = constantsEntity();
  Runtime::Frame frame(rt, "T");
  entity::declareBuffer(rt, *def);
  rt.declarePrivate("X_OPER", Value::chr("A"));
  rt.setVar("CF_TIP", Value::chr("D"));
  std::vector<entity::FormField> fields = def->formFor(rt, {'A', false, 1, ""});
  auto field = [&fields](const char* name) {
    for (const entity::FormField& f : fields)
      if (f.field == name) return f;
    ADD_FAILURE() << name;
    return entity::FormField{};
  };
  entity::FormField code = field("COD"), value = field("VALCOD");
  EXPECT_EQ(code.picture, "");  // no capitals forced
  struct Case {
    const entity::FormField* f;
    const char* typed;
    const char* said;
  } cases[] = {
      {&code, "            ", "Cod vid !"},
      {&code, "Nimic       ", "Rubrica inexistenta !"},
      {&code, "Lat         ", "Latime termen asociat > 15 !"},
      {&code, "SCADENTA-C  ", "Constanta/functie EXISTENTA !"},
      {&code, "Moneda      ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.f->valid(rt, Value::chr(c.typed)), c.said) << c.typed;
  rt.setVar("CF_COD", Value::chr("Moneda      "));
  rt.setVar("CF_VALCOD", Value::chr("EUR            "));
  code.onChange(rt, Value::chr("Moneda      "));
  EXPECT_EQ(rt.getVar("CF_VALCOD").str(), "   ");
  EXPECT_EQ(value.valid(rt, Value::chr("RONX")), "Lungime termen > 3");
  EXPECT_EQ(value.valid(rt, Value::chr("XYZ")), "Termen inexistent !");
  EXPECT_EQ(value.valid(rt, Value::chr("EUR")), "");
}

// A constant's own form of 68 columns with its five fields; the interval
// form with its explanation, the percentage only for a progressive function.
TEST_F(ConstantScreens, AConstantAndAnIntervalHaveTheirOwnForms) {
  keys().keys({key::Esc});
  EXPECT_FALSE(rt.eval("CF_ADD_C()", Reach::Script).logical());
  EXPECT_TRUE(shown("ADAUGARE CONSTANTA"));
  EXPECT_FALSE(shown("Ce reprezinta argumentul ?"));
  EXPECT_FALSE(shown("Tip:"));
  bool narrow = false;
  for (const std::string& s : screen->screens) {
    std::size_t at = s.find("Ce reprezinta valoarea ?");
    if (at == std::string::npos) continue;
    narrow = at - (s.rfind('\n', at) + 1) == 8;  // the frame at column 6
  }
  EXPECT_TRUE(narrow) << screen->screens.back();
  auto funi = intervalsEntity();
  struct Case {
    const char* code;
    const char* formula;
    bool percentage;
  } cases[] = {
      {"TF", "    Daca LI <= X < LS, atunci COFCT(cod,X) = CF", false},
      {"TI", "    Daca LI <= X <= LS, atunci COFCT(cod,X) = CF", false},
      {"TP", "    Daca LI < X <= LS, atunci COFCT(cod,X) = CF+(X-LI)*CP/100", true},
  };
  for (const Case& c : cases) {
    currentFunction(rt) = c.code;
    std::vector<std::string> labels;
    bool cp = false;
    for (const entity::FormField& f : funi->formFor(rt, {'E', false, 1, ""})) {
      labels.push_back(f.label);
      cp = cp || f.field == "CPRO";
    }
    for (const char* line : {"Daca argumentul (X) este in intervalul:", "Atunci",
                             "Valoarea functiei se calculeaza astfel:", c.formula})
      EXPECT_NE(std::find(labels.begin(), labels.end(), line), labels.end()) << c.code << line;
    EXPECT_EQ(cp, c.percentage) << c.code;
  }
}

}  // namespace
}  // namespace qv::reference
