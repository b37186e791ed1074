/*
 * Runs the text functions on short literal texts and compares whole results, trailing blanks and
 * 1-based positions included. The tests share no state and need no order among themselves; within
 * one, a variable may carry over from call to call to show that the function resets it. Bytes
 * outside ASCII are written as hex escapes, so the code page 852 values do not depend on the
 * encoding of the source.
 */
#include "core/textutil.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PadTest, AlignAndCut) {
  EXPECT_EQ(h_PadC("ab", 6), "  ab  ");
  EXPECT_EQ(h_PadC("ab", 5, "*"), "*ab**");
  EXPECT_EQ(h_PadL("ab", 4), "  ab");
  EXPECT_EQ(h_PadR("ab", 4, "."), "ab..");
  EXPECT_EQ(h_PadR("abcdef", 4), "abcd");
  // A text too long is cut at its right end even when aligning right.
  EXPECT_EQ(h_PadL("abcdef", 4), "abcd");
  EXPECT_EQ(h_PadC("abcdef", 4), "abcd");
  EXPECT_EQ(h_PadR("ab", 0), "");
  EXPECT_EQ(h_PadM("Total", "12,50", 12), "Total  12,50");
  // The left text alone is longer than 12, so nothing of the right one remains.
  EXPECT_EQ(h_PadM("Total general", "12,50", 12), "Total genera");
}

TEST(PadTest, ListWrapsAtABreak) {
  EXPECT_EQ(padRightList({" Str. Lunga ", "nr. 5", "Cluj"}, 30), "Str. Lunga nr. 5 Cluj         ");
  // Trimming happens before joining; the blanks around the first element do not reach the result.
  EXPECT_EQ(padRightList({"Str. Lunga", "nr. 5", "Cluj"}, 15), "Str. Lunga nr. ");
  // The cut falls after the joining blank, the 15th character; that blank is trimmed and padding
  // puts one back.
  EXPECT_EQ(padRightList({"Str. Lunga", "nr. 5", "Cluj-Napoca"}, 15, ", "), "Str. Lunga, nr.");
  EXPECT_EQ(padRightList({"abcdefghij"}, 4), "abcd");
  EXPECT_EQ(padRightList({"ab/cd/ef"}, 6, "", "/"), "ab/cd/");
}

TEST(MlPosTest, Lines) {
  std::string t = "unu doi trei patru";
  EXPECT_EQ(h_MlPos(t, 8, 1), 1);
  EXPECT_EQ(h_MlPos(t, 8, 2), 9);   // "unu doi " | "trei "
  EXPECT_EQ(h_MlPos(t, 8, 3), 14);  // "patru"
  EXPECT_EQ(h_MlPos(t, 8, 4), 19);  // past the end
  EXPECT_EQ(h_MlPos("ab\r\ncd", 10, 2), 5);
  EXPECT_EQ(h_MlPos("ab\ncd", 10, 2), 4);
  EXPECT_EQ(h_MlPos("abcdefghij", 4, 2), 5);     // no blank: cut at the width
  // Bytes 8D and LF take no column, so the fifth column is the blank at offset 6 and the next line
  // starts at offset 7, position 8.
  EXPECT_EQ(h_MlPos("ab\x8D\ncd ef", 5, 2), 8);  // the soft line end is no line end
}

TEST(EolConvTest, BothWays) {
  // Only the first LF gains a CR; the others follow a CR and byte 8D.
  EXPECT_EQ(h_EolConv("W", "a\nb\r\nc\x8D\nd"), "a\r\nb\r\nc\x8D\nd");
  EXPECT_EQ(h_EolConv("W", "\n"), "\r\n");
  EXPECT_EQ(h_EolConv("L", "a\r\nb\rc\n"), "a\nb\rc\n");
  EXPECT_EQ(h_EolConv("X", "a\r\n"), "a\r\n");
}

TEST(BlanksTest, CaseAndRuns) {
  EXPECT_EQ(h_UCars(" Cod  Articol "), "codarticol");
  EXPECT_EQ(h_TrimDbSpace("a   b  c "), "a b c ");
  EXPECT_EQ(h_LeftAlpha("ABC12d"), "ABC");
  EXPECT_EQ(h_LeftAlpha("1A"), "");
}

