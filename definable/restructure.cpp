// Rebuilding a definable data file (see restructure.h).
#include "definable/restructure.h"

#include <memory>
#include <sstream>
#include <vector>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/journal_binding.h"
#include "core/station.h"
#include "core/status_text.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "entity/record/table_scope.h"
#include "platform/os/textfile.h"
#include "platform/table/lock_scheme.h"
#include "platform/table/table.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// The catalogue entry of a definable file's code; null when not catalogued.
const CatalogueEntry* entryOf(Runtime& rt, const std::string& code) {
  const int slot = slotOf(rt, lowerAscii(trimBlanks(code)));
  if (slot <= 0) return nullptr;
  CoreState& s = coreState(rt);
  if (static_cast<std::size_t>(slot) > s.registry.size()) return nullptr;
  return &s.registry[static_cast<std::size_t>(slot - 1)];
}

std::string baseName(const std::string& path) {
  const std::size_t p = path.find_last_of('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}
std::string dirOf(const std::string& path) {
  const std::size_t p = path.find_last_of('/');
  return p == std::string::npos ? "" : path.substr(0, p + 1);
}

// The layout as one line: what the switch note compares.
std::string layoutText(const table::Structure& s) {
  std::string out;
  for (const table::FieldDesc& f : s)
    out +=
        f.name + ":" + f.type + ":" + std::to_string(f.width) + ":" + std::to_string(f.dec) + ";";
  return out;
}

std::string notePath(const CatalogueEntry& e) {
  return e.file + ".RST";
}

// The switch note: the layout the description must have ("" = always go
// forward), the renames (from, to) and the removals, names relative to the
// note's directory.
struct Note {
  std::string layout;
  std::vector<std::pair<std::string, std::string>> renames;
  std::vector<std::string> removals;
};

std::string noteText(const Note& n) {
  std::string t = "QVRST1\nL " + n.layout + "\n";
  for (const auto& [a, b] : n.renames) t += "R " + a + " " + b + "\n";
  for (const std::string& x : n.removals) t += "X " + x + "\n";
  return t + "END\n";
}

// False when the text is not a whole note (a note is replaced whole, so a
// partial one never exists; this is the guard against a foreign file).
bool parseNote(const std::string& text, Note* n) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != "QVRST1") return false;
  bool end = false;
  while (std::getline(in, line)) {
    if (line == "END") {
      end = true;
      break;
    }
    if (line.size() < 2) return false;
    const std::string rest = line.substr(2);
    if (line[0] == 'L') {
      n->layout = rest;
    } else if (line[0] == 'R') {
      const std::size_t sp = rest.find(' ');
      if (sp == std::string::npos) return false;
      n->renames.push_back({rest.substr(0, sp), rest.substr(sp + 1)});
    } else if (line[0] == 'X') {
      n->removals.push_back(rest);
    } else {
      return false;
    }
  }
  return end;
}

// The renames and removals, each done only when still to do: repeated after
// a crash it finishes what was left.
Status applyNote(Env& env, const std::string& dir, const Note& n) {
  for (const auto& [a, b] : n.renames)
    if (env.exists(dir + a)) QV_TRY(env.rename(dir + a, dir + b));
  for (const std::string& x : n.removals)
    if (env.exists(dir + x)) QV_TRY(env.remove(dir + x));
  return syncDirectoryOf(dir + "x");
}

void discardNote(Env& env, const std::string& dir, const Note& n) {
  for (const auto& [a, b] : n.renames) (void)env.remove(dir + a);
}

// Whether the description of the code has the note's layout now.
bool described(Runtime& rt, const std::string& code, const Note& n) {
  if (n.layout.empty()) return true;
  table::Structure now;
  if (!cmps_BldStr(rt, code, &now)) return false;
  (void)table::normalizeStructure(now);
  return layoutText(now) == n.layout;
}

void show(Runtime& rt, const std::string& text) {
  showCoreMessage(rt, text);
}

std::string busyText(Runtime& rt, const std::string& code, const CatalogueEntry& e) {
  std::string plural = get_XFisObj(rt, code, kPlural).str();
  if (trimBlanks(plural).empty()) plural = e.title;
  return "Fisierul " + trimBlanks(plural) + " nu poate fi deschis !";
}

// Whether a work area of this run has the file open (the exclusive open of
// the same process would not see it).
bool openInRun(Runtime& rt, const std::string& path) {
  table::WorkAreas& a = coreState(rt).areas;
  for (int i = 1; i <= 1024; ++i)
    if (table::Table* t = a.table(i); t && upperAscii(t->path()) == upperAscii(path)) return true;
  return false;
}

