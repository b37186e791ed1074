// NtxFile: NTX pages, sessions and the B-tree algorithms.
//
// Layer: platform/table. Sections: header, page cache and (de)serializing,
// sessions, walking (first/last/seek/locate/next/prev), changes (insert with
// split, remove with borrow/merge of emptied pages), flush and check. The
// journal that makes a change one unit is in ntx_journal.cpp.
#include "platform/table/ntx.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>

#include "platform/table/bytes.h"
#include "platform/table/lock_scheme.h"
#include "platform/table/ntx_format.h"

namespace qv::table {

using namespace ntx;

namespace {
constexpr int kMaxDepth = 48;
Status corrupt(const std::string& path, const std::string& why) {
  return Status(StatusCode::Corrupt, path + ": index damaged (" + why + ")");
}
}  // namespace

// ---- header -------------------------------------------------------------

Status parseNtxHeader(const unsigned char* p, std::size_t n, std::uint64_t fileSize,
                      std::string* expr, int* keySize, int* keyDec, int* maxItems,
                      std::uint32_t* root) {
  auto bad = [](const std::string& why) {
    return Status(StatusCode::Corrupt, "index header: " + why);
  };
  if (n < static_cast<std::size_t>(kPageSize)) return bad("truncated");
  if ((get16(p + kSig) & 0xFF) != kSignature) return bad("not an NTX index");
  int item = get16(p + kItemSize);
  *keySize = get16(p + kKeySize);
  *keyDec = get16(p + kKeyDec);
  *maxItems = get16(p + kMaxItems);
  *root = get32(p + kRoot);
  if (*keySize < 1 || *keySize > kMaxKeySize) return bad("key size out of range");
  if (item != *keySize + 8) return bad("item size does not match the key size");
  if (*maxItems < 2 || 2 + (*maxItems + 1) * (item + 2) > kPageSize)
    return bad("keys per page out of range");
  if (*root < static_cast<std::uint32_t>(kPageSize) || *root % kPageSize != 0 ||
      *root + kPageSize > fileSize)
    return bad("root page outside the file");
  expr->assign(reinterpret_cast<const char*>(p + kExpr),
               strnlen(reinterpret_cast<const char*>(p + kExpr), kExprLen));
  if (expr->empty()) return bad("empty key expression");
  return Status::Ok();
}

Status NtxFile::create(Env& env, const std::string& path, const std::string& expr, int keySize,
                       int keyDec, bool unique, bool exclusive, std::unique_ptr<NtxFile>* out) {
  if (keySize < 1 || keySize > kMaxKeySize)
    return Status(StatusCode::Invalid, path + ": key size out of range");
  if (expr.empty() || expr.size() >= static_cast<std::size_t>(kExprLen))
    return Status(StatusCode::Invalid, path + ": key expression empty or too long");
  std::vector<unsigned char> b(2 * kPageSize, 0);
  int item = keySize + 8, max = maxItemsFor(item);
  put16(&b[kSig], kSignature);
  put16(&b[kCounter], 1);
  put32(&b[kRoot], kPageSize);
  put16(&b[kItemSize], static_cast<std::uint32_t>(item));
  put16(&b[kKeySize], static_cast<std::uint32_t>(keySize));
  put16(&b[kKeyDec], static_cast<std::uint32_t>(keyDec));
  put16(&b[kMaxItems], static_cast<std::uint32_t>(max));
  put16(&b[kHalf], static_cast<std::uint32_t>(max / 2));
  std::memcpy(&b[kExpr], expr.data(), expr.size());
  b[kUnique] = unique ? 1 : 0;
  int base = 2 + (max + 1) * 2;
  for (int i = 0; i <= max; ++i)
    put16(&b[kPageSize + kPageSlots + 2 * i], static_cast<std::uint32_t>(base + i * item));
  {
    // Written over an old file first and cut to size after: a file never
    // shrinks below its header under a workstation that maps it.
    std::unique_ptr<File> f;
    OpenOptions o;
    o.write = o.create = true;
    QV_TRY(env.open(path, o, &f));
    QV_TRY(f->writeAt(0, b.data(), b.size()));
    QV_TRY(f->truncate(b.size()));
  }
  return open(env, path, true, exclusive, out);
}

Status NtxFile::open(Env& env, const std::string& path, bool write, bool exclusive,
                     std::unique_ptr<NtxFile>* out) {
  static std::atomic<std::uint64_t> opened{0};
  std::unique_ptr<NtxFile> x(new NtxFile());
  x->generation_ = (opened.fetch_add(1) + 1) << 32;
  OpenOptions o;
  o.write = write;
  QV_TRY(env.open(path, o, &x->file_));
  x->exclusive_ = exclusive;
  x->writable_ = write;
  QV_TRY(x->file_->size(&x->fileSize_));
  unsigned char h[kPageSize];
  std::size_t got = 0;
  QV_TRY(x->file_->readAt(0, h, sizeof h, &got));
  Status s = parseNtxHeader(h, got, x->fileSize_, &x->expr_, &x->keySize_, &x->keyDec_,
                            &x->maxItems_, &x->root_);
  if (!s.ok()) return Status(s.code(), path + ": " + s.detail());
  x->itemSize_ = x->keySize_ + 8;
  x->counter_ = get16(h + kCounter);
  x->freeHead_ = get32(h + kFreeHead);
  x->diskRoot_ = x->root_;
  x->diskFree_ = x->freeHead_;
  x->unique_ = h[kUnique] != 0;
  *out = std::move(x);
  return Status::Ok();
}

Status NtxFile::readShape(Env& env, const std::string& path, Shape* out) {
  std::unique_ptr<File> f;
  QV_TRY(env.open(path, OpenOptions{}, &f));
  unsigned char h[kPageSize];
  std::size_t got = 0;
  QV_TRY(f->readAt(0, h, sizeof h, &got));
  int maxItems = 0;
  std::uint32_t root = 0;
  // Any file size: a root outside the file does not hide the key.
  Status s = parseNtxHeader(h, got, ~std::uint64_t{0} >> 1, &out->expr, &out->keySize, &out->keyDec,
                            &maxItems, &root);
  if (!s.ok()) return Status(s.code(), path + ": " + s.detail());
  out->unique = h[kUnique] != 0;
  return Status::Ok();
}

Status NtxFile::build(Env& env, const std::string& path, const Shape& shape, KeyRun& keys) {
  std::string fresh = path + "~";
  Status s;
  {
    std::unique_ptr<NtxFile> x;
    s = create(env, fresh, shape.expr, shape.keySize, shape.keyDec, shape.unique, true, &x);
    if (s.ok()) s = x->beginWrite();
    if (s.ok()) {
      s = x->bulkLoad(keys);
      Status e = x->endWrite();
      if (s.ok()) s = e;
    }
    if (s.ok()) s = x->flush(true);
  }
  if (s.ok()) s = env.rename(fresh, path);
  if (!s.ok()) {
    (void)env.remove(fresh);
    return s;
  }
  (void)syncDirectoryOf(path);  // a filesystem that cannot says so, harmlessly
  return Status::Ok();
}

NtxFile::~NtxFile() {
  if (exclusive_ && writable_) (void)flush(false);
}

Status NtxFile::readHeader() {
  unsigned char h[12];
  if (const unsigned char* m = map_.at(0, sizeof h))
    std::memcpy(h, m, sizeof h);
  else
    QV_TRY(file_->readExact(0, h, sizeof h));
  std::uint16_t counter = get16(h + kCounter);
  std::uint32_t root = get32(h + kRoot), freeHead = get32(h + kFreeHead);
  // Unchanged since our own last look or change: the pages we cached and the
  // size we know (grown only by our own page allocations) still hold.
  bool moved = counter != counter_ || root != root_ || freeHead != freeHead_;
  if (moved || root + kPageSize > fileSize_) QV_TRY(refreshSize());
  if (moved) dropCache();
  counter_ = counter;
  root_ = diskRoot_ = root;
  freeHead_ = diskFree_ = freeHead;
  if (root_ < static_cast<std::uint32_t>(kPageSize) || root_ % kPageSize ||
      root_ + kPageSize > fileSize_)
    return corrupt(path(), "root page outside the file");
  return Status::Ok();
}

// The file only grows while open (pages we allocated may not be written
// yet), so the known size never shrinks here.
Status NtxFile::refreshSize() {
  std::uint64_t sz = 0;
  QV_TRY(file_->size(&sz));
  map_.setSize(sz);
  fileSize_ = std::max(fileSize_, sz);
  return Status::Ok();
}

Status NtxFile::readPage(std::uint32_t off, unsigned char* b) {
  if (const unsigned char* m = map_.at(off, kPageSize)) {
    std::memcpy(b, m, kPageSize);
    return Status::Ok();
  }
  return file_->readExact(off, b, kPageSize);
}

// Bytes inside the file go through the mapping when there is one; bytes that
// grow the file are written.
Status NtxFile::writeRun(std::uint64_t off, const unsigned char* b, std::size_t n) {
  if (before_) QV_TRY(before_(*file_, off, n));
  unsynced_ = true;
  if (map_.writable() && off + n <= map_.size()) {
    if (unsigned char* m = map_.at(off, n)) {
      std::memcpy(m, b, n);
      return Status::Ok();
    }
  }
  QV_TRY(file_->writeAt(off, b, n));
  map_.grown(off + n);
  return Status::Ok();
}

// ---- pages --------------------------------------------------------------

Status NtxFile::page(std::uint32_t off, Page** out) {
  auto it = cache_.find(off);
  if (it != cache_.end()) {
    *out = &it->second;
    return Status::Ok();
  }
  Page p;
  QV_TRY(loadPage(off, &p));
  auto ins = cache_.emplace(off, std::move(p));
  *out = &ins.first->second;
  return Status::Ok();
}

Status NtxFile::loadPage(std::uint32_t off, Page* out) {
  if (off + kPageSize > fileSize_ && !writing_) QV_TRY(refreshSize());  // grown by another writer?
  if (off < static_cast<std::uint32_t>(kPageSize) || off % kPageSize || off + kPageSize > fileSize_)
    return corrupt(path(), "page " + std::to_string(off) + " outside the file");
  unsigned char b[kPageSize];
  QV_TRY(readPage(off, b));
  return parsePage(off, b, out);
}

Status NtxFile::parsePage(std::uint32_t off, const unsigned char* b, Page* out) {
  Page& p = *out;
  int n = get16(b + kPageCount);
  if (n > maxItems_) return corrupt(path(), "key count of page " + std::to_string(off));
  int withChild = 0;
  for (int i = 0; i <= n; ++i) {
    int o = get16(b + kPageSlots + 2 * i);
    int need = i < n ? itemSize_ : 4;
    if (o < kPageSlots || o + need > kPageSize)
      return corrupt(path(), "item offset in page " + std::to_string(off));
    std::uint32_t child = get32(b + o + kItemChild);
    if (child + kPageSize > fileSize_ && !writing_) QV_TRY(refreshSize());
    if (child != 0 && (child % kPageSize || child < static_cast<std::uint32_t>(kPageSize) ||
                       child + kPageSize > fileSize_ || child == off))
      return corrupt(path(), "child page outside the file");
    withChild += child != 0;
    if (i < n) {
      Item it2;
      it2.child = child;
      it2.recno = get32(b + o + kItemRecno);
      it2.key.assign(reinterpret_cast<const char*>(b + o + kItemKey),
                     static_cast<std::size_t>(keySize_));
      p.items.push_back(std::move(it2));
    } else {
      p.right = child;
    }
  }
  if (n > 0 && withChild != 0 && withChild != n + 1)
    return corrupt(path(), "page mixes leaf and branch items");
  return Status::Ok();
}

// A page from the free list only when the list is sound: the head lies in
// the file, is not the root nor a page handed out already in this change
// (a cycle), and is marked free (no keys); otherwise the index is damaged,
// and a live page is never handed out twice.
Status NtxFile::allocPage(std::uint32_t* off, Page** p) {
  if (freeHead_ != 0) {
    std::uint32_t head = freeHead_;
    if (head % kPageSize || head < static_cast<std::uint32_t>(kPageSize) ||
        head + static_cast<std::uint64_t>(kPageSize) > fileSize_ || head == root_ ||
        std::find(handedOut_.begin(), handedOut_.end(), head) != handedOut_.end())
      return corrupt(path(), "free page list points at page " + std::to_string(head));
    Page* fp = nullptr;
    QV_TRY(page(head, &fp));
    if (!fp->items.empty())
      return corrupt(path(), "free page list holds page " + std::to_string(head) + " in use");
    *off = head;
    freeHead_ = fp->right;
    handedOut_.push_back(head);
    fp->items.clear();
    fp->right = 0;
    mark(*off);
    *p = fp;
  } else {
    std::uint64_t end = (fileSize_ + kPageSize - 1) / kPageSize * kPageSize;
    if (end + kPageSize > 0xFFFFFFFFull)
      return Status(StatusCode::DiskFull, path() + ": index over 4 GB");
    *off = static_cast<std::uint32_t>(end);
    fileSize_ = end + kPageSize;
    freshFrom_ = std::min(freshFrom_, end);
    Page& np = cache_[*off];
    np = Page{};
    mark(*off);
    *p = &np;
  }
  headerDirty_ = true;
  return Status::Ok();
}

void NtxFile::dropCache() {
  cache_.clear();
  dirtyOffs_.clear();
  freshFrom_ = UINT64_MAX;
  ++generation_;
}

// The session's changes, kept only in the cache, are let go: the tree is
// the one on disk again.
void NtxFile::forgetChanges() {
  dropCache();
  headerDirty_ = false;
  root_ = diskRoot_;
  freeHead_ = diskFree_;
}

Status NtxFile::resync() {
  dropCache();
  handedOut_.clear();
  headerDirty_ = false;
  jrnOpen_ = false;
  std::uint64_t sz = 0;
  QV_TRY(file_->size(&sz));
  map_.setSize(sz);
  fileSize_ = sz;
  unsigned char h[12];
  QV_TRY(file_->readExact(0, h, sizeof h));
  counter_ = get16(h + kCounter);
  root_ = diskRoot_ = get32(h + kRoot);
  freeHead_ = diskFree_ = get32(h + kFreeHead);
  return readJournalPlace();
}

void NtxFile::mark(std::uint32_t off) {
  Page& p = cache_[off];
  if (!p.dirty) dirtyOffs_.push_back(off);
  p.dirty = true;
}

Status NtxFile::freePage(std::uint32_t off) {
  handedOut_.erase(std::remove(handedOut_.begin(), handedOut_.end(), off), handedOut_.end());
  Page& p = cache_[off];
  p.items.clear();
  p.right = freeHead_;
  mark(off);
  freeHead_ = off;
  headerDirty_ = true;
  return Status::Ok();
}

void NtxFile::encodePage(const Page& p, unsigned char* b) const {
  int base = kPageSlots + (maxItems_ + 1) * 2;
  std::memset(b, 0, kPageSize);
  put16(b + kPageCount, static_cast<std::uint32_t>(p.items.size()));
  for (int i = 0; i <= maxItems_; ++i)
    put16(b + kPageSlots + 2 * i, static_cast<std::uint32_t>(base + i * itemSize_));
  for (std::size_t i = 0; i < p.items.size(); ++i) {
    unsigned char* it = b + base + i * itemSize_;
    put32(it + kItemChild, p.items[i].child);
    put32(it + kItemRecno, p.items[i].recno);
    std::memcpy(it + kItemKey, p.items[i].key.data(), static_cast<std::size_t>(keySize_));
  }
  put32(b + base + p.items.size() * itemSize_ + kItemChild, p.right);
}

// The changed pages, runs of neighbours in one write each. Runs that grow
// the file go first, so that no page in the file points at one beyond its
// end. Pages a failed write left out stay dirty for a later try.
Status NtxFile::writePages() {
  std::vector<std::uint32_t> offs;
  offs.swap(dirtyOffs_);
  std::sort(offs.begin(), offs.end());
  offs.erase(std::unique(offs.begin(), offs.end()), offs.end());
  offs.erase(
      std::remove_if(offs.begin(), offs.end(), [&](std::uint32_t o) { return !cache_[o].dirty; }),
      offs.end());
  struct Run {
    std::size_t k, e;
  };
  std::vector<Run> runs;
  for (std::size_t k = 0; k < offs.size();) {
    std::size_t e = k + 1;
    while (e < offs.size() && offs[e] == offs[e - 1] + kPageSize && e - k < 1024) ++e;
    runs.push_back({k, e});
    k = e;
  }
  std::stable_partition(runs.begin(), runs.end(), [&](const Run& r) {
    return offs[r.e - 1] + static_cast<std::uint64_t>(kPageSize) > map_.size();
  });
  std::vector<unsigned char> run;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    auto [k, e] = runs[i];
    run.resize((e - k) * kPageSize);
    for (std::size_t j = k; j < e; ++j)
      encodePage(cache_[offs[j]], run.data() + (j - k) * kPageSize);
    Status w = writeRun(offs[k], run.data(), run.size());
    if (!w.ok()) {
      for (std::size_t r = i; r < runs.size(); ++r)
        for (std::size_t j = runs[r].k; j < runs[r].e; ++j) {
          cache_[offs[j]].dirty = true;
          dirtyOffs_.push_back(offs[j]);
        }
      return w;
    }
    for (std::size_t j = k; j < e; ++j) cache_[offs[j]].dirty = false;
  }
  return Status::Ok();
}

