// Table: opening, orders, navigation, seeks, fields, locks, append and the
// flush of changes. Layer: platform/table.
#include "platform/table/table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>

#include "platform/table/dbf_format.h"
#include "platform/table/lock_scheme.h"
#include "platform/value/text.h"

namespace qv::table {

const TableSettings& defaultTableSettings() {
  static const TableSettings s;
  return s;
}

std::string tableFileName(const TableSettings& settings, const std::string& name,
                          const std::string& ext) {
  std::size_t slash = name.find_last_of('/');
  std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  base = rtrimBlanks(base);
  if (base.find('.') == std::string::npos) base += ext;
  if (settings.upperCaseNames) base = upperAscii(base);
  return dir + base;
}

namespace {
bool samePath(const std::vector<NtxFile::Cursor::Frame>& a,
              const std::vector<NtxFile::Cursor::Frame>& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const auto& p, const auto& q) {
           return p.page == q.page && p.slot == q.slot;
         });
}
std::string memoPath(const std::string& dbf) {
  std::string p = dbf;
  std::size_t dot = p.find_last_of('.');
  std::size_t slash = p.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
  bool lower = dot != std::string::npos && dot + 1 < dbf.size() &&
               std::islower(static_cast<unsigned char>(dbf[dot + 1]));
  return p + (lower ? ".dbt" : ".DBT");
}
Status notLocked(const std::string& path) {
  return Status(StatusCode::Invalid, path + ": record not locked");
}
// A read session that ends however the walk ends: a filter may unwind
// while the walk holds the index's update lock.
class ReadSession {
 public:
  explicit ReadSession(NtxFile& x) : x_(x) {}
  ~ReadSession() { end(); }
  Status begin() {
    Status s = x_.beginRead();
    open_ = s.ok();
    return s;
  }
  void end() {
    if (open_) x_.endRead();
    open_ = false;
  }

 private:
  NtxFile& x_;
  bool open_ = false;
};
// Swaps two things for a while and back however the while ends (the record
// buffers and pending memos around an old key's evaluation).
template <class T>
class SwapBack {
 public:
  SwapBack(T& a, T& b) : a_(a), b_(b) { std::swap(a_, b_); }
  ~SwapBack() { std::swap(a_, b_); }
  SwapBack(const SwapBack&) = delete;
  SwapBack& operator=(const SwapBack&) = delete;

 private:
  T& a_;
  T& b_;
};
}  // namespace

// ---- open, create, close ------------------------------------------------

Status Table::create(Env& env, const std::string& path, const Structure& fields) {
  Structure f = fields;
  QV_TRY(normalizeStructure(f));
  QV_TRY(DbfFile::create(env, path, f));
  for (const auto& x : f) {
    if (x.type != 'M') continue;
    Status s = DbtFile::create(env, memoPath(path));
    if (!s.ok()) (void)env.remove(path);  // a table is made whole or not at all
    return s;
  }
  return Status::Ok();
}

Status Table::open(Env& env, const std::string& path, OpenMode mode, KeyCompiler* keys,
                   std::unique_ptr<Table>* out) {
  std::unique_ptr<Table> t(new Table());
  t->env_ = &env;
  t->mode_ = mode;
  if (!t->mode_.settings) t->mode_.settings = &defaultTableSettings();
  t->keys_ = keys ? keys : &fieldKeyCompiler();
  // An exclusive open needs a write lock on the sentinel, hence a read-write
  // descriptor even when the table is used read-only.
  bool rw = !mode.readOnly || mode.exclusive;
  Status s = DbfFile::open(env, path, rw, &t->dbf_);
  if (!s.ok() && rw && mode.readOnly && s.is(StatusCode::AccessDenied)) {
    rw = false;
    s = DbfFile::open(env, path, false, &t->dbf_);
  }
  QV_TRY(s);
  if (!mode.exclusive && t->mode_.settings->mapLocalFiles) t->dbf_->mapFile();
  LockKind k = mode.exclusive && rw ? LockKind::Exclusive : LockKind::Shared;
  s = t->dbf_->file().tryLock(locks::kOpenSentinel, 1, k);
  if (!s.ok())
    return Status(s.code(),
                  path + (s.is(StatusCode::Locked) ? ": in use by another workstation" : ""),
                  s.sysErrno());
  if (t->dbf_->hasMemo()) QV_TRY(DbtFile::open(env, memoPath(path), !mode.readOnly, &t->dbt_));
  t->dbf_->setBeforeWrite(t->beforeWrite());
  if (t->dbt_) t->dbt_->setBeforeWrite(t->beforeWrite());
  QV_TRY(t->dbf_->readCount(&t->count_));
  t->buf_.assign(static_cast<std::size_t>(t->dbf_->recordLength()), ' ');
  t->setEof();
  *out = std::move(t);
  return Status::Ok();
}

Table::~Table() {
  try {
    (void)close();
  } catch (...) {  // an unwinding key at the end: the table is closed all the same
  }
}

// Closes whatever the flush of the current record does: a key that unwinds
// drops that change (the files stay as they were) and the unwind goes on
// once the table is closed.
Status Table::close() {
  if (!dbf_) return Status::Ok();
  Status s;
  std::exception_ptr unwind;
  try {
    s = flush();
  } catch (...) {
    unwind = std::current_exception();
  }
  Status tl = flushTail();
  if (s.ok()) s = tl;
  Status c = writeCountIfNeeded();
  if (s.ok()) s = c;
  for (auto& o : orders_) {
    Status f = o.ntx->flush(false);
    if (s.ok()) s = f;
  }
  orders_.clear();
  dbf_->file().unlockAll();
  dbt_.reset();
  dbf_.reset();
  if (unwind) std::rethrow_exception(unwind);
  return noted(s);
}

// In exclusive use an appended record reaches the file with its first
// flush; one whose flush failed is not counted in the header.
Status Table::writeCountIfNeeded() {
  if (!countDirty_) return Status::Ok();
  unsynced_ = true;
  bool unwritten = mode_.exclusive && pendingAppend_ && dirty_ && !eof_ && recno_ == count_;
  countDirty_ = unwritten;  // counted once it is written
  return dbf_->writeCount(unwritten ? count_ - 1 : count_);
}

int Table::fieldPos(std::string_view name) const {
  std::string n;
  for (char c : name)
    if (c != ' ') n += upperAscii(c);
  const auto& f = dbf_->fields();
  for (std::size_t i = 0; i < f.size(); ++i)
    if (f[i].name == n) return static_cast<int>(i) + 1;
  return 0;
}

// ---- orders -------------------------------------------------------------

NtxFile* Table::index(int n) {
  return n >= 1 && n <= orderCount() ? orders_[static_cast<std::size_t>(n - 1)].ntx.get() : nullptr;
}

std::string Table::indexKey(int n) const {
  return n >= 1 && n <= orderCount() ? orders_[static_cast<std::size_t>(n - 1)].ntx->expr()
                                     : std::string();
}

std::string Table::indexPath(int n) const {
  return n >= 1 && n <= orderCount() ? orders_[static_cast<std::size_t>(n - 1)].path
                                     : std::string();
}

Status Table::keyOf(Order& o, std::string* out) {
  Value v;
  QV_TRY(o.expr->eval(&v));
  return keyBytes(v, o.ntx->keySize(), o.ntx->keyDec(), true, out);
}

Status Table::recordFlag(std::uint32_t r, char* flag) {
  if (r == recno_ && !eof_) {
    *flag = buf_[0];
    return Status::Ok();
  }
  std::uint32_t tailCount = static_cast<std::uint32_t>(tail_.size() / buf_.size());
  if (!tail_.empty() && r >= tailFirst_ && r < tailFirst_ + tailCount) {
    *flag = tail_[static_cast<std::size_t>(r - tailFirst_) * buf_.size()];
    return Status::Ok();
  }
  std::vector<char> rec(buf_.size());
  QV_TRY(dbf_->readRecord(r, rec.data()));
  *flag = rec[0];
  return Status::Ok();
}

