// Keyed read of another definable file (see impi.h).
#include "definable/impi.h"

#include "core/core_state.h"
#include "core/records.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "entity/record/table_scope.h"
#include "platform/value/text.h"

namespace qv::definable {

// Reads one column of another definable file at the record a key formula names. The registry and
// slot checks come first; CurrentFile then makes the other file current before the key is
// evaluated, and TableScope supplies its table. A running export over that same file takes a
// shorter path and reads the record it stands on.
Value impI(Runtime& rt, const std::string& codeArg, const std::string& keyText,
           const std::string& column) {
  const std::string code = upperAscii(trimBlanks(codeArg));
  const int n = sal_FIndex(rt, code);
  if (!n || code.empty()) return Value();
  const std::string alias = lowerAscii(code);
  if (slotOf(rt, alias) <= 0) return Value();
  CurrentFile current(rt, n);
  if (!current.fil()) return Value();
  // The source being walked by a running export: its current record.
  const Value noSearch = rt.getVar("X_NOSEARCH");
  if (noSearch.isText() && upperAscii(trimBlanks(noSearch.str())) == code) {
    table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf(alias));
    const int pos = t ? t->fieldPos(column) : 0;
    return pos ? t->get(pos) : Value();
  }
  (void)ensureDataFile(rt, code);
  entity::TableScope s(rt, alias);
  table::Table* t = s.table();
  if (!t || t->orderCount() < 1 || trimBlanks(t->indexKey(1)).empty()) return Value();
  const int pos = t->fieldPos(column);
  if (!pos) return Value();
  const Value key = rt.eval(keyText);
  (void)t->setOrder(1);
  // The comparison is by prefix, so K1 matches a stored "K1  ". A key that is not text makes
  // matches true, which is why the shortcut below also asks isText.
  const std::string k = key.isText() ? key.str() : "";
  auto matches = [&] {
    if (!key.isText()) return true;
    std::string have;
    return t->orderKey(&have).ok() && have.compare(0, k.size(), k) == 0;
  };
  if (!t->eof() && !t->deleted() && key.isText() && matches()) return t->get(pos);
  if (h_VfCode(rt, key, matches, 1)) return t->get(pos);
  return table::blankValue(t->fields()[static_cast<std::size_t>(pos - 1)]);
}

}  // namespace qv::definable
