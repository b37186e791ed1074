// The packed text of export formulas: both lists packed and given back,
// the asymmetries of an empty list 1 or list 2, a damaged text, and the
// operands the packing could not give back.
#include "definable/export_formula_pack.h"

#include "definable/definable_testkit.h"
#include "definable/export_operand_titles.h"
#include "definable/field_formula_texts.h"
#include "definable/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// Builds a list as unpacking returns it: the given texts padded to full width, the rest blank. At
// most fifteen texts may be passed, as the index is not checked.
Operands ops(std::initializer_list<const char*> texts) {
  Operands o;
  o.fill(std::string(kOperandWidth, ' '));
  std::size_t i = 0;
  for (const char* t : texts) o[i++] = padRight(t, kOperandWidth);
  return o;
}

TEST(CmpfPack, ListsPackAndUnpackWithTheirAsymmetries) {
  struct Case {
    Operands one, two;
    const char* packed;
  } cases[] = {
      {ops({"a", "", "c"}), ops({}), "{a}{}{c}"},  // the empty middle stays, no ";"
      {ops({}), ops({"x"}), ";{x}"},               // list 1 empty: ";" first
      {ops({"C301*2  ", "1"}), ops({"", "B"}), "{C301*2}{1};{}{B}"},
      {ops({}), ops({}), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(packExport(c.one, c.two), c.packed);
    const ExportLists back = unpackExport(c.packed);
    EXPECT_FALSE(back.damaged) << c.packed;
    for (std::size_t i = 0; i < kOperands; ++i) {
      // Compared without trailing blanks, because packing trims each operand: "C301*2  " comes
      // back as "C301*2" padded to full width.
      EXPECT_EQ(rtrimBlanks(back.list1[i]), rtrimBlanks(c.one[i])) << c.packed << " 1/" << i;
      EXPECT_EQ(rtrimBlanks(back.list2[i]), rtrimBlanks(c.two[i])) << c.packed << " 2/" << i;
    }
  }
  // No braces at all, no closing brace, and a second list without braces. The last has no "};{",
  // so the whole text counts as list 1 and fails on its final "x".
  for (const char* bad : {"abc", "{a", "{a};x"}) {
    const ExportLists back = unpackExport(bad);
    EXPECT_TRUE(back.damaged) << bad;
    EXPECT_EQ(trimBlanks(back.list1[0]), "") << bad;
  }
}

class CmpfPackRun : public testing::DefinableRun {
 protected:
  // The references differ in letter case and spacing on purpose, and the other rows hold
  // references that must not give a title.
  void fixtures() override {
    definitions({testing::field("E101  ", "N", 10, 2, {{"TG", Value::chr("Cantitate")}}),
                 testing::field("E102  ", "C", 8, 0, {{"TG", Value::chr("Pret")}})},
                {testing::formula("E101  ", "C3", "cimp( 2 ) + CIMP(1)"),
                 testing::formula("E101  ", "~", "CIMP(3)"),           // E101 gave its references
                 testing::formula("E102  ", "~", "XCIMP(4)+CIMP(5)"),  // ends at XCIMP
                 testing::formula("E102  ", "X3", "CIMP(6)")});        // another file's
  }
};

TEST_F(CmpfPackRun, OperandsThePackingCannotGiveBackAreRefused) {
  EXPECT_EQ(operandError(rt, ""), "");
  EXPECT_EQ(operandError(rt, "1+2"), "");
  // The separators stand inside quoted texts here, so these two are refused for what they contain,
  // whereas "1+" is refused because it does not compile.
  EXPECT_EQ(operandError(rt, "'a}{b'"), "Eroare de sintaxa !");
  EXPECT_EQ(operandError(rt, "'a};{b'"), "Eroare de sintaxa !");
  EXPECT_EQ(operandError(rt, "1+"), "Eroare de sintaxa !");
  // Unpacks list 2 and packs it again through the registered functions; the fourteen blank
  // operands must vanish.
  EXPECT_EQ(eval("CMPE_PUTOPER(CMPE_GETOPER('{a}{}{c};{x}', 2))").str(), "{x}");
  EXPECT_EQ(eval("LEN(CMPE_GETOPER('{a}{}{c}'))").num(), 15);
}

TEST_F(CmpfPackRun, OperandTitlesComeFromTheExportFieldsThatReadThem) {
  x_SetFis(rt, 1);
  const auto plain = cmpe_GetTitle(rt, "E1", false);
  // E101 reads CIMP(2) and CIMP(1), so its title goes to the first two operands. The loop below
  // shows that references 3 to 6 of the other rows add none.
  EXPECT_EQ(trimBlanks(plain[0]), "Cantitate");
  EXPECT_EQ(trimBlanks(plain[1]), "Cantitate");
  for (std::size_t i = 2; i < kOperands; ++i) EXPECT_EQ(plain[i], "") << i;
  // The long form pads the title to 20 and adds the type, width and decimals of the field.
  EXPECT_EQ(cmpe_GetTitle(rt, "E1", true)[0], padRight("Cantitate", 20) + " N, 10,2");
  EXPECT_EQ(eval("REF_CIMP('A+CIMP(12)')").num(), 12);
}

TEST_F(CmpfPackRun, TheListingTextsOfCalculationAndExportFormulas) {
  const std::string all(30, '~');
  // A formula stored under "~" is listed with thirty of them in place of a file name.
  EXPECT_EQ(
      cmpf_Print(rt, "E101"),
      (std::vector<std::string>{padRight("     CAL: C3 =", 60), "          cimp( 2 ) + CIMP(1)",
                                padRight("     CAL: " + all + " =", 60), "          CIMP(3)"}));
  const std::vector<std::string> f = cmpf_FPrint(rt, "E102");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0], padRight(padRight("X3", 30) + " = CIMP(6) ", 106));
  // An export row whose list 1 takes two lines; empty rows are left out.
  std::array<std::string, kOperands> titles;
  titles[1] = "Pret";
  // Forty letters do not fit the operand column, so they break into 36 and 4. Operand 1 is empty
  // in both lists and has no title, so it gives no line.
  ExportLists l = unpackExport("{}{" + std::string(40, 'a') + "};{}{b}");
  const std::vector<std::string> e = cmpf_EPrint(titles, l);
  ASSERT_EQ(e.size(), 2u);
  // A line is a title of 21 characters and two operand columns of 37, each with a blank after its
  // 36 characters of text.
  EXPECT_EQ(e[0], padRight("Pret", 21) + std::string(36, 'a') + " " + padRight("b", 37));
  EXPECT_EQ(e[1], std::string(21, ' ') + padRight("aaaa", 37) + std::string(37, ' '));
}

