// The account functions `cnts` (see stock_accounts.h).
#include "accounting/stock_accounts.h"

#include <algorithm>

#include "accounting/qkald_chart.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/records.h"
#include "core/tables.h"
#include "entity/entity_lists.h"
#include "entity/record/buffer.h"
#include "entity/record/def_builders.h"
#include "entity/record/lookup.h"
#include "entity/record/table_scope.h"
#include "entity/screens.h"
#include "platform/value/text.h"

namespace qv::accounting {
namespace {

using entity::BrowseColumn;
using entity::columnOf;
using entity::FormField;
using entity::FormMode;

// The eight accounts in the order of CNTS_GETCONT's outputs.
constexpr const char* kAccountFields[8] = {col::CONT, col::CONTD, col::CONTV, col::CONTC,
                                           col::GESI, col::GESID, col::GESE,  col::GESED};
// Put before a type code to form the dictionary key, so type "MF" is looked up as "Tip articol
// MF". The trailing blank is part of the key.
constexpr char kTypeRubric[] = "Tip articol ";
constexpr std::size_t kStoreWidth = 4;

constexpr char kNoStore[] = "Gestiune vida !";
constexpr char kStoreMissing[] = "Gestiune INEXISTENTA !";
constexpr char kPairExists[] = "Cont de stoc EXISTENT !";
constexpr char kGroupMissing[] = "Grupa de articole INEXISTENTA !";
constexpr char kTypeMissing[] = "Tip articol INEXISTENT in DICTIONAR !";

// A field the table does not have reads as an empty text, because position 0 means not found.
std::string field(table::Table& t, const char* name) {
  int pos = t.fieldPos(name);
  return pos ? t.get(pos).str() : std::string();
}
// Reads the form's edit buffer, not the table: suffix "GEST" gives the variable CNTS_GEST. A
// variable that is not text reads as empty.
std::string var(Runtime& rt, const char* suffix) {
  Value v = rt.getVar(std::string("CNTS_") + suffix);
  return v.isChar() ? v.str() : std::string();
}

// Whether a live row other than `self` has warehouse `store` and group `group`.
bool pairTaken(table::Table& t, const std::string& store, const std::string& group,
               std::uint32_t self) {
  // Both parts are padded to their field widths, since the loop below compares the key with the
  // full stored fields. Unpadded, "W1" would never equal the stored "W1  ".
  const std::string key =
      entity::padKey(t, col::GEST, store) + entity::padKey(t, col::GRUPA, group);
  // The form or browse may be standing on this same table, so its order and record are noted here
  // and put back before returning. At end of file there is no record to return to, which 0 marks.
  const int order = t.order();
  const std::uint32_t rec = t.eof() ? 0 : t.recNo();
  bool taken = false;
  if (t.orderCount() >= 1 && t.setOrder(1).ok() &&
      t.seek(Value::chr(key), table::SeekMode::Exact).ok() && t.found()) {
    // The seek may land on a deleted row or on the row being edited, neither of which counts. The
    // walk therefore goes on through the equal keys until another live row turns up or the key
    // changes.
    for (; !t.eof() && field(t, col::GEST) + field(t, col::GRUPA) == key; (void)t.skip(1))
      if (!t.deleted() && t.recNo() != self) {
        taken = true;
        break;
      }
  }
  (void)t.setOrder(order);
  if (rec) (void)t.goTo(rec);
  return taken;
}

// The check of the warehouse or the group being typed (the other one from
// the buffer): the pair must be new, but for the row being edited.
std::string pairCheck(Runtime& rt, const std::string& store, const std::string& group) {
  auto& areas = coreState(rt).areas;
  table::Table* t = areas.table(areas.areaOf("cnts"));
  // With the table not open there is nothing to compare with, and the value is accepted.
  if (!t) return "";
  const bool adding = rt.getVar("X_OPER").str() == "A";
  // In an add the table still stands on some existing row, which must count as a possible
  // duplicate, so nothing is excluded. In an edit the current row is excluded, or saving it with
  // its own pair unchanged would be refused.
  const std::uint32_t self = adding || t->eof() ? 0 : t->recNo();
  return pairTaken(*t, store, group, self) ? kPairExists : "";
}

bool accountsCatalogued(Runtime& rt) {
  // The chart of accounts is optional. Callers use this to skip the chart check and the title
  // notes where the table is not catalogued.
  return slotOf(rt, "cont") > 0;
}

// "--> " + the account's title (40 characters) when the chart has it.
std::function<std::string(Runtime&)> accountNote(const std::string& name) {
  // The name is captured by value because the note runs later, while the form is on screen. An
  // empty result covers a blank account, an absent chart and an unknown code alike.
  return [name](Runtime& rt) -> std::string {
    const std::string code = var(rt, name.c_str());
    if (isBlank(code) || !accountsCatalogued(rt)) return "";
    // The typed text is trimmed and then padded again, so that the look-up gets the code at
    // account width however many blanks the buffer holds.
    AccountFound f = vfCont(rt, padAccount(rtrimBlanks(code)));
    if (!f.found) return "";
    return "--> " + rtrimBlanks(f.title.str().substr(0, 40));
  };
}

// The key parts: entered in an add, locked otherwise.
int keyPart(const FormMode& m) {
  return m.op == 'A' ? entity::kEditable : entity::kLocked;
}

// Takes the field by value and returns the changed copy, so calls can be nested inside the field
// list.
FormField placed(FormField f, int row, int col) {
  f.row = row;
  f.col = col;
  return f;
}

// A line of the form that only shows its label.
FormField heading(const char* text, const char* name, int row) {
  FormField f;
  f.label = text;
  f.field = name;
  f.shows = [](Runtime&) { return Value::chr(""); };
  return placed(f, row, 1);
}

// No validity check is set here: an unknown account is accepted and merely shows no title beside
// it. The picture has one "!" for each character of the account width.
FormField accountField(const char* label, const char* name, int row) {
  FormField f = entity::fieldOf(label, name, std::string(kAccountWidth, '!'), entity::editable);
  f.help = "HLP_CONT";
  f.note = accountNote(name);
  return placed(f, row, 3);
}

std::vector<FormField> formFields() {
  FormField store = entity::fieldOf("Gestiunea:   ", col::GEST, "@!");
  store.valid = [](Runtime& rt, const Value& v) -> std::string {
    if (isBlank(v.str())) return kNoStore;
    if (!entity::lookupAlias(rt, "gest", col::COD, 1, col::DENUM, v.str()).found)
      return kStoreMissing;
    // A new row's group is yet to be typed: the pair is checked there.
    const std::string group = var(rt, col::GRUPA);
    // A blank group is also a legitimate key, applying to every item group. It can't be told here
    // from one not typed yet, so that pair is left to the group field's own check.
    return isBlank(group) ? std::string() : pairCheck(rt, v.str(), group);
  };
  store.note = entity::nameNote("GEST_DENUM");
  FormField group = entity::fieldOf("Grupa:       ", col::GRUPA, "@!", keyPart);
  // The group comes from the value being typed and the warehouse from the buffer, the reverse of
  // the warehouse check, so the pair is tested whichever of the two is changed.
  group.valid = [](Runtime& rt, const Value& v) {
    return pairCheck(rt, var(rt, col::GEST), v.str());
  };
  group.note = entity::nameNote("GRM_DENUM");
  FormField type = entity::fieldOf("Tip articol: ", col::TIP, "@!", entity::editable);
  type.valid = [](Runtime& rt, const Value& v) -> std::string {
    // Where VF_DICT is not registered there is no dictionary to ask, and any type passes, a blank
    // one included.
    if (!rt.registry().find("VF_DICT")) return "";
    std::vector<Value> args{Value::chr(kTypeRubric + v.str())};
    // The blank test comes first so that the bare rubric is never looked up as if it were a type.
    if (isBlank(v.str()) || !rt.callFunction("VF_DICT", args).logical()) return kTypeMissing;
    return "";
  };
  type.helpRun = entity::dictionaryHelp(kTypeRubric);
  // Rows count from the top of the form's own area. The gaps at 3 and 9 separate the key part, the
  // financial accounts and the management accounts.
  return {placed(store, 0, 1),
          placed(group, 1, 1),
          placed(type, 2, 1),
          heading("CONTURI in contabilitatea financiara:", "TITLU1", 4),
          accountField("-Intrare/stoc:  ", col::CONT, 5),
          accountField("-Diferente:     ", col::CONTD, 6),
          accountField("-Iesire/venit:  ", col::CONTV, 7),
          accountField("-Descarcare:    ", col::CONTC, 8),
          heading("CONTURI in contabilitatea de gestiune:", "TITLU2", 10),
          accountField("-Intrare/stoc:  ", col::GESI, 11),
          accountField("-Decontare:     ", col::GESID, 12),
          accountField("-Iesire/venit:  ", col::GESE, 13),
          accountField("-Descarcare:    ", col::GESED, 14)};
}

BrowseColumn accountColumn(const char* heading, const char* name) {
  return columnOf(heading, name, 0, "HLP_CONT", false, std::string(kAccountWidth, '!'));
}

// The warehouse's name for a list column ("???" when it has none).
Value storeName(Runtime& rt, table::Table& t) {
  // Looks the warehouse up by code for each row shown, so a row whose warehouse is gone still
  // appears in the list.
  entity::Found f = entity::lookupAlias(rt, "gest", col::COD, 1, col::DENUM, field(t, col::GEST));
  return f.found ? f.name : Value::chr("???");
}

}  // namespace

StockAccounts cntsGetCont(Runtime& rt, const std::string& key, const std::string& group) {
  StockAccounts r;
  // Cut and then padded to exactly four characters: "W1" and "W1  XY" both become "W1  ". The loop
  // compares this with the stored field for equality, so the width has to match.
  std::string store = key.substr(0, std::min(key.size(), kStoreWidth));
  store.resize(kStoreWidth, ' ');
  entity::TableScope scope(rt, "cnts", 1);
  table::Table* t = scope.table();
  // A soft seek is used because the key holds only the warehouse, and the index continues with the
  // group. It stops at the warehouse's first row, or at a later warehouse, which ends the loop at
  // once.
  if (!t || !t->seek(Value::chr(store), table::SeekMode::Soft).ok()) return r;
  for (; !t->eof() && field(*t, col::GEST) == store; (void)t->skip(1)) {
    if (t->deleted()) continue;
    // Trimming turns a blank group into an empty prefix, which matches every group. A stored group
    // longer than the one asked for never matches: "A1" does not apply to "A".
    const std::string prefix = rtrimBlanks(field(*t, col::GRUPA));
    if (group.compare(0, prefix.size(), prefix) != 0) continue;
    // There is no break, since a later row may be more specific and overwrites the whole result.
    // With rows "", "A1" and "B2" and group "A12", the blank row sets MF and 371, "A1" replaces
    // them with MP and 301, and "B2" is skipped.
    r.found = true;
    r.type = field(*t, col::TIP);
    for (std::size_t i = 0; i < r.accounts.size(); ++i)
      r.accounts[i] = field(*t, kAccountFields[i]);
  }
  return r;
}

// Describes the entity as data and callbacks for the template, which supplies the screens and
// operations. The callbacks capture nothing and take the runtime as an argument, so the definition
// can be shared.
entity::EntityRef stockAccountsEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "cnts";
  d->title = "Functii de conturi";
  d->formTitle = "FUNCTIE DE CONTURI";
  // Rows 2 to 20, columns 3 to 75.
  d->formWidth = 73;
  d->formHeight = 19;
  d->formTopOf = [](Runtime&, const entity::FormMode&) { return 2; };
  d->noun = "functie de conturi";
  d->keyField = col::GEST;
  d->nameField = col::TIP;
  d->opens = {"gest", "grm", "dict"};
  // Listed apart from the required tables so that the entity still opens in an installation
  // without the chart of accounts.
  d->opensIfCatalogued = {"cont"};
  // The accounting product's chart is checked first, where it is catalogued.
  d->afterOpen = [](Runtime& rt) { return !accountsCatalogued(rt) || qkaldVer(rt, ""); };
  d->fields = formFields();
  d->related = {entity::relatedOf("gest", col::GEST, col::GEST, kStoreMissing),
                entity::relatedOf("grm", col::GRUPA, "GRM", kGroupMissing)};
  // Tests the whole pair from the buffer, complementing the field checks, which each see one part
  // as it is typed. The caller says which record to leave out.
  d->keyTaken = [](Runtime& rt, table::Table& t, std::uint32_t self) {
    return pairTaken(t, var(rt, col::GEST), var(rt, col::GRUPA), self);
  };
  BrowseColumn type = columnOf("Tip art.", col::TIP);
  type.helpRun = entity::dictionaryHelp(kTypeRubric);
  d->columns = {columnOf("Gest", col::GEST, 1, "HLP_GEST"),
                columnOf("Grupa ", col::GRUPA, 2),
                type,
                accountColumn("Cont intrare", col::CONT),
                accountColumn("Cont diferente", col::CONTD),
                accountColumn("Cont iesire", col::CONTV),
                accountColumn("Cont descarcare", col::CONTC),
                accountColumn("Cont intrare", col::GESI),
                accountColumn("Cont decontare", col::GESID),
                accountColumn("Cont iesire", col::GESE),
                accountColumn("Cont descarcare", col::GESED)};
  // The numbers are positions in the column list above. Both layouts repeat warehouse, group and
  // type (0 to 2), then show 3 to 6 or 7 to 10. Inserting or moving a column means renumbering
  // them here.
  d->layouts = {{"1. Contab.financiara ", {0, 1, 2, 3, 4, 5, 6}},
                {"2. Contab.de gestiune", {0, 1, 2, 7, 8, 9, 10}}};
  d->lists = {{"Listare sel.", "", "", {}, "CNTS_PRINT", 0}};
  d->menu.layouts = "Fereastra ";
  d->menu.view = "Vizualizare";
  d->menu.edit = "Modificare";
  d->menu.add = "Adaugare";
  d->menu.remove = "Stergere";
  d->menu.lists = "Listare sel.";
  d->menu.back = "Revenire";
  return d;
}