Status Table::keyAfter(int n, std::string* next, bool* found) {
  *found = false;
  next->clear();
  if (n < 1 || n > orderCount())
    return Status(StatusCode::Invalid, path() + ": no order " + std::to_string(n));
  if (eof_) return Status::Ok();
  Order& o = orders_[static_cast<std::size_t>(n - 1)];
  std::string key;
  QV_TRY(keyOf(o, &key));  // may unwind: no session is open yet
  std::uint32_t last = lastRec();
  NtxFile& x = *o.ntx;
  QV_TRY(x.beginRead());
  NtxFile::Cursor c;
  bool exact = false;
  // Not in the index (a change not yet flushed): c is where it would stand.
  Status s = x.locate(key, recno_, &c, &exact);
  if (s.ok() && exact) s = x.next(&c);
  while (s.ok() && !c.atEnd()) {
    NtxFile::Entry e;
    s = x.entry(c, &e);
    if (!s.ok()) break;
    if (e.recno < 1 || e.recno > last) {
      s = Status(StatusCode::Corrupt, x.path() + ": index points at record " +
                                          std::to_string(e.recno) + " beyond the table");
      break;
    }
    char flag = ' ';
    if (e.recno != recno_ && mode_.settings->hideDeleted) s = recordFlag(e.recno, &flag);
    if (!s.ok()) break;
    if (e.recno != recno_ && flag != '*') {
      *next = e.key;
      *found = true;
      break;
    }
    s = x.next(&c);
  }
  x.endRead();
  return s;
}

Status Table::openIndex(const std::string& path) {
  if (orderCount() >= 8)
    return Status(StatusCode::Invalid, path + ": a table has at most 8 indexes");
  Order o;
  o.path = path;
  QV_TRY(NtxFile::open(*env_, path, !mode_.readOnly, mode_.exclusive, &o.ntx));
  if (!mode_.exclusive && mode_.settings->mapLocalFiles) o.ntx->mapFile();
  Status c = keys_->compile(*this, o.ntx->expr(), &o.expr);
  if (c.is(StatusCode::Corrupt)) return Status(StatusCode::Corrupt, path + ": " + c.detail());
  QV_TRY(c);
  // The expression must give keys of the index's size.
  Value v;
  QV_TRY(o.expr->eval(&v));
  int size = 0, dec = 0;
  QV_TRY(keyShape(v, &size, &dec));
  if (size != o.ntx->keySize())
    return Status(StatusCode::Corrupt, path + ": key size does not match the key expression");
  attachRepair(o);
  orders_.push_back(std::move(o));
  if (order_ == 0) order_ = 1;
  return Status::Ok();
}

Status Table::announce(const std::vector<PlannedWrite>& writes) {
  WriteGuard* g = mode_.settings->guard;
  return g && !writes.empty() ? g->beforeWrites(*this, writes) : Status::Ok();
}

BeforeWrite Table::beforeWrite() {
  return [this](File& f, std::uint64_t off, std::uint64_t n) {
    WriteGuard* g = mode_.settings->guard;
    return g ? g->beforeWrite(*this, f, off, n) : Status::Ok();
  };
}

void Table::attachRepair(Order& o) {
  NtxFile* x = o.ntx.get();
  x->setBeforeWrite(beforeWrite());
  x->setKeyOfRecord([this, x](std::uint32_t recno, std::string* key, bool* present) {
    for (std::size_t i = 0; i < orders_.size(); ++i)
      if (orders_[i].ntx.get() == x) return diskKey(i, recno, key, present);
    *present = false;  // an order being opened: not asked before it is in place
    return Status(StatusCode::Invalid, x->path() + ": order not open");
  });
}

Status Table::diskKey(std::size_t i, std::uint32_t recno, std::string* key, bool* present) {
  std::uint32_t count = 0;
  QV_TRY(dbf_->peekCount(&count));
  *present = recno >= 1 && recno <= count;
  if (!*present) return Status::Ok();
  std::vector<char> rec(buf_.size());
  QV_TRY(dbf_->readRecord(recno, rec.data()));
  // The key expression looks at the table's record: that one, for a while.
  std::map<int, std::string> none;
  SwapBack<std::vector<char>> bytes(buf_, rec);
  SwapBack<std::map<int, std::string>> memos(memos_, none);
  SwapBack<std::uint32_t> number(recno_, recno);
  bool atEnd = false;
  SwapBack<bool> end(eof_, atEnd);
  return keyOf(orders_[i], key);
}

int Table::crashesSettled() const {
  int n = 0;
  for (const auto& o : orders_) n += o.ntx->recoveries();
  return n;
}

Status Table::verifyIndexes() {
  QV_TRY(flush());
  QV_TRY(flushTail());
  QV_TRY(writeCountIfNeeded());
  std::uint32_t n = lastRec();
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    NtxFile& x = *orders_[i].ntx;
    std::vector<std::string> keys(static_cast<std::size_t>(n) + 1);
    std::vector<char> seen(static_cast<std::size_t>(n) + 1, 0);
    std::set<std::string> unique;
    std::uint32_t beyond = 0, twice = 0;
    {
      ReadSession session(x);
      QV_TRY(session.begin());
      QV_TRY(x.check([&](const NtxFile::Entry& e) {
        if (e.recno < 1 || e.recno > n) {
          beyond = beyond ? beyond : std::max<std::uint32_t>(e.recno, 1);
        } else if (seen[e.recno]++) {
          twice = twice ? twice : e.recno;
        } else {
          keys[e.recno] = e.key;
          if (x.unique()) unique.insert(e.key);
        }
      }));
    }
    auto record = [](std::uint32_t r) { return "record " + std::to_string(r); };
    if (beyond) return indexDamaged(x, "a key of " + record(beyond) + " beyond the table");
    if (twice) return indexDamaged(x, record(twice) + " has two keys");
    for (std::uint32_t r = 1; r <= n; ++r) {
      std::string k;
      bool present = false;
      QV_TRY(diskKey(i, r, &k, &present));
      if (!seen[r] && !(x.unique() && unique.count(k)))
        return indexDamaged(x, record(r) + " has no key");
      if (seen[r] && keys[r] != k)
        return indexDamaged(x, record(r) + " is under a key of other values");
    }
  }
  return Status::Ok();
}

// One key of the current record for a build, exactly `size` bytes long.
Status Table::appendKey(KeyExpr& expr, int size, int dec, std::string* scratch,
                        NtxFile::KeyRun* out) {
  Value v;
  QV_TRY(expr.eval(&v));
  QV_TRY(keyBytes(v, size, dec, true, scratch));
  scratch->resize(static_cast<std::size_t>(size), ' ');
  out->bytes += *scratch;
  out->recnos.push_back(recno_);
  return Status::Ok();
}

Status Table::collectKeys(KeyExpr& expr, int size, int dec, NtxFile::KeyRun* out) {
  std::uint32_t n = lastRec();
  out->bytes.clear();
  out->recnos.clear();
  out->bytes.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(size));
  out->recnos.reserve(n);
  std::string scratch;
  for (std::uint32_t r = 1; r <= n; ++r) {
    QV_TRY(loadRecord(r));
    QV_TRY(appendKey(expr, size, dec, &scratch, out));
  }
  return Status::Ok();
}

Status Table::openOrderFile(Order& o) {
  std::unique_ptr<NtxFile> x;
  QV_TRY(NtxFile::open(*env_, o.path, !mode_.readOnly, mode_.exclusive, &x));
  if (!mode_.exclusive && mode_.settings->mapLocalFiles) x->mapFile();
  o.ntx = std::move(x);
  attachRepair(o);
  curKeyValid_ = false;
  return Status::Ok();
}

// The index is built beside its file and renamed over it (NtxFile::build),
// then opened again: the old File still sees the old pages.
Status Table::buildIndex(Order& o) {
  NtxFile::Shape shape{o.ntx->expr(), o.ntx->keySize(), o.ntx->keyDec(), o.ntx->unique()};
  NtxFile::KeyRun keys;
  QV_TRY(collectKeys(*o.expr, shape.keySize, shape.keyDec, &keys));
  QV_TRY(NtxFile::build(*env_, o.path, shape, keys));
  return openOrderFile(o);
}

