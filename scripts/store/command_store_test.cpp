// The command store over a real gcmd table: usable commands, activation and
// its stack, confirmation, listing with WHEN sections, the menu run with its
// operations-log records, the fixed-name hooks.
#include "scripts/store/command_store.h"

#include <gtest/gtest.h>

#include "core/fatal_catcher_test.h"
#include "core/interaction.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "output/commands.h"
#include "output/listutility.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "scripts/store/command_pick.h"
#include "scripts/store/hooks.h"
#include "scripts/testing/store_test_util.h"
#include "scripts/testing/test_screen.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {
namespace {

using testing::Cmd;
using testing::CommandTable;
using testing::ScriptRun;

// The code goes in front of this tail as the caller typed it, so "NOPE" gives "NOPE - comanda
// ...", while the active command holds its code blank-padded to six.
const std::string kMissing = " - comanda generala inexistenta sau inchisa !";

// Each test gets its own runtime and table, so RES and appended rows never pass from one test to
// the next, though RES does carry over between the runs inside one. The rows differ in what
// decides usability: ABC is open with no application list, CLOSED is closed, OTHER lists only "IU"
// and MINE lists "IMU".
struct Store : ::testing::Test {
  ScriptRun s;
  CommandTable table;
  void SetUp() override {
    table.create(s.rt, {
                           {"ABC", "Comanda ABC", "#EXECUTE\r\nRES:=RES+'abc'"},
                           {"CLOSED", "Inchisa", "RES:='closed'", false},
                           {"OTHER", "Alta aplicatie", "RES:='other'", true, "IU"},
                           {"MINE", "Aplicatia mea", "RES:='mine'", true, "IMU"},
                       });
  }
};

TEST_F(Store, MissingClosedOrForeignCommandsAreRefused) {
  // One code for each way to be refused: no such row, a closed row, and a row whose application
  // list lacks "M". The messages are cleared on each pass so that the count of one belongs to this
  // code alone.
  for (const char* code : {"NOPE", "CLOSED", "OTHER"}) {
    s.messages.clear();
    EXPECT_FALSE(gcmdExec(s.rt, code)) << code;
    ASSERT_EQ(s.messages.size(), 1u) << code;
    EXPECT_EQ(s.messages[0], std::string(code) + kMissing);
  }
  EXPECT_TRUE(gcmdExec(s.rt, "mine"));  // upper-cased, APLIC holds "M"
  EXPECT_EQ(s.res(), "mine");
  EXPECT_TRUE(gcmdExec(s.rt, "ABC", "EXECUTE"));
  // Nothing resets RES between the two runs: MINE left 'mine' and the EXECUTE section of ABC
  // appends 'abc' to it.
  EXPECT_EQ(s.res(), "mineabc");
  // gcmdExec must end what it activates; a command left active here would become the outer one of
  // the next activation.
  EXPECT_FALSE(commandState(s.rt).active.has_value());
}

TEST_F(Store, GetCmdStopsTheRunWithoutAUsableCommand) {
  // The whole text comes back, with the "#EXECUTE" header line still in it, unlike gcmdGetSection,
  // which returns only a body.
  EXPECT_EQ(gcmdGetCmd(s.rt, Value::chr("ABC")), "#EXECUTE\r\nRES:=RES+'abc'");
  EXPECT_EQ(qv::testing::fatalText([&] { gcmdGetCmd(s.rt, Value::chr("CLOSED")); }, 1),
            "CLOSED" + kMissing);
  EXPECT_EQ(qv::testing::fatalText([&] { gcmdGetCmd(s.rt, Value::num(1)); }, 1),
            "parametru gcmd_GetCmd()");
}

TEST_F(Store, NestedCommandRestoresTheOuterOne) {
  // The code, section, confirmation and wait flag of this activation are checked again at the end,
  // after an inner command has come and gone and another has failed to start.
  BeginRequest outer;
  outer.code = "ABC";
  outer.confirm = Value::chr("E");
  outer.wait = true;
  ASSERT_TRUE(gcmdBegin(s.rt, outer));
  int line = -1;
  // The body begins straight after the header's name, so the CR LF that ends the header line is
  // part of it. With no closing marker it runs to the end of the text.
  EXPECT_EQ(gcmdGetSection(s.rt, "EXECUTE", &line), "\r\nRES:=RES+'abc'");
  ASSERT_TRUE(gcmdRun(s.rt, "EXECUTE"));
  // A script starts another command and ends it.
  ASSERT_TRUE(prgExec(s.rt, "GCMD_BEGIN('MINE')\r\nGCMD_RUN()\r\nGCMD_END()"));
  // A failed activation leaves the enclosing command active too.
  BeginRequest missing;
  missing.code = "NOPE";
  // A failed activation needs no gcmdEnd of its own: the stack is empty afterwards and the single
  // gcmdEnd below closes the outer command.
  EXPECT_FALSE(gcmdBegin(s.rt, missing));
  auto& st = commandState(s.rt);
  ASSERT_TRUE(st.active.has_value());
  EXPECT_EQ(st.active->code, "ABC   ");
  EXPECT_EQ(st.active->section, "EXECUTE");
  EXPECT_EQ(st.active->confirm, "E");
  EXPECT_TRUE(st.active->waitMessage);
  EXPECT_TRUE(st.stack.empty());
  gcmdEnd(s.rt);
  EXPECT_FALSE(st.active.has_value());
  // The outer run appended 'abc' first, then MINE assigned RES outright, so only 'mine' is left.
  EXPECT_EQ(s.res(), "mine");
}

TEST_F(Store, ActivationClearsTheInterruptFlag) {
  // The flag is raised before the activation and read back as false after it, so an interrupt of
  // an earlier command cannot stop the next one.
  gcmdEsc(s.rt, true);
  BeginRequest r;
  r.code = "ABC";
  ASSERT_TRUE(gcmdBegin(s.rt, r));
  EXPECT_FALSE(gcmdEsc(s.rt));
  gcmdEnd(s.rt);
}

TEST_F(Store, ConfirmationAsksAndADeclineRunsNothing) {
  table.append(
      {{"ASK", "  Intreaba  ", "RES:='ran'", true, "", {"Linia unu", "", "Linia trei", ""}},
       {"QUIET", "Fara explicatii", "RES:='quiet'"}});
  std::vector<std::string> seen;
  std::string title;
  bool answer = false;
  // The callback holds references to title, seen and answer, so changing answer later changes the
  // reply without installing it again.
  commandStoreHooks(s.rt).confirm = [&](const std::string& t, const std::vector<std::string>& l) {
    title = t;
    seen = l;
    return answer;
  };
  BeginRequest r;
  r.code = "ASK";
  r.confirm = Value::chr("E");
  ASSERT_TRUE(gcmdBegin(s.rt, r));
  EXPECT_FALSE(gcmdRun(s.rt));
  EXPECT_EQ(title, "Intreaba");
  // Of the four explanation slots the two blank ones are dropped; a blank line and the question
  // follow the rest. The title is the command's name with the blanks on both sides cut.
  EXPECT_EQ(seen, (std::vector<std::string>{"Linia unu", "Linia trei", "", "Executati ?"}));
  EXPECT_EQ(s.res(), "");
  // A declined run leaves the command active, so the same activation can be run again without
  // another gcmdBegin.
  answer = true;
  EXPECT_TRUE(gcmdRun(s.rt));
  EXPECT_EQ(s.res(), "ran");
  gcmdEnd(s.rt);
  // "E" without explanations does not ask; .T. always does.
  seen.clear();
  // Only the code changes: r still carries the confirmation "E" from the first activation.
  r.code = "QUIET";
  ASSERT_TRUE(gcmdBegin(s.rt, r));
  EXPECT_TRUE(gcmdRun(s.rt));
  EXPECT_TRUE(seen.empty());
  gcmdEnd(s.rt);
  r.confirm = Value::logical(true);
  answer = false;
  ASSERT_TRUE(gcmdBegin(s.rt, r));
  EXPECT_FALSE(gcmdRun(s.rt));
  EXPECT_FALSE(seen.empty());
  gcmdEnd(s.rt);
}

TEST_F(Store, ListKeepsCommandsWhoseWhenSectionAgrees) {
  // Two of the five rows survive. OFIRM2 sets the variable to .F., OFIRM3 agrees but has no
  // EXECUTE section, and OFIRMX is closed. OFIRM4 never touches the variable, which counts as
  // agreement.
  table.append({
      {"OFIRM2", "Ascunsa", "#WHEN\r\nGCMD_OF10_WHEN:=.F.\r\n#SFIRSIT_\r\n#EXECUTE\r\nx"},
      {"OFIRM1", "Simpla", "RES:=1", true, "", {"Explicatie   ", "", "", ""}},
      {"OFIRM3", "Fara EXECUTE", "#WHEN\r\nGCMD_OF10_WHEN:=.T."},
      {"OFIRM4", "Conditionata", "#WHEN\r\nV1:=1\r\n#SFIRSIT_\r\n#EXECUTE\r\nRES:='w'"},
      {"OFIRMX", "Inchisa", "x", false},
  });
  auto list = gcmdList(s.rt, "OFIRM");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].code, "OFIRM1");
  // The kind steers runMenuCommand: "w" marks a text with a WHEN section, of which only EXECUTE is
  // run, and "e" a plain text that is run whole.
  EXPECT_EQ(list[0].kind, "e");
  EXPECT_EQ(list[0].explanations[0], "Explicatie");
  EXPECT_EQ(list[1].code, "OFIRM4");
  EXPECT_EQ(list[1].kind, "w");
  // The variable that the WHEN sections set must not outlive the listing.
  EXPECT_FALSE(s.rt.hasVar("GCMD_OF10_WHEN"));

  // A number in place of a logical stops the whole listing with a fatal message; the row is not
  // just left out.
  table.append({{"OFIRM5", "Rea", "#WHEN\r\nGCMD_OF10_WHEN:=1\r\n#SFIRSIT_\r\n#EXECUTE\r\nx"}});
  EXPECT_EQ(qv::testing::fatalText([&] { gcmdList(s.rt, "OFIRM"); }, 2),
            "Variabila gcmd_OF10_when setata in sectiunea WHEN nu este de tip logic!");
}

