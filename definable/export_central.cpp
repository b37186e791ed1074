// The centralisation and the total rows of a list (see export_central.h).
#include "definable/export_central.h"

#include <algorithm>
#include <cstdio>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/locks.h"
#include "core/station.h"
#include "core/tables.h"
#include "definable/definition_row.h"
#include "definable/descriptors.h"
#include "definable/field_codes.h"
#include "definable/fill.h"
#include "definable/list_columns.h"
#include "definable/operation_filter.h"
#include "definable/registry.h"
#include "definable/restructure.h"
#include "entity/record/buffer.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// A one-digit list number gets a leading zero: "7" becomes "07" and " 2 " becomes "02", while an
// empty or longer text is only trimmed.
std::string two(const std::string& n) {
  std::string t = trimBlanks(n);
  return t.size() == 1 ? "0" + t : t;
}

// The marks hold one character per list, counted from 1: for "U ", list 1 gives 'U' and list 2 a
// blank. A list number outside the text also reads as blank, so callers treat a short mark text as
// not listed.
char markAt(const Value& d, int n) {
  const std::string m = dtext(d, dListMarks);
  return n >= 1 && n <= static_cast<int>(m.size()) ? m[static_cast<std::size_t>(n - 1)] : ' ';
}

// The bytes of the field as stored, padding included. Having a fixed width, they can be strung
// together into a group key without separators and still compare column by column.
std::string rawOf(table::Table& t, int pos) {
  const table::FieldDesc& f = t.fields()[static_cast<std::size_t>(pos - 1)];
  return std::string(t.rawRecord().data() + f.offset, static_cast<std::size_t>(f.width));
}

// One combined column of a group (CALCVALTOT).
struct Combo {
  // Column position in the table, from 1; comboOf never hands out a Combo whose position is 0.
  int pos = 0;
  std::string type;
  enum Kind { Sum, Common, CommonNonEmpty } kind = Sum;
  double sum = 0;
  // Once broken is set, later rows no longer matter: the value stays empty even if the first value
  // comes back.
  bool seen = false, broken = false;
  std::string raw;
  Value value;

  // Has to run before each group, because the same Combo objects serve all the groups in turn.
  void reset() {
    sum = 0;
    seen = broken = false;
    raw.clear();
    value = Value();
  }
  // Takes in the record the table stands on, so the caller must position the table first. For K1
  // with 5 and 7 a sum gives 12. The texts "a" and "" under CommonNonEmpty keep "a", while "b" and
  // "c" end as the empty value.
  void fold(table::Table& t) {
    if (kind == Sum) {
      sum += t.get(pos).num();
      return;
    }
    const std::string r = rawOf(t, pos);
    // A blank row is passed over before it can count as the first value or as a different one.
    if (kind == CommonNonEmpty && trimBlanks(r).empty()) return;
    if (!seen) {
      seen = true;
      raw = r;
      value = t.get(pos);
    } else if (!broken && r != raw) {
      broken = true;
      value = emptyFld(type);
    }
  }
  Value result() const {
    if (kind == Sum) return Value::num(sum);
    // When no row was taken in, which happens if every row of a CommonNonEmpty column is blank,
    // the result is the empty value of the column's type.
    return seen ? value : emptyFld(type);
  }
};

// No combination comes back when the kind is nil or the table lacks the column, and the caller
// then leaves the field out. A numeric kind sums whatever its number is, "U" skips blanks, and any
// other text asks for a common value.
std::optional<Combo> comboOf(table::Table& t, const Value& d, const Value& kind) {
  if (kind.isNil()) return std::nullopt;
  Combo c;
  c.pos = t.fieldPos(cmps_Fld(dtext(d, dCode)));
  if (!c.pos) return std::nullopt;
  c.type = dtext(d, dType).substr(0, 1);
  c.kind = kind.isNum() ? Combo::Sum : kind.str() == "U" ? Combo::CommonNonEmpty : Combo::Common;
  return c;
}

std::string busyText(Runtime& rt, const std::string& code) {
  return "Fisierul " + trimBlanks(get_XFisObj(rt, code, kPlural).str()) + " nu poate fi deschis !";
}

