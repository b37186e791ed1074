// Tables by alias (see tables.h).
#include "core/tables.h"
#include "core/status_text.h"

#include <cctype>

#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/files.h"
#include "core/index_check.h"
#include "core/interaction.h"
#include "core/locks.h"
#include "core/paths.h"
#include "core/shutdown.h"
#include "core/startup_failure.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// `c` must be upper case, as only the letters of `mode` are folded: has("rw", 'W') is true,
// has("rw", 'w') is false.
bool has(const std::string& mode, char c) {
  for (char m : mode)
    if (upperAscii(m) == c) return true;
  return false;
}

// Selects an area for a scope and gives the previous one back.
class AreaScope {
 public:
  // Remembers the area selected at construction; the destructor reselects it on every way out of
  // the scope, early returns included.
  explicit AreaScope(CoreState& s) : s_(s), saved_(s.areas.current()) {}
  ~AreaScope() { s_.areas.select(saved_); }
  AreaScope(const AreaScope&) = delete;
  AreaScope& operator=(const AreaScope&) = delete;

 private:
  CoreState& s_;
  int saved_;
};

// An open refused by the engine becomes a run-time error for the handler,
// except a table held elsewhere, which only sets NETERR (the retry rule).
bool raiseOpenError(Runtime& rt, const Status& st, const std::string& file) {
  CoreState& s = coreState(rt);
  int dos = st.dosCode();
  if (st.is(StatusCode::Locked) || dos == 32) {
    s.areas.setNetErr(true);
    return false;
  }
  Error e;
  e.kind = ErrorKind::Open;
  e.subsystem = "DBFNTX";
  e.subcode = 1001;
  e.description = "Open error";
  e.operation = "USE";
  e.fileName = file;
  // Without a system code the handler still sees a non-zero one: 5.
  e.osCode = dos ? dos : 5;
  e.canDefault = true;
  e.canRetry = true;
  ErrorAction a = rt.handleError(e);
  return a.kind == ErrorAction::Kind::Retry;
}

// Opens with the one-second retry rule; `open` answers the engine's status.
bool openWithRetry(Runtime& rt, const std::function<Status()>& open, const std::string& file,
                   std::optional<double> wait, const std::string& message) {
  CoreState& s = coreState(rt);
  return retryRule(
      rt,
      [&] {
        // The loop repeats only when the handler answers Retry; a lock or another answer returns
        // false at once, and a third Retry ends the round as failed. NETERR is cleared before each
        // open, so it tells only of the last one.
        for (int again = 0; again < 3; ++again) {  // a handler's Retry tries at once
          s.areas.setNetErr(false);
          Status st = open();
          if (st.ok()) return true;
          if (!raiseOpenError(rt, st, file)) return false;
        }
        return false;
      },
      wait, 1.0, message);
}

void applyFilter(Runtime& rt, int area, table::Table& t, const std::string& text) {
  if (text.empty()) {
    t.clearFilter();
    return;
  }
  FormulaRef f = rt.compile(text, Reach::Formula);
  // A text that does not compile leaves the table unfiltered, the same as an empty text.
  if (!f) {
    t.clearFilter();
    return;
  }
  t.setFilter(
      [&rt, f, area] {
        // The filter can be evaluated while another area is selected, so its own area is selected
        // for the run of the formula and the previous one given back.
        CoreState& s = coreState(rt);
        int saved = s.areas.current();
        s.areas.select(area);
        Value v = f->run(rt);
        s.areas.select(saved);
        // A result that is not logical counts as false, which hides the record.
        return v.isLogical() && v.logical();
      },
      text);
}

// A damaged or foreign index: the run ends with the message of a broken
// index, and the cause and the remedy beside it.
[[noreturn]] void endDamagedIndex(Runtime& rt, const std::string& title, const std::string& path,
                                  const Status& why) {
  std::string detail = why.detail();
  // The path has a line of its own in the message, so a leading "path: " is cut from the cause;
  // the 2 covers the colon and the space.
  if (detail.rfind(path + ": ", 0) == 0) detail = detail.substr(path.size() + 2);
  endWithExplanation(rt, 1, "Indecsii fisierului " + title + " distrusi !",
                     {" Fisier : " + path, " Cauza  : " + damageText(detail),
                      " Remediu: refaceti indecsii (reindexare) cu programul de intretinere."});
}

}  // namespace

std::string completeMode(Runtime& rt, const std::string& mode) {
  if (has(mode, 'W') || has(mode, 'R')) return mode;
  return mode + coreState(rt).accessMode;
}

