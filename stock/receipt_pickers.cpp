// The receipts' pick lists. See receipt_pickers.h.
//
// Layer: stock.
#include "stock/receipt_pickers.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "entity/screen_parts.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"
#include "stock/receipt_unpaid.h"
#include "ui/list/listwin.h"

namespace qv::stock {

// Returns the sum of the unpaid rests, whatever is done in the window. No value means that nothing
// was shown: no toolkit, no current receipt or no creditor; a creditor without unpaid invoices
// still gets a window and 0.
std::optional<double> unpaidList(Runtime& rt, int top, std::optional<int> left,
                                 std::optional<int> bottom) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  table::Table* t = area(rt, "tran");
  if (!tk || !t || t->eof()) return std::nullopt;
  // Layout 7 lists the customs creditor, 8 the expenses creditor, and others, or a value that is
  // not a number, the supplier. Only the supplier has a type field; the other two are taken as
  // "F".
  const Value set = rt.getVar("X_FLGECRAN");
  const int layout = set.isNum() ? static_cast<int>(set.num()) : 1;
  const std::string code = layout == 7   ? text(*t, col::FURVAMA)
                           : layout == 8 ? text(*t, col::FURCHEL)
                                         : text(*t, col::FURNIZOR);
  const std::string type = layout == 7 || layout == 8 ? "F" : text(*t, col::TIPFURN);
  if (trimBlanks(code).empty()) {
    tk->beepErr();
    return std::nullopt;
  }
  // Stays 0 when the parameter cannot be read as a number.
  int limit = 0;
  if (std::optional<Value> n = callByName(rt, "COFCT", {Value::chr("NRFAC_PLA_F2")});
      n && n->isNum())
    limit = static_cast<int>(n->num());
  const std::vector<UnpaidPart> parts = unpaidParts(rt, partnerKey(type + code), Date{}, limit);
  const Value day = rt.getVar("DATACURENTA");
  const std::vector<std::string> lines = unpaidLines(parts, day.isDate() ? day.date() : Date{});
  std::vector<Value> look{Value::chr(type + code), Value()};
  // VF_PART gets four arguments by reference, and the fourth is read back for the title.
  for (int i = 0; i < 2; ++i) look.emplace_back();
  (void)callWithRefs(rt, "VF_PART", look);
  const std::string kind = look[3].isText() ? trimBlanks(look[3].str()) : "";
  // Rows count from 1, so row 1 shows lines[0]; a row outside the list is blank. The column keeps
  // its own copy of the lines.
  std::vector<ui::LColumn> columns{ui::newLColumn(Value::chr(kUnpaidHeading), [lines](int n) {
    return Value::chr(n >= 1 && n <= static_cast<int>(lines.size())
                          ? lines[static_cast<std::size_t>(n - 1)]
                          : std::string());
  })};
  auto w =
      ui::newListWindow(*tk, "", top, left, bottom,
                        "Fact. neplatite: " + type + "-" + trimBlanks(code) + "/ Tip: " + kind,
                        Value::chr("POPUP"), std::move(columns), static_cast<int>(lines.size()));
  (void)tk->popupWindow(w);
  double total = 0;
  for (const UnpaidPart& p : parts) total += p.rest;
  return total;
}

}  // namespace qv::stock
