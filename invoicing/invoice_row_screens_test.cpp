// The rows window of an outgoing document on the headless terminal: its
// keys by the document's state, the states of the row form's fields, the
// checks of item, lot and centres with their texts, a row added through the
// window from the lot pick list, and the edit that follows the type's
// centre flags and saves under both counters.
#include <gtest/gtest.h>

#include "business/register_business.h"
#include "entity/record/buffer.h"
#include "invoicing/invoice_row_buffer.h"
#include "invoicing/invoice_row_form.h"
#include "invoicing/invoice_row_window.h"
#include "invoicing/invoice_validation_testkit.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "reference/reference_testkit.h"
#include "scripts/testing/test_screen.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"

namespace qv::invoicing {
namespace {

using entity::kEditable;
using entity::kLocked;
using entity::kRequired;
using testing::Doc;
using testing::Row;
using testing::Validations;

class RowScreens : public Validations {
 protected:
  void SetUp() override {
    Validations::SetUp();
    addDoc({}, {Row{"240003", 1, 2485, 19}});
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
    ws->rt.declarePrivate("FAC_TIP");
    ws->rt.declarePrivate("FAC_NRFAC");
    ws->rt.declarePrivate("FAC_FL");
    ws->rt.declarePrivate("X_OPER");
  }
  void TearDown() override {
    screen.reset();
    Validations::TearDown();
  }
  // The document as its header form holds it: operation, state and flags.
  void header(const char* op, const char* state, const char* flags) {
    ASSERT_TRUE(ws->at("FTVA ", "000100"));
    ws->set("fac", {{"STARE", Value::chr(state)}});
    ASSERT_TRUE(ws->at("FTVA ", "000100"));
    ws->rt.setVar("FAC_TIP", Value::chr("FTVA "));
    ws->rt.setVar("FAC_NRFAC", Value::chr("000100"));
    ws->rt.setVar("FAC_FL", Value::chr(flags));
    ws->rt.setVar("X_OPER", Value::chr(op));
  }
  ui::WindowRef window() { return ui::windowOf(ws->rt.eval("FACR_WFILE(8)")); }
  void runWindow() {
    ui::WindowRef w = window();
    ASSERT_TRUE(w);
    try {
      (void)screen->tk->multiWindow({w});
    } catch (const std::exception& e) {
      for (auto& sc : screen->screens) std::cerr << sc << "\n=====\n";
      ADD_FAILURE() << e.what() << ": the window stopped on:\n"
                    << (screen->screens.empty() ? "" : screen->screens.back());
      throw;
    }
  }
  // The live rows of the document: receipt:quantity.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    table::Table& r = ws->t("facr");
    (void)r.setOrder(0);
    for ((void)r.goTop(); !r.eof(); (void)r.skip(1))
      if (!r.deleted() && r.get(r.fieldPos("NRFAC")).str() == "000100")
        out.push_back(r.get(r.fieldPos("NRTRAN")).str() + ":" +
                      trimBlanks(formatNumber(r.get(r.fieldPos("CANT")).num(), 12, 3)));
    return out;
  }
  bool firstRow() {
    table::Table& r = ws->t("facr");
    (void)r.setOrder(1);
    return r.seek(Value::chr("FTVA 000100"), table::SeekMode::Soft).ok() && !r.eof();
  }
  term::VirtualBackend& keys() { return *screen->vb; }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(RowScreens, TheWindowOffersItsKeysByTheDocumentsState) {
  const int all[] = {key::alt('V'), key::alt('M'), key::alt('A'), key::alt('R'),
                     key::alt('T'), key::alt('S'), key::F10};
  struct Case {
    const char *name, *op, *state, *flags;
    std::vector<int> offered;
  } cases[] = {
      // Alt M edits a row's centres only: offered with "c" or "2" alone.
      {"add, VAT document of the VAT-line model",
       "A",
       "   ",
       "lST",
       {key::alt('V'), key::alt('A'), key::alt('R'), key::alt('T'), key::alt('S'), key::F10}},
      {"add, a type with centres",
       "A",
       "   ",
       "lS2",
       {key::alt('V'), key::alt('M'), key::alt('A'), key::alt('R'), key::alt('S'), key::F10}},
      {"edit of an open document, no VAT",
       "E",
       "   ",
       "lS",
       {key::alt('V'), key::alt('A'), key::alt('R'), key::alt('S'), key::F10}},
      {"edit of a validated document with centres",
       "E",
       "V  ",
       "lSc",
       {key::alt('V'), key::alt('M'), key::F10}},
      {"edit of a validated document", "E", "V  ", "lS", {key::alt('V')}},
      {"view of an open document", "V", "   ", "lS", {key::alt('V')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    header(c.op, c.state, c.flags);
    ui::WindowRef w = window();
    ASSERT_TRUE(w);
    for (int k : all) {
      const bool offered = std::find(c.offered.begin(), c.offered.end(), k) != c.offered.end();
      EXPECT_EQ(screen->tk->isFuncKey(w.get(), k), offered) << k;
    }
    EXPECT_TRUE(screen->tk->isExitKey(w.get(), key::Tab));
    EXPECT_TRUE(screen->tk->isExitKey(w.get(), key::ShiftTab));
  }
}

TEST_F(RowScreens, ANewDocumentsWindowTakesItsKeysFromTheHeaderForm) {
  // A new sales invoice before its first save: fac stands on another
  // document (an exit of "MVI  "), the header form holds the new one.
  addDoc({.journal = "MVI  ", .number = "000300"}, {});
  ASSERT_TRUE(ws->at("FTVA ", "000300"));
  ws->rt.declarePrivate("FAC_NRJUR", Value::chr("MVF  "));
  ws->rt.setVar("FAC_TIP", Value::chr("FTVA "));
  ws->rt.setVar("FAC_NRFAC", Value::chr("000200"));
  ws->rt.setVar("FAC_FL", Value::chr("lSTm"));
  ws->rt.setVar("X_OPER", Value::chr("A"));
  ui::WindowRef w = window();
  ASSERT_TRUE(w);
  EXPECT_TRUE(screen->tk->isFuncKey(w.get(), key::alt('R')));
  EXPECT_TRUE(screen->tk->isFuncKey(w.get(), key::alt('T')));
  keys().keys({key::F10, key::Esc, key::Esc});
  runWindow();
  EXPECT_TRUE(screen->shown("Adaugare retur"));
  EXPECT_TRUE(screen->shown(" PU vanzare "));  // the new type's "m"
}

TEST_F(RowScreens, TheReturnRowAndTheVatChangeOpenTheirOwnScreens) {
  // Alt R: the row form titled as a return row; Esc leaves it unsaved.
  header("E", "   ", "lST");
  ASSERT_TRUE(firstRow());
  keys().keys({key::alt('R'), key::Esc, key::Esc, key::Esc});
  runWindow();
  EXPECT_TRUE(screen->shown("ADAUGARE LOT DE IESIRE - RETUR"));
  EXPECT_EQ(rows(), std::vector<std::string>{"240003:1.000"});

  // Alt T on a type without the VAT line "t": the box that says so.
  header("E", "   ", "lST");
  ASSERT_TRUE(firstRow());
  const std::string before = records("FACR.DBF");
  keys().keys({key::alt('T'), key::Enter, key::Esc});
  runWindow();
  EXPECT_EQ(keys().scriptLeft(), 0u);
  for (const char* line :
       {"Modificare TVA", "Poate fi executata doar pentru tipurile de documente",
        "pentru care este activata linia de TVA (\"t\" in Parametri)", " Continuare "})
    EXPECT_TRUE(screen->shown(line)) << line;
  EXPECT_FALSE(screen->shown("MODIFICARE LOT DE IESIRE"));
  EXPECT_EQ(records("FACR.DBF"), before);
}

TEST_F(RowScreens, TheFormsFieldsAreEnteredByOperationAndDocument) {
  struct Case {
    const char *name, *op, *state, *flags, *mode;
    std::map<std::string, int> states;
  } cases[] = {
      {"view", "V", "   ", "lS", "", {{"CODMAT", kLocked}, {"CANT", kLocked}, {"PULIV", kLocked}}},
      {"add",
       "A",
       "   ",
       "lS",
       "",
       {{"CODMAT", kRequired},
        {"GEST", kRequired},
        {"NRTRAN", kLocked},
        {"CANT", kEditable},
        {"PULIV", kEditable},
        {"PUINI", kEditable},
        {"GRUPA", kLocked}}},
      {"add of a return row",
       "A",
       "   ",
       "lS",
       "R",
       {{"CODMAT", kRequired}, {"GEST", kRequired}, {"CANT", kEditable}, {"PULIV", kLocked}}},
      {"edit of an open document with groups",
       "E",
       "   ",
       "lSO",
       "",
       {{"CODMAT", kLocked}, {"GEST", kLocked}, {"CANT", kEditable}, {"GRUPA", kEditable}}},
      {"edit of a validated document with centres",
       "E",
       "V  ",
       "lSc2",
       "",
       {{"CANT", kLocked}, {"PULIV", kLocked}, {"CENT", kEditable}, {"CENTLOT", kEditable}}},
      {"VAT change",
       "E",
       "   ",
       "lSTt",
       "t",
       {{"TVAPOZ", kEditable}, {"PULIV", kLocked}, {"CANT", kLocked}}},
      {"purchase price locked by r", "A", "   ", "lSr", "", {{"PUINI", kLocked}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    header(c.op, c.state, c.flags);
    entity::FormMode m;
    m.op = c.op[0];
    m.arg = c.mode;
    std::map<std::string, int> got;
    for (const entity::FormField& f : rowFormFields(ws->rt, m))
      if (f.stateOf) got[f.field] = f.stateOf(ws->rt, m);
    for (const auto& [field, state] : c.states) {
      ASSERT_TRUE(got.count(field)) << field;
      EXPECT_EQ(got[field], state) << field;
    }
  }
}

TEST_F(RowScreens, TheChecksOfItemLotAndCentresGiveTheirTexts) {
  header("A", "   ", "lSc");
  Runtime::Frame frame(ws->rt, "TEST_FORM");
  for (const char* v : {"FACR_CODMAT", "FACR_GEST", "FACR_NRTRAN", "FACR_CENT"})
    ws->rt.declarePrivate(v, Value::chr(""));
  entity::FormMode m;
  m.op = 'A';
  const std::vector<entity::FormField> fields = rowFormFields(ws->rt, m);
  auto check = [&](const char* field) {
    for (const entity::FormField& f : fields)
      if (f.field == field && f.valid)
        return f.valid(ws->rt, ws->rt.getVar(std::string("FACR_") + field));
    return std::string("no check");
  };
  // What the form shows after the group: the group's name, as the item's
  // form does.
  auto groupNote = [&] {
    for (const entity::FormField& f : fields)
      if (f.field == "GRUPA" && f.note) return f.note(ws->rt);
    return std::string("no note");
  };
  struct Case {
    const char *item, *gest, *nrtran, *field, *message;
  } cases[] = {
      {"NOSUCH", "", "", "CODMAT", "Articol INEXISTENT !"},
      {"CALC01", "", "", "CODMAT", ""},
      {"CALC01", "99", "240003", "GEST", "Gestiune INEXISTENTA !"},
      {"CALC01", "01", "999999", "GEST", "Receptie INEXISTENTA !"},
      {"CALC01", "02", "240003", "GEST", "Lot de stoc INEXISTENT !"},
      {"CALC01", "01", "240003", "GEST", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.item + c.gest + c.nrtran);
    ws->rt.setVar("FACR_CODMAT", Value::chr(c.item));
    ws->rt.setVar("FACR_GEST", Value::chr(c.gest));
    ws->rt.setVar("FACR_NRTRAN", Value::chr(c.nrtran));
    EXPECT_EQ(check(c.field), c.message);
    if (std::string(c.field) == "CODMAT") {
      EXPECT_EQ(groupNote(), *c.message ? "--> " : "--> Marfuri");
    }
  }
  // The lot chosen last: its free stock and prices came with it.
  EXPECT_EQ(ws->rt.getVar("FACR_STOC").num(), 1);
  EXPECT_EQ(ws->rt.getVar("FACR_PULIV").num(), 2485);
  EXPECT_EQ(ws->rt.getVar("FACR_PUCONT").num(), 2000);
  ws->rt.setVar("FACR_CENT", Value::chr("ZZ"));
  EXPECT_EQ(check("CENT"), "Centru INEXISTENT !");
  ws->rt.setVar("FACR_CENT", Value::chr("02"));
  EXPECT_EQ(check("CENT"), "");
}

// "CENTRU LOT:" (flag "2"): a term of the rows' centre kind, its name shown
// after it; an unknown one refused (and the run goes on).
TEST_F(RowScreens, TheLotCentreIsATermOfTheRowsCentreKindWithItsName) {
  ws->append("dict", {{"RUB", Value::chr("Centru      ")},
                      {"TERM", Value::chr("C1")},
                      {"LUNG", Value::num(11)},
                      {"DEN", Value::chr("Centrul unu")}});
  business::registerBusinessFunctions(ws->rt.registry());  // GET_CENTRU
  header("A", "   ", "l2");
  Runtime::Frame frame(ws->rt, "TEST_FORM");
  for (const char* v : {"FACR_CENTLOT", "CENTL_DENUM"}) ws->rt.declarePrivate(v, Value::chr(""));
  entity::FormMode m;
  m.op = 'A';
  const std::vector<entity::FormField> fields = rowFormFields(ws->rt, m);
  const entity::FormField* centre = nullptr;
  for (const entity::FormField& f : fields)
    if (f.field == "CENTLOT") centre = &f;
  ASSERT_TRUE(centre && centre->valid && centre->note && centre->helpRun);
  EXPECT_EQ(centre->label, "CENTRU LOT:");
  ws->rt.setVar("FACR_CENTLOT", Value::chr("C9         "));
  EXPECT_EQ(centre->valid(ws->rt, ws->rt.getVar("FACR_CENTLOT")), "Termen INEXISTENT !");
  ws->rt.setVar("FACR_CENTLOT", Value::chr("C1         "));
  EXPECT_EQ(centre->valid(ws->rt, ws->rt.getVar("FACR_CENTLOT")), "");
  EXPECT_EQ(centre->note(ws->rt), "--> Centrul unu");
  ws->rt.setVar("FACR_CENTLOT", Value::chr(""));
  EXPECT_EQ(centre->valid(ws->rt, ws->rt.getVar("FACR_CENTLOT")), "");
  EXPECT_EQ(centre->note(ws->rt), "--> ");
}

// With "p" the installation's own fields of facr follow the form's lines,
// open on add and locked in view; without it they are not shown.
TEST_F(RowScreens, TheRowsOwnFieldsShowWithFlagP) {
  screen.reset();
  ws.reset();
  reference::testing::restructure(path + "/FACR.DBF", {{"FACROBS", 'C', 12, 0, 0}});
  ws = std::make_unique<testing::Station>(path);
  ASSERT_TRUE(ws->ok);
  screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  for (const char* v : {"FAC_TIP", "FAC_NRFAC", "FAC_FL", "X_OPER"}) ws->rt.declarePrivate(v);
  Runtime::Frame frame(ws->rt, "TEST_FORM");
  auto state = [&](const char* flags, char op) {
    header(std::string(1, op).c_str(), "   ", flags);
    for (const entity::FormField& f : rowFormFields(ws->rt, {op, false}))
      if (f.field == "FACROBS") return f.stateOf(ws->rt, {op, false});
    return -1;
  };
  EXPECT_EQ(state("l", 'A'), -1);
  EXPECT_EQ(state("lp", 'A'), kEditable);
  EXPECT_EQ(state("lp", 'V'), kLocked);
}

TEST_F(RowScreens, ARowAddedThroughTheWindowTakesTheLotPicked) {
  header("E", "   ", "l");
  // Alt A; the item; Enter past the description; an empty warehouse opens
  // the lot pick list (the validated lot 240003 only); 1 piece; Ctrl W.
  keys().keys({key::alt('A')});
  keys().type("CALC01");
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("1");
  keys().keys({key::Enter, key::ctrl('W')});
  keys().keys({key::Esc, key::Esc, key::Esc});  // the next row's form; the window
  runWindow();
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("ADAUGARE LOT DE IESIRE"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"240003:1.000", "240003:1.000"}));
  // The form's lines stay inside its frame at 80 columns: the prices' line,
  // the description, the lot's line with its centre.
  int forms = 0;
  for (const std::string& s : screen->screens) {
    if (s.find("ADAUGARE LOT DE IESIRE") == std::string::npos) continue;
    ++forms;
    EXPECT_EQ(scripts::testing::openRightEdges(s), std::vector<int>{}) << s;
    EXPECT_NE(s.find("Centru stoc:"), std::string::npos) << s;
    // The lot's provenance as its text, once the lot is chosen.
    if (s.find("Receptie: 240003") != std::string::npos) {
      EXPECT_NE(s.find("Tip: INTERN"), std::string::npos) << s;
    }
  }
  EXPECT_GT(forms, 0);
}

TEST_F(RowScreens, TheEditFollowsTheCentreFlagsAndSavesUnderBothCounters) {
  // Without "c" or "2" Alt M only beeps.
  header("E", "   ", "lS");
  ASSERT_TRUE(firstRow());
  keys().keys({key::alt('M'), key::Esc});
  runWindow();
  EXPECT_FALSE(screen->shown("MODIFICARE LOT DE IESIRE"));

  // With "c" on a validated document: the centre changes, the counter moves.
  header("E", "V  ", "lSc");
  keys().keys({key::alt('M')});
  keys().type("02");
  keys().keys({key::Enter, key::Esc});
  runWindow();
  EXPECT_TRUE(screen->shown("MODIFICARE LOT DE IESIRE"));
  ASSERT_TRUE(firstRow());
  EXPECT_EQ(ws->field("facr", "CENT").str(), "02  ");
  EXPECT_EQ(ws->field("facr", "NB_UPD").num(), 1);

  // Another station's save of the row, or of the header, meanwhile:
  // nothing written.
  const entity::EntityRef def = invoiceRowDefinition();
  for (const char* stale : {"row", "header"}) {
    SCOPED_TRACE(stale);
    header("E", "V  ", "lSc");
    ASSERT_TRUE(firstRow());
    Runtime::Frame frame(ws->rt, "TEST_SAVE");
    entity::declareBuffer(ws->rt, *def);
    ASSERT_TRUE(entity::readBuffer(ws->rt, *def));
    ws->rt.setVar("FACR_CENT", Value::chr("01"));
    const std::string before = records("FACR.DBF");
    std::optional<double> headerCounter = 0;
    if (std::string(stale) == "row")
      ws->rt.setVar("FACR_NB_UPD", Value::num(0));
    else
      headerCounter = 7;
    EXPECT_EQ(saveRowEdit(ws->rt, *def, headerCounter),
              "Modificari de alt utilizator. MODIFICARE ABANDONATA !");
    EXPECT_EQ(records("FACR.DBF"), before);
  }
}

TEST_F(RowScreens, AnyOtherOperationOpensTheExitLotsBrowse) {
  std::vector<std::string> calls;
  ws->rt.registry().addCallable("FACR_ALL", [&calls](Runtime&, Args& a) {
    calls.push_back(a[0].isText() ? a[0].str() : "?");
    return Value::logical(true);
  });
  header("V", "   ", "lS");
  EXPECT_TRUE(ws->rt.eval("OP_FACR('')").logical());
  EXPECT_EQ(calls, std::vector<std::string>{""});
}

}  // namespace
}  // namespace qv::invoicing
