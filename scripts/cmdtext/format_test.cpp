// The text form of a general command: export/import round trips and the
// structure rules of the reader.
#include "scripts/cmdtext/format.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "scripts/cmdtext/files.h"

namespace qv::scripts {
namespace {

CommandFields sample() {
  CommandFields c;
  c.cod = "ABC";
  c.nume = "Numerotare facturi";
  c.aplic = "IU";
  c.expl = {"Prima linie", "", "A treia  ", ""};
  c.desch = "N";
  // CR LF and bare LF, trailing blanks, no final line break.
  c.cmd = "#IF X=1\r\n  A := 1 ;\r\n  + 2\r\n#ENDIF\nB := 3   ";
  return c.padded();
}

TEST(CommandText, ExportThenImportIsByteForByte) {
  for (std::string script : {std::string(), std::string("\r\n"), std::string("X:=1\r\n\r\n"),
                             sample().cmd, std::string("COD  =not a header\r\n")}) {
    CommandFields c = sample();
    c.cmd = script;
    std::string text = formatCommandText(c);
    CommandFields back;
    ASSERT_TRUE(parseCommandText(text, back)) << script;
    EXPECT_EQ(back, c) << script;
    EXPECT_EQ(formatCommandText(back), text);
  }
}

TEST(CommandText, ExportLayout) {
  EXPECT_EQ(formatCommandText(sample()),
            "COD  =ABC\r\nNUME =Numerotare facturi\r\nAPLIC=IU\r\nEXPL1=Prima linie\r\n"
            "EXPL2=\r\nEXPL3=A treia\r\nEXPL4=\r\nDESCH=N\r\nCMD  =\r\n" +
                sample().cmd);
  EXPECT_EQ(exportFileName(" abc_1 "), "ABC_1.PRGH");
}

TEST(CommandText, HeaderLinesAreOptionalAndPadded) {
  CommandFields c;
  ASSERT_TRUE(parseCommandText("COD  =X1\r\nDESCH=Da\r\nCMD  =\r\nA:=1", c));
  EXPECT_EQ(c.cod, "X1    ");
  EXPECT_EQ(c.desch, "D");
  EXPECT_EQ(c.cmd, "A:=1");
  ASSERT_TRUE(parseCommandText("DESCH=x\r\n", c));
  EXPECT_EQ(c.desch, "N");
  EXPECT_EQ(c.cod, "X1    ");  // absent lines leave the field
  EXPECT_EQ(c.cmd, "");
  // No "CMD  =": the rest is the script; no header at all: all of it.
  ASSERT_TRUE(parseCommandText("NUME =n\r\n#IF .T.\r\n#ENDIF\r\n", c));
  EXPECT_EQ(c.cmd, "#IF .T.\r\n#ENDIF\r\n");
  CommandFields plain;
  ASSERT_TRUE(parseCommandText("X := 1\nY := 2", plain));
  EXPECT_EQ(plain.cmd, "X := 1\nY := 2");
  EXPECT_EQ(plain.cod, "");
}

TEST(CommandText, StructureErrorsLeaveTheRecord) {
  const char* bad[] = {
      "NUME =n\r\nCOD  =c\r\n",  // out of order
      "COD  =a\r\nCOD  =b\r\n",  // twice
      "COD  =a\nNUME =n\r\n",    // LF only
      "COD  =abc",               // no line end
      "CMD  =x\r\nA:=1",         // text after the script header
  };
  for (const char* text : bad) {
    CommandFields c = sample();
    EXPECT_FALSE(parseCommandText(text, c)) << text;
    EXPECT_EQ(c, sample()) << text;
  }
}

TEST(CommandText, ExportFileReadsBackByteForByte) {
  char tmpl[] = "/tmp/qv_cmdtextXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  CommandFields c = sample();
  c.cod = " abc  ";
  auto path = exportCommandFile(Env::posix(), tmpl, c);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, std::string(tmpl) + "/ABC.PRGH");
  auto bytes = readCommandFile(Env::posix(), *path);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, formatCommandText(c));
  CommandFields back;
  ASSERT_TRUE(parseCommandText(*bytes, back));
  EXPECT_EQ(back.cmd, c.cmd);
  EXPECT_FALSE(exportCommandFile(Env::posix(), std::string(tmpl) + "/none", c).has_value());
  EXPECT_FALSE(readCommandFile(Env::posix(), std::string(tmpl) + "/none.PRGH").has_value());
  std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace qv::scripts
