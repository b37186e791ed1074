// The records of a key. See key_rows.h.
//
// Layer: entity record.
#include "entity/record/key_rows.h"

#include "platform/table/kept_place.h"

namespace qv::rundata {

std::vector<std::uint32_t> keyRows(table::Table& t, int order, const std::string& key,
                                   const std::function<bool(table::Table&)>& keep) {
  table::KeptPlace place(t);
  std::vector<std::uint32_t> out;
  (void)t.setOrder(order);
  // A soft seek stops at the next higher key when none matches exactly, so the walk can start from
  // a prefix.
  for ((void)t.seek(Value::chr(key), table::SeekMode::Soft); !t.eof(); (void)t.skip(1)) {
    std::string k;
    (void)t.orderKey(&k);
    // Keys sharing a prefix are adjacent: "AB" takes "AB1" and ends at "AC". An empty key matches
    // every row.
    if (k.compare(0, key.size(), key) != 0) break;
    if (!t.deleted() && (!keep || keep(t))) out.push_back(t.recNo());
  }
  return out;
}

}  // namespace qv::rundata
