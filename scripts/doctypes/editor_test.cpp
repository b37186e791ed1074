// The section editor's store: the checks and OK flags (FORMULE re-checking
// MODEL), a text the container cannot hold checked as stored, the section
// entries marked "?", the export names kept in the temporary directory and
// the export text's line ends.
#include <gtest/gtest.h>

#include "core/interaction.h"
#include "core/submemo_port.h"
#include "core/textutil.h"
#include "platform/os/textfile.h"
#include "scripts/doctypes/doctypes_testkit.h"
#include "scripts/doctypes/editor_aids.h"
#include "scripts/doctypes/section_editor.h"
#include "scripts/doctypes/sections.h"

namespace qv::doctypes {
namespace {

class Editor : public testing::Messages {
 protected:
  StoreResult store(const char* section, const std::string& text) {
    EXPECT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
    return storeSection(ws->rt, *ws->tdoc, section, text);
  }
  std::string ok() {
    EXPECT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
    return ws->rt.getVar("TDOC_OK").str();
  }
  std::string stored(const char* section) {
    EXPECT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
    return sectionOf(ws->rt.getVar("TDOC_DESCR").str(), section);
  }
};

TEST_F(Editor, ChecksSetTheFlagsAndNeverBlockTheSave) {
  StoreResult r = store(kValidation, "# X:=1\r\nX:=2\r\n");
  EXPECT_TRUE(r.saved.ok());
  EXPECT_EQ(r.error.value_or(""),
            "EROARE: linie de expresii in formule de validare. Pag:  1, linia:  2");
  EXPECT_EQ(ok(), " X        ");
  EXPECT_EQ(stored(kValidation), "# X:=1\r\nX:=2\r\n");
  EXPECT_FALSE(store(kValidation, "# X:=1\r\n").error);
  EXPECT_EQ(ok(), "          ");

  // A form naming a field the list lacks; the new list brings it.
  EXPECT_EQ(store(kForm, "#RIND\r\n{FOO }\r\n").error.value_or(""),
            "EROARE: FOO nedef. in formule. Formular, pag:  1, lin:  2");
  EXPECT_EQ(ok(), "   X      ");
  EXPECT_FALSE(store(kFields, "FOO;;1;N6\r\n").error);
  EXPECT_EQ(ok(), "          ");
  EXPECT_EQ(store(kFields, "FOO;;1;N2\r\n").error.value_or(""),
            "EROARE: lungime cimp insuficienta. Formula, pag:1, lin: 1");
  EXPECT_EQ(ok(), "  X       ");
}

// A text the container cannot hold is checked as stored.
TEST_F(Editor, ATextTooLongIsCheckedAsStored28) {
  store(kPosting, "'MR';'T'\r\n");  // stored, and flagged: too few expressions
  ASSERT_EQ(ok(), "    X     ");
  std::string huge;
  while (huge.size() < 100000) huge += "// o linie de comentariu lunga\r\n";
  huge += "'MR';'T';'1';DATE();'x';'371';'401';1\r\n";
  messages.clear();
  StoreResult r = store(kPosting, huge);
  EXPECT_TRUE(r.tooLong);
  EXPECT_EQ(messages.front(), "Depasire lungime sir descriptor !");
  EXPECT_EQ(stored(kPosting), "'MR';'T'\r\n");
  EXPECT_EQ(ok(), "    X     ");  // never "passed" for a text that was not stored
}

// A section goes out to its text file and comes back, each move logged
// under "Export "/"Import " and the section's label.
TEST_F(Editor, ExportAndImportAreLoggedUnderTheSectionsLabel) {
  auto lastLabel = [&] {
    table::Table* t = ws->open("hlog");
    if (!t || !t->goTo(t->lastRec()).ok()) return std::string("?");
    return rtrimBlanks(t->get(t->fieldPos("SD03")).str());
  };
  store(kValidation, "# X:=1\r\n");
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  ASSERT_TRUE(exportSection(ws->rt, *ws->tdoc, kValidation));
  EXPECT_EQ(lastLabel(), "Export Formule de validare");
  const std::string file = *exportName(catalogueDir(ws->rt, "tmp"), "FAC", 'A', kValidation);
  std::string text;
  ASSERT_TRUE(readWholeFile(Env::posix(), file, &text).ok());
  EXPECT_EQ(text, "# X:=1\r\n");

  ASSERT_TRUE(replaceFile(Env::posix(), file, "# X:=2\r\n").ok());
  ASSERT_TRUE(importSection(ws->rt, *ws->tdoc, kValidation));
  EXPECT_EQ(lastLabel(), "Import Formule de validare");
  EXPECT_EQ(stored(kValidation), "# X:=2\r\n");
  EXPECT_EQ(transferLabel(kForm), "Formular ");
  EXPECT_EQ(transferLabel(kPosting), "Formule de contare ");
}

TEST(SectionEntries, MarkedByTheirFlags) {
  auto a = sectionEntries('A', " X        ");
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(a[3].first, "? VALIDARE/ Formule");
  EXPECT_EQ(a[2].first, "\xFE INITIALIZARE/ Formule");
  EXPECT_EQ(a[4].first, "\xFE MODEL/ Format pagina");
  EXPECT_EQ(a[7].first, "\xFE CONTARE/ Formule");
  EXPECT_EQ(a[6].second, "FORMULE");
  auto blank = sectionEntries(' ', "    X     ");
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_EQ(blank[0].first, "? CONTARE/ Formule");
  EXPECT_EQ(sectionEntries('B', "").size(), 3u);
}

// A type code never takes the export out of the temporary directory.
TEST(ExportNames, StayInTheTemporaryDirectory28) {
  struct Case {
    std::string code;
    char model;
    std::string section, want;
  } cases[] = {
      {"FAC  ", 'A', "VALIDARE", "/t/FAC__AV.TXT"},
      {"NIR", ' ', "CONTARE", "/t/NIR___C.TXT"},
      {"AVIZE", 'B', "FORMULE", "/t/AVIZEBM2.TXT"},
      {"F", 'A', "TXTLIBER", "/t/F____AE1.TXT"},
      {"../x", 'A', "MODEL", "/t/___X_AM1.TXT"},
      {"a/b", 'A', "MODEL", "/t/A_B__AM1.TXT"},
      // Nor does the model letter.
      {"FAC", '/', "MODEL", "/t/FAC___M1.TXT"},
      {"FAC", '.', "CONTARE", "/t/FAC___C.TXT"},
      {"FAC", '\x07', "MODEL", "/t/FAC___M1.TXT"},
      {"FAC", '\\', "MODEL", "/t/FAC___M1.TXT"},
      {"FAC", 'a', "MODEL", "/t/FAC__AM1.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(exportName("/t/", c.code, c.model, c.section), c.want);
  EXPECT_FALSE(exportName("/t/", "FAC", 'A', "MACHETA"));
}

TEST(ExportText, LinesTrimmedWrappedAndTheLastBreakKept) {
  EXPECT_EQ(exportText("a  \r\nb"), "a\r\nb");
  EXPECT_EQ(exportText("a  \r\nb\r\n"), "a\r\nb\r\n");
  EXPECT_EQ(exportText(std::string(300, 'x')),
            std::string(254, 'x') + "\r\n" + std::string(46, 'x'));
}

}  // namespace
}  // namespace qv::doctypes
