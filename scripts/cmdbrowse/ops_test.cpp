// The command browser's menu items on a headless screen, driven by scripted
// keys: the external editor, the imports, open/close, copy, delete with its
// log records, export, the listing, the F1 keys and the start on the
// command of the settings file; and the editor's functions from formulas.
#include "scripts/cmdbrowse/ops.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/access.h"
#include "core/core_state.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/schema.h"
#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "platform/value/text.h"
#include "scripts/bindings/register_scripts.h"
#include "scripts/cmdbrowse/print.h"
#include "scripts/cmdbrowse/window.h"
#include "scripts/cmdtext/format.h"
#include "scripts/devtools/editor.h"
#include "scripts/devtools/menu.h"
#include "scripts/devtools/password.h"
#include "scripts/testing/test_screen.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {
namespace {

struct CommandBrowserItems : ::testing::Test {
  void SetUp() override {
    ::setenv("H_OS", "LINUX", 1);
    ::setenv("STATION", "07", 1);
    root = dir.path + "/";
    ASSERT_NO_FATAL_FAILURE(data.setUp(
        rt, root,
        {{"gcmd", "GCMD", "Comenzi si utilitare"}, {"tmp", "TMP", "Comenzi si utilitare"}}));

    screen = std::make_unique<testing::TestScreen>(rt);
    vb = screen->vb;
    tk = screen->tk;
    tk->hooks().idle = [this](std::string_view what) {
      if (std::getenv("QV_DEBUG_SCREEN"))
        std::fprintf(stderr, "---- wait %s left %zu\n%s", std::string(what).c_str(),
                     vb->scriptLeft(), screenText().c_str());
      if (keepScreens) screens.push_back(screenText());
      if (++waits > 3000) throw std::runtime_error("the screen waited for a key nobody types");
    };
    registerScriptFunctions(rt);
    rt.declarePublic("H_APPLCODE", Value::chr("I"));
    devToolsState(rt).state = 2;  // the developer tools are open in these runs

    EditorHooks& eh = editorHooks(rt);
    eh.message = [this](const std::string& m) { messages.push_back(m); };
    eh.run = [this](const std::vector<std::string>& argv) {
      started.push_back(argv);
      shownWhileEditing = screenText();
      return edit ? edit(argv.back()) : 0;
    };
    eh.viewer = [this](const std::string& f) { viewed.push_back(f); };

    add("ABC", "Numerotare", "OLD\r\n", "I");
    add("XYZ", "Export facturi", "X := 2\r\n", "", {"Prima explicatie", "", "", "A patra"});
    add("DEL", "Stearsa", "X := 3\r\n", "U");
    ASSERT_TRUE(gcmd()->goTo(3).ok());
    ASSERT_TRUE(gcmd()->lockRecord(3).ok());
    ASSERT_TRUE(gcmd()->deleteRecord().ok());
    ASSERT_TRUE(gcmd()->commit(true).ok());
    (void)gcmd()->unlockRecord(3);
    ASSERT_TRUE(gcmd()->goTop().ok());
  }
  void TearDown() override { data.tearDown(); }
  table::Table* gcmd() {
    if (!t) {
      EXPECT_TRUE(table::Table::open(Env::posix(), root + "GCMD.DBF", {}, nullptr, &t).ok());
    }
    return t.get();
  }
  void add(const std::string& code, const std::string& name, const std::string& text,
           const std::string& apps, std::array<std::string, 4> expl = {}) {
    table::Table& g = *gcmd();
    ASSERT_TRUE(g.append().ok());
    auto put = [&g](const std::string& f, Value v) { ASSERT_TRUE(g.put(g.fieldPos(f), v).ok()); };
    put("COD", Value::chr(code));
    put("NUME", Value::chr(name));
    put("APLIC", Value::chr(apps));
    for (int i = 0; i < 4; ++i)
      put("EXPL" + std::to_string(i + 1), Value::chr(expl[static_cast<std::size_t>(i)]));
    put("DESCH", Value::logical(true));
    put("CMD", Value::memo(text));
    put("NB_UPD", Value::num(1));
    ASSERT_TRUE(g.commit(true).ok());
    (void)g.unlockAll();
  }
  std::string field(std::uint32_t rec, const char* name) {
    EXPECT_TRUE(gcmd()->goTo(rec).ok());
    Value v = gcmd()->get(gcmd()->fieldPos(name));
    if (v.isNum()) return std::to_string(static_cast<long>(v.num()));
    return v.isLogical() ? (v.logical() ? "T" : "F") : rtrimBlanks(v.str());
  }
  std::string screenText() {
    std::string out;
    for (int r = 0; r <= tk->maxRow(); ++r) out += tk->term().cells().rowText(r) + "\n";
    return out;
  }
  void keys(std::initializer_list<int> ks) {
    for (int k : ks) vb->push(term::Event{k});
  }
  void type(const std::string& text) {
    for (char c : text) vb->push(term::Event{static_cast<unsigned char>(c)});
  }
  // Runs the browser over the scripted keys; every key must be used.
  void browse(std::initializer_list<int> ks, const std::string& typed = "",
              std::initializer_list<int> after = {}) {
    keys(ks);
    type(typed);
    keys(after);
    run();
  }
  // Enter through the fields of a modify form (the code is not editable).
  void formEnters() {
    for (int i = 0; i < 7; ++i) keys({key::Enter});
  }
  void run() {
    waits = 0;
    runCommandBrowser(rt, *tk, *gcmd(), "IUM");
    EXPECT_EQ(vb->scriptLeft(), 0u);
    EXPECT_EQ(tk->activeWindow(), nullptr);
  }
  // The log records as operation and what.
  std::vector<std::string> logRecords() {
    std::vector<std::string> out;
    for (const auto& r : data.logRecords()) out.push_back(r.oper + r.what);
    return out;
  }