TEST_F(Store, MenuRunWritesItsLogRecords) {
  table::testing::TempDir logDir;
  std::string logPath = logDir.file("HLOG.DBF");
  ASSERT_TRUE(table::Table::create(Env::posix(), logPath, schema::structureOf("hlog")).ok());
  OpLogConfig cfg;
  cfg.path = logPath;
  cfg.applCode = "M";
  OpLog log(cfg);
  log.state(true);
  useRunLog(s.rt, log);
  table.append({{"OFIRM4", "Conditionata", "#WHEN\r\nV1:=1\r\n#SFIRSIT_\r\n#EXECUTE\r\nRES:='w'"}});
  auto list = gcmdList(s.rt, "OFIRM");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(runMenuCommand(s.rt, list[0]));
  EXPECT_EQ(s.res(), "w");
  log.close();
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), logPath, {false, true}, nullptr, &t).ok());
  // One record: opened with "<", closed in place with ">".
  std::vector<std::string> rows;
  // SD03 is cut to 34 characters: 28 for "Executare comanda generala: " with its final blank and 6
  // for the code.
  for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1))
    rows.push_back(t->get(t->fieldPos("SD01")).str() + t->get(t->fieldPos("SD02")).str() + "|" +
                   t->get(t->fieldPos("SD03")).str().substr(0, 34));
  EXPECT_EQ(rows, std::vector<std::string>{"O>|Executare comanda generala: OFIRM4"});
  // A missing command: the message, no run.
  s.messages.clear();
  // The refusal comes from gcmdBegin, before runMenuCommand reaches the log, which is already
  // closed at this point.
  EXPECT_FALSE(runMenuCommand(s.rt, {"OGONE", "Disparuta", {}, "e"}));
  EXPECT_EQ(s.messages, std::vector<std::string>{"OGONE" + kMissing});
}

