// The screens of the entity template over the test entity (defined only by
// its table) and its group table, driven by scripted keys on the headless
// terminal: the table screen and its layouts, F10, the record windows and
// their saves, view paging, the pick list's hand-back and its Alt keys.
#include "entity/screens.h"

#include <gtest/gtest.h>

#include "core/access.h"
#include "entity/record/entity_testkit.h"
#include "entity/register_entity.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"

namespace qv::entity {
namespace {

using namespace testing;

class EntityScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    buildFixture(d.path);
    ASSERT_EQ(beginRun(rt, catcher, d.path, "I"), "");
    runLog(rt).state(true);
    screen = std::make_unique<scripts::testing::TestScreen>(rt);
    screen->tk->hooks().idle = [this](std::string_view s) {
      if (++waits > 3000) {
        std::string all;
        for (auto& x : screens) all += x.substr(x.size() - 82);
        throw std::runtime_error("the screen waited for a key nobody types:\n" + all + last());
      }
      if (s != "<") return;
      std::string all;
      for (int row = 0; row <= screen->tk->maxRow(); ++row)
        all += screen->tk->term().cells().rowText(row) + "\n";
      screens.push_back(all);
    };
    resetAccessState(rt);
    AccessHooks ah;
    ah.passwords = [](const std::string&) {
      return std::optional<StoredPasswords>(StoredPasswords{});
    };
    setAccessHooks(rt, ah);
    auto withLayouts = std::make_shared<EntityDef>(*testEntity());
    withLayouts->columns = {
        {"Cod   ", "COD", {}, "", 1}, {"Denumire            ", "DENUM"}, {"Grupa", "GRUPA"}};
    withLayouts->layouts = {{" 1. Coduri si denumiri", {0, 1}}, {" 2. Grupe", {0, 2}}};
    def = withLayouts;
    registerEntity(rt.registry(), def);
    auto groups = std::make_shared<EntityDef>();
    groups->alias = "grp";
    groups->noun = "grupa";
    registerEntity(rt.registry(), groups);
  }
  void TearDown() override {
    setAccessHooks(rt, {});
    resetAccessState(rt);
  }
  // Runs a formula with the keys typed first; every screen a key wait showed
  // is kept.
  Value run(const std::string& formula) {
    screens.clear();
    return rt.eval(formula, Reach::Script);
  }
  bool shown(const std::string& text) const {
    for (const std::string& s : screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  std::string last() const { return screens.empty() ? "" : screens.back(); }
  table::Table& open(const char* alias) {
    EXPECT_TRUE(h_UseAlias(rt, {alias}));
    return *coreState(rt).areas.table(coreState(rt).areas.areaOf(alias));
  }
  term::VirtualBackend& keys() { return *screen->vb; }
  std::string field(table::Table& t, const char* code, const char* name) {
    (void)t.seek(Value::chr(code), table::SeekMode::Exact);
    return t.found() ? t.get(t.fieldPos(name)).str() : std::string("?");
  }

  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
  std::unique_ptr<scripts::testing::TestScreen> screen;
  EntityRef def;
  std::vector<std::string> screens;
  int waits = 0;
};

TEST_F(EntityScreens, EveryOperationIsRegisteredByName) {
  for (const std::string& name : entityNames(*def))
    EXPECT_NE(rt.registry().find(name), nullptr) << name;
  EXPECT_NE(rt.registry().find("HLP_GRP"), nullptr);
}

TEST_F(EntityScreens, TheTableScreenSwitchesLayoutsAndOffersTheUserOperations) {
  // Fereastra, second layout, Esc closes the pull-down; F10, its message
  // waits for a key; Esc leaves.
  keys().keys({key::Enter, key::Down, key::Enter, key::Esc});
  keys().keys({key::F10, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_TST('')").logical());
  EXPECT_TRUE(shown("Test [ 1. Coduri si denumiri]"));
  EXPECT_TRUE(shown("Test [ 2. Grupe]"));
  EXPECT_TRUE(shown("A1     G1"));
  EXPECT_TRUE(shown("Nu exista operatii definite pentru Test"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // Every table the dispatcher opened is closed again.
  EXPECT_EQ(coreState(rt).areas.areaOf("tst"), 0);
}

TEST_F(EntityScreens, EditSavesThroughTheProtocolAndViewPagesThroughTheBrowse) {
  // Modif. on the first row (A1): a new name, Ctrl-W, "Salvati ?" preset D.
  keys().keys({key::Right, key::Right, key::Enter, key::ctrl('Y')});
  keys().type("Nume nou");
  keys().keys({key::ctrl('W'), key::Enter});
  // Vizual., one command to the left: PgDn shows B2, Esc.
  keys().keys({key::Left, key::Enter, key::PgDn, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_TST('')").logical());
  EXPECT_TRUE(shown("MODIFICARE TEST"));
  EXPECT_TRUE(shown("Salvati ? [D/N] : "));
  EXPECT_TRUE(shown("VIZUALIZARE TEST"));
  EXPECT_TRUE(shown("PgDn,PgUp - pagina urmatoare/precedenta, ESC - revenire"));
  EXPECT_TRUE(shown("VIZUALIZARE TEST") && last().find("B2") != std::string::npos);
  EXPECT_EQ(keys().scriptLeft(), 0u);
  table::Table& t = open("tst");
  EXPECT_EQ(field(t, "A1", "DENUM").substr(0, 8), "Nume nou");
  EXPECT_EQ(t.get(t.fieldPos("NB_UPD")).num(), 6);
}

TEST_F(EntityScreens, ARefusedDeleteTellsWhyAndKeepsTheRecord) {
  table::Table& t = open("tst");
  ASSERT_TRUE(t.seek(Value::chr("C3"), table::SeekMode::Exact).ok());
  keys().keys({key::Enter, key::Enter});  // "Stergeti ?" preset D; the message waits for a key
  EXPECT_FALSE(run("TST_DELETE()").logical());
  EXPECT_TRUE(shown("STERGERE TEST"));
  EXPECT_TRUE(shown("Cod existent in miscari. STERGERE ABANDONATA !"));
  EXPECT_EQ(field(t, "C3", "COD").substr(0, 2), "C3");
}

TEST_F(EntityScreens, ThePickListHandsTheCodeBackIntoTheFormField) {
  table::Table& t = open("tst");
  ASSERT_TRUE(t.seek(Value::chr("A1"), table::SeekMode::Exact).ok());
  // Edit A1: Enter past the name to the group, F1: the group list starts
  // on G1; Down, Enter hands G2 back; Ctrl-W and the save.
  keys().keys({key::Enter, key::F1, key::Down, key::Enter, key::ctrl('W'), key::Enter});
  EXPECT_TRUE(run("TST_EDIT()").logical());
  EXPECT_TRUE(shown("Grupe"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_EQ(field(t, "A1", "GRUPA"), "G2  ");
}

TEST_F(EntityScreens, AltAFromThePickListAddsAndStandsOnTheNewRow) {
  table::Table& t = open("tst");
  table::Table& g = open("grp");
  ASSERT_TRUE(t.seek(Value::chr("A1"), table::SeekMode::Exact).ok());
  // In the group field's list: Alt A, the new group "G9" and its name,
  // Ctrl-W, save; the list stands on G9: Enter takes it into the field.
  keys().keys({key::Enter, key::F1, key::alt('A')});
  keys().type("G9");
  keys().keys({key::Enter});
  keys().type("Grupa noua");
  keys().keys({key::ctrl('W'), key::Enter, key::Enter, key::ctrl('W'), key::Enter});
  EXPECT_TRUE(run("TST_EDIT()").logical());
  EXPECT_TRUE(shown("ADAUGARE GRUPE"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_EQ(field(g, "G9", "DENUM").substr(0, 10), "Grupa noua");
  EXPECT_EQ(field(t, "A1", "GRUPA"), "G9  ");
}

TEST_F(EntityScreens, SupplementaryFieldsFollowTheFormWhereTheDefinitionAsks) {
  // The groups' table has ZONA after its counter: shown and saved with the
  // record when the definition asks for it.
  auto groups = std::make_shared<EntityDef>();
  groups->alias = "grp";
  groups->prefix = "GRS";
  groups->supplementaryState = [](const FormMode& m) {
    return m.op == 'V' || m.op == 'D' ? kLocked : kEditable;
  };
  registerEntity(rt.registry(), groups);
  table::Table& g = open("grp");
  ASSERT_TRUE(g.seek(Value::chr("G1"), table::SeekMode::Exact).ok());
  keys().keys({key::Enter});
  keys().type("Nord");
  keys().keys({key::ctrl('W'), key::Enter});
  EXPECT_TRUE(run("GRS_EDIT()").logical());
  EXPECT_TRUE(shown("Zona      :"));
  EXPECT_EQ(field(g, "G1", "ZONA"), "Nord    ");
}

}  // namespace
}  // namespace qv::entity
