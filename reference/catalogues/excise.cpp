// Excise positions over the entity template.
//
// Layer: reference. See catalogues.h.
#include "reference/catalogues/catalogues.h"
#include "reference/entity_parts.h"

namespace qv::reference {

entity::EntityRef exciseEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "acc";
  d->title = "Accize";
  d->formTitle = "ACCIZA";
  d->noun = "acciza";
  d->keyField = "ACCPOZ";
  d->menu = plainMenu();
  entity::BrowseColumn name =
      columnOf("                          Denumire                          ", "DENUM");
  name.substring = true;
  d->columns = {columnOf("Pozitia", "ACCPOZ", 1, "", false, "@!"), name,
                columnOf("Cota", "ACC", 0, "", false, "###")};
  d->pickColumns = {0, 1, 2};
  d->pickPlain = true;  // HLP_ACC: Enter and Esc only
  d->lists = {{"Listare selectiva ", "ACC", "Accize", {}}};
  entity::FormField pos = fieldOf("Pozitia:", "ACCPOZ", "@!");
  pos.valid = keyValidation("acc", "ACCPOZ", text::kEmptyExcise, text::kExciseExists);
  // The rate is text: the item catalogue reads its value.
  d->fields = {fieldOf("Denumire:", "DENUM"), pos, fieldOf("Cota:", "ACC", "###")};
  return d;
}

}  // namespace qv::reference