TEST_F(Store, HooksRunWhenDefinedAndAreSkippedOtherwise) {
  // In the second section the closing marker follows the header line at once, so its body is empty
  // although the header is found.
  table.append({{"FAC_ES", "e-Factura",
                 "#SECTIUNE_EF_VALID\r\nRES:=RES+X_DOC\r\n#SFIRSIT_\r\n#SECTIUNE_ET_VALID\r\n"
                 "#SFIRSIT_"}});
  auto r = runHook(s.rt, kHookFacEs, kSectEfValid, {{"X_DOC", Value::chr("F1")}});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(s.res(), "F1");
  EXPECT_FALSE(runHook(s.rt, kHookFacEs, kSectEtValid).ran());  // empty section: skipped
  EXPECT_FALSE(runHook(s.rt, kHookRund).ran());                 // no such command
  // The table name is upper-cased and filled with "_" to four characters before the "X" goes in
  // front; the browse prefix keeps the name at its own length.
  EXPECT_EQ(exportPrefix("fac"), "XFAC_");
  EXPECT_EQ(browseMenuPrefix('O', "firm"), "OFIRM");
}

// The printing layer's spool call runs the store's command and answers
// with the run's result and the success flag the script may clear.
TEST_F(Store, SpoolCommandAnswersWithTheRunsResultAndTheFlag) {
  table.append({{"PRINT2", "Imprimare", "RES:=H_GCMDPARAM[3]"},
                {"PRINT3", "Refuzata", "H_GCMDPARAM[2]:=.F."},
                {"PRINT4", "Abandonata", "ABANDON('','A')\r\nRES:='dupa'"}});
  output::ListEntry e;
  e.code = "FACT";
  struct Case {
    const char* code;
    bool ran, ok;
    const char* endCode;
    bool spooled;
  };
  // PRINT3 runs to a normal end "R" but clears element 2, so the run is ok and the spooling is
  // not. PRINT4 is abandoned with "A", and PRINT9 has no row, so nothing runs and the end code
  // stays empty.
  for (const Case& c :
       {Case{"PRINT2", true, true, "R", true}, Case{"PRINT3", true, true, "R", false},
        Case{"PRINT4", true, false, "A", false}, Case{"PRINT9", false, false, "", false}}) {
    // Built anew for every case because PRINT3 writes .F. into element 2.
    s.rt.setVar("H_GCMDPARAM",
                Value::array({Value::chr(c.code), Value::logical(true), Value::chr("FACT")}));
    output::CommandRun run = output::runUserCommand(s.rt, c.code);
    EXPECT_EQ(run.ran, c.ran) << c.code;
    EXPECT_EQ(run.ok, c.ok) << c.code;
    EXPECT_EQ(run.endCode, c.endCode) << c.code;
    EXPECT_EQ(output::execSpool(s.rt, c.code, e, "/nu/exista/"), c.spooled) << c.code;
  }
  // Still the value from PRINT2: PRINT3 does not touch RES, and the assignment after ABANDON in
  // PRINT4 is never reached.
  EXPECT_EQ(s.res(), "FACT");
}

