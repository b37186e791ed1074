// The journal's byte-for-byte undo: before-images of the chunks of a table's
// files ("P" entries) and their restore (see journal.h, guarantee 10).
//
// Layer: core. A "P" entry's image (journal_format.h):
//   3 digits  length of the file's name, then the name (no directory)
//   12 digits the file's size before the transaction
//   12 digits the offset of the bytes
//   the bytes as they were (none in the mark written when a table is adopted)
// Its record number is 0, which editions that do not know "P" pass over.
// The "P" entries kept before a write go out as one group behind a "G"
// entry that checks them (journal_format.h): one write and one sync.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/exit_hook.h"
#include "core/journal.h"
#include "core/journal_format.h"
#include "core/journal_text.h"
#include "platform/table/lock_scheme.h"

namespace qv {
namespace {

using namespace journal;

constexpr std::uint64_t kChunk = 512;
constexpr std::size_t kNameDigits = 3, kSizeDigits = 12;
// The journal is grown with "#" by its own size, at least kFillStep and at
// most kFillMax at a time: few fills (each a sync) while it is small, and
// never much more "#" than entries once a large batch has made it big.
constexpr std::uint64_t kFillStep = 64 * 1024, kFillMax = 8 * 1024 * 1024;

std::uint64_t number(std::string_view s) {
  return std::strtoull(std::string(s).c_str(), nullptr, 10);
}

// The check of a group: 64 bits over the nonce, the length and the bytes,
// eight bytes a step (read little-endian on every machine).
std::uint64_t groupCheck(std::uint64_t nonce, std::string_view bytes) {
  auto mix = [](std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
  };
  auto word = [](const char* p, std::size_t n) {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i)
      w |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return w;
  };
  constexpr std::uint64_t kOdd = 0x9e3779b97f4a7c15ULL;
  std::uint64_t h = mix(nonce ^ (bytes.size() * kOdd));
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    h = (h ^ word(bytes.data() + i, 8)) * kOdd;
    h ^= h >> 29;
  }
  h = (h ^ word(bytes.data() + i, bytes.size() - i) ^ (bytes.size() - i)) * kOdd;
  return mix(h);
}

// `n` hexadecimal digits, every one of them; false otherwise.
bool hexDigits(const char* p, std::size_t n, std::uint64_t* out) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = p[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | static_cast<std::uint64_t>(d);
  }
  *out = v;
  return true;
}

// A decimal field right-aligned with blanks, at least one digit.
bool decimalField(const char* p, std::size_t n, std::uint64_t* out) {
  std::size_t i = 0;
  while (i < n && p[i] == ' ') ++i;
  if (i == n) return false;
  std::uint64_t v = 0;
  for (; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(p[i] - '0');
  }
  *out = v;
  return true;
}

