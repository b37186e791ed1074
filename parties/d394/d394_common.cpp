// What the declaration functions share.
//
// Layer: parties. See d394_common.h.
#include "parties/d394/d394_common.h"

#include "platform/table/table.h"
#include "platform/value/text.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::parties::d394 {

// A requested field the table does not have is left out of the map, so callers must look it up
// with find, as countyNumber does.
std::optional<Row> readRow(Runtime& rt, const std::string& alias, const std::string& key,
                           const std::vector<std::string>& fields) {
  TableVisit visit(rt, alias);
  table::Table* t = visit.table();
  if (!t || !t->setOrder(1).ok() || !t->seek(Value::chr(key), table::SeekMode::Exact).ok() ||
      !t->found() || t->eof())
    return std::nullopt;
  Row row;
  for (const std::string& f : fields)
    if (int pos = t->fieldPos(f)) row[f] = t->get(pos);
  return row;
}

TableVisit::TableVisit(Runtime& rt, const std::string& alias) : use_(rt, alias) {
  if (table::Table* t = use_.table()) {
    order_ = t->order();
    recno_ = t->recNo();
  }
}

// The body runs before use_ is destroyed, so the table is still reachable here. The record is
// restored only when a record number above 0 was saved.
TableVisit::~TableVisit() {
  if (table::Table* t = use_.table()) {
    (void)t->setOrder(order_);
    if (recno_ > 0) (void)t->goTo(recno_);
  }
}

std::string countyNumber(const Row& county) {
  auto it = county.find("CODN_S");
  if (it == county.end() || !it->second.isNum()) return "  ";
  // The cast drops any fraction; 5 becomes " 5" and 40 stays "40".
  return padLeft(std::to_string(static_cast<long long>(it->second.num())), 2);
}

void showError(Runtime& rt, const std::string& text) {
  if (ui::Toolkit* tk = ui::uiOf(rt)) tk->mesErr(text);
}

}  // namespace qv::parties::d394