// CMPE_TITLOPLIST fills the export form's variables from a packed text (rows
// up to the last title or operand, whichever is further), and CMPF_EPRINT
// gives the listing lines of those variables with the condition value.
TEST_F(CmpfPackRun, APackedTextLoadsTheFormsVariablesAndItsListingLines) {
  x_SetFis(rt, 1);
  rt.setVar("CMPF_FEXP", Value::chr("E1"));
  rt.setVar("CMPF_TIPF", Value::chr("C3"));
  const struct {
    const char* packed;
    int rows;
  } cases[] = {{"{p}", 2}, {"{p}{}{r};{}{b}", 3}, {";{}{}{}{}{z}", 5}};
  // The titles reach row 2, so "{p}" still gives 2 rows. In the other cases an operand lies
  // further down: "r" in row 3 of list 1 and "z" in row 5 of list 2. The variables keep the last
  // case, which the listing below relies on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packed);
    const Value titles = eval(std::string("CMPE_TITLOPLIST('") + c.packed + "')");
    ASSERT_TRUE(titles.isArray());
    EXPECT_EQ(trimBlanks(titles.arrayRef()->items[1].str()), "Cantitate");
    EXPECT_EQ(eval("CMPF_NRFEXP").num(), c.rows);
    const ExportLists l = unpackExport(c.packed);
    for (int i = 1; i <= kOperands; ++i) {
      char a[16], b[16];
      // The variables are numbered from 01 and the arrays from 0, hence i - 1 below. The texts are
      // compared at full width, blanks included.
      std::snprintf(a, sizeof a, "CMPF_A%02d", i);
      std::snprintf(b, sizeof b, "CMPF_B%02d", i);
      EXPECT_EQ(eval(a).str(), l.list1[static_cast<std::size_t>(i - 1)]) << a;
      EXPECT_EQ(eval(b).str(), l.list2[static_cast<std::size_t>(i - 1)]) << b;
    }
  }
  // The function returns the condition value set above and puts the lines into X_T, passed by
  // reference.
  EXPECT_EQ(eval("CMPF_EPRINT({'T1', 'T2', 'T3'}, @X_T)").str(), "C3");
  std::array<std::string, kOperands> titles;
  titles[0] = "T1", titles[1] = "T2", titles[2] = "T3";
  std::string want;
  for (const std::string& line : cmpf_EPrint(titles, unpackExport(";{}{}{}{}{z}")))
    want += line + "\r\n";
  EXPECT_EQ(eval("X_T").str(), want);
  // Makes sure that the expected text really holds the operand, since two empty texts would also
  // be equal.
  EXPECT_NE(want.find("z"), std::string::npos);
}

}  // namespace
}  // namespace qv::definable