// ---- sessions -----------------------------------------------------------

Status NtxFile::lockIndex(LockKind kind) {
  Status s;
  useconds_t pause = 50;
  for (int i = 0; i < 4000; ++i) {  // bounded: about four seconds at worst
    s = file_->tryLock(locks::kIndexLock, 1, kind);
    if (!s.is(StatusCode::Locked)) return s;
    ::usleep(pause);
    if (pause < 1000) pause *= 2;
  }
  return s;
}

// Ends a session, its lock and, in shared use unless it wrote, whatever it
// cached of a change. (Exclusive use keeps its cache: it holds the changes
// of earlier sessions that are not in the file yet.)
Status NtxFile::endSession(bool wrote) {
  if (!wrote && !exclusive_) {
    forgetChanges();
    jrnOpen_ = false;
  }
  handedOut_.clear();
  sessionDepth_ = 0;
  writing_ = false;
  if (!exclusive_) (void)file_->unlock(locks::kIndexLock, 1);
  return Status::Ok();
}

// A session start that meets a killed writer's change settles it first
// (read-only handles see the tree as it was before that change). A key
// callback that unwinds ends the session on its way.
Status NtxFile::beginRead() {
  if (sessionDepth_++ > 0) return Status::Ok();
  Status s;
  try {
    if (exclusive_) {
      if (!checked_ && (counter_ & 1)) {
        writing_ = writable_;
        s = recover();
        writing_ = false;
      }
      checked_ = s.ok();
    } else {
      s = lockIndex(LockKind::Shared);
      if (s.ok()) s = readHeader();
      if (s.ok() && unsettled() && writable_) {
        (void)file_->unlock(locks::kIndexLock, 1);
        s = lockIndex(LockKind::Exclusive);
        if (s.ok()) s = readHeader();
        writing_ = true;
        if (s.ok() && unsettled()) s = recover();
        writing_ = false;
        (void)file_->unlock(locks::kIndexLock, 1);
        if (s.ok()) s = lockIndex(LockKind::Shared);
        if (s.ok()) s = readHeader();
      }
      if (s.ok() && unsettled() && !writable_) s = recover();
    }
  } catch (...) {
    writing_ = false;
    (void)endSession(false);
    throw;
  }
  if (!s.ok()) {
    writing_ = false;
    (void)endSession(false);
  }
  return s;
}

