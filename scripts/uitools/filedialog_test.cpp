// The external-file dialog on a headless screen: a file read whole, a name
// that is no file, the name remembered between calls, and F1 choosing the
// file in the chooser opened where the typed path points.
#include "scripts/uitools/filedialog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"

namespace qv::scripts {
namespace {

struct FileDialog : ::testing::Test {
  void type(const std::string& text, std::initializer_list<int> after) {
    kit.term.stuff(key::CtrlY);
    kit.term.stuffText(text);
    for (int k : after) kit.term.stuff(k);
  }
  table::testing::TempDir dir;
  ui::TestKit kit;
  Runtime rt;
};

TEST_F(FileDialog, ReadsTheChosenFileWhole) {
  std::string file = dir.file("import.txt");
  std::ofstream(file, std::ios::binary) << "L1\r\nL2\r\n";
  type(file, {key::Enter});
  auto text = readExternalFile(rt, kit.tk, {importTitle("PARTENERI "), std::nullopt, false});
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "L1\r\nL2\r\n");
  // Remembered: the next call ends on Enter with the same name.
  kit.term.stuff(key::Enter);
  EXPECT_EQ(readExternalFile(rt, kit.tk, {"", std::nullopt, true}), file);
  EXPECT_EQ(importTitle(""), kDefaultFileTitle);
  EXPECT_EQ(importTitle("STOC "), "IMPORT STOC DIN FISIER EXTERN");
}

TEST_F(FileDialog, NameThatIsNoFileKeepsTheFormOpen) {
  std::string file = dir.file("real.txt");
  std::ofstream(file, std::ios::binary) << "ok";
  // A missing file, then a directory: refused, the form stays; then a file.
  type(dir.file("none.txt"), {key::Enter});
  type(dir.path, {key::Enter});
  type(file, {key::Enter});
  EXPECT_EQ(readExternalFile(rt, kit.tk, {"", std::nullopt, false}), "ok");
  type(dir.file("none.txt"), {key::Enter, key::Esc});
  EXPECT_EQ(readExternalFile(rt, kit.tk, {"", std::nullopt, true}), std::nullopt);
}

TEST_F(FileDialog, ChooserOpensWhereThePathPoints) {
  std::string sub = dir.file("imp");
  ASSERT_EQ(::mkdir(sub.c_str(), 0775), 0);
  std::string file = sub + "/date.txt";
  std::ofstream(file, std::ios::binary) << "x";
  struct Case {
    std::string path, mask;
  } cases[] = {{sub, sub + "/"},
               {" " + file + " ", sub + "/"},
               {sub + "/*.txt", sub + "/*.txt"},
               {sub + "/nu.txt", sub + "/nu.txt"},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(pathChooserMask(Env::posix(), c.path), c.mask) << c.path;

  // F1 on the directory typed: the chooser lists "..", date.txt; the file
  // chosen is typed into the field and the dialog reads it.
  type(sub, {key::F1});
  kit.vb->keys({key::Down, key::Enter, key::Enter});
  EXPECT_EQ(readExternalFile(rt, kit.tk, {"", std::nullopt, true}), file);
}

}  // namespace
}  // namespace qv::scripts
