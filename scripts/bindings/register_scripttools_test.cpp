// The tools as scripts call them: a command's text form through the record
// buffer, the marked pop-up entry, the registry and tree functions.
#include "scripts/bindings/register_scripttools.h"

#include <gtest/gtest.h>

#include "scripts/cmdtext/format.h"
#include "scripts/uitools/forms.h"
#include "ui/browse/browse_menu_hook.h"

namespace qv::scripts {
namespace {

// Calls the tools by name through the formula evaluator with script reach, so that the
// scripts-only functions can be called as well. Each test gets its own Runtime, and SetUp
// registers the functions before it clears the cache. The record buffer is a set of public
// variables that the tests declare and read back directly, with no toolkit attached.
struct ToolFunctions : ::testing::Test {
  void SetUp() override {
    registerScriptToolFunctions(rt);
    rt.clearCache();
  }
  Value eval(std::string_view text) { return rt.eval(text, Reach::Script); }
  Runtime rt;
};

TEST_F(ToolFunctions, BufferExportThenImportIsByteForByte) {
  // Mixes line ends on purpose: pairs, a lone line feed, a lone carriage return inside a text, and
  // trailing blanks. Any tidying of line ends or blanks on the way would make the comparison fail.
  const std::string script = "#IF .T.\r\n  A := 1 ;\r\n + 2\r\n#ENDIF\nB := '\r'  ";
  rt.declarePublic("GCMD_COD", Value::chr("ABC   "));
  rt.declarePublic("GCMD_NUME", Value::chr("Numerotare" + std::string(20, ' ')));
  rt.declarePublic("GCMD_APLIC", Value::chr("IU        "));
  for (int i = 1; i <= 4; ++i)
    rt.declarePublic("GCMD_EXPL" + std::to_string(i), Value::chr(std::string(50, ' ')));
  rt.declarePublic("GCMD_DESCH", Value::logical(false));
  rt.declarePublic("GCMD_CMD", Value::memo(script));
  rt.declarePublic("X_TEXT", eval("GCMD_EXPSTR()"));
  // Ten characters cover "COD  =ABC" and the carriage return, which shows that the padding of the
  // code is not exported.
  EXPECT_EQ(rt.getVar("X_TEXT").str().substr(0, 10), "COD  =ABC\r");
  // The buffer is spoiled before the import, so the values checked afterwards can only come from
  // the text.
  eval("GCMD_CMD := ''");
  eval("GCMD_COD := 'XYZ'");
  eval("GCMD_DESCH := 'D'");
  EXPECT_TRUE(eval("GCMD_IMPSTR(X_TEXT)").logical());
  EXPECT_EQ(rt.getVar("GCMD_CMD").str(), script);
  // The text holds ABC without padding; the import pads it back to the six characters of the
  // field.
  EXPECT_EQ(rt.getVar("GCMD_COD").str(), "ABC   ");
  // The logical .F. of the start returns as the text N, and the next check shows that both export
  // alike.
  EXPECT_EQ(rt.getVar("GCMD_DESCH").str(), "N");
  EXPECT_EQ(eval("GCMD_EXPSTR()").str(), rt.getVar("X_TEXT").str());
  // Here NUME stands before COD, and the import must refuse it.
  EXPECT_FALSE(
      eval("GCMD_IMPSTR('NUME =a' + CHR(13) + CHR(10) + 'COD  =b' + CHR(13) + CHR(10))").logical());
  EXPECT_EQ(rt.getVar("GCMD_CMD").str(), script);  // a refused text changes nothing
}

TEST_F(ToolFunctions, MarkedEntryAndInstalledBrowseMenu) {
  rt.declarePublic("X_ITEMS", eval("{' Unu', {' Doi', NIL}, ' Trei'}"));
  // The returned text lacks the mark, while the caller's own array, nested entry included, carries
  // it.
  EXPECT_EQ(eval("X_MARCPDOPT(X_ITEMS, 2)").str(), "Doi");
  EXPECT_EQ(eval("X_ITEMS[2][1]").str(),
            "\x10"
            "Doi");
  EXPECT_EQ(eval("X_ITEMS[1]").str(), " Unu");
  EXPECT_TRUE(static_cast<bool>(ui::browseMenuHook(rt)));
  EXPECT_TRUE(eval("X_DELTREE('/tmp/qv_no_such_tree_at_all')").logical());
  EXPECT_TRUE(eval("X_FILEMAN(1, 2, 3, 4, 5)").isNil());
  // Column names lose their blanks and capitals, elements that are not texts are dropped, and a
  // bare text is not taken as a list.
  EXPECT_EQ(helpColumnsOf(eval("{'Cod Fiscal', 3, 'DENUMIRE', NIL}")),
            (std::vector<std::string>{"codfiscal", "denumire"}));
  EXPECT_TRUE(helpColumnsOf(Value::chr("COD")).empty());
}

}  // namespace
}  // namespace qv::scripts
