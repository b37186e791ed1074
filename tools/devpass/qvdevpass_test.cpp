// qvdevpass run as a process: the password it prints is the one the
// developer tools accept for that month, and the secret never shows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "scripts/devtools/password.h"

namespace {

namespace fs = std::filesystem;

// A status of -1 stands for a run that did not exit by itself, such as one ended by a signal.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the tool with `args` (an argument vector, no shell), `env` added.
Outcome run(std::vector<std::string> args, const std::string& keyEnv = "") {
  // Standard error goes to a file, so the parent has a single pipe to drain and cannot block on
  // one stream while the child fills the other.
  fs::path errFile = fs::temp_directory_path() / ("qvdevpass_err_" + std::to_string(::getpid()));
  int pipeFd[2];
  EXPECT_EQ(::pipe(pipeFd), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFd[1], 1);
    std::FILE* e = std::fopen(errFile.c_str(), "w");
    if (e) ::dup2(fileno(e), 2);
    ::close(pipeFd[0]);
    // The child inherits the test's environment, so an empty `keyEnv` must clear the setting;
    // otherwise a key configured on the machine would break the case that expects status 1.
    if (keyEnv.empty())
      ::unsetenv(qv::scripts::kDevKeySetting);
    else
      ::setenv(qv::scripts::kDevKeySetting, keyEnv.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(QVDEVPASS_PATH)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(QVDEVPASS_PATH, argv.data());
    ::_exit(127);
  }
  ::close(pipeFd[1]);
  // The loop below ends when no write end of the pipe is left open, which is why the parent closed
  // its own copy first.
  Outcome r;
  std::array<char, 256> buf;
  ssize_t n;
  while ((n = ::read(pipeFd[0], buf.data(), buf.size())) > 0) r.out.append(buf.data(), n);
  ::close(pipeFd[0]);
  // Waiting comes after the reading: a child blocked on a full pipe would never exit.
  int st = 0;
  ::waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream in(errFile);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(errFile);
  return r;
}

// The path depends on the process id alone, so two of these alive at once in one process would
// share a file and the first destroyed would remove it.
struct KeyFile {
  fs::path path = fs::temp_directory_path() / ("qvdevpass_key_" + std::to_string(::getpid()));
  explicit KeyFile(const std::string& secret) {
    // The temporary stream closes at the end of this statement, so the key is on disk before the
    // tool starts.
    std::ofstream(path) << secret << "\n";
    ::chmod(path.c_str(), 0600);
  }
  ~KeyFile() { fs::remove(path); }
};

TEST(DevPassTool, PrintsThePasswordTheToolsAcceptForThatMonthOnly) {
  const std::string secret = "s3cret-of-the-installation";
  KeyFile key(secret);
  Outcome r = run({"-k", key.path.string(), "D07a", "2026-12"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.size(), 9u);  // eight characters and a line break
  std::string pw = r.out.substr(0, 8);
  EXPECT_TRUE(qv::scripts::devPasswordValid(pw, secret, 2026, 12));
  // The month after December 2026 also changes the year.
  EXPECT_FALSE(qv::scripts::devPasswordValid(pw, secret, 2027, 1));
  EXPECT_EQ(r.out.find(secret), std::string::npos);
  EXPECT_EQ(r.err.find(secret), std::string::npos);
  EXPECT_TRUE(r.err.empty()) << r.err;

  // The key file named by H_DEVKEYFILE serves the same.
  Outcome viaSetting = run({"D07a", "2026-12"}, key.path.string());
  EXPECT_EQ(viaSetting.out, r.out);
}

TEST(DevPassTool, RefusesBadInputWithoutPrintingAPassword) {
  KeyFile key("k");
  // The tool checks head and month before it looks for a key, hence 2 for bad arguments and 1 for
  // key trouble.
  struct Case {
    std::vector<std::string> args;
    std::string keyEnv;
    int status;
  } cases[] = {
      {{}, "", 2},                                            // no head
      {{"-k", key.path.string(), "X07a"}, "", 2},             // wrong head
      {{"-k", key.path.string(), "D07a", "2026-13"}, "", 2},  // wrong month
      {{"D07a"}, "", 1},                                      // no key configured
      {{"-k", "/nonexistent/key", "D07a"}, "", 1},            // unreadable key
  };
  for (auto& c : cases) {
    Outcome r = run(c.args, c.keyEnv);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_FALSE(r.err.empty());
  }
}

TEST(DevPassTool, WarnsWhenOthersCanReadTheKey) {
  KeyFile key("secret-x");
  ::chmod(key.path.c_str(), 0644);
  // 0644 & 077 gives 044, not zero, so the tool warns but still prints the password; 0600 gives 0.
  Outcome r = run({"-k", key.path.string(), "D07*", "2026-12"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("alti utilizatori"), std::string::npos);
  EXPECT_EQ(r.err.find("secret-x"), std::string::npos);
}

}  // namespace
