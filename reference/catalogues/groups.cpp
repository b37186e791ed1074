// Item groups over the entity template.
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
#include "ui/toolkit/ui_runtime.h"

namespace qv::reference {
namespace {

// Defines item groups as an entity and guards their deletion from two sides. The guard on nomm
// looks at items through an index and liveRowOfGroup, while accountFunctionsGuard reads cnts from
// top to end. Both compare against the code in GRM_COD, padded for the table being read, and both
// pass over deleted rows. The mark-up columns and fields are optional.
std::string groupCode(Runtime& rt, table::Table& t) {
  return entity::padKey(t, col::GRUPA, rt.getVar("GRM_COD").str());
}

// From the first row of the group in the order by group: a live row of it.
bool liveRowOfGroup(Runtime& rt, table::Table& t) {
  const int pos = t.fieldPos(col::GRUPA);
  const std::string code = groupCode(rt, t);
  // Relies on the table standing on the group's first row in group order, since the first other
  // code ends the loop. Two deleted rows followed by a live one give true; a missing field
  // (position 0) gives false at once.
  for (; pos && !t.eof() && t.get(pos).str() == code; (void)t.skip(1))
    if (!t.deleted()) return true;
  return false;
}

// The account functions, where the catalogue has them, after the items.
std::string accountFunctionsGuard(Runtime& rt, char op) {
  // Other operations pass, and so does a catalogue without cnts.
  if (op != 'D' || slotOf(rt, "cnts") <= 0) return "";
  if (ui::Toolkit* tk = ui::uiOf(rt)) tk->mesHlp(text::kGroupAccountsProgress);
  // Order 0 is enough, as the scan below visits every row until it finds a match.
  TableScope ts(rt, "cnts", 0);
  table::Table* t = ts.table();
  if (!t || !t->fieldPos(col::GRUPA)) return "";
  const int pos = t->fieldPos(col::GRUPA);
  // Padded once for this table's GRUPA field, so the plain comparison in the loop holds.
  const std::string code = groupCode(rt, *t);
  for ((void)t->goTop(); !t->eof(); (void)t->skip(1))
    if (!t->deleted() && t->get(pos).str() == code) return text::kGroupInAccounts;
  return "";
}

}  // namespace

entity::EntityRef groupsEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "grm";
  d->title = "Grupe de articole";
  d->formTitle = "GRUPA DE ARTICOLE";
  d->noun = "grupa de articole";
  d->opens = {"um"};
  d->opensIfCatalogued = {"cont"};
  d->menu = plainMenu();
  d->formWidth = 72;
  d->formHeight = 12;
  // The accounting product's tables are checked first, by name: a program
  // without the accounting access has nothing to check.
  d->afterOpen = [](Runtime& rt) {
    // False comes only from a registered QKALDVER that returns logical false; a result of another
    // type counts as agreement.
    if (!rt.registry().find("QKALDVER")) return true;
    std::vector<Value> none;
    Value ok = rt.callFunction("QKALDVER", none);
    return !ok.isLogical() || ok.logical();
  };
  entity::BrowseColumn ws = columnOf("Adc.ridicata", "ADCG", 0, "", false, "@Z 999.9 %");
  ws.optional = true;
  entity::BrowseColumn rs = columnOf("Adc.amanunt", "ADCD", 0, "", false, "@Z 999.9 %");
  rs.optional = true;
  // The list heads the mark-ups at length (columns the browse leaves out).
  entity::BrowseColumn wsList = ws, rsList = rs;
  // The copies were made after optional was set, so they too depend on the field being present.
  wsList.heading = "Ad.com.ridicata";
  rsList.heading = "Ad.com.amanunt";
  d->columns = {columnOf(" Cod  ", col::COD, 1),
                columnOf("           Denumire           ", col::DENUM),
                columnOf("U.M", col::UM, 0, "HLP_UM"),
                columnOf("Cont venit ", col::CONTV, 0, "HLP_CONT"),
                ws,
                rs,
                wsList,
                rsList};
  // Columns 6 and 7 are left out here and appear only in the printed list.
  d->layouts = {{"", {0, 1, 2, 3, 4, 5}}};
  entity::FormField code = fieldOf("Cod grupa:", col::COD, "@!");
  code.valid = keyValidation("grm", col::COD, text::kEmptyCode, text::kGroupExists);
  entity::FormField unit = fieldOf("Unit.masura:", col::UM, "@!");
  // Refuses only a blank unit; whether the unit exists in um is covered by the relation declared
  // below.
  unit.valid = [](Runtime&, const Value& v) {
    return trimBlanks(v.str()).empty() ? std::string(text::kNoUnit) : std::string();
  };
  unit.note = entity::nameNote("UM_DENUM");
  entity::FormField account = fieldOf("Cont venit:", col::CONTV);
  account.help = "HLP_CONT";
  entity::FormField wsField = fieldOf("Adaos com.cu ridicata:", "ADCG", "999.9");
  wsField.optional = true;
  entity::FormField rsField = fieldOf("Adaos com.cu amanuntul:", "ADCD", "999.9");
  rsField.optional = true;
  d->fields = {code,    fieldOf("Denumire:", col::DENUM, "!XXXXXXXXXXXXXXXXXXXXXXXXXXXXX"),
               unit,    account,
               wsField, rsField};
  d->related = {relatedOf("um", col::UM, col::UM, text::kNoUnit)};
  entity::DeleteGuard items;
  items.alias = "nomm";
  // This must be the order by group, because liveRowOfGroup stops at the first different code.
  items.order = 3;
  items.keyField = col::COD;
  items.verify = liveRowOfGroup;
  items.progress = text::kGroupItemsProgress;
  items.message = text::kGroupInItems;
  d->guards = {items};
  // A returned text refuses the deletion; an empty one lets it continue.
  d->prepare = accountFunctionsGuard;
  d->lists = {
      {"Listare selectiva ", "GRM", "Grupe de articole", {0, 1, 2, 6, 7, 3}, "", 0, " TOTAL:", 4}};
  return d;
}

}  // namespace qv::reference
