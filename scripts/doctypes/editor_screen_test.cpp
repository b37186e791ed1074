// The section editor on the headless screen with scripted keys: F1 in the
// form lists its fields and types the one chosen; F1 elsewhere runs RUND
// over the journal family's variables file (a beep without it); the
// external editor TDOC_E gets its record and hands a text back to the
// internal editor, whose save the log names after the option window's
// action; the page-format form refuses a text longer than the
// page and stores the margins it computes.
#include <gtest/gtest.h>

#include "core/schema_build.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "scripts/doctypes/doctypes_testkit.h"
#include "scripts/doctypes/editor_aids.h"
#include "scripts/doctypes/section_editor.h"
#include "scripts/testing/test_screen.h"
#include "ui/toolkit/core_hooks.h"

namespace qv::doctypes {
namespace {

class EditorScreen : public testing::DocTypes {
 protected:
  void SetUp() override {
    DocTypes::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
    ui::installCoreUiHooks(ws->rt, *screen->tk);
    ws->rt.declarePublic("SEEN", Value::chr(""));
  }
  // The user commands of the test (the command table made again).
  void commands(std::initializer_list<std::pair<const char*, const char*>> rows) {
    std::vector<schema::Row> r;
    for (const auto& [code, text] : rows)
      r.push_back({{"COD", Value::chr(code)},
                   {"NUME", Value::chr(code)},
                   {"APLIC", Value::chr("M")},
                   {"DESCH", Value::logical(true)},
                   {"CMD", Value::memo(text)}});
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "gcmd", r).ok());
  }
  std::string section(const char* name) {
    EXPECT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
    return sectionOf(ws->rt.getVar("TDOC_DESCR").str(), name);
  }
  term::VirtualBackend& keys() { return *screen->vb; }
  // A formula run over the scripted keys; a run that stops names the last
  // screen it showed.
  Value run(const std::string& formula) {
    try {
      return ws->eval(formula);
    } catch (const std::exception&) {
      std::string shown;
      for (std::size_t i = screen->screens.size() > 6 ? screen->screens.size() - 6 : 0;
           i < screen->screens.size(); ++i)
        shown += screen->screens[i] + "\n----\n";
      ADD_FAILURE() << formula << " stopped after:\n" << shown;
      throw;
    }
  }
  // The action label of the log's last record.
  std::string lastLogLabel() {
    table::Table* t = ws->open("hlog");
    if (!t || !t->goTo(t->lastRec()).ok()) return "?";
    return rtrimBlanks(t->get(t->fieldPos("SD03")).str());
  }
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST(FieldLabels, LengthsAndLabels) {
  EXPECT_EQ(printedLength("N12.2", "X"), 12);
  EXPECT_EQ(printedLength("C9", "NRFAC"), 9);
  EXPECT_EQ(printedLength("", "NRFAC"), 7);
  EXPECT_EQ(fieldLabel("NRFAC", 9), "{NRFAC  }");
  EXPECT_EQ(fieldLabel("NRFAC", 5), "!NRF}");
  EXPECT_EQ(fieldLabel("CLIENT", 32), "{CLIENT     ...");
  EXPECT_EQ(fieldLabel("DENUMIRE_LUNGA", 20), "{DENUMIRE_LU...");
}

// The import's file picker is titled with the section's label in capitals,
// not with the directory and mask it lists.
TEST_F(EditorScreen, TheImportPickerIsTitledWithTheSection) {
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  keys().keys({key::Esc});
  EXPECT_FALSE(run("TDOC_IMP('VALIDARE', '')").logical());
  EXPECT_TRUE(screen->shown("FORMULE DE VALIDARE")) << screen->screens.back();
  EXPECT_FALSE(screen->shown("*.TXT")) << screen->screens.back();
}

// The listings' output dialogs: a type's page 160 wide, the posting
// formulas' page 244 wide (each its line and the larger margins).
TEST_F(EditorScreen, TheListingsPagesAreAsWideAsTheirJobs) {
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  // Both wider than the laser's A4: the dialog takes the wide paper and
  // opens on the destination's menu; Esc leaves the menu, then the dialog.
  keys().keys({key::Esc, key::Esc});
  (void)run("TDOC_LISTCONT()");
  EXPECT_TRUE(screen->shown(" x 244")) << screen->screens.back();
  screen->screens.clear();
  keys().keys({key::Esc, key::Esc});
  (void)run("TDOC_LISTTIP()");
  EXPECT_TRUE(screen->shown(" x 160")) << screen->screens.back();
}

TEST_F(EditorScreen, F1InTheFormTypesTheFieldChosen) {
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  keys().keys({key::F1, key::Down, key::Enter, key::ctrl('W')});
  EXPECT_TRUE(ws->eval("TDOC_OPFORM('MODEL', 'E')").logical());
  EXPECT_TRUE(screen->shown("Lista de cimpuri"));
  EXPECT_TRUE(screen->shown("Lg.Cimp"));
  EXPECT_TRUE(section("MODEL").starts_with("{DATA      }")) << section("MODEL");
  // Without TDOC_E the log names the section edited all the same.
  EXPECT_EQ(lastLogLabel(), "Modificare/ MODEL/ Formular");
}

TEST_F(EditorScreen, F1ElsewhereShowsTheVariablesFileThroughRund) {
  commands({{"RUND", "SEEN:=X_1"}});
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  // Without the file: a beep.
  keys().clearTones();
  keys().keys({key::F1, key::Esc});
  EXPECT_FALSE(ws->eval("TDOC_OPFORM('VALIDARE', 'E')").logical());
  EXPECT_FALSE(keys().tones().empty());
  EXPECT_EQ(ws->rt.getVar("SEEN").str(), "");
  const std::string file = variablesFile(ws->rt, "MV");
  EXPECT_TRUE(file.ends_with("/VAR_MV.TXT"));
  ASSERT_TRUE(writeWholeFile(Env::posix(), file, "XF_NRFAC numarul facturii\r\n").ok());
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  keys().keys({key::F1, key::Esc});
  EXPECT_FALSE(ws->eval("TDOC_OPFORM('VALIDARE', 'E')").logical());
  EXPECT_EQ(ws->rt.getVar("SEEN").str(), file);
}

TEST_F(EditorScreen, TheExternalEditorHandsItsTextToTheInternalOne) {
  commands({{"TDOC_E",
             "SEEN:=TDOC_PARAM[1]+'|'+TDOC_PARAM[2]+'|'+TDOC_PARAM[6]\r\n"
             "#IF TDOC_PARAM[2]=='MODEL'\r\n"
             "  SEEN:=TDOC_PARAM[4][1][3]+STR(TDOC_PARAM[4][1][7],3)\r\n"
             "#ELSE\r\n"
             "  TDOC_PARAM[4]:='# Y:=2'+CHR(13)+CHR(10)\r\n"
             "  TDOC_PARAM[5]:=.T.\r\n"
             "#ENDIF\r\n"}});
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  keys().keys({key::Right, key::Enter, key::ctrl('W')});
  EXPECT_TRUE(ws->eval("TDOC_OPFORM('VALIDARE', 'E')").logical());
  EXPECT_TRUE(screen->shown(" Editor extern "));
  EXPECT_TRUE(screen->shown("Modificare/ VALIDARE/ Formule"));
  EXPECT_EQ(ws->rt.getVar("SEEN").str(), "E|VALIDARE|" + variablesFile(ws->rt, "MV"));
  EXPECT_EQ(section("VALIDARE"), "# Y:=2\r\n");
  // The save is logged under the window's action.
  EXPECT_EQ(lastLogLabel(), "Modificare/ VALIDARE/ Formule");
  // MODEL: the field list with its labels; no text back, the form as it was.
  const std::string form = section("MODEL");
  keys().keys({key::Right, key::Enter, key::Esc});
  EXPECT_FALSE(ws->eval("TDOC_OPFORM('MODEL', 'E')").logical());
  EXPECT_EQ(ws->rt.getVar("SEEN").str(), "{NRFAC  }  9");
  EXPECT_EQ(section("MODEL"), form);
}

// "MODEL/ Format pagina" of the sections' pull-down: a text longer than the
// page is refused and read again; the margins computed are stored.
// A refused value keeps the form on its field, also when it was typed to
// the field's end (the one-letter model): the journal that does not exist,
// then the one that does, land in the journal field; the model "1", then
// "A", in the model's.
TEST_F(EditorScreen, ARefusedValueKeepsTheFormOnItsField) {
  ASSERT_TRUE(ws->open("tdoc"));
  // Empty partner types are not looked up; the dictionary is not here.
  ws->rt.registry().addCallable("VF_DICT", [](Runtime&, Args&) { return Value::logical(true); });
  keys().type("ZZ");
  keys().keys({key::Enter, key::Enter});  // the refusal read
  keys().keys({key::CtrlY});
  keys().type("MV");
  keys().keys({key::Enter});
  keys().type("XT");
  keys().keys({key::Enter});
  keys().type("1");
  keys().keys({key::Enter});  // the refusal read
  keys().type("A");           // typed to the end: on to the name
  keys().type("Tip nou");
  keys().keys({key::ctrl('W'), key::Enter});
  ws->eval("TDOC_ADD()");
  EXPECT_TRUE(screen->shown("Tip jurnal INEXISTENT !"));
  EXPECT_TRUE(screen->shown("Cod model eronat."));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   XT   A"));
  EXPECT_EQ(rtrimBlanks(ws->rt.getVar("TDOC_DENUM").str()), "Tip nou");
}

TEST_F(EditorScreen, ThePageFormatFormChecksAndComputesTheMargins) {
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  keys().keys({key::Down, key::Down, key::Down, key::Down, key::Enter});
  keys().keys({key::Enter, key::Enter, key::CtrlY});
  keys().type("61");
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  keys().keys({key::Enter});  // the refusal read
  keys().keys({key::CtrlY});
  keys().type("70");
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("D");
  keys().keys({key::Enter, key::Esc, key::Esc});
  ws->eval("TDOC_SECTE()");
  EXPECT_TRUE(screen->shown("Lungime Pagina < Margine Sus + Lungime Text"));
  EXPECT_TRUE(screen->shown("Numar exemplare:"));
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  EXPECT_EQ(ws->rt.getVar("TDOC_LUPG").num(), 70);
  EXPECT_EQ(ws->rt.getVar("TDOC_LUTXT").num(), 61);
  EXPECT_EQ(ws->rt.getVar("TDOC_MJOS").num(), 7);
  EXPECT_EQ(ws->rt.getVar("TDOC_MDRI").num(), 6);
}

// The bar keeps the order of its commands, and "Vizual." offers the record
// form first, then the sections of the current type.
TEST_F(EditorScreen, TheBarOffersTheTypeAndItsSectionsFromVizual) {
  // Vizual.: its pull-down, "Tip document", the view left, the pull-down left,
  // the bar left.
  keys().keys({key::Enter, key::Enter, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_TDOC('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  const std::vector<std::string>& s = screen->screens;
  ASSERT_FALSE(s.empty());
  std::size_t at = 0;
  for (const char* caption : {"Vizual.", "Modif.", "Adaugare", "Export", "Import", "Desch/inch",
                              "Stergere", "Listare", "Esc-revenire"}) {
    const std::size_t found = s[0].find(caption, at);
    ASSERT_NE(found, std::string::npos) << caption << "\n" << s[0];
    at = found + 1;
  }
  EXPECT_EQ(s[0].find("Sectiuni"), std::string::npos) << s[0];
  bool offered = false;
  for (const std::string& one : s) {
    const std::size_t record = one.find(" Tip document "), posting = one.find("CONTARE/ Formule");
    offered = offered ||
              (record != std::string::npos && posting != std::string::npos && record < posting);
  }
  EXPECT_TRUE(offered);
  EXPECT_TRUE(screen->shown("VIZUALIZARE TIP DOCUMENT"));
}

// A section saved with a failing check is marked "?" in the pull-down still
// open, and the mark goes as soon as the corrected text is saved.
TEST_F(EditorScreen, TheMarksFollowASavedCheckAtOnce) {
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  ASSERT_TRUE(storeSection(ws->rt, *ws->tdoc, "VALIDARE", "").saved.ok());
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  // VALIDARE (the fourth entry): a plain line, Ctrl-W, the error read; then
  // again, the line made a formula line by "# " before it, Ctrl-W; Esc.
  keys().keys({key::Down, key::Down, key::Down, key::Enter});
  keys().type("X:=1");
  keys().keys({key::ctrl('W'), key::Enter, key::Enter});
  keys().type("# ");
  keys().keys({key::ctrl('W'), key::Esc});
  run("TDOC_SECTE()");
  EXPECT_EQ(keys().scriptLeft(), 0u);
  const std::vector<std::string>& s = screen->screens;
  auto first = [&](const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i)
      if (s[i].find(text) != std::string::npos) return i;
    return s.size();
  };
  const std::size_t marked = first("? VALIDARE/ Formule", 0);
  ASSERT_LT(marked, s.size()) << "never marked before the pull-down closed";
  EXPECT_LT(first("\xFE VALIDARE/ Formule", marked), s.size()) << "the mark stayed";
  EXPECT_EQ(rtrimBlanks(section("VALIDARE")), "# X:=1");
}

// "Sectiuni": "Export" writes the chosen section to its text file in the
// temporary directory; "Import" takes a file picked there back into it.
TEST_F(EditorScreen, SectionsGoOutAndComeBackThroughTheMenu) {
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  const std::string file = d.path + "/TMP/FAC__AV.TXT";
  // "VALIDARE/ Formule" is the second entry of a model "A" type.
  keys().keys({key::Down, key::Enter, key::Esc});
  EXPECT_TRUE(run("TDOC_SECTX()").logical());
  std::string text;
  ASSERT_TRUE(readWholeFile(Env::posix(), file, &text).ok()) << file;
  EXPECT_EQ(text, exportText(section("VALIDARE")));
  EXPECT_TRUE(screen->shown("in DBF sel."));
  ASSERT_TRUE(writeWholeFile(Env::posix(), file, "# Y:=7\r\n").ok());
  // The chooser lists ".." first, then the file.
  keys().keys({key::Down, key::Enter, key::Down, key::Enter, key::Esc});
  EXPECT_TRUE(run("TDOC_SECTI()").logical());
  EXPECT_TRUE(screen->shown("din DBF"));
  EXPECT_EQ(section("VALIDARE"), "# Y:=7\r\n");
  EXPECT_EQ(lastLogLabel(), "Import Formule de validare");
}

}  // namespace
}  // namespace qv::doctypes