TEST_F(Store, KeyLookUpMatchesAPrefix) {
  std::string name;
  long counter = -1;
  // The look-up finds CLOSED although gcmdExec refuses it: being closed does not hide a row here.
  EXPECT_TRUE(vfGcmd(s.rt, "CLO", &name, &counter));
  EXPECT_EQ(name.substr(0, 7), "Inchisa");
  EXPECT_EQ(counter, 0);
  EXPECT_FALSE(vfGcmd(s.rt, "ZZ"));
}

TEST_F(Store, FunctionsAsScriptsCallThem) {
  // The parts between the bars in the expected text follow the script's order. The first
  // assignment replaces the 'abc' that GCMD_EXEC had added to RES, leaving the end code "R"
  // received through @V1. V2 is 0 because the header stands on the first line.
  const char* script =
      "V1:=''\r\n"
      "RES:=IF(GCMD_EXEC('ABC','EXECUTE',@V1),V1,'?')\r\n"
      "GCMD_BEGIN('abc',,,,.F.)\r\n"
      "V2:=0\r\n"
      "RES:=RES+'|'+STRTRAN(GCMD_GETSECTION('EXECUTE',@V2),CHR(13)+CHR(10),'')+STR(V2,1)\r\n"
      "RES:=RES+'|'+GCMD_DESCR()[1]+'|'+IF(GCMD_EXSECT('WHEN'),'W','-')\r\n"
      "GCMD_END()\r\n"
      "V3:=''\r\n"
      "RES:=RES+'|'+IF(VF_GCMD('MI',@V3),TRIM(V3),'?')\r\n"
      "RES:=RES+'|'+STR(LEN(GCMD_LIST('M')),1)+GCMD_LIST('M')[1][4]\r\n"
      "RES:=RES+'|'+IF(GCMD_EXEC('NOPE'),'run','refused')";
  ASSERT_TRUE(prgExec(s.rt, script));
  EXPECT_EQ(s.res(), "R|RES:=RES+'abc'0|ABC   |-|Aplicatia mea|1e|refused");
}

