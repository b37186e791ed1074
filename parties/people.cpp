// Persons, warehouses and sections.
//
// Layer: parties. See people.h.
#include "parties/people.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/params.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "entity/register_entity.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "parties/alias_use.h"
#include "parties/firms.h"
#include "parties/party_forms.h"
#include "parties/place_info.h"
#include "parties/texts.h"
#include "parties/validators.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"
#include "scripts/uitools/forms.h"
#include "ui/browse/browse.h"
#include "ui/form/suppfields.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::parties {
namespace {

using entity::BrowseColumn;
using entity::FormField;
using entity::FormMode;

// The firm whose persons the browse shows ("" = every person).
struct FirmPersons {
  // Holds the firm's COD exactly as read from its row, untrimmed, because afterOpen compares it
  // whole with each person's CODFIRMA.
  std::string code;
};
// One instance lives with the runtime, so the value FIRM_PERSOANE sets is the one the title, the
// form, the name order and the hooks below read while the browse runs.
FirmPersons& firmPersons(Runtime& rt) {
  return rt.ext<FirmPersons>();
}

// The views of the persons and sections exist only over a table with
// supplementary fields.
bool withSupplementaryFields(Runtime&, table::Table& t) {
  return ui::hasSupplementaryFields(t);
}

// The columns a pick list's HLP_COL (of the parameter section `section`)
// names: lower case, no blanks.
std::vector<std::string> pickNames(Runtime& rt, const char* section) {
  // Stays empty when the section has no HLP_COL, which the persons' pick list takes as "show the
  // default columns". With several HLP_COL entries the last one read wins, since each replaces the
  // list.
  std::vector<std::string> named;
  for (const ParamPair& p : xparam_List(rt, section, "HLP_COL"))
    if (p.name == "HLP_COL") named = scripts::helpColumnsOf(p.value);
  return named;
}
// Only `column` goes through h_UCars; `names` must already be in the form pickNames returns. An
// empty list matches nothing, so a caller for whom empty means "no restriction" has to test for
// that first.
bool named(const std::vector<std::string>& names, const std::string& column) {
  return std::find(names.begin(), names.end(), h_UCars(column)) != names.end();
}
// The supplementary columns HLP_COL names, after a pick list's own.
void addNamedSupplementary(std::vector<BrowseColumn>& cols, table::Table& t,
                           const std::vector<std::string>& names) {
  // A column named by both its field and its heading is still added once. The columns come in the
  // order the table gives them, not in the order HLP_COL lists them, and an empty list adds none.
  for (const BrowseColumn& c : entity::supplementaryColumns(t))
    if (named(names, c.field) || named(names, c.heading)) cols.push_back(c);
}

// In the application "S" the persons' pick list keeps the filter typed on
// its firm column from one call to the next.
struct PickFirmFilter {
  // Written when the pick list closes and put back into the firm column when the next one is
  // built; it lasts as long as the runtime.
  std::string text;
};
// The variable is tested for existence before it is read, and its blanks are trimmed so that a
// padded "S  " counts too.
bool keepsFirmFilter(Runtime& rt) {
  return rt.hasVar("H_APPLCODE") && trimBlanks(rt.getVar("H_APPLCODE").str()) == "S";
}
// Must equal the heading of the firm column in personsEntity, blanks included: pickClosed finds
// that column by this text, and a changed heading would stop the filter from being kept.
constexpr char kPickFirm[] = " Firma ";

// For "Persoana" and "Facturi/Iesiri" this gives "Persoana existenta in Facturi/Iesiri", followed
// by the common ending.
std::string abandoned(const char* who, const char* where) {
  return std::string(who) + " existenta in " + where + text::kAbandoned;
}

// The guards every partner kind shares: receipts, invoices and cash
// documents by its typed code.
std::vector<entity::DeleteGuard> documentGuards(char type, const std::string& prefix,
                                                const char* key, const char* who) {
  // Covers receipts (tran) and invoices (fac) only. Each kind appends cashGuard itself, after any
  // guards of its own, so a new kind needs both calls to be fully guarded.
  return {typedGuard("tran", 3, type, prefix, key, col::TIPFURN, col::FURNIZOR, text::kInReceipts,
                     abandoned(who, "Receptii")),
          typedGuard("fac", 3, type, prefix, key, col::TIPBENEF, col::CODBENEF, text::kInInvoices,
                     abandoned(who, "Facturi/Iesiri"))};
}
// Kept apart from documentGuards so that persons and warehouses can put their own tables before it
// in the guard list.
entity::DeleteGuard cashGuard(char type, const std::string& prefix, const char* key,
                              const char* who) {
  return typedGuard("inc", 4, type, prefix, key, col::TIPPART, col::PARTENER, text::kInCash,
                    abandoned(who, "Incasari/plati"));
}

// ---- Persons ----------------------------------------------------------------------

// The firm's telephones as the person form shows them: its locality's
// country prefix, "-", TEL1 and "  fax: " + FAX.
std::string firmPhones(Runtime& rt, const std::string& code) {
  // A blank firm code skips every lookup and leaves a line of 50 blanks.
  std::string s;
  if (!trimBlanks(code).empty()) {
    // The prefix takes two steps: the firm's row gives the locality, then placeOf goes from the
    // locality to its country. With prefix "40", TEL1 "123456" and FAX "123457" the line is
    // "40-123456  fax: 123457", 22 characters, then 28 blanks. Without a prefix it starts with the
    // "-".
    std::string locality = rowText(rt, "firm", col::COD, code, col::LOCALITATE);
    s = trimBlanks(placeOf(rt, locality).countryPrefix) + "-" +
        rtrimBlanks(rowText(rt, "firm", col::COD, code, col::TEL1)) +
        "  fax: " + rtrimBlanks(rowText(rt, "firm", col::COD, code, col::FAX));
  }
  // Pads or cuts to a fixed width, so a shorter line wipes what a longer one left on the form; the
  // end of a long fax number is lost.
  s.resize(50, ' ');
  return s;
}

// Built once, when the entity is made. What depends on the current person or firm therefore sits
// in lambdas that take the runtime at the time of the call, not in the list itself.
std::vector<FormField> personFields() {
  std::vector<FormField> v;
  v.push_back(
      keyField("Marca:", col::MARCA, "!XX!X", "per", 5, text::kPersonExists, text::kEmptyMarca));
  v.push_back(
      fieldOf("Numele si prenumele:", col::NUME, "!XXXXXXXXXXXXXXXXXXXXXXXXXXXXX", requiredInAdd));
  FormField loc = fieldOf("Localitatea:", col::LOCALITATE, "!XXXXXXXXXXXXXXXXXXX", editable);
  // LOCINFO is the line placeField adds below, computed from PER_LOCALITATE, so it has to be
  // redrawn once the locality changes. The name must match the one placeField gives its field.
  loc.refreshes = {"CODPOSTAL", "LOCINFO"};
  loc.valid = [](Runtime& rt, const Value& v) { return localityCheck(rt, "PER", v, true); };
  v.push_back(loc);
  v.push_back(placeField("PER"));
  v.push_back(fieldOf("Adresa:", col::ADR1, "", editable));
  v.push_back(fieldOf("", col::ADR2, "", editable));
  v.push_back(fieldOf("Cod postal", col::CODPOSTAL, "", editable));
  v.push_back(fieldOf("Telefon acasa:", col::TEL, "", editable));
  FormField firm = fieldOf("Firma:", col::CODFIRMA, "@!", editable);
  firm.help = "HLP_FIRM";
  // The firm can be typed only while the browse shows every person. Inside one firm's list
  // afterInit has already filled it in, and a different code would drop the person from that
  // list's filter.
  firm.when = [](Runtime& rt) { return firmPersons(rt).code.empty(); };
  // The telephone line is computed from PER_CODFIRMA, so it would keep showing the former firm's
  // numbers without this.
  firm.refreshes = {"FIRMTEL"};
  firm.note = entity::nameNote("FIRM_INITIALE");
  v.push_back(firm);
  v.push_back(fieldOf("Funct:", col::FUNCTIA, "", editable));
  entity::FormField phones;
  phones.label = "Telefoane firma:";
  phones.field = "FIRMTEL";
  // The line has no variable of its own: it is read from the firm's row whenever the form asks for
  // it, so a change to the firm's numbers needs no copying into the person.
  phones.shows = [](Runtime& rt) {
    return Value::chr(firmPhones(rt, rt.getVar("PER_CODFIRMA").str()));
  };
  v.push_back(phones);
  v.push_back(fieldOf("Telefoane pers.:", col::TELF1, "", editable));
  v.push_back(fieldOf("", col::TELF2, "", editable));
  v.push_back(fieldOf("", col::TELF3, "", editable));
  v.push_back(fieldOf("E-mail:", col::EMAIL, "", editable));
  v.push_back(obsQuestion("PER"));
  return v;
}

// ---- Sections ----------------------------------------------------------------------

bool hasCif(Runtime& rt) {
  // False both when sect has no table in its area and when the table lacks the column (field
  // position 0). The form field and sectionCheck both ask here, so they appear and vanish
  // together.
  table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("sect"));
  return t && t->fieldPos(col::CIF);
}

