// The journalled transaction (see journal.h and journal_format.h).
#include "core/journal.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <thread>

#include "core/exit_hook.h"
#include "core/journal_format.h"
#include "core/journal_text.h"
#include "core/schema.h"
#include "core/status_text.h"
#include "platform/table/dbf.h"
#include "platform/table/dbt.h"
#include "platform/table/lock_scheme.h"
#include "platform/value/text.h"

namespace qv {
namespace {

using namespace journal;

// The block number in a record's memo slot (10 characters), 0 when blank.
std::uint32_t memoBlockAt(const char* slot) {
  return static_cast<std::uint32_t>(
      std::strtoul(trimBlanks(std::string_view(slot, kMemoSlot)).c_str(), nullptr, 10));
}

[[noreturn]] void damaged() {
  fatalExit(2, "Fisier jurnal distrus");
}

// A write the file layer refused, in the user's words.
std::string refusedWrite(const Status& s) {
  if (s.is(StatusCode::DiskFull)) return writeRefusedText(s);
  std::string file = s.detail().substr(0, s.detail().find(": "));
  if (s.is(StatusCode::AccessDenied)) return "Scriere interzisa in fisierul " + file;
  return "Eroare la scrierea fisierului " + file;
}

// The journal (or a memo copy it keeps) could not be written: the change it
// was to guard is not made; the run ends and the next start rolls back what
// the journal holds.
[[noreturn]] void fileError(const std::string& path, const Status& s) {
  Status named = s.detail().rfind(path, 0) == 0 ? s : Status(s.code(), path, s.sysErrno());
  fatalExit(1, refusedWrite(named) + ". Tranzactia va fi anulata la refacerea bazei de date.");
}

// A refusal of the disk (as opposed to damage in the file).
bool writeRefused(const Status& s) {
  return s.is(StatusCode::DiskFull) || s.is(StatusCode::IoError) ||
         (s.is(StatusCode::AccessDenied) && s.sysErrno() != 0);
}

// A transaction's nonce (never 0): its groups bear it, so no group of an
// earlier journal in the same file passes for one of its own. The clocks,
// the process and the journal's previous nonce, mixed.
std::uint64_t freshNonce(Env& env, std::uint64_t previous) {
  std::uint64_t n = static_cast<std::uint64_t>(env.processId()) << 40 ^ previous;
  n ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  n ^= static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())
       << 17;
  n = (n ^ n >> 31) * 0x9e3779b97f4a7c15ULL;
  n ^= n >> 29;
  return n ? n : 1;
}

}  // namespace

struct Journal::Entry {
  std::uint64_t off = 0;
  std::size_t len = 0;
  std::string alias;
  std::uint32_t recno = 0;
  char op = ' ';
};

Journal::Journal(JournalConfig cfg)
    : cfg_(std::move(cfg)), env_(cfg_.env ? cfg_.env : &Env::posix()) {}

Journal::~Journal() {
  forget();
}

std::string Journal::journalPath(const std::string& name) const {
  return cfg_.dir + upperAscii(name) + ".JUR";
}
std::string Journal::lockTablePath(const std::string& name) const {
  return cfg_.dir + upperAscii(name) + ".DBF";
}

Status Journal::openLockTable(const std::string& name, Wait wait) {
  std::string path = lockTablePath(name);
  if (!env_->exists(path)) {
    Status c = table::Table::create(*env_, path, schema::structureOf("jrn"));
    // A journal directory that is not there is the installation's fault, not
    // another workstation's transaction: the run ends saying which.
    if (c.is(StatusCode::NoDirectory))
      fatalExit(1, "Subdirectorul " + upperAscii(path) + " NU exista !");
    if (!c.ok() && !env_->exists(path)) return c;
  }
  if (wait == Wait::Once) return table::Table::open(*env_, path, {true, false}, nullptr, &lock_);
  return waitInTurn(name, path);
}

// The workstation whose transaction runs: the first field of its journal
// ("" while there is none yet).
std::string Journal::holderStation(const std::string& name) const {
  std::unique_ptr<File> f;
  char h[kStationWidth];
  if (!env_->open(journalPath(name), OpenOptions{}, &f).ok() ||
      !f->readExact(0, h, kStationWidth).ok())
    return "";
  return trimBlanks(std::string_view(h, kStationWidth));
}