  table::testing::TempDir dir;
  std::string root;
  Runtime rt;
  std::unique_ptr<table::Table> t;
  testing::TestDataDir data;
  std::unique_ptr<testing::TestScreen> screen;
  term::VirtualBackend* vb = nullptr;
  ui::Toolkit* tk = nullptr;
  int waits = 0;
  std::vector<std::string> messages, viewed;
  std::vector<std::vector<std::string>> started;
  std::string shownWhileEditing;
  bool keepScreens = false;
  std::vector<std::string> screens;
  bool seen(const std::string& text) const {
    for (const auto& sc : screens)
      if (sc.find(text) != std::string::npos) return true;
    return false;
  }
  std::function<int(const std::string& file)> edit;
};

using namespace key;

TEST_F(CommandBrowserItems, ExternalEditorBringsTheFileBackOrKeepsTheText) {
  edit = [](const std::string& file) {
    std::ofstream(file, std::ios::binary | std::ios::app) << "NEW\r\n";
    return 0;
  };
  // Modificare > Cu editor extern; the form and the memo accepted.
  keys({Right, Enter, Enter});
  formEnters();
  keys({ctrl('W'), Esc, Esc});
  run();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].front(), "gedit");
  EXPECT_EQ(started[0].back(), root + "GENCMD07.PRGH");
  EXPECT_NE(shownWhileEditing.find("Editare Comanda/Utilitar"), std::string::npos);
  EXPECT_NE(shownWhileEditing.find("Comanda/utilitar: ABC    -Numerotare"), std::string::npos)
      << shownWhileEditing;
  EXPECT_NE(shownWhileEditing.find(kEditingNotice), std::string::npos);
  EXPECT_NE(field(1, "CMD").find("OLD\r\nNEW"), std::string::npos) << field(1, "CMD");
  EXPECT_EQ(field(1, "NB_UPD"), "2");
  EditorSettings s = readEditorSettings(Env::posix(), root + "GCMD_07.INI");
  EXPECT_EQ(s.commandCode, "ABC");
  EXPECT_EQ(s.applCode, "I");

  // An editor that leaves no file: the text stays, and the user is told.
  edit = [](const std::string& file) {
    std::remove(file.c_str());
    return 0;
  };
  browse({Right, Enter, Enter, Esc, Esc});
  EXPECT_EQ(messages, std::vector<std::string>{kWorkFileUnread});
  EXPECT_NE(field(1, "CMD").find("OLD\r\nNEW"), std::string::npos);
  EXPECT_EQ(field(1, "NB_UPD"), "2");
}