// Called through formFor for each form, not once at registration like the persons' fields, because
// whether CIF belongs in the form depends on the table open at that moment.
std::vector<FormField> sectionFields(Runtime& rt) {
  std::vector<FormField> v{keyField("Cod:", col::COD, "@!", "sect", 4, text::kSectionExists),
                           fieldOf("Denumire:", col::DENUM, "", requiredInAdd)};
  if (hasCif(rt)) {
    FormField cif = fieldOf("Cod id.fiscala:", col::CIF, "@!", editable);
    // Tidies the code and accepts it: the empty result lets the user move on, and the real check
    // waits for sectionCheck. Blanks inside are dropped and the rest is padded back to the typed
    // length, so "RO 123 " becomes "RO123  ", still 7 characters.
    cif.valid = [](Runtime& r, const Value& x) {
      std::string s;
      for (char c : x.str())
        if (c != ' ') s += c;
      s.resize(x.str().size(), ' ');
      r.setVar("SECT_CIF", Value::chr(s));
      return std::string();
    };
    v.push_back(cif);
  }
  v.push_back(fieldOf("Descriere:", "DESC1", "", editable));
  v.push_back(fieldOf("", "DESC2", "", editable));
  // A ruler of the 50 columns under the description.
  FormField ruler;
  ruler.field = "RIGLA";
  ruler.shows = [](Runtime&) {
    // Five runs of ten digits make 50, the same width at which splitDescription cuts the text, so
    // the digits line up with the columns of both description lines.
    std::string r;
    for (int i = 0; i < 5; ++i) r += "1234567890";
    return Value::chr(r);
  };
  v.push_back(ruler);
  return v;
}

