// The recorder headless with scripted keys on a demo database that
// catalogues `demo`: the Part's edge cases (Ctrl-Del on the first and on the
// only screen, a save without changes), the text window typed and pasted,
// Alt-F with Tab and Enter, Alt-Ins from the buffer, a wrong layout ending
// the start with exit level 1.
#include "programs/windows/recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "core/core_state.h"
#include "core/register_core.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "core/schema_screens.h"
#include "core/startup.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "platform/term/keys_editing.h"
#include "platform/term/virtual_backend.h"
#include "programs/startup/colour_table.h"
#include "programs/startup/testing/headless_run.h"
#include "programs/windows/register_recorder.h"
#include "ui/bindings/register_ui.h"
#include "ui/toolkit/core_hooks.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::windows {
namespace {

using operations::headless::DemoDatabaseTest;
using operations::headless::Ended;
using operations::headless::ScreenLog;

// A screen of one letter everywhere, in grey.
ScreenImage filled(char c) {
  // Cursor row, column and shape are all 1; the tests compare only the cells.
  ScreenImage s{1, 1, 1, std::string()};
  for (std::size_t i = 0; i < kImageBytes / 2; ++i) s.cells += std::string{c, '\x07'};
  return s;
}

class RecorderRun : public DemoDatabaseTest {
 protected:
  RecorderRun() : DemoDatabaseTest("rec") {}
  // The screens `demo` starts with.
  void preload(const std::vector<ScreenImage>& screens) {
    // Writes through the same store class the recorder uses, before any runtime exists, so the
    // recorder later finds the screens on disk in this order.
    DemoStore s(Env::posix(), dir + "/DEMO.DBF", dir + "/TMP");
    ASSERT_EQ(s.open(1), DemoStore::Opened::Ok);
    for (const ScreenImage& i : screens) ASSERT_TRUE(s.insertAfter(s.size(), i));
    ASSERT_EQ(s.save(1), DemoStore::Saved::Ok);
  }
  // The core started, then the recorder opened and run with the keys.
  void run(std::initializer_list<int> keys, const std::function<void(Recorder&)>& check = {}) {
    // Builds a recorder directly instead of registering H_DEMOSCREEN, so the test opens, runs and
    // closes it itself.
    Runtime rt;
    registerCoreFunctions(rt.registry());
    registerRecordFunctions(rt.registry());
    ui::registerUiFunctions(rt.registry());
    // The terminal owns the backend through the unique_ptr below; this raw pointer is kept only to
    // feed keys and must not be deleted.
    auto* vb = new ScreenLog(&shown);
    ui::Toolkit& tk =
        ui::attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk.setColourTable(&colours);
    ui::installCoreUiHooks(rt, tk);
    CoreState& cs = coreState(rt);
    cs.console = [](const std::string&) {};
    // Throwing turns an end of the program into an exception, so an unexpected h_End fails the
    // test instead of stopping the whole test process.
    cs.endHook = [](int level) { throw Ended{level, ""}; };
    rt.declarePublic("H_APPLCODE", Value::chr("M"));
    BeginRequest br;
    br.dataPath = dir;
    br.splash = false;
    h_Begin(rt, br);
    Recorder r(rt, tk);
    ASSERT_TRUE(r.open(Value()));
    // Queued only after the start and the open, so neither of them can use up keys meant for the
    // loop. The keys must end with Esc, the only one that leaves it.
    vb->keys(keys);
    r.run();
    // Checked before close(), which drops the store and would make screens() return 0. A script
    // that leaves unsaved changes would bring close() to its question with the keys already used
    // up.
    if (check) check(r);
    r.close();
  }
  std::vector<ScreenImage> saved() {
    DemoStore s(Env::posix(), dir + "/DEMO.DBF", dir + "/TMP");
    std::vector<ScreenImage> out;
    if (s.open(7) != DemoStore::Opened::Ok) return out;
    // Screens are numbered from 1, so saved()[0] is screen 1.
    for (std::size_t i = 1; i <= s.size(); ++i) out.push_back(s.screen(i));
    return out;
  }
  std::string shown;
  operations::DbfColourTable colours{Env::posix()};
};

TEST_F(RecorderRun, CtrlDelOnTheOnlyScreenEmptiesTheList) {
  preload({filled('a')});
  // Erasing screen 1 leaves pos_ at 1 with no screens, and the next display sets it to 0 and tells
  // that the list is empty. Alt-W then saves a list of none, which clears modified_ and reports
  // the count as "   0".
  run({key::CtrlDel, key::alt('W'), key::Esc}, [](Recorder& r) {
    EXPECT_EQ(r.screens(), 0u);
    EXPECT_FALSE(r.modified());
  });
  EXPECT_NE(shown.find(kDemoEmpty), std::string::npos);
  EXPECT_NE(shown.find("   0 ecrane au fost salvate."), std::string::npos);
  EXPECT_TRUE(saved().empty());
}

TEST_F(RecorderRun, CtrlDelOnTheFirstStaysOnTheNewFirstAndAltInsPutsItBack) {
  preload({filled('a'), filled('b'), filled('c')});
  // The recorder opens on screen 3, and Ctrl-Home goes to 1. Ctrl-Delete takes a into the buffer
  // and stays at 1, now b; Alt-Insert puts a behind it. That gives b, a, c with position 2, which
  // the save keeps.
  run({key::CtrlHome, key::CtrlDel, key::AltIns, key::alt('W'), key::Esc}, [](Recorder& r) {
    EXPECT_EQ(r.position(), 2u);
    EXPECT_EQ(r.screens(), 3u);
  });
  std::vector<ScreenImage> s = saved();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].cells, filled('b').cells);
  EXPECT_EQ(s[1].cells, filled('a').cells);
  EXPECT_EQ(s[2].cells, filled('c').cells);
}

