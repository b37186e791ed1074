/*
 * Drives the text viewer through a virtual terminal: scripted keys and clicks go in, and the
 * assertions read screen rows, cell colours and viewPos() back. Keys are queued before
 * runWindow(), which consumes them until one ends the viewer, so each script has to carry its own
 * ending key. What shows only while the viewer waits, such as a warning or a form, is caught from
 * the idle hook. Tests that call begWindow() can run the same window several times, each run going
 * on from the position the last one left.
 */
#include "ui/viewer/textview.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

// Owns a fresh directory for the test's files and deletes it with everything in it at the end.
struct ViewKit : TestKit {
  ViewKit() {
    char tmpl[] = "/tmp/qv_view_XXXXXX";
    dir = ::mkdtemp(tmpl);
    // A script that runs out of keys fails by exception instead of hanging. The count covers the
    // kit's whole life, and a test that installs its own idle hook replaces this limit.
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 20000) throw std::runtime_error("loop never ended");
    };
  }
  ~ViewKit() { std::filesystem::remove_all(dir); }
  std::string file(const char* name, int lines) {
    std::string p = dir + "/" + name;
    std::ofstream f(p, std::ios::binary);
    // Lines count from 1, so the text of a row names its line number. Binary mode keeps the CR LF
    // pairs exactly as written.
    for (int i = 1; i <= lines; ++i) f << "linia " << i << "\r\n";
    return p;
  }
  // A viewer over rows 1..23: framed and titled, its text in rows 4..22 from column 1.
  WindowRef viewer(const std::string& path, ViewSettings s = {}) {
    // Overrides the default of true, so callers cannot get a wrapping viewer from here.
    s.wrap = false;
    return newTextWindow(tk, "", 1, 0, 23, 79, std::string("Lista"), Value(), "file:" + path, s);
  }
  int beeps() const {
    int n = 0;
    // Counts the 150 Hz tones since the last clearTones(), so tests clear them before the key they
    // want to check.
    for (const auto& t : vb->tones()) n += t.hz == 150;
    return n;
  }
  // Runs the active viewer until the script ends it with Esc.
  void run(std::initializer_list<int> keys) {
    vb->keys(keys);
    vb->keys({key::Esc});
    tk.runWindow();
  }
  std::string dir;
  int waits = 0;
};

TEST(TextViewer, ReachesEndAndStartOfALargeFile) {
  ViewKit k;
  auto w = k.viewer(k.file("BIG.TXT", 100000));
  k.tk.begWindow(w);
  EXPECT_EQ(k.rowText(4).substr(1, 9), "linia 1  ");
  k.run({key::CtrlPgDn});
  auto p = viewPos(*w);
  EXPECT_EQ(p.firstLine, 100000 - 19 + 1);
  EXPECT_EQ(p.cursorLine, "linia 100000");
  EXPECT_EQ(k.rowText(22).substr(1, 13), "linia 100000 ");
  EXPECT_NE(k.rowText(2).find("Pag: 1516 Lin:   10 Col:   1"), std::string::npos) << k.rowText(2);
  k.vb->clearTones();
  k.run({key::Down, key::CtrlPgUp});
  EXPECT_EQ(k.beeps(), 1);  // Down at the end of the file
  p = viewPos(*w);
  EXPECT_EQ(p.firstLine, 1);
  EXPECT_EQ(p.cursorLine, "linia 1");
  EXPECT_EQ(k.rowText(4).substr(1, 9), "linia 1  ");
  k.tk.endWindow(w);
}

TEST(TextViewer, SlidesPagesAndColumns) {
  ViewKit k;
  auto w = k.viewer(k.file("A.TXT", 100));
  k.tk.begWindow(w);
  k.run({key::Down, key::Down});
  EXPECT_EQ(viewPos(*w).firstLine, 3);
  k.run({key::PgDn});
  EXPECT_EQ(viewPos(*w).firstLine, 21);
  k.run({key::PgUp, key::Up, key::Up});
  EXPECT_EQ(viewPos(*w).firstLine, 1);
  k.vb->clearTones();
  k.run({key::Up});  // at the top: the cursor was on row 0 already
  EXPECT_EQ(k.beeps(), 1);
  k.run({key::Right, key::Right});
  EXPECT_EQ(viewPos(*w).colOffset, 2);
  // An offset of 2 hides "li", so the row starts with the third letter.
  EXPECT_EQ(k.rowText(4).substr(1, 7), "nia 1  ");
  k.run({key::Home});
  EXPECT_EQ(viewPos(*w).colOffset, 0);
  k.tk.endWindow(w);
}

