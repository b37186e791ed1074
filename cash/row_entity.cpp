// The cash and bank register as an entity. See row_entity.h.
//
// Layer: cash.
#include "cash/row_entity.h"
#include "core/columns/columns.h"

namespace qv::cash {

// Describes table inc to the entity template: its key, its titles, the tables it opens and the
// extra buffer variables that belong to no field of the table.
const std::vector<std::string> kIncBufferVars = {
    "INC_CURS",     "INC_FL",     "INC_CONTIT",   "INC_DE",    "INC_DEVAL",
    "INC_DEMONEDA", "INC_DECURS", "INC_FTVANEEX", "INC_SUMAR", "INC_SUMAR0",
    "INC_SUMARV",   "INC_SRV0",   "INC_SMONEDA",  "INC_CS",    "CENTD_DENUM"};

// Each call makes a new definition, so a change to one does not reach another.
entity::EntityRef incDefinition() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "inc";
  d->title = "Incasari si plati";
  d->prefix = "INC";
  d->keyField = col::NRJUR;
  d->keyOrder = 1;
  d->nameField = col::NRDOC;
  d->formTitle = "INCASARE";
  d->noun = "incasare/plata";
  d->opens = {"tjur", "tdoc", "dict", "cf", "stat"};
  d->opensIfCatalogued = {"cont", "firm", "loc", "tari", "per", "jud", "fac", "tran", "csch"};
  d->bufferVars = kIncBufferVars;
  return d;
}

}  // namespace qv::cash
