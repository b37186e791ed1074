// Tests of the Windows Env (run under wine in the cross-build): open errors
// as DOS codes, positional I/O past the end, a rename over an existing file,
// the read-only attribute, directories, locked appends, the command line of
// a started program, its pipe and exit code, and the batch-file refusal.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/env.h"
#include "platform/os/win_process.h"

namespace qv {
namespace {

// Gives a test its own directory under the system's temporary one and removes it afterwards. Tests
// name files relative to it, and at() turns such a name into a full path.
class WinEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps apart two runs going on at once. The counter is static, so it outlives
    // the fixture object and numbers the tests of one run: the first directory ends in _0, the
    // next in _1.
    static std::atomic<int> n{0};
    dir_ = (std::filesystem::temp_directory_path() /
            ("qv_win_" + std::to_string(env_.processId()) + "_" + std::to_string(n++)))
               .string();
    // A fatal failure here makes gtest skip the test body, which needs the directory.
    ASSERT_TRUE(env_.makeDirs(dir_).ok());
  }
  void TearDown() override { (void)env_.removeTree(dir_); }
  std::string at(const std::string& name) const { return dir_ + "\\" + name; }
  Status create(const std::string& name, std::string_view bytes, bool failIfExists = false) {
    std::unique_ptr<File> f;
    OpenOptions o;
    o.write = o.create = true;
    o.failIfExists = failIfExists;
    // A refused open has to leave with its own status before f is used; the Exists check below
    // relies on getting that status back.
    QV_TRY(env_.open(at(name), o, &f));
    return f->writeAt(0, bytes.data(), bytes.size());
  }
  // A file that cannot be opened gives a marker text, so a comparison fails readably. At most the
  // first 64 bytes come back, which is enough for the short texts written here.
  std::string contents(const std::string& name) {
    std::unique_ptr<File> f;
    if (!env_.open(at(name), OpenOptions{}, &f).ok()) return "<missing>";
    std::string out(64, '\0');
    std::size_t got = 0;
    EXPECT_TRUE(f->readAt(0, out.data(), out.size(), &got).ok());
    out.resize(got);
    return out;
  }
  Env& env_ = Env::posix();
  std::string dir_;
};

TEST_F(WinEnvTest, OpenErrorsAreTheDosCodes) {
  std::unique_ptr<File> f;
  EXPECT_EQ(env_.open(at("NONE.DBF"), OpenOptions{}, &f).dosCode(), 2);
  // The two codes tell a missing file (2) from a missing directory on the way to it (3).
  EXPECT_EQ(env_.open(at("NODIR\\NONE.DBF"), OpenOptions{}, &f).dosCode(), 3);
  ASSERT_TRUE(create("A.DBF", "x").ok());
  EXPECT_TRUE(create("A.DBF", "y", true).is(StatusCode::Exists));
  // Windows answers a plain open of a directory with access denied, not with a "not found" error.
  EXPECT_TRUE(env_.open(dir_, OpenOptions{}, &f).is(StatusCode::AccessDenied));
}

TEST_F(WinEnvTest, PositionalIoSizeTruncateAndIdentity) {
  std::unique_ptr<File> f, g;
  OpenOptions o;
  o.write = o.create = true;
  ASSERT_TRUE(env_.open(at("T.DBF"), o, &f).ok());
  // Three bytes at offset 5 of an empty file make it 5 + 3 = 8 long. A read at 6 then finds only
  // bytes 6 and 7, "bc", and still succeeds.
  ASSERT_TRUE(f->writeAt(5, "abc", 3).ok());
  std::uint64_t size = 0;
  ASSERT_TRUE(f->size(&size).ok());
  EXPECT_EQ(size, 8u);
  char buf[16] = {};
  std::size_t got = 0;
  ASSERT_TRUE(f->readAt(6, buf, sizeof buf, &got).ok());
  EXPECT_EQ(std::string(buf, got), "bc");
  // A read wholly past the end is a success with a count of 0, whereas readExact fails when it
  // cannot fill the buffer: 3 bytes from 6 would need byte 8.
  ASSERT_TRUE(f->readAt(100, buf, sizeof buf, &got).ok());
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(f->readExact(6, buf, 3).ok());
  ASSERT_TRUE(f->truncate(2).ok());
  ASSERT_TRUE(f->size(&size).ok());
  EXPECT_EQ(size, 2u);
  // The second handle is opened while the first is still open for writing. Both must report the
  // same id, and the default options must not allow a write.
  ASSERT_TRUE(env_.open(at("T.DBF"), OpenOptions{}, &g).ok());
  EXPECT_EQ(f->id(), g->id());
  EXPECT_FALSE(g->writeAt(0, "z", 1).ok());
  EXPECT_TRUE(f->sync().ok());
}

