// One definition of the current definable file (see definition_row.h).
#include "definable/definition_row.h"

#include "core/columns/columns.h"
#include "definable/registry.h"
#include "definable/user_groups.h"
#include "entity/record/table_scope.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

std::string field(table::Table& t, const std::string& name) {
  const int p = t.fieldPos(name);
  const Value v = p ? t.get(p) : Value();
  return v.isText() ? v.str() : "";
}

int number(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p ? static_cast<int>(t.get(p).num()) : 0;
}

// Trimming differs by field. Names and explanations lose only trailing blanks, so an indent
// survives; formulas and groups are trimmed on both sides; kind, number, filter field and option
// letters keep their stored width. Columns are numbered from 1, the arrays from 0: EXPL1 goes to
// expl[0].
Definition fromRow(table::Table& t) {
  Definition d;
  d.kind = field(t, col::ORD);
  d.number = field(t, col::NR);
  d.name = rtrimBlanks(field(t, col::DENUM));
  for (int i = 0; i < 4; ++i) d.expl[i] = rtrimBlanks(field(t, "EXPL" + std::to_string(i + 1)));
  for (int i = 0; i < 6; ++i) d.oper[i] = trimBlanks(field(t, "OPER" + std::to_string(i + 1)));
  d.filc = field(t, col::FILC);
  d.filv = trimBlanks(field(t, col::FILV));
  d.options = field(t, col::TIPF);
  d.listKind = field(t, col::TIPL);
  d.filt = trimBlanks(field(t, col::FILT));
  for (int i = 0; i < 3; ++i) {
    d.groups[i] = trimBlanks(field(t, "GR" + std::to_string(i + 1)));
    const int p = t.fieldPos("FF" + std::to_string(i + 1));
    d.breaks[i] = p && t.get(p).isLogical() && t.get(p).logical();
  }
  d.nflut = number(t, col::NFLUT);
  d.grutDa = trimBlanks(field(t, col::GRUT_DA));
  d.grutNu = trimBlanks(field(t, col::GRUT_NU));
  d.counter = number(t, col::NB_UPD);
  return d;
}

// Walks the rows of tfl whose key begins with prefix (order 1).
template <class F>
void walk(Runtime& rt, const std::string& prefix, F&& f) {
  // The scope lives as long as the walk, so `f` must copy what it needs from the row. A table that
  // is missing or has no order gives no rows and no error.
  entity::TableScope s(rt, "tfl", 1);
  table::Table* t = s.table();
  if (!t || t->orderCount() < 1) return;
  (void)t->seek(Value::chr(prefix), table::SeekMode::Soft);
  for (; !t->eof(); (void)t->skip(1)) {
    std::string key;
    // The soft seek lands on the first key not below the prefix, and keys are sorted, so the first
    // one that does not match ends the walk.
    if (!t->orderKey(&key).ok() || key.compare(0, prefix.size(), prefix) != 0) break;
    if (t->deleted()) continue;
    if (!f(*t)) break;
  }
}

}  // namespace

std::optional<Definition> readDefinition(Runtime& rt, const std::string& kind,
                                         const std::string& number) {
  const std::string code = currentCode(rt);
  if (code.empty()) return std::nullopt;
  std::optional<Definition> out;
  // The key is file, kind and number, as "C3502". Returning false stops at the first match. Unlike
  // readDefinitions, this does not ask admitted().
  walk(rt, code + kind.substr(0, 1) + number, [&](table::Table& t) {
    out = fromRow(t);
    return false;
  });
  return out;
}

std::vector<Definition> readDefinitions(Runtime& rt, const std::string& kind) {
  std::vector<Definition> out;
  const std::string code = currentCode(rt);
  if (code.empty()) return out;
  walk(rt, code + kind.substr(0, 1), [&](table::Table& t) {
    Definition d = fromRow(t);
    if (admitted(rt, d)) out.push_back(std::move(d));
    // Continues even after a refused row, since later ones may be admitted.
    return true;
  });
  return out;
}

// Case matters: "M" and "m" are different options.
bool hasOption(const Definition& d, char letter) {
  return d.options.find(letter) != std::string::npos;
}

std::vector<std::string> explanations(const Definition& d) {
  std::vector<std::string> out(d.expl.begin(), d.expl.end());
  while (!out.empty() && trimBlanks(out.back()).empty()) out.pop_back();
  return out;
}

// A name beginning with "<" stays stored but is not offered.
bool offered(const Definition& d) {
  const std::string n = trimBlanks(d.name);
  return !n.empty() && n[0] != '<';
}

}  // namespace qv::definable