bool vfCnts(Runtime& rt, const std::string& key, double* counter) {
  entity::TableScope scope(rt, "cnts", 1);
  table::Table* t = scope.table();
  *counter = 0;
  if (!t || t->orderCount() < 1) return false;
  // Compares only as many characters as the key has, so "W1  A1" accepts any group starting with
  // A1, and a warehouse alone accepts any of its rows.
  auto check = [&] {
    return (field(*t, col::GEST) + field(*t, col::GRUPA)).compare(0, key.size(), key) == 0;
  };
  if (!h_VfCode(rt, Value::chr(key), check, 1)) return false;
  // Reached only when a row was found; the failing paths above leave the scope to its normal
  // ending.
  scope.keep();
  // A table without the update counter still counts as a match, and the counter stays 0.
  if (int pos = t->fieldPos(col::NB_UPD)) *counter = t->get(pos).num();
  return true;
}

bool hlpCnts(Runtime& rt, const entity::EntityDef& def, int top, std::optional<int> left,
             std::optional<int> bottom, bool enter, const std::string& startKey,
             const std::string& group) {
  entity::TableScope scope(rt, "cnts");
  table::Table* t = scope.table();
  if (!t) return false;
  // The positioning callback below may replace the table's filter, so the caller's filter and its
  // text are saved before the list runs.
  const std::function<bool()> filter = t->filter();
  const std::string filterText = t->filterText();
  // A copy is changed, not the shared definition, because the columns and position set below
  // belong to this pick list alone.
  entity::EntityDef list = def;
  list.pickColumnsOf = [](Runtime&, table::Table&, const Value&, int) {
    BrowseColumn name;
    name.heading = "         Denumire gestiune    ";
    name.data = storeName;
    return std::vector<BrowseColumn>{columnOf("Gest", col::GEST, 1), name,
                                     columnOf("Grupa ", col::GRUPA, 2), columnOf("Tip", col::TIP)};
  };
  list.pickPosition = [startKey, group](Runtime&, table::Table& tt, const std::string&) {
    if (!isBlank(startKey)) {
      (void)tt.setOrder(1);
      (void)tt.seek(Value::chr(rtrimBlanks(startKey)), table::SeekMode::Soft);
    } else {
      // The filter turns the usual prefix test round: the row's trimmed group must begin the group
      // asked for. For "ALIMENTE" it keeps "ALIM" and blank groups but drops "ALIMX".
      const int pos = tt.fieldPos(col::GRUPA);
      tt.setFilter(
          [&tt, pos, group] {
            const std::string prefix = rtrimBlanks(tt.get(pos).str());
            return group.compare(0, prefix.size(), prefix) == 0;
          },
          "GRUPA $ \"" + group + "\"");
      // Order 2 is chosen only if the table has it; otherwise the current order stays.
      if (tt.orderCount() >= 2) (void)tt.setOrder(2);
      (void)tt.seek(Value::chr(rtrimBlanks(group)), table::SeekMode::Soft);
    }
    // A seek past the last key would open the list on no row, so it starts at the top instead.
    if (tt.eof()) (void)tt.goTop();
  };
  bool handed = entity::hlpEntity(rt, list, top, left, bottom, enter);
  // Runs whether or not a row was picked. The temporary filter refers to the table by reference
  // and must not outlive this call.
  if (filter)
    t->setFilter(filter, filterText);
  else
    t->clearFilter();
  return handed;
}