// The Romanian letters of code page 852 are letters, and H_UCARS
// lowers their capitals (Ă Â Î Ş Ţ -> ă â î ş ţ; other bytes stay).
TEST(BlanksTest, RomanianLettersAreLetters) {
  // Literals are split after an escape when a hex digit follows, as in "\xDD" "ar": the "a" would
  // otherwise be read as part of the escape.
  struct Case {
    const char* in;
    const char* leftAlpha;
    const char* ucars;
  } cases[] = {
      {"\xB8tefan 12", "\xB8tefan", "\xADtefan12"},  // Ştefan
      {"\xDD"
       "ar\xC7 Nou\xC7",
       "\xDD"
       "ar\xC7",
       "\xEE"
       "ar\xC7nou\xC7"},                                 // Ţară Nouă
      {"\xB6NCA-1", "\xB6NCA", "\x83nca-1"},             // ÂNCA
      {"\xD7NCEP\xB8", "\xD7NCEP\xB8", "\x8Cncep\xAD"},  // ÎNCEPŞ
      {"\xC6\xC7\x83\x8C\xAD\xEE.", "\xC6\xC7\x83\x8C\xAD\xEE", "\xC7\xC7\x83\x8C\xAD\xEE."},
      {"\xB3"
       "abc",
       "",
       "\xB3"
       "abc"},  // a frame line is no letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(h_LeftAlpha(c.in), c.leftAlpha) << c.in;
    EXPECT_EQ(h_UCars(c.in), c.ucars) << c.in;
  }
  // The tag names differ in the case of each letter, the Romanian one included, and match only
  // once both are lowered.
  EXPECT_TRUE(h_IsHtmXml("<\xB8tiri>azi</\xADTIRI>"));
}

TEST(AtbTest, BlanksBetweenIgnored) {
  // Starting from -1 shows that the values checked below were set by the call.
  int start = -1, len = -1;
  EXPECT_EQ(h_Atb("AB", "x A  B y", start, len), 3);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(h_Atb("RO123", "cod R O 1 2 3", start, len), 5);
  EXPECT_EQ(len, 9);
  // The "B" between is no blank, so the match breaks off; start and length still held 5 and 9 from
  // the call before and must return to 0.
  EXPECT_EQ(h_Atb("AC", "A B C", start, len), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(h_Atb("", "abc", start, len), 0);
}

TEST(AtomTest, Identifiers) {
  std::string atom;
  // Position 6 is the underscore, counting from 1.
  EXPECT_TRUE(h_GetAtom("x := _Var1+2", 6, atom));
  EXPECT_EQ(atom, "_Var1");
  EXPECT_FALSE(h_GetAtom("x := 1abc", 6, atom));
  EXPECT_EQ(atom, "");
  // Position 4 is one past the end of a text of three, and 0 lies before its start.
  EXPECT_FALSE(h_GetAtom("abc", 4, atom));
  EXPECT_FALSE(h_GetAtom("abc", 0, atom));
}

TEST(HtmXmlTest, Tags) {
  EXPECT_TRUE(h_IsHtmXml("<b>gras</b>"));
  EXPECT_TRUE(h_IsHtmXml("x < Factura nr=\"1\">...</ FACTURA >"));
  // "b" after "<" passes as a name, but no "</" follows to close it.
  EXPECT_FALSE(h_IsHtmXml("a < b si c > d"));
  EXPECT_FALSE(h_IsHtmXml("<b>gras</i>"));
  EXPECT_FALSE(h_IsHtmXml("<bold>x</b>"));
}

TEST(AliasTest, Parentheses) {
  EXPECT_EQ(parenthesizeAliases("FAC->VAL + fac2 -> TVA"), "(FAC)->VAL + (fac2) -> TVA");
  // Neither reserved prefix is wrapped, and "x" is followed by ")" rather than an arrow, so
  // existing parentheses are not doubled.
  EXPECT_EQ(parenthesizeAliases("FIELD->A + M->B + (x)->C"), "FIELD->A + M->B + (x)->C");
  EXPECT_EQ(parenthesizeAliases("\"a->b\" + LEN(x)"), "\"a->b\" + LEN(x)");
}

TEST(SplitTest, ListsAndElements) {
  using V = std::vector<std::string>;
  // Two separators side by side give an empty element between them.
  EXPECT_EQ(h_SepList("a,b,,c", ','), (V{"a", "b", "", "c"}));
  EXPECT_EQ(h_SepList("", ','), V{});
  EXPECT_EQ(h_SepList("abc", ','), V{"abc"});
  EXPECT_EQ(h_SepElem("cod=12;2", "=;"), (V{"cod", "12", "2"}));
  EXPECT_EQ(h_SepElem("cod=12", "=;"), std::nullopt);    // ";" missing
  EXPECT_EQ(h_SepElem("cod;12=2", "=;"), std::nullopt);  // wrong order
  EXPECT_EQ(h_SepElem("a=b=c;d", "=;"), std::nullopt);   // "=" twice
  EXPECT_EQ(h_SepElem("a", ""), std::nullopt);
}

}  // namespace
}  // namespace qv
