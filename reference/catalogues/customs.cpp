// The customs tariff over the entity template.
//
// Layer: reference. See catalogues.h.
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/textutil.h"
#include "reference/catalogues/catalogues.h"
#include "reference/entity_parts.h"

namespace qv::reference {

// Defines the customs tariff as an entity and the rule that ties a row's level to its duty.
// Validating a level stores it, then either opens the duty field or sets it to zero and locks it.
// The form's duty field applies the same rule from the stored level when its state is asked for,
// and the printed list blanks the duty of chapters and groups.
std::string checkCustomsLevel(Runtime& rt, const Value& v) {
  // Empty counts as blank, the level of a position, and longer text is cut to one character, so
  // "Gx" is taken as G.
  std::string level = v.str().empty() ? " " : v.str().substr(0, 1);
  if (level != "C" && level != "G" && level != " ") return text::kBadLevel;
  rt.setVar("VAMA_NIVEL", Value::chr(level));
  if (level == " ") {
    setFieldState(rt, "VAMA_VAMA", entity::kEditable);
  } else {
    // Zeroed as well as locked: a duty typed while the row was a position would otherwise stay in
    // the buffer.
    rt.setVar("VAMA_VAMA", Value::num(0, 5, 1));
    setFieldState(rt, "VAMA_VAMA", entity::kLocked);
  }
  return "";
}

entity::EntityRef customsEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "vama";
  d->title = "Taxe vamale";
  // The browse keeps its own title; the pick list takes the catalogue's.
  d->browseTitleOf = [](Runtime&) { return std::string("Taxe vamale"); };
  d->formTitle = "TAXA VAMALA";
  d->formWidth = 74;
  d->formHeight = 9;
  d->noun = "taxa vamala";
  d->keyField = col::VAMAPOZ;
  d->menu = plainMenu();
  entity::BrowseColumn name =
      columnOf("                          Denumire                         ", col::DENUM);
  name.substring = true;
  // The list shows no duty for chapters and groups.
  entity::BrowseColumn duty = columnOf(" Taxa", "");
  duty.data = [](Runtime&, table::Table& t) {
    // Seven blanks, the width of "999.9 %", keep the column even.
    if (!trimBlanks(t.get(t.fieldPos(col::NIVEL)).str()).empty()) return Value::chr("       ");
    return Value::num(t.get(t.fieldPos(col::VAMA)).num(), 5, 1);
  };
  duty.picture = "999.9 %";
  // The layouts, pick list and printed list below refer to these columns by index, so a new one
  // belongs at the end. Index 3 is the raw duty, 4 the computed one.
  d->columns = {columnOf("N", col::NIVEL, 0, "VAMA_FNIVEL"),
                columnOf(" Pozitia  ", col::VAMAPOZ, 1, "", false, "@!"),
                name,
                columnOf(" Taxa", col::VAMA, 0, "", false, "999.9"),
                duty,
                columnOf("     Observatii     ", col::OBS)};
  d->layouts = {{"", {0, 1, 2, 3}}};
  d->pickColumns = {0, 1, 2, 3};
  d->lists = {{"Listare selectiva ", "VAMA", "Taxe vamale", {1, 2, 4, 5}}};
  d->browseKeys = chapterKeys("N", " Pozitia  ", "Ctrl PgUp  - Selectare cuprins tarif vamal",
                              "Ctrl PgDn  - Selectare capitol tarif vamal", true);
  entity::FormField pos = fieldOf("Pozitia:", col::VAMAPOZ, "@!");
  pos.valid = keyValidation("vama", col::VAMAPOZ, text::kEmptyCode, text::kCustomsExists);
  entity::FormField level = fieldOf("Nivel [C,G, ]:", col::NIVEL, "!");
  level.valid = checkCustomsLevel;
  // The level check may change the duty, so that field has to be shown again.
  level.refreshes = {col::VAMA};
  level.help = "VAMA_FNIVEL";
  entity::FormField rate = fieldOf("Taxa:", col::VAMA, "999.9");
  rate.stateOf = [](Runtime& rt, const entity::FormMode& m) {
    // Only an add (A) or edit (E) with a blank level opens the duty; in other modes it stays
    // locked.
    bool open = (m.op == 'A' || m.op == 'E') && trimBlanks(rt.getVar("VAMA_NIVEL").str()).empty();
    return open ? entity::kEditable : entity::kLocked;
  };
  d->fields = {pos, level, fieldOf("Denumire:", col::DENUM), rate,
               fieldOf("Observatii:", col::OBS)};
  // A new position starts in the group of the row the browse stands on.
  d->afterInit = [](Runtime& rt) {
    auto& areas = coreState(rt).areas;
    std::string code;
    // With no table in the area, or at its end, the code stays empty and becomes ten blanks.
    if (table::Table* t = areas.table(areas.areaOf("vama")); t && !t->eof())
      code = t->get(t->fieldPos(col::VAMAPOZ)).str().substr(0, 6);
    code.resize(10, ' ');
    rt.setVar("VAMA_VAMAPOZ", Value::chr(code));
  };
  return d;
}

}  // namespace qv::reference