// A page of an index is rewritten while nobody walks it: its update lock,
// which readers hold for a moment.
bool lockIndexFile(File& f) {
  for (int i = 0; i < 5000; ++i) {
    Status s = f.tryLock(table::locks::kIndexLock, 1, LockKind::Exclusive);
    if (!s.is(StatusCode::Locked)) return s.ok();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

void Journal::adopt(table::Table& t, const std::string& alias, bool beforeChange) {
  if (paged_.count(&t) || logical_.count(&t)) return;
  // Put back whole only a table whose every write passes this journal and
  // that nobody else can change until the transaction ends.
  bool whole = cfg_.settings && cfg_.settings->guard == this && &t.settings() == cfg_.settings &&
               beforeChange && !t.readOnly() && (t.exclusive() || t.fileLocked());
  // What was written before the transaction is not its to undo.
  if (whole && !t.commit(false).ok()) whole = false;
  std::unique_ptr<File> f;
  if (whole && !env_->open(t.path(), OpenOptions{}, &f).ok()) whole = false;
  PagedFile pf;
  if (whole && !f->size(&pf.size).ok()) whole = false;
  if (!whole) {
    logical_.insert(&t);
    return;
  }
  PagedTable& pt = paged_[&t];
  pt.alias = alias;
  pt.files[t.path()] = pf;
  // The mark, with the header's chunk (its count and date change with any
  // write), waits for the table's first entry.
  keepChunks(pt, t.path(), f.get(), pf.size, pf.size);
  keepChunks(pt, t.path(), f.get(), 0, 1);
}

Status Journal::gatherWrite(PagedTable& pt, File& f, std::uint64_t off, std::uint64_t n) {
  auto [fi, fresh] = pt.files.try_emplace(f.path());
  if (fresh) QV_TRY(f.size(&fi->second.size));
  const std::uint64_t size = fi->second.size;
  // A file's first write in the transaction keeps its header chunk too (an
  // index's counter and root, a memo file's free block: written by most
  // changes), or the mark of an empty file: whatever grows is cut.
  if (fresh) keepChunks(pt, f.path(), &f, 0, size == 0 ? 0 : 1);
  keepChunks(pt, f.path(), &f, off, n == 0 ? size : std::min(off + n, size));
  return Status::Ok();
}

Status Journal::beforeWrite(table::Table& t, File& f, std::uint64_t off, std::uint64_t n) {
  auto it = paged_.find(&t);
  if (!active() || it == paged_.end()) return Status::Ok();
  QV_TRY(gatherWrite(it->second, f, off, n));
  writeGroup("pages-group");
  return Status::Ok();
}

Status Journal::beforeWrites(table::Table& t, const std::vector<table::PlannedWrite>& writes) {
  auto it = paged_.find(&t);
  if (!active() || it == paged_.end()) return Status::Ok();
  for (const table::PlannedWrite& w : writes)
    if (w.file && w.n) QV_TRY(gatherWrite(it->second, *w.file, w.off, w.n));
  writeGroup("pages-group");
  return Status::Ok();
}

// Entries for the chunks of [from, to) not kept yet, gathered for the next
// write (pending_). With from == to at the file's size: the mark that says
// its size alone.
void Journal::keepChunks(PagedTable& pt, const std::string& path, File* f, std::uint64_t from,
                         std::uint64_t to) {
  keepChunks(pt, path, f, Ranges{{from, to}});
}

void Journal::keepChunks(PagedTable& pt, const std::string& path, File* f, const Ranges& ranges) {
  PagedFile& pf = pt.files[path];
  std::string name;  // the file's, made for its first entry (most calls find every chunk kept)
  bool added = false;
  std::string& out = pending_.entries;
  auto add = [&](std::uint64_t at, const char* bytes, std::size_t n) {
    if (name.empty()) name = baseName(path);
    appendEntryHeader(out, kNameDigits + name.size() + 2 * kSizeDigits + n, pt.alias, 0, 'P');
    appendRjust(out, name.size(), kNameDigits);
    out += name;
    appendRjust(out, pf.size, kSizeDigits);
    appendRjust(out, at, kSizeDigits);
    out.append(bytes, n);
    added = true;
  };
  // Chunks not kept yet that follow each other are read at once, up to
  // kRunChunks of them.
  constexpr std::uint64_t kRunChunks = 256;
  std::string run;
  // The chunks [lo, hi) are kept by now: ranges in order that share chunks
  // look each one up once.
  std::uint64_t lo = 0, hi = 0;
  for (const auto& [from, to] : ranges) {
    const std::uint64_t end = std::min(to, pf.size);
    const std::uint64_t start = from / kChunk;
    const bool joins = start >= lo && start <= hi;
    std::uint64_t c = joins ? std::max(start, hi) : start;
    while (c * kChunk < end) {
      if (pf.kept.count(c)) {
        ++c;
        continue;
      }
      const std::uint64_t first = c;
      while (c * kChunk < end && c - first < kRunChunks && !pf.kept.count(c)) ++c;
      const std::uint64_t at = first * kChunk;
      run.resize(static_cast<std::size_t>(std::min(c * kChunk, pf.size) - at));
      Status s = f->readExact(at, run.data(), run.size());
      if (!s.ok()) fatalExit(1, "Eroare la citirea fisierului " + path + " (" + s.toString() + ")");
      for (std::uint64_t k = first; k < c; ++k) {
        pf.kept.insert(k);
        const std::size_t in = static_cast<std::size_t>((k - first) * kChunk);
        add(k * kChunk, run.data() + in, std::min<std::size_t>(kChunk, run.size() - in));
      }
    }
    if (!joins) lo = start;
    hi = std::max(joins ? hi : start, c);
  }
  if (!added && ranges.size() == 1 && ranges[0].first >= pf.size &&
      ranges[0].first == ranges[0].second)
    add(pf.size, "", 0);
}

void Journal::writeGroup(const char* p) {
  if (pending_.empty()) return;
  const std::string body = std::move(pending_.entries);
  pending_ = Pending();
  char image[kGroupImage + 1];
  std::snprintf(image, sizeof image, "%016llx%12llu%016llx",
                static_cast<unsigned long long>(nonce_),
                static_cast<unsigned long long>(body.size()),
                static_cast<unsigned long long>(groupCheck(nonce_, body)));
  std::string head;
  appendEntryHeader(head, kGroupImage, "", 0, 'G');
  head.append(image, kGroupImage);
  const std::string end(kEntryHeader, '#');
  const std::uint64_t size = head.size() + body.size() + end.size();
  if (offset_ + size > filled_) {
    // Ahead of the group, "#" on the disk where it goes: whatever part of
    // its writes a crash loses then reads as "#", never as older bytes.
    const std::uint64_t step = std::clamp(filled_, kFillStep, kFillMax);
    const std::uint64_t to = std::max(offset_ + size, filled_ + step);
    const std::string fill(static_cast<std::size_t>(std::min(to - filled_, kFillMax)), '#');
    for (std::uint64_t at = filled_; at < to;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(fill.size(), to - at));
      writeAt(at, std::string_view(fill.data(), n), at + n == to);
      at += n;
    }
    point("pages-fill");
    filled_ = to;
  }
  // The group's pieces go out one after the other and are synced once: a
  // crash before the sync leaves some of them over the "#", and the check
  // then fails.
  writePieces(offset_, {head, body, end}, true);
  point(p);
  offset_ += size - kEntryHeader;
}

bool Journal::groupChecks(File& jf, std::uint64_t off, std::size_t len, std::uint64_t* nonce) {
  char image[kGroupImage];
  std::uint64_t n = 0, length = 0, check = 0, size = 0;
  if (len != kGroupImage || !jf.readExact(off + kEntryHeader, image, kGroupImage).ok() ||
      !hexDigits(image, 16, &n) || !decimalField(image + 16, 12, &length) ||
      !hexDigits(image + 28, 16, &check) || n == 0 || (*nonce && n != *nonce))
    return false;
  const std::uint64_t at = off + kEntryHeader + kGroupImage;
  if (!jf.size(&size).ok() || at + length > size) return false;
  std::string body(static_cast<std::size_t>(length), '\0');
  if (!jf.readExact(at, body.data(), body.size()).ok() || groupCheck(n, body) != check)
    return false;
  *nonce = n;
  return true;
}

void Journal::keepRecords(table::Table& t, const std::vector<std::uint32_t>& recnos) {
  auto it = paged_.find(&t);
  if (!active() || it == paged_.end() || recnos.empty()) return;
  // The bytes are read through a handle of our own, as at the adoption; the
  // table's pending record was written by the batch's reads before this.
  std::unique_ptr<File> f;
  if (!env_->open(t.path(), OpenOptions{}, &f).ok()) return;  // kept write by write then
  Ranges ranges;
  ranges.reserve(recnos.size());
  const auto length = static_cast<std::uint64_t>(t.recordLength());
  for (std::uint32_t recno : recnos) {
    const std::uint64_t at = t.recordOffset(recno);
    ranges.emplace_back(at, at + length);
  }
  std::sort(ranges.begin(), ranges.end());
  keepChunks(it->second, t.path(), f.get(), ranges);
}

bool Journal::readPage(File& jf, std::uint64_t off, std::size_t len, Page* out) {
  constexpr std::size_t kFixed = kNameDigits + 2 * kSizeDigits;
  if (len < kFixed) return false;
  char head[kNameDigits];
  if (!jf.readExact(off, head, kNameDigits).ok()) return false;
  std::size_t nameLen = static_cast<std::size_t>(number(std::string_view(head, kNameDigits)));
  if (nameLen == 0 || kFixed + nameLen > len) return false;
  std::string rest(nameLen + 2 * kSizeDigits, ' ');
  if (!jf.readExact(off + kNameDigits, rest.data(), rest.size()).ok()) return false;
  out->file = rest.substr(0, nameLen);
  out->size = number(std::string_view(rest).substr(nameLen, kSizeDigits));
  out->off = number(std::string_view(rest).substr(nameLen + kSizeDigits, kSizeDigits));
  out->at = off + kFixed + nameLen;
  out->len = len - kFixed - nameLen;
  return out->file.find('/') == std::string::npos && out->file != "." && out->file != ".." &&
         out->off + out->len <= out->size;
}

// Every kept chunk back, newest entry first so the oldest image of a chunk
// is the one left; then what grew is cut when nobody else has the table
// open. The files are synced before the journal may go.
bool Journal::restorePages(File& jf, const std::vector<Page>& pages, RollbackTable& rt) {
  table::Table& t = *rt.table;
  const std::string dir = t.path().substr(0, t.path().size() - baseName(t.path()).size());
  auto pathOf = [&](const std::string& name) {
    if (name == baseName(t.path())) return t.path();
    if (name == baseName(memoPathOf(t.path()))) return memoPathOf(t.path());
    for (int n = 1; n <= t.orderCount(); ++n)
      if (baseName(t.indexPath(n)) == name) return t.indexPath(n);
    for (const std::string& f : rt.indexFiles)
      if (baseName(f) == name) return f;
    return dir + name;
  };
  struct Target {
    std::unique_ptr<File> file;
    std::uint64_t size = 0;
  };
  std::map<std::string, Target> files;
  bool ok = true;
  std::string bytes;
  for (auto p = pages.rbegin(); ok && p != pages.rend(); ++p) {
    std::string path = pathOf(p->file);
    Target& tg = files[path];
    tg.size = p->size;
    if (!tg.file) {
      OpenOptions o;
      o.write = true;
      if (!env_->open(path, o, &tg.file).ok()) {
        ok = false;
        break;
      }
      bool index = path != t.path() && path != memoPathOf(t.path());
      if (index && !lockIndexFile(*tg.file)) ok = false;
    }
    if (!ok || !p->len) continue;
    bytes.resize(p->len);
    if (!jf.readExact(p->at, bytes.data(), bytes.size()).ok())
      fatalExit(2, "Fisier jurnal distrus");
    if (!tg.file->writeAt(p->off, bytes.data(), bytes.size()).ok()) ok = false;
  }
  bool sole = ok && t.trySoleUse();
  for (auto& [path, tg] : files) {
    std::uint64_t now = 0;
    if (ok && sole && tg.file->size(&now).ok() && now > tg.size && !tg.file->truncate(tg.size).ok())
      ok = false;
    if (ok && !tg.file->sync().ok()) ok = false;
    if (tg.file) tg.file->unlockAll();
  }
  if (sole) t.endSoleUse();
  return ok;
}

void Journal::settledIndexes(const std::string& alias, RollbackTable& rt) {
  table::Table& t = *rt.table;
  for (const std::string& f : rt.indexFiles) {
    bool agrees = t.openIndex(f).ok() && t.verifyIndexes().ok();
    t.closeIndexes();
    if (!agrees && !t.rebuildIndexFile(f).ok() &&
        std::find(staleIndexes_.begin(), staleIndexes_.end(), alias) == staleIndexes_.end())
      staleIndexes_.push_back(alias);
  }
}

}  // namespace qv