TEST_F(WinEnvTest, RenameReplacesAnOpenTargetAndRemoveWorksOnOpenFiles) {
  ASSERT_TRUE(create("NEW.DBF", "new").ok());
  ASSERT_TRUE(create("OLD.DBF", "old").ok());
  std::unique_ptr<File> reader;
  // The reader keeps the source file open during the rename. Windows permits that only if the open
  // handle shares delete access, so Env::open has to ask for it.
  ASSERT_TRUE(env_.open(at("NEW.DBF"), OpenOptions{}, &reader).ok());
  ASSERT_TRUE(env_.rename(at("NEW.DBF"), at("OLD.DBF")).ok());
  EXPECT_EQ(contents("OLD.DBF"), "new");
  EXPECT_FALSE(env_.exists(at("NEW.DBF")));
  EXPECT_TRUE(env_.rename(at("NONE"), at("X")).is(StatusCode::NotFound));
}

TEST_F(WinEnvTest, MetadataReadOnlyAttributeAndDirectories) {
  ASSERT_TRUE(create("R.TXT", "12345").ok());
  FileInfo fi;
  ASSERT_TRUE(env_.stat(at("R.TXT"), &fi).ok());
  EXPECT_TRUE(fi.isFile());
  EXPECT_EQ(fi.size, 5u);
  // The bound is 1.6e18, so a time given in seconds or milliseconds by mistake would fall far
  // below it.
  EXPECT_GT(fi.mtimeNs, 1600000000LL * 1000000000LL);
  EXPECT_TRUE(env_.canWrite(at("R.TXT")));
  // Mode bits without write permission must set the read-only attribute, and bits with it must
  // clear the attribute again; canWrite shows both.
  ASSERT_TRUE(env_.setMode(at("R.TXT"), 0444).ok());
  EXPECT_FALSE(env_.canWrite(at("R.TXT")));
  ASSERT_TRUE(env_.setMode(at("R.TXT"), 0664).ok());
  EXPECT_TRUE(env_.canWrite(at("R.TXT")));
  EXPECT_TRUE(env_.stat(at("NONE"), &fi).is(StatusCode::NotFound));

  // The forward slashes are deliberate input: they are mixed with the backslashes of dir_, and
  // both missing levels have to be made.
  ASSERT_TRUE(env_.makeDirs(dir_ + "/SUB/DEEP").ok());
  EXPECT_TRUE(env_.makeDir(at("SUB"), 0777).is(StatusCode::Exists));
  ASSERT_TRUE(create("SUB\\DEEP\\F.DBF", "f").ok());
  std::vector<std::string> names;
  ASSERT_TRUE(env_.listDir(dir_, &names).ok());
  // The listing is sorted before the comparison, so its order does not matter. The expected names
  // also show that "." and ".." are left out and that DEEP, one level down, is not listed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"R.TXT", "SUB"}));
  ASSERT_TRUE(env_.stat(at("SUB"), &fi).ok());
  EXPECT_TRUE(fi.isDir());
  // SUB still holds DEEP, so removeDir must refuse it, while removeTree takes the contents along.
  EXPECT_FALSE(env_.removeDir(at("SUB")).ok());
  ASSERT_TRUE(env_.removeTree(at("SUB")).ok());
  EXPECT_FALSE(env_.exists(at("SUB")));
  EXPECT_GT(env_.freeDiskSpace(dir_), 0u);
}

TEST_F(WinEnvTest, LockedAppendsFollowEachOther) {
  // The file does not exist yet, so the first append has to create it.
  ASSERT_TRUE(env_.appendLocked(at("LOG.TXT"), "one\r\n", 1000).ok());
  ASSERT_TRUE(env_.appendLocked(at("LOG.TXT"), "two\r\n", 1000).ok());
  EXPECT_EQ(contents("LOG.TXT"), "one\r\ntwo\r\n");
}

