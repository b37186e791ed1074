// The record buffer of an entity.
//
// Layer: entity/record. See buffer.h.
#include "entity/record/buffer.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/textutil.h"
#include "core/update_counter.h"
#include "entity/record/lookup.h"

namespace qv::entity {

std::string EntityDef::upper() const {
  // The result is upper-cased whichever source it comes from, so alias "grm" without a prefix
  // gives "GRM".
  return upperAscii(prefix.empty() ? alias : prefix);
}

std::string EntityDef::var(const std::string& field) const {
  // The suffix is joined as given, with no case change, so callers pass field names already in the
  // table's spelling.
  return upper() + "_" + field;
}

// The core's rule, shared with the forms' saves.
double nextCounter(double n, int width) {
  // The qv:: qualifier is needed: an unqualified call would find this function first and recurse
  // without end.
  return qv::nextCounter(n, width);
}

table::Table* entityTable(Runtime& rt, const EntityDef& def) {
  auto& areas = coreState(rt).areas;
  int area = areas.areaOf(def.alias);
  // Area 0 means the alias is not open, which callers see as a null table.
  return area ? areas.table(area) : nullptr;
}

int entityArea(Runtime& rt, const EntityDef& def) {
  return coreState(rt).areas.areaOf(def.alias);
}

std::string titleOf(Runtime& rt, const std::string& alias, const std::string& fallback) {
  // The first entry that is not removed and has a title wins; an entry with an empty title does
  // not end the search.
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == alias && !e.title.empty()) return e.title;
  return fallback.empty() ? upperAscii(alias) : fallback;
}

AreaScope::AreaScope(Runtime& rt, int area) : rt_(rt), saved_(coreState(rt).areas.current()) {
  // Area 0 leaves the selection as it is, so an entity whose table is not open can be passed here.
  if (area) coreState(rt).areas.select(area);
}

AreaScope::~AreaScope() {
  coreState(rt_).areas.select(saved_);
}

std::string padKey(table::Table& t, const std::string& field, const std::string& key) {
  int pos = t.fieldPos(field);
  // Field positions count from 1 and 0 means no such field; the key then comes back unchanged.
  if (!pos) return key;
  std::string k = key;
  // With a field 5 wide, "AB" becomes "AB" plus three blanks and "ABCDEFG" is cut to "ABCDE".
  k.resize(static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(pos - 1)].width), ' ');
  return k;
}

void declareBuffer(Runtime& rt, const EntityDef& def) {
  if (table::Table* t = entityTable(rt, def))
    for (const table::FieldDesc& f : t->fields()) rt.declarePrivate(def.var(f.name));
  for (const FormField& f : def.fields) rt.declarePrivate(def.var(f.field));
  for (const std::string& v : def.bufferVars) rt.declarePrivate(v);
  for (const RelatedRow& r : def.related) {
    if (!r.nameVar.empty()) rt.declarePrivate(r.nameVar);
    if (!r.counterVar.empty()) rt.declarePrivate(r.counterVar);
  }
}

namespace {

// The names and counters of the related rows the buffer refers to (a key
// the related table lacks leaves blanks and 0: the save refuses it).
void readRelated(Runtime& rt, const EntityDef& def) {
  // A non-empty answer from the capture means the key was refused; the second capture, with an
  // empty key, then resets the name and counter so none remain from an earlier record.
  for (const RelatedRow& r : def.related)
    if (!captureRelated(rt, r, rt.getVar(def.var(r.keyField)).str()).empty())
      (void)captureRelated(rt, r, "");
}

}  // namespace

void initBuffer(Runtime& rt, const EntityDef& def) {
  // The order matters: blanks come first, init values replace them, and afterInit runs last so
  // that it sees the finished buffer.
  if (table::Table* t = entityTable(rt, def))
    for (const table::FieldDesc& f : t->fields()) rt.setVar(def.var(f.name), table::blankValue(f));
  for (const FormField& f : def.fields)
    if (f.init) rt.setVar(def.var(f.field), f.init(rt));
  // Set after the init values, and even when the table is not open, so a new record starts from
  // counter 0.
  rt.setVar(def.counterVar(), Value::num(0, 3, 0));
  for (const RelatedRow& r : def.related) (void)captureRelated(rt, r, "");
  if (def.afterInit) def.afterInit(rt);
}

bool readBuffer(Runtime& rt, const EntityDef& def) {
  table::Table* t = entityTable(rt, def);
  if (!t || t->eof()) return false;
  std::uint32_t rec = t->recNo();
  // Position 0 means the table has no NB_UPD; the loop below then ends after one pass, having
  // nothing to compare.
  int upd = t->fieldPos(col::NB_UPD);
  // Another workstation may save while the fields are copied: copy again
  // until the counter read before and after the copy agree.
  for (int pass = 0; pass < 100; ++pass) {
    if (!t->goTo(rec).ok()) return false;
    double before = upd ? t->get(upd).num() : 0;
    for (int i = 1; i <= t->fieldCount(); ++i)
      rt.setVar(def.var(t->fields()[static_cast<std::size_t>(i - 1)].name), t->get(i));
    // Going to the record again makes the comparison use the counter as it stands after the copy:
    // 7 before and 8 now means another save came between, so the fields are copied again.
    if (!t->goTo(rec).ok()) return false;
    if (!upd || t->get(upd).num() == before) break;
  }
  // Related names are looked up from the key variables just copied, and afterRead follows because
  // it may derive values from both.
  readRelated(rt, def);
  if (def.afterRead) def.afterRead(rt);
  return true;
}

bool writeBuffer(Runtime& rt, const EntityDef& def) {
  table::Table* t = entityTable(rt, def);
  if (!t || t->eof()) return false;
  // Every value is checked against its field before the first is written.
  std::vector<std::pair<int, Value>> values;
  for (int i = 1; i <= t->fieldCount(); ++i) {
    const table::FieldDesc& f = t->fields()[static_cast<std::size_t>(i - 1)];
    Value v = rt.getVar(def.var(f.name));
    // A variable left NIL is skipped, so its field keeps what the record already holds.
    if (v.isNil()) continue;
    // Memo fields skip this trial, so a memo that cannot be stored is found out at the put below.
    if (f.type != 'M') {
      std::string raw(static_cast<std::size_t>(f.width), ' ');
      // The encoding goes into a scratch string of the field's width, leaving the record untouched
      // while values are checked.
      if (!table::encodeField(f, v, raw.data()).ok()) return false;
    }
    values.emplace_back(i, std::move(v));
  }
  for (const auto& [pos, v] : values)
    if (!t->put(pos, v).ok()) return false;
  return true;
}

}  // namespace qv::entity
