// FaultEnv: the failing File wrapper. Layer: platform/os (test double).
#include "platform/os/fault_env.h"

#include <cerrno>

namespace qv {
namespace {

// Wraps a File opened through FaultEnv and looks at the env's plan on every read, write and sync.
// A test can therefore change the plan while files are open, and the next call obeys it.
class FaultFile final : public File {
 public:
  FaultFile(std::unique_ptr<File> f, FaultEnv& env) : f_(std::move(f)), env_(env) {}

  Status readAt(std::uint64_t off, void* buf, std::size_t n, std::size_t* got) override {
    // The fault answers before the real file is asked, and *got is zeroed so that the caller sees
    // no bytes as read.
    if (env_.plan.failReads) {
      *got = 0;
      return Status(StatusCode::IoError, f_->path() + ": injected read fault", EIO);
    }
    return f_->readAt(off, buf, n, got);
  }
  Status writeAt(std::uint64_t off, const void* buf, std::size_t n) override {
    // The write is charged before it is made, so one that does not fit returns here with the real
    // file unchanged, not even partly written.
    QV_TRY(env_.spend(f_->path(), n));
    return f_->writeAt(off, buf, n);
  }
  Status size(std::uint64_t* out) override { return f_->size(out); }
  // Truncation is passed on without charging the budget or counting as a write.
  Status truncate(std::uint64_t len) override { return f_->truncate(len); }
  Status sync() override {
    // A planted failure returns before the counter, so syncs grows only for calls handed to the
    // real file.
    if (env_.plan.failSync)
      return Status(StatusCode::IoError, f_->path() + ": injected sync fault", EIO);
    ++env_.syncs;
    return f_->sync();
  }
  Status tryLock(std::uint64_t s, std::uint64_t l, LockKind k) override {
    return f_->tryLock(s, l, k);
  }
  Status unlock(std::uint64_t s, std::uint64_t l) override { return f_->unlock(s, l); }
  void unlockAll() override { f_->unlockAll(); }
  const std::vector<LockRange>& held() const override { return f_->held(); }
  FileId id() const override { return f_->id(); }
  const std::string& path() const override { return f_->path(); }
  bool writable() const override { return f_->writable(); }

 private:
  std::unique_ptr<File> f_;
  // Refers back to the env that opened the file, which must therefore outlive it.
  FaultEnv& env_;
};

}  // namespace

Status FaultEnv::spend(const std::string& path, std::uint64_t n) {
  // With a budget of 100, a write of 60 leaves 40. A following write of 50 is refused and sets the
  // budget to 0, so even a later write of 10 fails. When only writeCalls has run out, the budget
  // is left as it is.
  if (plan.writeBudget < n || plan.writeCalls == 0) {
    if (plan.writeBudget < n) plan.writeBudget = 0;  // no write fits any more
    return Status(StatusCode::DiskFull, path + ": injected disk full", ENOSPC);
  }
  plan.writeBudget -= n;
  --plan.writeCalls;
  ++writes;
  return Status::Ok();
}

Status FaultEnv::refused(const std::string& path) const {
  return Status(StatusCode::AccessDenied, path + ": injected refusal", EACCES);
}

Status FaultEnv::open(const std::string& path, const OpenOptions& o, std::unique_ptr<File>* out) {
  // A plain read-only open still passes while writes are refused. Creating counts as writing even
  // without o.write.
  if (plan.refuseWrites && (o.write || o.create)) return refused(path);
  std::unique_ptr<File> f;
  // A failed open returns here and leaves *out untouched.
  QV_TRY(target().open(path, o, &f));
  *out = std::make_unique<FaultFile>(std::move(f), *this);
  return Status::Ok();
}

}  // namespace qv

namespace qv {

Status FaultEnv::remove(const std::string& path) {
  if (plan.refuseWrites) return refused(path);
  return target().remove(path);
}

Status FaultEnv::rename(const std::string& a, const std::string& b) {
  // The refusal names the target b, the path that would have been replaced.
  if (plan.refuseWrites) return refused(b);
  return target().rename(a, b);
}

Status FaultEnv::appendLocked(const std::string& path, std::string_view data, int waitMs) {
  if (plan.refuseWrites) return refused(path);
  // The refusal is tested first, so a refused append spends nothing. The whole append counts as
  // one write call.
  QV_TRY(spend(path, data.size()));
  return target().appendLocked(path, data, waitMs);
}

Status FaultEnv::setMode(const std::string& path, unsigned mode) {
  if (plan.refuseWrites) return refused(path);
  return target().setMode(path, mode);
}

Status FaultEnv::makeDir(const std::string& path, unsigned mode) {
  if (plan.refuseWrites) return refused(path);
  return target().makeDir(path, mode);
}

Status FaultEnv::removeDir(const std::string& path) {
  if (plan.refuseWrites) return refused(path);
  return target().removeDir(path);
}

}  // namespace qv
