// The invoices' functions as formulas and scripts call them. See
// register_invoicing.h.
//
// Layer: invoicing.
#include "invoicing/register_invoicing.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/records.h"
#include "entity/record/buffer.h"
#include "entity/record/run_tables.h"
#include "entity/register_entity.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "invoicing/invoice_browse.h"
#include "invoicing/invoice_form.h"
#include "invoicing/invoice_form_keys.h"
#include "invoicing/invoice_header.h"
#include "invoicing/invoice_line_append.h"
#include "invoicing/invoice_line_delete.h"
#include "invoicing/invoice_line_prices.h"
#include "invoicing/invoice_loaders.h"
#include "invoicing/invoice_numbering.h"
#include "invoicing/invoice_operations.h"
#include "invoicing/invoice_package.h"
#include "invoicing/invoice_panes.h"
#include "invoicing/invoice_print.h"
#include "invoicing/invoice_print_formulas.h"
#include "invoicing/invoice_records.h"
#include "invoicing/invoice_row_register.h"
#include "invoicing/invoice_rules.h"
#include "invoicing/invoice_validation.h"
#include "invoicing/sales_lists.h"
#include "invoicing/sales_lists_exit_browse.h"
#include "invoicing/sales_lists_exits.h"
#include "invoicing/sales_lists_picks.h"
#include "platform/formula/registry.h"
#include "platform/value/numfmt.h"
#include "scripts/packages/package_export.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::invoicing {
namespace {

table::Table* invoices(Runtime& rt) {
  return rundata::area(rt, "fac");
}

// VF_FAC / VF_FAC5 (key, @partner, @counter): the key sought in order 1
// (type + number) or 5 (journal + number), with the broken-index stop.
template <int kOrder>
Value lookUp(Runtime& rt, Args& a) {
  table::Table* t = invoices(rt);
  if (!t || !a[0].isText()) {
    a.setRef(1, Value::chr(""));
    a.setRef(2, Value::num(0, 3, 0));
    return Value::logical(false);
  }
  entity::AreaScope back(rt, coreState(rt).areas.areaOf("fac"));
  const std::string key = a[0].str();
  const char* first = kOrder == 5 ? col::NRJUR : col::TIP;
  auto check = [&] {
    return (rundata::text(*t, first) + rundata::text(*t, col::NRFAC)).compare(0, key.size(), key) ==
           0;
  };
  const bool found = h_VfCode(rt, Value::chr(key), check, kOrder);
  a.setRef(1, Value::chr(found ? rundata::text(*t, col::TIPBENEF) + "-" +
                                     rundata::text(*t, col::CODBENEF)
                               : ""));
  a.setRef(2, Value::num(found ? rundata::num(*t, col::NB_UPD) : 0, 3, 0));
  return Value::logical(found);
}

double restOf(table::Table& t, double total, double paid) {
  return restToCollect(total, paid, rundata::text(t, col::CODL), rundata::text(t, col::STARE));
}

void say(Runtime& rt, const std::string& text, bool error) {
  if (text.empty()) return;
  if (!callByName(rt, error ? "H_MESERR" : "H_MESWAR",
                  {Value::chr(text), Value::num(error ? 0 : 3)}))
    entity::tell(rt, {entity::Outcome::Refused, text});
}

bool flagOf(const Value& v) {
  return v.isLogical() && v.logical();
}

// The numbering's functions.
void registerNumbering(Registry& reg) {
  // FAC_GCMD_BEGIN(cMode): "<" opens the numbering, ">" closes it.
  reg.add(
      "FAC_GCMD_BEGIN",
      +[](Runtime& rt, Args& a) {
        if (a[0].isText() && a[0].str() == ">")
          closeNumbering(rt);
        else
          openNumbering(rt);
        return Value::logical(true);
      },
      1, 1);
  reg.add(
      "VAL_INTRSG",
      +[](Runtime& rt, Args& a) {
        valIntrsg(rt, flagOf(a[0]), a[1].isText() ? a[1].str() : bufferText(rt, "INTRS"));
        return Value::logical(true);
      },
      0, 2);
  reg.add(
      "VAL_INTRS",
      +[](Runtime& rt, Args& a) {
        valIntrs(rt, flagOf(a[0]));
        return Value::logical(true);
      },
      0, 1);
  // CALC_NRRS_NR(): the special number and the number of the current range
  // into the buffer.
  reg.add(
      "CALC_NRRS_NR",
      +[](Runtime& rt, Args&) {
        const Numbers n = nextInRange(rt, bufferText(rt, "INTRS"));
        rt.setVar("FAC_NRRS", Value::chr(n.special));
        rt.setVar("FAC_NRFAC", Value::chr(n.invoice));
        return Value::logical(true);
      },
      0, 0);
  // VAL_X2(): false when the number must be refused (the message told).
  reg.add(
      "VAL_X2",
      +[](Runtime& rt, Args&) {
        bool refuse = false;
        say(rt, rangeCheck(rt, &refuse), refuse);
        return Value::logical(!refuse);
      },
      0, 0);
}

// The screens over the definition: OP_FAC's differences and the browse.
void attachInvoiceScreens(const entity::EntityRef& def) {
  // A plain pointer back to the definition: the registry owns it.
  const entity::EntityDef* self = def.get();
  auto d = std::const_pointer_cast<entity::EntityDef>(def);
  attachInvoiceBrowse(*d);
  d->formFor = invoiceFields;
  d->addOther = [self](Runtime& rt, const std::string&) { return addInvoice(rt, *self); };
  d->editOther = [self](Runtime& rt, const std::string&) {
    return std::optional<bool>(editInvoice(rt, *self));
  };
  d->operation = [self](Runtime& rt, const std::string& op, const std::string& arg) {
    if (op == "V")
      (void)entity::viewEntity(rt, *self, entity::currentBrowse(rt, *self), arg);
    else
      (void)allInvoices(rt, *self, op);
  };
}

}  // namespace