Status Table::createIndex(const std::string& path, const std::string& expr, bool unique) {
  if (mode_.readOnly) return Status(StatusCode::AccessDenied, path + ": table opened read-only");
  if (orderCount() >= 8)
    return Status(StatusCode::Invalid, path + ": a table has at most 8 indexes");
  QV_TRY(flush());
  Order o;
  o.path = path;
  QV_TRY(keys_->compile(*this, expr, &o.expr));
  if (lastRec() >= 1)
    QV_TRY(loadRecord(1));
  else
    setEof();
  Value v;
  QV_TRY(o.expr->eval(&v));
  NtxFile::Shape shape{expr, 0, 0, unique};
  QV_TRY(keyShape(v, &shape.keySize, &shape.keyDec));
  NtxFile::KeyRun keys;
  QV_TRY(collectKeys(*o.expr, shape.keySize, shape.keyDec, &keys));
  QV_TRY(NtxFile::build(*env_, path, shape, keys));
  QV_TRY(openOrderFile(o));
  orders_.push_back(std::move(o));
  order_ = orderCount();
  return goTop();
}

Status Table::startGathering(const std::vector<std::string>& exprs) {
  gathering_.clear();
  for (const std::string& e : exprs) {
    Gathering g;
    g.expr = e;
    QV_TRY(keys_->compile(*this, e, &g.compiled));
    gathering_.push_back(std::move(g));
  }
  return Status::Ok();
}

Status Table::gatherKeys() {
  for (Gathering& g : gathering_) {
    if (!g.shaped) {
      Value v;
      QV_TRY(g.compiled->eval(&v));
      QV_TRY(keyShape(v, &g.size, &g.dec));
      g.shaped = true;
    }
    QV_TRY(appendKey(*g.compiled, g.size, g.dec, &g.scratch, &g.keys));
  }
  return Status::Ok();
}

Status Table::buildGathered(const std::vector<std::string>& paths, bool unique) {
  if (mode_.readOnly) return Status(StatusCode::AccessDenied, path() + ": table opened read-only");
  if (paths.size() != gathering_.size() || orderCount() + paths.size() > 8)
    return Status(StatusCode::Invalid, path() + ": the gathered keys do not match the indexes");
  QV_TRY(flush());
  std::vector<Gathering> gathered = std::move(gathering_);
  gathering_.clear();
  for (std::size_t i = 0; i < gathered.size(); ++i) {
    Gathering& g = gathered[i];
    if (!g.shaped) {  // no record: the shape of the blank record's key
      setEof();
      Value v;
      QV_TRY(g.compiled->eval(&v));
      QV_TRY(keyShape(v, &g.size, &g.dec));
    }
    NtxFile::Shape shape{g.expr, g.size, g.dec, unique};
    QV_TRY(NtxFile::build(*env_, paths[i], shape, g.keys));
    Order o;
    o.path = paths[i];
    o.expr = std::move(g.compiled);
    QV_TRY(openOrderFile(o));
    orders_.push_back(std::move(o));
  }
  order_ = orderCount();
  return goTop();
}

Status Table::reindex() {
  if (!mode_.exclusive)
    return Status(StatusCode::Invalid, path() + ": reindex needs exclusive use");
  QV_TRY(flush());
  for (auto& o : orders_) QV_TRY(buildIndex(o));
  return goTop();
}

Status Table::rebuildIndexFile(const std::string& ntxPath) {
  if (!mode_.exclusive)
    return Status(StatusCode::Invalid, path() + ": reindex needs exclusive use");
  if (mode_.readOnly) return Status(StatusCode::AccessDenied, path() + ": table opened read-only");
  QV_TRY(flush());
  for (auto& o : orders_)
    if (o.path == ntxPath) return buildIndex(o);
  NtxFile::Shape shape;
  QV_TRY(NtxFile::readShape(*env_, ntxPath, &shape));
  std::unique_ptr<KeyExpr> expr;
  QV_TRY(keys_->compile(*this, shape.expr, &expr));
  NtxFile::KeyRun keys;
  QV_TRY(collectKeys(*expr, shape.keySize, shape.keyDec, &keys));
  QV_TRY(NtxFile::build(*env_, ntxPath, shape, keys));
  return goTop();
}

void Table::closeIndexes() {
  (void)flush();
  orders_.clear();
  order_ = 0;
}

Status Table::setOrder(int n) {
  if (n < 0 || n > orderCount()) return Status(StatusCode::Invalid, "no such order");
  QV_TRY(flush());
  order_ = n;
  curKeyValid_ = false;
  return Status::Ok();
}

// ---- records --------------------------------------------------------------

void Table::setEof() {
  eof_ = true;
  recno_ = count_ + 1;
  std::fill(buf_.begin(), buf_.end(), ' ');
  curKeyValid_ = false;
}

Status Table::flushTail() {
  // Memo texts collected in sole use go first: no record reaches the file
  // before the texts it points to.
  Status s = dbt_ ? dbt_->flush() : Status::Ok();
  if (tail_.empty()) return s;
  unsynced_ = true;
  tail_.push_back(static_cast<char>(dbf::kEofMark));
  if (s.ok()) s = dbf_->writeRaw(dbf_->recordOffset(tailFirst_), tail_.data(), tail_.size());
  std::uint32_t n = static_cast<std::uint32_t>((tail_.size() - 1) / buf_.size());
  tail_.clear();
  if (!s.ok()) {
    // Those appended records never reached the file: they are not there,
    // nor any part of them the disk took.
    (void)dbf_->truncateTo(tailFirst_ - 1);
    count_ = tailFirst_ - 1;
    blockCount_ = 0;
    if (recno_ > count_) setEof();
  }
  (void)n;
  return s;
}

Status Table::loadRecord(std::uint32_t r) {
  curKeyValid_ = false;
  QV_TRY(flushTail());
  bool inBlock = r >= blockFirst_ && r < blockFirst_ + blockCount_;
  bool sequential = r == recno_ + 1 || (r == 1 && eof_);
  if (mode_.exclusive && (inBlock || sequential)) {
    // Reading in record order: whole blocks at a time.
    if (!inBlock) {
      std::uint32_t n =
          std::min<std::uint32_t>(count_ - r + 1, std::max(1, 65536 / dbf_->recordLength()));
      block_.resize(static_cast<std::size_t>(n) * dbf_->recordLength());
      blockCount_ = 0;
      QV_TRY(dbf_->readRecords(r, n, block_.data()));
      blockFirst_ = r;
      blockCount_ = n;
    }
    takeFromBlock(r);
    return Status::Ok();
  }
  QV_TRY(dbf_->readRecord(r, buf_.data()));
  recno_ = r;
  eof_ = false;
  return Status::Ok();
}

// Record r from the block read ahead (the caller knows it is there).
void Table::takeFromBlock(std::uint32_t r) {
  std::memcpy(buf_.data(), block_.data() + static_cast<std::size_t>(r - blockFirst_) * buf_.size(),
              buf_.size());
  recno_ = r;
  eof_ = false;
  curKeyValid_ = false;
}

std::uint32_t Table::lastRec() {
  if (!mode_.exclusive) {
    std::uint32_t c = 0;
    if (dbf_->readCount(&c).ok()) count_ = c;
  }
  return count_;
}

bool Table::visible() {
  if (eof_) return false;
  if (mode_.settings->hideDeleted && buf_[0] == '*') return false;
  return !filter_ || filter_();
}

void Table::setFilter(std::function<bool()> f, std::string text) {
  filter_ = std::move(f);
  filterText_ = std::move(text);
}

void Table::clearFilter() {
  filter_ = nullptr;
  filterText_.clear();
}

// ---- navigation -----------------------------------------------------------

Status Table::goTo(std::uint32_t r) {
  QV_TRY(flush());
  bof_ = found_ = false;
  if (r >= 1 && r <= lastRec()) return loadRecord(r);
  setEof();
  return Status::Ok();
}

Status Table::peekRecord(std::uint32_t r, const char** out) {
  if (dirty_ || !tail_.empty()) {
    QV_TRY(flush());
    QV_TRY(flushTail());
  }
  if (r < 1 || (r > count_ && r > lastRec()))
    return Status(StatusCode::Invalid, path() + ": no record " + std::to_string(r));
  return dbf_->peekRecord(r, &peeked_, out);
}

Status Table::currentKey(std::string* out) {
  if (!curKeyValid_) {
    QV_TRY(keyOf(orders_[static_cast<std::size_t>(order_ - 1)], &curKey_));
    curKeyValid_ = true;
  }
  *out = curKey_;
  return Status::Ok();
}

Status Table::orderKey(std::string* out) {
  out->clear();
  if (order_ == 0 || eof_) return Status::Ok();
  return currentKey(out);
}