// One rebuild: the old table held exclusively, the new one made beside it.
class Rebuilder {
 public:
  Rebuilder(Runtime& rt, const Rebuild& r, Env& env, const CatalogueEntry& e)
      : rt_(rt), r_(r), env_(env), e_(e), dir_(dirOf(e.file)) {
    settings_ = runTableSettings(rt);
    settings_.hideDeleted = false;
    tmp_ = dir_ + "SALTMP" + trimBlanks(h_StatId());
  }
  ~Rebuilder() {
    if (dst_) (void)dst_->close();
    if (src_) (void)src_->close();
  }

  Status openOld() {
    return table::Table::open(env_, e_.file + ".DBF", {true, true, &settings_}, nullptr, &src_);
  }

  // Copies every record into the temporary table and builds its indexes.
  // *losses: values that did not fit.
  Status build(int* losses) {
    QV_TRY(prepare());
    // The indexes of the catalogue, under the temporary names.
    std::vector<std::string> keys, paths;
    for (int i = 0; i < 8; ++i) {
      const std::string& idx = e_.indexes[static_cast<std::size_t>(i)];
      const std::string key = trimBlanks(e_.indexKeys[static_cast<std::size_t>(i)]);
      if (idx.empty() || key.empty()) break;
      keys.push_back(key);
      paths.push_back(tmp_ + "_" + std::to_string(i + 1) + ".NTX");
      if (dst_) note_.renames.push_back({baseName(paths.back()), baseName(idx + ".NTX")});
    }
    if (r_.fill && dst_) QV_TRY(r_.fill(*src_, *dst_));
    // A record-for-record copy gathers each new record's keys as it is
    // written: the indexes are built from them, the new file never read.
    const bool gather = dst_ && !r_.fill;
    if (gather) QV_TRY(dst_->startGathering(keys));
    for (std::uint32_t n = r_.fill ? 0 : src_->lastRec(), r = 1; r <= n; ++r) {
      QV_TRY(src_->goTo(r));
      if (dst_) QV_TRY(dst_->append());
      for (const Column& c : cols_) QV_TRY(copy(c, losses));
      if (dst_ && src_->deleted()) QV_TRY(dst_->deleteRecord());
      if (gather) QV_TRY(dst_->gatherKeys());
    }
    if (!dst_) return Status::Ok();
    point("copied");
    if (gather) {
      QV_TRY(dst_->buildGathered(paths));
    } else {
      for (std::size_t i = 0; i < keys.size(); ++i) QV_TRY(dst_->createIndex(paths[i], keys[i]));
    }
    QV_TRY(dst_->commit(true));
    point("indexed");
    return Status::Ok();
  }

  // Only the scan: no temporary table.
  Status scan(int* losses) {
    scanOnly_ = true;
    return build(losses);
  }

  Status createNew() {
    (void)env_.remove(tmp_ + ".DBF");
    (void)env_.remove(tmp_ + ".DBT");
    created_ = true;  // a part-written file goes too
    QV_TRY(table::Table::create(env_, tmp_ + ".DBF", r_.target));
    QV_TRY(table::Table::open(env_, tmp_ + ".DBF", {true, false, &settings_},
                              coreState(rt_).areas.keyCompiler(), &dst_));
    return Status::Ok();
  }

  void removeNew() {
    if (dst_) (void)dst_->close();
    dst_.reset();
    if (!created_) return;
    (void)env_.remove(tmp_ + ".DBF");
    (void)env_.remove(tmp_ + ".DBT");
    for (const auto& [a, b] : note_.renames) (void)env_.remove(dir_ + a);
  }

  Note& note() { return note_; }
  const std::string& dir() const { return dir_; }
  bool newHasMemo() const {
    for (const auto& f : r_.target)
      if (f.type == 'M') return true;
    return false;
  }
  std::string tmp() const { return tmp_; }
  void point(const char* p) {
    if (r_.crashPoint) r_.crashPoint(p);
  }

 private:
  struct Column {
    int to = 0, from = 0;  // positions; from 0 = starts empty
    bool raw = false;      // same shape: the bytes are copied
    bool zero = false;     // emptied on purpose: a number holds 0
  };

