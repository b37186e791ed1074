// The pick lists of the types and journals on the headless screen with
// scripted keys: the nearest rule of HLP_TDOC, its positioning on the
// nearest definition of the code the field holds and what it types back;
// in simple invoicing only the workstation's types under their journal +
// type column; the journals of an application under the caller's column
// (HLP_TJUR); the open types of a family (HLP_TDOCADD); the models of a type
// found on the nearest journal (HLP_TDOCMODEL); the journal or family chosen
// (HLP_TJURSEL) with its level.
#include "scripts/doctypes/pick_lists.h"

#include <gtest/gtest.h>

#include "entity/record/def_builders.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "scripts/doctypes/doctypes_testkit.h"
#include "scripts/doctypes/type_actions.h"
#include "scripts/testing/test_screen.h"

namespace qv::doctypes {
namespace {

class PickLists : public testing::DocTypes {
 protected:
  void SetUp() override {
    DocTypes::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
    removeCashRegisterTypes();
    // M: AAA (nobody nearer defines it) and CHIT (MI defines it nearer).
    addType("M", "AAA", " ");
    addType("M", "CHIT", " ");
    addType("MI", "CHIT", "B");
  }
  // The demo's own types of the register's journals (model "A" under MIC,
  // MIB and the month-end journals MIR, MII, MIOL) go: the lists here are
  // about the nearest rule of the types set up below.
  void removeCashRegisterTypes() {
    table::Table* t = ws->open("tdoc");
    ASSERT_NE(t, nullptr);
    (void)t->setOrder(0);
    for ((void)t->goTop(); !t->eof(); (void)t->skip(1)) {
      const std::string journal = t->get(t->fieldPos("NRJUR")).str();
      if (journal.starts_with("MI") && journal != "MI   " &&
          t->get(t->fieldPos("MODEL")).str() == "A") {
        ASSERT_TRUE(t->lockRecord().ok());
        ASSERT_TRUE(t->deleteRecord().ok());
        (void)t->unlockRecord(t->recNo());
      }
    }
    (void)t->setOrder(1);
  }
  term::VirtualBackend& keys() { return *screen->vb; }
  // The keys a list typed back, Ctrl-Y as "^" and Enter as "|".
  std::string typed() {
    std::string got;
    while (screen->tk->term().keysWaiting()) {
      int k = screen->tk->inkey(0);
      got += k == key::CtrlY ? '^' : k == key::Enter ? '|' : static_cast<char>(k);
    }
    return got;
  }
  // The journal + code + model of visible rows.
  std::vector<std::string> keysOf(const std::vector<std::uint32_t>& rows) {
    table::Table* t = ws->open("tdoc");
    std::vector<std::string> out;
    for (std::uint32_t r : rows) {
      (void)t->goTo(r);
      out.push_back(t->get(t->fieldPos("NRJUR")).str() + t->get(t->fieldPos("COD")).str() +
                    t->get(t->fieldPos("MODEL")).str());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Sets a journal's applications straight in the table (what imports and
  // the installation write).
  void setApplications(const std::string& code, const std::string& aplic) {
    table::Table* t = ws->open("tjur");
    (void)t->setOrder(1);
    (void)t->seek(Value::chr(padRight(code, 5)), table::SeekMode::Exact);
    ASSERT_TRUE(t->found());
    ASSERT_TRUE(t->lockRecord().ok());
    ASSERT_TRUE(t->put(t->fieldPos("APLIC"), Value::chr(aplic)).ok());
    (void)t->unlockRecord(t->recNo());
  }
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(PickLists, TypesVisibleForAJournal) {
  using V = std::vector<std::string>;
  // The nearest rule for MIC: M's CHIT is hidden behind MI's.
  EXPECT_EQ(keysOf(visibleTypes(ws->rt, "MIC", true)),
            (V{"M    AAA   ", "MI   CHIT  ", "MI   CHIT B"}));
  // The family of MI: its ancestors and descendants.
  EXPECT_EQ(keysOf(visibleTypes(ws->rt, "MI", false)),
            (V{"M    AAA   ", "M    CHIT  ", "MI   CHIT  ", "MI   CHIT B", "MIB  OP    "}));
  // No filter: every type whose journal exists (the demo's two receipt
  // types under MR and its invoice and return types among them).
  EXPECT_EQ(visibleTypes(ws->rt, "", std::nullopt).size(), 11u);
}

TEST_F(PickLists, TypeListTypesJournalCodeAndModel) {
  keys().keys({key::Down, key::Enter});
  EXPECT_TRUE(ws->eval("HLP_TDOC(3, 0, 20, .T., '', 'MIC', .T., .T.)").logical());
  EXPECT_TRUE(screen->shown("Tipuri de documente"));
  EXPECT_FALSE(screen->shown("M    CHIT"));
  EXPECT_EQ(typed(), "^MI|^CHIT|^ ");
  // Esc types nothing.
  keys().keys({key::Esc});
  EXPECT_FALSE(ws->eval("HLP_TDOC(3, 0, 20, .T., '', 'MIC')").logical());
  EXPECT_EQ(typed(), "");
}

// Simple invoicing (the edition's X_FSIMPL): only the types the workstation
// may use (H_TDOCALLOWED of journal + type), under a first column of them.
TEST_F(PickLists, SimpleInvoicingOffersOnlyTheWorkstationsTypes) {
  Registry& reg = ws->rt.registry();
  reg.addCallable("X_FSIMPL", [](Runtime&, Args&) { return Value::logical(true); });
  reg.addCallable("H_TDOCALLOWED", [](Runtime&, Args& a) {
    return Value::logical(a[0].str() == "MI   CHIT " || a[0].str() == "MIB  OP   ");
  });
  keys().keys({key::End, key::Enter});
  EXPECT_TRUE(ws->eval("HLP_TDOC(3, 0, 20, .F., 'MI', '', .T., .T.)").logical());
  EXPECT_TRUE(screen->shown(" Tip jrn+tdoc "));
  EXPECT_TRUE(screen->shown("MI   CHIT "));
  EXPECT_FALSE(screen->shown("AAA"));
  EXPECT_EQ(typed(), "^MIB^OP^ ");
  // Outside simple invoicing: every visible type, no such column.
  reg.addCallable("X_FSIMPL", [](Runtime&, Args&) { return Value::logical(false); });
  screen->screens.clear();
  keys().keys({key::Home, key::Enter});
  EXPECT_TRUE(ws->eval("HLP_TDOC(3, 0, 20, .F., 'MI', '', .T., .F.)").logical());
  EXPECT_FALSE(screen->shown(" Tip jrn+tdoc "));
  EXPECT_EQ(typed(), "^M^AAA");
}

// HLP_TJUR with an application lists the journals whose APLIC holds it;
// the caller's first column is a block (headed by blanks) or {heading,
// block}; Enter types the code chosen.
TEST_F(PickLists, JournalListOfAnApplicationUnderTheCallersColumn) {
  setApplications("MIC", "X");
  setApplications("MIB", "MXC");
  keys().keys({key::Down, key::Enter});
  EXPECT_TRUE(ws->eval("HLP_TJUR(3, 0, 20, .F., 'X', {|| '<' + TRIM(NRJUR) + '>'})").logical());
  EXPECT_TRUE(screen->shown("<MIB>"));
  EXPECT_TRUE(screen->shown("<MIC>"));
  EXPECT_FALSE(screen->shown("Receptii"));
  EXPECT_EQ(typed(), "^MIC");
  screen->screens.clear();
  keys().keys({key::Esc});
  EXPECT_FALSE(ws->eval("HLP_TJUR(3, 0, 20, .F., '', {'Lit', {|| LEFT(NRJUR, 1)}})").logical());
  EXPECT_TRUE(screen->shown("Lit"));
  EXPECT_TRUE(screen->shown("Receptii"));
  EXPECT_EQ(typed(), "");
}

// F1 from a field holding "CHIT": the list starts on MI's CHIT, the
// nearest definition for MIC, not on its first row (M's AAA).
TEST_F(PickLists, TypeListStartsOnTheNearestDefinitionOfTheFieldsCode) {
  auto def = std::make_shared<entity::EntityDef>(*ws->tdoc);
  entity::FormField code{.label = "Tip document:", .field = "COD", .picture = "@!"};
  code.state = entity::editable;
  code.helpRun = [](Runtime& rt, int top, int left, int bottom) {
    (void)hlpTdoc(rt, {.top = top, .left = left, .bottom = bottom, .journal = "MIC"});
  };
  def->fields = {code};
  def->formFor = {};
  ws->rt.setVar("TDOC_COD", Value::chr("CHIT "));
  keys().keys({key::F1, key::Enter, key::Enter});
  ui::WindowRef form = entity::getsEntity(ws->rt, *def, {'E'});
  ui::WindowScope shown(*screen->tk, form);
  EXPECT_TRUE(entity::readWithHook(ws->rt, *def, *form, {'E'}));
  EXPECT_EQ(ws->rt.getVar("TDOC_COD").str(), "CHIT ");
  EXPECT_TRUE(screen->shown("M     AAA"));  // the list was open, AAA above
}

TEST_F(PickLists, AddListOffersTheOpenTypesOfAFamily) {
  // Close MI's CHIT model B: the list then offers only M's types and MIB's.
  ASSERT_TRUE(ws->read(*ws->tdoc, "MI   CHIT B"));
  ASSERT_TRUE(toggleOpen(ws->rt, *ws->tdoc));
  addType("MI", "FILA", "A");
  keys().keys({key::End, key::Enter});
  EXPECT_TRUE(ws->eval("HLP_TDOCADD(3, 0, 20, 'MI')").logical());
  EXPECT_TRUE(screen->shown("Adaugare document"));
  EXPECT_FALSE(screen->shown("FILA"));
  EXPECT_FALSE(
      screen->shown("CHIT \xB3"
                    "B"));
  table::Table* t = ws->open("tdoc");
  EXPECT_EQ(t->get(t->fieldPos("NRJUR")).str() + t->get(t->fieldPos("COD")).str(), "MIB  OP   ");
  EXPECT_EQ(typed(), "");
}

TEST_F(PickLists, AddListStartsOnTheTypeTheTableStandsOn) {
  // On one of the family's types Enter takes it; on a type of another
  // family the list starts on its first row.
  struct Case {
    const char *on, *chosen;
  } cases[] = {{"MIB  OP", "MIB  OP   "}, {"M    AAA", "MI   CHIT "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on);
    ASSERT_TRUE(ws->read(*ws->tdoc, c.on));
    keys().keys({key::Enter});
    EXPECT_TRUE(ws->eval("HLP_TDOCADD(3, 0, 20, 'MI')").logical());
    table::Table* t = ws->open("tdoc");
    EXPECT_EQ(t->get(t->fieldPos("NRJUR")).str() + t->get(t->fieldPos("COD")).str(), c.chosen);
  }
}

TEST_F(PickLists, ModelListShowsTheModelsOnTheNearestJournal) {
  // MIC has no CHIT: MI's models " " and "B", the list starts on "B".
  keys().keys({key::Up, key::Enter});
  EXPECT_TRUE(ws->eval("HLP_TDOCMODEL(3, 0, 20, .F., 'MIC', 'CHIT', 'B')").logical());
  EXPECT_EQ(typed(), "^ ");
  keys().keys({key::Enter});
  EXPECT_TRUE(ws->eval("HLP_TDOCMODEL(3, 0, 20, .F., 'MIC', 'CHIT', 'B')").logical());
  EXPECT_EQ(typed(), "^B");
  // MR and M lack FAC: no list.
  EXPECT_FALSE(ws->eval("HLP_TDOCMODEL(3, 0, 20, .F., 'MR', 'FAC', 'A')").logical());
}

TEST_F(PickLists, JournalSelectionTellsAJournalFromAFamily) {
  keys().keys({key::Enter});
  ws->rt.declarePrivate("cF", Value::chr("MI"));
  ws->rt.declarePrivate("cJ", Value::chr("MIC"));
  EXPECT_TRUE(ws->eval("HLP_TJURSEL(3, 0, 20, @cF, @cJ)").logical());
  EXPECT_TRUE(screen->shown("Selectare jurnal/familie de jurnale"));
  EXPECT_TRUE(screen->shown("Nivel jurnal"));
  EXPECT_TRUE(screen->shown("Familie"));
  EXPECT_EQ(ws->rt.getVar("cJ").str(), "MIC");
  EXPECT_EQ(ws->rt.getVar("cF").str(), "");
  // No such journal: on the family MI, which is chosen as a family.
  keys().keys({key::Enter});
  ws->rt.setVar("cJ", Value::chr("MIX"));
  ws->rt.setVar("cF", Value::chr("MI"));
  EXPECT_TRUE(ws->eval("HLP_TJURSEL(3, 0, 20, @cF, @cJ)").logical());
  EXPECT_EQ(ws->rt.getVar("cF").str(), "MI");
  EXPECT_EQ(ws->rt.getVar("cJ").str(), "");
}

}  // namespace
}  // namespace qv::doctypes
