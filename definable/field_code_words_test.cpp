// Whole-word search and replacement of field codes.
#include "definable/field_code_words.h"

#include <gtest/gtest.h>

namespace qv::definable {
namespace {

TEST(CmpsWords, ANewCodeReplacesOnlyWholeWordsOfTheSameCase) {
  struct Case {
    const char* text;
    const char* renamed;
  } cases[] = {
      {"C305+1", "C309+1"},
      {"XC305", "XC305"},            // a longer identifier containing it
      {"c305", "c305"},              // lower case is not the code
      {"C305)", "C309)"},            // one character after the code stays
      {"C3051*C305", "C3051*C309"},  // longer on the right
      {"C305 C305", "C309 C309"},    // every occurrence, blank between
      {"IIF(C305>0,C305,0)", "IIF(C309>0,C309,0)"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renameCodeInText(c.text, "C305  ", "C309  "), c.renamed) << c.text;
    EXPECT_EQ(codeOccursInText(c.text, "C305  "), std::string(c.text) != c.renamed) << c.text;
  }
  // A new code that contains the old one is not replaced again.
  EXPECT_EQ(renameCodeInText("C305+C305", "C305", "C305_1"), "C305_1+C305_1");
}

TEST(CmpsWords, TextInQuotesKeepsTheOldCodeAndIsNoUse) {
  struct Case {
    const char* text;
    const char* renamed;
  } cases[] = {
      {"IIF(C305 <= 0, 'C305 nul', '')", "IIF(C309 <= 0, 'C305 nul', '')"},
      {"C305 + VAL(\"C305\")", "C309 + VAL(\"C305\")"},
      {"'it''s C305' + C305", "'it''s C305' + C309"},  // two literals side by side
      {"\"don't\" + C305 + 'say \"C305\"'", "\"don't\" + C309 + 'say \"C305\"'"},
      {"'C305", "'C305"},  // an unclosed literal runs to the end
  };
  for (const Case& c : cases)
    EXPECT_EQ(renameCodeInText(c.text, "C305", "C309"), c.renamed) << c.text;
  // Only the quoted code: the text does not use the field.
  for (const char* quoted : {"'C305 nul'", "VAL(\"C305\")", "'it''s C305'", "'C305"})
    EXPECT_FALSE(codeOccursInText(quoted, "C305  ")) << quoted;
}

}  // namespace
}  // namespace qv::definable