  Status prepare() {
    if (!scanOnly_) QV_TRY(createNew());
    table::Structure target = r_.target;
    QV_TRY(table::normalizeStructure(target));
    const table::Structure& old = src_->fields();
    for (std::size_t i = 0; i < target.size(); ++i) {
      const table::FieldDesc& f = target[i];
      auto m = r_.from.find(f.name);
      const std::string name = m == r_.from.end() ? f.name : m->second;
      Column c{static_cast<int>(i + 1), name.empty() ? 0 : src_->fieldPos(name), false,
               name.empty() && f.type == 'N'};
      if (c.from) {
        const table::FieldDesc& o = old[static_cast<std::size_t>(c.from - 1)];
        if (o.type != f.type && !(o.type != 'M' && f.type == 'C')) c.from = 0;
        c.raw = c.from && o.type == f.type && o.width == f.width && o.dec == f.dec && f.type != 'M';
      }
      target_.push_back(f);
      cols_.push_back(c);
    }
    return Status::Ok();
  }

  Status copy(const Column& c, int* losses) {
    if (c.zero && dst_) {
      const table::FieldDesc& f = target_[static_cast<std::size_t>(c.to - 1)];
      return dst_->put(c.to, Value::num(0, f.width, f.dec));
    }
    if (!c.from) return Status::Ok();
    if (c.raw) {
      if (!dst_) return Status::Ok();
      const table::FieldDesc& o = src_->fields()[static_cast<std::size_t>(c.from - 1)];
      const std::vector<char>& rec = src_->rawRecord();
      return dst_->putRaw(
          c.to, std::string_view(rec.data() + o.offset, static_cast<std::size_t>(o.width)));
    }
    Value v;
    QV_TRY(src_->readField(c.from, &v));
    const table::FieldDesc& f = target_[static_cast<std::size_t>(c.to - 1)];
    if (f.type == 'C' && v.isText() &&
        rtrimBlanks(v.str()).size() > static_cast<std::size_t>(f.width)) {
      ++*losses;
      v = Value::chr(v.str().substr(0, static_cast<std::size_t>(f.width)));
    }
    if (f.type != 'M' && f.type != 'C') {
      std::string scratch(static_cast<std::size_t>(f.width), ' ');
      if (!table::encodeField(f, v, scratch.data()).ok()) {
        ++*losses;
        return Status::Ok();  // left blank
      }
    }
    if (!dst_) return Status::Ok();
    return dst_->put(c.to, v);
  }

  Runtime& rt_;
  const Rebuild& r_;
  Env& env_;
  const CatalogueEntry& e_;
  std::string dir_, tmp_;
  table::TableSettings settings_;
  std::unique_ptr<table::Table> src_, dst_;
  table::Structure target_;
  std::vector<Column> cols_;
  Note note_;
  bool created_ = false, scanOnly_ = false;
};

}  // namespace

int narrowingLosses(Runtime& rt, const Rebuild& r) {
  const CatalogueEntry* e = entryOf(rt, r.code);
  if (!e) return -1;
  Rebuilder b(rt, r, runEnv(rt), *e);
  int losses = 0;
  if (!b.openOld().ok() || !b.scan(&losses).ok()) return -1;
  return losses;
}

