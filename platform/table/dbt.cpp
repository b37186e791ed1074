// DbtFile: memo blocks. Layer: platform/table.
#include "platform/table/dbt.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/table/bytes.h"
#include "platform/table/dbt_format.h"
#include "platform/table/lock_scheme.h"

namespace qv::table {

Status DbtFile::create(Env& env, const std::string& path) {
  std::vector<unsigned char> b(dbt::kBlockSize, 0);
  put32(&b[dbt::kNextFree], 1);
  std::unique_ptr<File> f;
  OpenOptions o;
  o.write = o.create = o.truncate = true;
  QV_TRY(env.open(path, o, &f));
  return f->writeAt(0, b.data(), b.size());
}

Status DbtFile::open(Env& env, const std::string& path, bool write, std::unique_ptr<DbtFile>* out) {
  auto d = std::make_unique<DbtFile>();
  OpenOptions o;
  o.write = write;
  QV_TRY(env.open(path, o, &d->file_));
  unsigned char b[4];
  Status s = d->file_->readExact(0, b, 4);
  if (!s.ok()) return Status(StatusCode::Corrupt, path + ": memo file header missing");
  *out = std::move(d);
  return Status::Ok();
}

Status DbtFile::read(std::uint32_t block, std::string* text) {
  text->clear();
  if (block == 0) return Status::Ok();
  std::uint64_t size = 0;
  QV_TRY(file_->size(&size));
  std::uint64_t off = static_cast<std::uint64_t>(block) * dbt::kBlockSize;
  if (off >= size)
    return Status(StatusCode::Corrupt,
                  file_->path() + ": memo block " + std::to_string(block) + " beyond the file");
  char buf[dbt::kBlockSize];
  while (off < size) {
    std::size_t got = 0;
    QV_TRY(file_->readAt(off, buf, sizeof buf, &got));
    if (got == 0) break;
    const void* end = std::memchr(buf, dbt::kEnd, got);
    if (end) {
      text->append(buf, static_cast<const char*>(end) - buf);
      return Status::Ok();
    }
    text->append(buf, got);
    if (text->size() > dbt::kMaxMemo)
      return Status(StatusCode::Corrupt, file_->path() + ": memo text not terminated");
    off += got;
  }
  return Status::Ok();  // a text running to the end of the file: take what is there
}

Status DbtFile::write(const std::string& text, std::uint32_t oldBlock, bool shared,
                      std::uint32_t* block) {
  std::string data = text;
  data.push_back(static_cast<char>(dbt::kEnd));
  data.push_back(static_cast<char>(dbt::kEnd));
  std::uint32_t blocks =
      static_cast<std::uint32_t>((data.size() + dbt::kBlockSize - 1) / dbt::kBlockSize);
  if (oldBlock != 0) {
    std::string old;
    if (read(oldBlock, &old).ok()) {
      std::uint32_t oldBlocks =
          static_cast<std::uint32_t>((old.size() + 2 + dbt::kBlockSize - 1) / dbt::kBlockSize);
      if (blocks <= oldBlocks) {
        *block = oldBlock;
        return file_->writeAt(static_cast<std::uint64_t>(oldBlock) * dbt::kBlockSize, data.data(),
                              data.size());
      }
    }
  }
  if (shared) {
    Status s;
    for (int i = 0; i < 2000; ++i) {  // holders keep it for microseconds
      s = file_->tryLock(locks::kHeaderLock, 1, LockKind::Exclusive);
      if (!s.is(StatusCode::Locked)) break;
      ::usleep(1000);
    }
    QV_TRY(s);
  }
  unsigned char h[4];
  Status s = file_->readExact(0, h, 4);
  std::uint32_t next = s.ok() ? get32(h) : 0;
  std::uint64_t size = 0;
  if (s.ok()) s = file_->size(&size);
  if (s.ok()) {
    std::uint32_t endBlock =
        static_cast<std::uint32_t>((size + dbt::kBlockSize - 1) / dbt::kBlockSize);
    if (next < 1 || next < endBlock)
      next = std::max<std::uint32_t>(endBlock, 1);  // never reuse live blocks
    data.resize(static_cast<std::size_t>(blocks) * dbt::kBlockSize, '\0');
    s = file_->writeAt(static_cast<std::uint64_t>(next) * dbt::kBlockSize, data.data(),
                       data.size());
  }
  if (s.ok()) {
    put32(h, next + blocks);
    s = file_->writeAt(0, h, 4);
  }
  if (shared) (void)file_->unlock(locks::kHeaderLock, 1);
  if (s.ok()) *block = next;
  return s;
}

}  // namespace qv::table