TEST(TextViewer, SearchIgnoresCaseAndHighlights) {
  ViewKit k;
  std::string p = k.dir + "/S.TXT";
  {
    std::ofstream f(p, std::ios::binary);
    for (int i = 1; i <= 500; ++i) f << (i == 300 ? "aici este ABC de gasit" : "nimic") << "\r\n";
  }
  auto w = k.viewer(p);
  k.tk.begWindow(w);
  k.vb->keys({key::ctrl('Q'), 'a', 'b', 'c', key::Enter});
  k.vb->keys({key::Esc});
  k.tk.runWindow();
  auto pos = viewPos(*w);
  EXPECT_EQ(pos.cursorLine, "aici este ABC de gasit");
  // The column counts from 0: "aici este " takes columns 0 to 9.
  EXPECT_EQ(pos.cursorCol, 10);
  k.tk.endWindow(w);
  // Not found: the warning, the view stays.
  auto w2 = k.viewer(p);
  k.tk.begWindow(w2);
  // The first Enter submits the search and the second answers the warning.
  k.vb->keys({key::ctrl('Q'), 'z', 'z', 'z', key::Enter, key::Enter});
  k.vb->keys({key::Esc});
  k.tk.runWindow();
  EXPECT_EQ(viewPos(*w2).firstLine, 1);
  k.tk.endWindow(w2);
}

// The title row: a long title stops short of the counters, which stand
// right-aligned in their widths; the search form waits with the message line
// cleared of "Asteptati !".
TEST(TextViewer, TitleCountersAndSearchMessageLine) {
  ViewKit k;
  std::string title(90, 'T');
  // The marker sits at characters 60 to 63 of the title, where the counters belong, so finding it
  // would mean the title ran into them.
  title.replace(60, 5, "/ de ");
  auto w = newTextWindow(k.tk, "", 1, 0, 23, 79, title, Value(), "file:" + k.file("A.TXT", 5),
                         ViewSettings{});
  k.tk.begWindow(w);
  std::string row = k.rowText(2);
  EXPECT_NE(row.find(" Pag:    1 Lin:    1 Col:   1"), std::string::npos) << row;
  EXPECT_EQ(row.find("/ de"), std::string::npos) << row;
  std::string bottomWhileSearching;
  k.tk.hooks().idle = [&](std::string_view s) {
    if (++k.waits > 20000) throw std::runtime_error("loop never ended");
    // Records the bottom row once, at the first wait with the form's "Text:" on a higher row. The
    // added brackets keep the record from being empty even for an empty row, so an empty string
    // means the form was never seen.
    if (s == "<" && k.rowText(k.term.maxRow()).find("Text:") == std::string::npos &&
        bottomWhileSearching.empty())
      for (int r = 0; r < k.term.maxRow(); ++r)
        if (k.rowText(r).find("Text:") != std::string::npos)
          bottomWhileSearching = "[" + k.rowText(k.term.maxRow()) + "]";
  };
  // One Esc leaves the search form, the other ends the viewer.
  k.vb->keys({key::ctrl('Q'), key::Esc, key::Esc});
  k.tk.runWindow();
  k.tk.endWindow(w);
  ASSERT_FALSE(bottomWhileSearching.empty());
  EXPECT_EQ(bottomWhileSearching.find("Asteptati"), std::string::npos) << bottomWhileSearching;
}

TEST(TextViewer, HighlightIsShownInSelectedColour) {
  ViewKit k;
  std::string p = k.dir + "/H.TXT";
  std::ofstream(p, std::ios::binary) << "one\r\nxx ABC yy\r\n";
  auto w = k.viewer(p);
  k.tk.begWindow(w);
  k.vb->keys({key::ctrl('Q'), 'a', 'b', 'c', key::Enter});
  k.vb->push({key::Esc}, 0);
  // The hit is drawn before the next key is read.
  k.tk.hooks().idle = [&](std::string_view s) {
    if (s == "<" && viewPos(*w).cursorCol == 3) {
      // The hit starts at column 3 of its line and text starts at screen column 1, hence cell 4.
      EXPECT_EQ(k.term.cell(4, 4).attr, k.tk.attrOf(kSelected));  // the hit keeps the cursor row
      EXPECT_EQ(k.term.cell(4, 1).attr, k.tk.attrOf(kNormal));
    }
  };
  k.tk.runWindow();
  k.tk.endWindow(w);
}

TEST(TextViewer, FreezesRowsAndColumns) {
  ViewKit k;
  auto w = k.viewer(k.file("F.TXT", 100));
  k.tk.begWindow(w);
  // The cursor first moves one row down and one column right, so Ctrl-Home freezes exactly one of
  // each.
  k.run({key::CtrlDown, key::CtrlRight, key::CtrlHome, key::PgDn});
  auto p = viewPos(*w);
  EXPECT_EQ(p.frozenRows, 1);
  EXPECT_EQ(p.frozenCols, 1);
  EXPECT_EQ(k.rowText(4).substr(1, 7), "linia 1");  // the frozen row stays
  EXPECT_EQ(k.term.cell(4, 1).attr, k.tk.attrOf(kLocked));
  EXPECT_GT(p.firstLine, 2);
  k.run({key::CtrlPgUp});
  EXPECT_EQ(viewPos(*w).firstLine, 2);
  k.run({key::CtrlHome});
  EXPECT_EQ(viewPos(*w).frozenRows, 0);
  k.tk.endWindow(w);
}

