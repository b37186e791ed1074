// The interest bands of the overdue lists.
//
// Layer: business. See interest_bands.h.
#include "business/interest_bands.h"

#include <algorithm>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/record/table_scope.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::business {

// Collects the bands of one code from funi and adds amounts to them. readBands builds each band
// with both sums at zero; addToBand then changes the array in place, finding the band by its first
// element, so the bands must be read before amounts are added.
Value readBands(Runtime& rt, const std::string& code) {
  std::vector<Value> bands;
  if (slotOf(rt, "funi") > 0) {
    entity::TableScope scope(rt, "funi", 1);
    if (table::Table* t = scope.table()) {
      const std::string key = padRight(code, 12);
      const int cod = t->fieldPos(col::COD), cfix = t->fieldPos(col::CFIX),
                argi = t->fieldPos(col::ARGI), args = t->fieldPos(col::ARGS);
      // The seek can stop on another code's row, so the code is compared with the padded key
      // before each row is used, and the first different one ends the walk.
      for (Status s = t->seek(Value::chr(key), table::SeekMode::Soft);
           cod && s.ok() && !t->eof() && t->get(cod).str() == key; s = t->skip(1)) {
        if (t->deleted() || t->get(cfix).num() == 0) continue;
        bands.push_back(Value::array({t->get(cfix), t->get(argi), t->get(args),
                                      Value::num(0, 15, 2), Value::num(0, 15, 2)}));
      }
    }
  }
  // Rows with equal CFIX keep their reading order, and addToBand will use the first of them.
  std::stable_sort(bands.begin(), bands.end(), [](const Value& a, const Value& b) {
    return a.arrayRef()->items[0].num() < b.arrayRef()->items[0].num();
  });
  return Value::array(std::move(bands));
}

bool addToBand(Value& bands, double limit, double sum1, double sum2) {
  if (!bands.isArray()) return false;
  for (Value& band : bands.arrayRef()->items) {
    if (!band.isArray() || band.arrayRef()->items.size() < 5) continue;
    auto& b = band.arrayRef()->items;
    // The comparison is exact, so limit must be the very CFIX value of a band, not a number of
    // days inside it.
    if (b[0].num() != limit) continue;
    b[3] = Value::num(roundDecimal(b[3].num() + sum1, 2), 15, 2);
    b[4] = Value::num(roundDecimal(b[4].num() + sum2, 2), 15, 2);
    return true;
  }
  return false;
}

}  // namespace qv::business