TEST_F(Store, PickListTypesTheChosenCode) {
  table.append({{"DFAC_A", "Factura A", "x"}, {"DFAC_B", "Factura B", "x"}});
  // The terminal owns the backend; this plain pointer is kept only to queue keys and must not be
  // deleted.
  auto* vb = new term::VirtualBackend(25, 80);
  auto& tk =
      ui::attachUi(s.rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
  ui::FixedColourTable colours(ui::standardColourRows());
  tk.setColourTable(&colours);
  tk.loadColors("/apl", "CULORI");
  // Opens on "DFAC_B" (the field begins with "B"); Up, Enter chooses "DFAC_A".
  vb->keys({key::Up, key::Enter});
  PickRequest q;
  q.prefix = "DFAC_";
  q.field = "Bx";
  EXPECT_TRUE(hlpGcmd(s.rt, q, Value::logical(true)));
  std::vector<int> typed;
  // The choice comes back as keys waiting in the terminal, so they are drained until peek finds
  // none.
  while (auto k = tk.term().peek()) {
    typed.push_back(*k);
    (void)tk.term().read(0);
  }
  // Only what follows the prefix is typed: "DFAC_A" without "DFAC_" is "A", with Ctrl-Y sent ahead
  // of it.
  EXPECT_EQ(typed, (std::vector<int>{kKeyCtrlY, 'A'}));
  vb->keys({key::Esc});
  EXPECT_FALSE(hlpGcmd(s.rt, q, Value()));
}

// The pick list shows each code and name whole, under "Cod" and "Denumire".
TEST_F(Store, PickListShowsWholeCodesAndNames) {
  table.append({{"AUDS", "Audit securitate sistem", "x"}, {"AUDT", "Audit tranzactii", "x"}});
  testing::RecordingScreen screen(s.rt);
  // Esc is queued before the list opens, so the list is drawn, reads it and returns false with
  // nothing chosen.
  screen.vb->keys({key::Esc});
  PickRequest q;
  q.prefix = "AUD";
  EXPECT_FALSE(hlpGcmd(s.rt, q, Value()));
  for (const char* text :
       {"Cod", "Denumire", "AUDS", "AUDT", "Audit securitate sistem", "Audit tranzactii"})
    EXPECT_TRUE(screen.shown(text)) << text << "\n"
                                    << (screen.screens.empty() ? "" : screen.screens.back());
}

TEST(StoreWithoutTable, TheCallersTextRuns) {
  // No command table is created here, so the text handed in by the caller takes the place of a
  // stored row, and sections are looked up in it as usual.
  ScriptRun s;
  EXPECT_TRUE(gcmdExec(s.rt, "X"));  // empty text by default
  BeginRequest r;
  r.code = "x";
  r.text = "#EXECUTE\r\nRES:='given'";
  ASSERT_TRUE(gcmdBegin(s.rt, r));
  EXPECT_TRUE(gcmdExSect(s.rt, "EXECUTE"));
  EXPECT_FALSE(gcmdExSect(s.rt, "WHEN"));
  EXPECT_TRUE(gcmdRun(s.rt, "EXECUTE"));
  gcmdEnd(s.rt);
  EXPECT_EQ(s.res(), "given");
  // The third argument is the caller's own command as code, name and text; "PRINT1" begins with
  // the prefix "PRI", so it becomes the single entry.
  auto list = gcmdList(s.rt, "PRI", {"PRINT1", "Tiparire", "RES:=1"});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].code, "PRINT1");
  EXPECT_EQ(list[0].text, "RES:=1");
  EXPECT_TRUE(gcmdList(s.rt, "X", {"PRINT1", "Tiparire", ""}).empty());
}

}  // namespace
}  // namespace qv::scripts