bool Table::keyPrefix(int n, std::string_view typed, std::string* out) const {
  std::string e;
  for (char c : indexKey(n))
    if (c != ' ') e += upperAscii(c);
  const bool upper = e.rfind("UPPER(", 0) == 0;
  std::size_t i = upper ? 6 : 0;
  if (std::size_t arrow = e.find("->", i); arrow != std::string::npos) {
    std::size_t stop = e.find_first_of("+(),", i);
    if (stop == std::string::npos || arrow < stop) i = arrow + 2;
  }
  std::size_t j = i;
  while (j < e.size() && (std::isalnum(static_cast<unsigned char>(e[j])) || e[j] == '_')) ++j;
  int pos = j > i ? fieldPos(e.substr(i, j - i)) : 0;
  if (!pos || fields()[static_cast<std::size_t>(pos - 1)].type != 'C') return false;
  if (upper && (j >= e.size() || e[j++] != ')')) return false;
  if (j < e.size() && e[j] != '+') return false;
  *out = upper ? upperText(typed) : std::string(typed);
  return true;
}

// The index of the controlling order contradicts itself or the table.
Status Table::indexDamaged(NtxFile& x, const std::string& why) {
  return Status(StatusCode::Corrupt, x.path() + ": index damaged (" + why + ")");
}

void Table::land(NtxFile& x, const NtxFile::Cursor& c) {
  landed_.order = order_;
  landed_.generation = x.generation();
  landed_.recno = recno_;
  landed_.path = c.path;
}

// Moves one index entry from the current record; *moved false at either end.
// The current entry is looked up again by its key and record number. An
// index that cannot keep a walk going forward is reported damaged rather
// than walked in circles or left early: the current record not under its
// key (read again with no writer between record and keys), the entry found
// at another place than the walk left it while nothing changed the tree, or
// a neighbour whose key sorts on the wrong side.
Status Table::stepIndex(bool forward, bool* moved) {
  Order& o = orders_[static_cast<std::size_t>(order_ - 1)];
  NtxFile& x = *o.ntx;
  std::string key;
  if (!eof_) QV_TRY(currentKey(&key));
  ReadSession session(x);
  QV_TRY(session.begin());
  NtxFile::Cursor c;
  Status s;
  if (eof_) {
    s = forward ? Status::Ok() : x.last(&c);
  } else {
    bool exact = false;
    s = x.locate(key, recno_, &c, &exact);
    if (s.ok() && !exact && !x.unique()) {
      // Changed by another workstation since it was read? Read it again.
      s = loadRecord(recno_);
      if (s.ok()) s = currentKey(&key);  // may unwind: the session ends with it
      if (s.ok()) s = x.locate(key, recno_, &c, &exact);
      if (s.ok() && !exact)
        s = indexDamaged(x, "record " + std::to_string(recno_) + " is not under its key");
    }
    if (s.ok() && exact && landed_.order == order_ && landed_.recno == recno_ &&
        landed_.generation == x.generation() && !samePath(landed_.path, c.path))
      s = indexDamaged(x, "record " + std::to_string(recno_) + " is in it twice");
    if (s.ok() && (exact || !forward)) s = forward ? x.next(&c) : x.prev(&c);
  }
  NtxFile::Entry e;
  bool wasEof = eof_;
  *moved = s.ok() && !c.atEnd() && (!eof_ || !forward);
  if (*moved) s = x.entry(c, &e);
  if (s.ok() && *moved && !wasEof && (forward ? e.key < key : e.key > key))
    s = indexDamaged(x, "keys out of order after record " + std::to_string(recno_));
  std::uint64_t generation = x.generation();
  session.end();
  QV_TRY(s);
  if (!*moved) return Status::Ok();
  if (e.recno < 1 || e.recno > lastRec())
    return Status(StatusCode::Corrupt, x.path() + ": index points at record " +
                                           std::to_string(e.recno) + " beyond the table");
  QV_TRY(loadRecord(e.recno));
  curKey_ = e.key;
  curKeyValid_ = true;
  land(x, c);
  landed_.generation = generation;
  return Status::Ok();
}

Status Table::stepNatural(bool forward, bool* moved) {
  std::uint32_t last = lastRec();
  std::uint32_t r = eof_ ? last + 1 : recno_;
  if (forward ? r >= last : r <= 1) {
    *moved = false;
    return Status::Ok();
  }
  *moved = true;
  return loadRecord(forward ? r + 1 : r - 1);
}

Status Table::skipHidden(bool forward) {
  while (!eof_ && !visible()) {
    bool moved = false;
    QV_TRY(order_ ? stepIndex(forward, &moved) : stepNatural(forward, &moved));
    if (!moved) {
      if (forward) {
        setEof();
      } else {
        QV_TRY(goTop());
        bof_ = true;
      }
      return Status::Ok();
    }
  }
  return Status::Ok();
}

Status Table::goTop() {
  QV_TRY(flush());
  bof_ = found_ = false;
  lastRec();
  setEof();
  if (order_) {
    NtxFile& x = *orders_[static_cast<std::size_t>(order_ - 1)].ntx;
    QV_TRY(x.beginRead());
    NtxFile::Cursor c;
    Status s = x.first(&c);
    NtxFile::Entry e;
    bool any = s.ok() && !c.atEnd();
    if (any) s = x.entry(c, &e);
    x.endRead();
    QV_TRY(s);
    setEof();
    if (any) {
      if (e.recno < 1 || e.recno > count_)
        return Status(StatusCode::Corrupt, x.path() + ": index points beyond the table");
      QV_TRY(loadRecord(e.recno));
      curKey_ = e.key;
      curKeyValid_ = true;
      land(x, c);
    }
  } else if (count_ > 0) {
    QV_TRY(loadRecord(1));
  }
  if (eof_) {
    bof_ = true;
    return Status::Ok();
  }
  QV_TRY(skipHidden(true));
  if (eof_) bof_ = true;
  return Status::Ok();
}

Status Table::goBottom() {
  QV_TRY(flush());
  bof_ = found_ = false;
  lastRec();
  setEof();
  bool moved = false;
  QV_TRY(order_ ? stepIndex(false, &moved) : stepNatural(false, &moved));
  if (!moved) {
    bof_ = true;
    return Status::Ok();
  }
  while (!visible()) {
    QV_TRY(order_ ? stepIndex(false, &moved) : stepNatural(false, &moved));
    if (!moved) {
      setEof();
      bof_ = true;
      return Status::Ok();
    }
  }
  return Status::Ok();
}

Status Table::skip(long n) {
  // A scan's usual step: the next record in record order, already read
  // ahead in exclusive use, nothing to write first, and shown.
  if (n == 1 && order_ == 0 && !eof_ && !dirty_ && mode_.exclusive && tail_.empty() &&
      recno_ + 1 >= blockFirst_ && recno_ + 1 < blockFirst_ + blockCount_ && recno_ < count_) {
    found_ = bof_ = false;
    takeFromBlock(recno_ + 1);
    if (visible()) return Status::Ok();
    // Hidden: the general step goes on from here.
  }
  QV_TRY(flush());
  found_ = false;
  if (n == 0) {
    bof_ = false;
    if (!eof_) return loadRecord(recno_);
    return Status::Ok();
  }
  bool forward = n > 0;
  long steps = forward ? n : -n;
  bof_ = false;
  for (long i = 0; i < steps; ++i) {
    if (forward && eof_) return Status::Ok();
    std::uint32_t from = recno_;
    bool wasEof = eof_;
    bool moved = false;
    for (;;) {
      QV_TRY(order_ ? stepIndex(forward, &moved) : stepNatural(forward, &moved));
      if (!moved || visible()) break;
    }
    if (!moved) {
      if (forward) {
        setEof();
      } else {
        // Before the first record: stay on the first visible one, BOF set.
        if (wasEof) {
          setEof();
        } else {
          Status s = goTo(from);
          if (s.ok() && !visible()) s = goTop();
          QV_TRY(s);
        }
        bof_ = true;
      }
      return Status::Ok();
    }
  }
  return Status::Ok();
}

