// Formula bindings of the working month (see register_month.h).
#include "programs/operations/register_month.h"

#include "accounting/working_month.h"
#include "core/core_state.h"
#include "platform/os/env.h"
#include "programs/operations/period_dialogs.h"

namespace qv::operations {

// Binds the month calculations and dialogs to callable names in the runtime's registry. Each
// binding turns loosely typed arguments and runtime variables into dates, texts and flags, calls
// the matching accounting or dialog function, and wraps the result as a value. The bindings that
// need the host keep its address, not a copy, so the host must still exist when they are called.
void registerMonthFunctions(Runtime& rt, const MonthDialogHost& host) {
  Registry& reg = rt.registry();
  const MonthDialogHost* h = &host;
  reg.addCallable("CALCDATAC", [h](Runtime&, Args& a) {
    return Value::date(
        accounting::calcDataC(a[0].isText() ? a[0].str() : "", a[1].date(), h->today()));
  });
  reg.addCallable("DATACURENTA", [h](Runtime& r, Args&) {
    // The variable shares its name with this callable. An unset variable gives an empty date, so
    // the call works before either variable exists.
    Date f6 = r.hasVar("DATACURENTA") ? r.getVar("DATACURENTA").date() : Date{};
    Date month = r.hasVar("DATAVELTO") ? r.getVar("DATAVELTO").date() : Date{};
    return Value::date(accounting::dataCurenta(month, f6, h->today()));
  });
  reg.addCallable("VALIDLUNA", [](Runtime& r, Args& a) {
    Date month = r.hasVar("DATAVELTO") ? r.getVar("DATAVELTO").date() : Date{};
    return Value::logical(accounting::validLuna(a[0].date(), month));
  });
  reg.addCallable("LPERARHIVA", [h](Runtime& r, Args& a) {
    return Value::logical(
        accounting::lPerArhiva(a[0].date(), accounting::readArchiveDate(runEnv(r), h->statPath)));
  });
  reg.addCallable("STARETVA", [](Runtime& r, Args& a) {
    Date d = a[0].date();
    // A question mark stands in when companyVatOnReceipt has no answer for that date.
    return Value::chr(accounting::staretVa(d, companyVatOnReceipt(r, d).value_or('?')));
  });
  reg.addCallable("OP_STAT", [h](Runtime&, Args& a) {
    // An argument that is not logical counts as false.
    return Value::logical(opStat(*h, a[0].isLogical() && a[0].logical()));
  });
  reg.addCallable("STAT_EDIT", [h](Runtime&, Args& a) {
    return Value::logical(statEdit(*h, a[0].isLogical() && a[0].logical()));
  });
  // GETPERIOADA(title, @month, @day): the month starts from the one given
  // (the working month when nil); accepted, both are written back.
  reg.addCallable("GETPERIOADA", [h](Runtime&, Args& a) {
    Date month = a[1].isDate() ? a[1].date() : Date{};
    // Month and day are locals, so a refused dialog leaves the caller's variables as they were.
    Date day;
    const bool accepted = getPerioada(*h, a[0].isText() ? a[0].str() : "", month, day);
    if (accepted) {
      a.setRef(1, Value::date(month));
      a.setRef(2, Value::date(day));
    }
    return Value::logical(accepted);
  });
}

}  // namespace qv::operations
