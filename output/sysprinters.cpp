// The workstation's system printers and the spool command: see sysprinters.h.
//
// Layer: output.
#include "output/sysprinters.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "platform/value/text.h"

extern char** environ;

namespace qv::output {

namespace {

// The environment with LC_ALL=C, so `lpstat` answers in the words parsed.
std::vector<std::string> plainLocaleEnv() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "LC_ALL=", 7) != 0 && std::strncmp(*e, "LANG=", 5) != 0)
      env.emplace_back(*e);
  env.emplace_back("LC_ALL=C");
  return env;
}

bool waitFor(pid_t pid) {
  int st = 0;
  while (waitpid(pid, &st, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

std::vector<char*> cArgs(const std::vector<std::string>& v) {
  std::vector<char*> out;
  for (const std::string& a : v) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::vector<SystemPrinter> parseLpstat(std::string_view destinations,
                                       std::string_view defaultLine) {
  std::string def;
  constexpr std::string_view kMark = "system default destination:";
  std::size_t m = defaultLine.find(kMark);
  if (m != std::string_view::npos) {
    std::string_view rest = defaultLine.substr(m + kMark.size());
    def = trimBlanks(rest.substr(0, rest.find('\n')), kWhite);
  }
  std::vector<SystemPrinter> out;
  std::size_t pos = 0;
  while (pos < destinations.size()) {
    std::size_t nl = destinations.find('\n', pos);
    if (nl == std::string_view::npos) nl = destinations.size();
    std::string line = trimBlanks(destinations.substr(pos, nl - pos), kWhite);
    pos = nl + 1;
    // A destination name has no blanks; anything else is a remark.
    if (line.empty() || line.find_first_of(" \t") != std::string::npos) continue;
    out.push_back({line, line == def});
  }
  return out;
}

bool runCapture(const std::vector<std::string>& argv, std::string* out, std::size_t limit) {
  if (argv.empty()) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> env = plainLocaleEnv();
  std::vector<char*> args = cArgs(argv), envp = cArgs(env);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return false;
  }
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (out && out->size() < limit)
      out->append(buf, std::min<std::size_t>(static_cast<std::size_t>(n), limit - out->size()));
  }
  ::close(fds[0]);
  return waitFor(pid);
}

std::vector<SystemPrinter> systemPrinters(const std::string& listFile, const std::string& lpstat) {
  std::vector<SystemPrinter> out;
  if (!listFile.empty()) {
    std::vector<qv::Printer> file = qv::readPrinterList(listFile);
    for (const qv::Printer& p : file)
      if (!trimBlanks(p.name, kWhite).empty())
        out.push_back({trimBlanks(p.name, kWhite), p.isDefault});
    if (!out.empty()) return out;
  }
  std::string names, def;
  if (!runCapture({lpstat, "-e"}, &names)) return {};
  runCapture({lpstat, "-d"}, &def);
  return parseLpstat(names, def);
}

std::vector<std::string> spoolCommand(const std::string& file) {
  return {"lp", "--", file};
}

bool runSpool(const std::vector<std::string>& argv, const std::string& outFile) {
  if (argv.empty()) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<char*> args = cArgs(argv);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  bool ok = rc == 0 && waitFor(pid);
  std::remove(outFile.c_str());
  return ok;
}

bool printerTestFromEnv(const char* value) {
  if (!value) return true;
  std::string v = trimBlanks(value, kWhite);
  for (char& c : v) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return v != "OFF";
}

}  // namespace qv::output