TEST(TextViewer, AnotherWorkstationRewritingTheFileRestartsTheView) {
  ViewKit k;
  std::string p = k.file("W.TXT", 100);
  auto w = k.viewer(p);
  k.tk.begWindow(w);
  k.run({key::PgDn});
  EXPECT_GT(viewPos(*w).firstLine, 1);
  pid_t pid = ::fork();
  if (pid == 0) {
    // The rewrite has to come from another process to count as another workstation's.
    bool ok = replaceFile(Env::posix(), p, "rescris\r\n").ok();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Waiting for the child's success ensures the new content is in place before the viewer gets its
  // next key.
  ASSERT_EQ(WEXITSTATUS(status), 0);
  bool warned = false;
  k.tk.hooks().idle = [&](std::string_view) {
    // Latched, because the warning is answered by Enter and need not be on screen once the run is
    // over.
    warned = warned || k.rowText(24).find("Modificari de alt utilizator !") != std::string::npos;
  };
  k.run({key::Down, key::Enter});
  EXPECT_TRUE(warned);
  EXPECT_EQ(viewPos(*w).firstLine, 1);
  EXPECT_EQ(viewPos(*w).cursorLine, "rescris");
  k.tk.endWindow(w);
}

TEST(TextViewer, ViewFileEndsWithEnterAndReportsMissingSource) {
  ViewKit k;
  std::string p = k.file("V.TXT", 3);
  k.vb->keys({key::Down, key::Enter});
  EXPECT_TRUE(viewFile(k.tk, p, "Fisier", 200, 66).logical());
  k.vb->keys({key::Enter, key::Esc});  // the error waits for a key
  EXPECT_FALSE(viewFile(k.tk, k.dir + "/NONE.TXT", "x", 80, 66).logical());
}

}  // namespace
}  // namespace qv::ui

namespace qv::ui {
namespace {

TEST(TextViewer, BottomButtonsStandForKeys) {
  ViewKit k;
  k.vb->setMouse(true);
  auto w = k.viewer(k.file("M.TXT", 1000));
  k.tk.begWindow(w);
  auto zone = [&](const char* id) {
    // Gives a screen position just inside the zone, or -1, -1 when there is no such zone, which
    // the assertion below stops before anything is clicked.
    for (const auto& z : *w->zones)
      if (z.id == id) return std::make_pair(z.bottom, z.left + 1);
    return std::make_pair(-1, -1);
  };
  auto end = zone("Z");
  ASSERT_GE(end.first, 0);
  k.vb->click(key::LeftDown, end.first, end.second);
  k.vb->click(key::LeftUp, end.first, end.second, 500);
  k.vb->push({key::Esc}, 500);
  k.tk.runWindow();
  EXPECT_EQ(viewPos(*w).cursorLine, "linia 1000");
  k.tk.endWindow(w);
}

// Alt-L lists the viewed file through the print hook; a file gone since it
// was shown is not listed and the viewer says so.
TEST(TextViewer, AltLListsTheFileUnlessItIsGone) {
  for (bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "gone" : "there");
    Runtime rt;
    // The terminal owns the backend; this plain pointer stays only to feed keys and must not be
    // deleted.
    auto* vb = new term::VirtualBackend(25, 80, false);
    Toolkit& tk =
        attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    // Serves only for its temporary directory and file; the viewer runs on the separate runtime
    // above, where the hooks are set.
    ViewKit k;
    std::string p = k.file("L.TXT", 3);
    std::vector<std::string> listed;
    setViewPrintHook(rt, [&listed](Toolkit&, const std::string& file, const std::string&, int) {
      listed.push_back(file);
    });
    setViewExternalHook(rt, {});
    bool said = false;
    tk.hooks().idle = [&](std::string_view) {
      // Runs at every wait; removing a file that is already gone is not an error.
      if (gone) std::filesystem::remove(p);
      said = said ||
             tk.term().cells().rowText(24).find("Eroare text de afisat !") != std::string::npos;
    };
    vb->keys({key::alt('L'), key::Enter, key::Esc});
    viewFile(tk, p, "Lista", 80, 66, std::string("L"));
    EXPECT_EQ(said, gone);
    EXPECT_EQ(listed, gone ? std::vector<std::string>{} : std::vector<std::string>{p});
  }
}

// On a screen of 84 columns and more the viewer's bottom row ends with a
// gap, then "Esc".
TEST(TextViewer, BottomButtonsEndWithAGapBeforeEsc) {
  // Uses the plain kit because the width has to be 90 columns, past the 84 where the gap appears.
  TestKit k(true, 25, 90);
  std::string dir = ::testing::TempDir();
  std::string p = dir + "/qv_view_gap.txt";
  std::ofstream(p, std::ios::binary) << "linia\r\n";
  auto w = newTextWindow(k.tk, "", 1, 0, 23, 89, std::string("Lista"), Value(), "file:" + p, {});
  k.tk.begWindow(w);
  EXPECT_NE(k.rowText(24).find(">|       Esc "), std::string::npos) << k.rowText(24);
  k.tk.endWindow(w);
  std::filesystem::remove(p);
}

}  // namespace
}  // namespace qv::ui
