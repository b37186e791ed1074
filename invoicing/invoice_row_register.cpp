// The exit lots' functions. See invoice_row_register.h.
//
// Layer: invoicing.
#include "invoicing/invoice_row_register.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/records.h"
#include "core/rounding.h"
#include "entity/record/buffer.h"
#include "entity/record/register_record.h"
#include "entity/record/run_tables.h"
#include "entity/screens.h"
#include "invoicing/invoice_row_buffer.h"
#include "invoicing/invoice_row_choice.h"
#include "invoicing/invoice_row_form.h"
#include "invoicing/invoice_row_returns.h"
#include "invoicing/invoice_row_window.h"
#include "invoicing/price_chain.h"
#include "platform/value/text.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::invoicing {
namespace {

using rundata::area;
using rundata::text;

// A value that is not text reads as an empty string, so a mode passed as a number acts like an
// empty mode.
std::string textArg(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

// OP_FACR's operations once the tables are open and the access passed.
void runOperation(Runtime& rt, const entity::EntityDef& def, const std::string& op,
                  const std::string& mode) {
  // The letters are case-sensitive: "D" deletes one row while "d" deletes all of them. A letter
  // not listed goes to FACR_ALL when that function is registered; otherwise the only effect is a
  // beep, and only when there is a user interface.
  if (op == "V") {
    (void)rowView(rt, def);
  } else if (op == "A") {
    (void)rowAdd(rt, def, mode);
  } else if (op == "E") {
    (void)rowEdit(rt, def);
  } else if (op == "t") {
    (void)rowVatChange(rt, def);
  } else if (op == "D") {
    (void)rowDelete(rt, def);
  } else if (op == "d") {
    (void)rowDeleteAll(rt, def);
  } else if (rt.registry().find("FACR_ALL")) {
    (void)callByNameRequired(rt, "FACR_ALL", {Value::chr(op)});
  } else if (ui::Toolkit* tk = ui::uiOf(rt)) {
    tk->beepErr();
  }
}

// The row entity with its form and operations.
entity::EntityRef rowEntity() {
  // The cast gives the same object, not a copy, so the settings below land on the very definition
  // that invoiceRowDefinition returned.
  auto d = std::const_pointer_cast<entity::EntityDef>(invoiceRowDefinition());
  const entity::EntityDef* self = d.get();
  d->opens = {"grm",  "fac",  "nomm", "gest", "tran", "loc",
              "lotm", "tdoc", "tjur", "cf",   "funi", "dict"};
  d->opensIfCatalogued = {"csch", "firm", "jud", "tari", "per", "um", "u3", "c5", "cont"};
  d->formFor = rowFormFields;
  d->formTitleOf = rowFormTitle;
  // The lambda holds a plain pointer because it is stored inside the definition itself; a shared
  // one would make the object own itself and never be freed.
  d->operation = [self](Runtime& rt, const std::string& op, const std::string& mode) {
    runOperation(rt, *self, op, mode);
  };
  return d;
}

}  // namespace

// Counts the live rows instead of looking for the highest number: three live rows and one deleted
// give 4.
int nextRowNumber(Runtime& rt) {
  const RowDocument d = rowDocument(rt);
  table::Table* rows = area(rt, "facr");
  if (!d.found || !rows) return 1;
  // facr is shared with the callers, so its record and order are kept here and put back after the
  // count.
  const std::uint32_t here = rows->recNo();
  const int order = rows->order();
  const std::string key = d.type + d.number;
  int count = 0;
  (void)rows->setOrder(1);
  // The soft seek may stop on another document's row, so the key is compared before anything is
  // counted. A document without rows therefore gives 0 + 1 = 1.
  for ((void)rows->seek(Value::chr(key), table::SeekMode::Soft);
       !rows->eof() && text(*rows, col::TIP) + text(*rows, col::NRFAC) == key; (void)rows->skip(1))
    if (!rows->deleted()) ++count;
  (void)rows->setOrder(order);
  (void)rows->goTo(here);
  return count + 1;
}

// "m" is tested first, so flags holding both "m" and "E" give "v".
std::string itemPickMode(const std::string& flags) {
  if (flags.find('m') != std::string::npos) return "v";
  if (flags.find('E') != std::string::npos) return "";
  return "l";
}

// Each callable that needs the definition captures its own shared reference, which keeps it alive
// after this function returns.
void registerInvoiceRowFunctions(Registry& reg) {
  entity::EntityRef def = rowEntity();
  entity::registerEntityRecord(reg, def);
  // OP_FACR(cOp, cMode) and the window and record operations.
  reg.addCallable("OP_FACR", [def](Runtime& rt, Args& a) {
    return Value::logical(opFacr(rt, *def, textArg(a[0]), textArg(a[1])));
  });
  reg.addCallable("FACR_WFILE", [def](Runtime& rt, Args& a) {
    return ui::windowValue(rowWindow(rt, *def, a[0].isNum() ? static_cast<int>(a[0].num()) : 1));
  });
  reg.addCallable("FACR_VIEW",
                  [def](Runtime& rt, Args&) { return Value::logical(rowView(rt, *def)); });
  reg.addCallable("FACR_EDIT", [def](Runtime& rt, Args& a) {
    return Value::logical(rowEdit(rt, *def, textArg(a[0])));
  });
  reg.addCallable("FACR_ADD", [def](Runtime& rt, Args& a) {
    return Value::logical(rowAdd(rt, *def, textArg(a[0])) != 0);
  });
  // FACR_GETS(cMode): the form of the buffer for X_OPER.
  reg.addCallable("FACR_GETS", [def](Runtime& rt, Args& a) {
    // Without a user interface the result is an empty value, not a logical.
    if (!ui::uiOf(rt)) return Value();
    const std::string op = textArg(rt.getVar("X_OPER"));
    entity::FormMode m;
    // Only the first character of X_OPER counts; when it is empty or not text the form opens as a
    // view.
    m.op = op.empty() ? 'V' : op[0];
    m.arg = textArg(a[0]);
    return ui::windowValue(entity::getsEntity(rt, *def, m));
  });
  // VF_FACR(type + number, @name, @counter): the document's first row
  // (order 1), with the broken-index stop.
  reg.addCallable("VF_FACR", [](Runtime& rt, Args& a) {
    table::Table* t = area(rt, "facr");
    // Both references are set on this path too, so the caller's variables do not keep values from
    // an earlier call.
    if (!t || !a[0].isText()) {
      a.setRef(1, Value::chr(""));
      a.setRef(2, Value::num(0, 3, 0));
      return Value::logical(false);
    }
    entity::AreaScope back(rt, coreState(rt).areas.areaOf("facr"));
    const std::string key = a[0].str();
    auto check = [&] {
      // Only as many characters as the key has are compared, so a shorter key is a prefix: the
      // type alone accepts a row of that type whatever its number.
      return (text(*t, col::TIP) + text(*t, col::NRFAC)).compare(0, key.size(), key) == 0;
    };
    const bool found = h_VfCode(rt, Value::chr(key), check, 1);
    a.setRef(1, Value::chr(found ? text(*t, col::CODMAT) : ""));
    a.setRef(2, Value::num(found ? rundata::num(*t, col::NB_UPD) : 0, 3, 0));
    return Value::logical(found);
  });
  registerInvoiceRowReturns(reg);
  // RUN_FACRD(cMode), VAL_OBS(nObs): the row-description hook, the
  // observation's check (a refusal shown).
  reg.addCallable("RUN_FACRD", [](Runtime& rt, Args& a) {
    const std::string m = textArg(a[0]);
    // An empty mode is passed on as '<'.
    runRowDescription(rt, m.empty() ? '<' : m[0]);
    return Value::logical(true);
  });
  reg.addCallable("VAL_OBS", [](Runtime& rt, Args& a) {
    // The observation number defaults to 1. An empty answer means accepted; other text is shown
    // and turned into false.
    const std::string why = observationCheck(rt, a[0].isNum() ? static_cast<int>(a[0].num()) : 1);
    if (!why.empty()) rundata::sayError(rt, why);
    return Value::logical(why.empty());
  });
  reg.addCallable("X_NRRIND",
                  [](Runtime& rt, Args&) { return Value::num(nextRowNumber(rt), 3, 0); });
  reg.addCallable("FAC_FL_NOR", [](Runtime& rt, Args&) {
    // FAC_FL wins over the document's own flags whenever it holds text, even empty text; the
    // document is read only when the variable is not text.
    const Value fl = rt.getVar("FAC_FL");
    return Value::chr(flagsWithoutR(fl.isText() ? fl.str() : rowDocument(rt).flags));
  });
  reg.addCallable("HLP_NOMMP", [](Runtime& rt, Args&) {
    const Value fl = rt.getVar("FAC_FL");
    return Value::chr(itemPickMode(fl.isText() ? fl.str() : rowDocument(rt).flags));
  });
}

}  // namespace qv::invoicing