TEST_F(CommandBrowserItems, ImportIntoACommandNeedsItsOwnCode) {
  std::string other = root + "other.prgh", mine = root + "mine.prgh";
  std::ofstream(other, std::ios::binary) << "COD  =XYZ\r\nCMD  =\r\nY := 1\r\n";
  std::ofstream(mine, std::ios::binary) << "COD  =ABC\r\nNUME =Importata\r\nCMD  =\r\nZ := 9\r\n";
  // Modificare > Import: another command's text is refused.
  browse({Right, Enter, Down, Down, Enter, CtrlY}, other, {Enter, Esc, Esc});
  EXPECT_EQ(field(1, "CMD"), "OLD\r\n");
  EXPECT_EQ(field(1, "NB_UPD"), "1");
  keys({Right, Enter, Down, Down, Enter, CtrlY});
  type(mine);
  keys({Enter});
  formEnters();
  keys({ctrl('W'), Esc, Esc});
  run();
  EXPECT_EQ(field(1, "NUME"), "Importata");
  EXPECT_NE(field(1, "CMD").find("Z := 9"), std::string::npos);
}

TEST_F(CommandBrowserItems, OpenCloseFlipsTheFlagAfterTheDisplayOnlyForm) {
  browse({Right, Enter, Down, Down, Down, Enter, Enter, Esc, Esc});
  EXPECT_EQ(field(1, "DESCH"), "F");
  EXPECT_EQ(field(1, "CMD"), "OLD\r\n");
  // Esc in the memo abandons the flip.
  browse({Right, Enter, Down, Down, Down, Enter, Esc, Esc, Esc});
  EXPECT_EQ(field(1, "DESCH"), "F");
}

// Each item whose form opens over the bar draws it whole, on top: its title
// and "Cod:" never crossed by the bar's frame.
TEST_F(CommandBrowserItems, EveryFormDrawsWholeOverTheBar) {
  struct Case {
    const char* title;
    std::vector<int> keys;
    std::string typed;
  };
  const std::vector<Case> cases = {
      {"VIZUALIZARE COMANDA", {Enter, Enter, Esc}, ""},
      // A form left with Esc: one more key ends its "ESC apasat" note.
      {"MODIFICARE COMANDA", {Right, Enter, Down, Enter, Esc, Esc, Esc, Esc}, ""},
      {"MODIFICARE COMANDA", {Right, Enter, Down, Down, Down, Enter, Esc, Esc, Esc}, ""},
      {"ADAUGARE COMANDA", {Right, Right, Enter, Enter, Esc, Esc, Esc, Esc}, ""},
      {"ADAUGARE COMANDA", {Right, Right, Enter, Down, Enter, Esc, Esc, Esc, Esc}, ""},
      {"STERGERE COMANDA", {Right, Right, Right, Enter}, "N"},
  };
  keepScreens = true;
  for (const Case& c : cases) {
    screens.clear();
    for (int k : c.keys) keys({k});
    type(c.typed);
    if (!c.typed.empty()) keys({Enter, Esc});
    run();
    bool whole = false;
    for (const std::string& sc : screens) {
      std::vector<std::string> rows;
      std::istringstream in(sc);
      for (std::string r; std::getline(in, r);) rows.push_back(r);
      if (rows.size() < 14 || rows[3].find(c.title) == std::string::npos) continue;
      whole = rows[5].substr(6, 4) == "Cod:";
      for (int r = 2; r <= 13; ++r)
        for (char ch : rows[static_cast<std::size_t>(r)].substr(5, 65))
          if (ch == '\xC2' || ch == '\xC1' || ch == '\xC5') whole = false;  // the bar's tees
      if (whole) break;
    }
    EXPECT_TRUE(whole) << c.title << "\n" << (screens.empty() ? "" : screens.front());
  }
}