void NtxFile::endRead() {
  if (sessionDepth_ > 0 && --sessionDepth_ == 0 && !exclusive_)
    (void)file_->unlock(locks::kIndexLock, 1);
}

Status NtxFile::beginWrite(const Intent* intent) {
  if (!writable_) return Status(StatusCode::AccessDenied, path() + ": index opened read-only");
  if (sessionDepth_ > 0) return Status(StatusCode::Invalid, path() + ": nested index session");
  sessionDepth_ = 1;
  writing_ = true;
  handedOut_.clear();
  Status s;
  try {
    if (exclusive_) {
      if (!checked_ && (counter_ & 1)) s = recover();
      checked_ = s.ok();
    } else {
      s = lockIndex(LockKind::Exclusive);
      if (s.ok()) s = readHeader();
      if (s.ok()) s = readJournalPlace();
      if (s.ok() && unsettled()) s = recover();
      if (s.ok() && intent) s = openJournal(intent);
    }
  } catch (...) {
    (void)endSession(false);
    throw;
  }
  if (!s.ok()) (void)endSession(false);
  return s;
}

Status NtxFile::endWrite() {
  if (!writing_) return Status::Ok();
  bool journalled = false;
  Status s = exclusive_ ? Status::Ok() : commit(&journalled);
  (void)endSession(s.ok());
  return s;
}