bool h_NetUse(Runtime& rt, const std::string& file, const std::string& mode,
              std::optional<double> wait, const std::string& title, const std::string& alias) {
  CoreState& s = coreState(rt);
  std::string m = completeMode(rt, mode);
  // "E" wins over "S" when both are given; the program's default counts only when neither is.
  bool exclusive = has(m, 'E') || (!has(m, 'S') && s.defaultExclusive);
  table::OpenMode om{exclusive, has(m, 'R')};
  std::string path = table::tableFileName(s.areas.settings(), file, ".DBF");
  std::string as = alias.empty() ? h_FileFName(file) : alias;
  std::string message = std::string("Incerc sa deschid ") + (exclusive ? "EXCLUSIV" : "PARTAJAT") +
                        " fisierul " + title;
  // The table opens in whichever area is current, so the caller selects it first; `path` serves
  // only the error report and the retry.
  return openWithRetry(
      rt, [&] { return s.areas.use(file, as, om); }, path, wait, message);
}

bool h_UseAlias(Runtime& rt, const std::vector<std::string>& aliases, ArrayData* save,
                const std::string& mode, std::optional<double> wait) {
  CoreState& s = coreState(rt);
  for (const std::string& raw : aliases) {
    std::string alias = lowerTrimmed(raw);
    int n = slotOf(rt, alias);
    // Slots count from 1 and double as area numbers: slot n is registry[n - 1] and area n.
    if (n <= 0) h_End(rt, 1, "Fisierul: " + alias + " nu este definit !");
    CatalogueEntry& e = s.registry[static_cast<std::size_t>(n - 1)];
    s.areas.select(n);
    table::Table* t = s.areas.table(n);
    if (t) {
      // Tests the letters as passed, not completed by the program-wide mode, so an empty mode
      // accepts the table however it is open.
      if ((has(mode, 'W') && t->readOnly()) || (has(mode, 'E') && !t->exclusive())) {
        showCoreMessage(rt, "Fisierul " + e.title + " este deja deschis in alt mod de acces !");
        return false;
      }
      // Taken before order 1 is set below, so the list holds the order the caller had.
      if (save) {
        save->items.push_back(
            Value::array({Value::chr(alias), Value::num(t->order()), Value::chr(t->filterText()),
                          Value::num(static_cast<double>(t->recNo()))}));
      }
      if (!e.indexes[0].empty()) (void)t->setOrder(1);
      continue;
    }
    // A table this workstation may only read is read-only for the run: it
    // opens for viewing, and the access gate refuses its changes.
    if (e.access == "W") {
      std::string file = e.file;
      if (h_FileExt(file).empty()) file = table::tableFileName(s.areas.settings(), file, ".DBF");
      // A missing file is not marked "R" here; the open below meets it and reports it.
      if (h_FileEx(s.areas.env(), file) && !s.areas.env().canWrite(file)) {
        e.access = "R";
        publishRegistry(rt);
      }
    }
    std::string m = mode;
    // Unlike completeMode, the entry's own "R" counts too: "E" with a program mode of "W" becomes
    // "ER" for a read-only entry.
    if (!has(m, 'W') && !has(m, 'R'))
      m += (s.accessMode == "R" || e.access == "R") ? "R" : s.accessMode;
    if (has(m, 'W') && e.access == "R") {
      for (char& c : m)
        if (c == 'W' || c == 'w') c = 'R';
    }
    // Aliases handled earlier in the list stay open; their elements in `save` let the caller undo
    // them with h_CloseAlias.
    if (!h_NetUse(rt, e.file, m, wait, e.title, alias)) return false;
    t = s.areas.table(n);
    // The first empty name ends the index list.
    for (std::size_t i = 0; i < e.indexes.size() && !e.indexes[i].empty(); ++i) {
      const std::string& idx = e.indexes[i];
      std::string path = table::tableFileName(s.areas.settings(), idx, ".NTX");
      // Another table's index copied over this one: said before its key,
      // made of fields this table lacks, is ever evaluated.
      if (Status k = checkIndexKey(s.areas.env(), path, e.indexKeys[i]); !k.ok()) {
        (void)s.areas.close(n);
        endDamagedIndex(rt, e.title, path, k);
      }
      bool ok = openWithRetry(
          rt,
          [&] {
            Status st = s.areas.openIndex(idx);
            // Damage ends the run from inside the attempt, so it never reaches the error handler
            // or the retry.
            if (st.is(StatusCode::Corrupt)) {
              (void)s.areas.close(n);
              endDamagedIndex(rt, e.title, path, st);
            }
            return st;
          },
          path, wait, "Incerc sa deschid PARTAJAT fisierul " + path);
      if (ok) {
        // The index just opened is the last order, hence orderCount() as its number.
        Status st = checkIndex(*t, t->orderCount(), e.indexKeys[i], indexChecksOf(rt));
        if (!st.ok()) {
          (void)s.areas.close(n);
          endDamagedIndex(rt, e.title, path, st);
        }
      }
      if (!ok) {
        // The table itself is open although its index failed, so it is listed for h_CloseAlias to
        // close.
        if (save) save->items.push_back(Value::array({Value::chr(alias)}));
        return false;
      }
    }
    if (t->orderCount() > 0) (void)t->setOrder(1);
    (void)t->goTop();
    if (save) save->items.push_back(Value::array({Value::chr(alias)}));
  }
  return true;
}