TEST_F(CommandBrowserItems, CopyAndImportAddNewCommands) {
  std::string file = root + "nou.prgh";
  std::ofstream(file, std::ios::binary) << "COD  =IMP\r\nAPLIC=IQ\r\nCMD  =\r\nW := 1\r\n";
  // Adaugare > Copiere: the copy of ABC under a new code; Import: IMP with
  // the unknown letter Q dropped.
  keys({Right, Right, Enter, Down, Enter, CtrlY});
  type("ABD");
  keys({Enter});
  formEnters();
  keys({ctrl('W'), Down, Enter, CtrlY});
  type(file);
  keys({Enter, Enter});
  formEnters();
  keys({ctrl('W'), Esc, Esc});
  run();
  ASSERT_EQ(gcmd()->lastRec(), 5u);
  EXPECT_EQ(field(4, "COD"), "ABD");
  EXPECT_EQ(field(4, "NUME"), "Numerotare");
  EXPECT_EQ(field(4, "CMD"), "OLD\r\n");
  EXPECT_EQ(field(5, "COD"), "IMP");
  EXPECT_EQ(field(5, "APLIC"), "I");
  EXPECT_EQ(field(5, "CMD"), "W := 1\r\n");
  EXPECT_FALSE(gcmd()->goTo(5).ok() && gcmd()->deleted());
}

TEST_F(CommandBrowserItems, DeleteAsksAndWritesItsLogRecords) {
  browse({Right, Right, Right, Enter}, "D", {Enter, Esc});
  EXPECT_TRUE(gcmd()->goTo(1).ok() && gcmd()->deleted());
  auto records = logRecords();
  // One record, opened before the delete and closed after it.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(0, 2), "S>");
  // Answering "N" leaves the command.
  browse({Right, Right, Right, Down, Enter}, "N", {Enter, Esc});
  EXPECT_FALSE(gcmd()->goTo(2).ok() && gcmd()->deleted());
}

TEST_F(CommandBrowserItems, ExportWritesTheTextFormOfTheCurrentCommand) {
  browse({Right, Right, Right, Right, Enter, Enter, Esc});
  CommandFields f;
  f.cod = "ABC";
  f.nume = "Numerotare";
  f.aplic = "I";
  f.cmd = "OLD\r\n";
  EXPECT_EQ(table::testing::readFile(root + "ABC.PRGH"), formatCommandText(f.padded()));
}

TEST_F(CommandBrowserItems, ListingPrintsTheLiveCommandsInABox) {
  output::OutputHost host;
  std::vector<std::string> listed;
  host.station = "07";
  host.context.listDir = root;
  host.context.station = "07";
  host.tables = [] {
    output::DialogTables d;
    output::PrinterType p;
    p.code = "LASER";
    p.used = "U1";
    p.s10cpi = "1B,50";
    p.s17cpi = "0F";  // the listing is 118 wide: condensed
    d.printers.push_back(p);
    output::PaperType a4;
    a4.code = "A4";
    a4.used = "U1";
    a4.width = 80;
    a4.len = 70;
    d.papers.push_back(a4);
    return std::optional<output::DialogTables>(d);
  };
  host.view = [&](const std::string& f, const std::string&, int, int) { listed.push_back(f); };
  commandListHooks(rt).host = [&] { return host; };
  browse({Right, Right, Right, Right, Right, Enter, CtrlY}, "ECRAN", {Enter, Esc});
  ASSERT_EQ(listed.size(), 1u);
  std::string text = table::testing::readFile(listed[0]);
  if (std::getenv("QV_DEBUG_SCREEN")) std::fprintf(stderr, "%s", text.c_str());
  EXPECT_NE(text.find("\xB3"
                      "ABC   \xB3"
                      "Numerotare"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\xB3"
                      "Prima explicatie"),
            std::string::npos);
  EXPECT_NE(text.find("\xB3"
                      "A patra"),
            std::string::npos);
  EXPECT_NE(text.find("Explicatii"), std::string::npos);
  EXPECT_NE(text.find('\xD9'), std::string::npos);  // the box is closed
  EXPECT_EQ(text.find("DEL"), std::string::npos);   // deleted commands are not listed
  // Each explanation on its own line, under the one before.
  std::size_t first = text.find("Prima explicatie"), fourth = text.find("A patra");
  EXPECT_EQ(std::count(text.begin() + static_cast<long>(first),
                       text.begin() + static_cast<long>(fourth), '\n'),
            3);
  // "Listare selectiva" lists what the browse's filter lets through: "X"
  // typed under " Cod  " leaves XYZ alone.
  keys({'X', Right, Right, Right, Right, Right, Enter, CtrlY});
  type("ECRAN");
  keys({Enter, Esc});
  run();
  ASSERT_EQ(listed.size(), 2u);
  std::string filtered = table::testing::readFile(listed[1]);
  EXPECT_EQ(filtered.find("ABC"), std::string::npos);
  EXPECT_NE(filtered.find("XYZ"), std::string::npos);
  listed.pop_back();
  // GCMD_PRINT from a formula lists the same.
  vb->push(term::Event{CtrlY});
  for (char c : std::string("ECRAN")) vb->push(term::Event{static_cast<unsigned char>(c)});
  vb->push(term::Event{Enter});
  EXPECT_TRUE(rt.eval("GCMD_PRINT()").logical());
  EXPECT_EQ(listed.size(), 2u);
  // A selective listing walks only the commands it is given (the browse's view).
  keys({CtrlY});
  type("ECRAN");
  keys({Enter});
  CommandWalk onlyXyz = [this](bool first) { return first && gcmd()->goTo(2).ok(); };
  EXPECT_TRUE(listCommands(rt, *tk, *gcmd(), onlyXyz));
  ASSERT_EQ(listed.size(), 3u);
  text = table::testing::readFile(listed[2]);
  EXPECT_EQ(text.find("ABC"), std::string::npos);
  EXPECT_NE(text.find("XYZ"), std::string::npos);
}