output::JobSpec cntsListJob(Runtime& rt, table::Table& t) {
  (void)rt;
  output::JobSpec spec;
  spec.code = "CNTS";
  spec.name = "Functii de conturi";
  spec.header = {spec.name};
  auto text = [&t](const char* name) {
    // The value functions read the current row when a line is printed, not now. They hold a
    // reference to the table, which must therefore stay open until the job has finished.
    return output::ValueFn([&t, name] { return Value::chr(field(t, name)); });
  };
  // Caption lines as wide as the widest and one blank more: the gap after
  // the column.
  auto column = [&](std::vector<std::string> caption, const char* name) {
    std::size_t width = 0;
    // All caption lines of a column get one width, or the headings split over neighbouring columns
    // would not line up. "Conturi in" (10) and "Cont intrare" (12) give 13, leaving three blanks
    // after the first.
    for (const std::string& c : caption) width = std::max(width, c.size() + 1);
    for (std::string& c : caption) c.resize(width, ' ');
    spec.columns.push_back(output::newColumnLines(std::move(caption), {text(name)}));
  };
  column({"", "Gest"}, col::GEST);
  column({"", "Grupa "}, col::GRUPA);
  column({"", "Tip"}, col::TIP);
  // The heading of each accounting split over its four columns.
  column({"Conturi in", "Cont intrare"}, col::CONT);
  column({"contabilitatea", "Cont diferente"}, col::CONTD);
  column({"financiara", "Cont iesire"}, col::CONTV);
  column({"", "Cont descarcare"}, col::CONTC);
  column({"Conturi in", "Cont intrare"}, col::GESI);
  column({"contabilitatea", "Cont decontare"}, col::GESID);
  column({"de gestiune", "Cont iesire"}, col::GESE);
  column({"", "Cont descarcare"}, col::GESED);
  entity::countRowsPrinted(spec, t, " TOTAL:", 5);
  return spec;
}

}  // namespace qv::accounting
