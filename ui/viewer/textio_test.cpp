/*
 * Runs the text file layer against real files in a temporary directory and compares both the
 * returned values and the exact bytes left on disk. Each test drives a TextFiles object whose
 * fatal callback throws FatalExit, so a path that would end the program becomes an exception to
 * catch. Input tests write raw bytes first and read them back through openInp; output tests write
 * through openOut, putLine and closeOut, then read the raw bytes. One test puts a fault-injecting
 * environment under the same calls to make a write fail.
 */
#include "ui/viewer/textio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/fault_env.h"
#include "platform/value/text.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

class TextIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable array
    // and not a string literal.
    char tmpl[] = "/tmp/qv_textio_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  void write(const char* name, std::string_view bytes) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before a test opens the file. Binary mode keeps CR, LF and Ctrl-Z as given.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const char* name) {
    std::ifstream f(path(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static TextFiles::Fatal thrower() {
    // The exception leaves through die(), which is declared as not returning, and carries level
    // and text to the test.
    return [](int level, const std::string& text) { throw FatalExit(level, text); };
  }
  std::string dir_;
};

struct Line {
  std::string text, end;
  // Compares the ending as well as the text, so a line split at the right place but reported with
  // the wrong ending still fails.
  bool operator==(const Line&) const = default;
};

std::vector<Line> allLines(TextFiles& tf) {
  std::vector<Line> out;
  std::string l, e;
  while (tf.getLine(l, e)) out.push_back({l, e});
  EXPECT_FALSE(tf.getLine(l, e));  // stays at the end
  return out;
}

TEST_F(TextIoTest, GetLineEndingsAndEndOfInput) {
  struct Case {
    std::string bytes;
    std::vector<Line> lines;
  };
  // The first copy crosses offset 512; the second starts at offset 702 and crosses 1024.
  const std::string big(700, 'x');  // a line across the 512-byte blocks
  // The literal with the stray Ctrl-Z is split after \x1A because a hex escape swallows following
  // hex digits, and "b" is one. In the last case 511 bytes and the CR fill the first block, so the
  // LF opens the next.
  const Case cases[] = {
      {"a\r\nb\nc", {{"a", "\r\n"}, {"b", "\n"}, {"c", ""}}},
      {"a\n\rb\rc\fd\r\n", {{"a", "\n\r"}, {"b", "\r"}, {"c", "\f"}, {"d", "\r\n"}}},
      {"a\r\n\r\nb", {{"a", "\r\n"}, {"", "\r\n"}, {"b", ""}}},
      {"", {}},
      {"a\r\nb\r\n\x1A", {{"a", "\r\n"}, {"b", "\r\n"}}},  // a final Ctrl-Z ends it
      {"a\x1A\r\n", {{"a", ""}}},                          // Ctrl-Z, then only a line end
      {"a\x1A"
       "b\r\nc\r\n",
       {{"a\x1A"
         "b",
         "\r\n"},
        {"c", "\r\n"}}},  // a stray Ctrl-Z is data
      {big + "\r\n" + big, {{big, "\r\n"}, {big, ""}}},
      {std::string(511, 'y') + "\r\n",
       {{std::string(511, 'y'), "\r\n"}}},  // CR LF split by a block
  };
  for (const auto& c : cases) {
    write("IN.TXT", c.bytes);
    TextFiles tf(thrower(), Env::posix());
    ASSERT_TRUE(tf.openInp(path("IN.TXT")));
    EXPECT_EQ(allLines(tf), c.lines) << testing::PrintToString(c.bytes);
    EXPECT_TRUE(tf.closeInp());
  }
}

TEST_F(TextIoTest, GetCharAndNextCharEndWithCtrlZ) {
  write("IN.TXT", "ab");
  TextFiles tf(thrower(), Env::posix());
  tf.openInp(path("IN.TXT"));
  // Peeking first and then getting the same 'a' shows that nextChar() does not consume the byte.
  EXPECT_EQ(tf.input().nextChar(), 'a');
  EXPECT_EQ(tf.getChar(), 'a');
  EXPECT_EQ(tf.getChar(), 'b');
  // The file holds no byte 26: this value stands for the end, and atEnd() tells it from a real
  // one.
  EXPECT_EQ(tf.getChar(), kCtrlZ);
  EXPECT_TRUE(tf.input().atEnd());
}

TEST_F(TextIoTest, MisuseAndMissingFilesEndTheProgram) {
  TextFiles tf(thrower(), Env::posix());
  auto fatalText = [](auto&& f) {
    try {
      f();
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.level, 1);
      return e.text;
    }
    // Must be a std::string so that both returns deduce the same type; a call that does not end
    // the program then fails the text comparison.
    return std::string("no exit");
  };
  std::string l, e;
  EXPECT_EQ(fatalText([&] { tf.getChar(); }),
            "h_InpFile:GetChar() -fisierul input nu a fost deschis!");
  EXPECT_EQ(fatalText([&] { tf.closeInp(); }),
            "h_InpFile:Close() -fisierul input nu a fost deschis!");
  EXPECT_EQ(fatalText([&] { tf.putLine("x"); }),
            "h_OutFile:PutLine() -fisierul output nu a fost deschis!");
  EXPECT_EQ(fatalText([&] { tf.closeOut(); }),
            "h_OutFile:Close() -fisierul output nu a fost deschis!");
  EXPECT_EQ(fatalText([&] { tf.openInp(path("missing.txt")); }),
            "Eroare DOS 2 ptr. fisierul " + upperAscii(path("missing.txt")));
}