TEST_F(CommandBrowserItems, FunctionKeysOfTheFormPickApplicationsAndShowTheHelpFile) {
  std::vector<std::string> picked;
  rt.registry().add(
      "HLP_APL",
      +[](Runtime& r, Args& a) {
        r.setVar("PICKED_AT", Value::chr(a[3].str()));
        return Value::chr("U");
      },
      0, 5);
  rt.clearCache();
  // Modificare > Cu editor intern: Enter to "Aplicatii", F1; Ctrl-W; F1 in the memo.
  keys({Right, Enter, Down, Enter, Enter, F1, Enter, Enter, Enter, Enter, Enter, Enter});
  keys({F1, Esc, Esc, Esc});
  run();
  EXPECT_EQ(rt.getVar("PICKED_AT").str(), "I");
  ASSERT_EQ(viewed.size(), 1u);
  EXPECT_EQ(viewed[0], root + "GCMD.HLP");
  EXPECT_EQ(field(1, "NB_UPD"), "1");  // Esc in the memo: nothing saved

  // A command that already names an unknown application says so at once.
  gcmd()->goTo(1);
  ASSERT_TRUE(gcmd()->lockRecord(1).ok());
  ASSERT_TRUE(gcmd()->put(gcmd()->fieldPos("APLIC"), Value::chr("IQ")).ok());
  ASSERT_TRUE(gcmd()->commit(true).ok());
  (void)gcmd()->unlockRecord(1);
  keepScreens = true;
  keys({Right, Enter, Down, Enter, Esc, Esc, Esc, Esc});
  run();
  EXPECT_TRUE(seen("Aplicatie INEXISTENTA !"));
}

TEST_F(CommandBrowserItems, OpGcmdStartsOnTheCommandOfTheSettingsFile) {
  EditorSettings s;
  s.applCode = "I";
  s.commandCode = "XYZ";
  ASSERT_TRUE(writeEditorSettings(Env::posix(), root + "GCMD_07.INI", s));
  t.reset();
  for (int k : {Enter, Esc, Esc}) vb->push(term::Event{k});
  EXPECT_TRUE(opGcmd(rt));
  EXPECT_EQ(rt.getVar("GCMD_COD").str(), "XYZ   ");
  EXPECT_EQ(rt.getVar("GCMD_EXPL4").str().substr(0, 7), "A patra");
  // Another application's settings start on the first command.
  s.applCode = "U";
  ASSERT_TRUE(writeEditorSettings(Env::posix(), root + "GCMD_07.INI", s));
  for (int k : {Enter, Esc, Esc}) vb->push(term::Event{k});
  EXPECT_TRUE(opGcmd(rt));
  EXPECT_EQ(rt.getVar("GCMD_COD").str(), "ABC   ");
  // With an operation: the view of the settings' command, without the browser.
  s.applCode = "I";
  ASSERT_TRUE(writeEditorSettings(Env::posix(), root + "GCMD_07.INI", s));
  keys({Enter});
  waits = 0;
  EXPECT_TRUE(rt.eval("OP_GCMD('V')").logical());
  EXPECT_EQ(rt.getVar("GCMD_COD").str(), "XYZ   ");
  EXPECT_EQ(vb->scriptLeft(), 0u);
  EXPECT_FALSE(opGcmd(rt, "Q"));
}

