// DbtFile: memo blocks. Layer: platform/table.
#include "platform/table/dbt.h"

#include <unistd.h>

#include <algorithm>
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
  Status s = f->writeAt(0, b.data(), b.size());
  if (!s.ok()) {
    f.reset();
    (void)env.remove(path);  // no memo file rather than one without its header
  }
  return s;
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
  if (sole_) QV_TRY(know());
  if (!tail_.empty() && block >= tailAt_ && block < next_) {
    // A text still collected: it ends inside what was collected.
    const std::size_t at = static_cast<std::size_t>(block - tailAt_) * dbt::kBlockSize;
    const void* end = std::memchr(tail_.data() + at, dbt::kEnd, tail_.size() - at);
    const std::size_t len =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - (tail_.data() + at))
            : tail_.size() - at;
    text->assign(tail_.data() + at, len);
    return Status::Ok();
  }
  std::uint64_t size = 0;
  QV_TRY(fileSize(&size));
  std::uint64_t off = static_cast<std::uint64_t>(block) * dbt::kBlockSize;
  if (off >= size)
    return Status(StatusCode::Corrupt,
                  file_->path() + ": memo block " + std::to_string(block) + " beyond the file");
  char buf[dbt::kBlockSize];
  while (off < size) {
    std::size_t got = 0;
    QV_TRY(readSome(off, buf, sizeof buf, &got));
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

Status DbtFile::fileSize(std::uint64_t* size) {
  if (sole_ && known_) {
    *size = size_;
    return Status::Ok();
  }
  return file_->size(size);
}

Status DbtFile::readSome(std::uint64_t off, char* buf, std::size_t n, std::size_t* got) {
  if (!sole_) return file_->readAt(off, buf, n, got);
  const bool inside = off >= windowAt_ && off - windowAt_ < window_.size();
  if (!inside || window_.size() - (off - windowAt_) < n) {
    // Read ahead from here: texts are mostly read in the order they lie.
    window_.resize(kWindowBytes);
    std::size_t have = 0;
    Status s = file_->readAt(off, window_.data(), window_.size(), &have);
    window_.resize(s.ok() ? have : 0);
    windowAt_ = off;
    QV_TRY(s);
  }
  const std::size_t at = static_cast<std::size_t>(off - windowAt_);
  *got = std::min(n, window_.size() - at);
  std::memcpy(buf, window_.data() + at, *got);
  return Status::Ok();
}

Status DbtFile::lockHeader(bool shared) {
  if (!shared) return Status::Ok();
  Status s;
  for (int i = 0; i < 2000; ++i) {  // holders keep it for microseconds
    s = file_->tryLock(locks::kHeaderLock, 1, LockKind::Exclusive);
    if (!s.is(StatusCode::Locked)) break;
    ::usleep(1000);
  }
  return s;
}

Status DbtFile::setHead(std::uint32_t head) {
  unsigned char b[8];
  std::memcpy(b, dbt::kListMagic, 4);
  put32(b + 4, head);
  return put(dbt::kListMark, b, sizeof b);
}

namespace {
// A free run's header, checked against the blocks below the next free one.
struct Run {
  std::uint32_t at = 0, blocks = 0, next = 0;
};
Status readRun(File& f, std::uint32_t at, std::uint32_t nextFree, Run* r, bool* sound) {
  unsigned char b[dbt::kRunHeader];
  *sound = false;
  r->at = at;
  if (at < 1 || at >= nextFree) return Status::Ok();
  Status s = f.readExact(static_cast<std::uint64_t>(at) * dbt::kBlockSize, b, sizeof b);
  if (!s.ok()) return s.is(StatusCode::Corrupt) ? Status::Ok() : s;
  r->blocks = get32(b + dbt::kRunBlocks);
  r->next = get32(b + dbt::kRunNext);
  *sound = std::memcmp(b, dbt::kRunMagic, dbt::kRunMagicLen) == 0 && r->blocks >= 1 &&
           r->blocks <= nextFree - at;
  return Status::Ok();
}
Status listHead(File& f, std::uint32_t* head) {
  unsigned char b[8];
  *head = 0;
  std::size_t got = 0;
  QV_TRY(f.readAt(dbt::kListMark, b, sizeof b, &got));
  if (got == sizeof b && std::memcmp(b, dbt::kListMagic, 4) == 0) *head = get32(b + 4);
  return Status::Ok();
}
Status nextFreeBlock(File& f, std::uint32_t* next) {
  unsigned char h[4];
  QV_TRY(f.readExact(0, h, 4));
  std::uint64_t size = 0;
  QV_TRY(f.size(&size));
  std::uint32_t endBlock =
      static_cast<std::uint32_t>((size + dbt::kBlockSize - 1) / dbt::kBlockSize);
  *next = get32(h);
  if (*next < 1 || *next < endBlock) *next = std::max<std::uint32_t>(endBlock, 1);
  return Status::Ok();
}
}  // namespace

Status DbtFile::takeFree(std::uint32_t blocks, std::uint32_t nextFree, std::uint32_t* block) {
  *block = 0;
  std::uint32_t at = 0, prev = 0;
  QV_TRY(listHead(*file_, &at));
  Run best;
  std::uint32_t bestPrev = 0;
  for (int i = 0; at != 0 && i < 64; ++i) {  // best fit among the first runs
    Run r;
    bool sound = false;
    QV_TRY(readRun(*file_, at, nextFree, &r, &sound));
    if (!sound) return setHead(0);  // a damaged list is dropped, never trusted
    if (r.blocks >= blocks && (best.at == 0 || r.blocks < best.blocks)) {
      best = r;
      bestPrev = prev;
      if (r.blocks == blocks) break;
    }
    prev = at;
    at = r.next;
  }
  if (best.at == 0) return Status::Ok();
  unsigned char b[4];
  if (best.blocks == blocks) {  // the whole run: unlinked
    put32(b, best.next);
    QV_TRY(bestPrev
               ? put(static_cast<std::uint64_t>(bestPrev) * dbt::kBlockSize + dbt::kRunNext, b, 4)
               : setHead(best.next));
    *block = best.at;
    return Status::Ok();
  }
  put32(b, best.blocks - blocks);  // the run's end: its header stays
  QV_TRY(put(static_cast<std::uint64_t>(best.at) * dbt::kBlockSize + dbt::kRunBlocks, b, 4));
  *block = best.at + best.blocks - blocks;
  return Status::Ok();
}

Status DbtFile::release(std::uint32_t block, bool shared) {
  if (block == 0) return Status::Ok();
  std::string text;
  if (!read(block, &text).ok()) return Status::Ok();  // not a readable text: left alone
  return releaseRun(
      block, static_cast<std::uint32_t>((text.size() + 1 + dbt::kBlockSize - 1) / dbt::kBlockSize),
      shared);
}

// Every step writes a header or a pointer that is whole before anything
// links to it, so a kill only loses blocks. A run next to a free one joins it.
Status DbtFile::releaseRun(std::uint32_t block, std::uint32_t blocks, bool shared) {
  if (block == 0 || blocks == 0) return Status::Ok();
  QV_TRY(flush());
  known_ = false;
  QV_TRY(lockHeader(shared));
  Status s = [&]() -> Status {
    std::uint32_t next = 0;
    QV_TRY(nextFreeBlock(*file_, &next));
    if (block >= next || blocks > next - block) return Status::Ok();
    // Never a block twice: the list is walked for an overlap (and checked).
    std::uint32_t head = 0, at = 0, prev = 0;
    QV_TRY(listHead(*file_, &head));
    Run before, after;  // free runs ending where this starts, starting where it ends
    std::uint32_t afterPrev = 0;
    at = head;
    for (int i = 0; at != 0; ++i) {
      Run r;
      bool sound = false;
      QV_TRY(readRun(*file_, at, next, &r, &sound));
      if (!sound || i >= dbt::kMaxRuns) {
        head = 0;  // dropped: its blocks are lost
        before = after = Run();
        break;
      }
      if (block < r.at + r.blocks && r.at < block + blocks) return Status::Ok();
      if (r.at + r.blocks == block) before = r;
      if (block + blocks == r.at) {
        after = r;
        afterPrev = prev;
      }
      prev = at;
      at = r.next;
    }
    unsigned char b[dbt::kRunHeader];
    if (before.at != 0) {  // the run before grows over these blocks
      put32(b, before.blocks + blocks);
      return put(static_cast<std::uint64_t>(before.at) * dbt::kBlockSize + dbt::kRunBlocks, b, 4);
    }
    std::memcpy(b, dbt::kRunMagic, dbt::kRunMagicLen);
    if (after.at != 0) {  // a run here takes the place of the one after
      put32(b + dbt::kRunBlocks, blocks + after.blocks);
      put32(b + dbt::kRunNext, after.next);
      QV_TRY(put(static_cast<std::uint64_t>(block) * dbt::kBlockSize, b, sizeof b));
      put32(b, block);
      return afterPrev
                 ? put(static_cast<std::uint64_t>(afterPrev) * dbt::kBlockSize + dbt::kRunNext, b,
                       4)
                 : setHead(block);
    }
    put32(b + dbt::kRunBlocks, blocks);
    put32(b + dbt::kRunNext, head);
    QV_TRY(put(static_cast<std::uint64_t>(block) * dbt::kBlockSize, b, sizeof b));
    return setHead(block);
  }();
  if (shared) (void)file_->unlock(locks::kHeaderLock, 1);
  return s;
}

Status DbtFile::write(const std::string& text, std::uint32_t oldBlock, bool shared,
                      std::uint32_t* block) {
  std::string data = text;
  data.push_back(static_cast<char>(dbt::kEnd));
  data.push_back(static_cast<char>(dbt::kEnd));
  std::uint32_t blocks =
      static_cast<std::uint32_t>((data.size() + dbt::kBlockSize - 1) / dbt::kBlockSize);
  if (sole_ && !shared && oldBlock == 0) {
    QV_TRY(know());
    if (head_ == 0) {  // no free run to take: the end of the file, collected
      if (tail_.empty()) tailAt_ = next_;
      data.resize(static_cast<std::size_t>(blocks) * dbt::kBlockSize, '\0');
      tail_ += data;
      *block = next_;
      next_ += blocks;
      return tail_.size() >= kTailBytes ? flush() : Status::Ok();
    }
  }
  // Anything else works on the file as it is, read again afterwards.
  QV_TRY(flush());
  known_ = false;
  if (oldBlock != 0) {
    std::string old;
    if (read(oldBlock, &old).ok()) {
      std::uint32_t oldBlocks =
          static_cast<std::uint32_t>((old.size() + 2 + dbt::kBlockSize - 1) / dbt::kBlockSize);
      if (blocks <= oldBlocks) {
        *block = oldBlock;
        QV_TRY(
            put(static_cast<std::uint64_t>(oldBlock) * dbt::kBlockSize, data.data(), data.size()));
        // The blocks a shorter text no longer reaches (counted as little as
        // the old text could have had) are free from now on.
        auto had =
            static_cast<std::uint32_t>((old.size() + 1 + dbt::kBlockSize - 1) / dbt::kBlockSize);
        return had > blocks ? releaseRun(oldBlock + blocks, had - blocks, shared) : Status::Ok();
      }
    }
  }
  QV_TRY(lockHeader(shared));
  std::uint32_t next = 0, at = 0;
  Status s = nextFreeBlock(*file_, &next);
  if (s.ok()) s = takeFree(blocks, next, &at);
  if (s.ok() && at != 0) {
    s = put(static_cast<std::uint64_t>(at) * dbt::kBlockSize, data.data(), data.size());
  } else if (s.ok()) {
    at = next;  // never reuse live blocks: the end of the file
    data.resize(static_cast<std::size_t>(blocks) * dbt::kBlockSize, '\0');
    std::uint64_t was = 0;
    s = file_->size(&was);
    if (s.ok()) s = put(static_cast<std::uint64_t>(at) * dbt::kBlockSize, data.data(), data.size());
    // What the disk took of a text it could not hold is cut off again
    // (under the header lock nobody points there): the file ends as it did.
    std::uint64_t now = 0;
    if (!s.ok() && was && file_->size(&now).ok() && now > was) (void)file_->truncate(was);
    if (s.ok()) {
      unsigned char h[4];
      put32(h, at + blocks);
      s = put(0, h, 4);
    }
  }
  if (shared) (void)file_->unlock(locks::kHeaderLock, 1);
  if (s.ok()) *block = at;
  return s;
}

Status DbtFile::put(std::uint64_t off, const void* buf, std::size_t n) {
  if (before_) QV_TRY(before_(*file_, off, n));
  if (off < windowAt_ + window_.size() && windowAt_ < off + n) window_.clear();
  unsynced_ = true;
  Status s = file_->writeAt(off, buf, n);
  if (!s.ok()) known_ = false;  // how much got there is not known
  if (known_) size_ = std::max<std::uint64_t>(size_, off + n);
  return s;
}

Status DbtFile::know() {
  if (known_) return Status::Ok();
  std::uint32_t next = 0, head = 0;
  QV_TRY(nextFreeBlock(*file_, &next));
  QV_TRY(listHead(*file_, &head));
  QV_TRY(file_->size(&size_));
  nextOnDisk_ = next;  // a header lagging behind the size is left as it is
  next_ = next;
  head_ = head;
  known_ = true;
  return Status::Ok();
}

Status DbtFile::flush() {
  if (tail_.empty() && (!known_ || next_ == nextOnDisk_)) return Status::Ok();
  if (!tail_.empty()) {
    Status s =
        put(static_cast<std::uint64_t>(tailAt_) * dbt::kBlockSize, tail_.data(), tail_.size());
    tail_.clear();
    if (!s.ok()) {
      known_ = false;  // those texts are not there; the header never pointed past them
      return s;
    }
  }
  unsigned char h[4];
  put32(h, next_);
  QV_TRY(put(0, h, 4));
  nextOnDisk_ = next_;
  return Status::Ok();
}

Status DbtFile::sync() {
  QV_TRY(flush());
  if (!unsynced_) return Status::Ok();
  QV_TRY(file_->sync());
  unsynced_ = false;
  return Status::Ok();
}

Status DbtFile::setSole(bool on) {
  if (on == sole_) return Status::Ok();
  Status s = flush();
  forget();
  sole_ = on;
  return s;
}

void DbtFile::forget() {
  tail_.clear();
  window_.clear();
  known_ = false;
}

DbtFile::~DbtFile() {
  (void)flush();
}

}  // namespace qv::table