void NtxFile::abortWrite() {
  if (writing_) (void)endSession(false);
}

Status NtxFile::writeIntent(const Intent& intent) {
  if (!writing_ || exclusive_ || jrnOpen_)
    return Status(StatusCode::Invalid, path() + ": no change to carry an intent");
  return openJournal(&intent);
}

Status NtxFile::cancelWrite() {
  if (!writing_) return Status::Ok();
  if (exclusive_) return Status(StatusCode::Invalid, path() + ": changes kept until flush");
  forgetChanges();
  handedOut_.clear();
  cleared_ = false;
  // Pages given out in the cache were never written: the file ends where it did.
  std::uint64_t sz = 0;
  if (file_->size(&sz).ok()) {
    map_.setSize(sz);
    fileSize_ = sz;
  }
  return endWrite();
}

// Exclusive use writes its cached changes here, as one change.
Status NtxFile::flush(bool sync) {
  if (exclusive_ && writable_ && (headerDirty_ || !dirtyOffs_.empty())) {
    bool journalled = false;
    Status s = commit(&journalled);
    if (!s.ok() && journalled) {
      // Part of the change may be in the file: the next session puts the
      // tree back as it was before it.
      dropCache();
      checked_ = false;
    }
    if (!s.ok()) return s;
  }
  // A file this index did not write since its last sync needs none.
  if (!sync || !unsynced_) return Status::Ok();
  QV_TRY(file_->sync());
  unsynced_ = false;
  return Status::Ok();
}

