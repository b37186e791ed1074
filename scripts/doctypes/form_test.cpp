// The print form: the field-list and form checks with their messages, and
// the renderer (suppressed lines, overflow, "@T", wrapped fields keeping
// the vertical rules, page breaks with footer and header, XF_NEWPG, the
// one-entry cache).
#include <gtest/gtest.h>

#include "core/interaction.h"
#include "core/submemo_port.h"
#include "scripts/doctypes/doctypes_testkit.h"
#include "scripts/doctypes/print_form.h"
#include "scripts/doctypes/sections.h"

namespace qv::doctypes {
namespace {

TEST(PrintForm, FieldAndFormChecks) {
  Runtime rt;
  struct Case {
    std::string fields, want;
  } fieldCases[] = {
      {"X;desc;1+1;C1", "EROARE: lungime cimp insuficienta. Formula, pag:1, lin: 1"},
      {"// cap\r\n;desc;1", "EROARE: lipseste denumirea de cimp. Formula, pag:1, lin: 2"},
      {"AB;;1+;C5", "EROARE: de sintaxa. Formula, pag:1, lin: 1"},
      {"AB;;1;X5", "EROARE: tip cimp inexistent. Formula, pag:1, lin: 1"},
      {"AB;;1;N4.4", "EROARE: lungime incorecta. Lung. <= Part. zeci. Formula, pag:1, lin: 1"},
      {"AB;;1;N", "EROARE: lungime cimp. Formula, pag:1, lin: 1"},
      {"AB;;FCall[2];N10.2;@Z 9999.99\r\nCD;;'x'\r\n  +'y';C6", ""},
  };
  for (const Case& c : fieldCases) EXPECT_EQ(checkFields(rt, c.fields, 100).value_or(""), c.want);

  const std::string fields = "A;;1;N5\r\nB;;.T.;L3\r\n";
  struct FormCase {
    std::string form, want;
  } formCases[] = {
      {"#RIND 1\r\nx {A  } {FOO}\r\n", "EROARE: FOO nedef. in formule. Formular, pag:  1, lin:  2"},
      {"#RIND\r\n#DACA {B}\r\nx\r\n",
       "EROARE: structura, #DACA  fara pereche. Formular, pag:  1, lin:  4"},
      {"#RIND\r\nx\r\n#SFIRSITDACA\r\n",
       "EROARE: structura: #SFIRSITDACA fara pereche. Formular, pag:  1, lin:  3"},
      {"#RIND\r\n  #DACA\r\n", "EROARE: #DACA  fara parametru. Formular, pag:  1, lin:  2"},
      {"{a} {} {x{A}} #DACA\r\n#DACA {b}\r\n{ a }\r\n#SFIRSITDACA\r\n", ""},
  };
  for (const FormCase& c : formCases)
    EXPECT_EQ(checkForm(rt, c.form, fields, 999).value_or(""), c.want) << c.form;
}

TEST(PrintForm, PlaceholdersTakeTheirWidthAndJoinedNames) {
  FormError e;
  auto f = compileForm("intro ignored\r\n#RIND 3\r\n{ nr  doc }x{}{a{B}\r\n", &e);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->sections.size(), 1u);
  EXPECT_EQ(f->sections[0].need, 3);
  const auto& parts = f->sections[0].rows[0].parts;
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].text, "NR__DOC");
  EXPECT_EQ(parts[0].width, 11);
  EXPECT_EQ(parts[1].text, "x{}{a");
  EXPECT_EQ(parts[2].text, "B");
  EXPECT_EQ(parts[2].width, 3);
  // The text ends with CR LF: one last empty line.
  EXPECT_EQ(f->sections[0].rows.size(), 2u);
}

class Render : public testing::Messages {
 protected:
  // A type "MV FRM A" with the form and fields, text length 10.
  void form(const std::string& model, const std::string& fields) {
    std::string c;
    ASSERT_TRUE(subMemoPut(c, kForm, model));
    ASSERT_TRUE(subMemoPut(c, kFields, fields));
    ASSERT_TRUE(subMemoPut(c, kPageDescr, " 20 80 10 60  2  4 10 10  6  6  1"));
    addType("MV", "FRM", "A", c);
    ws->rt.declarePublic("CACHE", Value::array());
  }
  std::string render(const std::string& section) {
    return ws->eval("TDOC_FRMPROCESS('MV   FRM  A', " + section + ", CACHE)").str();
  }
};

