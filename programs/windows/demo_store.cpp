// The recorder's screens on disk (see demo_store.h).
#include "programs/windows/demo_store.h"

#include "core/schema_screens.h"

namespace qv::windows {
namespace {

int num(table::Table& t, int pos) {
  return static_cast<int>(t.get(pos).num());
}

// Names and types must match field by field, but a width is compared only for the fourth field,
// the image. Other widths in a `demo` may therefore differ and still pass. The size check comes
// first, so both index 3 reads below are in range.
bool sameLayout(const table::Table& t) {
  const table::Structure& want = demoStructure();
  const auto& have = t.fields();
  if (have.size() != want.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (have[i].name != want[i].name || have[i].type != want[i].type) return false;
  return have[3].width == want[3].width;
}

// A failed move or a position past the last record gives a default ScreenImage, whose empty cells
// tell it apart from a stored image.
ScreenImage readRecord(table::Table& t, std::uint32_t recno) {
  ScreenImage s;
  if (!t.goTo(recno).ok() || t.eof()) return s;
  s.row = num(t, 1);
  s.col = num(t, 2);
  s.shape = num(t, 3);
  s.cells = t.get(4).str();
  return s;
}

// The image is cut or padded with spaces to exactly 25 * 80 * 2 = 4000 bytes, so an empty image is
// stored as 4000 spaces. The caller has already chosen the current record.
Status putRecord(table::Table& t, const ScreenImage& s) {
  std::string cells = s.cells;
  cells.resize(kImageBytes, ' ');
  QV_TRY(t.put(1, Value::num(s.row)));
  QV_TRY(t.put(2, Value::num(s.col)));
  QV_TRY(t.put(3, Value::num(s.shape)));
  return t.put(4, Value::chr(cells));
}

// Leaves the table on the new record, which is why callers take its number from recNo() straight
// afterwards.
Status appendRecord(table::Table& t, const ScreenImage& s) {
  QV_TRY(t.append());
  QV_TRY(putRecord(t, s));
  return t.commit(false);
}

}  // namespace

const table::Structure& demoStructure() {
  static const table::Structure s = [] {
    table::Structure f = schema::demoScreensSchema().fields;
    (void)table::normalizeStructure(f);
    return f;
  }();
  return s;
}

// Only an Exists answer moves on to the next stamp, at most 100 times; another error ends the
// search at once. With 500 and 501 taken, stamp 500 yields the name for 502.
std::string claimFile(Env& env, const std::function<std::string(long)>& name, long stamp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = name(stamp + attempt);
    std::unique_ptr<File> f;
    OpenOptions o;
    // failIfExists makes a taken name come back as Exists instead of being opened, so the claim
    // itself is the test.
    o.write = o.create = o.failIfExists = true;
    Status st = env.open(path, o, &f);
    if (st.ok()) return path;
    if (!st.is(StatusCode::Exists)) return "";
  }
  return "";
}

DemoStore::~DemoStore() {
  close();
}

bool DemoStore::openDemo() {
  table::OpenMode m;
  m.exclusive = true;
  return table::Table::open(env_, demoPath_, m, nullptr, &demo_).ok();
}

bool DemoStore::openWork(bool empty) {
  if (empty && !table::Table::create(env_, workPath_, demoStructure()).ok()) return false;
  table::OpenMode m;
  m.exclusive = true;
  return table::Table::open(env_, workPath_, m, nullptr, &work_).ok();
}

void DemoStore::listDemo() {
  list_.clear();
  for (std::uint32_t r = 1; r <= demo_->lastRec(); ++r) list_.push_back({false, r});
}

// The layout is checked before a working name is claimed, so BadLayout leaves nothing in the
// temporary directory.
DemoStore::Opened DemoStore::open(long stamp) {
  if (!openDemo()) return Opened::Failed;
  if (!sameLayout(*demo_)) return Opened::BadLayout;
  std::string dir = tempDir_;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  workPath_ = claimFile(
      env_, [&dir](long n) { return dir + "d" + std::to_string(n % 10000000) + ".dbf"; }, stamp);
  if (workPath_.empty() || !openWork(true)) return Opened::Failed;
  listDemo();
  return Opened::Ok;
}

// Both pointers end null, so the destructor can call this again after an explicit close.
void DemoStore::close() {
  if (demo_) (void)demo_->close();
  demo_.reset();
  if (work_) {
    (void)work_->close();
    work_.reset();
    (void)env_.remove(workPath_);
  }
  list_.clear();
}

// Although const, this moves the current record of the table it reads; other methods must position
// the table themselves.
ScreenImage DemoStore::screen(std::size_t pos) const {
  if (pos < 1 || pos > list_.size()) return {};
  const Entry& e = list_[pos - 1];
  table::Table* t = tableOf(e);
  return t ? readRecord(*t, e.recno) : ScreenImage{};
}

bool DemoStore::insertAfter(std::size_t pos, const ScreenImage& image) {
  if (!work_ || !appendRecord(*work_, image).ok()) return false;
  // A position beyond the end is clamped: 9 in a list of two appends as third. The record was
  // appended first, so a refused append leaves the list unchanged.
  pos = std::min(pos, list_.size());
  list_.insert(list_.begin() + static_cast<std::ptrdiff_t>(pos), {true, work_->recNo()});
  return true;
}

bool DemoStore::write(std::size_t pos, const ScreenImage& image) {
  if (pos < 1 || pos > list_.size() || !work_) return false;
  Entry& e = list_[pos - 1];
  // A screen of `demo` is never changed in place: its new image becomes a working record and the
  // entry is redirected there, keeping its position. Later writes to that position overwrite the
  // working record.
  if (!e.work) {
    if (!appendRecord(*work_, image).ok()) return false;
    e = {true, work_->recNo()};
    return true;
  }
  if (!work_->goTo(e.recno).ok()) return false;
  return putRecord(*work_, image).ok() && work_->commit(false).ok();
}

// Only the list entry goes; the record stays in its table and is simply not copied by the next
// save.
void DemoStore::erase(std::size_t pos) {
  if (pos >= 1 && pos <= list_.size())
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(pos - 1));
}

