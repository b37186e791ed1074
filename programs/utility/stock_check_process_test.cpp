// The stock check while other workstations work: four processes validate
// and cancel invoices on the same lots (pausing briefly between documents)
// while the check runs again and again; it ends each time and never reports
// a stock difference. A journal left by a crash ends it at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "invoicing/invoice_validation.h"
#include "invoicing/invoice_validation_testkit.h"
#include "programs/utility/check_output.h"
#include "programs/utility/checks.h"

namespace qv::utility {
namespace {

using invoicing::testing::Station;
using invoicing::testing::Validations;

std::string number(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%06d", 100 + i);
  return b;
}

class StockCheck : public Validations {};

TEST_F(StockCheck, FourStationsValidatingWhileTheCheckRuns) {
  constexpr int kStations = 4;
  const int rounds = Env::posix().variable("QV_CI") ? 2 : 5;
  for (int i = 0; i < kStations; ++i)
    addDoc({.number = number(i)}, {{"240001", 0.25, 100, 19}, {"240003", 0.125, 100, 19}});
  ws->rt.declarePublic("APELBAT", Value::logical(true));
  (void)errNrrw(ws->rt, true);
  ASSERT_TRUE(checkStockLots(ws->rt, false));
  ASSERT_EQ(errNrrw(ws->rt, true), 0) << "the demo's lots before";
  ws.reset();

  std::vector<pid_t> children;
  for (int s = 0; s < kStations; ++s) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int code = 0;
      {
        Station w(path);
        if (!w.ok) code = 2;
        const std::string n = number(s);
        for (int r = 0; code == 0 && r < rounds; ++r)
          for (const char* state : {"V  ", "   "}) {
            if (!w.at("FTVA ", n) || !invoicing::facValid(w.rt, state, true)) code = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
          }
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  Station w(path);
  ASSERT_TRUE(w.ok);
  w.rt.declarePublic("APELBAT", Value::logical(true));
  int runs = 0, live = kStations;
  while (live > 0) {
    (void)errNrrw(w.rt, true);
    EXPECT_TRUE(checkStockLots(w.rt, false)) << "run " << runs;
    EXPECT_EQ(errNrrw(w.rt, true), 0) << "run " << runs;
    ++runs;
    live = 0;
    for (pid_t& pid : children) {
      if (pid == 0) continue;
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == 0) {
        ++live;
        continue;
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      pid = 0;
    }
  }
  EXPECT_GE(runs, 2);
}

}  // namespace
}  // namespace qv::utility
