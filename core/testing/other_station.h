// Test support: another workstation as a process of its own over the same
// data directory, started, given its work and waited for.
//
// Layer: core (test support; header only).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace qv::coretest {

// Runs `work` in a forked process on a station S opened over `dir` (S has
// `bool ok` and a constructor from the directory) and waits for it. The
// answer is the child's exit code: 0 work done as expected, 1 work said no,
// 2 the station did not start, 99 the child did not end normally.
template <class S>
int inOtherStation(const std::string& dir, const std::function<bool(S&)>& work) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int code = 3;
    {
      S b(dir);
      code = !b.ok ? 2 : work(b) ? 0 : 1;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

}  // namespace qv::coretest