// Slots count from 1 while the registry counts from 0. The result points into the registry, so
// copy what is needed from it rather than holding on to it.
const CatalogueEntry* entryOfAlias(Runtime& rt, const std::string& alias) {
  const int slot = slotOf(rt, alias);
  const auto& reg = coreState(rt).registry;
  if (slot <= 0 || slot > static_cast<int>(reg.size())) return nullptr;
  return &reg[static_cast<std::size_t>(slot - 1)];
}

bool copyFile(Env& env, const std::string& from, const std::string& to) {
  std::string bytes;
  return readWholeFile(env, from, &bytes).ok() && writeWholeFile(env, to, bytes).ok();
}

}  // namespace

// Only the first letter decides, and an empty type counts as "C". Letters other than N, D and L
// give the empty text.
Value emptyFld(const std::string& type) {
  const char t = type.empty() ? 'C' : type[0];
  if (t == 'N') return Value::num(0);
  if (t == 'D') return Value::date(Date{});
  if (t == 'L') return Value::logical(false);
  return Value::chr("");
}

std::string xIndexKey(const std::vector<Value>& descriptors) {
  std::string out;
  for (const Value& d : descriptors) {
    const std::string column = cmps_Fld(dtext(d, dCode));
    const std::string type = dtext(d, dType).substr(0, 1);
    std::string part = column;
    if (type == "N") {
      char b[64];
      // Width and decimals are padded to two places, so width 10 with 2 decimals gives
      // "STR(SC302,10, 2)", blank included. Text that compares these keys has to expect that
      // blank.
      std::snprintf(b, sizeof b, "STR(%s,%2d,%2d)", column.c_str(), dnum(d, dWidth), dnum(d, dDec));
      part = b;
    } else if (type == "D") {
      part = "DTOS(" + column + ")";
    }
    out += (out.empty() ? "" : "+") + part;
  }
  return out;
}