TEST_F(RecorderRun, SaveWithoutChangesRewritesAndCounts) {
  preload({filled('a'), filled('b')});
  // Nothing is modified, yet Alt-W still writes and counts both screens, and the farewell is the
  // one for saved changes.
  run({key::alt('W'), key::Esc});
  EXPECT_NE(shown.find("   2 ecrane au fost salvate."), std::string::npos);
  EXPECT_NE(shown.find("Iesire din qSCRIVA cu modificari salvate..."), std::string::npos);
  EXPECT_EQ(saved().size(), 2u);
}

TEST_F(RecorderRun, TypedTextWindowIsPastedAndSaved) {
  preload({filled('a')});
  // Alt-T opens the window, which takes the letters; Alt-L stores the display with the window
  // drawn on it, and Alt-W writes it to disk.
  run({key::alt('T'), 'S', 'a', 'l', 'u', 't', key::alt('L'), key::alt('W'), key::Esc});
  std::vector<ScreenImage> s = saved();
  ASSERT_EQ(s.size(), 1u);
  std::vector<Rect> boxes = findBoxes(s[0].cells);
  ASSERT_EQ(boxes.size(), 1u);
  // The rectangle a new TextWindow starts with, as no key here moved or resized it.
  EXPECT_EQ(boxes[0], (Rect{17, 3, 22, 76}));
  EXPECT_EQ(boxText(s[0].cells, boxes[0]).front(), "Salut");
}

TEST_F(RecorderRun, AltFTakesTheChosenBoxText) {
  ScreenImage screen = filled(' ');
  TextWindow a, b;
  a.box = {2, 5, 6, 30};
  a.lines = {"first"};
  b.box = {10, 40, 13, 70};
  // Box b has inner rows 11 and 12, just enough for its two lines; the leading blanks of the
  // second must survive the reading.
  b.lines = {"second", "  end"};
  a.draw(screen.cells);
  b.draw(screen.cells);
  preload({screen});
  // Boxes are listed from the top down, so a is offered first and one Tab reaches b.
  run({key::alt('F'), key::Tab, key::Enter, key::Esc}, [&b](Recorder& r) {
    EXPECT_TRUE(r.textShown());
    EXPECT_EQ(r.textWindow().box, b.box);
    EXPECT_EQ(r.textWindow().lines, (std::vector<std::string>{"second", "  end"}));
  });
  EXPECT_NE(shown.find("Tab=urmator"), std::string::npos);
}

TEST_F(RecorderRun, UnknownKeyTellsHelpAndHelpPagesShow) {
  preload({filled('a')});
  // F2 has no use in the recorder and brings the hint. F1 opens the page, which swallows the x as
  // its closing key, so only Esc reaches the loop again.
  run({key::F2, key::F1, 'x', key::Esc});
  EXPECT_NE(shown.find("Shift F1, F1 - ajutor"), std::string::npos);
  EXPECT_NE(shown.find("H E L P"), std::string::npos);
  EXPECT_NE(shown.find("Apasati orice tasta pentru continuare..."), std::string::npos);
}

// A `demo` the start cannot use ends the program with level 0 and its
// message: a wrong layout, or a file that is no table at all.
TEST_F(RecorderRun, AnUnusableDemoEndsTheStartWithLevelZero) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* message;
  } cases[] = {
      {"a fifth field",
       [&] {
         // The layout error is met inside Recorder::open, which ends the program itself; the file
         // that is no table makes open return false, and H_DEMOSCREEN ends the program with its
         // own message.
         table::Structure five = demoStructure();
         five.push_back(table::FieldDesc{"OBS", 'C', 10, 0, 0});
         ASSERT_TRUE(table::Table::create(Env::posix(), dir + "/DEMO.DBF", five).ok());
       },
       "Structura fisierului demo"},
      {"not a table",
       [&] { ASSERT_TRUE(writeWholeFile(Env::posix(), dir + "/DEMO.DBF", "nu e tabel").ok()); },
       "qSCRIVA nu s-a initializat"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir + "/DEMO.DBF");
    c.make();
    // Cleared for each case, so that the message of the one before cannot satisfy this one.
    shown.clear();
    Runtime rt;
    registerCoreFunctions(rt.registry());
    registerRecordFunctions(rt.registry());
    ui::registerUiFunctions(rt.registry());
    auto* vb = new ScreenLog(&shown);
    ui::Toolkit& tk =
        ui::attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk.setColourTable(&colours);
    ui::installCoreUiHooks(rt, tk);
    // Needed before h_Begin, as the start reaches the recorder by the name H_DEMOSCREEN.
    registerRecorderFunctions(rt, tk);
    CoreState& cs = coreState(rt);
    std::string console;
    cs.console = [&console](const std::string& l) { console += l + "\n"; };
    cs.endHook = [&](int level) { throw Ended{level, ""}; };
    // Queued before the start this time, because the end is expected within h_Begin and anything
    // that waits for a key there must find one.
    vb->keys({key::Enter, key::Enter});
    rt.declarePublic("H_APPLCODE", Value::chr("M"));
    BeginRequest br;
    br.dataPath = dir;
    br.splash = false;
    // Stays -1 if the start does not end the program, so the check for level 0 fails then too.
    int level = -1;
    try {
      h_Begin(rt, br);
    } catch (const Ended& e) {
      level = e.level;
    }
    EXPECT_EQ(level, 0) << c.what;
    EXPECT_NE((shown + console).find(c.message), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace qv::windows