// ---- walking ------------------------------------------------------------

int NtxFile::cmpPrefix(const std::string& k, std::string_view sought) const {
  return std::memcmp(k.data(), sought.data(), std::min(sought.size(), k.size()));
}

Status NtxFile::normalizeUp(Cursor* c) {
  while (!c->path.empty()) {
    Page* p = nullptr;
    QV_TRY(page(c->path.back().page, &p));
    if (c->path.back().slot < static_cast<int>(p->items.size())) return Status::Ok();
    c->path.pop_back();
  }
  return Status::Ok();
}

template <class Pred>
Status NtxFile::lowerBound(const Pred& pred, Cursor* c, bool normalize) {
  c->path.clear();
  std::uint32_t off = root_;
  for (int depth = 0;; ++depth) {
    if (depth > kMaxDepth) return corrupt(path(), "tree too deep or cyclic");
    Page* p = nullptr;
    QV_TRY(page(off, &p));
    auto it = std::partition_point(p->items.begin(), p->items.end(),
                                   [&](const Item& x) { return !pred(x); });
    int slot = static_cast<int>(it - p->items.begin());
    c->path.push_back({off, slot});
    std::uint32_t ch = p->child(slot);
    if (ch == 0) break;
    off = ch;
  }
  return normalize ? normalizeUp(c) : Status::Ok();
}

Status NtxFile::descendLeft(std::uint32_t off, Cursor* c) {
  for (int depth = 0;; ++depth) {
    if (depth > kMaxDepth || c->path.size() > static_cast<std::size_t>(kMaxDepth))
      return corrupt(path(), "tree too deep or cyclic");
    Page* p = nullptr;
    QV_TRY(page(off, &p));
    c->path.push_back({off, 0});
    std::uint32_t ch = p->child(0);
    if (ch == 0) break;
    off = ch;
  }
  return normalizeUp(c);
}

namespace {
void upPrev(NtxFile::Cursor* c) {
  c->path.pop_back();
  while (!c->path.empty()) {
    auto& t = c->path.back();
    if (t.slot > 0) {
      --t.slot;
      return;
    }
    c->path.pop_back();
  }
}
}  // namespace

Status NtxFile::descendRight(std::uint32_t off, Cursor* c) {
  for (int depth = 0;; ++depth) {
    if (depth > kMaxDepth || c->path.size() > static_cast<std::size_t>(kMaxDepth))
      return corrupt(path(), "tree too deep or cyclic");
    Page* p = nullptr;
    QV_TRY(page(off, &p));
    int n = static_cast<int>(p->items.size());
    c->path.push_back({off, n});
    std::uint32_t ch = p->right;
    if (ch == 0) {
      if (n > 0)
        c->path.back().slot = n - 1;
      else
        upPrev(c);
      return Status::Ok();
    }
    off = ch;
  }
}

Status NtxFile::first(Cursor* c) {
  c->path.clear();
  return descendLeft(root_, c);
}

Status NtxFile::last(Cursor* c) {
  c->path.clear();
  return descendRight(root_, c);
}

Status NtxFile::seek(std::string_view key, bool after, Cursor* c) {
  std::string_view k =
      key.substr(0, std::min<std::size_t>(key.size(), static_cast<std::size_t>(keySize_)));
  if (after) return lowerBound([&](const Item& x) { return cmpPrefix(x.key, k) > 0; }, c, true);
  return lowerBound([&](const Item& x) { return cmpPrefix(x.key, k) >= 0; }, c, true);
}

Status NtxFile::locate(std::string_view key, std::uint32_t recno, Cursor* c, bool* exact) {
  std::string k(key.substr(0, static_cast<std::size_t>(keySize_)));
  k.resize(static_cast<std::size_t>(keySize_), ' ');
  QV_TRY(lowerBound(
      [&](const Item& x) {
        int r = std::memcmp(x.key.data(), k.data(), k.size());
        return r > 0 || (r == 0 && x.recno >= recno);
      },
      c, true));
  Entry e;
  *exact = false;
  if (!c->atEnd()) {
    QV_TRY(entry(*c, &e));
    if (e.recno == recno && e.key == k) {
      *exact = true;
      return Status::Ok();
    }
  }
  // Equal keys out of record order (a file another program wrote): scan them.
  Cursor s;
  QV_TRY(seek(k, false, &s));
  for (std::size_t guard = 0; !s.atEnd() && guard < 100000000; ++guard) {
    QV_TRY(entry(s, &e));
    if (e.key != k) break;
    if (e.recno == recno) {
      *c = s;
      *exact = true;
      return Status::Ok();
    }
    QV_TRY(next(&s));
  }
  return Status::Ok();
}

