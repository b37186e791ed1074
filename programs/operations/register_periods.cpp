// Formula bindings of the period dialogs (see register_periods.h).
#include "programs/operations/register_periods.h"

#include <string>

#include "platform/value/date.h"
#include "programs/operations/period_dialogs.h"

namespace qv::operations {

// Makes the period dialogs callable by name. The bindings keep the toolkit's address, so it must
// outlive their use, and results reach the caller through reference arguments.
void registerPeriodFunctions(Runtime& rt, ui::Toolkit& tk) {
  ui::Toolkit* t = &tk;
  Registry& reg = rt.registry();
  reg.addCallable("HLP_L_", [t](Runtime& r, Args& a) {
    return Value::logical(hlpL_(r, *t, a[0].isText() ? a[0].str() : ""));
  });
  reg.addCallable("GETANLUNA", [t](Runtime& r, Args& a) {
    std::string year, month;
    // An argument that is not a date starts the dialog from an empty one.
    Date d = a[3].isDate() ? a[3].date() : Date{};
    bool ok = getAnLuna(r, *t, a[0].str(), year, month, d);
    // The three references are written together, and only on acceptance, so a cancelled dialog
    // changes nothing.
    if (ok) {
      a.setRef(1, Value::chr(year));
      a.setRef(2, Value::chr(month));
      a.setRef(3, Value::date(d));
    }
    return Value::logical(ok);
  });
  reg.addCallable("GETDATA", [t](Runtime&, Args& a) {
    Date d = a[2].isDate() ? a[2].date() : Date{};
    bool ok = getData(*t, a[0].str(), a[1].str(), d);
    if (ok) a.setRef(2, Value::date(d));
    return Value::logical(ok);
  });
}

}  // namespace qv::operations
