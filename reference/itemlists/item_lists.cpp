// The supplier and customer item lists over the entity template.
//
// Layer: reference. See item_lists.h.
#include "reference/itemlists/item_lists.h"

#include "core/columns/columns.h"
#include "core/textutil.h"
#include "entity/entity_lists.h"
#include "entity/record/lookup.h"
#include "entity/screens.h"
#include "reference/entity_parts.h"
#include "ui/form/suppfields.h"

namespace qv::reference {
namespace {

using entity::FormMode;

// A referenced code and its name, as the list prints them: "code-name"
// (empty when the row names none).
std::string codeAndName(Runtime& rt, table::Table& t, const std::string& field,
                        const std::string& alias, const std::string& nameField) {
  std::string code = rtrimBlanks(t.get(t.fieldPos(field)).str());
  if (code.empty()) return "";
  entity::Found f = entity::lookupAlias(rt, alias, col::COD, 1, nameField, code);
  return code + "-" + (f.found ? rtrimBlanks(f.name.str()) : std::string());
}

// A column whose text wraps in its width (at blanks and dashes), so a long
// name goes on under it instead of over the next column; a blank column
// stands between two of them.
output::Column wrapped(std::string caption, std::size_t width, output::ValueFn value) {
  caption.resize(width, ' ');
  return output::newColumn(std::move(caption), std::move(value), std::nullopt, std::string(" -,;"));
}

}  // namespace

entity::EntityRef itemListEntity(bool customers) {
  auto d = std::make_shared<entity::EntityDef>();
  const std::string firm = customers ? col::CLIE : col::FURN;
  d->alias = customers ? "clie" : "furn";
  d->title = customers ? "Clienti - articole" : "Furnizori - articole";
  d->formTitle = customers ? "CLIENT ARTICOL" : "FURNIZOR DE ARTICOL";
  d->noun = customers ? "client articol" : "furnizor articol";
  // The bar's own title, whatever the catalogue calls the table.
  d->browseTitleOf = [title = d->title](Runtime&) { return title; };
  d->formWidth = 66;
  d->formHeight = 12;
  d->keyField = firm;
  d->opens = {"grm", "nomm", "dict"};
  d->opensIfCatalogued = {"firm"};
  d->menu.view = "Vizualizare ";
  d->menu.edit = "Modificare ";
  d->menu.remove = "Stergere ";
  d->menu.lists = "Listare selectiva ";
  d->menu.back = "Esc-revenire";
  // The system never refused a second row of one firm, group and item.
  d->keyTaken = [](Runtime&, table::Table&, std::uint32_t) { return false; };

  entity::BrowseColumn notes = columnOf("                   Observatii                  ", "");
  notes.data = [](Runtime&, table::Table& t) {
    return Value::chr(t.get(t.fieldPos(col::OBS1)).str().substr(0, 47));
  };
  notes.substring = true;
  d->columns = {columnOf(customers ? "Client " : "Furniz.", firm, 1, "HLP_FIRM"),
                columnOf("Grupa ", col::GRUPA, 2, "HLP_GRM"),
                columnOf("    Articol    ", col::VELTO, 3, "HLP_NOMM"), notes};
  // Over a table with supplementary fields the "Fereastra " entry offers
  // them beside the notes (dropped first when they do not fit); the entry
  // takes room, so the last two captions shorten.
  d->layouts = {{"Observatii", {0, 1, 2, 3}}, {"Campuri suplimentare", {0, 1, 2, 3}, true, {3}}};
  // Without supplementary fields there is nothing to choose: no entry, and
  // the bar's plain title.
  d->layoutsWhen = [](Runtime&, table::Table& t) { return ui::hasSupplementaryFields(t); };
  d->markLayouts = true;
  d->menuFor = entity::shorterWithSupplementary(d->menu);
  d->pickColumns = {0, 1, 2, 3};
  d->lists = {{.caption = "Listare selectiva ", .call = firm + "_PRINT"}};

  // The firm, group and item of a customer row are set only when it is added.
  auto keyState = [customers](const FormMode& m) {
    if (m.op == 'A' || (m.op == 'E' && !customers)) return entity::kEditable;
    return entity::kLocked;
  };
  auto openState = [](const FormMode& m) {
    return m.op == 'A' || m.op == 'E' ? entity::kEditable : entity::kLocked;
  };
  entity::FormField firmField = fieldOf(customers ? "Client:" : "Furnizor:", firm, "@!");
  firmField.state = keyState;
  // The firm may be empty, and another row of it is no obstacle: only its
  // existence is checked, by the related row.
  firmField.valid = [](Runtime&, const Value&) { return std::string(); };
  firmField.note = entity::nameNote("FIRM_INITIALE");
  entity::FormField group = fieldOf("Grupa:", col::GRUPA, "@!");
  group.state = keyState;
  group.note = entity::nameNote("GRM_DENUM");
  entity::FormField item = fieldOf("Articol:", col::VELTO, "@!");
  item.state = keyState;
  item.note = entity::nameNote("NOMM_DENUM");
  item.refreshes = {col::GRUPA};
  // An item fills in its group.
  item.valid = [prefix = firm](Runtime& rt, const Value& v) -> std::string {
    std::string code = v.str();
    if (trimBlanks(code).empty()) return "";
    entity::Found f = entity::lookupAlias(rt, "nomm", col::COD, 1, col::GRUPA, code);
    if (!f.found) return text::kNoItem;
    rt.setVar(prefix + "_GRUPA", f.name);
    entity::RelatedRow g = relatedOf("grm", col::GRUPA, "GRM", text::kNoGroup);
    return entity::captureRelated(rt, g, f.name.str());
  };
  entity::FormField obs1 = fieldOf("Observatii:", col::OBS1);
  obs1.state = openState;
  entity::FormField obs2 = fieldOf("           ", col::OBS2);
  obs2.state = openState;
  d->fields = {firmField, group, item, obs1, obs2};
  d->supplementaryState = openState;

  entity::RelatedRow firmRow = relatedOf("firm", firm, "FIRM", text::kNoFirm);
  firmRow.nameField = col::INITIALE;
  firmRow.nameVar = "FIRM_INITIALE";
  firmRow.ifCatalogued = true;
  entity::RelatedRow itemRow = relatedOf("nomm", col::VELTO, "NOMM", text::kNoItem);
  d->related = {firmRow, relatedOf("grm", col::GRUPA, "GRM", text::kNoGroup), itemRow};
  return d;
}

output::JobSpec itemListJob(Runtime& rt, table::Table& t, bool customers) {
  const std::string firm = customers ? col::CLIE : col::FURN;
  output::JobSpec spec;
  spec.code = firm;
  spec.name = customers ? "Clienti - articole" : "Furnizori - articole";
  spec.header = {spec.name};
  table::Table* tp = &t;
  spec.columns = {wrapped(customers ? "Client" : "Furnizor", 21,
                          [&rt, tp, firm] {
                            return Value::chr(codeAndName(rt, *tp, firm, "firm", col::INITIALE));
                          }),
                  output::blankColumn(1),
                  wrapped("Grupa", 21,
                          [&rt, tp] {
                            return Value::chr(codeAndName(rt, *tp, col::GRUPA, "grm", col::DENUM));
                          }),
                  output::blankColumn(1),
                  wrapped("Articol", 31,
                          [&rt, tp] {
                            return Value::chr(codeAndName(rt, *tp, col::VELTO, "nomm", col::DENUM));
                          }),
                  output::blankColumn(1),
                  // The notes, the first line over the second.
                  wrapped("Observatii", 50, [tp] {
                    return Value::chr(rtrimBlanks(tp->get(tp->fieldPos(col::OBS1)).str()) + "\r\n" +
                                      rtrimBlanks(tp->get(tp->fieldPos(col::OBS2)).str()));
                  })};
  auto rows = std::make_shared<long>(0);
  spec.before = [rows](output::PrintJob&) { *rows = 0; };
  spec.skip = [rows, tp](output::PrintJob&) {
    ++*rows;
    (void)tp->skip(1);
  };
  spec.groups.push_back(entity::countTotal(rows, " TOTAL:", 5));
  return spec;
}

}  // namespace qv::reference