RebuildEnd rebuild(Runtime& rt, const Rebuild& r, Env* envp) {
  Env& env = envp ? *envp : runEnv(rt);
  const CatalogueEntry* ep = entryOf(rt, r.code);
  if (!ep) return RebuildEnd::Failed;
  const CatalogueEntry e = *ep;
  if (!settleRebuild(rt, r.code, envp)) {
    show(rt, busyText(rt, r.code, e));
    return RebuildEnd::Busy;
  }
  // No data file yet: it is made from the description when first opened.
  if (!env.exists(e.file + ".DBF"))
    return !r.describe || r.describe() ? RebuildEnd::Done : RebuildEnd::Described;
  if (openInRun(rt, e.file + ".DBF")) {
    show(rt, busyText(rt, r.code, e));
    return RebuildEnd::Busy;
  }
  Rebuilder b(rt, r, env, e);
  if (Status s = b.openOld(); !s.ok()) {
    show(rt, busyText(rt, r.code, e));
    return s.is(StatusCode::Locked) ? RebuildEnd::Busy : RebuildEnd::Failed;
  }
  int losses = 0;
  Status s = b.build(&losses);
  Note& note = b.note();
  if (s.ok()) {
    // The memo first, the indexes, the table last.
    const std::string dbt = baseName(e.file + ".DBT");
    if (b.newHasMemo())
      note.renames.insert(note.renames.begin(), {baseName(b.tmp() + ".DBT"), dbt});
    else
      note.removals.push_back(dbt);
    note.renames.push_back({baseName(b.tmp() + ".DBF"), baseName(e.file + ".DBF")});
    if (r.describe) {
      table::Structure t = r.target;
      (void)table::normalizeStructure(t);
      note.layout = layoutText(t);
    }
    s = replaceFile(env, notePath(e), noteText(note));
  }
  if (!s.ok()) {
    b.removeNew();
    (void)env.remove(notePath(e));
    show(rt, "Fisierul " + trimBlanks(e.title) + " nu poate fi restructurat: " + statusText(s));
    return RebuildEnd::Failed;
  }
  b.point("noted");
  if (r.describe) {
    (void)r.describe();
    b.point("described");
    if (!described(rt, r.code, note)) {
      b.removeNew();
      (void)env.remove(notePath(e));
      return RebuildEnd::Described;
    }
  }
  s = applyNote(env, b.dir(), note);
  b.point("switched");
  if (s.ok()) s = env.remove(notePath(e));
  if (s.ok()) s = syncDirectoryOf(notePath(e));
  if (!s.ok()) {
    // Past the point of no return: the note stays for the next opening.
    show(rt, "Fisierul " + trimBlanks(e.title) + " nu poate fi restructurat: " + statusText(s));
    return RebuildEnd::Failed;
  }
  // A file split by period keeps the position of its period column.
  const int n = sal_FIndex(rt, trimBlanks(r.code));
  if (n > 0 && entrySlot(rt, n, kPeriodColumn).num() > 0) {
    table::Structure t = r.target;
    (void)table::normalizeStructure(t);
    const std::string col = "S" + upperAscii(trimBlanks(r.code)) + "00";
    for (std::size_t i = 0; i < t.size(); ++i)
      if (t[i].name == col)
        setEntrySlot(rt, n, kPeriodColumn, Value::num(static_cast<double>(i + 1)));
  }
  return RebuildEnd::Done;
}

bool settleRebuild(Runtime& rt, const std::string& code, Env* envp) {
  Env& env = envp ? *envp : runEnv(rt);
  const CatalogueEntry* ep = entryOf(rt, code);
  if (!ep) return true;
  const CatalogueEntry e = *ep;
  const std::string path = notePath(e);
  if (!env.exists(path)) return true;
  // The station that wrote the note holds the table until it removed it:
  // a table in use means that work is still going on.
  std::unique_ptr<File> f;
  if (env.open(e.file + ".DBF", {.write = true}, &f).ok() &&
      !f->tryLock(table::locks::kOpenSentinel, 1, LockKind::Exclusive).ok())
    return false;
  std::string text;
  Note n;
  if (!readWholeFile(env, path, &text).ok()) return false;
  const std::string dir = dirOf(e.file);
  if (!parseNote(text, &n)) return env.remove(path).ok();  // never finished writing
  if (!n.layout.empty()) {
    // The description decides; a journal still to roll back may change it.
    const std::string jrn = journalConfigFor(rt).dir;
    const Value appl = rt.hasVar("H_APPLCODE") ? rt.getVar("H_APPLCODE") : Value();
    if (!jrn.empty() && changesBlockedFor(env, jrn, appl.isText() ? appl.str() : "")) return false;
  }
  if (described(rt, code, n)) {
    if (!applyNote(env, dir, n).ok()) return false;
  } else {
    discardNote(env, dir, n);
  }
  resetDescriptors(rt, trimBlanks(code));
  return env.remove(path).ok() && syncDirectoryOf(path).ok();
}

bool cmps_SalStr(Runtime& rt, const std::string& extra) {
  const std::string code = currentCode(rt);
  Rebuild r;
  r.code = code;
  if (!cmps_BldStr(rt, code, &r.target)) return false;
  if (!trimBlanks(extra).empty()) {
    entity::TableScope s(rt, "cmps");
    table::Table* t = s.table();
    if (!t) return false;
    const std::string type = t->get(t->fieldPos(col::TIP)).str();
    table::FieldDesc f;
    f.name = "S" + upperAscii(trimBlanks(extra));
    f.type = type == "N" ? 'N' : type == "D" ? 'D' : type == "M" ? 'M' : 'C';
    f.width = f.type == 'M'   ? 10
              : f.type == 'D' ? 8
                              : static_cast<int>(t->get(t->fieldPos(col::LGE)).num());
    f.dec = f.type == 'N' ? static_cast<int>(t->get(t->fieldPos(col::LGZ)).num()) : 0;
    r.target.insert(r.target.end() - 1, f);
  }
  return rebuild(rt, r) == RebuildEnd::Done;
}

}  // namespace qv::definable
