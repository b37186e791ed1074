// The main menu table: captions padded to their entry's width, rows and
// entries present by registry name, the chosen row's action.
#include "programs/operations/main_menu.h"

#include <gtest/gtest.h>

#include "core/access.h"
#include "programs/operations/definable_menus.h"

namespace qv::operations {
namespace {

// Every row passes the gate: no passwords, a writable run.
void openGate(Runtime& rt, bool readOnly = false) {
  AccessHooks h;
  h.passwords = [](const std::string&) {
    return std::optional<StoredPasswords>(StoredPasswords{});
  };
  h.readOnlyRun = [readOnly] { return readOnly; };
  setAccessHooks(rt, std::move(h));
  resetAccessState(rt);
}

TEST(MainMenu, CaptionsPaddedRowsByNameAndTheChosenAction) {
  Runtime rt;
  openGate(rt);
  int called = 0;
  rt.registry().addCallable("OP_HERE", [&called](Runtime&, Args&) {
    ++called;
    return Value();
  });
  int own = 0;
  const std::vector<MenuPad> pads = {
      {"Contab.", 21}, {"Absent", 10}, {"Tipuri", 20}, {"Terminare", 0, true}};
  const std::vector<MenuRow> rows = {
      {"Contab.", "Luna curenta", 0, "", [&own] { ++own; }},
      {"Absent", "Nimic", 0, "OP_MISSING", {}},
      {"Tipuri", "Parametri", 0, "", {}},
      {"Tipuri", "Lipsa", 0, "OP_MISSING", {}},
      {"Tipuri", "Comenzi si utilitare", 7, "OP_HERE", {}},
      {"Tipuri", "O legenda mai lunga decat latimea", 0, "", {}},
  };
  MainMenu m = buildMainMenu(rt, pads, rows);
  ASSERT_EQ(m.bar.size(), 3u);
  EXPECT_EQ(m.bar[0].text, "Contab.");
  ASSERT_EQ(m.bar[0].items.size(), 1u);
  EXPECT_EQ(m.bar[0].items[0].text, "Luna curenta         ");
  EXPECT_EQ(m.bar[1].text, "Tipuri");
  ASSERT_EQ(m.bar[1].items.size(), 3u);
  EXPECT_EQ(m.bar[1].items[0].text, "Parametri           ");
  EXPECT_EQ(m.bar[1].items[1].text, "Comenzi si utilitare");
  EXPECT_EQ(m.bar[1].items[1].shortcut, 7);
  EXPECT_EQ(m.bar[1].items[2].text, "O legenda mai lunga decat latimea");
  EXPECT_EQ(m.bar[2].text, "Terminare");
  EXPECT_TRUE(m.bar[2].items.empty());
  ASSERT_TRUE(m.bar[2].action);

  EXPECT_TRUE(m.run(1, 1));
  EXPECT_EQ(own, 1);
  EXPECT_TRUE(m.run(2, 2));
  EXPECT_EQ(called, 1);
  // A choice that names nothing keeps the menu; "Terminare" ends it.
  EXPECT_TRUE(m.run(2, 4));
  EXPECT_TRUE(m.run(2, 0));
  EXPECT_TRUE(m.run(0, 1));
  EXPECT_FALSE(m.run(3, 0));
  EXPECT_FALSE(m.run(3, 1));
}

// A bar entry without pull-down that calls a subsystem by name: present
// only when registered; its logical false result ends the menu.
TEST(MainMenu, EntryWithoutPullDownRunsItsFunction) {
  Runtime rt;
  openGate(rt);
  int calls = 0;
  rt.registry().addCallable("OP_INC", [&calls](Runtime&, Args&) {
    ++calls;
    return Value::logical(true);
  });
  const std::vector<MenuPad> pads = {{"Incasari/Plati", 0, false, "OP_INC"},
                                     {"Absent", 0, false, "OP_MISSING"},
                                     {"Terminare", 0, true}};
  MainMenu m = buildMainMenu(rt, pads, {});
  ASSERT_EQ(m.bar.size(), 2u);
  EXPECT_EQ(m.bar[0].text, "Incasari/Plati");
  EXPECT_TRUE(m.run(1, 0));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(m.run(2, 0));
}

// Each row passes X_ACCESTEST with its own operation first: a run that may
// only consult refuses a row that changes, and its action does not run.
TEST(MainMenu, EachRowThroughTheAccessGate) {
  Runtime rt;
  int changed = 0, viewed = 0;
  const std::vector<MenuPad> pads = {{"Tipuri", 20}};
  const std::vector<MenuRow> rows = {
      {"Tipuri", "Parametri", 0, "", [&changed] { ++changed; }, "E", "S_PARAM", "stat"},
      {"Tipuri", "Tabele", 0, "", [&viewed] { ++viewed; }, "V", "", ""},
  };
  MainMenu m = buildMainMenu(rt, pads, rows);
  std::vector<std::vector<std::string>> refusals;
  openGate(rt, true);
  AccessHooks h;
  h.passwords = [](const std::string&) {
    return std::optional<StoredPasswords>(StoredPasswords{});
  };
  h.readOnlyRun = [] { return true; };
  h.refuse = [&refusals](const std::vector<std::string>& l) { refusals.push_back(l); };
  setAccessHooks(rt, std::move(h));
  EXPECT_TRUE(m.run(1, 1));
  EXPECT_EQ(changed, 0);
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0][2], " Operatia: Modificare ");
  EXPECT_TRUE(m.run(1, 2));
  EXPECT_EQ(viewed, 1);
  setAccessHooks(rt, {});
  resetAccessState(rt);
}

