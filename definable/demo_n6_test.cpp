// The demo's definable file N6 "Contracte" as the engine sees it: its data
// file laid out from its field definitions, the value chosen by the
// calculation kind, the error field, the stored value recomputed when a
// field it reads changes (in an edit of record window 01 too), the counts
// of its window and list definitions, its list as a summary, and its
// operation running in its window.
#include "core/core_state.h"
#include "core/tables.h"
#include "definable/calc.h"
#include "definable/definable_testkit.h"
#include "definable/definitions.h"
#include "definable/field_vars.h"
#include "definable/layout.h"
#include "definable/list_print.h"
#include "definable/registry.h"
#include "entity/record/table_scope.h"
#include "output/printer.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"
#include "ui/toolkit/core_hooks.h"

namespace qv::definable {
namespace {

class DemoN6 : public testing::DefinableRun {
 protected:
  std::vector<const char*> registry() override { return {"N6"}; }
  void SetUp() override {
    DefinableRun::SetUp();
    ASSERT_GT(x_SetFis(rt, 1), 0);
  }
};

TEST_F(DemoN6, TheDataFileIsLaidOutFromItsFieldDefinitions) {
  table::Structure built;
  ASSERT_TRUE(cmps_BldStr(rt, "N6", &built));
  ASSERT_TRUE(h_UseAlias(rt, {"n6"}));
  table::Table* t = coreState(rt).areas.table();
  ASSERT_EQ(t->fieldCount(), static_cast<int>(built.size()));
  for (int i = 0; i < t->fieldCount(); ++i) {
    const table::FieldDesc& have = t->fields()[static_cast<std::size_t>(i)];
    const table::FieldDesc& want = built[static_cast<std::size_t>(i)];
    EXPECT_EQ(have.name + have.type + std::to_string(have.width) + "." + std::to_string(have.dec),
              want.name + want.type + std::to_string(want.width) + "." + std::to_string(want.dec));
  }
  EXPECT_EQ(eval("GET_XFISOBJ('N6', 2)").str(), "Contracte");
  EXPECT_EQ(t->lastRec(), 2u);
}

TEST_F(DemoN6, TheCalculationKindChoosesTheValueAndTheErrorFieldSpeaks) {
  ASSERT_TRUE(h_UseAlias(rt, {"n6"}));
  std::unique_ptr<FieldVars> vars;
  ASSERT_EQ(catcher.end([&] { vars = std::make_unique<FieldVars>(rt, "TEST"); }), "");
  ASSERT_TRUE(vars->ok());
  ASSERT_TRUE(eval("n6->(DBGOTO(2), SAL_READ())").logical());
  eval("N606 := 0");
  eval("ART_CALCUL('N605')");
  EXPECT_EQ(eval("N606").num(), 476);  // "B": 4 * 100 with VAT
  eval("N605 := 'N'");
  eval("ART_CALCUL('N605')");
  EXPECT_EQ(eval("N606").num(), 400);
  EXPECT_EQ(eval("MESAJEROARE(.T.)").str(), "");
  eval("N603 := 0");
  eval("ART_CALCUL('')");
  EXPECT_EQ(eval("MESAJEROARE(.T.)").str(), "*** Cantitate nula");
}

// A changed field recomputes the stored fields that read it, and those that
// read them; fields that read nothing changed keep their values.
TEST_F(DemoN6, AChangedFieldRecomputesTheFieldsThatReadIt) {
  ASSERT_TRUE(h_UseAlias(rt, {"n6"}));
  std::unique_ptr<FieldVars> vars;
  ASSERT_EQ(catcher.end([&] { vars = std::make_unique<FieldVars>(rt, "TEST"); }), "");
  ASSERT_TRUE(vars->ok());
  ASSERT_TRUE(eval("n6->(DBGOTO(1), SAL_READ())").logical());
  struct Case {
    const char* set;      // a field given a value
    const char* changed;  // the field code told as changed
    double value;         // N606 after
  } cases[] = {
      {"N604 := 77", "N604", 770},
      {"N603 := 2", "N603", 154},
      {"N605 := 'B'", "N605", 183.26},     // the condition field chooses the formula
      {"N607 := DATE()", "N607", 183.26},  // read by no formula: nothing moves
  };
  for (const Case& c : cases) {
    eval(c.set);
    recalculateReaders(rt, c.changed);
    EXPECT_DOUBLE_EQ(eval("N606").num(), c.value) << c.set;
  }
}

// Record window 01 of "Contracte": the price changed in an edit, the stored
// value follows it and is saved with it.
TEST_F(DemoN6, AnEditSavesTheValueComputedFromTheNewPrice) {
  auto screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
  ui::installCoreUiHooks(rt, *screen->tk);
  scripts::testing::OpenAccess access(rt);
  ASSERT_EQ(catcher.end([&] {
    if (!ensureDataFile(rt, "n6") || !h_UseAlias(rt, {"n6"})) throw coretest::Ended{1, "n6"};
  }),
            "");
  table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("n6"));
  ASSERT_TRUE(t && t->goTo(1).ok());
  // Code, partner, quantity; the price 77; Ctrl-W; "Salvati ?" preset D.
  screen->vb->keys({key::Enter, key::Enter, key::Enter, key::CtrlY});
  screen->vb->type("77");
  screen->vb->keys({key::Enter, key::ctrl('W'), key::Enter});
  EXPECT_TRUE(eval("SAL_EDIT(1, '01')").logical());
  EXPECT_EQ(screen->vb->scriptLeft(), 0u);
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_EQ(t->get(t->fieldPos("SN604")).num(), 77);
  EXPECT_EQ(t->get(t->fieldPos("SN606")).num(), 770);
}

// At 80 columns the browse shows the columns up to the value; Ctrl-Right
// to the date pans by a screen, the contract's code kept on the left; Right
// at the last column shown pans by one.
TEST_F(DemoN6, TheBrowseAtEightyColumnsPansToItsLastColumns) {
  auto screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
  ui::installCoreUiHooks(rt, *screen->tk);
  scripts::testing::OpenAccess access(rt);
  // To the browse; six times Ctrl-Right (partner ... value, date); Esc.
  screen->vb->keys({key::Down});
  for (int i = 0; i < 6; ++i) screen->vb->keys({key::CtrlRight});
  screen->vb->keys({key::Esc});
  (void)eval("OP_SAL()");
  EXPECT_EQ(screen->vb->scriptLeft(), 0u);
  ASSERT_FALSE(screen->screens.empty());
  auto headings = [](const std::string& s) {
    const std::size_t at = s.find("Cod contract");
    return at == std::string::npos ? std::string() : s.substr(at, s.find('\n', at) - at);
  };
  const std::string first = headings(screen->screens.front());
  EXPECT_NE(first.find("Partener"), std::string::npos) << first;
  EXPECT_EQ(first.find("Data"), std::string::npos) << first;
  const std::string last = headings(screen->screens.back());
  EXPECT_NE(last.find("   Data"), std::string::npos) << last;
  EXPECT_NE(last.find("Valoare"), std::string::npos) << last;
  EXPECT_EQ(last.find("Partener"), std::string::npos) << last;
  for (const std::string& s : screen->screens)
    EXPECT_EQ(scripts::testing::openRightEdges(s), std::vector<int>{}) << s;
}

// The demo's operation "Recalculare valori": asked, then run in the message
// window titled with the file, which holds its progress lines; the message
// line says "Asteptati !" (none of the progress), and the window is gone
// after.
TEST_F(DemoN6, AnOperationRunsInItsWindowWithItsProgressLines) {
  auto screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
  ui::installCoreUiHooks(rt, *screen->tk);
  scripts::testing::OpenAccess access(rt);
  // A snapshot of the whole screen from the record pass (its third stage).
  std::vector<std::string> running;
  rt.registry().addCallable("SNAPSHOT", [&](Runtime&, Args&) {
    std::string all;
    for (int r = 0; r <= screen->tk->maxRow(); ++r)
      all += screen->tk->term().cells().rowText(r) + "\n";
    running.push_back(all);
    return Value::logical(true);
  });
  {
    entity::TableScope s(rt, "tfl", 1);
    table::Table* t = s.table();
    ASSERT_TRUE(t->seek(Value::chr("N6101"), table::SeekMode::Exact).ok() && t->found());
    ASSERT_TRUE(t->lockRecord().ok());
    ASSERT_TRUE(t->put(t->fieldPos("OPER3"), Value::chr("SNAPSHOT()")).ok());
    ASSERT_TRUE(t->commit(true).ok());
    (void)t->unlockAll();
  }
  screen->vb->keys({key::Enter});  // " Da ", the default
  EXPECT_TRUE(eval("OP_SAL('O', '01')").logical());
  EXPECT_EQ(screen->vb->scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("Executati ?"));
  ASSERT_EQ(running.size(), 2u);  // one per contract
  for (const std::string& sc : running) {
    EXPECT_NE(sc.find("Contracte"), std::string::npos) << sc;
    EXPECT_NE(sc.find("Recalculare valori"), std::string::npos) << sc;
    EXPECT_NE(sc.find("Cantitate           : "), std::string::npos) << sc;
    const std::string last = sc.substr(sc.rfind('\n', sc.size() - 2) + 1);
    EXPECT_EQ(last.find("Observatii"), std::string::npos) << sc;
    EXPECT_NE(last.find("Asteptati !"), std::string::npos) << sc;
  }
  std::string after;
  for (int r = 0; r <= screen->tk->maxRow(); ++r)
    after += screen->tk->term().cells().rowText(r) + "\n";
  EXPECT_EQ(after.find("Recalculare valori"), std::string::npos) << after;
}

TEST_F(DemoN6, ItsWindowAndListCountTheirFields) {
  ASSERT_TRUE(tfl_Refr(rt));
  entity::TableScope s(rt, "tfl", 1);
  table::Table* t = s.table();
  auto counts = [&](const char* key) {
    (void)t->seek(Value::chr(key), table::SeekMode::Exact);
    if (!t->found()) return std::string("?");
    return std::to_string(static_cast<int>(t->get(t->fieldPos("NCOL")).num())) + "/" +
           std::to_string(static_cast<int>(t->get(t->fieldPos("LAT")).num()));
  };
  // File window: the seven fields shown; record window: all but the error
  // field; list: six columns (the value totalled).
  EXPECT_EQ(counts("N6201").substr(0, 2), "7/");
  EXPECT_EQ(counts("N6301"), "8/0");
  EXPECT_EQ(counts("N6501").substr(0, 2), "6/");
}

// Its list 01 as a summary ("C", grouped by the partner, a text field whose
// id is also the row counter's): each group's line shows the partner beside
// its value, and the title stands whole over the narrow list.
TEST_F(DemoN6, ASummaryLineShowsItsPartnerAndTheTitleStandsWhole) {
  ASSERT_EQ(catcher.end([&] {
    if (!ensureDataFile(rt, "n6") || !h_UseAlias(rt, {"n6"})) throw coretest::Ended{1, "n6"};
  }),
            "");
  rt.declarePublic("NUMEPERIOADA", Value::chr("decembrie 2026"));
  {
    entity::TableScope s(rt, "tfl", 1);
    table::Table* t = s.table();
    for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1)) {
      if (t->get(t->fieldPos("FIS")).str() != "N6" || t->get(t->fieldPos("ORD")).str() != "5")
        continue;
      ASSERT_TRUE(t->lockRecord().ok());
      ASSERT_TRUE(t->put(t->fieldPos("TIPL"), Value::chr("C")).ok());
      ASSERT_TRUE(t->commit(true).ok());
      (void)t->unlockAll();
    }
  }
  table::Table& t = *coreState(rt).areas.table(coreState(rt).areas.areaOf("n6"));
  const std::optional<Definition> def = readDefinition(rt, "5", "01");
  ASSERT_TRUE(def);
  std::shared_ptr<ListRows> rows = listRows(rt, t, *def);
  output::PrintJob job = output::newPrint(salListSpec(rt, *def, t, rows));
  job.atEnd = [rows] { return rows->at >= rows->recnos.size(); };
  job.summary = true;
  job.flags = "D";
  output::PrintContext c;
  c.listDir = d.path + "/";
  output::Printer p(c);
  ASSERT_TRUE(p.begin(job));
  ASSERT_TRUE(p.report(job, true));
  ASSERT_TRUE(p.end(job));
  std::string text;
  ASSERT_TRUE(readWholeFile(Env::posix(), d.path + "/" + job.code + ".LST", &text).ok());
  EXPECT_NE(text.find("Lista contractelor - decembrie 2026"), std::string::npos) << text;
  // The summary line: the partner in its column, the two values summed.
  bool line = false;
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string l = text.substr(at, end - at);
    line = line ||
           (l.find(" TOTAL:") == std::string::npos && l.find("Partener:") == std::string::npos &&
            l.find("0001") != std::string::npos && l.find("731.00") != std::string::npos);
  }
  EXPECT_TRUE(line) << text;
}

}  // namespace
}  // namespace qv::definable
