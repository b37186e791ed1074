// The journal form on the headless screen with scripted keys: the rules of
// the code's level (a bank family's child under a parent with a bank
// account refused, a bank account emptied for any code but a last-level
// "MIB", a copy under a parent with a currency refused at the save), the
// display-only lines "Alte apl." and "Sursa"; and the beep of the type
// browse's actions on a type whose journal does not list the application.
#include <gtest/gtest.h>

#include "core/params.h"
#include "core/submemo_port.h"
#include "platform/term/keys.h"
#include "scripts/doctypes/doctypes_testkit.h"
#include "scripts/doctypes/type_actions.h"
#include "scripts/testing/test_screen.h"

namespace qv::doctypes {
namespace {

class JournalForm : public testing::DocTypes {
 protected:
  void SetUp() override {
    DocTypes::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
    // The currencies of the dictionary, as the reference tables answer.
    ws->rt.registry().add(
        "VF_DICT",
        +[](Runtime&, Args& a) {
          return Value::logical(a[0].str() == "Moneda      EUR" || a[0].str() == "Moneda      RON");
        },
        1, 3);
    // The IBAN check of the parties: accepts what begins "RO".
    ws->rt.registry().add(
        "H_VERIFIBAN",
        +[](Runtime&, Args& a) {
          const bool ok = a[1].str().starts_with("RO");
          if (!ok) a.setRef(0, Value::chr("IBAN eronat"));
          return Value::logical(ok);
        },
        2, 2);
    // No parameters: the account field stays out of the form.
    ParamContext ctx;
    ctx.stateMemo = []() -> std::optional<std::string> { return std::string(); };
    setParamContext(ws->rt, std::move(ctx));
  }
  term::VirtualBackend& keys() { return *screen->vb; }
  std::string journal(const std::string& code, const char* field) {
    table::Table* t = ws->open("tjur");
    (void)t->setOrder(1);
    (void)t->seek(Value::chr(padRight(code, 5)), table::SeekMode::Exact);
    return t->found() ? t->get(t->fieldPos(field)).str() : std::string("?");
  }
  // Sets fields of a journal straight in the table (what imports and the
  // installation write).
  void setJournal(const std::string& code, std::map<std::string, std::string> values) {
    table::Table* t = ws->open("tjur");
    (void)t->setOrder(1);
    (void)t->seek(Value::chr(padRight(code, 5)), table::SeekMode::Exact);
    ASSERT_TRUE(t->found());
    ASSERT_TRUE(t->lockRecord().ok());
    for (const auto& [f, v] : values) ASSERT_TRUE(t->put(t->fieldPos(f), Value::chr(v)).ok());
    t->unlockRecord(t->recNo());
  }
  void positionOn(const std::string& code) {
    table::Table* t = ws->open("tjur");
    (void)t->setOrder(1);
    (void)t->seek(Value::chr(padRight(code, 5)), table::SeekMode::Exact);
  }
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

// The journals' "Adaugare" opens the add form at once: no pull-down.
TEST_F(JournalForm, AddIsOneCommand) {
  // The form left, then the browse and the bar (how many Esc the browse
  // takes depends on where its focus comes back; a spare one stays unread).
  keys().keys({key::Right, key::Right, key::Enter, key::Esc, key::Esc, key::Esc});
  ws->eval("OP_TJUR('')");
  EXPECT_TRUE(screen->shown("ADAUGARE TIP JURNAL"));
  EXPECT_FALSE(screen->shown("Copiere"));
}

TEST_F(JournalForm, ABankChildUnderAParentWithABankAccountIsRefused) {
  keys().type("MIBX");
  keys().keys({key::Enter, key::Esc, key::Esc, key::Esc});
  ws->eval("OP_TJUR('A', 'r')");
  EXPECT_TRUE(screen->shown("Tip jurnal parinte cu contul bancar completat!"));
  EXPECT_EQ(journal("MIBX", "NRJUR"), "?");
}

// A copy of the bank journal under another code: the bank account goes
// and is passed over; the currency, on a last level, is entered.
TEST_F(JournalForm, ACodeOtherThanALastLevelBankEmptiesTheBankAccount) {
  setJournal("MIB", {{"MONEDA", "RON"}});
  positionOn("MIB");
  keys().keys({key::CtrlY});
  keys().type("MVX");
  // Code, name; the bank account is display only: the currency is next.
  keys().keys({key::Enter, key::Enter, key::CtrlY});
  keys().type("EUR");
  keys().keys({key::Enter, key::Enter, key::Enter});
  keys().type("D");
  keys().keys({key::Esc, key::Esc});
  ws->eval("OP_TJUR('A', 'o')");
  EXPECT_EQ(journal("MVX", "CONTBANCA"), std::string(29, ' '));
  EXPECT_EQ(journal("MVX", "MONEDA"), "EUR");
  EXPECT_EQ(journal("MIB", "CONTBANCA"), "RO49AAAA1B31007593840000     ");
}

// A copy under a code that is no last level: its currency is reset and
// passed over (name, the two answers, saved).
TEST_F(JournalForm, ACodeOfAFamilyLosesItsCurrency) {
  ASSERT_TRUE(
      ws->add(*ws->tjur, {{"NRJUR", Value::chr("MVX1")}, {"DENUM", Value::chr("R1")}}).ok());
  setJournal("MIC", {{"MONEDA", "EUR"}});
  positionOn("MIC");
  keys().keys({key::CtrlY});
  keys().type("MVX");
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("D");
  keys().keys({key::Enter, key::Esc, key::Esc});
  ws->eval("OP_TJUR('A', 'o')");
  EXPECT_EQ(journal("MVX", "MONEDA"), "   ");
  EXPECT_EQ(journal("MVX", "DENUM"), padRight("Casa", 30));
}

TEST_F(JournalForm, ACopyUnderAParentWithACurrencyIsRefusedAtTheSave) {
  setJournal("MIC", {{"MONEDA", "EUR"}});
  positionOn("MIC");
  keys().keys({key::CtrlY});
  keys().type("MICA");
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("D");
  keys().keys({key::Esc, key::Esc, key::Esc});
  ws->eval("OP_TJUR('A', 'o')");
  EXPECT_TRUE(screen->shown("Tip jurnal parinte cu cont /moneda. ADAUGARE ABANDONATA !"));
  EXPECT_EQ(journal("MICA", "NRJUR"), "?");
}

// The application's own answer and column carry its name; the journal's
// account is shown only when both revaluations are by journal ("2").
TEST_F(JournalForm, TheApplicationsNameAndTheAccountLine) {
  ws->rt.declarePublic("H_APPLIDNT", Value::array({Value::chr("Autor"), Value::chr("qVELTO"),
                                                   Value::chr("1.00"), Value::chr("2026")}));
  positionOn("MIC");
  keys().keys({key::Esc});
  ws->eval("OP_TJUR('V')");
  EXPECT_TRUE(screen->shown("Tip qVELTO:")) << screen->screens.back();
  EXPECT_FALSE(screen->shown("Tip aplicatie:"));
  EXPECT_FALSE(screen->shown("Cont        :"));
  ParamContext ctx;
  std::string memo;
  ASSERT_TRUE(subMemoPut(memo, "S_PARAM",
                         "[FISE_CLIENTI]\r\nREEV_TIP = \"2\"\r\n"
                         "[FISE_FURNIZORI]\r\nREEV_TIP = \"2\"\r\n"));
  ctx.stateMemo = [memo]() -> std::optional<std::string> { return memo; };
  setParamContext(ws->rt, std::move(ctx));
  positionOn("MIC");
  screen->screens.clear();
  keys().keys({key::Esc});
  ws->eval("OP_TJUR('V')");
  EXPECT_TRUE(screen->shown("Cont        :")) << screen->screens.back();
  // The browses' columns: the application's name, not "Apl.".
  for (const char* browse : {"OP_TJUR('')", "OP_TDOC('')"}) {
    screen->screens.clear();
    keys().keys({key::Esc, key::Esc});
    ws->eval(browse);
    EXPECT_TRUE(screen->shown("qVELTO")) << browse;
    EXPECT_FALSE(screen->shown("Apl.")) << browse;
  }
}

TEST_F(JournalForm, OtherApplicationsAndTheSourceAreShown) {
  setJournal(
      "MIC",
      {{"APLIC", "MCOQ"}, {"ICATFIS", "EXTRAS BANCA"}, {"IAPLCOD", "X"}, {"IAPLNAM", "EXTERN"}});
  positionOn("MIC");
  keys().keys({key::Esc});
  ws->eval("OP_TJUR('V')");
  EXPECT_TRUE(screen->shown("Alte apl.   : qVELTO - opera, Q")) << screen->screens.back();
  EXPECT_TRUE(screen->shown("Sursa       : EXTRAS BANCA"));
  EXPECT_TRUE(screen->shown("Aplicatia: X --> EXTERN"));
  // Without "C" in APLIC, no source line.
  setJournal("MR", {{"APLIC", "M"}, {"ICATFIS", "EXTRAS"}});
  positionOn("MR");
  screen->screens.clear();
  keys().keys({key::Esc});
  ws->eval("OP_TJUR('V')");
  EXPECT_TRUE(screen->shown("Alte apl.   :"));
  EXPECT_FALSE(screen->shown("Sursa"));
}

// A type of a journal this application does not use: open/close and the
// sections beep and change nothing.
TEST_F(JournalForm, TypesOfAnotherApplicationsJournalBeep) {
  setJournal("MR", {{"APLIC", "C"}});
  ASSERT_TRUE(ws->read(*ws->tdoc, "MR   NIR  A"));
  EXPECT_FALSE(typeOfThisApplication(ws->rt));
  for (const char* action : {"TDOC_DESCHINCH()", "TDOC_SECTE()"}) {
    keys().clearTones();
    EXPECT_FALSE(ws->eval(action).logical());
    EXPECT_FALSE(keys().tones().empty()) << action;
  }
  ASSERT_TRUE(ws->read(*ws->tdoc, "MR   NIR  A"));
  EXPECT_TRUE(ws->rt.getVar("TDOC_DESCH").logical());
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  EXPECT_TRUE(typeOfThisApplication(ws->rt));
}

// A copy saved with Ctrl W from inside the code just typed: the key is
// checked with the code typed, not the one copied.
TEST_F(JournalForm, ACopySavedWithCtrlWFromInsideTheCodeTyped) {
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  keys().keys({key::Down, key::CtrlY});
  keys().type("TS3");
  keys().keys({key::ctrl('W'), key::Enter, key::Esc, key::Esc});
  ws->eval("OP_TDOC('A', 'o')");
  EXPECT_FALSE(screen->shown("Tip document EXISTENT !"));
  EXPECT_TRUE(ws->read(*ws->tdoc, "MV   TS3  A"));
  EXPECT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
}

}  // namespace
}  // namespace qv::doctypes