void registerInvoicingFunctions(Registry& reg) {
  // FAC_EXPORT(code): the exits through the generic exporter.
  reg.add(
         "FAC_EXPORT",
         +[](Runtime& rt, std::string code) {
           return packages::documentExport(
                      rt, code,
                      {"fac",
                       {"facr", "tran", "lotm", "tjur", "tdoc", "grm", "nomm", "csch", "cf", "funi",
                        "icm", "firm", "per", "gest", "sect", "loc", "jud", "tari"}},
                      "")
               .ok;
         })
      .scriptsOnly();
  registerInvoicePackage(reg);
  entity::EntityRef def = invoiceDefinition();
  attachInvoiceScreens(def);
  entity::registerEntity(reg, def);
  reg.addCallable("FAC_WRITE",
                  [def](Runtime& rt, Args&) { return Value::logical(writeHeader(rt, *def)); });
  // FAC_RECOP(): the save of the header buffer (X_OPER "A" add, else edit).
  reg.addCallable("FAC_RECOP", [def](Runtime& rt, Args&) {
    const entity::Result r = saveHeader(rt, *def);
    say(rt, r.message, true);
    return Value::logical(r.ok());
  });
  // FAC_GETS(@nRow): the header form for X_OPER; nRow receives the first
  // row free below it (for the free text and the rows windows).
  reg.addCallable("FAC_GETS", [def](Runtime& rt, Args& a) {
    if (!entity::toolkitOf(rt)) return Value();
    const Value op = rt.getVar("X_OPER");
    entity::FormMode m;
    m.op = op.isText() && !op.str().empty() ? op.str()[0] : 'V';
    ui::WindowRef w = entity::getsEntity(rt, *def, m);
    if (w) a.setRef(0, Value::num(w->bottom + 1));
    return ui::windowValue(w);
  });
  // X_NEWRUNMEMO(): the free text's save hook, the header saved with it.
  reg.addCallable("X_NEWRUNMEMO", [def](Runtime& rt, Args&) {
    const entity::Result r = saveHeader(rt, *def);
    entity::tell(rt, r);
    return Value::logical(r.ok());
  });
  // FAC_WTXT(nTop): the free text's window from that row.
  reg.addCallable("FAC_WTXT", [](Runtime& rt, Args& a) {
    return ui::windowValue(freeTextWindow(rt, a[0].isNum() ? static_cast<int>(a[0].num()) : 1));
  });
  reg.addCallable("FAC_ALL", [def](Runtime& rt, Args& a) {
    return Value::logical(allInvoices(rt, *def, a[0].isText() ? a[0].str() : ""));
  });
  registerNumbering(reg);
  registerInvoiceFormKeys(reg);
  registerInvoiceFormChecks(reg);
  registerInvoiceOperations(reg);
  reg.add("VF_FAC", &lookUp<1>, 1, 3);
  reg.add("VF_FAC5", &lookUp<5>, 1, 3);
  // FAC_REST(nTotal, nPaid) over the current row of fac.
  reg.add(
      "FAC_REST",
      +[](Runtime& rt, Args& a) {
        table::Table* t = invoices(rt);
        return Value::num(t ? restOf(*t, a[0].num(), a[1].num()) : 0, 14, 2);
      },
      2, 2);
  // ZINT(): the days the current row of fac is overdue.
  reg.add(
      "ZINT",
      +[](Runtime& rt, Args&) {
        table::Table* t = invoices(rt);
        if (!t || t->eof()) return Value::num(0, 5, 0);
        const Value day = rt.getVar("DATACURENTA");
        const int due = t->fieldPos(col::DSCAD);
        const double rest = restOf(
            *t, roundDecimal(rundata::num(*t, col::VALINC) + rundata::num(*t, col::VALREV), 2),
            rundata::num(*t, col::VALPLA));
        return Value::num(static_cast<double>(daysOverdue(day.isDate() ? day.date() : Date{},
                                                          due ? t->get(due).date() : Date{}, rest)),
                          5, 0);
      },
      0, 0);
  registerInvoiceLoaders(reg);
  registerInvoiceValidation(reg);
  registerInvoiceLineDeletes(reg);
  registerInvoiceLineAppend(reg);
  registerInvoiceLinePrices(reg);
  registerInvoicePrint(reg);
  registerSalesLists(reg);
  registerExitLists(reg);
  registerExitBrowse(reg);
  registerInvoicePicks(reg, def);
  registerInvoiceFormulas(reg);
  // After the row adds and deletes: the entity of the rows keeps them.
  registerInvoiceRowFunctions(reg);
}

}  // namespace qv::invoicing
