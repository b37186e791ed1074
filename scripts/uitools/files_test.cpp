// Removing a directory tree: what goes, what stays, and links that point out
// of the tree.
#include "scripts/uitools/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/core_state.h"
#include "core/interaction.h"
#include "platform/table/test_util.h"

namespace qv::scripts {
namespace {

namespace fs = std::filesystem;

// Runs deleteTree and programName on real files under a fresh temporary directory. Each test
// builds its tree with file(), calls the function, and asks exists() what is left. The runtime is
// new for each test, so a data directory, message hook or registry entry set in one does not reach
// the next. TearDown gives back the permissions a test took away before it clears the directory.
struct TreeFixture : ::testing::Test {
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qv_deltreeXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // The owner's rights are added back first, since a directory left at 0555 would keep its
    // entries from being removed. Errors go to ec, so a failed cleanup does not throw.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto& p : fs::recursive_directory_iterator(root, ec))
      fs::permissions(p.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
  void file(const std::string& rel, const std::string& text = "x") {
    fs::create_directories(fs::path(root + "/" + rel).parent_path());
    std::ofstream(root + "/" + rel) << text;
  }
  // symlink_status looks at the link itself, so a dangling link still counts as existing;
  // fs::exists on the path would follow it and answer false.
  bool exists(const std::string& rel) { return fs::exists(fs::symlink_status(root + "/" + rel)); }
  Runtime rt;
  std::string root;
};

// Keeps apart the two answers for "no tree here": a missing path is true, as the wanted state
// already holds, while a file or a blank path is false.
TEST_F(TreeFixture, AnswersForPathsThatAreNoTree) {
  file("plain.txt");
  EXPECT_TRUE(deleteTree(rt, root + "/missing"));  // nothing to remove
  EXPECT_FALSE(deleteTree(rt, root + "/plain.txt"));
  EXPECT_TRUE(exists("plain.txt"));
  EXPECT_FALSE(deleteTree(rt, ""));
  EXPECT_FALSE(deleteTree(rt, "   "));
  std::string climbing;  // above the root from wherever the run stands
  for (int i = 0; i < 64; ++i) climbing += "../";
  EXPECT_FALSE(deleteTree(rt, climbing + "tmp"));
}

// The trailing separator has to be cut before the walk, and the empty folder shows that a
// directory with no entries is removed like the others.
TEST_F(TreeFixture, RemovesNestedTreeWithTrailingSeparator) {
  file("t/a.txt");
  file("t/sub/b.txt");
  file("t/sub/deeper/c.txt");
  fs::create_directories(root + "/t/empty");
  EXPECT_TRUE(deleteTree(rt, root + "/t/"));
  EXPECT_FALSE(exists("t"));
}

// Covers a link to a directory, one to a file and one to nothing. Reading the text back shows that
// the target kept its content and not just its name.
TEST_F(TreeFixture, LinksAreRemovedWithoutTouchingTheirTargets) {
  file("outside/keep.txt", "precious");
  file("t/a.txt");
  fs::create_directory_symlink(root + "/outside", root + "/t/dirlink");
  fs::create_symlink(root + "/outside/keep.txt", root + "/t/filelink");
  fs::create_symlink(root + "/nowhere", root + "/t/dangling");
  EXPECT_TRUE(deleteTree(rt, root + "/t"));
  EXPECT_FALSE(exists("t"));
  EXPECT_TRUE(exists("outside/keep.txt"));
  std::ifstream in(root + "/outside/keep.txt");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "precious");
  // A link named as the tree itself is not a tree.
  fs::create_directory_symlink(root + "/outside", root + "/toplink");
  EXPECT_FALSE(deleteTree(rt, root + "/toplink"));
  EXPECT_TRUE(exists("outside/keep.txt"));
}

// The data directory, the folders above it and the root are refused with the
// message and nothing goes; a tree beside the data goes.
TEST_F(TreeFixture, TheDataDirectoryAndWhatHoldsItAreRefused) {
  file("db/FILES.DBF");
  file("other/a.txt");
  // The data directory is set with a final separator while most of the paths below have none, so
  // the comparison has to hold for both spellings.
  coreState(rt).dataDir = root + "/db/";
  std::vector<std::string> said;
  CoreUiHooks hooks;
  hooks.message = [&said](std::string_view m) { said.emplace_back(m); };
  setCoreUiHooks(rt, hooks);
  const struct {
    std::string path, folder;
  } refused[] = {{root + "/db", root + "/db"},
                 {root + "/db/", root + "/db"},
                 {root + "/other/../db", root + "/db"},
                 {root, root},
                 {"/", "/"}};
  for (const auto& c : refused) {
    // Emptied for each case, so that the comparison below demands exactly one message from this
    // call.
    said.clear();
    EXPECT_FALSE(deleteTree(rt, c.path)) << c.path;
    EXPECT_EQ(said,
              std::vector<std::string>{"X_DELTREE() -directorul contine baza de date: " + c.folder})
        << c.path;
    EXPECT_TRUE(exists("db/FILES.DBF")) << c.path;
  }
  // Accepted because the tree's path with its separator, ".../other/", is no prefix of ".../db/",
  // though both share the parent refused above.
  EXPECT_TRUE(deleteTree(rt, root + "/other"));
  EXPECT_FALSE(exists("other"));
  EXPECT_TRUE(exists("db/FILES.DBF"));
}

TEST_F(TreeFixture, FirstFailureStopsWithFalse) {
  // For root the 0555 below would not stop the removal, and the test would fail for a reason that
  // is not in deleteTree.
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
  fs::create_directories(root + "/t/locked/sub");
  ::chmod((root + "/t/locked").c_str(), 0555);  // its entries cannot be removed
  // The failure starts two levels down: "sub" cannot be taken out of "locked", and the false
  // passes up through each level of the walk.
  EXPECT_FALSE(deleteTree(rt, root + "/t"));
  EXPECT_TRUE(exists("t/locked/sub"));
}

// Builds a small application table, registers it by hand under "apl" as programName expects, and
// looks programs up by file name.
TEST_F(TreeFixture, ProgramNameFromTheApplicationTable) {
  using table::testing::fld;
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(
      table::Table::create(Env::posix(), root + "/APL.DBF",
                           {fld("CODE", 'C', 1), fld("NAME", 'C', 30), fld("EXE_FILE", 'C', 12)})
          .ok());
  ASSERT_TRUE(table::Table::open(Env::posix(), root + "/APL.DBF", {}, nullptr, &t).ok());
  // Only the third record fits "qbrani" with code "I": the first has the code but reduces to
  // "qbranu", the second has the letters but belongs to "U". Dropping either condition would
  // return one of the earlier names.
  for (auto [code, name, exe] : {std::tuple{"I", "Alt program", "QBRANU"},
                                 std::tuple{"U", "Operatii utilitare", "qbrani32.exe"},
                                 std::tuple{"I", "Operatii", "QBRANI32.EXE"}}) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(1, Value::chr(code)).ok());
    ASSERT_TRUE(t->put(2, Value::chr(name)).ok());
    ASSERT_TRUE(t->put(3, Value::chr(exe)).ok());
    ASSERT_TRUE(t->commit(false).ok());
  }
  ASSERT_TRUE(t->close().ok());
  CatalogueEntry e;
  e.alias = "apl";
  // Without extension, since programName adds ".DBF" when it opens the table.
  e.file = root + "/APL";
  coreState(rt).registry.push_back(e);
  // Slot 1 is the entry just pushed, the first of a registry that was empty until then.
  setSlot(rt, "apl", 1);
  rt.declarePublic("H_APPLCODE", Value::chr("I"));
  EXPECT_EQ(programName(rt, "/opt/qv/qbrani"), "Operatii");  // same leading letters
  // One differing letter is enough: "qbrano" equals none of the reduced names.
  EXPECT_EQ(programName(rt, "/opt/qv/QBRANO"), std::nullopt);
  EXPECT_EQ(programName(rt, "/opt/qv/123"), std::nullopt);
}

}  // namespace
}  // namespace qv::scripts
