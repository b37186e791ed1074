// Units of measure over the entity template.
//
// Layer: reference. See catalogues.h.
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/tables.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "reference/catalogues/catalogues.h"
#include "reference/entity_parts.h"
#include "reference/table_scope.h"

namespace qv::reference {
namespace {

// The UN/ECE code: empty or a key of the definable file u5 (accepted as it
// is where the installation has no such file).
std::string checkUnece(Runtime& rt, const Value& v) {
  if (trimBlanks(v.str()).empty() || slotOf(rt, "u5") <= 0) return "";
  TableScope ts(rt, "u5", 1);
  table::Table* t = ts.table();
  if (!t) return text::kBadCode;
  (void)t->seek(Value::chr(v.str()), table::SeekMode::Exact);
  return t->found() && !t->eof() ? "" : text::kBadCode;
}

}  // namespace

entity::EntityRef unitsEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "um";
  d->title = "Unitati de masura";
  d->formTitle = "UNITATE DE MASURA";
  d->noun = "unitate de masura";
  d->opensIfCatalogued = {"u5", "tfl"};
  d->menu = plainMenu();
  d->formWidth = 48;
  d->formHeight = 8;
  entity::BrowseColumn name = columnOf("           Denumire           ", col::DENUM);
  name.substring = true;
  d->columns = {columnOf("Cod", col::COD, 1),
                columnOf("Cod UN/ECE", col::CODN, 0, "HLP_U5", false, "@!"), name};
  d->pickColumns = {0, 2};
  entity::FormField code = fieldOf("Cod:", col::COD, "@!");
  code.valid = keyValidation("um", col::COD, text::kEmptyCode, text::kUnitExists);
  entity::FormField unece = fieldOf("Cod UN/ECE:", col::CODN, "@!");
  unece.valid = checkUnece;
  unece.help = "HLP_U5";
  d->fields = {code, unece, fieldOf("Denumire:", col::DENUM, "!XXXXXXXXXXXXXXXXXXXXXXXXXXXXX")};
  // The catalogue is searched row by row: its unit has no index.
  entity::DeleteGuard items;
  items.alias = "nomm";
  items.progress = text::kUnitProgress;
  items.message = text::kUnitInItems;
  items.verify = [](Runtime& rt, table::Table& t) {
    std::string unit = rt.getVar("UM_COD").str();
    return entity::padKey(t, col::UM, unit) == t.get(t.fieldPos(col::UM)).str();
  };
  d->guards = {items};
  // The list shows the UN/ECE code under "Num." (a column hidden in the browse).
  entity::BrowseColumn num = columnOf("Num.", col::CODN);
  num.flags = "N";
  d->columns.push_back(num);
  d->lists = {{"Listare selectiva ", "UM", "Unitati de masura", {0, 3, 2}, "", 0, "TOTAL:", 4}};
  return d;
}

}  // namespace qv::reference