Status Table::seek(const Value& key, SeekMode mode) {
  QV_TRY(flush());
  if (order_ == 0)
    return Status(StatusCode::Invalid, path() + ": seek without a controlling order");
  Order& o = orders_[static_cast<std::size_t>(order_ - 1)];
  NtxFile& x = *o.ntx;
  std::string k;
  bof_ = found_ = false;
  Status shape = keyBytes(key, x.keySize(), x.keyDec(), false, &k);
  if (shape.is(StatusCode::Overflow)) {
    // A number wider than the key matches no key: above them all (end of
    // file) or, soft and negative, below them all (the first record).
    if (mode == SeekMode::Soft && key.isNum() && key.num() < 0) {
      QV_TRY(goTop());
      bof_ = false;
    } else {
      lastRec();
      setEof();
    }
    found_ = false;
    return Status::Ok();
  }
  QV_TRY(shape);
  lastRec();
  ReadSession session(x);
  QV_TRY(session.begin());
  NtxFile::Cursor c;
  NtxFile::Entry e;
  Status s;
  bool found = false, positioned = false;
  auto prefixIs = [&](const std::string& ek) { return ek.compare(0, k.size(), k) == 0; };
  if (mode == SeekMode::Last) {
    s = x.seek(k, true, &c);
    if (s.ok()) s = c.atEnd() ? x.last(&c) : x.prev(&c);
    while (s.ok() && !c.atEnd()) {
      s = x.entry(c, &e);
      if (!s.ok() || !prefixIs(e.key)) break;
      if (e.recno < 1 || e.recno > count_) {
        s = Status(StatusCode::Corrupt, x.path() + ": index points beyond the table");
        break;
      }
      s = loadRecord(e.recno);
      if (s.ok() && visible()) {
        found = positioned = true;
        break;
      }
      if (s.ok()) s = x.prev(&c);
    }
  } else {
    s = x.seek(k, false, &c);
    while (s.ok() && !c.atEnd()) {
      s = x.entry(c, &e);
      if (!s.ok()) break;
      if (e.recno < 1 || e.recno > count_) {
        s = Status(StatusCode::Corrupt, x.path() + ": index points beyond the table");
        break;
      }
      s = loadRecord(e.recno);
      if (s.ok() && visible()) {
        positioned = true;
        found = prefixIs(e.key);
        break;
      }
      if (s.ok()) s = x.next(&c);
    }
  }
  session.end();
  QV_TRY(s);
  if (!positioned || (!found && mode != SeekMode::Soft)) {
    setEof();
  } else {
    curKey_ = e.key;
    curKeyValid_ = true;
    land(x, c);
  }
  found_ = found;
  return Status::Ok();
}

// ---- fields and changes ---------------------------------------------------

Value Table::get(int pos) {
  // A field of the record read straight into the answer (a scan reads
  // millions); memos, the end of file and bad positions as readField.
  if (pos >= 1 && pos <= fieldCount() && !eof_) {
    const FieldDesc& f = fields()[static_cast<std::size_t>(pos - 1)];
    if (f.type != 'M') return decodeField(f, buf_.data() + f.offset);
  }
  Value v;
  (void)readField(pos, &v);
  return v;
}

Status Table::readField(int pos, Value* out) {
  if (pos < 1 || pos > fieldCount()) {
    *out = Value();
    return Status(StatusCode::Invalid, "no field " + std::to_string(pos));
  }
  const FieldDesc& f = fields()[static_cast<std::size_t>(pos - 1)];
  if (eof_) {
    *out = blankValue(f);
    return Status::Ok();
  }
  if (f.type != 'M') {
    *out = decodeField(f, buf_.data() + f.offset);
    return Status::Ok();
  }
  auto it = memos_.find(pos);
  if (it != memos_.end()) {
    *out = Value::memo(it->second);
    return Status::Ok();
  }
  *out = Value::memo("");
  char b[11];
  std::memcpy(b, buf_.data() + f.offset, 10);
  b[10] = 0;
  long block = std::atol(b);
  if (block <= 0) return Status::Ok();
  if (!dbt_) return Status(StatusCode::Corrupt, path() + ": memo pointer without a memo file");
  std::string text;
  QV_TRY(dbt_->setSole(soleMemos()));
  QV_TRY(dbt_->read(static_cast<std::uint32_t>(block), &text));
  *out = Value::memo(std::move(text));
  return Status::Ok();
}

// Memo texts are kept and collected in memory only while nobody else can
// write the memo file: exclusive use with no transaction watching the writes.
bool Table::soleMemos() const {
  return mode_.exclusive && !mode_.settings->guard;
}

bool Table::canWrite(Status* why) {
  if (mode_.readOnly) {
    *why = Status(StatusCode::AccessDenied, path() + ": table opened read-only");
    return false;
  }
  if (eof_) {
    *why = Status(StatusCode::Invalid, path() + ": no record at end of file");
    return false;
  }
  if (!mode_.exclusive && !fileLocked_ && !locked_.count(recno_)) {
    *why = notLocked(path());
    return false;
  }
  return true;
}

Status Table::put(int pos, const Value& v) {
  Status why;
  if (!canWrite(&why)) return why;
  if (pos < 1 || pos > fieldCount())
    return Status(StatusCode::Invalid, "no field " + std::to_string(pos));
  const FieldDesc& f = fields()[static_cast<std::size_t>(pos - 1)];
  if (!dirty_) orig_ = buf_;
  if (f.type == 'M') {
    if (!v.isText()) return Status(StatusCode::Invalid, f.name + ": wrong type for field");
    memos_[pos] = v.str();
  } else {
    QV_TRY(encodeField(f, v, buf_.data() + f.offset));
  }
  dirty_ = true;
  curKeyValid_ = false;
  return Status::Ok();
}

Status Table::putRaw(int pos, std::string_view bytes) {
  Status why;
  if (!canWrite(&why)) return why;
  if (pos < 1 || pos > fieldCount())
    return Status(StatusCode::Invalid, "no field " + std::to_string(pos));
  const FieldDesc& f = fields()[static_cast<std::size_t>(pos - 1)];
  if (f.type == 'M' || bytes.size() != static_cast<std::size_t>(f.width))
    return Status(StatusCode::Invalid, f.name + ": raw bytes of another width");
  if (!dirty_) orig_ = buf_;
  std::copy(bytes.begin(), bytes.end(), buf_.begin() + f.offset);
  dirty_ = true;
  curKeyValid_ = false;
  return Status::Ok();
}

Status Table::putFieldBytes(std::string_view bytes) {
  Status why;
  if (!canWrite(&why)) return why;
  if (bytes.size() + 1 != buf_.size())
    return Status(StatusCode::Invalid, path() + ": record bytes of another width");
  if (dbf_->hasMemo())
    for (const FieldDesc& f : fields())
      if (f.type == 'M')
        return Status(StatusCode::Invalid, f.name + ": memo field in record bytes");
  if (!dirty_) orig_ = buf_;
  std::copy(bytes.begin(), bytes.end(), buf_.begin() + 1);
  dirty_ = true;
  curKeyValid_ = false;
  return Status::Ok();
}

Status Table::deleteRecord() {
  Status why;
  if (!canWrite(&why)) return why;
  if (!dirty_) orig_ = buf_;
  buf_[0] = '*';
  dirty_ = true;
  return flush();
}

Status Table::recall() {
  Status why;
  if (!canWrite(&why)) return why;
  if (!dirty_) orig_ = buf_;
  buf_[0] = ' ';
  dirty_ = true;
  return flush();
}

// Every key a record change needs, computed before any byte of the change
// is written: a key expression that fails (or unwinds) leaves the files as
// they were. A key made only of fields the change left alone is neither
// computed nor moved (its old and new key are the same); a key whose reads
// are not known is computed twice, as the record was and as it is.
Status Table::computeKeys(std::vector<KeyChange>* out) {
  out->clear();
  out->resize(orders_.size());
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    KeyChange& k = (*out)[i];
    if (!pendingAppend_ && keyUnchanged(orders_[i])) continue;  // was == now
    QV_TRY(keyOf(orders_[i], &k.now));
    if (pendingAppend_) continue;
    // The record as it is on disk: its old bytes, no memo text pending.
    std::map<int, std::string> none;
    SwapBack<std::vector<char>> oldBytes(buf_, orig_);
    SwapBack<std::map<int, std::string>> oldMemos(memos_, none);
    QV_TRY(keyOf(orders_[i], &k.was));
  }
  return Status::Ok();
}

