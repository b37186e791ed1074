// Test support: another workstation as a process of its own over the same
// data directory, started, given its work and waited for.
//
// Layer: core (test support; header only).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/os/env.h"
#include "platform/table/table.h"

namespace qv::coretest {

// Runs `work` in a forked process on a station S opened over `dir` (S has
// `bool ok` and a constructor from the directory) and waits for it. The
// answer is the child's exit code: 0 work done as expected, 1 work said no,
// 2 the station did not start, 3 it met an exception, 99 the child did not
// end normally.
template <class S>
int inOtherStation(const std::string& dir, const std::function<bool(S&)>& work) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int code = 3;
    try {  // the child ends here whatever it meets
      S b(dir);
      code = !b.ok ? 2 : work(b) ? 0 : 1;
    } catch (...) {
      code = 3;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Another process holding the file lock of a table file while this object
// lives (ready tells the lock was had).
struct FileLockHolder {
  explicit FileLockHolder(const std::string& file) {
    int pipes[2];
    if (::pipe(pipes) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      std::unique_ptr<table::Table> h;
      bool ok = table::Table::open(Env::posix(), file, {false, false}, nullptr, &h).ok() &&
                h->lockFile().ok();
      char b = ok ? 1 : 0;
      (void)!::write(pipes[1], &b, 1);
      ::pause();
      ::_exit(0);
    }
    char b = 0;
    ready = ::read(pipes[0], &b, 1) == 1 && b == 1;
  }
  ~FileLockHolder() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  FileLockHolder(const FileLockHolder&) = delete;
  FileLockHolder& operator=(const FileLockHolder&) = delete;
  pid_t pid = -1;
  bool ready = false;
};

}  // namespace qv::coretest
