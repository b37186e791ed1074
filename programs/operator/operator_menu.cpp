// The operator edition's main menu (see operator_menu.h).
#include "programs/operator/operator_menu.h"

#include "core/by_name.h"

namespace qv::operator_edition {

// Builds the menu as data: pads first, then rows that name their pad by its text, so the two
// spellings must agree.
operations::MenuPlan operatorMenu(Runtime& rt) {
  operations::MenuPlan plan;
  plan.pads = {{"Cataloage", 20}, {"Iesiri", 16}, {"Terminare", 0, true}};
  // The row's action captures this pointer and runs after the function has returned, so the
  // runtime must outlive the plan.
  Runtime* r = &rt;
  plan.rows = {
      {"Cataloage", "Nomenclator articole", 0, "OP_NOMM", {}, "V", "", "nomm"},
      {"Cataloage", "Grupe de articole   ", 0, "OP_GRM", {}, "V", "", "grm"},
      {"Cataloage", "Cursuri de schimb   ", 0, "OP_CSCH", {}, "V", "", "csch"},
      {"Iesiri", "Facturi/Iesiri  ", 0, "OP_FAC", {}, "V", "", "fac"},
      {"Iesiri", "Loturi de iesire", 0, "OP_FACR",
       [r] {
         callByName(*r, "OP_FACR", {Value::chr(""), Value::chr("")});
       },
       "V", "", "facr"},
  };
  return plan;
}

}  // namespace qv::operator_edition
