// The due-date calculator.
//
// Layer: business. See dialogs.h.
#include <memory>

#include "business/dialogs.h"
#include "core/columns/columns.h"
#include "core/dates.h"
#include "platform/value/datefmt.h"
#include "ui/browse/browse.h"
#include "ui/desk/calendar.h"
#include "ui/form/form.h"

namespace qv::business {
namespace {

// Edits a reference date, a day count and a due date that depend on each other, and returns the
// due date. The three fields work on shared Values; when one changes, its postValidate hook checks
// the edit buffer and then rewrites the dependent field, either the due date or the day count. On
// acceptance the due date is also handed back as text.
Date plusDays(Date d, long days) {
  return d.empty() ? d : Date{static_cast<std::int32_t>(d.day + days)};
}

// Gives 0 when COFCT is not registered or does not answer a number, so the proposed due date then
// equals the reference date.
long constantDays(Runtime& rt, const char* name) {
  if (!rt.registry().find("COFCT")) return 0;
  std::vector<Value> args{Value::chr(name)};
  Value v = rt.callFunction("COFCT", args);
  return v.isNum() ? static_cast<long>(v.num()) : 0;
}

bool dateOk(ui::Get& g) {
  Value v = g.bufferValue();
  return ui::hValid(v.isDate() && !v.date().empty(), ui::text::kBadDate);
}

// F1 of a date field: the calendar, its day typed into the field.
void calendarHelp(ui::Toolkit& tk, ui::Get&) {
  if (auto chosen = ui::calendar(tk)) ui::handBack(tk, dtoc(*chosen), false);
}

}  // namespace

Date dueDateDialog(Runtime& rt, ui::Toolkit& tk, const std::string& kind, Date ref, Date due,
                   int top, int left) {
  // Only an empty due date gets a default. With an empty reference plusDays returns it unchanged,
  // so the due date stays empty too.
  if (due.empty()) due = plusDays(ref, constantDays(rt, kind == "F" ? "SCADENTA-C" : "SCADENTA-F"));
  auto vRef = std::make_shared<Value>(Value::date(ref));
  auto vDue = std::make_shared<Value>(Value::date(due));
  // The difference needs both dates: day numbers 100 and 130 give 30, and a missing date gives 0.
  auto vDays =
      std::make_shared<Value>(Value::num(ref.empty() || due.empty() ? 0 : due.day - ref.day, 5, 0));
  auto gRef = ui::newGet("DREF", ui::bindValue(vRef), 1, 20, "@D");
  auto gDays = ui::newGet("NZILE", ui::bindValue(vDays), 3, 20, "99999");
  auto gDue = ui::newGet(col::DSCAD, ui::bindValue(vDue), 5, 20, "@D");
  for (const ui::GetRef& g : {gRef, gDays, gDue})
    if (!ref.empty()) g->cargo.status = ui::kGetValid;
  // A changed field recomputes the others: the due date from the reference
  // and the days, the days from the due date.
  auto show = [&tk](const ui::GetRef& g, Value v) {
    g->varPut(v);
    g->display(tk.term());
  };
  // The hooks hold this function's locals, such as gDue and vDays, by reference, so they must not
  // run after it returns.
  gRef->postValidate = [&, show](ui::Get& g, bool changed) {
    if (!dateOk(g)) return false;
    if (changed)
      show(gDue, Value::date(plusDays(g.bufferValue().date(), static_cast<long>(vDays->num()))));
    return true;
  };
  gDays->postValidate = [&, show](ui::Get& g, bool changed) {
    const double n = g.bufferValue().num();
    // The upper limit matches the five places of the field's picture.
    if (!ui::hValid(n >= 0 && n <= 99999, "Numar zile eronat !")) return false;
    if (changed) show(gDue, Value::date(plusDays(vRef->date(), static_cast<long>(n))));
    return true;
  };
  gDue->postValidate = [&, show](ui::Get& g, bool changed) {
    if (!dateOk(g)) return false;
    if (changed) show(gDays, Value::num(g.bufferValue().date().day - vRef->date().day, 5, 0));
    return true;
  };
  gRef->cargo.f1 = gDue->cargo.f1 = calendarHelp;
  auto w = ui::newGetWindow(
      tk, "", top, left, top + 10, left + 32, std::string(text::kDueTitle), Value(),
      {ui::sayItem(1, 1, "Data de referinta:"), gRef, ui::sayItem(3, 1, "Numar zile:"), gDays,
       ui::sayItem(5, 1, "Data scadenta:"), gDue});
  Value accepted = tk.popupWindow(w);
  // Without acceptance the result is due, which already carries the default computed above if the
  // caller passed an empty date.
  if (!accepted.isLogical() || !accepted.logical() || !vDue->isDate()) return due;
  ui::handBack(tk, h_Dtoc(vDue->date(), "zzllaa"), false);
  return vDue->date();
}

}  // namespace qv::business
