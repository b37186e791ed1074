// NtxFile: the journal that makes every change of an index one unit, and
// the settling of a change whose writer was killed.
//
// Layer: platform/table. The region and directory layout is in
// ntx_format.h. Sections: the region, writing a change (open, commit),
// settling a killed writer's change (recover, restore, repair).
//
// Order of writes of one change (each step reaches the page cache before
// the next begins; a process killed between two steps leaves the file as
// the step before left it):
//   1. the directory (stamp, old root and free head, the record's intent)
//   2. the counter, odd (= the stamp): from here a change is in progress
//   3. the old images of the pages about to be overwritten (a page that was
//      free, only its next free page), then their count
//   4. the pages, growing runs first
//   5. root and free head, then the counter, even: the change is complete
// Settling (under the update lock, so the writer is known dead) puts the
// images of step 3 back, then gives the intent's record its key as the
// record stands, as a change of its own with the same stamp.
#include <atomic>
#include <cstring>

#include "platform/table/bytes.h"
#include "platform/table/ntx.h"
#include "platform/table/ntx_format.h"

namespace qv::table {

using namespace ntx;

namespace {

constexpr std::uint32_t kMinRegionPages = 16;

Status damaged(const std::string& path, const std::string& why) {
  return Status(StatusCode::Corrupt, path + ": index damaged (" + why + ")");
}

// Stores before this reach the file before stores after it (a process
// killed in between keeps the first, loses the second).
void order() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

std::uint32_t dirPages(std::uint32_t images) {
  if (images <= static_cast<std::uint32_t>(kJrnEntriesFirst)) return 1;
  std::uint32_t rest = images - kJrnEntriesFirst;
  return 1 + (rest + kJrnEntriesMore - 1) / kJrnEntriesMore;
}

// Where entry i of the directory lies in the directory pages.
std::size_t entryAt(std::uint32_t i) {
  if (i < static_cast<std::uint32_t>(kJrnEntriesFirst)) return kJrnEntries + kJrnEntrySize * i;
  return static_cast<std::size_t>(kPageSize) +
         kJrnEntrySize * static_cast<std::size_t>(i - kJrnEntriesFirst);
}

bool pageIn(std::uint32_t off, std::uint64_t size) {
  return off >= static_cast<std::uint32_t>(kPageSize) && off % kPageSize == 0 &&
         off + static_cast<std::uint64_t>(kPageSize) <= size;
}

}  // namespace

// ---- the region ------------------------------------------------------------

Status NtxFile::readJournalPlace() {
  unsigned char b[12];
  if (const unsigned char* m = map_.at(kJournalMarkAt, sizeof b))
    std::memcpy(b, m, sizeof b);
  else
    QV_TRY(file_->readExact(kJournalMarkAt, b, sizeof b));
  std::uint32_t off = get32(b + 4), pages = get32(b + 8);
  jrnOff_ = jrnPages_ = 0;
  if (get32(b) != kJournalMark || off == 0 || pages == 0 || pages > 1u << 20) return Status::Ok();
  std::uint64_t end = off + static_cast<std::uint64_t>(pages) * kPageSize;
  if (end > fileSize_) QV_TRY(refreshSize());
  if (!pageIn(off, fileSize_) || end > fileSize_) return Status::Ok();
  jrnOff_ = off;
  jrnPages_ = pages;
  return Status::Ok();
}

// A region of at least `pages` pages; a new one goes at the end of the file
// (after every page of the change) and carries an open change's directory
// with it before the header points at it.
Status NtxFile::ensureRegion(std::uint32_t pages) {
  if (jrnOff_ != 0 && jrnPages_ >= pages) return Status::Ok();
  std::uint32_t want = std::max({pages, kMinRegionPages, jrnPages_ * 2});
  std::uint64_t end = (fileSize_ + kPageSize - 1) / kPageSize * kPageSize;
  if (end + static_cast<std::uint64_t>(want) * kPageSize > 0xFFFFFFFFull)
    return Status(StatusCode::DiskFull, path() + ": index over 4 GB");
  std::vector<unsigned char> z(static_cast<std::size_t>(want) * kPageSize, 0);
  if (jrnOpen_) std::memcpy(z.data(), dir_.data(), dir_.size());
  std::uint64_t was = 0;
  QV_TRY(file_->size(&was));
  Status grown = writeRun(end, z.data(), z.size());
  if (!grown.ok()) {
    // Nothing points at a region the disk took only in part (the header
    // still names the old one, under the update lock): it is cut off.
    std::uint64_t now = 0;
    if (file_->size(&now).ok() && now > was) (void)file_->truncate(was);
    return grown;
  }
  fileSize_ = end + z.size();
  unsigned char b[12];
  put32(b, kJournalMark);
  put32(b + 4, static_cast<std::uint32_t>(end));
  put32(b + 8, want);
  QV_TRY(writeRun(kJournalMarkAt, b, 4));
  order();
  QV_TRY(writeRun(kJournalPlace, b + 4, 8));  // one aligned 8-byte write
  jrnOff_ = static_cast<std::uint32_t>(end);
  jrnPages_ = want;
  return Status::Ok();
}

// ---- writing a change ------------------------------------------------------

Status NtxFile::writeCounter(std::uint16_t c) {
  unsigned char b[2];
  put16(b, c);
  order();
  QV_TRY(writeRun(kCounter, b, 2));
  order();
  return Status::Ok();
}

Status NtxFile::writeRootAndFree() {
  unsigned char b[8];
  put32(b, root_);
  put32(b + 4, freeHead_);
  order();
  return writeRun(kRoot, b, 8);
}

// Steps 1 and 2: the directory with the intent, then the odd counter.
Status NtxFile::openJournal(const Intent* intent) {
  QV_TRY(ensureRegion(kMinRegionPages));
  std::uint16_t stamp = static_cast<std::uint16_t>(counter_ + ((counter_ & 1) ? 2 : 1));
  dir_.assign(kPageSize, 0);
  unsigned char* d = dir_.data();
  put32(d + kJrnMark, kJournalMark);
  put16(d + kJrnStamp, stamp);
  put16(d + kJrnKeySize, static_cast<std::uint32_t>(keySize_));
  put32(d + kJrnRoot, diskRoot_);
  put32(d + kJrnFree, diskFree_);
  put32(d + kJrnDirPages, 1);
  if (intent && intent->recno != 0) {
    put32(d + kJrnRecno, intent->recno);
    auto key = [&](bool has, const std::string& k, int at, int flag) {
      if (!has) return;
      d[flag] = 1;
      std::memset(d + at, ' ', static_cast<std::size_t>(keySize_));
      std::memcpy(d + at, k.data(), std::min(k.size(), static_cast<std::size_t>(keySize_)));
    };
    key(intent->hasWas, intent->was, kJrnOldKey, kJrnHasOld);
    key(intent->hasNow, intent->now, kJrnNewKey, kJrnHasNew);
  }
  QV_TRY(writeRun(jrnOff_, d, kJrnEntries));
  QV_TRY(writeCounter(stamp));
  counter_ = stamp;
  jrnOpen_ = true;
  return Status::Ok();
}

// Steps 3 to 5 for the pages changed in the session (all of them, from an
// open journal or a new one without intent). *journalled: the counter on
// disk is odd, so a failure from here on is settled by the next session.
Status NtxFile::commit(bool* journalled) {
  *journalled = jrnOpen_;
  if (!headerDirty_ && dirtyOffs_.empty() && !jrnOpen_) return Status::Ok();
  std::vector<std::uint32_t> pages;
  if (!cleared_) {
    for (std::uint32_t o : dirtyOffs_)
      if (cache_[o].dirty && o < freshFrom_) pages.push_back(o);
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  }
  // The pages as the file has them; a free one (no keys) is kept as its
  // next free page alone, so reusing the free list costs no images.
  std::uint32_t n = static_cast<std::uint32_t>(pages.size()), d = dirPages(n), images = 0;
  std::vector<unsigned char> old(static_cast<std::size_t>(n) * kPageSize);
  std::vector<std::uint32_t> word(2 * static_cast<std::size_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    unsigned char* b = old.data() + static_cast<std::size_t>(i) * kPageSize;
    QV_TRY(readPage(pages[i], b));
    int slot = get16(b + kPageSlots);
    bool free = get16(b + kPageCount) == 0 && slot >= kPageSlots && slot + 4 <= kPageSize;
    word[2 * i] = pages[i] | (free ? 1u : 0u);
    word[2 * i + 1] = free ? get32(b + slot + kItemChild) : images++;
  }
  if (jrnOff_ == 0 && !jrnOpen_) QV_TRY(readJournalPlace());
  QV_TRY(ensureRegion(d + images));
  if (!jrnOpen_) QV_TRY(openJournal(nullptr));
  *journalled = true;
  if (n > 0) {
    std::vector<unsigned char> buf(static_cast<std::size_t>(d + images) * kPageSize, 0);
    std::memcpy(buf.data(), dir_.data(), kPageSize);
    put32(buf.data() + kJrnImages, 0);
    put32(buf.data() + kJrnDirPages, d);
    for (std::uint32_t i = 0; i < n; ++i) {
      put32(buf.data() + entryAt(i), word[2 * i]);
      put32(buf.data() + entryAt(i) + 4, word[2 * i + 1]);
      if (!(word[2 * i] & 1))
        std::memcpy(buf.data() + static_cast<std::size_t>(d + word[2 * i + 1]) * kPageSize,
                    old.data() + static_cast<std::size_t>(i) * kPageSize, kPageSize);
    }
    QV_TRY(writeRun(jrnOff_, buf.data(), buf.size()));
    unsigned char c[4];
    put32(c, n);
    order();
    QV_TRY(writeRun(jrnOff_ + kJrnImages, c, 4));
  }
  QV_TRY(writePages());
  QV_TRY(writeRootAndFree());
  std::uint16_t done = static_cast<std::uint16_t>(counter_ + 1);
  QV_TRY(writeCounter(done));
  counter_ = done;
  diskRoot_ = root_;
  diskFree_ = freeHead_;
  jrnOpen_ = cleared_ = headerDirty_ = false;
  freshFrom_ = UINT64_MAX;
  *journalled = false;
  return Status::Ok();
}

void NtxFile::plannedWrites(std::vector<PlannedWrite>* out, bool beginning) {
  if (!beginning && !headerDirty_ && dirtyOffs_.empty() && !jrnOpen_) return;
  out->push_back({file_.get(), 0, static_cast<std::uint64_t>(kRoot + 8)});
  std::uint32_t pages = 0;
  for (std::uint32_t o : dirtyOffs_) {
    auto it = cache_.find(o);
    if (it != cache_.end() && it->second.dirty && o < freshFrom_ && o + kPageSize <= fileSize_) {
      out->push_back({file_.get(), o, static_cast<std::uint64_t>(kPageSize)});
      ++pages;
    }
  }
  // The directory and, at most, an image of every page.
  if (jrnOff_ != 0)
    out->push_back(
        {file_.get(), jrnOff_,
         static_cast<std::uint64_t>(std::min(dirPages(pages) + pages, jrnPages_)) * kPageSize});
}

// ---- settling a killed writer's change -------------------------------------

// Called holding the update lock (or in exclusive use) with an odd counter.
// A counter made odd by another program, without our directory, is left as
// it is.
Status NtxFile::recover() {
  QV_TRY(readJournalPlace());
  unsigned char dir[kPageSize];
  if (jrnOff_ != 0) QV_TRY(readPage(jrnOff_, dir));
  if (jrnOff_ == 0 || get32(dir + kJrnMark) != kJournalMark || get16(dir + kJrnStamp) != counter_ ||
      get16(dir + kJrnKeySize) != keySize_) {
    foreignOddSeen_ = true;
    foreignOdd_ = counter_;
    return Status::Ok();
  }
  QV_TRY(restoreImages(dir, writable_));
  if (!writable_) return Status::Ok();  // seen as before the change, from the cache
  ++recoveries_;
  dir_.assign(dir, dir + kPageSize);
  put32(dir_.data() + kJrnImages, 0);
  jrnOpen_ = true;
  QV_TRY(repairRecord(dir));
  bool journalled = false;
  return commit(&journalled);
}

// The pages as they were before the change: written back (then the count
// of journalled pages is cleared) or, for a read-only handle, put in the
// cache.
Status NtxFile::restoreImages(const unsigned char* dir, bool write) {
  std::uint32_t n = get32(dir + kJrnImages), d = get32(dir + kJrnDirPages);
  std::uint32_t oldRoot = get32(dir + kJrnRoot), oldFree = get32(dir + kJrnFree);
  QV_TRY(refreshSize());
  const auto bad = [&] { return damaged(path(), "journal of an interrupted change"); };
  if (d < dirPages(n) || d > jrnPages_ || !pageIn(oldRoot, fileSize_) ||
      (oldFree != 0 && !pageIn(oldFree, fileSize_)))
    return bad();
  std::vector<unsigned char> dirs(static_cast<std::size_t>(d) * kPageSize);
  std::memcpy(dirs.data(), dir, kPageSize);
  for (std::uint32_t k = 1; k < d; ++k)
    QV_TRY(
        readPage(jrnOff_ + k * kPageSize, dirs.data() + static_cast<std::size_t>(k) * kPageSize));
  dropCache();
  unsigned char img[kPageSize];
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t w = get32(dirs.data() + entryAt(i)), v = get32(dirs.data() + entryAt(i) + 4);
    std::uint32_t off = w & ~1u;
    if (!pageIn(off, fileSize_) ||
        (off >= jrnOff_ && off < jrnOff_ + static_cast<std::uint64_t>(jrnPages_) * kPageSize))
      return bad();
    Page p;
    if (w & 1) {
      if (v != 0 && !pageIn(v, fileSize_)) return bad();
      p.right = v;  // a free page: no keys, its next free page
      encodePage(p, img);
    } else {
      if (static_cast<std::uint64_t>(d) + v >= jrnPages_) return bad();
      QV_TRY(readPage(jrnOff_ + (d + v) * kPageSize, img));
    }
    if (write) {
      QV_TRY(writeRun(off, img, kPageSize));
    } else {
      QV_TRY(parsePage(off, img, &p));
      cache_[off] = std::move(p);
    }
  }
  root_ = oldRoot;
  freeHead_ = oldFree;
  if (!write) return Status::Ok();
  QV_TRY(writeRootAndFree());
  unsigned char z[4] = {0, 0, 0, 0};
  order();
  QV_TRY(writeRun(jrnOff_ + kJrnImages, z, 4));
  diskRoot_ = root_;
  diskFree_ = freeHead_;
  return Status::Ok();
}

// The intent's record gets exactly one key, the one its values give now
// (none when it never got counted), whatever keys the change left it.
Status NtxFile::repairRecord(const unsigned char* dir) {
  std::uint32_t recno = get32(dir + kJrnRecno);
  if (recno == 0 || !keyOfRecord_) return Status::Ok();
  std::string key;
  bool present = false;
  QV_TRY(keyOfRecord_(recno, &key, &present));
  const std::size_t size = static_cast<std::size_t>(keySize_);
  for (auto [flag, at] : {std::pair{kJrnHasOld, kJrnOldKey}, std::pair{kJrnHasNew, kJrnNewKey}}) {
    if (!dir[flag]) continue;
    std::string k(reinterpret_cast<const char*>(dir + at), size);
    for (int guard = 0; guard < 64; ++guard) {
      bool removed = false;
      QV_TRY(remove(k, recno, &removed));
      if (!removed) break;
    }
  }
  if (present) {
    NtxFile::Cursor c;
    bool exact = false;
    QV_TRY(locate(key, recno, &c, &exact));
    if (!exact) QV_TRY(insert(key, recno));
  }
  return Status::Ok();
}

}  // namespace qv::table