// The section's fiscal identifier: a CNP when it is 13 characters starting
// with a digit, else a fiscal code.
std::string sectionCheck(Runtime& rt, const FormMode& m) {
  // Runs only for the operations 'A' and 'E', and an empty identifier passes. A complaint is put
  // to the user through askCorrect; only if that answers true is the field's name returned,
  // otherwise the entry is accepted as typed.
  if ((m.op != 'A' && m.op != 'E') || !hasCif(rt)) return "";
  std::string v = trimBlanks(rt.getVar("SECT_CIF").str());
  if (v.empty()) return "";
  // Only the length and the first character choose the check. Thirteen digits go to valCnp, while
  // "RO" followed by eleven digits is also 13 long but starts with a letter and goes to valCif.
  std::string why = v.size() == 13 && v[0] >= '0' && v[0] <= '9' ? valCnp(v) : valCif(v).message;
  return !why.empty() && askCorrect(rt, why) ? col::CIF : "";
}

// The table holds one DESCR, the form edits it as two lines of 50. This runs after a row is read
// and after a new one is started; the entity's `prepare` joins the lines again.
void splitDescription(Runtime& rt) {
  std::string d = rt.getVar("SECT_DESCR").str();
  // The fixed length makes both cuts below valid: substr(50) throws on a text shorter than 50.
  // Anything past 100 characters is left out of the two lines.
  d.resize(100, ' ');
  rt.setVar("SECT_DESC1", Value::chr(d.substr(0, 50)));
  rt.setVar("SECT_DESC2", Value::chr(d.substr(50, 50)));
}

