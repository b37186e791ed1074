// WorkAreas: slots, aliases, the NETERR flag. Layer: platform/table.
#include "platform/table/workareas.h"

#include <algorithm>

#include "platform/value/text.h"

namespace qv::table {

// An area out of range leaves the current one selected; an area with no table in it is accepted.
bool WorkAreas::select(int area) {
  if (area < 1 || area > kMaxAreas) return false;
  current_ = area;
  return true;
}

// Compares against aliases as use() stores them, already passed through upperNoBlanks, so only the
// argument is converted here. Returns 0 for a blank alias or no match; tables set aside by close()
// are not found.
int WorkAreas::areaOf(std::string_view alias) const {
  std::string a = upperNoBlanks(alias);
  if (a.empty()) return 0;
  for (int i = 1; i <= kMaxAreas; ++i)
    if (slots_[static_cast<std::size_t>(i)].table && slots_[static_cast<std::size_t>(i)].alias == a)
      return i;
  return 0;
}

int WorkAreas::firstFree(int from) const {
  for (int i = std::max(from, 1); i <= kMaxAreas; ++i)
    if (!slots_[static_cast<std::size_t>(i)].table) return i;
  return 0;
}

Table* WorkAreas::table(int area) const {
  if (area == 0) area = current_;
  if (area < 1 || area > kMaxAreas) return nullptr;
  return slots_[static_cast<std::size_t>(area)].table.get();
}

std::string WorkAreas::alias(int area) const {
  if (area == 0) area = current_;
  if (!table(area)) return "";
  return slots_[static_cast<std::size_t>(area)].alias;
}

// A changed stamp tells a caller that the area's table was opened, closed or set aside since it
// last looked. A table put back by release() returns with its old stamp.
std::uint64_t WorkAreas::stamp(int area) const {
  if (area == 0) area = current_;
  if (area < 1 || area > kMaxAreas) return 0;
  return slots_[static_cast<std::size_t>(area)].stamp;
}

// Finds the open index whose path, followed by a colon, begins the text: "/d/A.NTX: bad" matches
// "/d/A.NTX". The colon keeps one path from matching a longer one that starts the same. *file is
// written only on a match.
int WorkAreas::areaOfIndexIn(const std::string& text, std::string* file) const {
  for (int a = 1; a <= kMaxAreas; ++a) {
    Table* t = table(a);
    for (int n = 1; t && n <= t->orderCount(); ++n) {
      std::string p = t->indexPath(n);
      if (!p.empty() && text.compare(0, p.size() + 1, p + ":") == 0) {
        *file = p;
        return a;
      }
    }
  }
  return 0;
}

// The current area is closed first, so any later failure leaves it empty, and its old alias is
// free to be used again. netErr_ ends up true only when the open fails with Locked.
Status WorkAreas::use(const std::string& file, const std::string& aliasName, OpenMode mode) {
  netErr_ = false;
  QV_TRY(close(current_));
  std::string path = tableFileName(settings_, file, ".DBF");
  std::string a = upperNoBlanks(aliasName);
  if (a.empty()) {
    std::size_t slash = path.find_last_of('/');
    // With no alias given, "/d/nomm.dbf" yields "NOMM": the folder is dropped, then everything
    // from the first dot.
    a = upperNoBlanks(path.substr(slash == std::string::npos ? 0 : slash + 1));
    std::size_t dot = a.find('.');
    if (dot != std::string::npos) a.resize(dot);
  }
  if (int other = areaOf(a))
    return Status(StatusCode::Invalid,
                  "alias " + a + " already in use in area " + std::to_string(other));
  std::unique_ptr<Table> t;
  if (!mode.settings) mode.settings = &settings_;
  Status s = Table::open(*env_, path, mode, keys_, &t);
  if (!s.ok()) {
    netErr_ = s.is(StatusCode::Locked);
    return s;
  }
  Slot& slot = slots_[static_cast<std::size_t>(current_)];
  slot.table = std::move(t);
  slot.alias = a;
  slot.stamp = nextStamp_++;
  return Status::Ok();
}

Status WorkAreas::openIndex(const std::string& file) {
  Table* t = table();
  if (!t) return Status(StatusCode::Invalid, "no table in area " + std::to_string(current_));
  std::string p = file;
  // A bare file name is looked for in the table's own folder; a name with a slash is used as
  // given.
  if (p.find('/') == std::string::npos) {
    std::size_t slash = t->path().find_last_of('/');
    if (slash != std::string::npos) p = t->path().substr(0, slash + 1) + p;
  }
  Status s = t->openIndex(tableFileName(settings_, p, ".NTX"));
  if (s.is(StatusCode::Locked)) netErr_ = true;
  return s;
}

Status WorkAreas::close(int area) {
  if (area == 0) area = current_;
  if (area < 1 || area > kMaxAreas)
    return Status(StatusCode::Invalid, "no area " + std::to_string(area));
  Slot& slot = slots_[static_cast<std::size_t>(area)];
  if (!slot.table) return Status::Ok();
  // Under a hold, a table that was open when the hold began is moved aside still open, for
  // release() to put back. Only the innermost hold is asked. Once an area has its table aside,
  // whatever is there now was opened later and is really closed.
  if (!holds_.empty()) {
    Hold& h = holds_.back();
    bool held = std::find(h.held.begin(), h.held.end(), area) != h.held.end();
    bool asideAlready = std::any_of(h.aside.begin(), h.aside.end(),
                                    [area](const auto& a) { return a.first == area; });
    if (held && !asideAlready) {
      h.aside.emplace_back(area, std::move(slot));
      slot = Slot{};
      slot.stamp = nextStamp_++;
      return Status::Ok();
    }
  }
  // The slot is emptied even when the table's close fails; the status is the only trace of the
  // failure.
  Status s = slot.table->close();
  slot.table.reset();
  slot.alias.clear();
  slot.stamp = nextStamp_++;
  return s;
}

void WorkAreas::closeAll() {
  for (int i = 1; i <= kMaxAreas; ++i) (void)close(i);
}

void WorkAreas::hold() {
  Hold h;
  h.current = current_;
  for (int i = 1; i <= kMaxAreas; ++i)
    if (slots_[static_cast<std::size_t>(i)].table) h.held.push_back(i);
  holds_.push_back(std::move(h));
}

// Undoes the innermost hold. If area 1 held NOMM and the run opened another table there, that one
// is closed and NOMM moves back. A table opened in an area that was empty at hold() stays open,
// unless its alias clashes with one coming back.
void WorkAreas::release() {
  if (holds_.empty()) return;
  Hold h = std::move(holds_.back());
  holds_.pop_back();
  auto closeNow = [this](int area) {  // for good: the run's own table
    Slot& slot = slots_[static_cast<std::size_t>(area)];
    if (!slot.table) return;
    // With holds_ emptied for the moment, close() cannot set the table aside for an outer hold
    // that lists the same area.
    std::vector<Hold> outer;  // an outer hold does not keep what this run opened
    outer.swap(holds_);
    (void)close(area);
    outer.swap(holds_);
  };
  for (auto& [area, slot] : h.aside) {
    closeNow(area);
    // The run may have reused the alias in another area while its owner was aside; closing that
    // one keeps aliases unique.
    if (int other = areaOf(slot.alias)) closeNow(other);
    slots_[static_cast<std::size_t>(area)] = std::move(slot);
  }
  current_ = h.current;
}

Status WorkAreas::append() {
  Table* t = table();
  if (!t) return Status(StatusCode::Invalid, "no table in area " + std::to_string(current_));
  // The hook, when set, replaces the table's own append, and its status decides netErr_ just the
  // same.
  Status s = appendHook_ ? appendHook_(*t, current_) : t->append();
  netErr_ = s.is(StatusCode::Locked);
  return s;
}

// Goes on past a failure so that the other tables are still unlocked, and returns the first error.
Status WorkAreas::unlockAll() {
  Status first;
  for (int i = 1; i <= kMaxAreas; ++i)
    if (Table* t = table(i)) {
      Status s = t->unlockAll();
      if (first.ok()) first = s;
    }
  return first;
}

Status WorkAreas::commitAll(bool sync) {
  Status first;
  // Every table's writes made and sent to the disk first, then waited for
  // table by table (a table whose writes failed is committed again).
  std::array<bool, kMaxAreas + 1> started{};
  for (int i = 1; sync && i <= kMaxAreas; ++i)
    if (Table* t = table(i)) {
      Status s = t->commit(false);
      if (s.ok()) t->startSync();
      started[static_cast<std::size_t>(i)] = s.ok();
      if (first.ok()) first = s;
    }
  for (int i = 1; i <= kMaxAreas; ++i)
    if (Table* t = table(i)) {
      // Without sync nothing was started, so each table just gets commit(false). An error from the
      // first pass is still returned even if this second commit succeeds.
      Status s = started[static_cast<std::size_t>(i)] ? t->finishSync() : t->commit(sync);
      if (first.ok()) first = s;
    }
  return first;
}

}  // namespace qv::table
