// Test support: an edition's program run headless on a fresh demo database.
//
// Layer: programs/startup (test support; header only). The run's screens are
// kept as text, row by row, in the order they were shown; the database is
// built again for every test and removed after it.
//
// Contents: Ended, ScreenLog, DemoDatabaseTest (with the operations log).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/schema_demo.h"
#include "platform/os/env.h"
#include "platform/table/table.h"
#include "platform/term/virtual_backend.h"

namespace qv::operations::headless {

// The run ended through H_END: the level, and a text the test keeps (the
// last console line, for one).
struct Ended {
  int level;
  std::string text;
};

// The headless terminal that keeps every screen it was shown, whatever the
// run restored afterwards, and runs an action the first time a text appears
// on the screen (another workstation's move at that point of the run).
class ScreenLog : public term::VirtualBackend {
 public:
  explicit ScreenLog(std::string* shown, std::map<std::string, std::function<void()>> on = {},
                     int rows = 25, int cols = 80)
      : VirtualBackend(rows, cols), shown_(shown), on_(std::move(on)) {}
  void present(const term::CellBuffer& b, int row, int col, int shape) override {
    std::string all;
    for (int r = 0; r < b.rows(); ++r) all += b.rowText(r) + "\n";
    *shown_ += all;
    for (auto& [text, action] : on_)
      if (action && all.find(text) != std::string::npos) std::exchange(action, {})();
    VirtualBackend::present(b, row, col, shape);
  }

 private:
  std::string* shown_;
  std::map<std::string, std::function<void()>> on_;
};

// A fresh demo database in /tmp/qv_<tag>_<process> for each test, the
// workstation "A ".
class DemoDatabaseTest : public ::testing::Test {
 protected:
  explicit DemoDatabaseTest(const std::string& tag)
      : dir("/tmp/qv_" + tag + "_" + std::to_string(::getpid())) {}
  void SetUp() override {
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(schema::buildDemoDatabase(dir).ok());
    ::setenv("STATION", "A ", 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    ::unsetenv("STATION");
  }
  // The raw records of the operations log, in order.
  std::vector<std::string> operationsLog() const {
    std::unique_ptr<table::Table> t;
    table::OpenMode m;
    m.readOnly = true;
    std::vector<std::string> out;
    if (!table::Table::open(Env::posix(), dir + "/HLOG.DBF", m, nullptr, &t).ok()) return out;
    for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1))
      out.emplace_back(t->rawRecord().begin(), t->rawRecord().end());
    (void)t->close();
    return out;
  }
  std::string dir;
};

}  // namespace qv::operations::headless