// The common body of HLP_PER, HLP_GEST and HLP_SECT. The first argument falls back to 5 when
// absent, the fourth is passed both as a logical and as the value itself, and the fifth decides
// whether the typed prefix ("P-", "G-", "S-") is used at all.
Value pickList(Runtime& rt, const entity::EntityDef& def, Args& a, const char* prefix) {
  return Value::logical(entity::hlpEntity(rt, def, intArg(a, 0).value_or(5), intArg(a, 1),
                                          intArg(a, 2), a[3].logical(),
                                          a[4].logical() ? prefix : "", Value(), a[3]));
}

}  // namespace

// One definition serves both the full browse and the persons of one firm. The difference lies only
// in firmPersons, which the lambdas read at each call, so nothing in the definition may copy that
// code when it is built.
entity::EntityRef personsEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "per";
  d->title = "Persoane";
  // A restricted browse adds the firm's initials, as in "Persoane / ABC", so the user can tell it
  // from the full one.
  d->browseTitleOf = [](Runtime& rt) {
    const std::string code = firmPersons(rt).code;
    if (code.empty()) return std::string("Persoane");
    return "Persoane / " + rtrimBlanks(rowText(rt, "firm", col::COD, code, col::INITIALE));
  };
  d->formTitle = "PERSOANA";
  d->supplementaryState = entity::editable;
  d->supplementaryEditable = partCsupl;
  d->noun = "persoana";
  d->keyField = col::MARCA;
  d->nameField = col::NUME;
  // The firm and locality rows are read directly; tari and jud are reached through placeOf, for
  // the LOCINFO line and the telephone prefix.
  d->opens = {"jud", "loc", "tari", "firm"};
  d->opensIfCatalogued = {"dict"};
  d->fields = personFields();
  // The firm brings its initials into FIRM_INITIALE, which the note beside the firm field shows.
  // The locality names no such variable, as its details come through LOCINFO.
  d->related = {relatedOf("firm", col::CODFIRMA, col::COD, col::INITIALE, "FIRM_INITIALE",
                          "FIRM_NB_UPD", text::kNoFirm),
                relatedOf("loc", col::LOCALITATE, col::DENUM, col::TARA, "", "LOC_NB_UPD",
                          text::kNoLocality)};
  d->guards = documentGuards('P', "PER", "MARCA", "Persoana");
  d->guards.push_back(guardOn("dcm", 0, "PERS", "PER_MARCA", text::kInDocuments,
                              abandoned("Persoana", "Documente")));
  d->guards.push_back(guardOn("reg", 0, col::MARCA, "PER_MARCA", text::kInRegister,
                              abandoned("Persoana", "Registrul de I/E")));
  d->guards.push_back(cashGuard('P', "PER", "MARCA", "Persoana"));
  // The names start without their index; Ins switches it on and off
  // while the browse is not restricted to a firm.
  BrowseColumn nameColumn = columnOf("      Nume si prenume      ", col::NUME, 2, "", true,
                                     "!XXXXXXXXXXXXXXXXXXXXXXXXXX");
  nameColumn.ordered = [](Runtime&) { return false; };
  // The condition keeps the switch to order 2 away from a firm's persons, because afterOpen has
  // put that browse on order 3, the firm's order.
  d->browseKeys = {entity::nameOrderKey(
      {"per", "Nume si prenume", 2, [](Runtime& rt) { return firmPersons(rt).code.empty(); }},
      false)};
  d->columns = {columnOf("Marca", col::MARCA, 1, "", false, "!XX!X"), nameColumn,
                columnOf(" Firma ", col::CODFIRMA, 3, "HLP_FIRM"),
                columnOf("    Localitatea     ", col::LOCALITATE, 4, "HLP_LOC", false,
                         "!XXXXXXXXXXXXXXXXXXX"),
                columnOf("  Functia      ", col::FUNCTIA)};
  // The pick list: number, name (where it starts), the firm and the
  // locality unless HLP_COL of PERSOANE names others, then the
  // supplementary columns it names.
  d->pickColumnsOf = [number = d->columns[0], name = d->columns[1], firm = d->columns[2],
                      place = d->columns[3]](Runtime& rt, table::Table& t, const Value&, int) {
    // The four columns were copied into the lambda when it was made, so d->columns has to be
    // filled before that point, and changing it later does not reach the pick list.
    const std::vector<std::string> names = pickNames(rt, "PERSOANE");
    // A copy, so the wider heading and the missing picture apply to the pick list alone and the
    // browse keeps its own.
    BrowseColumn full = name;
    full.heading = "       Nume si prenume        ";
    full.picture.clear();
    std::vector<BrowseColumn> cols{number, full};
    if (names.empty() || named(names, "firma")) {
      BrowseColumn f = firm;
      // Puts back what pickClosed saved. On the first call the saved text is still empty.
      if (keepsFirmFilter(rt)) f.filter = rt.ext<PickFirmFilter>().text;
      cols.push_back(f);
    }
    if (names.empty() || named(names, "localitatea")) cols.push_back(place);
    addNamedSupplementary(cols, t, names);
    return cols;
  };
  // Counted from 1: the number is column 1 and the name, which is added in every case, is column
  // 2.
  d->pickStartColumn = [](Runtime&, table::Table&) { return 2; };
  d->pickClosed = [](Runtime& rt, ui::Window& w) {
    if (!keepsFirmFilter(rt)) return;
    // The window may have no browse columns, and the firm column may be absent when HLP_COL leaves
    // it out; in both cases the saved filter stays as it was. A filter the user cleared is saved
    // as empty.
    if (auto* cols = ui::browseColumns(w))
      for (const ui::FColumn& c : *cols)
        if (c.heading == kPickFirm) rt.ext<PickFirmFilter>().text = c.filter;
  };
  // The views exist only over a table with supplementary fields; beside
  // them the function goes first, then the locality, the firm and the name.
  d->layouts = {{"Nume, localitate, functia", {0, 1, 2, 3, 4}},
                {"Campuri suplimentare    ", {0, 1, 2, 3, 4}, true, {4, 3, 2, 1}}};
  d->layoutsWhen = withSupplementaryFields;
  d->markLayouts = true;
  d->lists = {{"Simpla  ", "", "", {}, "PER_PRINT", 1}, {"Completa", "", "", {}, "PER_PRINT", 2}};
  d->menu.view = "Vizualizare ";
  d->menu.edit = "Modificare ";
  d->menu.add = "Adaugare ";
  d->menu.remove = "Stergere ";
  d->menu.lists = "Listare selectiva ";
  d->menu.back = "Esc-revenire";
  // Takes the captions set above, so it has to follow them.
  d->menuFor = entity::shorterWithSupplementary(d->menu);
  // Restricted to a firm: its persons, from its first by order 3.
  d->afterOpen = [](Runtime& rt) {
    // An unrestricted browse leaves the filter, order and position alone, and the hook returns
    // true either way.
    const std::string code = firmPersons(rt).code;
    table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("per"));
    if (!code.empty() && t) {
      int pos = t->fieldPos(col::CODFIRMA);
      // The position and the code are captured by value, as the filter goes on being used after
      // this hook returns. The comparison is exact, padding included; the text beside it states
      // the same condition as a formula.
      t->setFilter([t, pos, code] { return t->get(pos).str() == code; },
                   "CODFIRMA == \"" + code + "\"");
      // A table with fewer than three orders keeps its current one: the filter alone still picks
      // the right persons, just in another sequence. Going to the top comes last so that it lands
      // on the first row the filter lets through.
      if (t->orderCount() >= 3) (void)t->setOrder(3);
      (void)t->goTop();
    }
    return true;
  };
  d->afterInit = [](Runtime& rt) {
    // A new person starts with a proposed number from nextCode.
    rt.setVar("PER_MARCA", Value::chr(nextCode(rt, "per", col::MARCA)));
    const std::string code = firmPersons(rt).code;
    if (!code.empty()) {
      rt.setVar("PER_CODFIRMA", Value::chr(code));
      // The firm field is locked here, so nothing the user types would fetch its row. The initials
      // and the update counter are therefore loaded by hand, into the same two variables the
      // related row uses.
      entity::Found f = findRow(rt, "firm", col::COD, col::INITIALE, code);
      rt.setVar("FIRM_INITIALE", f.name);
      rt.setVar("FIRM_NB_UPD", Value::num(f.counter, 3, 0));
    }
    rt.setVar("PER_OBSL", Value::chr("N"));
    rememberLocality(rt, "PER");
  };
  d->afterRead = [](Runtime& rt) {
    rt.setVar("PER_OBSL", Value::chr("N"));
    rememberLocality(rt, "PER");
  };
  return d;
}

