#include "ui/pickers/filemanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/core_state.h"
#include "core/files.h"
#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

namespace fs = std::filesystem;
using table::testing::TempDir;

void touch(const std::string& path, std::size_t bytes = 0) {
  std::ofstream(path) << std::string(bytes, 'x');
}

std::vector<std::string> names(const std::vector<FileEntry>& v) {
  std::vector<std::string> out;
  for (const auto& e : v) out.push_back(e.name);
  return out;
}

// The help line names the key each build takes beside Enter.
TEST(FileManager, HelpLineOfEachBuild) {
  EXPECT_STREQ(fileManHelp(false), "Shift F1-ajutor, Alt Enter sau Enter-acceptare, ESC-revenire");
  EXPECT_STREQ(fileManHelp(true), "Shift F1-ajutor, Ctrl Enter sau Enter-acceptare, ESC-revenire");
}

TEST(FileManager, AlignedNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"A.B", "A        B"},                // the dot at 2: 8 blanks
      {"FACTURI.DBF", "FACTURI  DBF"},      // extension from column 10
      {"README", "README"},                 // no dot: unchanged
      {".profile", ".profile"},             // leading dot: unchanged
      {"ABCDEFGHIJ.TXT", "ABCDEFGHIJTXT"},  // dot at 11: glued
      {"X.LONGEXT", "X        LON"},        // at most 3 after the dot
  };
  for (const auto& c : cases) EXPECT_EQ(alignExt(c.in), c.out) << c.in;
  // Sorting by the aligned form puts A.TXT before A-B.TXT.
  EXPECT_LT(alignExt("A.TXT"), alignExt("A-B.TXT"));
}

TEST(FileManager, EntriesListFoldersFirstAndMatchMasksWithoutCase) {
  TempDir d;
  fs::create_directory(d.file("zeta"));
  fs::create_directory(d.file("Alfa"));
  touch(d.file("A-B.TXT"), 3);
  touch(d.file("A.TXT"), 5);
  touch(d.file("FACTURI.DBF"));
  touch(d.file("note.dbf"));
  std::string dir = d.path + "/";
  EXPECT_EQ(names(readEntries(Env::posix(), dir, "*")),
            (std::vector<std::string>{"..", "Alfa", "zeta", "A.TXT", "A-B.TXT", "FACTURI.DBF",
                                      "note.dbf"}));
  // The mask narrows the files (upper-case table names too), never the folders.
  EXPECT_EQ(names(readEntries(Env::posix(), dir, "*.dbf")),
            (std::vector<std::string>{"..", "Alfa", "zeta", "FACTURI.DBF", "note.dbf"}));
  auto e = readEntries(Env::posix(), dir, "a.txt");
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[3].size, 5);
  EXPECT_FALSE(e[3].date.empty());
  EXPECT_EQ(e[3].time.size(), 8u);
  // At the root there is no "..".
  auto root = readEntries(Env::posix(), "/", "*");
  EXPECT_TRUE(root.empty() || root.front().name != "..");
}

TEST(FileManager, StartTitleAndNameCells) {
  TempDir d;
  fs::create_directory(d.file("sub"));
  std::string dir = d.path + "/";
  EXPECT_EQ(chooserStart(dir + "sub"), std::make_pair(dir + "sub/", std::string("*")));
  EXPECT_EQ(chooserStart(dir + "*.DBF"), std::make_pair(dir, std::string("*.dbf")));
  auto cur = chooserStart("");
  EXPECT_EQ(cur.second, "*");
  EXPECT_EQ(cur.first.back(), '/');
  EXPECT_EQ(chooserStart(dir + "a*b/c?d*|x"), cur);  // an invalid mask: current directory

  EXPECT_EQ(chooserTitle("/a/b/", "*.txt", 40), "/a/b/*.txt");
  EXPECT_EQ(chooserTitle("/srv/date/firma/arhiva/2024/", "*", 20), ".../arhiva/2024/*");
  EXPECT_EQ(nameCell("scurt.txt", 12), "scurt.txt");
  EXPECT_EQ(nameCell("un-nume-foarte-lung.txt", 12), "...-lung.txt");
}

struct ChooserKit : TestKit {
  explicit ChooserKit(bool mouse = false) : TestKit(mouse) {
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 2000) throw std::runtime_error("chooser loop never ended");
    };
  }
  void keys(std::initializer_list<int> codes) {
    for (int c : codes) vb->push(term::Event{c});
  }
  int waits = 0;
};

// Enter on a folder opens it; Enter on a file chooses it; Alt-Enter on a
// folder chooses the folder itself; Esc chooses nothing.
TEST(FileManager, ChooserWalksFoldersAndPicks) {
  TempDir d;
  fs::create_directory(d.file("sub"));
  touch(d.file("sub/DOC.TXT"));
  touch(d.file("ROOT.TXT"));
  std::string dir = d.path + "/";
  {
    ChooserKit k;  // rows: "..", sub, ROOT.TXT
    k.keys({key::Down, key::Enter, key::Down, key::Enter});
    EXPECT_EQ(fileMan(k.tk, 3, 2, 20, dir), dir + "sub/DOC.TXT");
  }
  {
    ChooserKit k;
    k.keys({key::Down, key::AltEnter});
    EXPECT_EQ(fileMan(k.tk, 3, 2, 20, dir), dir + "sub");
  }
  {
    ChooserKit k;
    k.keys({key::Enter, key::End, key::CtrlEnter});  // ".." then the last entry above
    std::string got = fileMan(k.tk, 3, 2, 20, dir + "sub");
    EXPECT_EQ(got, dir + "ROOT.TXT");
  }
  {
    ChooserKit k;
    k.keys({key::Down, key::Esc});
    EXPECT_EQ(fileMan(k.tk, 3, 2, 20, dir), "");
  }
}

