/*
 * Drives helpFormat with scripted keys in a temporary directory and checks what reaches the disk.
 * The blocks run in order on one file: the second creates it and the third relies on its text.
 * Each block has its own kit, so a key left unread does not pass to the next.
 */
#include "ui/viewer/formathelp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

using table::testing::TempDir;

struct MemoKit : TestKit {
  MemoKit() {
    tk.hooks().idle = [this](std::string_view) {
      // Stops a window that still waits after its script has run out, which would otherwise hang
      // the test.
      if (++waits > 2000) throw std::runtime_error("memo loop never ended");
    };
  }
  int waits = 0;
};

TEST(FormatHelp, MissingFileViewShowsNothingEditWritesItAnew) {
  TempDir d;
  std::string file = d.path + "/FORMAT.HLP";
  {
    MemoKit k;
    k.vb->push(term::Event{key::Esc});
    helpFormat(k.tk, d.path, 'V');
    EXPECT_EQ(k.vb->scriptLeft(), 1u);  // no window read a key
  }
  {
    MemoKit k;
    k.vb->type("A4 210x297");
    k.vb->push(term::Event{key::ctrl('W')});
    helpFormat(k.tk, d.path, 'E');
    // Compares just the ten typed characters, whatever may follow them in the file.
    EXPECT_EQ(table::testing::readFile(file).substr(0, 10), "A4 210x297");
  }
  {
    MemoKit k;  // abandoned: the text stays
    k.vb->type("xyz");
    k.vb->push(term::Event{key::Esc});
    k.vb->push(term::Event{'D'});
    k.vb->push(term::Event{key::Enter});
    helpFormat(k.tk, d.path, 'E');
    EXPECT_EQ(table::testing::readFile(file).substr(0, 10), "A4 210x297");
  }
  {
    MemoKit k;  // 'X' does nothing
    k.vb->push(term::Event{key::Esc});
    helpFormat(k.tk, d.path, 'X');
    EXPECT_EQ(k.vb->scriptLeft(), 1u);
  }
}

}  // namespace
}  // namespace qv::ui