DemoStore::Saved DemoStore::save(long stamp) {
  if (work_) (void)work_->close();
  work_.reset();
  const std::size_t slash = demoPath_.find_last_of('/');
  // The new table goes into the directory of `demo`, so the final rename stays within one
  // directory.
  const std::string dir = slash == std::string::npos ? "" : demoPath_.substr(0, slash + 1);
  const std::string fresh = claimFile(
      env_,
      [&dir](long n) {
        // The stamp is reduced to four digits and zero-padded: 7 gives DEMO0007.DBF, and so does
        // 10007.
        std::string digits = std::to_string(n % 10000);
        return dir + "DEMO" + std::string(4 - digits.size(), '0') + digits + ".DBF";
      },
      stamp);
  std::unique_ptr<table::Table> out;
  table::OpenMode m;
  m.exclusive = true;
  if (fresh.empty() || !table::Table::create(env_, fresh, demoStructure()).ok() ||
      !table::Table::open(env_, fresh, m, nullptr, &out).ok()) {
    if (!fresh.empty()) (void)env_.remove(fresh);
    return Saved::NotCreated;
  }
  // The working copy is read again for the screens that live there.
  std::unique_ptr<table::Table> work;
  bool ok = table::Table::open(env_, workPath_, m, nullptr, &work).ok();
  // List order becomes record order in the new table, whichever table each screen comes from.
  for (const Entry& e : list_) {
    if (!ok) break;
    table::Table* from = e.work ? work.get() : demo_.get();
    ok = appendRecord(*out, readRecord(*from, e.recno)).ok();
  }
  ok = ok && out->commit(true).ok();
  // close() stands first so that it runs even after a failed copy; the other way round, a false ok
  // would skip it.
  ok = out->close().ok() && ok;
  if (work) (void)work->close();
  if (!ok) {
    (void)env_.remove(fresh);
    return Saved::NotCreated;
  }
  // The new table takes the old one's name in one step.
  (void)demo_->close();
  demo_.reset();
  // Both tables are closed at this point, so after a refused rename screen() returns empty images.
  if (!env_.rename(fresh, demoPath_).ok()) return Saved::NotRestored;
  (void)syncDirectoryOf(demoPath_);
  if (!openWork(true) || !openDemo()) return Saved::NotRestored;
  // The old entries hold record numbers of the replaced tables, so the list is rebuilt from the
  // new `demo`.
  listDemo();
  return Saved::Ok;
}

}  // namespace qv::windows