bool Table::keyUnchanged(Order& o) {
  if (!o.readsLearnt) {
    o.readsLearnt = true;
    o.reads.clear();
    std::vector<int> read;
    o.readsKnown = o.expr->fieldsRead(&read);
    for (int pos : read) {
      if (pos < 1 || pos > fieldCount()) {
        o.readsKnown = false;
        break;
      }
      const FieldDesc& f = fields()[static_cast<std::size_t>(pos - 1)];
      // A memo's text lives outside the record (and may be pending).
      if (f.type != 'C' && f.type != 'N' && f.type != 'F' && f.type != 'D' && f.type != 'L') {
        o.readsKnown = false;
        break;
      }
      o.reads.emplace_back(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width));
    }
    if (!o.readsKnown) o.reads.clear();
  }
  if (!o.readsKnown || orig_.size() != buf_.size()) return false;
  for (const auto& [at, width] : o.reads)
    if (std::memcmp(orig_.data() + at, buf_.data() + at, width) != 0) return false;
  return true;
}

Status Table::writeWithKeys(const std::vector<KeyChange>& keys,
                            const std::function<Status()>& write,
                            const std::function<Status()>& undo, bool* written) {
  *written = false;
  std::vector<std::size_t> changing;
  for (std::size_t i = 0; i < orders_.size() && i < keys.size(); ++i)
    if (pendingAppend_ || keys[i].was != keys[i].now) changing.push_back(i);
  return mode_.exclusive ? writeKeysAfter(changing, keys, write, written)
                         : writeKeysAround(changing, keys, write, undo, written);
}

namespace {
// The disk refused a write (as opposed to damage found in a file).
bool refusedByDisk(const Status& s) {
  return s.is(StatusCode::DiskFull) || s.is(StatusCode::IoError) ||
         (s.is(StatusCode::AccessDenied) && s.sysErrno() != 0);
}
}  // namespace

Status Table::restoreKey(std::size_t i, const KeyChange& kc, bool present) {
  NtxFile& x = *orders_[i].ntx;
  // A change the disk cut short is settled first (beginWrite), the file's
  // record deciding the key.
  QV_TRY(x.beginWrite());
  Status s = [&]() -> Status {
    for (int n = 0; n < 64; ++n) {
      bool removed = false;
      QV_TRY(x.remove(kc.now, recno_, &removed));
      if (!removed) break;
    }
    if (present) {
      NtxFile::Cursor c;
      bool exact = false;
      QV_TRY(x.locate(kc.was, recno_, &c, &exact));
      if (!exact) QV_TRY(x.insert(kc.was, recno_));
    }
    NtxFile::Intent in;
    in.recno = recno_;
    in.hasWas = true;
    in.was = kc.now;
    in.hasNow = present;
    in.now = kc.was;
    return x.writeIntent(in);
  }();
  if (!s.ok()) {
    x.abortWrite();
    return s;
  }
  return x.endWrite();
}

Status Table::cutToCount() {
  if (!mode_.exclusive) return Status(StatusCode::Invalid, path() + ": cut needs exclusive use");
  QV_TRY(flush());
  QV_TRY(flushTail());
  QV_TRY(writeCountIfNeeded());
  std::uint64_t size = 0;
  QV_TRY(dbf_->file().size(&size));
  const std::uint64_t end = dbf_->recordOffset(count_ + 1);
  char mark = 0;
  if (size == end + 1) QV_TRY(dbf_->file().readExact(end, &mark, 1));
  if (size == end + 1 && mark == static_cast<char>(dbf::kEofMark)) return Status::Ok();
  if (size < end) return Status::Ok();  // short of its count: not ours to mend here
  unsynced_ = true;
  return dbf_->truncateTo(count_);
}

Status Table::settleIndexes() {
  for (auto& o : orders_) {
    QV_TRY(o.ntx->beginRead());
    o.ntx->endRead();
  }
  return Status::Ok();
}

// The writes of the record and of the header, then those of the indexes in
// `changing`, whether or not they changed yet (their change is beginning).
std::vector<PlannedWrite> Table::recordWrites(const std::vector<std::size_t>& changing) {
  std::vector<PlannedWrite> w{{&dbf_->file(), 0, 32},
                              {&dbf_->file(), dbf_->recordOffset(recno_), buf_.size() + 1}};
  for (std::size_t i : changing) orders_[i].ntx->plannedWrites(&w, true);
  return w;
}

// Shared use. Every index is taken and its keys moved in its cache first,
// nothing written; then the record, the header and every changed page are
// kept at once (under a guard); then each index's intent goes on disk, the
// record is written, and the pages follow.
Status Table::writeKeysAround(const std::vector<std::size_t>& changing,
                              const std::vector<KeyChange>& keys,
                              const std::function<Status()>& write,
                              const std::function<Status()>& undo, bool* written) {
  auto ntx = [&](std::size_t k) -> NtxFile& { return *orders_[changing[k]].ntx; };
  std::size_t opened = 0;
  std::vector<char> failed(changing.size(), 0);
  Status first;
  try {
    Status s;
    for (; opened < changing.size(); ++opened) {
      s = ntx(opened).beginWrite();
      if (!s.ok()) break;
    }
    if (!s.ok()) {
      for (std::size_t k = 0; k < opened; ++k) ntx(k).abortWrite();
      return s;
    }
    for (std::size_t k = 0; k < changing.size(); ++k) {
      const KeyChange& kc = keys[changing[k]];
      bool removed = false;
      Status c = pendingAppend_ ? Status::Ok() : ntx(k).remove(kc.was, recno_, &removed);
      if (c.ok()) c = ntx(k).insert(kc.now, recno_);
      if (!c.ok()) {
        failed[k] = 1;  // its intent still goes out, for the next session to settle
        if (first.ok()) first = c;
      }
    }
    // A refusal here is met again by the writes themselves.
    if (mode_.settings->guard) (void)announce(recordWrites(changing));
    for (std::size_t k = 0; s.ok() && k < changing.size(); ++k) {
      const KeyChange& kc = keys[changing[k]];
      NtxFile::Intent in;
      in.recno = recno_;
      in.hasWas = !pendingAppend_;
      in.was = kc.was;
      in.hasNow = true;
      in.now = kc.now;
      s = ntx(k).writeIntent(in);
    }
    if (s.ok()) s = write();
    if (!s.ok()) {
      for (std::size_t k = 0; k < changing.size(); ++k) (void)ntx(k).cancelWrite();
      return s;
    }
  } catch (...) {  // a key settled for a killed writer unwound
    for (std::size_t k = 0; k < opened; ++k) ntx(k).abortWrite();
    throw;
  }
  *written = true;
  bool refused = false;
  for (std::size_t k = 0; k < changing.size(); ++k) {
    if (failed[k]) {
      ntx(k).abortWrite();
      continue;
    }
    Status c = ntx(k).endWrite();
    refused = refused || refusedByDisk(c);
    if (!c.ok() && first.ok()) first = c;
  }
  if (!refused || !undo) return first;
  // The disk took the record but not every index: the record goes back as
  // it was, then each index gets its old key back (one whose write was cut
  // short is settled first, from the record as the file has it again).
  Status u = undo();
  if (!u.ok()) return first;
  *written = false;
  for (std::size_t k = 0; k < changing.size(); ++k)
    (void)restoreKey(changing[k], keys[changing[k]], !pendingAppend_);
  return first;
}

// Exclusive use: the record first, then the indexes changed in their caches
// (written at flush).
Status Table::writeKeysAfter(const std::vector<std::size_t>& changing,
                             const std::vector<KeyChange>& keys,
                             const std::function<Status()>& write, bool* written) {
  auto ntx = [&](std::size_t k) -> NtxFile& { return *orders_[changing[k]].ntx; };
  const bool guarded = mode_.settings->guard != nullptr;
  if (guarded) (void)announce(recordWrites(changing));
  QV_TRY(write());
  *written = true;
  Status first;
  std::vector<std::size_t> changed;
  try {
    for (std::size_t k = 0; k < changing.size(); ++k) {
      const KeyChange& kc = keys[changing[k]];
      NtxFile& x = ntx(k);
      Status c = x.beginWrite();
      bool removed = false;
      if (c.ok() && !pendingAppend_) c = x.remove(kc.was, recno_, &removed);
      if (c.ok()) c = x.insert(kc.now, recno_);
      if (c.ok()) {
        changed.push_back(k);
      } else {
        x.abortWrite();
        if (first.ok()) first = c;
      }
    }
  } catch (...) {
    for (std::size_t k : changed) ntx(k).abortWrite();
    throw;
  }
  if (guarded) {
    std::vector<PlannedWrite> w;
    for (std::size_t k : changed) ntx(k).plannedWrites(&w);
    (void)announce(w);
  }
  for (std::size_t k : changed) {
    Status c = ntx(k).endWrite();
    if (!c.ok() && first.ok()) first = c;
  }
  return first;
}