// The plainest of the three: fixed fields, no supplementary views, no pick columns of its own and
// no hooks, so everything about it is settled when it is built.
entity::EntityRef storesEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "gest";
  d->title = "Gestiuni";
  d->formTitle = "GESTIUNE";
  d->noun = "gestiune";
  d->fields = {keyField("Cod:", col::COD, "@!", "gest", 4, text::kStoreExists),
               fieldOf("Denumire:", col::DENUM, "", requiredInAdd),
               fieldOf("Descriere:", col::DESCR, "@S58", editable)};
  d->guards = documentGuards('G', "GEST", "COD", "Gestiune");
  // These three tables name a warehouse in a GEST column that holds nothing but warehouses, so the
  // code alone is compared, without the type letter that receipts, invoices and cash documents
  // need.
  d->guards.push_back(guardOn("cnts", 0, col::GEST, "GEST_COD", text::kInAccountFns,
                              abandoned("Gestiune", "Functii de conturi")));
  d->guards.push_back(guardOn("facr", 0, col::GEST, "GEST_COD", text::kInOutLots,
                              abandoned("Gestiune", "Loturi de iesire")));
  d->guards.push_back(guardOn("lotm", 0, col::GEST, "GEST_COD", text::kInLots,
                              abandoned("Gestiune", "Loturi de intrare/stoc")));
  d->guards.push_back(cashGuard('G', "GEST", "COD", "Gestiune"));
  d->columns = {columnOf("Cod ", col::COD, 1),
                columnOf("           Denumire           ", col::DENUM, 0, "", true),
                columnOf("Descriere", col::DESCR, 0, "", true, "@S40")};
  d->lists = {{"Listare selectiva ", "GEST", "Gestiuni", {}, "", 0, " TOTAL:", 4}};
  d->menu.view = "Vizualizare ";
  d->menu.edit = "Modificare ";
  d->menu.add = "Adaugare ";
  d->menu.remove = "Stergere ";
  d->menu.lists = "Listare selectiva ";
  d->menu.back = "Esc-revenire ";
  return d;
}

