// Test support: crash runs. A piece of work runs on a station of its own
// process over a fresh copy of a data directory and is killed with SIGKILL
// at a random moment within the time one whole run of it takes here; the
// test then checks what the kill left (as before, or as after).
//
// Layer: core (test support; header only). Files and directories go
// through the Env; the worker is a forked process (see other_station.h).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/testing/other_station.h"
#include "platform/os/env.h"
#include "platform/os/textfile.h"

namespace qv::coretest {

// A directory and everything in it copied to `to` (made as needed).
inline Status copyTree(Env& env, const std::string& from, const std::string& to) {
  Status s = env.makeDirs(to);
  std::vector<std::string> names;
  if (s.ok()) s = env.listDir(from, &names);
  for (const std::string& name : names) {
    if (!s.ok()) break;
    FileInfo info;
    s = env.stat(from + "/" + name, &info, false);
    if (!s.ok()) break;
    if (info.isDir()) {
      s = copyTree(env, from + "/" + name, to + "/" + name);
    } else {
      std::string bytes;
      s = readWholeFile(env, from + "/" + name, &bytes);
      if (s.ok()) s = writeWholeFile(env, to + "/" + name, bytes);
    }
  }
  return s;
}

// How many crash runs: a short setting under QV_CI=1, else the long one.
inline int crashRunCount(int underCi, int otherwise) {
  return Env::posix().variable("QV_CI") ? underCi : otherwise;
}

// `runs` times: `dir` made afresh from `pristine`, a station S over it doing
// `work` in a process of its own killed at a random moment (from `seed`),
// then `check(run)` on what it left. The work is first timed whole on a
// copy of its own, where it must succeed.
template <class S>
void killedRuns(const std::string& pristine, const std::string& dir, int runs, std::uint32_t seed,
                const std::function<bool(S&)>& work, const std::function<void(int run)>& check) {
  Env& env = Env::posix();
  const std::string timed = pristine + "_timed";
  ASSERT_TRUE(copyTree(env, pristine, timed).ok());
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(inOtherStation<S>(timed, work), 0);
  const auto whole =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
          .count();
  ASSERT_TRUE(env.removeTree(timed).ok());

  std::mt19937 rng(seed);
  for (int run = 0; run < runs; ++run) {
    ASSERT_TRUE(env.removeTree(dir).ok());
    ASSERT_TRUE(copyTree(env, pristine, dir).ok());
    pid_t pid = ::fork();
    if (pid == 0) {
      int code = 3;
      try {  // the child ends here whatever it meets
        S w(dir);
        code = w.ok && work(w) ? 0 : 1;
      } catch (...) {
        code = 3;
      }
      ::_exit(code);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<long>(0, static_cast<long>(whole))(rng)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    check(run);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(env.removeTree(dir).ok());
  }
}

}  // namespace qv::coretest