// The left button held after a click in the rows: each mouse event below the
// rows moves the highlight one row down, until the button is released.
TEST(FileManager, HeldButtonBelowTheRowsMovesDown) {
  TempDir d;
  for (const char* f : {"F1.TXT", "F2.TXT", "F3.TXT", "F4.TXT"}) touch(d.file(f));
  std::string dir = d.path + "/";
  ChooserKit k(true);
  auto w = newFileMan(k.tk, "", 3, 2, 20, std::nullopt, Value::chr("*"), dir);
  k.tk.begWindow(w);
  MouseZone rows;
  for (const auto& z : *w->zones)
    if (z.id == "L") rows = z;
  ASSERT_GT(rows.bottom, rows.top);
  k.vb->click(key::LeftDown, rows.top, rows.left + 1);  // "..", the first row
  k.vb->click(key::MouseMove, rows.bottom + 1, rows.left + 1, 600);
  k.vb->click(key::MouseMove, rows.bottom + 1, rows.left + 1);
  k.vb->click(key::LeftUp, rows.bottom + 1, rows.left + 1);
  k.vb->click(key::MouseMove, rows.bottom + 1, rows.left + 1);  // released: stays
  k.keys({key::Enter});
  EXPECT_TRUE(fileManRun(k.tk, *w).logical());
  EXPECT_EQ(fileManChoice(*w), dir + "F2.TXT");
  EXPECT_EQ(fileManTitle(*w), dir + "*");
  // Slots 13 and 14 as formulas read them.
  const auto& in = w->kindInOut.arrayRef()->items;
  ASSERT_EQ(in.size(), 5u);
  EXPECT_EQ(in[2].num(), 5);  // "..", F1 .. F4
  EXPECT_EQ(in[3].str(), dir);
  EXPECT_EQ(in[4].str(), dir + "F2.TXT");
  const auto& state = w->kindState.arrayRef()->items;
  EXPECT_EQ(state[1].arrayRef()->items[2].arrayRef()->items[0].str(), "F2.TXT");
  EXPECT_EQ(state[2].str(), dir);
  k.tk.endWindow(w);
}

// Without a right column the chooser keeps to the screen wherever its left
// column lies; from column 2 it spans the screen as it always did.
TEST(FileManager, AChooserWithoutRightColumnStaysOnTheScreen) {
  TempDir d;
  touch(d.file("DOC.TXT"));
  struct Case {
    int left, right;
  };
  for (const Case c : {Case{2, 77}, Case{10, 77}, Case{40, 77}}) {
    ChooserKit k;
    auto w = newFileMan(k.tk, "", 3, c.left, 19, std::nullopt, Value::chr("*"), d.path + "/");
    k.tk.begWindow(w);
    EXPECT_EQ(w->right, c.right) << c.left;
    k.tk.endWindow(w);
  }
}

TEST(FileManager, DirectoryTableListsNewestFirstAndIsErased) {
  TempDir d;
  touch(d.file("old.txt"));
  touch(d.file("new.txt"), 7);
  touch(d.file("skip.log"));
  fs::last_write_time(d.file("old.txt"),
                      fs::last_write_time(d.file("new.txt")) - std::chrono::hours(48));
  Runtime rt;
  CoreState& s = coreState(rt);
  s.areas.select(s.adHocBase());
  std::string table = d.file("DIR12.DBF");
  ASSERT_TRUE(dirDbf(rt, 1, table));
  ASSERT_TRUE(dirDbf(rt, 2, d.file("*.TXT"), false, true, "",
                     [](const FileEntry& e) { return e.size >= 0; }));
  table::Table* t = s.areas.table();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->lastRec(), 2u);
  t->goTop();
  EXPECT_EQ(t->get(1).str().substr(0, 7), "new.txt");
  EXPECT_EQ(t->get(4).num(), 7);
  t->skip(1);
  EXPECT_EQ(t->get(1).str().substr(0, 7), "old.txt");
  EXPECT_TRUE(dirDbf(rt, 3, table));
  EXPECT_FALSE(fs::exists(table));
}

// The directory table keeps the name as written, in a directory of any case,
// while table file names are otherwise opened upper-cased.
TEST(FileManager, DirectoryTableKeepsTheNamesCase) {
  TempDir d;
  fs::create_directory(d.file("lower"));
  for (const std::string name : {"lower/dirt.dbf", "lower/Dir2.dbf", "DIR3.DBF"}) {
    Runtime rt;
    h_SetFileCase(rt, 2);
    CoreState& s = coreState(rt);
    s.areas.select(s.adHocBase());
    std::string table = d.file(name);
    EXPECT_TRUE(dirDbf(rt, 1, table)) << name;
    EXPECT_TRUE(fs::exists(table)) << name;
    EXPECT_NE(s.areas.table(), nullptr) << name;
    EXPECT_TRUE(dirDbf(rt, 3, table)) << name;
    EXPECT_FALSE(fs::exists(table)) << name;
  }
}

}  // namespace
}  // namespace qv::ui
