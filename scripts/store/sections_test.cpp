// Section extraction: whole-name match, the closing "#SFIRSIT_" rule, the
// PAC_/DOC_ synonyms and line numbers.
#include "scripts/store/sections.h"

#include <gtest/gtest.h>

namespace qv::scripts {
namespace {

// Runs command texts through extractSection and compares the three fields of each result with the
// expected ones. The rows share one loop and no other state, so a further case needs only a
// further row. The checks are non-fatal, and `what` is printed with a failure to tell which row
// broke.
struct SectionCase {
  const char* what;
  const char* text;
  const char* name;
  bool found;
  // The CR LF after the header belongs to the body, the one before the closing line does not:
  // "#EXECUTE\r\nY:=2\r\n#SFIRSIT_" gives "\r\nY:=2".
  const char* body;
  int line;
};

TEST(Sections, ExtractionCases) {
  const SectionCase cases[] = {
      {"only section, no closing line: runs to the end", "#EXECUTE\r\nA:=1\r\nB:=2", "EXECUTE",
       true, "\r\nA:=1\r\nB:=2", 0},
      {"closed by #SFIRSIT_ whatever follows it",
       "#WHEN\r\nX:=1\r\n#SFIRSIT_WHEN\r\n#EXECUTE\r\nY:=2\r\n#SFIRSIT_", "EXECUTE", true,
       "\r\nY:=2", 3},
      {"the rest of the header line belongs to the section", "#INIT;A:=1\r\nB:=2", "INIT", true,
       ";A:=1\r\nB:=2", 0},
      {"a next header does not end a section", "#A\r\nx\r\n#B\r\ny\r\n#SFIRSIT_", "A", true,
       "\r\nx\r\n#B\r\ny", 0},
      {"whole name: DOC_SFIRSIT skips #DOC_SFIRSIT2",
       "#DOC_SFIRSIT2\r\nbad\r\n#SFIRSIT_\r\n#DOC_SFIRSIT\r\ngood\r\n#SFIRSIT_", "DOC_SFIRSIT",
       true, "\r\ngood", 3},
      {"whole name: PAC_SFIRSIT alone is not found in #PAC_SFIRSIT1",
       "#PAC_SFIRSIT1\r\nx\r\n#SFIRSIT_", "PAC_SFIRSIT", false, "", 0},
      {"headers only at the start of a line", "A:='#EXECUTE'\r\n#EXECUTE x", "EXECUTE", true, " x",
       1},
      {"DOC_RIND finds #PAC_RIND", "#PAC_RIND\r\nr\r\n#SFIRSIT_", "DOC_RIND", true, "\r\nr", 0},
      {"PAC_RIND finds #DOC_RIND", "#X\r\n#SFIRSIT_\r\n#DOC_RIND\r\nr", "PAC_RIND", true, "\r\nr",
       2},
      {"DOC_URM finds #PAC_URM", "#PAC_URM x", "DOC_URM", true, " x", 0},
      {"header followed directly by the closing line: empty", "#WHEN\r\n#SFIRSIT_", "WHEN", true,
       "", 0},
      {"absent", "#EXECUTE\r\nA:=1", "WHEN", false, "", 0},
      {"empty name", "#EXECUTE", "", false, "", 0},
  };
  for (const auto& c : cases) {
    Section s = extractSection(c.text, c.name);
    EXPECT_EQ(s.found, c.found) << c.what;
    EXPECT_EQ(s.text, c.body) << c.what;
    // Rows that expect no section have "" and 0 here, so a failed search must leave the defaults
    // of Section, not the remains of a partial match.
    EXPECT_EQ(s.line, c.line) << c.what;
  }
}

}  // namespace
}  // namespace qv::scripts