Status NtxFile::next(Cursor* c) {
  if (c->atEnd()) return Status::Ok();
  Page* p = nullptr;
  QV_TRY(page(c->path.back().page, &p));
  int i = ++c->path.back().slot;
  std::uint32_t ch = p->child(i);
  if (ch != 0) return descendLeft(ch, c);
  return normalizeUp(c);
}

Status NtxFile::prev(Cursor* c) {
  if (c->atEnd()) return Status::Ok();
  Page* p = nullptr;
  QV_TRY(page(c->path.back().page, &p));
  int i = c->path.back().slot;
  std::uint32_t ch = p->child(i);
  if (ch != 0) return descendRight(ch, c);
  if (i > 0)
    c->path.back().slot = i - 1;
  else
    upPrev(c);
  return Status::Ok();
}

Status NtxFile::entry(const Cursor& c, Entry* e) {
  if (c.atEnd()) return Status(StatusCode::NotFound, path() + ": no entry at end");
  Page* p = nullptr;
  QV_TRY(page(c.path.back().page, &p));
  const Item& it = p->items.at(static_cast<std::size_t>(c.path.back().slot));
  e->key = it.key;
  e->recno = it.recno;
  return Status::Ok();
}

// ---- changes ------------------------------------------------------------

Status NtxFile::insertAt(Cursor& path, Item item) {
  std::uint32_t rightOfItem = 0;
  for (int level = static_cast<int>(path.path.size()) - 1;; --level) {
    auto fr = path.path[static_cast<std::size_t>(level)];
    Page* p = nullptr;
    QV_TRY(page(fr.page, &p));
    p->items.insert(p->items.begin() + fr.slot, std::move(item));
    if (rightOfItem) p->setChild(fr.slot + 1, rightOfItem);
    mark(fr.page);
    if (static_cast<int>(p->items.size()) <= maxItems_) return Status::Ok();
    // Split: the middle key goes up, the upper half moves to a new page.
    int m = static_cast<int>(p->items.size()), mid = m / 2;
    std::uint32_t rOff = 0;
    Page* r = nullptr;
    QV_TRY(allocPage(&rOff, &r));
    QV_TRY(page(fr.page, &p));  // (pointers stay valid; re-fetched for clarity)
    r->items.assign(std::make_move_iterator(p->items.begin() + mid + 1),
                    std::make_move_iterator(p->items.end()));
    r->right = p->right;
    item = std::move(p->items[static_cast<std::size_t>(mid)]);
    p->right = item.child;
    p->items.resize(static_cast<std::size_t>(mid));
    item.child = fr.page;
    rightOfItem = rOff;
    if (level == 0) {
      std::uint32_t nOff = 0;
      Page* nr = nullptr;
      QV_TRY(allocPage(&nOff, &nr));
      nr->items.push_back(std::move(item));
      nr->right = rOff;
      root_ = nOff;
      headerDirty_ = true;
      return Status::Ok();
    }
  }
}

Status NtxFile::insert(std::string_view key, std::uint32_t recno) {
  ++generation_;
  std::string k(key.substr(0, static_cast<std::size_t>(keySize_)));
  k.resize(static_cast<std::size_t>(keySize_), ' ');
  Cursor c;
  if (unique_) {
    QV_TRY(seek(k, false, &c));
    Entry e;
    if (!c.atEnd() && entry(c, &e).ok() && e.key == k) return Status::Ok();
  }
  QV_TRY(lowerBound(
      [&](const Item& x) {
        int r = std::memcmp(x.key.data(), k.data(), k.size());
        return r > 0 || (r == 0 && x.recno > recno);
      },
      &c, false));
  Item it;
  it.recno = recno;
  it.key = std::move(k);
  return insertAt(c, std::move(it));
}

Status NtxFile::fixEmpty(Cursor& path) {
  while (path.path.size() > 1) {
    auto fr = path.path.back();
    Page* p = nullptr;
    QV_TRY(page(fr.page, &p));
    if (!p->items.empty()) return Status::Ok();
    path.path.pop_back();
    auto qf = path.path.back();
    Page* q = nullptr;
    QV_TRY(page(qf.page, &q));
    int j = qf.slot;
    if (q->items.empty() || q->child(j) != fr.page)
      return corrupt(this->path(), "parent link lost");
    if (j > 0) {
      std::uint32_t lOff = q->child(j - 1);
      Page* l = nullptr;
      QV_TRY(page(lOff, &l));
      Item& sep = q->items[static_cast<std::size_t>(j - 1)];
      if (l->items.size() >= 2) {
        Item moved{l->right, sep.recno, sep.key};
        p->items.insert(p->items.begin(), std::move(moved));
        sep.recno = l->items.back().recno;
        sep.key = l->items.back().key;
        l->right = l->items.back().child;
        l->items.pop_back();
      } else {
        l->items.push_back(Item{l->right, sep.recno, sep.key});
        l->right = p->right;
        q->items.erase(q->items.begin() + (j - 1));
        q->setChild(j - 1, lOff);
        QV_TRY(freePage(fr.page));
      }
      mark(lOff), mark(fr.page), mark(qf.page);
    } else {
      std::uint32_t rOff = q->child(1);
      Page* r = nullptr;
      QV_TRY(page(rOff, &r));
      Item& sep = q->items[0];
      if (r->items.size() >= 2) {
        p->items.push_back(Item{p->right, sep.recno, sep.key});
        p->right = r->items[0].child;
        sep.recno = r->items[0].recno;
        sep.key = r->items[0].key;
        r->items.erase(r->items.begin());
        mark(rOff), mark(fr.page), mark(qf.page);
      } else {
        p->items.push_back(Item{p->right, sep.recno, sep.key});
        for (auto& x : r->items) p->items.push_back(x);
        p->right = r->right;
        q->items.erase(q->items.begin());
        q->setChild(0, fr.page);
        mark(fr.page), mark(qf.page);
        QV_TRY(freePage(rOff));
      }
    }
  }
  // The root: an empty branch root hands over to its only child.
  Page* root = nullptr;
  QV_TRY(page(root_, &root));
  if (root->items.empty() && root->right != 0) {
    std::uint32_t old = root_;
    root_ = root->right;
    headerDirty_ = true;
    QV_TRY(freePage(old));
  }
  return Status::Ok();
}

