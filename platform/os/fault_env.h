// FaultEnv: an Env over another Env that fails on purpose, for tests.
//
// Layer: platform/os (test double, compiled into the library so every layer's
// tests can use it). It passes everything through to the base Env until a
// planted fault fires: after `writeBudget` more bytes written, every write
// fails as DiskFull (ENOSPC) without touching the file; with failReads set,
// reads fail as IoError; with failSync, sync() fails. Counters let a test see
// how many writes and syncs the code under test made.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/os/env.h"

namespace qv {

class FaultEnv final : public Env {
 public:
  explicit FaultEnv(Env& base) : base_(base) {}

  struct Plan {
    std::uint64_t writeBudget = std::numeric_limits<std::uint64_t>::max();
    bool failReads = false;
    bool failSync = false;
  };
  Plan plan;
  std::uint64_t writes = 0;  // write calls that reached the base
  std::uint64_t syncs = 0;   // sync calls that reached the base

  Status open(const std::string& path, const OpenOptions& o, std::unique_ptr<File>* out) override;
  bool exists(const std::string& path) override { return base_.exists(path); }
  Status remove(const std::string& path) override { return base_.remove(path); }
  Status rename(const std::string& a, const std::string& b) override { return base_.rename(a, b); }
  std::int64_t nowSeconds() override { return base_.nowSeconds(); }
  void today(int* y, int* m, int* d) override { base_.today(y, m, d); }

 private:
  Env& base_;
};

}  // namespace qv