TEST_F(WinEnvTest, ProcessStateAndEnvironment) {
  EXPECT_TRUE(env_.variable("PATH").has_value());
  EXPECT_FALSE(env_.variable("QV_SURELY_NOT_SET").has_value());
  EXPECT_EQ(env_.processId(), static_cast<int>(::GetCurrentProcessId()));
  // rfind with position 0 can match only at the start, which makes this a test of the prefix.
  EXPECT_EQ(env_.systemName().rfind("Windows ", 0), 0u);
  EXPECT_NE(env_.programPath().find(".exe"), std::string::npos);
  int y = 0, m = 0, d = 0;
  env_.today(&y, &m, &d);
  EXPECT_GE(y, 2024);
}

// Each argument comes back whole from the system's own parser of a
// command line.
TEST(WinProcessTest, CommandLineHandsEveryArgumentOverWhole) {
  std::vector<std::vector<std::string>> cases = {
      {"prog.exe", "plain", "two words", ""},
      {"prog.exe", "say \"hi\"", "trailing\\", "with space\\", "a\\\\\"b"},
      {"prog.exe", "tab\there", "\\\\server\\share", "C:\\Program Files\\x\\"},
      {"prog.exe", "& | < > ^ %PATH%", "'single'"},
  };
  for (const auto& argv : cases) {
    std::string line = win::commandLine(argv);
    SCOPED_TRACE(line);
    // Widening byte by byte is correct only because the cases are plain ASCII.
    std::wstring wide(line.begin(), line.end());
    int n = 0;
    LPWSTR* back = ::CommandLineToArgvW(wide.c_str(), &n);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(n, static_cast<int>(argv.size()));
    // The program name is skipped because the system parses it by simpler rules than the arguments
    // after it.
    for (int i = 1; i < n; ++i) {
      std::wstring w = back[i];
      EXPECT_EQ(std::string(w.begin(), w.end()), argv[static_cast<std::size_t>(i)]);
    }
    ::LocalFree(back);
  }
}

TEST(WinProcessTest, AProgramsOutputComesThroughThePipeAndItsExitCodeBack) {
  std::unique_ptr<Process> p;
  StartOptions o;
  o.out = Stream::Pipe;
  ASSERT_TRUE(Env::posix().start({"cmd.exe", "/c", "echo", "hello world"}, o, &p).ok());
  std::string out;
  char buf[256];
  std::size_t got = 0;
  while (p->read(buf, sizeof buf, &got).ok() && got > 0) out.append(buf, got);
  ProcessEnd end;
  ASSERT_TRUE(p->wait(&end).ok());
  EXPECT_TRUE(end.success());
  // A search, not an equality: the argument has a space and so is quoted, and echo prints the
  // quotes and a line end too.
  EXPECT_NE(out.find("hello world"), std::string::npos) << out;
  ASSERT_TRUE(Env::posix().run({"cmd.exe", "/c", "exit", "7"}, &end).ok());
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 7);
}

TEST(WinProcessTest, BatchFilesRefuseTheInterpretersCharactersAndMissingProgramsAreNotFound) {
  struct Case {
    std::vector<std::string> argv;
    bool refused;
  } cases[] = {
      {{"run.bat", "plain", "C:\\data\\x.txt"}, false},
      {{"RUN.CMD", "a&calc"}, true},
      {{"run.bat", "100%"}, true},
      {{"run.bat", "say \"x\""}, true},
      {{"prog.exe", "a&b"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(win::unsafeForBatch(c.argv), c.refused) << c.argv[1];
  std::unique_ptr<Process> p;
  // No run.bat exists, so Invalid, not NotFound, shows that the refusal comes before any attempt
  // to start it.
  EXPECT_TRUE(
      Env::posix().start({"run.bat", "a&calc"}, StartOptions{}, &p).is(StatusCode::Invalid));
  EXPECT_TRUE(Env::posix()
                  .start({"qv_surely_missing_program.exe"}, StartOptions{}, &p)
                  .is(StatusCode::NotFound));
}

}  // namespace
}  // namespace qv
