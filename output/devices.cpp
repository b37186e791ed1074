// Output devices of the print engine: see devices.h.
//
// Layer: output.
#include "output/devices.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/value/text.h"
#include "core/status_text.h"

extern char** environ;

namespace qv::output {

namespace {

class FileSink final : public Sink {
 public:
  explicit FileSink(std::FILE* f) : f_(f) {}
  ~FileSink() override {
    if (f_) std::fclose(f_);
  }
  bool write(std::string_view bytes) override {
    return f_ && std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size();
  }
  bool close() override {
    if (!f_) return true;
    bool ok = std::fclose(f_) == 0;
    f_ = nullptr;
    return ok;
  }

 private:
  std::FILE* f_;
};

class NullSink final : public Sink {
 public:
  bool write(std::string_view) override { return true; }
  bool close() override { return true; }
};

class ProgramSink final : public Sink {
 public:
  ProgramSink(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  ~ProgramSink() override { close(); }
  bool write(std::string_view bytes) override {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  bool close() override {
    if (fd_ < 0) return ok_;
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ok_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ok_;
  }

 private:
  pid_t pid_;
  int fd_;
  bool ok_ = true;
};

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

std::string two(int n) {
  std::string s = std::to_string(n % 100);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

std::unique_ptr<Sink> openFileSink(const std::string& path, bool append, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (!f) {
    if (error) *error = errnoText(errno, path);
    return nullptr;
  }
  return std::make_unique<FileSink>(f);
}

std::unique_ptr<Sink> openNullSink() {
  return std::make_unique<NullSink>();
}

std::vector<std::string> printCommand(const std::string& printer, const std::string& title) {
  std::vector<std::string> argv{"lp", "-s"};
  if (!printer.empty()) {
    argv.push_back("-d");
    argv.push_back(printer);
  }
  if (!title.empty()) {
    argv.push_back("-t");
    argv.push_back(title);
  }
  return argv;
}

std::unique_ptr<Sink> openProgramSink(const std::vector<std::string>& argv, std::string* error) {
  if (argv.empty()) {
    if (error) *error = "Program de imprimare nedefinit !";
    return nullptr;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    if (error) *error = errnoText(errno, argv[0]);
    return nullptr;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    if (error) *error = errnoText(rc, argv[0]);
    return nullptr;
  }
  // A print command that ends early must not kill the program with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  return std::make_unique<ProgramSink>(pid, fds[1]);
}

bool isSystemPrinterDevice(std::string_view device) {
  if (!device.empty() && device.front() == '|') return true;
  std::string up;
  for (char ch : device) up += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  return up == "PRN" || up.rfind("LPT", 0) == 0;
}

std::string systemPrinterOf(std::string_view device) {
  if (device.empty() || device.front() != '|') return {};
  std::string_view n = device.substr(1);
  std::size_t b = n.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  std::size_t e = n.find_last_not_of(' ');
  return std::string(n.substr(b, e - b + 1));
}

Routing splitRouting(std::string_view b) {
  Routing r;
  r.rest = std::string(b);
  if (b.size() < 4 || b[0] != 0x1B) return r;
  std::string_view word = b.substr(1, 3);
  if (word != "DOS" && word != "WIN" && word != "WIS") return r;
  r.routed = true;
  std::size_t i = 4;
  if (i + 1 < b.size() && b[i] == 0x1B && (b[i + 1] == 'p' || b[i + 1] == 'd')) {
    bool named = b[i + 1] == 'p';
    std::size_t j = i + 2;
    while (j < b.size() && static_cast<unsigned char>(b[j]) >= 0x20) ++j;
    if (named) {
      std::string_view n = b.substr(i + 2, j - i - 2);
      std::size_t e = n.find_last_not_of(' ');
      r.printer = e == std::string_view::npos ? std::string() : std::string(n.substr(0, e + 1));
    }
    if (j < b.size() && b[j] == 0) ++j;
    i = j;
  }
  r.rest = std::string(b.substr(i));
  return r;
}

std::string expandDeviceTemplate(const std::string& path, const TemplateParams& p) {
  std::size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string orig = name;
  std::size_t last = name.rfind('c');
  if (last != std::string::npos) {
    std::size_t first = last;
    while (first > 0 && name[first - 1] == 'c') --first;
    std::size_t run = last - first + 1;
    std::string code = p.code;
    code = trimBlanks(code);
    if (code.size() > run) code = code.substr(code.size() - run);
    name.replace(first, run, code);
  }
  int y = 0, m = 0, d = 0;
  if (p.date.day != 0) p.date.toYmd(y, m, d);
  replaceAll(name, "tttttt", two(p.hour) + two(p.minute) + two(p.second));
  replaceAll(name, "tttt", two(p.minute) + two(p.second));
  replaceAll(name, "tt", two(p.second));
  replaceAll(name, "aaaa", std::to_string(y));
  replaceAll(name, "aa", two(y));
  replaceAll(name, "ll", two(m));
  replaceAll(name, "zz", two(d));
  replaceAll(name, "ss", p.station);
  replaceAll(name, "x", p.appCode);
  if (name == orig) return path;
  return dir + name;
}

std::string temporaryDeviceName(const std::string& name) {
  std::size_t dot = name.find_last_of('.');
  std::size_t slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  std::string ext = name.substr(dot + 1);
  for (char& ch : ext) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  if (ext != "LST") return name;
  return name.substr(0, dot) + ".~~~";
}

}  // namespace qv::output
