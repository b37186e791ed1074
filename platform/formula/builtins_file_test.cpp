// Tests of the environment and file built-ins on a temporary directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/formula/runtime.h"
#include "platform/formula/test_support.h"

namespace qv {
namespace {

// Runs formula text through a Runtime and checks each result against real files in a directory
// made for that test. Variables set by one formula, such as the handle H, stay in rt for the next,
// so the lines of a test depend on their order. TearDown deletes the directory with whatever the
// test left in it.
class FileFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv_formula_files_XXXXXX";
    // mkdtemp replaces the X's in place, so tmpl has to be a writable array.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    rt.setVar("DIR", Value::chr(dir + "/"));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  Value run(const char* text, Reach reach = Reach::Formula) { return rt.eval(text, reach); }

  std::string dir;
  Runtime rt;
};

TEST_F(FileFunctions, CreateWriteSeekReadClose) {
  EXPECT_GE(run("H := FCREATE(DIR+'a.txt')").num(), 0);
  EXPECT_EQ(run("FWRITE(H, 'abcdef')").num(), 6);
  // The count cuts the text to "xy", leaving "abcdefxy", 8 bytes, for the reads below.
  EXPECT_EQ(run("FWRITE(H, 'xyz', 2)").num(), 2);
  EXPECT_TRUE(run("FCLOSE(H)").logical());
  EXPECT_FALSE(run("FCLOSE(H)").logical());  // closed already: refused, not another file
  EXPECT_TRUE(run("FILE(DIR+'a.txt')").logical());
  EXPECT_TRUE(run("FILE(DIR+'*.txt')").logical());
  EXPECT_FALSE(run("FILE(DIR+'b.txt')").logical());
  EXPECT_GE(run("H := FOPEN(DIR+'a.txt')").num(), 0);
  EXPECT_EQ(run("FSEEK(H, 2)").num(), 2);
  // Reading starts at offset 2, past "ab", and moves on 3 bytes, so the next read begins at "f".
  EXPECT_EQ(run("BUF := '', FREAD(H, @BUF, 3)").num(), 3);
  EXPECT_EQ(run("BUF").str(), "cde");
  EXPECT_EQ(run("FREADSTR(H, 10)").str(), "fxy");
  // Origin 2 counts from the end, so offset 0 gives the file size.
  EXPECT_EQ(run("FSEEK(H, 0, 2)").num(), 8);
  EXPECT_TRUE(run("FCLOSE(H)").logical());
  EXPECT_EQ(run("FOPEN(DIR+'none.txt')").num(), -1);
  EXPECT_EQ(run("FERROR()").num(), 2);            // not found
  EXPECT_EQ(run("FWRITE(12345, 'x')").num(), 0);  // a handle never opened here
}

TEST_F(FileFunctions, MemoReadWriteRenameEraseDirectory) {
  EXPECT_TRUE(run("MEMOWRIT(DIR+'m.txt', 'linia 1'+CHR(13)+CHR(10)+'linia 2')").logical());
  EXPECT_EQ(run("MLCOUNT(MEMOREAD(DIR+'m.txt'), 20)").num(), 2);
  // MEMOLINE fills the line with blanks to width 20, hence the RTRIM.
  EXPECT_EQ(run("RTRIM(MEMOLINE(MEMOREAD(DIR+'m.txt'), 20, 2))").str(), "linia 2");
  EXPECT_EQ(run("MEMOREAD(DIR+'none.txt')").str(), "");
  EXPECT_FALSE(run("MEMOWRIT(DIR+'nodir/x.txt', 'a')").logical());
  Value d = run("DIRECTORY(DIR+'*.txt')");
  ASSERT_EQ(d.arrayRef()->items.size(), 1u);
  EXPECT_EQ(testing::show(d.arrayRef()->items[0].arrayRef()->items[0]), "\"m.txt\"");
  // Size in bytes: 7 + 2 for CR LF + 7.
  EXPECT_EQ(d.arrayRef()->items[0].arrayRef()->items[1].num(), 16);
  // Renaming and deleting are for scripts only.
  EXPECT_FALSE(rt.protect([&] { return run("FERASE(DIR+'m.txt')"); }).ok);
  // The refused FERASE must leave the file in place.
  EXPECT_TRUE(run("FILE(DIR+'m.txt')").logical());
  EXPECT_EQ(run("FRENAME(DIR+'m.txt', DIR+'n.txt')", Reach::Script).num(), 0);
  EXPECT_EQ(run("FERASE(DIR+'n.txt')", Reach::Script).num(), 0);
  EXPECT_EQ(run("FERASE(DIR+'n.txt')", Reach::Script).num(), -1);
  EXPECT_EQ(run("LEN(DIRECTORY(DIR+'*'))").num(), 0);
}

TEST_F(FileFunctions, GetEnv) {
  ::setenv("QV_TEST_STATION", "ws07", 1);
  EXPECT_EQ(run("GETENV('QV_TEST_STATION')").str(), "ws07");
  EXPECT_EQ(run("GETENV('QV_TEST_NO_SUCH_VARIABLE')").str(), "");
}

}  // namespace
}  // namespace qv
