// The external editor: the settings file, the program started for each kind
// of system, a real helper program editing the work file, and a work file
// that disappears during the edit.
#include "scripts/devtools/editor.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/core_state.h"
#include "platform/table/test_util.h"

namespace qv::scripts {
namespace {

namespace fs = std::filesystem;

// Checks the settings file, the launch plan and the edit through a work file in a fresh directory
// per test. SetUp makes a directory there the run's "tmp" entry, fixes the workstation to 07, so
// that file names are known in advance, and collects messages in `said`. Programs and the agent
// are replaced by hooks or lambdas, except in the helper test, which runs a real shell script.
// TearDown clears STATION and H_OS, since the environment outlives a test, and deletes the
// directory.
struct EditorFixture : ::testing::Test {
  void SetUp() override {
    char tmpl[] = "/tmp/qv_editorXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    // A directory name no shell would take as one word.
    tmp = root + "/tmp dir; touch HACKED/";
    fs::create_directories(tmp);
    CatalogueEntry e;
    e.alias = "tmp";
    e.dir = tmp;
    coreState(rt).registry.push_back(e);
    // Slots count from 1, so slot 1 names the entry just pushed at index 0.
    setSlot(rt, "tmp", 1);
    ::setenv("STATION", "07", 1);
    editorHooks(rt).message = [this](const std::string& m) { said.push_back(m); };
  }
  void TearDown() override {
    ::unsetenv("STATION");
    ::unsetenv("H_OS");
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  Runtime rt;
  std::string root, tmp;
  std::vector<std::string> said;
};

TEST_F(EditorFixture, SettingsFileKeysAreReadInAnyCase) {
  std::string file = editorSettingsFile(rt);
  EXPECT_EQ(file, tmp + "GCMD_07.INI");
  // The empty command code must not produce a CodGcmd line.
  EXPECT_TRUE(writeEditorSettings(Env::posix(), file, {"notepad++", "/date/", "I", ""}));
  EXPECT_EQ(table::testing::readFile(file),
            "// Setari + stare editare Comenzi/utilitare\r\neditor=notepad++\r\nBD=/date/\r\n"
            "CodAplicatie=I\r\n");
  // The second text covers what a hand-edited file may hold: a comment, keys in other cases,
  // blanks round '=', a second '=' in a value and a bare LF ending.
  std::ofstream(file, std::ios::binary) << "// x\r\nEDITOR=notepad\r\ncodgcmd = ABC\r\nBD=x=y\n";
  EditorSettings s = readEditorSettings(Env::posix(), file);
  EXPECT_EQ(s.editor, "notepad");
  EXPECT_EQ(s.commandCode, "ABC");
  EXPECT_EQ(s.dataPath, "x=y");
  EXPECT_EQ(editorSetting(s, "CODGCMD"), "ABC");
  EXPECT_EQ(readEditorSettings(Env::posix(), tmp + "none.ini").editor, "");
}

TEST_F(EditorFixture, ProgramForEachKindOfSystem) {
  using V = std::vector<std::string>;
  EditorPlace p;
  p.dataPath = "/d/";
  p.applCode = "I";
  p.file = "/t/GENCMD07.PRGH";
  p.windowsFile = "Q:\\t\\GENCMD07.PRGH";
  struct Case {
    std::string os, helper, editor;
    bool help;
    EditorLaunch::Kind kind;
    V argv;
    std::string agent;
  };
  // The first two rows differ only in the system: the helper gets the Windows path on LINUX but
  // not on WINDOWS_NT. The last row asks for help, so LINUX opens the viewer where the fifth row
  // gave gedit.
  const Case cases[] = {
      {"LINUX", "/w/QOSK2CED.BAT", "", false, EditorLaunch::Kind::Local,
       V{"/w/QOSK2CED.BAT", "/d/", "I", "/t/GENCMD07.PRGH", "Q:\\t\\GENCMD07.PRGH"}, ""},
      {"WINDOWS_NT", "/w/QOSK2CED.BAT", "", false, EditorLaunch::Kind::Local,
       V{"/w/QOSK2CED.BAT", "/d/", "I", "/t/GENCMD07.PRGH"}, ""},
      {"LINUX_TS", "", "notepad++", false, EditorLaunch::Kind::Agent, V{},
       "START /WAIT notepad++.exe -nosession -multiInst \"Q:\\t\\GENCMD07.PRGH\""},
      {"LINUX_WP", "", "notepad", false, EditorLaunch::Kind::Agent, V{},
       "START /WAIT notepad.exe \"Q:\\t\\GENCMD07.PRGH\""},
      {"LINUX", "", "", false, EditorLaunch::Kind::Local, V{"gedit", "/t/GENCMD07.PRGH"}, ""},
      {"WINDOWS_NT", "", "notepad++", false, EditorLaunch::Kind::Local,
       V{"cmd", "/c", "START", "/WAIT", "notepad++.exe", "-nosession", "-multiInst",
         "/t/GENCMD07.PRGH"},
       ""},
      {"WINDOWS_NT", "", "notepad", false, EditorLaunch::Kind::Local,
       V{"cmd", "/c", "START", "/WAIT", "notepad.exe", "/t/GENCMD07.PRGH"}, ""},
      {"OS2", "", "", false, EditorLaunch::Kind::Local,
       V{"START", "/WAIT", "notepad.exe", "/t/GENCMD07.PRGH"}, ""},
      {"LINUX", "", "", true, EditorLaunch::Kind::Viewer, V{}, ""},
  };
  for (const Case& c : cases) {
    p.osKind = c.os;
    p.helper = c.helper;
    p.editor = c.editor;
    p.helpOnly = c.help;
    EditorLaunch l = planEditor(p);
    EXPECT_EQ(l.kind, c.kind) << c.os << c.helper;
    EXPECT_EQ(l.argv, c.argv) << c.os << c.helper;
    EXPECT_EQ(l.agentCommand, c.agent) << c.os;
  }
}

TEST_F(EditorFixture, HelperProgramEditsTheWorkFileAndTheTextComesBack) {
  // The helper of the installation, in the current directory: it appends a
  // line to the file it is given as its third argument.
  std::string cwd = fs::current_path();
  // cmdEd looks for the helper by its bare name, so the test has to run from the directory that
  // holds it.
  fs::current_path(root);
  {
    // The block ends the stream's life, so the script is complete before it is run.
    std::ofstream h("QOSK2CED.BAT");
    // The file receives \r\n as escapes, which the shell's printf turns into CR LF. "$3" is the
    // work file, after the data path and the application code.
    h << "#!/bin/sh\nprintf 'B := 2\\r\\n' >> \"$3\"\n";
  }
  ::chmod("QOSK2CED.BAT", 0755);
  ::setenv("H_OS", "LINUX", 1);
  std::string text = "A := 1\r\n";
  std::string work = editorWorkFile(rt);
  EXPECT_EQ(work, tmp + "GENCMD07.PRGH");
  bool ok = editThroughFile(
      rt, work, text, [&](const std::string& f) { return cmdEd(rt, "/date/", "I", f, "ABC"); });
  // Restored before the checks, and before TearDown deletes the directory the process would
  // otherwise stand in.
  fs::current_path(cwd);
  EXPECT_TRUE(ok);
  EXPECT_EQ(text, "A := 1\r\nB := 2\r\n");
  // HACKED would exist if a shell had split the path at its semicolon.
  EXPECT_FALSE(fs::exists(root + "/HACKED"));
  EditorSettings s = readEditorSettings(Env::posix(), editorSettingsFile(rt));
  EXPECT_EQ(s.dataPath, "/date/");
  EXPECT_EQ(s.applCode, "I");
  EXPECT_EQ(s.commandCode, "ABC");
  EXPECT_TRUE(said.empty());
}

TEST_F(EditorFixture, LostWorkFileKeepsTheOldText) {
  std::string text = "A := 1\r\n";
  std::string work = editorWorkFile(rt);
  // The edit itself reports success here; the missing file alone makes the result false.
  EXPECT_FALSE(editThroughFile(rt, work, text,
                               [](const std::string& f) { return std::remove(f.c_str()) == 0; }));
  EXPECT_EQ(text, "A := 1\r\n");
  EXPECT_EQ(said, std::vector<std::string>{kWorkFileUnread});
  // A work file that cannot be written: the editor never runs.
  said.clear();
  bool ran = false;
  EXPECT_FALSE(editThroughFile(rt, root + "/no/such/dir/W.PRGH", text,
                               [&](const std::string&) { return ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(said, std::vector<std::string>{kWorkFileUnwritten});
}

TEST_F(EditorFixture, EditorThatCannotStartIsReported) {
  ::setenv("H_OS", "LINUX", 1);
  std::vector<std::string> argv;
  editorHooks(rt).run = [&](const std::vector<std::string>& a) {
    argv = a;
    return -1;
  };
  // The semicolon and blanks must arrive inside one argument, as part of the file name.
  EXPECT_FALSE(cmdEd(rt, "/d/", "I", tmp + "x; rm -rf y", "ABC"));
  EXPECT_EQ(argv, (std::vector<std::string>{"gedit", tmp + "x; rm -rf y"}));
  EXPECT_EQ(said, std::vector<std::string>{std::string(kEditorNotStarted) + "gedit"});
}

TEST_F(EditorFixture, AgentEditorIsChosenOnceThenKept) {
  ::setenv("H_OS", "linux_ts", 1);
  int asked = 0;
  std::vector<std::string> commands;
  editorHooks(rt).chooseEditor = [&] {
    ++asked;
    return std::optional<std::string>("notepad++");
  };
  // The error text is set on both calls but the first returns true, so `said` ends up with one
  // message.
  editorHooks(rt).agent = [&](const std::string& c, std::string* error) {
    commands.push_back(c);
    *error = "qSONRI nu raspunde";
    return commands.size() == 1;
  };
  EXPECT_TRUE(cmdEd(rt, "/d/", "I", "/x/W.PRGH", "ABC"));
  EXPECT_FALSE(cmdEd(rt, "/d/", "I", "/x/W.PRGH", "ABC"));  // the agent's error is shown
  // The first call saved the choice, and the second read it from the settings file.
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(commands.size(), 2u);
  // Only the start is compared, since the quoted path depends on how h_StPath maps the file.
  EXPECT_EQ(commands[0].rfind("START /WAIT notepad++.exe -nosession -multiInst \"", 0), 0u);
  EXPECT_EQ(said, std::vector<std::string>{"qSONRI nu raspunde"});
  EXPECT_EQ(setEditor(rt, false), "notepad++");  // set: not asked again
  EXPECT_EQ(asked, 1);
  editorHooks(rt).chooseEditor = [] { return std::optional<std::string>("notepad"); };
  // With force the question is put again although an editor is set, and the new answer replaces
  // the saved one.
  EXPECT_EQ(setEditor(rt, true), "notepad");  // forced
  EXPECT_EQ(readEditorSettings(Env::posix(), editorSettingsFile(rt)).editor, "notepad");
}

}  // namespace
}  // namespace qv::scripts
