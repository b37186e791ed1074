/*
 * Puts a goods row through the common checks in a fixed order, the cheap header comparison first,
 * and calls the importer's own function only when none refuses. The first refusal text is returned
 * at once, so nothing has been made by then.
 */
#include "scripts/packages/goods_row.h"

#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"
#include "scripts/packages/package_values.h"

namespace qv::packages {

std::string goodsRow(Runtime& rt, const RememberedHeader& header,
                     const std::function<std::string(Runtime&)>& make) {
  if (header.verify && headerChanged(rt, header.fields, header.values))
    return "Antet diferit in cadrul documentului " + header.identification(rt) + " !";
  table::Table* lots = rundata::area(rt, "lotm");
  if (!lots) return "Fisierul lotm nu este deschis !";
  std::string why;
  const std::string item = packageCode(rt, *lots, col::CODMAT, col::CODMAT, &why);
  if (!why.empty()) return why;
  // The callback does nothing because only the item's existence matters.
  if (!rundata::lookUp(rt, "nomm", item, [](table::Table&) {}))
    return "Articolul " + trimBlanks(item) + " nu exista in nomenclator !";
  return make(rt);
}

}  // namespace qv::packages
