// Walks over documents' tables.
//
// Layer: business. See record_walks.h.
#include "business/record_walks.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "entity/record/buffer.h"
#include "entity/record/table_scope.h"
#include "platform/value/text.h"

namespace qv::business {
namespace {

std::string rawField(table::Table& t, const char* name) {
  int pos = t.fieldPos(name);
  Value v = pos ? t.get(pos) : Value();
  return v.isText() ? v.str() : std::string();
}

// The table of an alias selected for a walk from its top; the caller's area
// comes back, the table stays where the walk left it.
table::Table* selectForWalk(Runtime& rt, const std::string& alias) {
  auto& areas = coreState(rt).areas;
  if (!areas.areaOf(alias)) return nullptr;
  areas.select(areas.areaOf(alias));
  return areas.table();
}

}  // namespace

std::vector<std::string> receiptsOfDocument(Runtime& rt, const std::string& kind,
                                            const std::string& nrDoc, const Value& date,
                                            const std::string& partner) {
  std::vector<std::string> out;
  if (kind != "F" || slotOf(rt, "tran") <= 0) return out;
  entity::TableScope scope(rt, "tran", 3);
  table::Table* t = scope.table();
  if (!t) return out;
  const std::uint32_t current = scope.callerHad() ? scope.start() : 0;
  const std::string wanted = rtrimBlanks(partner);
  for (Status s = t->seek(Value::chr(wanted), table::SeekMode::Soft); s.ok() && !t->eof();
       s = t->skip(1)) {
    if (rtrimBlanks(rawField(*t, col::TIPFURN) + "-" + rawField(*t, col::FURNIZOR)) != wanted)
      break;
    if (t->deleted() || t->recNo() == current) continue;
    if (rawField(*t, col::STARE).find('V') == std::string::npos) continue;
    if (rawField(*t, col::NRDOC).compare(0, nrDoc.size(), nrDoc) != 0) continue;
    const int pos = t->fieldPos(col::DATADOC);
    const Date when = pos && t->get(pos).isDate() ? t->get(pos).date() : Date();
    if (date.isText()) {
      const std::string d = h_Dtoc(when, "aaaa.ll.zz");
      if (d.compare(0, date.str().size(), date.str()) != 0) continue;
    } else if (date.isDate() && when != date.date()) {
      continue;
    }
    out.push_back(rawField(*t, col::NRTRAN));
  }
  return out;
}

bool gridSetPos(Runtime& rt, int n, const std::string& alias, const std::function<bool()>& test) {
  if (n <= 0) return false;
  entity::AreaScope back(rt, coreState(rt).areas.current());
  table::Table* t = selectForWalk(rt, alias);
  if (!t) return false;
  int seen = 0;
  for (Status s = t->goTop(); s.ok() && !t->eof(); s = t->skip(1))
    if (test() && ++seen == n) return true;
  return false;
}

bool gridEmpty(Runtime& rt, const std::string& alias, const std::function<bool()>& test) {
  entity::AreaScope back(rt, coreState(rt).areas.current());
  table::Table* t = selectForWalk(rt, alias);
  if (!t) return true;
  for (Status s = t->goTop(); s.ok() && !t->eof(); s = t->skip(1))
    if (test()) return false;
  return true;
}

}  // namespace qv::business