// Gives formFor where the other two give a ready list of fields, and carries the description
// through two form variables: split by afterRead and afterInit, joined by prepare.
entity::EntityRef sectionsEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "sect";
  d->title = "Sectii";
  d->formTitle = "SECTIE";
  d->formWidth = 73;
  d->supplementaryState = entity::editable;
  d->supplementaryEditable = partCsupl;
  d->noun = "sectie";
  d->opensIfCatalogued = {"dict"};
  d->formFor = [](Runtime& rt, const FormMode&) { return sectionFields(rt); };
  d->formCheck = sectionCheck;
  d->guards = documentGuards('S', "SECT", "COD", "Sectie");
  d->guards.push_back(cashGuard('S', "SECT", "COD", "Sectie"));
  d->columns = {
      columnOf("Cod ", col::COD, 1),
      columnOf("           Denumire           ", col::DENUM, 0, "", true),
      columnOf("                Descriere               ", col::DESCR, 0, "", true, "@S40")};
  d->layouts = {{"Cod, denumire", {0, 1, 2}}, {"Campuri suplimentare", {0, 1, 2}, true, {2}}};
  // Code and name are copied from the columns set above; the description is left out of the pick
  // list. Unlike for persons, HLP_COL can only add supplementary columns here, not remove the
  // basic ones.
  d->pickColumnsOf = [code = d->columns[0], name = d->columns[1]](Runtime& rt, table::Table& t,
                                                                  const Value&, int) {
    std::vector<BrowseColumn> cols{code, name};
    addNamedSupplementary(cols, t, pickNames(rt, "SECTII"));
    return cols;
  };
  d->layoutsWhen = withSupplementaryFields;
  d->markLayouts = true;
  d->lists = {{"Listare sel. ", "SECT", "Sectii", {}, "", 0, " TOTAL:", 4}};
  d->menu.view = "Vizualizare ";
  d->menu.edit = "Modificare ";
  d->menu.add = "Adaugare ";
  d->menu.remove = "Stergere ";
  d->menu.lists = "Listare sel. ";
  d->menu.back = "Esc-revenire";
  d->menuFor = entity::shorterWithSupplementary(d->menu);
  d->afterRead = splitDescription;
  d->afterInit = splitDescription;
  // Undoes splitDescription. A deletion ('D') has no edited text to join, and the empty result
  // lets the operation go on.
  d->prepare = [](Runtime& rt, char op) {
    if (op != 'D') {
      std::string first = rt.getVar("SECT_DESC1").str();
      // Without the padding a short first line would pull the second one forward: "abc" must get
      // 47 blanks so that the second line starts at position 51, where the next split looks for
      // it.
      first.resize(50, ' ');
      rt.setVar("SECT_DESCR", Value::chr(first + rt.getVar("SECT_DESC2").str()));
    }
    return std::string();
  };
  return d;
}