Status Table::noted(Status s) {
  WriteFaults* f = mode_.settings->faults;
  bool refused = s.is(StatusCode::DiskFull) || s.is(StatusCode::IoError) ||
                 (s.is(StatusCode::AccessDenied) && s.sysErrno() != 0);
  if (f && refused) {
    ++f->count;
    f->last = s;
  }
  return s;
}

Status Table::flush() {
  return noted(writeChange());
}

Status Table::writeChange() {
  if (!dirty_ || eof_) return Status::Ok();
  unsynced_ = true;
  std::vector<KeyChange> keys;
  QV_TRY(computeKeys(&keys));
  for (auto& [pos, text] : memos_) {
    const FieldDesc& f = fields()[static_cast<std::size_t>(pos - 1)];
    char b[11];
    std::memcpy(b, orig_.data() + f.offset, 10);
    b[10] = 0;
    long old = std::atol(b);
    std::string digits(10, ' ');
    if (!text.empty()) {
      if (!dbt_) return Status(StatusCode::Invalid, path() + ": memo field without a memo file");
      std::uint32_t block = 0;
      QV_TRY(dbt_->setSole(soleMemos()));
      QV_TRY(dbt_->write(text, old > 0 ? static_cast<std::uint32_t>(old) : 0, !mode_.exclusive,
                         &block));
      std::string n = std::to_string(block);
      digits.replace(10 - n.size(), n.size(), n);
    }
    std::memcpy(buf_.data() + f.offset, digits.data(), 10);
  }
  memos_.clear();
  // In exclusive use an appended record may not be in the file yet: the end
  // mark follows the last record. (Shared appends wrote it already.)
  auto write = [&]() -> Status {
    std::uint32_t tailCount = static_cast<std::uint32_t>(tail_.size() / buf_.size());
    if (mode_.exclusive && !tail_.empty() && recno_ >= tailFirst_ &&
        recno_ < tailFirst_ + tailCount) {
      std::memcpy(tail_.data() + static_cast<std::size_t>(recno_ - tailFirst_) * buf_.size(),
                  buf_.data(), buf_.size());
      return Status::Ok();
    }
    if (mode_.exclusive && pendingAppend_ && recno_ == count_ &&
        (tail_.empty() || recno_ == tailFirst_ + tailCount)) {
      // Exclusive appends collect at the tail and go out in large writes.
      if (tail_.empty()) tailFirst_ = recno_;
      tail_.insert(tail_.end(), buf_.begin(), buf_.end());
      return tail_.size() >= kTailBytes ? flushTail() : Status::Ok();
    }
    QV_TRY(flushTail());
    const bool last = mode_.exclusive && recno_ == count_;
    Status w = dbf_->writeRecord(recno_, buf_.data(), last);
    // A last record the disk took only in part: the file ends where it did.
    if (!w.ok() && last && pendingAppend_) (void)dbf_->truncateTo(recno_ - 1);
    return w;
  };
  // Shared use: the record as the file had it before this change.
  auto undo = [&]() -> Status {
    if (orig_.size() != buf_.size()) return Status(StatusCode::Invalid, path() + ": no record");
    return dbf_->writeRecord(recno_, orig_.data(), false);
  };
  bool written = false;
  Status s = writeWithKeys(keys, write, undo, &written);
  if (!written) {
    if (mode_.exclusive && pendingAppend_ && recno_ == count_) {
      // The appended record never reached the file: it is not there.
      --count_;
      dirty_ = pendingAppend_ = false;
      if (blockCount_ && blockFirst_ + blockCount_ - 1 == recno_) --blockCount_;
      setEof();
    }
    return s;
  }
  if (mode_.exclusive && recno_ >= blockFirst_ && recno_ < blockFirst_ + blockCount_)
    std::memcpy(block_.data() + static_cast<std::size_t>(recno_ - blockFirst_) * buf_.size(),
                buf_.data(), buf_.size());
  dirty_ = false;
  pendingAppend_ = false;
  curKeyValid_ = false;
  return s;
}

void Table::dropChange() {
  if (!dirty_ || eof_) return;
  memos_.clear();
  if (mode_.exclusive && pendingAppend_ && recno_ == count_) {
    --count_;
    dirty_ = pendingAppend_ = false;
    if (blockCount_ && blockFirst_ + blockCount_ - 1 == recno_) --blockCount_;
    setEof();
    return;
  }
  buf_ = orig_;
  dirty_ = pendingAppend_ = false;
  curKeyValid_ = false;
}

void Table::discardUnwritten() {
  memos_.clear();
  if (dbt_) dbt_->forget();
  dirty_ = pendingAppend_ = countDirty_ = false;
  tail_.clear();
  blockCount_ = 0;
  curKeyValid_ = false;
}

Status Table::resync(std::uint32_t recno) {
  discardUnwritten();
  QV_TRY(dbf_->resync());
  QV_TRY(dbf_->peekCount(&count_));
  for (auto& o : orders_) QV_TRY(o.ntx->resync());
  landed_ = Landing{};
  if (recno >= 1 && recno <= count_) return loadRecord(recno);
  setEof();
  return Status::Ok();
}

bool Table::trySoleUse() {
  if (mode_.exclusive) return true;
  return dbf_->file().tryLock(locks::kOpenSentinel, 1, LockKind::Exclusive).ok();
}

void Table::endSoleUse() {
  if (!mode_.exclusive) (void)dbf_->file().tryLock(locks::kOpenSentinel, 1, LockKind::Shared);
}

Status Table::commit(bool sync) {
  Status s = noted([&]() -> Status {
    QV_TRY(flush());
    QV_TRY(flushTail());
    QV_TRY(writeCountIfNeeded());
    if (mode_.settings->guard) {  // the indexes' cached changes, kept at once
      std::vector<PlannedWrite> w;
      for (auto& o : orders_)
        if (mode_.exclusive) o.ntx->plannedWrites(&w);
      (void)announce(w);
    }
    for (auto& o : orders_) QV_TRY(o.ntx->flush(false));
    return Status::Ok();
  }());
  if (!s.ok() || !sync) return s;
  startSync();
  return finishSync();
}

Status Table::finishSync() {
  return noted([&]() -> Status {
    for (auto& o : orders_) QV_TRY(o.ntx->flush(true));
    // Only what this table wrote since its last sync needs one: a table a
    // transaction only read costs no disk wait at its end.
    if (unsynced_) {
      QV_TRY(dbf_->file().sync());
      if (dbt_) QV_TRY(dbt_->sync());
      unsynced_ = false;
    }
    return Status::Ok();
  }());
}

void Table::startSync() {
  if (unsynced_) dbf_->file().startSync();
  if (unsynced_ && dbt_) dbt_->startSync();
  for (auto& o : orders_) o.ntx->startSync();
}

// ---- locks and append -------------------------------------------------------

bool Table::isLocked(std::uint32_t r) const {
  return mode_.exclusive || fileLocked_ || locked_.count(r) > 0;
}

Status Table::lockRecord(std::uint32_t r) {
  QV_TRY(flush());
  if (r == 0) r = recno_;
  if (r < 1 || r > lastRec())
    return Status(StatusCode::NotFound, path() + ": no record " + std::to_string(r));
  if (mode_.exclusive || fileLocked_ || locked_.count(r))
    return r == recno_ && !eof_ ? loadRecord(r) : Status::Ok();
  if (mode_.readOnly) return Status(StatusCode::AccessDenied, path() + ": table opened read-only");
  QV_TRY(dbf_->file().tryLock(locks::recordByte(r), 1, LockKind::Exclusive));
  locked_.insert(r);
  // The record may have changed while it was free: read it again.
  if (r == recno_ && !eof_) return loadRecord(r);
  return Status::Ok();
}