TEST_F(TextIoTest, OutputTrailersAndAppend) {
  TextFiles tf(thrower(), Env::posix());
  tf.openOut(path("OUT.TXT"), false);
  tf.putLine("a");
  tf.putLine("b", "\n");
  tf.closeOut();
  EXPECT_EQ(read("OUT.TXT"), "a\r\nb\n\x1A");
  tf.openOut(path("OUT.CSV"), false);
  tf.putLine("x;y");
  tf.closeOut("");
  EXPECT_EQ(read("OUT.CSV"), "x;y\r\n");
  tf.openOut(path("OUT.CSV"), true);
  tf.putLine("z");
  tf.closeOut("");
  EXPECT_EQ(read("OUT.CSV"), "x;y\r\nz\r\n");
  // Appending to a file the system closed: its end-of-file Ctrl-Z gives way
  // to the new lines, so none is left inside the text to run two lines into
  // one; the file ends with one Ctrl-Z again.
  tf.openOut(path("OUT.TXT"), true);
  tf.putLine("c");
  tf.closeOut();
  EXPECT_EQ(read("OUT.TXT"), "a\r\nb\nc\r\n\x1A");
  ASSERT_TRUE(tf.openInp(path("OUT.TXT")));
  // The closing Ctrl-Z is not handed back as a line or as part of "c".
  EXPECT_EQ(allLines(tf), (std::vector<Line>{{"a", "\r\n"}, {"b", "\n"}, {"c", "\r\n"}}));
  EXPECT_TRUE(tf.closeInp());
  tf.openOut(path("NEW.TXT"), true);  // append to a missing file creates it
  tf.closeOut("END");
  EXPECT_EQ(read("NEW.TXT"), "END");
}

TEST_F(TextIoTest, OldFileStaysUntilTheNewOneIsComplete) {
  write("OUT.TXT", "old");
  {
    TextFiles tf(thrower(), Env::posix());
    tf.openOut(path("OUT.TXT"), false);
    tf.putLine("new");
    EXPECT_EQ(read("OUT.TXT"), "old");  // not truncated while writing
  }  // abandoned without close: the old file stays, no temporary is left
  EXPECT_EQ(read("OUT.TXT"), "old");
  FaultEnv full(Env::posix());
  full.plan.writeBudget = 2;
  TextFiles tf(thrower(), full);
  tf.openOut(path("OUT.TXT"), false);
  // Not expected to throw: the failed write has to surface at closeOut(), before the new file can
  // take the old name.
  tf.putLine("a longer new content");
  EXPECT_THROW(tf.closeOut(), FatalExit);
  EXPECT_EQ(read("OUT.TXT"), "old");
  // One directory entry means that only OUT.TXT is left and the temporary file was removed after
  // the failure.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(TextIoTest, MemoReadAndWrite) {
  TextFiles tf(thrower(), Env::posix());
  // The explicit length 3 keeps the zero byte, which would otherwise end the string after "a".
  EXPECT_TRUE(tf.memoWrite(path("M.TXT"), std::string("a\0b", 3)));
  EXPECT_EQ(tf.memoRead(path("M.TXT")), std::string("a\0b", 3));
  // A missing file is reported by the empty result alone; going through the fatal callback would
  // throw here.
  EXPECT_EQ(tf.memoRead(path("NONE.TXT")), "");
}

}  // namespace
}  // namespace qv::ui
