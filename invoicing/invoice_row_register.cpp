// The exit lots' functions. See invoice_row_register.h.
//
// Layer: invoicing.
#include "invoicing/invoice_row_register.h"

#include "core/core_state.h"
#include "core/records.h"
#include "entity/record/buffer.h"
#include "entity/record/register_record.h"
#include "entity/record/run_tables.h"
#include "invoicing/invoice_row_buffer.h"
#include "invoicing/price_chain.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using rundata::area;
using rundata::text;

}  // namespace

int nextRowNumber(Runtime& rt) {
  const RowDocument d = rowDocument(rt);
  table::Table* rows = area(rt, "facr");
  if (!d.found || !rows) return 1;
  const std::uint32_t here = rows->recNo();
  const int order = rows->order();
  const std::string key = d.type + d.number;
  int count = 0;
  (void)rows->setOrder(1);
  for ((void)rows->seek(Value::chr(key), table::SeekMode::Soft);
       !rows->eof() && text(*rows, "TIP") + text(*rows, "NRFAC") == key; (void)rows->skip(1))
    if (!rows->deleted()) ++count;
  (void)rows->setOrder(order);
  (void)rows->goTo(here);
  return count + 1;
}

std::string itemPickMode(const std::string& flags) {
  if (flags.find('m') != std::string::npos) return "v";
  if (flags.find('E') != std::string::npos) return "";
  return "l";
}

void registerInvoiceRowFunctions(Registry& reg) {
  entity::EntityRef def = invoiceRowDefinition();
  entity::registerEntityRecord(reg, def);
  // VF_FACR(type + number, @name, @counter): the document's first row
  // (order 1), with the broken-index stop.
  reg.addCallable("VF_FACR", [](Runtime& rt, Args& a) {
    table::Table* t = area(rt, "facr");
    if (!t || !a[0].isText()) {
      a.setRef(1, Value::chr(""));
      a.setRef(2, Value::num(0, 3, 0));
      return Value::logical(false);
    }
    entity::AreaScope back(rt, coreState(rt).areas.areaOf("facr"));
    const std::string key = a[0].str();
    auto check = [&] {
      return (text(*t, "TIP") + text(*t, "NRFAC")).compare(0, key.size(), key) == 0;
    };
    const bool found = h_VfCode(rt, Value::chr(key), check, 1);
    a.setRef(1, Value::chr(found ? text(*t, "CODMAT") : ""));
    a.setRef(2, Value::num(found ? rundata::num(*t, "NB_UPD") : 0, 3, 0));
    return Value::logical(found);
  });
  reg.addCallable("X_NRRIND",
                  [](Runtime& rt, Args&) { return Value::num(nextRowNumber(rt), 3, 0); });
  reg.addCallable("FAC_FL_NOR", [](Runtime& rt, Args&) {
    const Value fl = rt.getVar("FAC_FL");
    return Value::chr(flagsWithoutR(fl.isText() ? fl.str() : rowDocument(rt).flags));
  });
  reg.addCallable("HLP_NOMMP", [](Runtime& rt, Args&) {
    const Value fl = rt.getVar("FAC_FL");
    return Value::chr(itemPickMode(fl.isText() ? fl.str() : rowDocument(rt).flags));
  });
}

}  // namespace qv::invoicing
