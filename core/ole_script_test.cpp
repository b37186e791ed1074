// The statements of an automation script: joins, comments, empty lines and
// the line limit.
#include "core/ole_script.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Statements = std::vector<std::string>;

TEST(OleScript, Statements) {
  const struct {
    const char* script;
    Statements statements;
  } cases[] = {
      {"", {}},
      {"a := 1\nb := 2", {"a := 1", "b := 2"}},
      {"  o:Visible := .T.  \r\n\r\n", {"o:Visible := .T."}},
      {"H_CREATEOBJECT('X', @o) .AND.;\n  o:Open(;\n 'f.xls')\nnext()",
       {"H_CREATEOBJECT('X', @o) .AND.o:Open('f.xls')", "next()"}},
      {"a(;\n// comment inside a join\nb)", {"a(b)"}},
      {"// only a comment\n//x;\n", {}},
      {"a;\n\nb", {"a", "b"}},  // an empty line ends an open join
      {"a;\nb;", {"ab"}},       // a join open at the end
      {";\n\t;\n", {}},         // empty statements dropped
      {"\ta\t\n", {"a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(oleStatements(c.script), c.statements) << c.script;
}

TEST(OleScript, LongLinesAreReadInPieces) {
  // 300 characters: a line of 254 and one of 46, each a statement.
  const std::string line = std::string(254, 'a') + std::string(46, 'b');
  EXPECT_EQ(oleStatements(line), (Statements{std::string(254, 'a'), std::string(46, 'b')}));
  // A piece ending with ";" joins the next piece.
  const std::string joined = std::string(253, 'a') + ";" + "b";
  EXPECT_EQ(oleStatements(joined), (Statements{std::string(253, 'a') + "b"}));
}

}  // namespace
}  // namespace qv
