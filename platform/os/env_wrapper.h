// EnvWrapper: an Env that hands every call to another Env, for doubles that
// change a few calls and pass the rest through (fault_env.h).
//
// Layer: platform/os.
#pragma once

#include "platform/os/env.h"

namespace qv {

class EnvWrapper : public Env {
 public:
  // The target is held by reference and not owned, so it has to outlive the wrapper and anything
  // derived from it.
  explicit EnvWrapper(Env& target) : target_(target) {}
  // Subclasses reach the wrapped Env through this when they forward a call they have overridden,
  // as FaultEnv does.
  Env& target() { return target_; }

  // The File put in *out is the target's own, so its later reads and writes do not come back
  // through this wrapper. A subclass that wants to change them has to wrap the File as well, as
  // FaultEnv::open does.
  Status open(const std::string& path, const OpenOptions& o, std::unique_ptr<File>* out) override {
    return target_.open(path, o, out);
  }
  bool exists(const std::string& path) override { return target_.exists(path); }
  Status remove(const std::string& path) override { return target_.remove(path); }
  Status rename(const std::string& a, const std::string& b) override {
    return target_.rename(a, b);
  }
  Status appendLocked(const std::string& path, std::string_view data, int waitMs) override {
    return target_.appendLocked(path, data, waitMs);
  }
  // A default argument is chosen by the static type at the call, so it is repeated here for
  // callers that hold an EnvWrapper. The value is then passed on explicitly, and an explicit false
  // from the caller reaches the target unchanged.
  Status stat(const std::string& path, FileInfo* out, bool followLinks = true) override {
    return target_.stat(path, out, followLinks);
  }
  Status setMode(const std::string& path, unsigned mode) override {
    return target_.setMode(path, mode);
  }
  bool canWrite(const std::string& path) override { return target_.canWrite(path); }
  std::uint64_t freeDiskSpace(const std::string& dir) override {
    return target_.freeDiskSpace(dir);
  }
  Status listDir(const std::string& dir, std::vector<std::string>* names) override {
    return target_.listDir(dir, names);
  }
  Status makeDir(const std::string& path, unsigned mode) override {
    return target_.makeDir(path, mode);
  }
  Status removeDir(const std::string& path) override { return target_.removeDir(path); }
  std::string currentDir() override { return target_.currentDir(); }
  std::string driveDirectory(char letter) override { return target_.driveDirectory(letter); }
  Status changeDir(const std::string& dir) override { return target_.changeDir(dir); }
  // As with open, the Process comes straight from the target, so its reads, writes and wait are
  // outside the wrapper's reach.
  Status start(const std::vector<std::string>& argv, const StartOptions& o,
               std::unique_ptr<Process>* out) override {
    return target_.start(argv, o, out);
  }
  std::optional<std::string> variable(const std::string& name) override {
    return target_.variable(name);
  }
  std::vector<std::string> variables() override { return target_.variables(); }
  std::string hostName() override { return target_.hostName(); }
  std::string userName() override { return target_.userName(); }
  std::string programPath() override { return target_.programPath(); }
  std::string systemName() override { return target_.systemName(); }
  int processId() override { return target_.processId(); }
  std::uint64_t freeMemory() override { return target_.freeMemory(); }
  std::int64_t nowSeconds() override { return target_.nowSeconds(); }
  void today(int* y, int* m, int* d) override { target_.today(y, m, d); }

 private:
  // Being a reference, it is bound once in the constructor and cannot be pointed at another Env
  // later.
  Env& target_;
};

}  // namespace qv