TEST_F(Render, LinesFieldsAndOverflow) {
  form("#INCEPUT\r\nA{X}B\r\nN:{N  }|{T     }|end\r\nfix {U }!\r\nnone {Z}\r\n",
       "X;;NIL;C3\r\nN;;123456;N6\r\nT;;'ab';C8;@T\r\nU;;'x';C6\r\nZ;;'q'\r\n");
  ws->rt.declarePublic("NIL", Value());
  EXPECT_EQ(render("'#INCEPUT'"), "N:*****|ab|end\r\nfix x   !\r\nnone q\r\n\r\n");
  EXPECT_EQ(messages, std::vector<std::string>{"spatiul insuficient pt.cimpul N !"});
  // The row moved by four (the last, empty line of the text included), not
  // five: the suppressed line took none.
  Value state, rows, need;
  ws->rt.declarePublic("ST", Value());
  EXPECT_TRUE(ws->eval("TDOC_FRMEXISTS('MV   FRM  A', '#INCEPUT', CACHE, 0, @ST)").logical());
  EXPECT_EQ(ws->rt.getVar("ST").arrayRef()->items[2].num(), 5);
}

// A field written with its name only (no formula) gives nothing: its
// line is left out, the form renders on.
TEST_F(Render, AFieldWithoutFormulaLeavesItsLineOut) {
  for (const char* fields : {"GOL", "GOL;desc", "GOL;desc;"}) {
    ws->rt.declarePublic("FL", ws->eval(std::string("H_BLDDSCROBJ('") + fields + "')"));
    EXPECT_EQ(ws->eval("LEN(FL)").num(), 1) << fields;
    EXPECT_EQ(ws->eval("FL[1][1]").str(), "GOL") << fields;
    EXPECT_TRUE(ws->eval("EVAL(FL[1][3]) == NIL").logical()) << fields;
  }
  form("#INCEPUT\r\nline {GOL}\r\nkeep {A}\r\n", "GOL\r\nA;;'x'\r\n");
  EXPECT_EQ(render("'#INCEPUT'"), "keep x\r\n\r\n");
}

TEST_F(Render, AWrappedFieldKeepsTheVerticalRules) {
  form("#RIND\r\n\xB3{T       }\xBA{N }\xB3\r\n", "T;;TXT;C10;;' '\r\nN;;7;N4\r\n");
  ws->rt.declarePublic("TXT", Value::chr("unu doi trei patru cinci"));
  EXPECT_EQ(render("'#RIND'"),
            "\xB3unu doi   \xBA   7\xB3\r\n"
            "\xB3trei      \xBA    \xB3\r\n"
            "\xB3patru     \xBA    \xB3\r\n"
            "\xB3"
            "cinci     \xBA    \xB3\r\n"
            "\r\n");
}

TEST_F(Render, ASectionThatReachesTheEndBreaksThePage) {
  form(
      "#INCEPUT 0\r\nl1\r\nl2\r\nl3\r\nl4\r\nl5\r\n"
      "#RIND 5\r\nrow {P}\r\n"
      "#SFIRSITPAGINA 0\r\n-- {P} --\r\n"
      "#INCEPUTPAGINA 0\r\nhead {P}\r\n",
      "P;;FCALL[2];N3\r\n");
  EXPECT_EQ(render("'#INCEPUT'"), "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\n");
  // Row 6 of 10: 5 left, the section needs 5: footer, padding, header first.
  EXPECT_EQ(render("{'#RIND', '#SFIRSITPAGINA', '#INCEPUTPAGINA'}"),
            "--   1 --\r\n\r\n\r\n\r\n\r\nhead   2\r\n\r\nrow   2\r\n");
  // With 4 needed lines left over nothing breaks.
  EXPECT_EQ(render("{'#RIND', '', ''}"), "row   2\r\n");
}

TEST_F(Render, NewPageRequestsASkip) {
  form("#INCEPUT\r\na{S}\r\nb\r\n", "S;;XF_NEWPG();C1\r\n");
  // Row 1 of 10: the skip asked for is the 10 rows left, taken by the line.
  EXPECT_EQ(render("'#INCEPUT'"), "a\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nb\r\n\r\n");
}

}  // namespace
}  // namespace qv::doctypes