Status NtxFile::remove(std::string_view key, std::uint32_t recno, bool* removed) {
  *removed = false;
  ++generation_;
  Cursor c;
  bool exact = false;
  QV_TRY(locate(key, recno, &c, &exact));
  if (!exact) return Status::Ok();
  auto fr = c.path.back();
  Page* p = nullptr;
  QV_TRY(page(fr.page, &p));
  std::uint32_t ch = p->items[static_cast<std::size_t>(fr.slot)].child;
  if (ch != 0) {
    // A branch key is replaced by its predecessor, taken from a leaf.
    QV_TRY(descendRight(ch, &c));
    if (c.atEnd() || c.path.back().page == fr.page) return corrupt(path(), "empty subtree");
    auto lf = c.path.back();
    Page* l = nullptr;
    QV_TRY(page(lf.page, &l));
    Item& pred = l->items[static_cast<std::size_t>(lf.slot)];
    p->items[static_cast<std::size_t>(fr.slot)].recno = pred.recno;
    p->items[static_cast<std::size_t>(fr.slot)].key = pred.key;
    l->items.erase(l->items.begin() + lf.slot);
    mark(fr.page), mark(lf.page);
  } else {
    p->items.erase(p->items.begin() + fr.slot);
    mark(fr.page);
  }
  *removed = true;
  return fixEmpty(c);
}

Status NtxFile::clear() {
  dropCache();
  unsynced_ = true;
  if (before_) QV_TRY(before_(*file_, kPageSize, 0));
  QV_TRY(file_->truncate(kPageSize));
  map_.setSize(kPageSize);
  fileSize_ = kPageSize;
  freeHead_ = 0;
  // The journal region went with the pages: its place must not point into
  // the pages that take its room.
  const unsigned char none[12] = {};
  QV_TRY(writeRun(kJournalMarkAt, none, sizeof none));
  jrnOff_ = jrnPages_ = 0;
  jrnOpen_ = false;
  cleared_ = true;
  Page* p = nullptr;
  QV_TRY(allocPage(&root_, &p));
  headerDirty_ = true;
  return Status::Ok();
}

namespace {
// A key to sort: its first eight bytes as one number (their order is the
// bytes' order), where its bytes lie, and its record.
struct SortKey {
  std::uint64_t head;
  std::uint32_t at;
  std::uint32_t recno;
};
std::uint64_t headOf(const char* k, std::size_t n) {
  unsigned char b[8] = {};
  std::memcpy(b, k, std::min<std::size_t>(n, 8));
  std::uint64_t h = 0;
  for (unsigned char c : b) h = h << 8 | c;
  return h;
}
// memcmp's answer for short keys, eight bytes a step, without a call.
int compareBytes(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t x = headOf(a + i, 8), y = headOf(b + i, 8);
    if (x != y) return x < y ? -1 : 1;
  }
  for (; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}
// An item of a level being built: its key is the sorted key number `key`.
struct BuiltItem {
  std::uint32_t child, recno, key;
};
}  // namespace

// The tree is written bottom up straight into the file after the empty root
// clear() left: pages filled to three quarters, the key after each page
// going up as the separator whose child it is. Pages follow one another in
// the order they are made, the first leaf taking the root's place; the last
// page made is the root.
Status NtxFile::bulkLoad(std::vector<Entry>& entries) {
  KeyRun keys;
  keys.bytes.reserve(entries.size() * static_cast<std::size_t>(keySize_));
  keys.recnos.reserve(entries.size());
  for (Entry& e : entries) {
    e.key.resize(static_cast<std::size_t>(keySize_), ' ');
    keys.bytes += e.key;
    keys.recnos.push_back(e.recno);
  }
  std::vector<Entry>().swap(entries);  // taken: its memory goes back now
  return bulkLoad(keys);
}