bool x_Centralizare(Runtime& rt, const std::string& codeArg, const std::string& list) {
  const std::string code = currentCode(rt);
  table::Table* t = currentFileTable(rt);
  // The field descriptors must be built before descriptors(rt) is read further down, so a failure
  // to build them ends the run here.
  if (code.empty() || !t || !cmps_BldCmpList(rt)) return false;
  (void)codeArg;
  const std::string nr = two(list);
  const std::optional<Definition> def = readDefinition(rt, "5", nr);
  if (!def || trimBlanks(def->name).empty()) {
    showCoreMessage(rt, "Tip lista " + trimBlanks(list) + " absent sau nedefinit");
    return false;
  }
  const int at = std::atoi(nr.c_str());
  std::vector<Value> keys;
  std::vector<std::pair<Value, Value>> combined;  // descriptor, kind
  for (const Value& d : *descriptors(rt)) {
    const char m = markAt(d, at);
    if (m == ' ') continue;
    const bool key = m == '=';
    // A key field is asked for its kind as if marked "X", since "=" only says that the field
    // groups.
    Value kind = xTipTot(def->listKind, key ? "X" : std::string(1, m), d);
    if (key) {
      keys.push_back(d);
      // A key without a combination gets the common-value kind. All rows of a group share the
      // key's bytes, so that value can't break and reaches the condensed record.
      if (kind.isNil()) kind = Value::chr("");
    }
    if (!kind.isNil()) combined.emplace_back(d, kind);
  }
  // With no key there is nothing to condense, and the call succeeds before exclusive use is asked
  // for.
  if (keys.empty()) return true;
  if (!t->exclusive()) {
    showCoreMessage(rt, busyText(rt, code));
    return false;
  }
  table::WorkAreas& areas = coreState(rt).areas;
  const int fil = static_cast<int>(rt.getVar("X_FIL").num());
  // The alias is read while the area is open, because the area is closed for the rebuild and
  // reopened by this name.
  const std::string alias = areas.alias(fil);
  const CatalogueEntry* e = entryOfAlias(rt, lowerAscii(alias));
  if (!e || e->file.empty()) return false;
  const std::string file = e->file;
  const std::string dir = file.substr(0, file.find_last_of('/') + 1);
  const std::string station = trimBlanks(h_StatId());
  // The copy is first made under MEXQ_ and takes the MEXP_ name only after the rebuild is done, so
  // a failed run doesn't cost the earlier kept copy.
  const std::string keep = dir + "MEXP_" + station, fresh = dir + "MEXQ_" + station;
  Env& env = runEnv(rt);
  // Structure and order are copied out now, as the table is closed before either of them is used.
  const table::Structure structure = t->fields();
  const int order = t->order();
  std::vector<std::string> keyColumns;
  for (const Value& d : keys) keyColumns.push_back(cmps_Fld(dtext(d, dCode)));

  // The previous data are kept beside the file until the next run.
  (void)env.remove(fresh + ".DBF");
  (void)env.remove(fresh + ".DBT");
  const bool memo = env.exists(file + ".DBT");
  // Copying comes before the area is closed. If either copy fails, the partial ones are removed
  // and the call returns with the table still open and its records untouched.
  if (!copyFile(env, file + ".DBF", fresh + ".DBF") ||
      (memo && !copyFile(env, file + ".DBT", fresh + ".DBT"))) {
    (void)env.remove(fresh + ".DBF");
    (void)env.remove(fresh + ".DBT");
    showCoreMessage(rt, "Manevra export inaccesibil !");
    return false;
  }
  {
    entity::AreaScope here(rt, fil);
    (void)areas.close(fil);
  }
  Rebuild r;
  r.code = code;
  r.target = structure;
  // The callback captures locals by reference, so it may only run while this call is active. A
  // failed read or write leaves through QV_TRY as the status.
  r.fill = [&](table::Table& from, table::Table& to) -> Status {
    std::vector<int> keyPos;
    // Positions are looked up by column name in the source table the rebuild hands over.
    for (const std::string& c : keyColumns) keyPos.push_back(from.fieldPos(c));
    std::vector<Combo> combos;
    for (const auto& [d, kind] : combined)
      if (std::optional<Combo> c = comboOf(from, d, kind)) combos.push_back(*c);
    std::vector<std::pair<std::string, std::uint32_t>> rows;
    for (std::uint32_t n = from.lastRec(), rec = 1; rec <= n; ++rec) {
      QV_TRY(from.goTo(rec));
      // Deleted records are dropped here, so they neither count in a sum nor form a group of their
      // own.
      if (from.deleted()) continue;
      std::string k;
      for (int p : keyPos)
        if (p) k += rawOf(from, p);
      rows.emplace_back(std::move(k), rec);
    }
    // Sorting brings equal keys together and sets the order of the condensed records. Being
    // stable, it keeps record order inside a group, so the first value is the one from the
    // earliest record.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each pass handles one run of equal keys: i marks its first row and j ends just past its
    // last. With keys K1, K1, K2, the first pass covers rows 0 and 1, and the second starts at row
    // 2.
    for (std::size_t i = 0; i < rows.size();) {
      for (Combo& c : combos) c.reset();
      std::size_t j = i;
      for (; j < rows.size() && rows[j].first == rows[i].first; ++j) {
        QV_TRY(from.goTo(rows[j].second));
        for (Combo& c : combos) c.fold(from);
      }
      QV_TRY(to.append());
      // Only combined fields are written; a listed field without a combination stays as the append
      // left it.
      for (const Combo& c : combos) QV_TRY(to.put(c.pos, c.result()));
      i = j;
    }
    return Status::Ok();
  };
  const RebuildEnd end = rebuild(rt, r);
  if (end == RebuildEnd::Done) {
    (void)env.remove(keep + ".DBF");
    (void)env.remove(keep + ".DBT");
    (void)env.rename(fresh + ".DBF", keep + ".DBF");
    if (memo) (void)env.rename(fresh + ".DBT", keep + ".DBT");
  } else {
    (void)env.remove(fresh + ".DBF");
    (void)env.remove(fresh + ".DBT");
  }
  // The file is reopened whether or not the rebuild was done, so a failed run also leaves the area
  // in use.
  entity::AreaScope here(rt, fil);
  if (!h_UseAlias(rt, {lowerAscii(alias)}, nullptr, "EW")) {
    showCoreMessage(rt, "Fisier export " + code + " inaccesibil !");
    return false;
  }
  // The table is fetched again because the earlier pointer belonged to the area that was closed.
  if (table::Table* now = areas.table(fil)) {
    (void)now->setOrder(order);
    (void)now->goTop();
  }
  return end == RebuildEnd::Done;
}