Status Table::lockFile() {
  QV_TRY(flush());
  if (mode_.exclusive || fileLocked_) return Status::Ok();
  // A read-only open takes it shared: other readers may hold it too, and no
  // workstation locks, changes or appends a record meanwhile.
  QV_TRY(dbf_->file().tryLock(locks::kRecordBase + 1, locks::kFileLockLen,
                              mode_.readOnly ? LockKind::Shared : LockKind::Exclusive));
  fileLocked_ = true;
  locked_.clear();  // the file lock covers (and merged) every record byte
  if (!eof_) return loadRecord(recno_);
  return Status::Ok();
}

Status Table::unlockRecord(std::uint32_t r) {
  QV_TRY(flush());
  if (!locked_.erase(r)) return Status::Ok();
  return dbf_->file().unlock(locks::recordByte(r), 1);
}

// A change that could not be written keeps the lock it was made under (the
// file lock, or its record's), so that it is never written unlocked later;
// the other locks go.
Status Table::unlockAll() {
  Status s = flush();
  Status tl = flushTail();
  if (s.ok()) s = tl;
  Status c = writeCountIfNeeded();
  if (s.ok()) s = c;
  bool keep = dirty_ && !eof_ && !mode_.exclusive;
  if (fileLocked_ && !keep) {
    (void)dbf_->file().unlock(locks::kRecordBase + 1, locks::kFileLockLen);
    fileLocked_ = false;
  }
  bool keepRecord = keep && !fileLocked_ && locked_.count(recno_);
  for (auto r : locked_)
    if (!keepRecord || r != recno_) (void)dbf_->file().unlock(locks::recordByte(r), 1);
  locked_.clear();
  if (keepRecord) locked_.insert(recno_);
  return noted(s);
}

// Shared use: the new record's number is count+1, claimed by its record
// lock. The lock of record count+1 is taken first (guessing the count last
// seen), then the count is read: when count+1 is still the locked number, the
// slot is ours, as nobody else can take that lock until we release it; when
// other workstations appended meanwhile, the lock moves on to the new count+1.
// A lock held by another workstation on count+1 is an append in progress
// there: Locked, at once. Under the file lock no other workstation can lock
// any record, so the count read is ours as it stands.
Status Table::claimNewRecord(std::uint32_t* out) {
  unsynced_ = true;
  File& f = dbf_->file();
  std::uint32_t r = count_ + 1, c = 0;
  for (int tries = 0; tries < 64; ++tries) {
    bool took = false;
    if (!fileLocked_ && !locked_.count(r)) {
      Status l = f.tryLock(locks::recordByte(r), 1, LockKind::Exclusive);
      if (!l.ok() && !l.is(StatusCode::Locked)) return l;
      took = l.ok();
      if (!took) {
        QV_TRY(dbf_->peekCount(&c));
        if (c + 1 == r) return l;  // another workstation is appending record r
        r = c + 1;
        continue;
      }
    }
    Status s = dbf_->peekCount(&c);
    // A count other workstations moved is checked against the file size
    // (they write the record before the count); ours is known to be good.
    if (s.ok() && c != count_) s = dbf_->checkSize(c);
    if (s.ok() && c + 1 == r) {
      *out = r;
      return Status::Ok();
    }
    if (took) (void)f.unlock(locks::recordByte(r), 1);
    QV_TRY(s);
    r = c + 1;
  }
  return Status(StatusCode::Locked, path() + ": append refused, the table changes too fast");
}

Status Table::reserveAppend(std::uint32_t* recno) {
  QV_TRY(flush());
  if (mode_.readOnly) return Status(StatusCode::AccessDenied, path() + ": table opened read-only");
  if (mode_.exclusive) {
    *recno = count_ + 1;
    return Status::Ok();
  }
  (void)lastRec();
  QV_TRY(claimNewRecord(recno));
  if (!fileLocked_) locked_.insert(*recno);
  return Status::Ok();
}

Status Table::append() {
  return noted(appendBlank());
}

Status Table::appendBlank() {
  QV_TRY(flush());
  unsynced_ = true;
  if (mode_.readOnly) return Status(StatusCode::AccessDenied, path() + ": table opened read-only");
  std::vector<char> blank(buf_.size(), ' ');
  std::uint32_t r = 0;
  if (mode_.exclusive) {
    r = count_ + 1;
    // The record reaches the file with its first flush (nobody else looks).
    count_ = r;
    countDirty_ = true;
    if (blockCount_ && r == blockFirst_ + blockCount_ && blockCount_ < 4096) {
      block_.insert(block_.end(), blank.begin(), blank.end());
      ++blockCount_;
    }
    buf_ = blank;
    orig_ = blank;
    recno_ = r;
    eof_ = bof_ = found_ = false;
    curKeyValid_ = false;
    // Keys go in with the record's first flush (nobody else can look).
    pendingAppend_ = true;
    dirty_ = true;
    return Status::Ok();
  }
  // Shared: the record, its count and its blank keys go in as one step
  // (writeWithKeys), so the indexes never miss a counted record.
  QV_TRY(claimNewRecord(&r));
  // The record is not there: the file ends after the records counted, as
  // it did (a write the disk took only in part is cut off), and the slot is
  // given up.
  bool touched = false;
  auto giveUp = [&] {
    if (touched) (void)dbf_->truncateTo(r - 1);
    if (!fileLocked_) (void)dbf_->file().unlock(locks::recordByte(r), 1);
    pendingAppend_ = dirty_ = false;
    setEof();
  };
  buf_ = blank;  // the new record as the key expressions see it
  orig_ = blank;
  recno_ = r;
  eof_ = bof_ = found_ = false;
  curKeyValid_ = false;
  pendingAppend_ = dirty_ = true;
  std::vector<KeyChange> keys;
  bool written = false;
  Status s;
  try {
    s = computeKeys(&keys);
    if (s.ok())
      s = writeWithKeys(
          keys,
          [&]() -> Status {
            touched = true;
            QV_TRY(dbf_->writeRecord(r, blank.data(), true));
            return dbf_->writeCount(r);
          },
          [&]() -> Status { return dbf_->writeCount(r - 1); }, &written);
  } catch (...) {
    giveUp();
    throw;
  }
  if (!written) {
    giveUp();
    return s;
  }
  count_ = r;
  if (!fileLocked_) locked_.insert(r);
  pendingAppend_ = dirty_ = false;
  return s;
}

// ---- pack and zap -----------------------------------------------------------

Status Table::pack() {
  if (!mode_.exclusive) return Status(StatusCode::Invalid, path() + ": pack needs exclusive use");
  if (mode_.readOnly) return Status(StatusCode::AccessDenied, path() + ": table opened read-only");
  unsynced_ = true;
  QV_TRY(flush());
  QV_TRY(flushTail());
  std::uint32_t n = lastRec(), keep = 0;
  std::vector<char> rec(buf_.size());
  for (std::uint32_t r = 1; r <= n; ++r) {
    QV_TRY(dbf_->readRecord(r, rec.data()));
    if (rec[0] == '*') continue;
    ++keep;
    if (keep != r) QV_TRY(dbf_->writeRecord(keep, rec.data(), false));
  }
  blockCount_ = 0;
  QV_TRY(dbf_->truncateTo(keep));
  count_ = keep;
  QV_TRY(dbf_->writeCount(keep));
  countDirty_ = false;
  for (auto& o : orders_) QV_TRY(buildIndex(o));
  return goTop();
}

Status Table::zap() {
  if (!mode_.exclusive) return Status(StatusCode::Invalid, path() + ": zap needs exclusive use");
  if (mode_.readOnly) return Status(StatusCode::AccessDenied, path() + ": table opened read-only");
  unsynced_ = true;
  dirty_ = false;
  memos_.clear();
  blockCount_ = 0;
  tail_.clear();
  QV_TRY(dbf_->truncateTo(0));
  count_ = 0;
  QV_TRY(dbf_->writeCount(0));
  countDirty_ = false;
  if (dbt_) {
    std::string mp = dbt_->file().path();
    dbt_->forget();  // made again: nothing collected is written
    dbt_.reset();
    QV_TRY(DbtFile::create(*env_, mp));
    QV_TRY(DbtFile::open(*env_, mp, true, &dbt_));
    dbt_->setBeforeWrite(beforeWrite());
  }
  for (auto& o : orders_) QV_TRY(buildIndex(o));
  return goTop();
}

}  // namespace qv::table
