// Excise positions over the entity template.
//
// Layer: reference. See catalogues.h.
#include "core/columns/columns.h"
#include "reference/catalogues/catalogues.h"
#include "reference/entity_parts.h"

namespace qv::reference {

entity::EntityRef exciseEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "acc";
  d->title = "Accize";
  d->formTitle = "ACCIZA";
  d->noun = "acciza";
  d->keyField = col::ACCPOZ;
  d->menu = plainMenu();
  d->formWidth = 74;
  d->formHeight = 8;
  entity::BrowseColumn name =
      columnOf("                          Denumire                          ", col::DENUM);
  name.substring = true;
  d->columns = {columnOf("Pozitia", col::ACCPOZ, 1, "", false, "@!"), name,
                columnOf("Cota", col::ACC, 0, "", false, "###")};
  d->pickColumns = {0, 1, 2};
  d->pickPlain = true;  // HLP_ACC: Enter and Esc only
  d->lists = {{"Listare selectiva ", "ACC", "Accize", {}}};
  entity::FormField pos = fieldOf("Pozitia:", col::ACCPOZ, "@!");
  pos.valid = keyValidation("acc", col::ACCPOZ, text::kEmptyExcise, text::kExciseExists);
  // The labels end on one column; the rate is text (the item catalogue
  // reads its value) and stands inside "Cota:     %".
  entity::FormField label = fieldOf("Denumire:", col::DENUM);
  label.row = 0;
  label.col = 1;
  pos.row = 1;
  pos.col = 2;
  entity::FormField rate = fieldOf("Cota:", col::ACC, "###");
  rate.row = 2;
  rate.col = 5;
  rate.note = [](Runtime&) { return std::string("%"); };
  d->fields = {label, pos, rate};
  return d;
}

}  // namespace qv::reference