bool fis_Total(Runtime& rt, const Value& list) {
  const std::string code = currentCode(rt);
  table::Table* t = currentFileTable(rt);
  if (code.empty() || !t || !cmps_BldCmpList(rt)) return false;
  const int fil = static_cast<int>(rt.getVar("X_FIL").num());
  entity::AreaScope here(rt, fil);
  // A lock is taken only if the caller holds neither exclusive use nor a file lock, so a lock held
  // before the call is still held after it.
  const bool lockHere = !t->exclusive() && !t->fileLocked();
  if (t->readOnly() || (lockHere && !h_FilLock(rt))) return false;
  // Releases the lock on every return path, the refusals below included, but only if it was taken
  // here. Declared after the area scope, it is destroyed first, while that scope still stands.
  struct Unlock {
    Runtime& rt;
    bool on;
    ~Unlock() {
      if (on) (void)h_Unlock(rt);
    }
  } unlock{rt, lockHere};
  std::string nr;
  if (list.isText())
    nr = two(list.str());
  else if (list.isNum())
    nr = two(std::to_string(static_cast<int>(list.num())));
  else {
    showCoreMessage(rt, "Tip lista nedefinit/incorect definit in fis_total()");
    return false;
  }
  const std::optional<Definition> def = readDefinition(rt, "5", nr);
  if (!def || trimBlanks(def->name).empty()) {
    showCoreMessage(rt, "Tip lista " + nr + " absent sau nedefinit");
    return false;
  }
  const std::vector<Value>& all = *descriptors(rt);
  const Value* rowType = nullptr;
  for (const Value& d : all)
    if (trimBlanks(dtext(d, dCode)) == code) rowType = &d;
  // The row-type field must be present and open; otherwise position 0 leads to the refusal below,
  // before any row is touched.
  const int typePos = rowType && dslot(*rowType, dOpen).logical()
                          ? t->fieldPos(cmps_Fld(dtext(*rowType, dCode)))
                          : 0;
  if (!typePos) {
    showCoreMessage(rt, "Cimpul:" + code + "  - tip rind absent/inchis");
    return false;
  }
  const int at = std::atoi(nr.c_str());
  std::vector<Combo> combos;
  for (const Value& d : all) {
    // The row-type field is recognised by its address in the descriptor list, so rowType must
    // point into that same list.
    if (&d == rowType || markAt(d, at) == ' ') continue;
    if (std::optional<Combo> c =
            comboOf(*t, d, xTipTot(def->listKind, std::string(1, markAt(d, at)), d)))
      combos.push_back(*c);
  }
  // The column of the operation filter, if there is one, is the outermost group; the groups of the
  // list definition follow in their order.
  std::vector<int> groupPos;
  if (const std::optional<OpFilter>& f = currentOperationFilter(rt); f && f->column)
    groupPos.push_back(f->column);
  for (const std::string& g : def->groups)
    if (!g.empty())
      if (const int p = t->fieldPos(cmps_Fld(g))) groupPos.push_back(p);
  const std::string key2 = t->indexKey(2);
  const int order = t->order();
  const Value done = h_WaitBlock(rt, Value(), [&] {
    // The calls below stand before "&& ok", so each still runs after an earlier failure while the
    // failure is remembered.
    bool ok = true;
    // The total rows of the last run go first.
    for (xop_GoTop(rt, *t); !xop_Eof(rt, *t); xop_Skip(rt, *t))
      if (!t->deleted() && t->get(typePos).str().compare(0, 1, "T") == 0) {
        // The update counter is raised before the row is deleted.
        if (const int p = t->fieldPos(col::NB_UPD))
          (void)t->put(p, Value::num(entity::nextCounter(t->get(p).num()), 3, 0));
        ok = t->deleteRecord().ok() && ok;
      }
    ok = t->commit(true).ok() && ok;
    // The detail rows in the order of their groups.
    std::vector<std::pair<std::string, std::uint32_t>> rows;
    std::vector<std::string> groups;
    for (xop_GoTop(rt, *t); !xop_Eof(rt, *t); xop_Skip(rt, *t)) {
      if (t->deleted()) continue;
      std::string g;
      for (int p : groupPos) g += rawOf(*t, p);
      std::string k = g;
      if (!key2.empty()) {
        const Value v = rt.eval(key2);
        k += v.isText() ? v.str() : "";
      }
      // The part before the \x01 is the group and the rest orders rows within it. For group "K1"
      // and index key "A" the text is "K1", \x01, "K1A".
      rows.emplace_back(g + '\x01' + k, t->recNo());
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto groupOf = [](const std::string& s) { return s.substr(0, s.find('\x01')); };
    // Totals are gathered for all groups before the first one is appended, so no new total row can
    // be read as a detail row.
    std::vector<std::vector<Value>> totals;
    // Without group columns every row has the same empty group and one grand total results;
    // without rows there is none.
    for (std::size_t i = 0; i < rows.size();) {
      for (Combo& c : combos) c.reset();
      std::size_t j = i;
      for (; j < rows.size() && groupOf(rows[j].first) == groupOf(rows[i].first); ++j) {
        (void)t->goTo(rows[j].second);
        for (Combo& c : combos) c.fold(*t);
      }
      std::vector<Value> v;
      for (const Combo& c : combos) v.push_back(c.result());
      // The group fields carry the group's values into its total row.
      for (int p : groupPos) v.push_back(t->get(p));
      // Each entry holds the combined values first and the group values after them; the writing
      // loop relies on this layout through combos.size() + k.
      totals.push_back(std::move(v));
      i = j;
    }
    for (const std::vector<Value>& v : totals) {
      // A failed append stops at once, since the puts after it would otherwise land on a record
      // that isn't the new one.
      if (!t->append().ok()) return Value::logical(false);
      ok = t->put(typePos, Value::chr("T")).ok() && ok;
      for (std::size_t k = 0; k < combos.size(); ++k) ok = t->put(combos[k].pos, v[k]).ok() && ok;
      for (std::size_t k = 0; k < groupPos.size(); ++k)
        ok = t->put(groupPos[k], v[combos.size() + k]).ok() && ok;
      ok = t->commit(true).ok() && ok;
    }
    return Value::logical(ok);
  });
  (void)t->setOrder(order);
  (void)t->goTop();
  return done.isLogical() && done.logical();
}

void registerCentralisation(Registry& reg) {
  reg.add(
      "X_CENTRALIZARE",
      +[](Runtime& rt, Args& a) {
        // A number is cut to its whole part, so 1 arrives as "1" and is padded to "01" later.
        const std::string list = a[1].isText()  ? a[1].str()
                                 : a[1].isNum() ? std::to_string(static_cast<int>(a[1].num()))
                                                : "";
        return Value::logical(x_Centralizare(rt, a[0].isText() ? a[0].str() : "", list));
      },
      2, 2);
  reg.add(
      "FIS_TOTAL", +[](Runtime& rt, Args& a) { return Value::logical(fis_Total(rt, a[0])); }, 1, 1);
  reg.add(
      "EMPTYFLD", +[](std::string type) { return emptyFld(type); });
  reg.add(
      "XINDEXKEY",
      +[](Runtime& rt, Args& a) {
        // Positions count from 1 in the descriptor list; items that are not numbers or lie outside
        // it are passed over without a message.
        std::vector<Value> picked;
        const std::vector<Value>* all = descriptors(rt);
        if (all && a[0].isArray())
          for (const Value& i : a[0].arrayRef()->items)
            if (i.isNum() && i.num() >= 1 && i.num() <= static_cast<double>(all->size()))
              picked.push_back((*all)[static_cast<std::size_t>(i.num()) - 1]);
        return Value::chr(xIndexKey(picked));
      },
      1, 1);
}

}  // namespace qv::definable