// Takes the person from the PER_ variables, not from the table, so the row must have been read
// into them before the call.
std::string personPlic(Runtime& rt, const std::string& mode) {
  auto buf = [&rt](const char* f) { return rt.getVar(std::string("PER_") + f).str(); };
  Envelope e;
  e.name = buf(col::NUME);
  // Only "firma" picks the firm's address; any other mode gives the person's own. The name on the
  // envelope is the person's in both cases.
  if (mode == "firma") {
    std::string code = buf(col::CODFIRMA);
    if (trimBlanks(code).empty())
      return rtrimBlanks(buf(col::MARCA)) + " - " + rtrimBlanks(buf(col::NUME)) +
             " nu are firma asociata !";
    // Keeps the firm table in use until this branch ends, because the address is read from the row
    // on which the lookup below leaves it.
    AliasUse firms(rt, "firm");
    // A firm table that cannot be had gives an empty result and so ends with the same message as
    // an unknown code.
    entity::Found f = firms.table()
                          ? entity::lookupAlias(rt, "firm", col::COD, 1, col::INITIALE, code)
                          : entity::Found{};
    if (!f.found) return rtrimBlanks(code) + " firma inexistenta !";
    table::Table& t = *firms.table();
    // A column the table lacks reads as an empty text, so the envelope is still made without that
    // part.
    auto fld = [&t](const char* name) {
      int pos = t.fieldPos(name);
      return pos ? t.get(pos).str() : std::string();
    };
    // The first postal line decides for both. If ADRP1 is blank, both lines come from ADRS1 and
    // ADRS2, even when ADRP2 has text, so an envelope does not mix two addresses.
    bool postal = !trimBlanks(fld(col::ADRP1)).empty();
    e.shortName = f.name.str();
    e.postal = fld(col::CODPOSTAL);
    e.locality = fld(col::LOCALITATE);
    e.adr1 = fld(postal ? col::ADRP1 : col::ADRS1);
    e.adr2 = fld(postal ? col::ADRP2 : col::ADRS2);
  } else {
    e.postal = buf(col::CODPOSTAL);
    e.locality = buf(col::LOCALITATE);
    e.adr1 = buf(col::ADR1);
    e.adr2 = buf(col::ADR2);
  }
  // A failed append returns one blank: not empty, so PER_PLIC answers false, yet blank, so it
  // shows no message of its own.
  return appendEnvelope(rt, e) ? "" : " ";
}

