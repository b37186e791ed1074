// The documents' dialogs on the headless terminal with scripted keys: the
// due-date calculator, the overdue list's date and kind over the last
// payment and receipt, the collection split, the print destination; the
// interest bands over funi.
#include "business/dialogs.h"

#include "business/business_testkit.h"
#include "core/schema_build.h"
#include "platform/term/keys.h"

namespace qv::business {
namespace {

using namespace coretest;

Value day(int y, int m, int d) {
  return Value::date(Date::fromYmd(y, m, d));
}

class Dialogs : public testing::BusinessRun {
 protected:
  void fixtures() override {
    testing::addFixture(d.path, {"tran",
                                 "TRAN",
                                 {fld("NRTRAN", 'C', 6), fld("DATAINT", 'D', 8)},
                                 {{{"NRTRAN", Value::chr("000001")}, {"DATAINT", day(2024, 3, 20)}},
                                  {{"NRTRAN", Value::chr("000002")}, {"DATAINT", day(2024, 3, 2)}}},
                                 {"NRTRAN", "DTOS(DATAINT)"}});
    testing::addFixture(
        d.path,
        {"inc",
         "INC",
         {fld("DATA", 'D', 8), fld("TIPIP", 'C', 1), fld("STARE", 'C', 3)},
         {{{"DATA", day(2024, 3, 25)}, {"TIPIP", Value::chr("P")}, {"STARE", Value::chr("V  ")}},
          {{"DATA", day(2024, 3, 28)}, {"TIPIP", Value::chr("P")}, {"STARE", Value::chr("   ")}},
          {{"DATA", day(2024, 3, 29)}, {"TIPIP", Value::chr("I")}, {"STARE", Value::chr("V  ")}}},
         {"DTOS(DATA)", "DTOS(DATA)", "DTOS(DATA)", "DTOS(DATA)", "DTOS(DATA)"}});
  }
  void SetUp() override {
    testing::BusinessRun::SetUp();
    // The named constants and interval functions of the reference tables.
    // An argument past every band is an error COFCT hands back through its
    // message argument, or, without one, shows and waits for a key.
    rt.registry().addCallable("COFCT", [this](Runtime&, Args& a) {
      if (a[0].str() == "SCADENTA-C") return Value::num(30);
      if (a[0].str() == "SCADENTA-F") return Value::num(15);
      if (a[1].num() > 9999) {
        if (a.isRef(3))
          a.setRef(3, Value::chr("COFCT(), PENAL - argument in afara limitelor !"));
        else
          ++cofctStops;
        return Value::num(0);
      }
      return Value::num(a[1].num() <= 30 ? 5 : 10, 15, 2);
    });
    screen();
  }
  void TearDown() override {
    // The screens a failing test saw.
    if (HasFailure())
      for (const std::string& shot : screen().screens) std::cerr << shot;
    testing::BusinessRun::TearDown();
  }
  term::VirtualBackend& keys() { return *screen().vb; }
  int cofctStops = 0;
  bool shown(const std::string& text) { return screen().shown(text); }
};

TEST_F(Dialogs, DueDateCalculator) {
  // The days changed to 10: the due date follows, and is typed into the caller's field.
  keys().keys({key::Enter, key::CtrlY});
  keys().type("10");
  keys().keys({key::Enter, key::ctrl('W')});
  EXPECT_EQ(eval("DTOS(CALC_SCADENTA('F', STOD('20240301'), CTOD('')))").str(), "20240311");
  EXPECT_TRUE(shown("Calculator scadenta"));
  EXPECT_TRUE(shown("Data scadenta:     31/03/2024"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  std::string typed;
  term::Terminal& t = screen().tk->term();
  while (t.keysWaiting()) {
    const int k = t.read(0)->code;
    typed += k == key::CtrlY ? std::string("^Y") : std::string(1, static_cast<char>(k));
  }
  EXPECT_EQ(typed, "^Y110324");
  // The due date changed: the days follow; Esc gives the due date it began with.
  keys().keys({key::Enter, key::Enter, key::CtrlY});
  keys().type("200324");
  keys().keys({key::Up, key::Esc});
  EXPECT_EQ(eval("DTOS(CALC_SCADENTA('R', STOD('20240301'), CTOD('')))").str(), "20240316");
  EXPECT_TRUE(shown("Numar zile:           19"));
}

TEST_F(Dialogs, OverdueListKind) {
  EXPECT_EQ(lastListDate(rt, "R"), Date::fromYmd(2024, 3, 25));
  EXPECT_EQ(lastListDate(rt, "F"), Date::fromYmd(2024, 3, 29));
  rt.declarePublic("DDATA", day(2024, 3, 22));
  rt.declarePublic("CTIP", Value::chr(" "));
  // "1" proposed; "2" refused for a date before the last payment, "3" refused.
  keys().keys({key::Enter, key::CtrlY});
  keys().type("2");
  keys().keys({key::Enter, key::CtrlY});
  keys().type("3");
  keys().keys({key::Enter, key::CtrlY});
  keys().type("1");
  keys().keys({key::Enter});
  EXPECT_TRUE(eval("GETDATATIPL('R', 'FACTURI PRIMITE', @DDATA, @CTIP)").logical());
  EXPECT_EQ(rt.getVar("CTIP").str(), "1");
  EXPECT_TRUE(shown("Tip lista 2 admis pt.o data >= data ultimei receptie/plata (25/03/2024)"));
  EXPECT_TRUE(shown("Tip lista eronata. Introduceti 1 sau 2 !"));
  EXPECT_TRUE(shown("2 - lista rapida pe baza sumelor neplatite din receptii"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // A later date: "2" proposed and taken with Ctrl-W.
  rt.setVar("DDATA", day(2024, 3, 31));
  keys().keys({key::ctrl('W')});
  EXPECT_TRUE(eval("GETDATATIPL('R', 'FACTURI PRIMITE', @DDATA, @CTIP)").logical());
  EXPECT_EQ(rt.getVar("CTIP").str(), "2");
  keys().keys({key::Esc});
  EXPECT_FALSE(eval("GETDATATIPL('F', 'FACTURI EMISE', @DDATA, @CTIP)").logical());
  EXPECT_FALSE(eval("VAL_TIPL('F', '2', STOD('20240328'), STOD('20240329'))").logical());
  EXPECT_TRUE(eval("VAL_TIPL('F', '2', STOD('20240329'), STOD('20240329'))").logical());
}

TEST_F(Dialogs, CollectionSplit) {
  EXPECT_EQ(startingSplit(100, 0, 30, 0).cash, 70);
  EXPECT_EQ(startingSplit(100, 0, 30, 0).change, 0);
  EXPECT_EQ(startingSplit(100, 0, 80, 40).cash, 0);
  EXPECT_EQ(startingSplit(100, 0, 80, 40).change, 20);
  for (const char* v : {"NCASH", "NCARD", "NTICH", "NREST"}) rt.declarePublic(v, Value::num(0));
  rt.setVar("NCARD", Value::num(30));
  // Cash 80: change 10.
  keys().keys({key::CtrlY});
  keys().type("80");
  keys().keys({key::Enter, key::ctrl('W')});
  EXPECT_TRUE(eval("DOC_TIPINC(NIL, 100, @NCASH, @NCARD, @NTICH, @NREST)").logical());
  EXPECT_TRUE(shown("Numerar:        70.00"));
  EXPECT_TRUE(shown("Rest   :        10.00"));
  EXPECT_TRUE(shown("Tipuri de incasare"));
  EXPECT_EQ(rt.getVar("NCASH").num(), 80);
  EXPECT_EQ(rt.getVar("NREST").num(), 10);
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // Not all collected: told, the form again; card + voucher above the total
  // refused; Esc: every amount 0.
  rt.setVar("NCASH", Value::num(0));
  keys().keys({key::CtrlY});
  keys().type("50");
  // (the message takes the next key)
  keys().keys({key::Enter, key::ctrl('W'), key::Enter, key::Enter, key::CtrlY});
  keys().type("120");
  keys().keys({key::Enter, key::Esc});
  EXPECT_FALSE(eval("DOC_TIPINC('Bon 12', 100, @NCASH, @NCARD, @NTICH, @NREST)").logical());
  EXPECT_TRUE(shown("Nu a fost incasata toata suma !"));
  EXPECT_TRUE(shown("Suma card + tichet > total de plata!"));
  EXPECT_EQ(rt.getVar("NCARD").num(), 0);
  EXPECT_FALSE(eval("DOC_TIPINC(NIL, -5, @NCASH, @NCARD, @NTICH, @NREST)").logical());
}

TEST_F(Dialogs, PrintDestination) {
  rt.declarePublic("XF_TIPFAC", Value::chr("FAC"));
  rt.declarePublic("XF_NRFAC", Value::chr("000123"));
  // F1 is pressed for the user: the second destination chosen, the field taken.
  keys().keys({key::Down, key::Enter, key::Enter});
  EXPECT_EQ(eval("DOC_PRINTW()").str(), "ECRAN     ");
  EXPECT_TRUE(shown(" Listare Factura/iesire: FAC 000123 "));
  EXPECT_TRUE(shown("IMPRIMANTA"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // A destination typed by hand must be one of the two.
  keys().keys({key::Esc, key::CtrlY});
  keys().type("DISC");
  keys().keys({key::Enter, key::Esc});
  EXPECT_EQ(eval("DOC_PRINTW()").str(), "");
  EXPECT_TRUE(shown("Destinatie eronata !"));
}

TEST_F(Dialogs, InterestBands) {
  ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "funi",
                               {{{"COD", Value::chr("PENAL")},
                                 {"ARGI", Value::num(31)},
                                 {"ARGS", Value::num(9999)},
                                 {"CFIX", Value::num(10)}},
                                {{"COD", Value::chr("PENAL")},
                                 {"ARGI", Value::num(0)},
                                 {"ARGS", Value::num(30)},
                                 {"CFIX", Value::num(5)}},
                                {{"COD", Value::chr("PENAL")},
                                 {"ARGI", Value::num(-5)},
                                 {"ARGS", Value::num(0)},
                                 {"CFIX", Value::num(0)}},
                                {{"COD", Value::chr("ALTA")},
                                 {"ARGI", Value::num(0)},
                                 {"ARGS", Value::num(10)},
                                 {"CFIX", Value::num(1)}}})
                  .ok());
  rt.declarePublic("ABANDS", eval("FUNI_CITINT('PENAL')"));
  EXPECT_EQ(eval("LEN(ABANDS)").num(), 2);
  EXPECT_EQ(eval("ABANDS[1][1]").num(), 5);
  eval("PUT_X_INT('PENAL', ABANDS, 12, 100.005, 1)");
  eval("PUT_X_INT('PENAL', ABANDS, 45, 7, 2)");
  eval("PUT_X_INT('PENAL', ABANDS, 3, 0.5, 0)");
  eval("PUT_X_INT('PENAL', ABANDS, 12000, 1, 1)");  // outside every band: no stop
  EXPECT_EQ(cofctStops, 0);
  EXPECT_EQ(eval("EVAL(CB_INT(ABANDS), 1)").num(), 100.51);
  EXPECT_EQ(eval("EVAL(CB_INTV(ABANDS), 2)").num(), 2);
  EXPECT_EQ(eval("LEN(FUNI_CITINT('NIMIC'))").num(), 0);
}

}  // namespace
}  // namespace qv::business