void h_CloseAlias(Runtime& rt, const std::vector<std::string>* aliases, ArrayData* save) {
  CoreState& s = coreState(rt);
  AreaScope keep(s);
  auto listed = [&](const std::string& a) {
    if (!aliases) return true;
    for (const auto& x : *aliases)
      if (lowerTrimmed(x) == lowerTrimmed(a)) return true;
    return false;
  };
  if (save) {
    // Walks backwards so that erasing an element does not shift those still to visit, and so that
    // later uses are undone first: for {nomm} then {nomm, 1, "", 3}, the state is restored before
    // the table is closed.
    for (std::size_t i = save->items.size(); i-- > 0;) {
      const Value& rec = save->items[i];
      if (!rec.isArray() || rec.arrayRef()->items.empty()) continue;
      const auto& r = rec.arrayRef()->items;
      std::string alias = r[0].str();
      if (!listed(alias)) continue;
      int n = slotOf(rt, alias);
      if (n > 0) {
        if (r.size() == 1) {
          (void)s.areas.close(n);
        } else if (table::Table* t = s.areas.table(n)) {
          (void)t->setOrder(static_cast<int>(r[1].num()));
          // Order and filter go back before the record, so the skip below moves in the restored
          // view. A short element means no filter and record 1.
          applyFilter(rt, n, *t, r.size() > 2 ? r[2].str() : "");
          (void)t->goTo(static_cast<std::uint32_t>(r.size() > 3 ? r[3].num() : 1));
          // A record deleted meanwhile gives way to the next: saved at 3 in order 0, the table
          // ends on 4.
          if (t->deleted() && t->settings().hideDeleted) (void)t->skip(1);
        }
      }
      // Dropped even when the alias is no longer defined or open; elements not listed stay for a
      // later call.
      save->items.erase(save->items.begin() + static_cast<long>(i));
    }
    return;
  }
  if (aliases) {
    for (const auto& a : *aliases) {
      int n = slotOf(rt, lowerTrimmed(a));
      // Unknown aliases are passed over here, whereas h_UseAlias ends the run on them.
      if (n > 0) (void)s.areas.close(n);
    }
    return;
  }
  (void)s.areas.close(s.areas.current());
}

int h_NewSelect(Runtime& rt) {
  CoreState& s = coreState(rt);
  int n = s.areas.firstFree(s.adHocBase());
  s.areas.select(n);
  return n;
}

std::string h_SetAccesMode(Runtime& rt, const std::string& mode) {
  CoreState& s = coreState(rt);
  std::string old = s.accessMode;
  // Any other value, the default "" included, changes nothing and just reads the mode.
  if (mode == "R" || mode == "W") s.accessMode = mode;
  return old;
}

void h_GetAccesMode(Runtime& rt, const std::vector<int>& entries) {
  CoreState& s = coreState(rt);
  for (int n : entries) {
    // Entries are slot numbers from 1; those out of range are skipped.
    if (n < 1 || n > static_cast<int>(s.registry.size())) continue;
    CatalogueEntry& e = s.registry[static_cast<std::size_t>(n - 1)];
    if (e.removed) continue;
    std::string path = e.file;
    if (h_FileExt(path).empty()) path = table::tableFileName(s.areas.settings(), path, ".DBF");
    if (!h_FileEx(s.areas.env(), path)) {
      e.access = "A";
      continue;
    }
    // Whether this workstation may write the file; another station's use
    // of it does not make it read-only for the whole run.
    e.access = s.areas.env().canWrite(path) ? "W" : "R";
  }
  publishRegistry(rt);
}

}  // namespace qv