// The callables capture the entity references by value, so each shared definition stays alive as
// long as the registry keeps a callable that uses it.
void registerPeople(Registry& reg) {
  entity::EntityRef per = personsEntity(), gest = storesEntity(), sect = sectionsEntity();
  entity::registerEntity(reg, per);
  entity::registerEntity(reg, gest);
  entity::registerEntity(reg, sect);
  // OP_PER(cOp, cArg): no delete; "firm" restricts the browse to the firm
  // FIRM_PERSOANE named.
  reg.addCallable("OP_PER", [per](Runtime& rt, Args& a) {
    // "D" is turned into the empty operation before the template sees it, so a deletion cannot be
    // started from here. The other letters pass unchanged.
    std::string op = a[0].str();
    return Value::logical(entity::opEntity(rt, *per, op == "D" ? "" : op, a[1].str()));
  });
  reg.addCallable("HLP_PER", [per](Runtime& rt, Args& a) { return pickList(rt, *per, a, "P-"); });
  reg.addCallable("HLP_GEST",
                  [gest](Runtime& rt, Args& a) { return pickList(rt, *gest, a, "G-"); });
  reg.addCallable("HLP_SECT",
                  [sect](Runtime& rt, Args& a) { return pickList(rt, *sect, a, "S-"); });
  reg.addCallable("PER_PLIC", [](Runtime& rt, Args& a) {
    std::string why = personPlic(rt, a[0].str());
    // The message needs both a text and a user interface; the logical result is the same without
    // them.
    if (!trimBlanks(why).empty())
      if (ui::Toolkit* tk = ui::uiOf(rt)) tk->mesErr(why, 0);
    return Value::logical(why.empty());
  });
  // The persons browse of the current firm (the firm browse's "Persoane").
  reg.addCallable("FIRM_PERSOANE", [per](Runtime& rt, Args&) {
    table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("firm"));
    // Without a current firm row there is no code to restrict by, and persons can be shown only if
    // the catalogue lists their table.
    if (!t || t->eof() || !catalogued(rt, "per")) return Value::logical(false);
    std::string code = t->get(t->fieldPos(col::COD)).str();
    // The former code is kept because this call can be nested: a firm browse opened from within
    // one firm's persons may lead here again, and the outer browse must find its own firm when the
    // inner one closes.
    std::string outer = firmPersons(rt).code;
    firmPersons(rt).code = code;
    (void)entity::opEntity(rt, *per, "firm", "");
    firmPersons(rt).code = outer;
    return Value::logical(true);
  });
}

}  // namespace qv::parties
