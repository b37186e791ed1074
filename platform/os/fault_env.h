// FaultEnv: an Env over another Env that fails on purpose, for tests.
//
// Layer: platform/os (test double, compiled into the library so every layer's
// tests can use it). It passes everything through to the base Env until a
// planted fault fires: after `writeBudget` more bytes written (by a File or
// an appendLocked), or after `writeCalls` more writes, every write fails as
// DiskFull (ENOSPC) without touching the file; with refuseWrites, every open for writing, append,
// rename, removal, new directory and mode change is refused as AccessDenied (EACCES) before it
// reaches the base; with failReads, reads fail as IoError; with failSync, sync() fails. Counters
// let a test see how many writes and syncs the code under test made.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/os/env_wrapper.h"

namespace qv {

class FaultEnv final : public EnvWrapper {
 public:
  explicit FaultEnv(Env& base) : EnvWrapper(base) {}

  struct Plan {
    std::uint64_t writeBudget = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t writeCalls = std::numeric_limits<std::uint64_t>::max();
    bool refuseWrites = false;
    bool failReads = false;
    bool failSync = false;
  };
  Plan plan;
  std::uint64_t writes = 0;  // write calls that reached the base
  std::uint64_t syncs = 0;   // sync calls that reached the base

  // A write of n bytes: DiskFull once the budget is spent, else it is spent.
  Status spend(const std::string& path, std::uint64_t n);

  Status open(const std::string& path, const OpenOptions& o, std::unique_ptr<File>* out) override;
  Status remove(const std::string& path) override;
  Status rename(const std::string& a, const std::string& b) override;
  Status appendLocked(const std::string& path, std::string_view data, int waitMs) override;
  Status setMode(const std::string& path, unsigned mode) override;
  bool canWrite(const std::string& path) override {
    return !plan.refuseWrites && EnvWrapper::canWrite(path);
  }
  Status makeDir(const std::string& path, unsigned mode) override;
  Status removeDir(const std::string& path) override;

 private:
  Status refused(const std::string& path) const;
};

}  // namespace qv
