// End to end: the demo program in a real tmux pane of 80x25, typed at with
// send-keys and read back with capture-pane, as a person would see it.
//
// Every wait is bounded (polling capture-pane for at most a few seconds);
// each test runs its own tmux server on a socket of its own and kills it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs a program from an argument vector; its standard output and status.
struct Result {
  int status = -1;
  std::string out;
};

Result run(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  Result r;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class Tmux {
 public:
  Tmux() : socket_("qvui-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++count_)) {}
  ~Tmux() { tmux({"kill-server"}); }

  Result tmux(std::vector<std::string> args) {
    std::vector<std::string> argv{QV_TMUX, "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
  }
  bool start() {
    // A fixed shell line reports the exit level; the program's path is its
    // argument, never part of the line.
    if (tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "e2e", "env", "LANG=C.UTF-8",
              "TERM=screen", "sh", "-c", "\"$0\"; echo \"Nivel iesire: $?\"", QV_UI_DEMO})
            .status != 0)
      return false;
    tmux({"set-option", "-t", "e2e", "remain-on-exit", "on"});
    return true;
  }
  std::string screen() { return tmux({"capture-pane", "-p", "-t", "e2e"}).out; }
  // The screen and the lines scrolled above it.
  std::string withHistory() { return tmux({"capture-pane", "-p", "-S", "-200", "-t", "e2e"}).out; }
  std::string show(const std::string& format) {
    std::string s = tmux({"display-message", "-p", "-t", "e2e", format}).out;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  void keys(std::vector<std::string> k) {
    k.insert(k.begin(), {"send-keys", "-t", "e2e"});
    tmux(k);
  }
  void literal(const std::string& text) { tmux({"send-keys", "-t", "e2e", "-l", text}); }
  // Polls the screen until it shows `text`; false after the time limit.
  bool waitFor(const std::string& text, int ms = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return false;
  }
  // Polls a tmux format until it reads `want`; the last reading otherwise.
  std::string waitShow(const std::string& format, const std::string& want, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string got;
    while (std::chrono::steady_clock::now() < end) {
      got = show(format);
      if (got == want) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return got;
  }
  // Waits until the program has ended; its exit level, "running" after the limit.
  std::string exitStatus(int ms = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const std::string mark = "Nivel iesire: ";
    while (std::chrono::steady_clock::now() < end) {
      std::string s = withHistory();
      auto p = s.find(mark);
      if (p != std::string::npos) {
        auto e = s.find('\n', p);
        return s.substr(p + mark.size(), e == std::string::npos ? e : e - p - mark.size());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return "running";
  }

 private:
  static inline int count_ = 0;
  std::string socket_;
};

TEST(EndToEnd, WindowsKeysMessagesAndRestore) {
  Tmux t;
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.waitFor("Fereastra de test")) << t.screen();
  std::string s = t.screen();
  EXPECT_NE(s.find("Litere: ăâîşţ ĂÂÎŞŢ"), std::string::npos) << s;
  EXPECT_NE(s.find("┌"), std::string::npos);
  EXPECT_NE(s.find("┤"), std::string::npos);     // the tee under the title
  EXPECT_NE(s.find("░░░░"), std::string::npos);  // the desktop
  EXPECT_NE(s.find("Shift F1-ajutor, Esc-abandon"), std::string::npos);
  EXPECT_EQ(t.show("#{alternate_on}"), "1");

  struct KeyCase {
    std::vector<std::string> keys;
    std::string literal;
    int code;
  };
  const KeyCase cases[] = {
      {{"C-q"}, "", 529},  {{"C-s"}, "", 531},   {{"C-z"}, "", 538},  {{"F5"}, "", -4},
      {{"S-F3"}, "", -12}, {{"C-Right"}, "", 2}, {{"C-Up"}, "", 397}, {{"BTab"}, "", 271},
      {{"M-l"}, "", 294},  {{}, "ș", 173},       {{}, "ă", 199},      {{"PageDown"}, "", 3},
  };
  for (const auto& c : cases) {
    if (c.literal.empty())
      t.keys(c.keys);
    else
      t.literal(c.literal);
    EXPECT_TRUE(t.waitFor("Tasta citita: " + std::to_string(c.code) + " ")) << c.code << "\n"
                                                                            << t.screen();
  }

  t.keys({"F2"});
  ASSERT_TRUE(t.waitFor("Stoc insuficient ...")) << t.screen();
  // The message clears typed-ahead keys before its wait: type until it goes.
  bool restored = false;
  for (int i = 0; i < 20 && !restored; ++i) {
    t.keys({"a"});
    restored = t.waitFor("Shift F1-ajutor, Esc-abandon", 400);
  }
  EXPECT_TRUE(restored) << t.screen();

  t.keys({"Escape"});
  ASSERT_TRUE(t.waitFor("Iesiti din program ?")) << t.screen();
  t.keys({"D"});
  ASSERT_EQ(t.exitStatus(), "0") << t.withHistory();
  // The terminal is given back: normal screen, no mouse reports.
  EXPECT_EQ(t.waitShow("#{alternate_on}", "0"), "0");
  EXPECT_EQ(t.waitShow("#{mouse_any_flag}", "0"), "0");
  EXPECT_EQ(t.waitShow("#{mouse_sgr_flag}", "0"), "0");
  s = t.withHistory();
  EXPECT_NE(s.find("Program terminat."), std::string::npos) << s;
  EXPECT_EQ(s.find("Fereastra de test"), std::string::npos) << s;
}

TEST(EndToEnd, MisuseEndsWithLevelTwoAndItsText) {
  Tmux t;
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.waitFor("Fereastra de test")) << t.screen();
  t.keys({"x"});
  ASSERT_EQ(t.exitStatus(), "2");
  EXPECT_EQ(t.waitShow("#{alternate_on}", "0"), "0");
  EXPECT_NE(t.withHistory().find("Secventa h_BegWindow, h_EndWindow eronata !"), std::string::npos)
      << t.withHistory();
}

}  // namespace