// Every path to the command store asks the developer password first, as
// the developer tools do: without it nothing is shown, added or changed.
TEST_F(CommandBrowserItems, EveryPathToTheStoreAsksTheDeveloperPassword) {
  DevToolsState& s = devToolsState(rt);
  DevToolsHooks& h = devToolsHooks(rt);
  s.state = 0;
  int asked = 0;
  std::optional<std::string> typed;  // Esc
  h.askPassword = [&] {
    ++asked;
    return typed;
  };
  h.secret = [] { return std::optional<std::string>("cheie"); };
  h.yearMonth = [] { return std::pair<int, int>(2026, 12); };
  h.logFailure = [](const std::string&) {};
  h.message = [](const std::string&) {};
  h.beep = [] {};
  std::uint32_t records = gcmd()->lastRec();
  const char* paths[] = {"OP_GCMD()",           "OP_GCMD('A')",       "OP_GCMD('E')",
                         "GCMD_ADD('Copiere')", "GCMD_ADD('Import')", "GCMD_EDIT('Import')",
                         "GCMD_DELETE()",       "GCMD_EXP()",         "GCMD_PRINT()",
                         "GCMD_VIEW()",         "GCMD_GETS('E')",     "VAL_CODINFIS(1)"};
  for (const char* f : paths) EXPECT_FALSE(rt.eval(f, Reach::Script).logical()) << f;
  EXPECT_EQ(asked, static_cast<int>(std::size(paths)));
  EXPECT_EQ(gcmd()->lastRec(), records);
  // Three wrong passwords lock the store for the rest of the run: no more prompts.
  typed = "D07aXXXX";
  EXPECT_FALSE(opGcmd(rt));
  EXPECT_EQ(s.state, 9);
  asked = 0;
  EXPECT_FALSE(rt.eval("GCMD_ADD('Copiere')", Reach::Script).logical());
  EXPECT_EQ(asked, 0);
  // The right password opens it.
  s = DevToolsState{};
  typed = devPasswordFor("D07a", "cheie", 2026, 12);
  EXPECT_TRUE(rt.eval("VAL_CODINFIS(1)", Reach::Script).logical());
  EXPECT_EQ(s.state, 2);
}

TEST_F(CommandBrowserItems, EditorFunctionsFromFormulas) {
  EditorSettings s{"notepad", "/date", "I", "ABC"};
  ASSERT_TRUE(writeEditorSettings(Env::posix(), root + "GCMD_07.INI", s));
  Value read = rt.eval("READ_SEDITORE()");
  ASSERT_TRUE(read.isArray());
  EXPECT_EQ(read.arrayRef()->items[0].str(), "notepad");
  EXPECT_EQ(read.arrayRef()->items[3].str(), "ABC");
  EXPECT_FALSE(rt.eval("GCMD_EDIT('Q')", Reach::Script).logical());
  // VAL_CODINFIS over the buffer: ABC for "I" clashes with the open ABC of
  // record 1 unless that record is the one edited.
  CommandFields f;
  f.cod = "ABC";
  f.aplic = "IU";
  setCommandBuffer(rt, f.padded(), 1);
  EXPECT_FALSE(rt.eval("VAL_CODINFIS()").logical());
  EXPECT_TRUE(rt.eval("VAL_CODINFIS(1)").logical());
  f.aplic = "U";
  setCommandBuffer(rt, f.padded(), 1);
  EXPECT_TRUE(rt.eval("VAL_CODINFIS()").logical());
  EditMode m;
  EXPECT_TRUE(editModeOf("Cu editor extern", &m) && m == EditMode::External);
  EXPECT_TRUE(editModeOf("d", &m) && m == EditMode::OpenClose);
  AddMode a;
  EXPECT_TRUE(addModeOf("Import", &a) && a == AddMode::Import);
  EXPECT_FALSE(addModeOf("X", &a));
}

}  // namespace
}  // namespace qv::scripts
