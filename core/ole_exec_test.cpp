// H_OLEEXEC's run of a script: over the recording object layer, the
// statements in order, the two ways a failure stops the script and the
// script that is no text; on Windows (under wine in the cross-build) a
// script driving the system's dictionary object.
#include <gtest/gtest.h>

#include "core/core_state.h"
#include "core/interaction.h"
#include "core/register_windows.h"
#include "platform/automation/automation.h"
#include "platform/formula/object_sends.h"
#include "platform/formula/registry.h"
#include "platform/formula/testing/object_layer.h"

namespace qv {
namespace {

using testing::FakeObjectLayer;
using Log = std::vector<std::string>;

struct Ended {
  int level;
};

class OleExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerWindowsFunctions(rt.registry());
    CoreUiHooks h;
    h.message = [this](std::string_view t) { messages.emplace_back(t); };
    setCoreUiHooks(rt, std::move(h));
    CoreState& cs = coreState(rt);
    cs.console = [this](const std::string& l) {
      if (!l.empty()) console = l;
    };
    cs.endHook = [this](int level) {
      coreState(rt).ending = false;
      throw Ended{level};
    };
    setWindowsServices(rt, true);
  }
  void useFake() {
    setObjectSends(rt, layer);
    rt.setVar("O", FakeObjectLayer::object("xl"));
  }
  // H_OLEEXEC(script, mode) with the script in a variable.
  bool run(const std::string& script, const char* mode = nullptr) {
    rt.setVar("CSCRIPT", Value::chr(script));
    std::string call = mode ? std::string("H_OLEEXEC(cScript, '") + mode + "')"
                            : std::string("H_OLEEXEC(cScript)");
    return rt.eval(call).logical();
  }

  Runtime rt;
  std::shared_ptr<FakeObjectLayer> layer = std::make_shared<FakeObjectLayer>();
  std::vector<std::string> messages;
  std::string console;
};

TEST_F(OleExecTest, EveryStatementRunsOnceInOrder) {
  useFake();
  const std::string script =
      "// opens the workbook\n"
      "o:Visible := .F.\n"
      "\n"
      "w := o:Workbooks:Open(;\n"
      "  // the file\n"
      "  'c:\\\\lst\\\\f.xls')\n"
      "w:Sheets(1):Name := 'Date' + ;\n"
      "  ' 2026'\n"
      "n := LEN(w:Sheets(1):Name)\n";
  for (const char* mode : {static_cast<const char*>(nullptr), "try", "TRY "}) {
    layer->log.clear();
    EXPECT_TRUE(run(script, mode)) << (mode ? mode : "no mode");
    EXPECT_EQ(layer->log,
              (Log{"xl:Visible := .F.", "xl:Workbooks", "xl.Workbooks:Open(\"c:\\\\lst\\\\f.xls\")",
                   "xl.Workbooks.Open:Sheets(1)", "xl.Workbooks.Open.Sheets:Name := \"Date 2026\"",
                   "xl.Workbooks.Open:Sheets(1)", "xl.Workbooks.Open.Sheets:Name"}));
    EXPECT_EQ(rt.getVar("N").num(), 9);
  }
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(run(""));  // nothing to run
}

TEST_F(OleExecTest, AFailureStopsTheScriptAtItsStatement) {
  useFake();
  const std::string script = "o:First()\no:Missing(), o:Rest()\no:Last()";
  // Try: the refused message ends its statement; the object layer's text.
  EXPECT_FALSE(run(script, "try"));
  EXPECT_EQ(layer->log, (Log{"xl:First()", "xl:Missing()"}));
  EXPECT_EQ(messages, Log{"Nume necunoscut: Missing"});
  // Without: the statement goes on, then the code held stops the script.
  layer->log.clear();
  messages.clear();
  EXPECT_FALSE(run(script));
  EXPECT_EQ(layer->log, (Log{"xl:First()", "xl:Missing()", "xl:Rest()"}));
  EXPECT_EQ(messages, Log{"Nume necunoscut: Missing"});
  // A code left from before the script is not this script's failure.
  layer->code = FakeObjectLayer::kUnknownName;
  layer->text = "vechi";
  messages.clear();
  EXPECT_TRUE(run("o:First()\nx := 1"));
  EXPECT_TRUE(messages.empty());
  // Try catches every error of a statement, with its own text when the
  // object layer has none; without try, errors of the language take the
  // run's route (here the default: unwinding).
  for (const char* statement : {"NOSUCHFUNCTION()", "o:Add(", "5:Quit()"}) {
    layer->log.clear();
    messages.clear();
    EXPECT_FALSE(run(std::string(statement) + "\no:Last()", "try")) << statement;
    ASSERT_EQ(messages.size(), 1u) << statement;
    EXPECT_NE(messages[0].find(" BASE/"), std::string::npos) << messages[0];
    EXPECT_TRUE(layer->log.empty()) << statement;
    auto out = rt.protect([&] { run(std::string(statement) + "\no:Last()"); });
    EXPECT_FALSE(out.ok) << statement;
    EXPECT_TRUE(layer->log.empty()) << statement;
  }
  // The messages are loud again after the script.
  EXPECT_FALSE(rt.protect([&] { return rt.eval("o:Missing()"); }).ok);
}

TEST_F(OleExecTest, AScriptThatIsNoTextEndsTheRun) {
  useFake();
  int level = -1;
  try {
    rt.eval("H_OLEEXEC(12)");
  } catch (const Ended& e) {
    level = e.level;
  }
  EXPECT_EQ(level, 1);
  EXPECT_EQ(console, "EROARE: OleExec() -nu s-a transmis o secventa de comenzi valide !");
  // Without the services or the object layer it is refused before that.
  setObjectSends(rt, nullptr);
  EXPECT_FALSE(rt.eval("H_OLEEXEC(12)").logical());
  setObjectSends(rt, layer);
  setWindowsServices(rt, false);
  EXPECT_FALSE(rt.eval("H_OLEEXEC('o:Quit()')").logical());
  EXPECT_EQ(messages, Log(2, std::string(kWindowsOnlyMessage)));
}

// The real object layer: only where the system has automation objects.
TEST_F(OleExecTest, AScriptDrivesTheDictionaryObject) {
  if (!automation::available()) {
    EXPECT_EQ(objectSends(rt), nullptr);
    GTEST_SKIP() << "no automation objects on this system";
  }
  ASSERT_TRUE(rt.eval("H_CREATEOBJECT('Scripting.Dictionary', @d)").logical());
  EXPECT_TRUE(
      run("d:Add('lei', 4.97)\n"
          "d:Add('data', CTOD('16/12/2026'))\n"
          "d:Item('lei') := d:Item('lei') * 2\n"
          "n := d:Count, v := d:Item('lei')"));
  EXPECT_EQ(rt.getVar("N").num(), 2);
  EXPECT_DOUBLE_EQ(rt.getVar("V").num(), 9.94);
  EXPECT_TRUE(messages.empty());
  // A method the object lacks: try stops at once with the object's text.
  EXPECT_FALSE(run("d:NoSuchMethod()\nd:RemoveAll()", "try"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0].empty());
  EXPECT_EQ(rt.eval("d:Count").num(), 2);
  // Without try the code recorded stops it after the statement.
  messages.clear();
  EXPECT_FALSE(run("d:Add('lei', 1), d:Add('x', 1)\nd:RemoveAll()"));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(rt.eval("d:Count").num(), 3);
}

}  // namespace
}  // namespace qv
