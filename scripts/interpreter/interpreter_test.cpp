// The script language: structures, continuation, V0..V9, end codes, frames,
// structure errors and the run state.
#include "scripts/interpreter/interpreter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>

#include "core/fatal_catcher_test.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "scripts/interpreter/script_messages.h"
#include "scripts/testing/store_test_util.h"
#include "ui/toolkit/frames.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {
namespace {

using testing::ScriptRun;

// One row of the language table. Every row runs in a fresh ScriptRun and must end normally with
// code "R", so texts that abandon or raise a structure error belong in the tests further down.
struct ScriptCase {
  const char* name;
  const char* text;
  const char* expected;  // RES afterwards
};

class ScriptTable : public ::testing::TestWithParam<ScriptCase> {};

// Kept at namespace scope because the table stores only its c_str() pointer, so the string has to
// outlive the test that reads it. The second expression turns the length into text: 300 characters
// give "300".
const std::string kLongLine = "RES:='" + std::string(300, 'x') + "'; RES:=STR(LEN(RES),3)";

// RES is the only channel from script to test. The script's own V0..V9 are gone once prgExec
// returns, so each text has to leave its outcome there.
TEST_P(ScriptTable, RunsToItsResult) {
  ScriptRun s;
  std::string end;
  EXPECT_TRUE(prgExec(s.rt, GetParam().text, &end)) << GetParam().name;
  EXPECT_EQ(end, "R");
  EXPECT_EQ(s.res(), GetParam().expected) << GetParam().name;
}

// The loop rows read as traces. In the "xx3" row, passes 1 and 2 append an x, and on pass 3 #EXIT
// skips the append and leaves V1 at 3. In the "13." row, V1 grows before #LOOP is reached; were it
// raised after the #IF, pass 2 would repeat forever. In the nested row, V2 reaches 3 before the
// inner exit, so each of the two outer passes gives "iio".
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptTable,
    ::testing::Values(
        ScriptCase{"first true elseif wins",
                   "#IF .F.\r\nRES:='a'\r\n#ELSEIF .T.\r\nRES:='b'\r\n#ELSEIF .T.\r\nRES:='c'\r\n"
                   "#ELSE\r\nRES:='d'\r\n#ENDIF",
                   "b"},
        ScriptCase{"else when no branch ran",
                   "#IF .F.\r\nRES:='a'\r\n#ELSEIF .F.\r\nRES:='b'\r\n#ELSE\r\nRES:='d'\r\n#ENDIF",
                   "d"},
        ScriptCase{"exit inside if inside while leaves the loop",
                   "V1:=0\r\n#WHILE .T.\r\nV1:=V1+1\r\n#IF V1==3\r\n#EXIT\r\n#ENDIF\r\n"
                   "RES:=RES+'x'\r\n#ENDDO\r\nRES:=RES+STR(V1,1)",
                   "xx3"},
        ScriptCase{"loop passes over the rest and re-tests",
                   "V1:=0\r\n#WHILE V1<4\r\nV1:=V1+1\r\n#IF V1==2 .OR. V1==4\r\n#LOOP\r\n"
                   "#ENDIF\r\nRES:=RES+STR(V1,1)\r\n#ENDDO\r\nRES:=RES+'.'",
                   "13."},
        ScriptCase{
            "nested loops: exit leaves only the inner one",
            "V1:=0\r\n#WHILE V1<2\r\nV1:=V1+1\r\nV2:=0\r\n#WHILE .T.\r\nV2:=V2+1\r\n"
            "#IF V2>2\r\n#EXIT\r\n#ENDIF\r\nRES:=RES+'i'\r\n#ENDDO\r\nRES:=RES+'o'\r\n#ENDDO",
            "iioiio"},
        ScriptCase{"three ';' lines join without blanks", "RES:=;\r\n  'a'+;\r\n'b'", "ab"},
        ScriptCase{"a comment line ends a continued statement",
                   "RES:='a';\r\n// note\r\nRES:=RES+'b'", "ab"},
        ScriptCase{"';' separates expressions, empty ones skipped",
                   "RES:='a'; RES:=RES+'b' ;; RES:=RES+'c'", "abc"},
        ScriptCase{"a ';' inside a quoted or bracketed text separates nothing",
                   "RES:='a;b'; RES:=RES+\"c;\"+[;d]", "a;bc;;d"},
        ScriptCase{"a line longer than 254 characters stays one statement", kLongLine.c_str(),
                   "300"},
        ScriptCase{"V0..V9 start empty",
                   "RES:=IF(VALTYPE(V0)=='U' .AND. VALTYPE(V9)=='U','empty','set')", "empty"},
        ScriptCase{"keywords need no blank after them", "#IF.T.\r\nRES:='a'\r\n#ENDIF", "a"},
        ScriptCase{"top-level #RETURN ends the script", "RES:='a'\r\n#RETURN\r\nRES:='b'", "a"},
        ScriptCase{"#EOMODEL ends the script", "RES:='a'\r\n#EOMODEL\r\nRES:='b'", "a"},
        ScriptCase{"#SDO runs a text and continues",
                   "#SDO 'RES:=RES+CHR(115)'+CHR(13)+CHR(10)+'#RETURN'\r\nRES:=RES+'t'", "st"},
        ScriptCase{"#DECLARE does nothing; tabs and blanks are trimmed",
                   "#DECLARE anything at all\r\n\t  RES:='z'  \t", "z"},
        ScriptCase{"a false while never runs its body",
                   "#WHILE .F.\r\nRES:='x'\r\n#IF .T.\r\n#ENDIF\r\n#ENDDO\r\nRES:=RES+'y'", "y"}),
    [](const auto& info) {
      // Test names in googletest may hold only letters, digits and underscores, so "else when no
      // branch ran" becomes "else_when_no_branch_ran". Two row names that differ only in
      // punctuation would collide and be rejected as duplicates.
      std::string n;
      for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

// V3 checks that a value the caller already had comes back, V5 that a variable the caller lacked
// is not left behind.
TEST(Interpreter, ScriptVariablesAreHiddenFromTheCallerAfterwards) {
  ScriptRun s;
  s.rt.setVar("V3", Value::chr("caller"));
  ASSERT_TRUE(prgExec(s.rt, "V3:='script'\r\nV5:=1"));
  EXPECT_EQ(s.rt.getVar("V3").str(), "caller");
  EXPECT_FALSE(s.rt.hasVar("V5"));
}

// The file is named without a blank after the keyword and without its extension, and it is found
// under HOMEPATH. Its end counts as a return: "d" and "i" come from the file, then the calling
// script goes on and adds "e".
TEST(Interpreter, DoRunsAFileFromHomePathWithoutReturn) {
  ScriptRun s;
  testing::CommandTable scratch;  // only its temporary directory
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the script reads it.
  std::ofstream(scratch.dir.file("SUB.TXT")) << "RES:=RES+'d'\r\n#IF .T.\r\nRES:=RES+'i'\r\n#ENDIF";
  s.rt.setVar("HOMEPATH", Value::chr(scratch.dir.path));
  EXPECT_TRUE(prgExec(s.rt, "#DOSUB\r\nRES:=RES+'e'"));
  EXPECT_EQ(s.res(), "die");
}

// The error log's trace names the command, and a "#DO" file while it runs.
Value moduleNow(Runtime& rt, Args&) {
  // Searches from the innermost frame outward, so with nested runs the nearest PRG_EXEC gives the
  // module. Frames of other functions on top of it are passed over.
  for (auto it = rt.callStack().rbegin(); it != rt.callStack().rend(); ++it)
    if (it->name == "PRG_EXEC") return Value::chr(it->module);
  return Value::chr("?");
}

TEST(Interpreter, TheRunNamesItsModule) {
  ScriptRun s;
  s.rt.registry().add("T_MODULE", &moduleNow);
  testing::CommandTable scratch;
  std::ofstream(scratch.dir.file("SUB.TXT")) << "RES:=RES+'|'+T_MODULE()\r\n#RETURN";
  s.rt.setVar("HOMEPATH", Value::chr(scratch.dir.path));
  ScriptOrigin origin;
  origin.code = "OFACT";
  ASSERT_TRUE(
      prgExec(s.rt, "RES:=T_MODULE()\r\n#DOSUB\r\nRES:=RES+'|'+T_MODULE()", nullptr, origin));
  // The nested file is named by its path, the command again after it.
  std::string res = s.res();
  EXPECT_EQ(res.substr(0, 6), "OFACT|") << res;
  EXPECT_NE(res.find("SUB.TXT|OFACT"), std::string::npos) << res;
  // The whole must be "OFACT|" (6 characters), the path up to the next bar, and "|OFACT" (6 more).
  // The path's length varies with the temporary directory, so it is measured from the text itself.
  EXPECT_EQ(res.size(), 6 + res.substr(6).find('|') + 6) << res;
}

// The return value and the end code are separate results: a bare ABANDON() gives false although
// its code is "R", the same as a normal end. A code outside the known ones, such as "Q", is
// reported as "".
TEST(Interpreter, EndCodes) {
  struct Case {
    const char* text;
    bool ok;
    const char* end;
    const char* res;
  } cases[] = {
      {"RES:='a'\r\nABANDON()\r\nRES:='b'", false, "R", "a"},
      {"ABANDON('','A')", false, "A", ""},
      {"ABANDON('','Q')", false, "", ""},
      {"#WHILE .T.\r\nRES:='w'\r\n#IF .T.\r\nABANDON('','A')\r\n#ENDIF\r\n#ENDDO", false, "A", "w"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    // Starts as "?" so that an expected empty code proves prgExec wrote it.
    std::string end = "?";
    EXPECT_EQ(prgExec(s.rt, c.text, &end), c.ok) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
    EXPECT_EQ(s.res(), c.res) << c.text;
  }
}

// The loop has no exit of its own. Esc is polled before each statement, and the count of 3 lets
// the body run once but stops the run before its second turn, hence a single "x".
TEST(Interpreter, EscInterruptsWhenEnabled) {
  ScriptRun s;
  gcmdEsc(s.rt, true);
  s.escAfter = 3;
  std::string end;
  EXPECT_FALSE(prgExec(s.rt, "#WHILE .T.\r\nRES:=RES+'x'\r\n#ENDDO", &end));
  EXPECT_EQ(end, "C");
  EXPECT_EQ(s.res(), "x");
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_EQ(s.messages[0], "Executie intrerupta");
  // Off: Esc is not seen.
  gcmdEsc(s.rt, false);
  s.escAfter = 0;
  EXPECT_TRUE(prgExec(s.rt, "RES:='y'", &end));
}

TEST(Interpreter, EscFromTheTerminalKeepsOtherKeys) {
  ScriptRun s;
  // Removing the test's own poll makes the interpreter fall back to the toolkit attached below, so
  // the keys really pass through the terminal.
  interpreterHooks(s.rt).escPressed = nullptr;
  // The terminal takes ownership through the unique_ptr below. The raw pointer only serves to feed
  // keys and must not be deleted here.
  auto* vb = new term::VirtualBackend(25, 80);
  auto& tk =
      ui::attachUi(s.rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
  gcmdEsc(s.rt, true);
  // A key typed during a run and one already in the buffer both survive.
  vb->keys({'B'});
  EXPECT_TRUE(prgExec(s.rt, "RES:='x'"));
  tk.term().stuff('A');
  EXPECT_TRUE(prgExec(s.rt, "RES:='y'"));
  // 'B' was typed during the first run and 'A' stuffed before the second, so finding 'B' in front
  // shows that polling for Esc keeps the order of the keys as well as the keys.
  EXPECT_EQ(tk.term().peek(), std::optional<int>('B'));
  tk.term().clearKeys();
  vb->keys({key::Esc});
  std::string end;
  // This empty loop can end only through Esc; if the poll missed the key, the test would hang
  // instead of failing.
  EXPECT_FALSE(prgExec(s.rt, "#WHILE .T.\r\n#ENDDO", &end));
  EXPECT_EQ(end, "C");
}

// The message window on the screen: its title in its frame, the lines below
// the title's rule, ten of them.
TEST(Interpreter, TheMessageWindowShowsItsTitleAboveItsLines) {
  ScriptRun s;
  auto* vb = new term::VirtualBackend(25, 80);
  auto& tk =
      ui::attachUi(s.rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
  // INITMSG comes first because the title is read when NEWMSG opens the window. Eleven messages go
  // into ten rows, so the first one has to scroll out.
  ASSERT_TRUE(prgExec(s.rt,
                      "INITMSG(' Liste vechi ')\r\nNEWMSG()\r\nV1:=0\r\n#WHILE V1<11\r\n"
                      "V1:=V1+1\r\nPUTMSG('Linia '+LTRIM(STR(V1)))\r\n#ENDDO"));
  std::vector<std::string> rows;
  for (int r = 0; r <= tk.maxRow(); ++r) rows.push_back(tk.term().cells().rowText(r));
  // Gives the topmost row containing the text, or -1 when no row does.
  auto rowOf = [&](const std::string& text) {
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r].find(text) != std::string::npos) return static_cast<int>(r);
    return -1;
  };
  const int title = rowOf("Liste vechi"), first = rowOf("Linia 2"), last = rowOf("Linia 11");
  ASSERT_GE(title, 0);
  // Title on one row, rule on the next, first line on the one after: hence + 2.
  ASSERT_EQ(first, title + 2);
  EXPECT_NE(rows[static_cast<std::size_t>(title + 1)].find(std::string(1, ui::frames::kTees[3]) +
                                                           std::string(3, ui::frames::kHorizontal)),
            std::string::npos)
      << rows[static_cast<std::size_t>(title + 1)];
  EXPECT_EQ(last, first + 9);
  EXPECT_NE(rows[static_cast<std::size_t>(last + 1)].find(ui::frames::kSingle[6]),
            std::string::npos);
  // The trailing blank matters: "Linia 1" alone would also match "Linia 10" and "Linia 11". Lines
  // are padded to the window's width, so a blank would follow the text if it were still shown.
  EXPECT_EQ(rowOf("Linia 1 "), -1);
  EXPECT_TRUE(prgExec(s.rt, "ENDMSG()"));
}

TEST(Interpreter, AStrayExitDoesNotSilenceLaterScripts) {
  ScriptRun s;
  // Outside a loop, #EXIT still silences the rest of its own script, yet the run counts as a
  // normal end. Only the following runs must be unaffected.
  EXPECT_TRUE(prgExec(s.rt, "#EXIT\r\nRES:='skipped'"));
  EXPECT_EQ(s.res(), "");
  EXPECT_TRUE(prgExec(s.rt, "RES:='after'"));
  EXPECT_EQ(s.res(), "after");
  // A nested run with a stray #LOOP gives the outer run its flags back.
  EXPECT_TRUE(prgExec(s.rt, "PRG_EXEC('#LOOP')\r\nRES:=RES+'!'"));
  EXPECT_EQ(s.res(), "after!");
}

// Skipped code is checked too: a #RETURN inside a false #IF or #WHILE is still an error. When the
// text simply ends inside an #IF, there is no offending statement to quote, so the message stops
// after its blank.
TEST(Interpreter, StructureErrorsStopWithLevelTwo) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"#IF .T.\r\n#RETURN\r\n#ENDIF", "model, trebuia sa urmeze #ENDIF #RETURN"},
      {"#IF .F.\r\n#RETURN\r\n#ENDIF", "model, trebuia sa urmeze #ENDIF #RETURN"},
      {"#WHILE .F.\r\n#RETURN\r\n#ENDDO", "model, trebuia sa urmeze #ENDDO #RETURN"},
      {"#WHILE .T.\r\n#ENDIF", "model, trebuia sa urmeze #ENDDO #ENDIF"},
      {"#IF .T.", "model, trebuia sa urmeze #ENDIF "},
      {"RES:=1\r\n#ENDDO", "model, #ENDDO fara pereche, linia 2: #ENDDO"},
      {"#ELSE", "model, #ELSE fara pereche, linia 1: #ELSE"},
      {"#SDO 5", "argument #SDO: 5"},
      {"#SDO 'RES:=1'+CHR(13)+CHR(10)+'#EOMODEL'", "model, trebuia sa urmeze #RETURN #EOMODEL"},
      {"#DO a*b", "argument #DO: a*b"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    EXPECT_EQ(qv::testing::fatalText([&] { prgExec(s.rt, c.text); }, 2), c.message) << c.text;
  }
  // Line numbers in messages count from the section's line in its command.
  ScriptRun s;
  EXPECT_EQ(qv::testing::fatalText(
                [&] {
                  prgExec(s.rt, "RES:=1\r\n#ENDIF", nullptr, {"ABC", "EXECUTE", 10});
                },
                2),
            "model, #ENDIF fara pereche, linia 12: #ENDIF");
}

TEST(Interpreter, AVettingCallbackStopsTheRun) {
  ScriptRun s;
  // The callback receives the script text and refuses it by returning a message; the empty answer
  // lets the first script run.
  s.rt.setVar("GCMD_VOPT", s.rt.eval("{|t| IF('FERASE' $ t, 'Comanda interzisa', '')}"));
  EXPECT_TRUE(prgExec(s.rt, "RES:='ok'"));
  EXPECT_EQ(qv::testing::fatalText([&] { prgExec(s.rt, "FERASE('x')"); }, 1), "Comanda interzisa");
}

TEST(Interpreter, RunStatePlaceAndLine) {
  ScriptRun s;
  ASSERT_TRUE(prgExec(s.rt, "V1:=1\r\nRES:=PRG_EXEC_POBJ_PLACE(PRG_EXEC_POBJ)", nullptr,
                      {"ABC", "EXECUTE", 3}));
  EXPECT_EQ(s.res(),
            "Comanda generala: ABC Sectiunea: EXECUTE linia 5: "
            "RES:=PRG_EXEC_POBJ_PLACE(PRG_EXEC_POBJ)");
  ASSERT_TRUE(prgExec(s.rt, "#SDO 'RES:=PRG_EXEC_POBJ_PLACE(PRG_EXEC_POBJ)'"));
  EXPECT_EQ(s.res(),
            "Comanda memorata in sir de caractere linia 1: "
            "RES:=PRG_EXEC_POBJ_PLACE(PRG_EXEC_POBJ)");
  // A default run state holds no statement, which is reported as the end of the script.
  RunState end;
  EXPECT_EQ(runLine(end), "sfarsit script");
}

// Misuse shows its message and then abandons with the default code, so the run returns false with
// "R" and the next statement is not reached.
TEST(Interpreter, MessageWindowMisuseAbandons) {
  ScriptRun s;
  std::string end;
  EXPECT_FALSE(prgExec(s.rt, "PUTMSG('x')\r\nRES:='after'", &end));
  EXPECT_EQ(end, "R");
  EXPECT_EQ(s.res(), "");
  EXPECT_TRUE(prgExec(s.rt,
                      "NEWMSG()\r\nV1:=0\r\n#WHILE V1<12\r\nV1:=V1+1\r\nPUTMSG(STR(V1,2))\r\n"
                      "#ENDDO"));
  auto& m = scriptMessages(s.rt);
  // Twelve messages were put and ten are kept, 3 to 12. STR with width 2 makes the oldest begin
  // with " 3".
  ASSERT_EQ(m.lines.size(), 10u);
  EXPECT_EQ(m.lines.front().substr(0, 2), " 3");
  // The window opened by the previous run is still open, since its state belongs to the runtime
  // and not to a run. That is why this NEWMSG is refused.
  EXPECT_FALSE(prgExec(s.rt, "NEWMSG()", &end));
  EXPECT_FALSE(m.open);  // the abandon closed it
  EXPECT_EQ(s.messages, (std::vector<std::string>{"Fereastra de mesaje NU ESTE creata !",
                                                  "Fereastra de mesaje este creata !"}));
}

}  // namespace
}  // namespace qv::scripts