Status NtxFile::bulkLoad(KeyRun& given) {
  const std::size_t ks = static_cast<std::size_t>(keySize_);
  const std::size_t count = given.recnos.size();
  if (given.bytes.size() != count * ks)
    return Status(StatusCode::Invalid, path() + ": keys of another size than the index's");
  const char* keys = given.bytes.data();
  std::vector<SortKey> order(count);
  for (std::size_t i = 0; i < count; ++i)
    order[i] = SortKey{headOf(keys + i * ks, ks), static_cast<std::uint32_t>(i), given.recnos[i]};
  std::vector<std::uint32_t>().swap(given.recnos);
  auto before = [&](const SortKey& a, const SortKey& b) {
    if (a.head != b.head) return a.head < b.head;
    if (ks > 8) {
      const int c = compareBytes(keys + a.at * ks + 8, keys + b.at * ks + 8, ks - 8);
      if (c != 0) return c < 0;
    }
    return a.recno < b.recno;
  };
  // Keys that arrive in order (a file written in key order) need no sort.
  if (!std::is_sorted(order.begin(), order.end(), before))
    std::sort(order.begin(), order.end(), before);
  auto keyAt = [&](std::uint32_t n) { return keys + order[n].at * ks; };
  QV_TRY(clear());
  std::vector<BuiltItem> level;
  level.reserve(order.size());
  for (std::uint32_t n = 0; n < order.size(); ++n) {
    if (unique_ && !level.empty() && std::memcmp(keyAt(level.back().key), keyAt(n), ks) == 0)
      continue;
    level.push_back(BuiltItem{0, order[n].recno, n});
  }
  if (level.empty()) return Status::Ok();
  // The pages go out in runs of neighbours; the first starts at the root.
  dropCache();
  const std::uint32_t first = root_;
  std::uint32_t nextPage = first;
  std::vector<unsigned char> run;
  std::uint32_t runAt = first;
  const int base = kPageSlots + (maxItems_ + 1) * 2;
  auto emit = [&](const BuiltItem* items, std::size_t n, std::uint32_t right,
                  std::uint32_t* off) -> Status {
    if (static_cast<std::uint64_t>(nextPage) + kPageSize > 0xFFFFFFFFull)
      return Status(StatusCode::DiskFull, path() + ": index over 4 GB");
    *off = nextPage;
    nextPage += kPageSize;
    run.resize(run.size() + kPageSize);
    unsigned char* b = run.data() + run.size() - kPageSize;
    std::memset(b, 0, kPageSize);
    put16(b + kPageCount, static_cast<std::uint32_t>(n));
    for (int i = 0; i <= maxItems_; ++i)
      put16(b + kPageSlots + 2 * i, static_cast<std::uint32_t>(base + i * itemSize_));
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char* it = b + base + i * itemSize_;
      put32(it + kItemChild, items[i].child);
      put32(it + kItemRecno, items[i].recno);
      std::memcpy(it + kItemKey, keyAt(items[i].key), ks);
    }
    put32(b + base + n * itemSize_ + kItemChild, right);
    if (run.size() < kBuildRunBytes) return Status::Ok();
    Status w = writeRun(runAt, run.data(), run.size());
    runAt += static_cast<std::uint32_t>(run.size());
    run.clear();
    return w;
  };
  const std::size_t max = static_cast<std::size_t>(maxItems_);
  const std::size_t fill = std::max<std::size_t>(1, max * 3 / 4);
  std::uint32_t right = 0;
  for (;;) {
    std::vector<BuiltItem> up;
    std::uint32_t last = 0;
    std::size_t i = 0;
    while (i < level.size()) {
      std::size_t rem = level.size() - i, take = rem <= max ? rem : fill;
      if (rem > max && rem - take == 1) take = take + 1 <= max ? take + 1 : take - 1;
      std::uint32_t off = 0;
      const std::size_t from = i;
      i += take;
      if (i < level.size()) {
        BuiltItem sep = level[i++];
        QV_TRY(emit(level.data() + from, take, sep.child, &off));
        sep.child = off;
        up.push_back(sep);
      } else {
        QV_TRY(emit(level.data() + from, take, right, &off));
      }
      last = off;
    }
    if (up.empty()) {
      if (!run.empty()) QV_TRY(writeRun(runAt, run.data(), run.size()));
      fileSize_ = std::max<std::uint64_t>(fileSize_, nextPage);
      root_ = last;
      headerDirty_ = true;
      return Status::Ok();
    }
    level = std::move(up);
    right = last;
  }
}

// ---- checks -------------------------------------------------------------

Status NtxFile::check(const std::function<void(const Entry&)>& f) {
  std::set<std::uint32_t> seen;
  int leafDepth = -1;
  std::string prevKey;
  bool havePrev = false;
  // Every page is read once: one not cached is read into the walk's own
  // place and not kept (a check at a table's open would otherwise keep its
  // whole index parsed in memory). Nothing below drops the cache, so a
  // cached page stays where it is while its children are walked.
  std::function<Status(std::uint32_t, int)> walk = [&](std::uint32_t off, int depth) -> Status {
    if (depth > kMaxDepth || !seen.insert(off).second) return corrupt(path(), "page reached twice");
    Page read;
    const Page* p = &read;
    if (auto it = cache_.find(off); it != cache_.end())
      p = &it->second;
    else
      QV_TRY(loadPage(off, &read));
    const Page& copy = *p;
    if (copy.items.empty() && off != root_) return corrupt(path(), "empty page");
    for (std::size_t i = 0; i <= copy.items.size(); ++i) {
      std::uint32_t ch = copy.child(static_cast<int>(i));
      if (ch) {
        QV_TRY(walk(ch, depth + 1));
      } else if (leafDepth < 0) {
        leafDepth = depth;
      } else if (leafDepth != depth) {
        return corrupt(path(), "leaves at different depths");
      }
      if (i < copy.items.size()) {
        const Item& it = copy.items[i];
        if (havePrev && it.key < prevKey) return corrupt(path(), "keys out of order");
        prevKey = it.key;
        havePrev = true;
        f(Entry{it.key, it.recno});
      }
    }
    return Status::Ok();
  };
  return walk(root_, 0);
}

}  // namespace qv::table