// Waiting in turn for the lock table. Only the workstation holding the turn
// byte of the lock table (locks::kExclusiveTurn, on a File of its own) tries
// to open it, and it gives the turn up once the table is its own: a
// workstation that ends a transaction and begins the next must take the turn
// first, which a waiter already holds. Those waiting for the turn try again
// after a short randomised pause. The turn is given up while the box shows.
Status Journal::waitInTurn(const std::string& name, const std::string& path) {
  std::string title = cfg_.title ? cfg_.title("jrn") : "";
  std::string text = "Incerc sa deschid EXCLUSIV fisierul " + (title.empty() ? path : title);
  std::unique_ptr<File> turn;
  OpenOptions o;
  o.write = true;
  bool turns = env_->open(path, o, &turn).ok();  // no turn on a read-only directory
  bool mine = false;
  bool shown = false;
  std::string holder;  // the workstation named in the wait box
  auto giveUpTurn = [&] {
    if (mine) (void)turn->unlock(table::locks::kExclusiveTurn, 1);
    mine = false;
  };
  int looks = 0;  // the holder is read again every so many attempts
  auto showBox = [&] {
    if (!cfg_.waitBox || (shown && ++looks % 64)) return;
    std::string now = holderStation(name);
    if (!shown || now != holder)
      cfg_.waitBox({"Tranzactia " + upperAscii(name) + " este in lucru pe statia " +
                        (now.empty() ? "?" : now) + ".",
                    "Asteptati ... (Esc - renuntare)"});
    holder = now;
  };
  auto done = [&](const Status& s) {
    giveUpTurn();
    if (shown && cfg_.message) cfg_.message("");
    if (shown && cfg_.waitBox) cfg_.waitBox({});
    return s;
  };
  // Given up (Esc) or abandoned after the wait: said, and nil answered.
  auto refused = [&](const char* how) {
    Status s = done(Status(StatusCode::Locked, path + ": in use by another workstation"));
    if (holder.empty()) holder = holderStation(name);
    if (cfg_.waitRefused)
      cfg_.waitRefused("Tranzactia " + upperAscii(name) + " este in lucru pe statia " +
                       (holder.empty() ? "?" : holder));
    if (cfg_.warn)
      cfg_.warn({"", std::string(how),
                 "Tranzactia " + upperAscii(name) + " este in lucru pe statia " +
                     (holder.empty() ? "?" : holder) + ".",
                 ""});
    return s;
  };
  std::minstd_rand rng(
      static_cast<unsigned>(env_->processId()) ^
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (;;) {
    auto start = std::chrono::steady_clock::now();
    int pauseMs = 1;
    for (;;) {
      if (turns && !mine) {
        Status t = turn->tryLock(table::locks::kExclusiveTurn, 1, LockKind::Exclusive);
        mine = t.ok();
        if (!t.ok() && !t.is(StatusCode::Locked)) turns = false;
      }
      if (mine || !turns) {
        Status s = table::Table::open(*env_, path, {true, false}, nullptr, &lock_);
        if (s.ok() || !s.is(StatusCode::Locked)) return done(s);
      }
      std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
      if (waited.count() >= cfg_.lockWaitSeconds) break;
      if (!shown && cfg_.message) cfg_.message(text);
      showBox();
      shown = true;
      // The turn's holder looks often; the others spread out.
      int ms = mine ? 1 : pauseMs + static_cast<int>(rng() % static_cast<unsigned>(pauseMs + 1));
      bool gaveUp = false;
      if (cfg_.pause)
        gaveUp = cfg_.pause(ms);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      if (gaveUp) return refused("Ati renuntat la asteptarea tranzactiei.");
      pauseMs = std::min(pauseMs * 2, 16);
    }
    giveUpTurn();
    if (!cfg_.askRetry || !cfg_.askRetry(text))
      return refused("Timpul de asteptare a tranzactiei a expirat.");
  }
}

void Journal::eraseCommitted(const std::string& name) {
  std::string ok = cfg_.dir + upperAscii(name) + ".JOK";
  if (env_->exists(ok)) (void)env_->remove(ok);
}

// The last committed journal's file becomes the next one's: renamed to the
// temporary name and written over, rather than erased and a new file made
// for each transaction (a file system that passes over recently erased
// files when it makes one pays for every one of them). Erased as before
// when it cannot be renamed.
void Journal::reuseCommitted(const std::string& name, const std::string& fresh) {
  std::string ok = cfg_.dir + upperAscii(name) + ".JOK";
  if (env_->exists(ok) && !env_->rename(ok, fresh).ok()) (void)env_->remove(ok);
}

// The journal file stays open from its first entry to the transaction's
// end (closed before it is renamed or erased).
void Journal::writeAt(std::uint64_t off, std::string_view bytes, bool sync) {
  std::string path = journalPath(name_);
  Status s;
  if (!file_) {
    OpenOptions o;
    o.write = true;
    s = env_->open(path, o, &file_);
  }
  if (s.ok()) s = file_->writeAt(off, bytes.data(), bytes.size());
  if (s.ok() && sync) s = file_->sync();
  if (!s.ok()) {
    file_.reset();
    fileError(path, s);
  }
}

std::uint64_t Journal::writePieces(std::uint64_t off,
                                   std::initializer_list<std::string_view> pieces, bool sync) {
  for (const std::string_view& piece : pieces) {
    if (piece.empty()) continue;
    writeAt(off, piece, sync && &piece == pieces.end() - 1);
    off += piece.size();
  }
  return off;
}

std::optional<bool> Journal::begin(const std::string& name) {
  if (cfg_.dir.empty()) fatalExit(2, "Fisierul jurnal nu este definit in catalogul fisierelor");
  if (!openLockTable(name, Wait::Rule).ok()) return std::nullopt;
  file_.reset();
  std::string path = journalPath(name);
  if (env_->exists(path)) {
    lock_.reset();
    return false;
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char when[32];
  std::snprintf(when, sizeof when, "%02d/%02d/%02d%02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string head =
      ljust(cfg_.station, kStationWidth) + ljust(cfg_.applCode, 1) + when + std::string(15, '#');
  // Written whole under a temporary name, then renamed: a journal is never
  // seen without its header, whenever the workstation dies.
  std::string fresh = cfg_.dir + upperAscii(name) + ".JUN";
  reuseCommitted(name, fresh);
  std::unique_ptr<File> f;
  OpenOptions o;
  o.write = o.create = o.truncate = true;
  Status s = env_->open(fresh, o, &f);
  if (s.ok()) s = f->writeAt(0, head.data(), head.size());
  if (s.ok()) s = f->sync();
  f.reset();
  if (s.ok()) s = env_->rename(fresh, path);
  if (!s.ok()) {
    // No journal: nothing of the transaction was done.
    (void)env_->remove(fresh);
    lock_.reset();
    Status named = s.detail().rfind(path, 0) == 0 ? s : Status(s.code(), path, s.sysErrno());
    fatalExit(1, refusedWrite(named) + ". Tranzactia nu a inceput.");
  }
  (void)syncDirectoryOf(path);
  name_ = upperAscii(name);
  offset_ = kHeaderSize;
  nonce_ = freshNonce(*env_, nonce_);
  filled_ = kCreateSize;
  faultsAtBegin_ = cfg_.faults ? cfg_.faults->count : 0;
  warnList_.clear();
  copies_.clear();
  memoSlots_.clear();
  paged_.clear();
  logical_.clear();
  pending_ = Pending();
  // Another journal of the run already guarding (an application's
  // transaction inside JURVELTO's) keeps the guard: this one then undoes
  // record by record.
  if (cfg_.settings && !cfg_.settings->guard) {
    cfg_.settings->guard = this;
    guarding_ = true;
  }
  return true;
}

// The transaction is over for this run: its tables write straight on.
void Journal::forget() {
  if (guarding_ && cfg_.settings && cfg_.settings->guard == this) cfg_.settings->guard = nullptr;
  guarding_ = false;
  paged_.clear();
  logical_.clear();
  pending_ = Pending();
}

std::string Journal::image(table::Table& t) {
  std::string img;
  appendImage(t, img);
  return img;
}

// The record's bytes as they stand, each memo's text copied to a block of
// its own whose number takes the memo's place.
void Journal::appendImage(table::Table& t, std::string& out) {
  const std::size_t base = out.size();
  out.append(t.rawRecord().begin(), t.rawRecord().end());
  std::unique_ptr<table::DbtFile> dbt;
  for (int pos = 1; pos <= t.fieldCount(); ++pos) {
    const table::FieldDesc& f = t.fields()[static_cast<std::size_t>(pos - 1)];
    if (f.type != 'M') continue;
    const bool paged = paged_.count(&t) > 0;
    std::string path = memoPathOf(t.path());
    std::uint32_t was = memoBlockAt(out.data() + base + f.offset);
    if (was) memoSlots_.push_back({t.path(), t.recNo(), f.offset, was});
    std::string text = t.get(pos).str();
    std::uint32_t block = 0;
    if (!text.empty()) {
      Status s = dbt ? Status::Ok() : table::DbtFile::open(*env_, path, true, &dbt);
      // A table put back whole keeps the bytes the copy overwrites too.
      if (s.ok() && paged)
        dbt->setBeforeWrite([this, &t](File& file, std::uint64_t off, std::uint64_t n) {
          return beforeWrite(t, file, off, n);
        });
      if (s.ok()) s = dbt->write(text, 0, true, &block);
      if (!s.ok()) fileError(path, s);
      copies_.insert({path, block});
    }
    out.replace(base + static_cast<std::size_t>(f.offset), kMemoSlot, rjust(block, kMemoSlot));
  }
  if (dbt) {
    Status s = dbt->sync();
    if (!s.ok()) fileError(memoPathOf(t.path()), s);
  }
}

// The old memo blocks of journalled records that now point elsewhere.
void Journal::displacedBlocks(std::set<MemoBlock>* out) const {
  std::map<std::string, std::unique_ptr<table::DbfFile>> dbfs;
  std::vector<char> rec;
  for (const MemoSlot& m : memoSlots_) {
    auto& f = dbfs[m.dbf];
    if (!f && !table::DbfFile::open(*env_, m.dbf, false, &f).ok()) continue;
    if (!f) continue;
    rec.resize(static_cast<std::size_t>(f->recordLength()));
    if (!f->readRecord(m.recno, rec.data()).ok()) continue;
    if (memoBlockAt(rec.data() + m.offset) != m.was) out->insert({memoPathOf(m.dbf), m.was});
  }
}

// Each block once, each memo file opened once; a failure only loses blocks.
// Each memo file is synced once its blocks are back: its table syncs at its
// next commit only what the table itself wrote.
void Journal::releaseBlocks(const std::set<MemoBlock>& blocks) {
  std::unique_ptr<table::DbtFile> dbt;
  std::string open;
  auto done = [&] {
    if (dbt) (void)dbt->sync();
    dbt.reset();
  };
  for (const MemoBlock& b : blocks) {
    if (b.dbt != open) {
      done();
      open = b.dbt;
      if (!table::DbtFile::open(*env_, b.dbt, true, &dbt).ok()) dbt.reset();
    }
    if (dbt) (void)dbt->release(b.block, true);
  }
  done();
  copies_.clear();
  memoSlots_.clear();
}

void Journal::noteRecno(const std::string& alias, std::uint32_t recno) {
  if (recno > kMaxRecno) fatalExit(1, "depasire numar maxim de articole admise in " + alias);
  if (recno >= kWarnRecno &&
      std::find(warnList_.begin(), warnList_.end(), alias) == warnList_.end())
    warnList_.push_back(alias);
}

void Journal::write(table::Table& t, const std::string& alias, std::uint32_t recno, char op) {
  if (!active()) fatalExit(2, "Incercare de jurnalizare in afara unei tranzactii !");
  if (op != 'E' && op != 'D' && op != 'A') fatalExit(2, "Operatie eronata la jurnalizare articole");
  noteRecno(alias, recno);
  if (op == 'A' && preJournalled_.erase({&t, recno})) return;  // journalled before the append
  adopt(t, alias, op != 'A');
  std::string img;
  if (op == 'E') {
    std::uint32_t keep = t.recNo();
    Status s = t.goTo(recno);
    if (!s.ok()) fileError(t.path(), s);
    img = image(t);
    if (img.size() > kMaxImage) fatalExit(2, "Operatie eronata la jurnalizare articole");
    if (keep != recno) (void)t.goTo(keep);
  }
  writeEntry(alias, recno, op, img);
}

// One entry: "#" over its place and the end block, the image and a sync,
// then the header and a sync.
void Journal::writeEntry(const std::string& alias, std::uint32_t recno, char op,
                         const std::string& img) {
  std::string entry;
  entry.reserve(kEntryHeader + img.size());
  appendEntryHeader(entry, img.size(), alias, recno, op);
  entry += img;
  writeEntries(std::move(entry), "entry-image", "entry-header");
}

void Journal::writeEntries(std::string entries, const char* imagesPoint, const char* headersPoint) {
  // What waits goes out first, from its own buffer: the two are written one
  // after the other rather than copied into one.
  std::string waiting = std::move(pending_.entries);
  pending_ = Pending();
  std::string* const pieces[2] = {&waiting, &entries};
  // The "#" form in place: each header set aside and blanked.
  std::string headers;
  std::vector<std::size_t> lengths;
  bool images = false;  // only headers: nothing to wait for before them but their place
  for (std::string* piece : pieces) {
    std::string& e = *piece;
    for (std::size_t at = 0; at + kEntryHeader <= e.size();) {
      std::size_t len = 0;
      for (std::size_t k = at; k < at + kLengthWidth; ++k)
        if (e[k] >= '0' && e[k] <= '9') len = len * 10 + static_cast<std::size_t>(e[k] - '0');
      headers.append(e, at, kEntryHeader);
      std::fill_n(e.begin() + static_cast<std::ptrdiff_t>(at), kEntryHeader, '#');
      lengths.push_back(len);
      images = images || len > 0;
      at += kEntryHeader + len;
    }
  }
  entries.append(kEntryHeader, '#');  // the end block
  writePieces(offset_, {waiting, entries}, images);
  point(imagesPoint);
  entries.resize(entries.size() - kEntryHeader);
  std::size_t i = 0;
  for (std::string* piece : pieces) {
    std::string& e = *piece;
    for (std::size_t at = 0; at + kEntryHeader <= e.size() && i < lengths.size(); ++i) {
      e.replace(at, kEntryHeader, headers, i * kEntryHeader, kEntryHeader);
      at += kEntryHeader + lengths[i];
    }
  }
  const std::uint64_t off = writePieces(offset_, {waiting, entries}, true);
  point(headersPoint);
  offset_ = off;
  filled_ = std::max(filled_, offset_ + kEntryHeader);
}

void Journal::writeBatch(table::Table& t, const std::string& alias,
                         const std::vector<std::uint32_t>& recnos) {
  if (!active()) fatalExit(2, "Incercare de jurnalizare in afara unei tranzactii !");
  if (recnos.empty()) return;
  adopt(t, alias, true);
  const std::uint32_t keep = t.recNo();
  // The entries as they will stand.
  std::string entries;
  entries.reserve(recnos.size() * (kEntryHeader + 1 + static_cast<std::size_t>(t.recordLength())));
  for (std::uint32_t recno : recnos) {
    noteRecno(alias, recno);
    Status s = t.goTo(recno);
    if (!s.ok()) fileError(t.path(), s);
    // The header's length is known once the image stands behind it.
    const std::size_t head = entries.size();
    appendEntryHeader(entries, 0, alias, recno, 'E');
    appendImage(t, entries);
    const std::size_t size = entries.size() - head - kEntryHeader;
    if (size > kMaxImage) fatalExit(2, "Operatie eronata la jurnalizare articole");
    std::string length;
    appendRjust(length, size, kLengthWidth);
    entries.replace(head, kLengthWidth, length);
  }
  if (keep != t.recNo()) (void)t.goTo(keep);
  keepRecords(t, recnos);
  writeEntries(std::move(entries), "batch-images", "batch-headers");
}

Status Journal::appendRecord(table::Table& t, const std::string& alias) {
  adopt(t, alias, true);
  std::uint32_t next = 0;
  QV_TRY(t.reserveAppend(&next));
  // A table put back whole: the entry waits with its table's page images
  // and goes out with those the append keeps, before the append writes
  // anything (as the entry of a record number no append reaches, it does no
  // harm when a failed append kept bytes).
  const bool waits = paged_.count(&t) > 0;
  const std::size_t waiting = pending_.entries.size();
  if (waits) {
    noteRecno(alias, next);
    appendEntryHeader(pending_.entries, 0, alias, next, 'A');
  } else {
    write(t, alias, next, 'A');
  }
  const std::uint64_t at = offset_ - kEntryHeader;  // the entry, the last one written
  Status s = t.append();
  if (!s.ok()) {
    // No record: the entry is taken back (the end block over its header),
    // unless the append kept bytes after it, which stay.
    if (waits) {
      if (pending_.entries.size() == waiting + kEntryHeader) pending_.entries.resize(waiting);
    } else if (offset_ == at + kEntryHeader) {
      writeAt(at, std::string(2 * kEntryHeader, '#'), true);
      offset_ = at;
    }
    return s;
  }
  if (t.recNo() != next) write(t, alias, t.recNo(), 'A');
  preJournalled_.insert({&t, t.recNo()});
  return Status::Ok();
}

// A transaction one of whose writes failed: rolled back here, or its journal
// left whole for the recovery when the rollback cannot write either; the
// user is told why. The changes of its tables not yet written are dropped,
// never written (one of them may be what the disk refused), and an index
// change the disk cut short is settled before the journal goes; a rollback
// that fails leaves nothing of it pending in the run's tables. (A journal
// write the disk refuses ends the run instead, "Disc plin: ...": the change
// it was to guard is not made, and the next start rolls back the journal.)
bool Journal::abandon(const Status& why, bool endsRun) {
  dropPending_ = true;
  std::optional<bool> result = rollback(name_);
  dropPending_ = false;
  bool erased = result == std::optional<bool>(true);
  if (!erased) {
    // The journal stays for the next recovery; this run lets go of it.
    name_.clear();
    offset_ = 0;
    file_.reset();
    preJournalled_.clear();
    copies_.clear();
    memoSlots_.clear();
    lock_.reset();
    forget();
  }
  warnList_.clear();
  const std::string undone = erased ? "Modificarile ei au fost anulate."
                                    : "Modificarile ei vor fi anulate la refacerea bazei de date.";
  if (endsRun)
    fatalExit(1, "Tranzactia nu a putut fi terminata: " + refusedWrite(why) + ". " + undone);
  if (cfg_.warn)
    cfg_.warn({"", "Tranzactia nu a putut fi terminata:", refusedWrite(why), "", undone});
  return false;
}

bool Journal::end(bool failureEndsRun) {
  if (!active()) fatalExit(2, "Incercare de a termina o tranzactie neinceputa");
  if (cfg_.faults && cfg_.faults->count != faultsAtBegin_)
    return abandon(cfg_.faults->last, failureEndsRun);
  if (cfg_.commitAll) {
    Status s = cfg_.commitAll();
    if (!s.ok()) return abandon(s, failureEndsRun);
  }
  point("end-committed");
  file_.reset();
  std::string jur = journalPath(name_);
  std::string ok = cfg_.dir + name_ + ".JOK";
  Status s = env_->rename(jur, ok);
  if (s.ok()) (void)syncDirectoryOf(jur);
  point("end-renamed");
  // The committed journal stays as N.JOK for the next begin() to write in.
  if (!s.ok()) fatalExit(2, "Fisierul jurnal " + jur + " nu poate fi sters !");
  point("end-erased");
  std::set<MemoBlock> gone = copies_;
  displacedBlocks(&gone);
  releaseBlocks(gone);
  name_.clear();
  offset_ = 0;
  preJournalled_.clear();
  lock_.reset();
  forget();
  if (!warnList_.empty()) {
    warnTables("Fisiere implicate in jurnalizare,",
               "care au depasit numarul critic de articole:", warnList_,
               "Luati legatura cu administratorul de sistem !");
    warnList_.clear();
  }
  return true;
}

// One rollback's working set, gathered by the forward pass over the journal
// and used by the steps after it.
struct Journal::Rollback {
  File& jf;
  bool own;  // the run's own transaction (not a recovery of another run's)
  std::vector<Entry> entries;
  std::map<std::string, std::vector<Page>> pages;  // by alias: tables put back whole
  // A recovery undoes the run's own open tables record by record: their
  // indexes may have been settled since the kill, by writes no image holds.
  std::set<std::string> recordWise;
  std::vector<std::pair<std::string, RollbackTable>> tables;
  std::vector<std::uint32_t> keepRec;   // each table's record before the rollback
  std::set<MemoBlock> gone;             // memo blocks given back at the end
  std::set<std::string> restoredMemos;  // their copies went with the restore
  bool ok = true;
};

std::optional<bool> Journal::rollback(const std::string& name) {
  file_.reset();
  bool own = active();
  std::string tname = own ? name_ : upperAscii(name);
  if (!own && !openLockTable(tname, Wait::Rule).ok()) return std::nullopt;
  auto finish = [&](bool erased) {
    if (erased) {
      name_.clear();
      offset_ = 0;
      preJournalled_.clear();
    }
    if (erased || !own) lock_.reset();
    forget();
  };
  // The changes of the tables put back whole are forgotten unwritten, and
  // nothing the rollback writes is kept as a before-image.
  if (own)
    for (auto& [t, pt] : paged_) t->discardUnwritten();
  if (guarding_ && cfg_.settings && cfg_.settings->guard == this) cfg_.settings->guard = nullptr;
  guarding_ = false;
  eraseCommitted(tname);
  std::string path = journalPath(tname);
  if (!env_->exists(path)) {
    finish(true);
    return true;
  }
  if (cfg_.message) cfg_.message("Asteptati !");
  std::unique_ptr<File> jf;
  OpenOptions o;
  o.write = true;
  Status st = env_->open(path, o, &jf);
  if (!st.ok()) fileError(path, st);

  Rollback rb{*jf, own};
  readEntries(rb);
  for (const std::string& a : rb.recordWise) rb.pages.erase(a);
  undoRecords(rb);
  putTablesBack(rb);
  rb.tables.clear();
  jf.reset();
  bool ok = rb.ok;
  if (!ok) staleIndexes_.clear();  // the journal stays: the next recovery builds them

  if (ok) {
    Status s = env_->remove(path);
    if (!s.ok()) fatalExit(2, "Fisierul jurnal " + path + " nu poate fi sters !");
    (void)syncDirectoryOf(path);
    rb.gone.insert(copies_.begin(), copies_.end());
    displacedBlocks(&rb.gone);
    std::erase_if(rb.gone, [&](const MemoBlock& b) { return rb.restoredMemos.count(b.dbt) > 0; });
    releaseBlocks(rb.gone);
  }
  if (cfg_.message) cfg_.message("");
  finish(ok);
  // Shown after the lock table is given back, so nobody waits on the window.
  if (!staleIndexes_.empty())
    warnTables("Baza de date a fost refacuta, dar indexurile",
               "fisierelor urmatoare nu au putut fi reconstruite:", staleIndexes_,
               "Reindexati aceste fisiere inainte de a lucra cu ele !");
  return ok;
}

// Forward pass: the whole entries, and every table they name: borrowed and
// file-locked, or opened exclusively without its indexes.
void Journal::readEntries(Rollback& rb) {
  std::uint64_t off = kHeaderSize;
  std::uint64_t nonce = 0;  // the transaction's, from its first group
  for (;;) {
    char h[kEntryHeader];
    if (!rb.jf.readExact(off, h, kEntryHeader).ok()) damaged();
    std::string_view hv(h, kEntryHeader);
    if (hv.find('#') != std::string_view::npos) break;
    Entry e;
    e.off = off;
    e.len =
        static_cast<std::size_t>(std::strtoul(std::string(hv.substr(0, 6)).c_str(), nullptr, 10));
    e.alias = trimBlanks(hv.substr(6, 4));
    e.recno = static_cast<std::uint32_t>(
        std::strtoul(std::string(hv.substr(10, 7)).c_str(), nullptr, 10));
    e.op = h[17];
    if (e.op == 'G') {
      // A group of page images counts only whole: one the kill cut short
      // guarded no write yet, and ends the journal.
      if (!groupChecks(rb.jf, off, e.len, &nonce)) break;
      off += kEntryHeader + e.len;
      continue;
    }
    if (e.op == 'P') {
      Page pg;
      if (!readPage(rb.jf, e.off + kEntryHeader, e.len, &pg)) damaged();
      rb.pages[e.alias].push_back(pg);
    }
    rb.entries.push_back(e);
    off += kEntryHeader + e.len;
    bool known = std::any_of(rb.tables.begin(), rb.tables.end(),
                             [&](auto& p) { return p.first == e.alias; });
    if (known) continue;
    RollbackTable rt;
    Status s =
        cfg_.openTable ? cfg_.openTable(e.alias, &rt) : Status(StatusCode::NotFound, e.alias);
    // A table put back whole starts with its mark: its unwritten changes go.
    if (s.ok() && rt.table && e.op == 'P' && !rb.own && !rt.owned) rb.recordWise.insert(e.alias);
    if (s.ok() && rt.table && e.op == 'P' && !rb.recordWise.count(e.alias))
      rt.table->discardUnwritten();
    // A borrowed table's change not yet written: dropped when the
    // transaction is given up (it may be what the disk refused), else
    // written before the images go back over it.
    if (s.ok() && rt.table && !rt.owned) {
      if (dropPending_)
        rt.table->dropChange();
      else
        s = rt.table->flush();
    }
    if (s.ok() && rt.table) s = rt.table->lockFile();
    if (!s.ok() || !rt.table) {
      rb.ok = false;
      return;
    }
    rb.keepRec.push_back(rt.table->recNo());
    rb.tables.emplace_back(e.alias, std::move(rt));
  }
}

// Backward pass: the record images, newest first. The memo copies, and the
// blocks a restored text moved away from, are given back at the end.
void Journal::undoRecords(Rollback& rb) {
  for (auto it = rb.entries.rbegin(); rb.ok && it != rb.entries.rend(); ++it) {
    const Entry& e = *it;
    if (rb.pages.count(e.alias)) continue;  // put back whole later
    auto tp = std::find_if(rb.tables.begin(), rb.tables.end(),
                           [&](auto& p) { return p.first == e.alias; });
    table::Table& t = *tp->second.table;
    if (e.recno < 1 || e.recno > t.lastRec()) continue;  // an append that never happened
    std::string img(e.len, ' ');
    if (e.len && !rb.jf.readExact(e.off + kEntryHeader, img.data(), e.len).ok()) damaged();
    Status s = t.goTo(e.recno);
    if (s.ok() && e.op == 'A') s = t.deleteRecord();
    if (s.ok() && e.op == 'D') s = t.recall();
    if (s.ok() && e.op == 'E') s = restoreImage(rb, img, t);
    if (s.ok()) s = t.flush();
    if (!s.ok()) {
      // Not written: nothing of it stays pending to go out later (the
      // journal stays and the next recovery puts the record back).
      t.dropChange();
      rb.ok = false;
    }
  }
}

// An "E" entry: the record as its image holds it, its memo texts from the
// copies the journal kept.
Status Journal::restoreImage(Rollback& rb, const std::string& img, table::Table& t) {
  if (img.size() != t.rawRecord().size()) damaged();
  Status s = img[0] == '*' ? t.deleteRecord() : t.recall();
  std::unique_ptr<table::DbtFile> dbt;
  std::vector<std::pair<int, std::uint32_t>> memoWas;  // offset, block before
  for (int pos = 1; s.ok() && pos <= t.fieldCount(); ++pos) {
    const table::FieldDesc& f = t.fields()[static_cast<std::size_t>(pos - 1)];
    const char* raw = img.data() + f.offset;
    if (f.type != 'M') {
      s = t.putRaw(pos, std::string_view(raw, static_cast<std::size_t>(f.width)));
      continue;
    }
    std::string slot = trimBlanks(std::string_view(raw, kMemoSlot));
    if (slot.empty()) continue;  // a journal that did not keep memos
    std::string text;
    auto block = static_cast<std::uint32_t>(std::strtoul(slot.c_str(), nullptr, 10));
    if (block > 0) {
      if (!dbt) s = table::DbtFile::open(*env_, memoPathOf(t.path()), false, &dbt);
      if (s.ok()) s = dbt->read(block, &text);
      rb.gone.insert({memoPathOf(t.path()), block});
    }
    memoWas.emplace_back(f.offset, memoBlockAt(t.rawRecord().data() + f.offset));
    if (s.ok()) s = t.put(pos, Value::memo(text));
  }
  if (s.ok()) s = t.flush();
  for (auto [offset, was] : memoWas)
    if (s.ok() && was && memoBlockAt(t.rawRecord().data() + offset) != was)
      rb.gone.insert({memoPathOf(t.path()), was});
  return s;
}

// Tables back as they were; the changes on disk. The indexes of the tables
// opened here were not kept up to date: each is built again beside its file
// and renamed over it, before the journal goes, so a kill at any point
// leaves the journal and every index file whole.
void Journal::putTablesBack(Rollback& rb) {
  staleIndexes_.clear();
  for (std::size_t i = 0; i < rb.tables.size(); ++i) {
    RollbackTable& rt = rb.tables[i].second;
    table::Table& t = *rt.table;
    auto pg = rb.pages.find(rb.tables[i].first);
    if (pg != rb.pages.end()) {
      // Its files byte for byte as they were, its indexes with them.
      if (rb.ok && !restorePages(rb.jf, pg->second, rt)) rb.ok = false;
      if (!t.resync(rb.keepRec[i]).ok()) rb.ok = false;
      if (rb.ok && rt.owned && !rb.own) settledIndexes(rb.tables[i].first, rt);
      rb.restoredMemos.insert(memoPathOf(t.path()));
      (void)t.unlockAll();
      if (rt.owned) (void)rt.owned->close();
      continue;
    }
    Status s = t.commit(true);
    if (!s.ok()) rb.ok = false;
    if (!rt.owned) {
      // An index change the disk cut short is settled before the journal
      // goes: the index then holds the keys of the records put back.
      if (rb.ok && !t.settleIndexes().ok()) rb.ok = false;
      if (!rb.ok) t.dropChange();
      (void)t.unlockAll();
      (void)t.goTo(rb.keepRec[i]);
      continue;
    }
    // A record an append wrote past the count (killed before the count
    // went out) is cut off: the file holds exactly the records counted.
    if (rb.ok && !t.cutToCount().ok()) rb.ok = false;
    (void)t.unlockAll();
    bool rebuilt = true;
    for (const std::string& f : rt.indexFiles) {
      Status b = rb.ok ? t.rebuildIndexFile(f) : Status::Ok();
      // No room to build it: the journal stays and the next recovery
      // builds it; a damaged one is left to be reindexed.
      if (writeRefused(b)) rb.ok = false;
      if (!b.ok()) rebuilt = false;
    }
    if (!rebuilt && rb.ok) staleIndexes_.push_back(rb.tables[i].first);
    (void)rt.owned->close();
  }
}

void Journal::warnTables(const char* heading, const char* heading2,
                         const std::vector<std::string>& aliases, const char* advice) const {
  if (!cfg_.warn) return;
  std::vector<std::string> lines{"", heading, heading2};
  for (const std::string& a : aliases) {
    std::string title = cfg_.title ? cfg_.title(a) : "";
    lines.push_back("-" + a + (title.empty() ? "" : " -" + title));
  }
  lines.push_back("");
  lines.push_back(advice);
  cfg_.warn(lines);
}

std::optional<bool> Journal::exists(const std::string& name, TransactionInfo* info) {
  *info = TransactionInfo();
  if (!openLockTable(name, Wait::Once).ok()) return std::nullopt;
  eraseCommitted(name);
  std::string path = journalPath(name);
  bool there = env_->exists(path);
  if (there) {
    std::unique_ptr<File> f;
    char h[kHeaderSize];
    if (!env_->open(path, OpenOptions{}, &f).ok() || !f->readExact(0, h, kHeaderSize).ok())
      damaged();
    info->station = std::string(h, 15);
    info->applCode = std::string(h + 15, 1);
    info->date = std::string(h + 16, 8);
    info->time = std::string(h + 24, 5);
  }
  lock_.reset();
  return there;
}

Status Journal::setAside(const std::string& name, std::string* aside) {
  QV_TRY(openLockTable(name, Wait::Once));
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char when[80];
  std::snprintf(when, sizeof when, "_%04d%02d%02d_%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  *aside = cfg_.dir + upperAscii(name) + when + ".JUR";
  Status s = env_->rename(journalPath(name), *aside);
  if (s.ok()) (void)syncDirectoryOf(*aside);
  lock_.reset();
  return s;
}

std::string applicationTransaction(const std::string& applCode) {
  return "JUR_" + trimBlanks(applCode);
}

bool changesBlockedFor(Env& env, const std::string& dir, const std::string& applCode) {
  return changesBlocked(env, dir) || changesBlocked(env, dir, applicationTransaction(applCode));
}

bool changesBlocked(Env& env, const std::string& dir, const std::string& name) {
  std::string base = dir + upperAscii(name);
  if (!env.exists(base + ".JUR")) return false;
  std::unique_ptr<table::Table> t;
  Status s = table::Table::open(env, base + ".DBF", {true, false}, nullptr, &t);
  return !s.is(StatusCode::Locked);
}

}  // namespace qv