// A separator stands only between two present rows: a pull-down left with
// separators only is no entry of the bar.
TEST(MainMenu, ASeparatorStandsOnlyBetweenPresentRows) {
  Runtime rt;
  openGate(rt);
  rt.registry().addCallable("OP_HERE", [](Runtime&, Args&) { return Value(); });
  const std::vector<MenuPad> pads = {{"Parti", 10}, {"Stocuri", 15}};
  const std::vector<MenuRow> rows = {
      {"Parti", "Firme", 0, "OP_MISSING", {}},      {"Parti", xLine(10), 0, "", [] {}},
      {"Parti", "Localitati", 0, "OP_MISSING", {}}, {"Stocuri", xLine(15), 0, "", [] {}},
      {"Stocuri", "Loturi", 0, "OP_HERE", {}},      {"Stocuri", xLine(15), 0, "", [] {}},
      {"Stocuri", xLine(15), 0, "", [] {}},         {"Stocuri", "Fise", 0, "OP_HERE", {}},
      {"Stocuri", xLine(15), 0, "", [] {}},         {"Stocuri", "Lipsa", 0, "OP_MISSING", {}},
  };
  MainMenu m = buildMainMenu(rt, pads, rows);
  ASSERT_EQ(m.bar.size(), 1u);
  EXPECT_EQ(m.bar[0].text, "Stocuri");
  ASSERT_EQ(m.bar[0].items.size(), 3u);
  EXPECT_EQ(m.bar[0].items[0].text, "Loturi         ");
  EXPECT_EQ(m.bar[0].items[1].text, xLine(15));
  EXPECT_EQ(m.bar[0].items[2].text, "Fise           ");
}

// The operations program's pull-downs: their separators where they part
// the rows, the definable files F5 and C5 after the lots' rows, X1 after
// the dictionary.
TEST(MainMenu, TheOperationsPullDownsHaveTheirSeparatorsAndFilesInPlace) {
  Runtime rt;
  for (const char* name : {"OP_FURN", "OP_CLIE"})
    rt.registry().addCallable(name, [](Runtime&, Args&) { return Value(); });
  rt.declarePublic("X_FISIERE",
                   Value::array({Value::array({Value::chr("F5"), Value::chr("Avize intrare")}),
                                 Value::array({Value::chr("C5"), Value::chr("Avize iesire")}),
                                 Value::array({Value::chr("X1"), Value::chr("Contracte")})}));
  const MenuPlan plan = operationsMenuPlan(rt, {});
  auto rowsOf = [&plan](const std::string& pad) {
    std::vector<std::string> out;
    for (const MenuRow& r : plan.rows)
      if (r.pad == pad) out.push_back(r.caption);
    return out;
  };
  struct Case {
    const char* pad;
    std::vector<std::string> rows;
  } cases[] = {
      {"Intrari",
       {"Receptii/Intrari  ", "Loturi de intrare ", "Avize intrare", xLine(18),
        "Fise furnizori    ", xLine(18), "Furnizori/articole"}},
      {"Stocuri", {"Loturi de stoc ", xLine(15), "Fise de magazie"}},
      {"Iesiri",
       {"Facturi/Iesiri  ", "Loturi de iesire", "Avize iesire", xLine(16), "Fise clienti    ",
        xLine(16), "Clienti/articole"}},
      {"Parti",
       {"Firme", "Persoane", "Gestiuni", "Sectii", xLine(10), "Localitati", "Judete", "Tari"}},
      // As wide as its longest name; the developer's two rows last.
      {"Tipuri",
       {"Jurnale", "Documente", xLine(9), "Dictionar", "Contracte", xLine(9), "Parametri", xLine(9),
        "Comenzi si utilitare", "Tabele"}},
  };
  for (const Case& c : cases) EXPECT_EQ(rowsOf(c.pad), c.rows) << c.pad;
}

}  // namespace
}  // namespace qv::operations
