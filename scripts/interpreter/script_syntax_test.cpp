// The syntax check: structure errors, expressions and conditions that do
// not compile, stray #EXIT / #LOOP.
#include "scripts/interpreter/script_syntax.h"

#include <gtest/gtest.h>

#include "core/schema.h"
#include "core/schema_build.h"
#include "core/schema_demo.h"
#include "scripts/store/sections.h"
#include "scripts/testing/store_test_util.h"

namespace qv::scripts {
namespace {

// Checks the syntax checker from two sides: short scripts with a known first error or none, and
// the commands of a freshly built demo database, which must give no error. Both tests hand text to
// checkScriptSyntax() with a runtime from ScriptRun. The first compares exact messages; the second
// first cuts a command into its sections where it has any.
TEST(ScriptSyntax, ReportsTheFirstError) {
  struct Case {
    const char* text;
    // Compared as a whole, including the padding of numbers and the blank that ends the message
    // when the text runs out inside a block.
    const char* message;  // "" = sound
  } cases[] = {
      {"#WHILE .T.\r\n#IF .F.\r\n#EXIT\r\n#ENDIF\r\n#ENDDO\r\nA:=1; B:=2", ""},
      {"#WHILE .T.\r\nA:=1", "model, trebuia sa urmeze #ENDDO "},
      {"#IF .T.\r\n#ENDDO", "model, trebuia sa urmeze #ENDIF #ENDDO"},
      {"#IF .T.\r\n#RETURN\r\n#ENDIF", "model, trebuia sa urmeze #ENDIF #RETURN"},
      {"A:=1\r\n#ENDIF", "model, #ENDIF fara pereche, linia 2: #ENDIF"},
      {"A:=1\r\nB:=(; C:=3", "de sintaxa. Linia:   2, expresia:   1"},
      {"A:=1;;C:=+*3", "de sintaxa. Linia:   1, expresia:   3"},
      {"#IF A==\r\n#ENDIF", "de sintaxa. Linia:   1, expresia:   1"},
      {"#WHILE\r\n#ENDDO", "de sintaxa. Linia:   1, expresia:   1"},
      {"#IF .T.\r\n#ELSEIF )\r\n#ENDIF", "de sintaxa. Linia:   2, expresia:   1"},
      {"A:=1\r\n#EXIT", "model, #EXIT in afara unui #WHILE, linia 2: #EXIT"},
      {"#IF .T.\r\n#LOOP\r\n#ENDIF", "model, #LOOP in afara unui #WHILE, linia 2: #LOOP"},
      {"#RETURN\r\n#ENDIF", ""},  // the rest is never read
  };
  testing::ScriptRun s;
  for (const auto& c : cases) {
    auto err = checkScriptSyntax(s.rt, c.text);
    EXPECT_EQ(err ? err->message : "", c.message) << c.text;
  }
  // The first case assigns A and passes the check, so A would hold a value here if checking ran
  // the code.
  EXPECT_EQ(s.rt.getVar("A").isNil(), true);  // nothing was evaluated
}

// Every command of the demo database passes the check: a command made of
// sections section by section (as they run), any other as a whole.
TEST(ScriptSyntax, DemoCommandsAreSound) {
  table::testing::TempDir dir;
  ASSERT_TRUE(schema::buildDemoDatabase(dir.path).ok());
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(),
                                 schema::tableFile(dir.path, *schema::findTable("gcmd")),
                                 {.exclusive = false, .readOnly = true}, nullptr, &t)
                  .ok());
  testing::ScriptRun s;
  int commands = 0;
  ASSERT_TRUE(t->goTop().ok());
  while (!t->eof()) {
    std::string code = t->get(t->fieldPos("COD")).str();
    std::string text = t->get(t->fieldPos("CMD")).str();
    std::vector<std::string> parts;
    // Collects the name after each "#SFIRSIT_" marker, which is 9 characters long, and extracts
    // the section of that name.
    for (std::size_t p = text.find("#SFIRSIT_"); p != std::string::npos;
         p = text.find("#SFIRSIT_", p + 1)) {
      std::size_t from = p + 9, to = text.find_first_of("\r\n ", from);
      // When the name runs to the end of the text, `to` is npos and substr() cuts the oversized
      // length to what is left.
      Section sec = extractSection(text, text.substr(from, to - from));
      ASSERT_TRUE(sec.found) << code;
      parts.push_back(sec.text);
    }
    // Without a marker the whole text is the single part to check.
    if (parts.empty()) parts.push_back(text);
    for (const auto& part : parts) {
      auto err = checkScriptSyntax(s.rt, part);
      EXPECT_FALSE(err) << code << ": " << err->message << " (" << err->line << ")";
    }
    ++commands;
    ASSERT_TRUE(t->skip(1).ok());
  }
  // Keeps the test from passing on an empty table, where the loop would check nothing.
  EXPECT_GE(commands, 4);
}

}  // namespace
}  // namespace qv::scripts
