// The firm table over the entity template.
//
// Layer: parties. See firms.h.
#include "parties/firms.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/params.h"
#include "entity/record/buffer.h"
#include "entity/register_entity.h"
#include "entity/screens.h"
#include "parties/alias_use.h"
#include "parties/partner_checks.h"
#include "parties/party_forms.h"
#include "parties/place_info.h"
#include "parties/texts.h"
#include "parties/validators.h"
#include "parties/vatstatus/firm_check.h"
#include "platform/formula/registry.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/optools/menu.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::parties {
namespace {

using entity::BrowseColumn;
using entity::FormField;
using entity::FormMode;

// Padded to 12 characters because the currency typed is appended directly: the key looked up is
// "Moneda", six blanks, then the value. Trimming it would change the key.
constexpr char kMoneyRubric[] = "Moneda      ";

// These are positions in the list columns() returns, and the layouts and pick columns below use
// them as indexes. A column added or moved there must be added or moved here in the same place.
enum Col { kCod, kName, kTip, kLocality, kFiscal, kRegister, kContDb, kContCr, kBank, kAccount };

// The number after the field is the table order that sorts by it: 1 code, 2 name, 3 locality, 4
// fiscal code, and 0 or nothing for none. Order 4 is the one fiscalCodeOrder examines before the
// layouts are offered.
std::vector<BrowseColumn> columns() {
  // The names start in their index when ORDINE_DENUM says so; Ins switches.
  BrowseColumn name = columnOf("           Initiale           ", col::INITIALE, 2, "", true);
  name.ordered = [](Runtime& rt) { return xparam_Gdanu(rt, "FIRME", "ORDINE_DENUM", "NU"); };
  return {columnOf("  Cod  ", col::COD, 1),
          name,
          columnOf("   Tip    ", col::TIP, 0, "", true),
          columnOf("     Localitate     ", col::LOCALITATE, 3, "HLP_LOC", false,
                   "!XXXXXXXXXXXXXXXXXXX"),
          columnOf("   Cod fiscal  ", col::COD1, 4),
          columnOf("  Nr.Reg.Com.  ", col::COD2),
          columnOf("Cont creanta", col::CONTDB, 0, "HLP_CONT"),
          columnOf("Cont datorie", col::CONTCR, 0, "HLP_CONT"),
          columnOf("               Banca               ", col::BANCA),
          columnOf("            Cont             ", col::CONT)};
}

// Reads the form's variable, such as "FIRM_COD1" for COD1, and so the value being edited rather
// than the one stored in the table.
std::string buf(Runtime& rt, const char* field) {
  return rt.getVar(std::string("FIRM_") + field).str();
}

// The form's mode: "F" unless the argument names another.
char modeOf(const FormMode& m) {
  return m.arg == "O" || m.arg == "B" ? m.arg[0] : 'F';
}

// Editable in an edit of mode F and in an add; locked otherwise.
int mainState(const FormMode& m) {
  if (m.op == 'A') return entity::kEditable;
  return m.op == 'E' && modeOf(m) == 'F' ? entity::kEditable : entity::kLocked;
}
// A required field is demanded only in an add; an edit of mode F may leave it as it is or empty
// it.
int requiredState(const FormMode& m) {
  return m.op == 'A' ? entity::kRequired : mainState(m);
}
// Does not look at the mode, because only the fields of mode "B" use it; mainState would lock them
// in an edit of that mode.
int bankState(const FormMode& m) {
  return m.op == 'E' || m.op == 'A' ? entity::kEditable : entity::kLocked;
}

// The IBAN warning: shown for 2 seconds, the value accepted.
std::string ibanWarning(Runtime& rt, const Value& v) {
  std::string s = trimBlanks(v.str());
  // Only a value that begins with a letter is taken for an IBAN. An account number beginning with
  // a digit, or an empty field, passes without a check or a warning.
  if (!s.empty() && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) {
    std::string why = verifyIban(s);
    if (!why.empty()) warn(rt, why + " !");
  }
  // The empty text accepts the value. A validator that returns a message refuses it, so the
  // warning above must not be returned.
  return "";
}

// The state function is a parameter because the same field serves the main form, with mainState,
// and the bank form, with bankState.
FormField ibanField(const char* label, const std::string& name, int (*state)(const FormMode&)) {
  FormField f = fieldOf(label, name.c_str(), "@!", state);
  f.valid = ibanWarning;
  return f;
}

FormField currencyField(const char* label, const std::string& name) {
  FormField f = fieldOf(label, name.c_str(), "@!", bankState);
  f.valid = [](Runtime& rt, const Value& v) -> std::string {
    // The currency may stay empty, and any currency is accepted where VF_DICT is not registered.
    // The look-up by name must come first, as the call below relies on the function being there.
    if (trimBlanks(v.str()).empty() || !rt.registry().find("VF_DICT")) return "";
    std::vector<Value> args{Value::chr(kMoneyRubric + v.str())};
    return rt.callFunction("VF_DICT", args).logical() ? "" : text::kNoCurrency;
  };
  return f;
}

FormField besideOf(FormField f) {
  f.sameRow = true;
  return f;
}

// The order of the list is the order of the form. besideOf puts a field on the row of the one
// before it, so moving a field can change which row its neighbour joins. The test of the account
// fields also counts on it: five Enter keys lead from "Initiale:" to "Cont creanta:".
std::vector<FormField> mainFields() {
  std::vector<FormField> v;
  FormField cod = keyField("Cod:", col::COD, "@!", "firm", 7, text::kFirmExists);
  v.push_back(cod);
  v.push_back(fieldOf("Initiale:", col::INITIALE, "@!", requiredState));
  FormField tip = fieldOf("Tip:", col::TIP, "@!", mainState);
  tip.valid = [](Runtime& rt, const Value& v) -> std::string {
    // With simple invoicing the type must contain "C" somewhere, not necessarily first; otherwise
    // any type is accepted.
    return simpleInvoicing(rt) && v.str().find('C') == std::string::npos ? text::kCustomerType : "";
  };
  v.push_back(tip);
  v.push_back(fieldOf("Denumire lunga:", col::DENUM, "", mainState));
  FormField cif = fieldOf("CIF/CNP/NIF/0:", col::COD1, "@!", requiredState);
  cif.valid = [](Runtime& rt, const Value& v) -> std::string {
    std::string s;
    // Blanks are taken out wherever they stand and put back at the end, so the width stays the
    // same: "RO 123 " becomes "RO123  ".
    for (char c : v.str())
      if (c != ' ') s += c;
    s.resize(v.str().size(), ' ');
    // The validator gets its value as const, so the cleaned code reaches the form through its
    // variable.
    rt.setVar("FIRM_COD1", Value::chr(s));
    table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("firm"));
    // In an edit the firm's own record is left out of the search, or each firm would be reported
    // as a duplicate of itself. 0 leaves out no record, since records count from 1.
    std::uint32_t self = rt.getVar("X_OPER").str() == "A" || !t || t->eof() ? 0 : t->recNo();
    std::string other = fiscalCodeTakenBy(rt, s, self);
    // A code already in use is only a warning that names the other firm's code; the value is
    // accepted all the same.
    if (!other.empty()) warn(rt, text::kFiscalTaken + rtrimBlanks(other) + " !");
    return "";
  };
  v.push_back(cif);
  v.push_back(besideOf(fieldOf("Nr.Reg.Com.:", col::COD2, "@!", mainState)));
  FormField db = fieldOf("Cont creanta:", col::CONTDB, "", mainState);
  db.help = "HLP_CONT";
  v.push_back(db);
  FormField cr = besideOf(fieldOf("Cont datorie:", col::CONTCR, "", mainState));
  cr.help = "HLP_CONT";
  v.push_back(cr);
  FormField loc = fieldOf("Localitatea:", col::LOCALITATE, "!XXXXXXXXXXXXXXXXXXX", requiredState);
  // These two fields are shown again after the locality changes, so that they do not keep what
  // belonged to the previous one.
  loc.refreshes = {"CODPOSTAL", "LOCINFO"};
  loc.valid = [](Runtime& rt, const Value& v) { return localityCheck(rt, "FIRM", v, false); };
  v.push_back(loc);
  v.push_back(placeField("FIRM"));
  v.push_back(fieldOf("Adresa sediu:", col::ADRS1, "", mainState));
  v.push_back(fieldOf("", col::ADRS2, "", mainState));
  v.push_back(fieldOf("Adresa postala:", col::ADRP1, "", mainState));
  v.push_back(fieldOf("", col::ADRP2, "", mainState));
  v.push_back(besideOf(fieldOf("Cod postal:", col::CODPOSTAL, "", mainState)));
  v.push_back(fieldOf("Tel.:", col::TEL1, "", mainState));
  v.push_back(besideOf(fieldOf("sau", col::TEL2, "", mainState)));
  v.push_back(besideOf(fieldOf("Fax:", col::FAX, "", mainState)));
  v.push_back(fieldOf("E-mail:", col::TELEX, "", mainState));
  v.push_back(fieldOf("Web:", col::WEB, "", mainState));
  v.push_back(fieldOf("Banca:", col::BANCA, "", mainState));
  v.push_back(ibanField("Cont:", col::CONT, mainState));
  return v;
}

// Mode "B": one line of fields per account group the table has.
std::vector<FormField> bankFields(Runtime& rt) {
  std::vector<FormField> v{fieldOf("Cod:", col::COD, "@!", locked),
                           fieldOf("Initiale:", col::INITIALE, "@!", locked)};
  table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("firm"));
  for (int g = 1; g <= 4; ++g) {
    // The first group has no digit in its names: BANCA, then BANCA2, BANCA3 and BANCA4.
    std::string n = g == 1 ? "" : std::to_string(g);
    // A group lacking its bank, account or currency column is left out, while the others keep
    // their own numbers. With no open table nothing can be tested, and all four groups are
    // offered.
    if (t && (!t->fieldPos("BANCA" + n) || !t->fieldPos("CONT" + n) || !t->fieldPos("MONEDA" + n)))
      continue;
    std::string num = std::to_string(g) + ".";
    v.push_back(fieldOf((num + "Banca:").c_str(), ("BANCA" + n).c_str(), "", bankState));
    v.push_back(ibanField("   Cont:", "CONT" + n, bankState));
    v.push_back(currencyField("   Moneda:", "MONEDA" + n));
    // The VAT account is optional within a group: its absence drops this one field and not the
    // whole line.
    if (!t || t->fieldPos("CTVA" + n))
      v.push_back(ibanField("   Cont TVA:", "CTVA" + n, bankState));
  }
  return v;
}

std::vector<FormField> obsFields() {
  return {fieldOf("Cod:", col::COD, "@!", locked),
          fieldOf("Initiale:", col::INITIALE, "@!", locked), obsQuestion("FIRM")};
}

// The check after the form: the fiscal identifier against the locality's
// country, with the offer to correct it.
std::string formCheck(Runtime& rt, const FormMode& m) {
  if (m.op != 'A' && m.op != 'E') return "";
  if (modeOf(m) != 'F') return "";
  std::string locality = buf(rt, col::LOCALITATE);
  CifCheck c = valCifCif(rt, buf(rt, col::COD1), locality);
  // The field's name sends the user back to it. If the offer to correct is declined, the form goes
  // on with the identifier as typed, and the locality warning below can still appear.
  if (!c.ok() && askCorrect(rt, c.message)) return col::COD1;
  if (trimBlanks(locality).empty()) warn(rt, text::kNoLocalityFilled);
  return "";
}

// Fills with blanks up to n characters, but also cuts a longer text to n.
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// Whether the table has a further account group (bank, account, currency).
bool furtherAccounts(Runtime& rt) {
  table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("firm"));
  if (!t) return false;
  // The first group does not count, as the main form already shows it. One complete further group
  // is enough, and it makes the view "Conturi la banci" available.
  for (const char* g : {"2", "3", "4"})
    if (t->fieldPos(std::string(col::BANCA) + g) && t->fieldPos(std::string(col::CONT) + g) &&
        t->fieldPos(std::string(col::MONEDA) + g))
      return true;
  return false;
}

}  // namespace

bool fiscalCodeOrder(table::Table& t) {
  std::string key = upperAscii(trimBlanks(t.indexKey(4)));
  if (key.compare(0, 4, "COD1") != 0) return false;
  if (key.size() == 4) return true;
  // The character after "COD1" must not continue a field name. "COD1" and "COD1+COD" are accepted,
  // while "COD10" and "COD1_X" are other fields. An expression such as "UPPER(COD1)" is refused,
  // since the key has to begin with the field.
  char c = key[4];
  return !((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
}

// Finds a firm by fiscal code, through the index when order 4 is on COD1 and otherwise by reading
// the whole table. Without a firm table the answer is an empty "not found".
entity::Found vfFirc(Runtime& rt, const std::string& fiscal) {
  AliasUse use(rt, "firm");
  table::Table* t = use.table();
  if (!t) return {};
  if (fiscalCodeOrder(*t))
    return entity::lookupAlias(rt, "firm", col::COD1, 4, col::INITIALE, fiscal);
  entity::Found f;
  int cif = t->fieldPos(col::COD1), name = t->fieldPos(col::INITIALE),
      upd = t->fieldPos(col::NB_UPD);
  // Position and order are noted because the scan changes both. 0 stands for a table that was at
  // its end.
  std::uint32_t keep = t->eof() ? 0 : t->recNo();
  int order = t->order();
  (void)t->setOrder(0);
  for ((void)t->goTop(); !t->eof() && !f.found; (void)t->skip(1)) {
    // Compares only as many characters as were given, so "RO12" also finds "RO123". Trailing
    // blanks in the argument count and make the match stricter.
    if (t->deleted() || t->get(cif).str().compare(0, fiscal.size(), fiscal) != 0) continue;
    f.found = true;
    f.record = t->recNo();
    f.name = t->get(name);
    f.counter = upd ? t->get(upd).num() : 0;
  }
  (void)t->setOrder(order);
  // The loop's skip runs once more after a match, so the table has already moved on and must be
  // brought back to the record found. Without a match the caller's record is restored and the name
  // is 30 blanks.
  if (f.found)
    (void)t->goTo(f.record);
  else {
    (void)t->goTo(keep);
    f.name = Value::chr(std::string(30, ' '));
  }
  return f;
}

// Returns the code of another firm with the same fiscal identifier, or an empty text. It compares
// whole trimmed values, unlike vfFirc, which accepts a beginning.
std::string fiscalCodeTakenBy(Runtime& rt, const std::string& fiscal, std::uint32_t self) {
  std::string v = trimBlanks(fiscal);
  // Empty and "0" stand for a firm without an identifier; many firms may share them, so they are
  // never duplicates.
  if (v.empty() || v == "0") return "";
  // The search keeps the caller's record; a firm table that cannot be opened
  // skips the warning.
  AliasUse use(rt, "firm");
  table::Table* t = use.table();
  if (!t) return "";
  // The same identifier may be stored with or without its "RO". "RO123" is searched also as "123",
  // and "123" also as "RO123"; a code such as "DE5" is searched only as it is.
  std::vector<std::string> wanted{v};
  if (v.compare(0, 2, "RO") == 0) wanted.push_back(v.substr(2));
  if (v[0] >= '0' && v[0] <= '9') wanted.push_back("RO" + v);
  int cif = t->fieldPos(col::COD1), cod = t->fieldPos(col::COD);
  if (!cif || !cod) return "";
  // The form being edited stands on this table, so record and order are put back after the scan
  // whether or not there was a hit.
  std::uint32_t keep = t->eof() ? 0 : t->recNo();
  int order = t->order();
  std::string hit;
  (void)t->setOrder(0);
  for ((void)t->goTop(); !t->eof() && hit.empty(); (void)t->skip(1)) {
    if (t->deleted() || t->recNo() == self) continue;
    std::string own = trimBlanks(t->get(cif).str());
    for (const std::string& w : wanted)
      if (own == w) hit = t->get(cod).str();
  }
  (void)t->setOrder(order);
  (void)t->goTo(keep);
  return hit;
}

bool partCsupl(Runtime& rt) {
  // A variable that is not defined, or holds something other than a logical, counts as false.
  if (!rt.hasVar("H_CAMPSUPL")) return false;
  Value v = rt.getVar("H_CAMPSUPL");
  return v.isLogical() && v.logical();
}

bool simpleInvoicing(Runtime& rt) {
  // Outside application "M", or where X_FSIMPL is not registered, the answer is false and nothing
  // is called.
  if (rt.getVar("H_APPLCODE").str() != "M" || !rt.registry().find("X_FSIMPL")) return false;
  std::vector<Value> none;
  Value v = rt.callFunction("X_FSIMPL", none);
  return v.isLogical() && v.logical();
}

// The firm the table stands on (from its menu or a user command alike).
bool firmPlic(Runtime& rt) {
  table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("firm"));
  if (!t || t->eof()) return false;
  auto field = [t](const char* name) {
    const int pos = t->fieldPos(name);
    // A column the table lacks gives an empty text on the envelope instead of a failed read.
    return pos ? t->get(pos).str() : std::string();
  };
  // The first postal line decides for both lines, so the two addresses are never mixed. If it is
  // blank, the head office address is used even when the second postal line is filled.
  const bool postal = !trimBlanks(field(col::ADRP1)).empty();
  return appendEnvelope(
      rt, {"", field(col::INITIALE), field(col::CODPOSTAL), field(col::LOCALITATE),
           field(postal ? col::ADRP1 : col::ADRS1), field(postal ? col::ADRP2 : col::ADRS2)});
}

// Builds the definition that drives the firm's forms, lists and menus in the entity template. The
// functions stored in it look up the table when they run, so the definition can be built before
// any table is open.
entity::EntityRef firmsEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "firm";
  d->title = "Firme";
  d->formTitle = "FIRMA";
  d->noun = "firma";
  d->nameField = col::INITIALE;
  d->opens = {"jud", "loc", "tari"};
  // Unlike the aliases above, these are opened only where the catalogue lists them.
  d->opensIfCatalogued = {"cont", "dict"};
  // The accounting product's chart, where the catalogue lists it, after its
  // check (by name: a program without the accounting access has none).
  d->afterOpen = [](Runtime& rt) {
    // With no chart in the catalogue, or no check registered, there is nothing to verify and
    // opening goes on.
    if (slotOf(rt, "cont") <= 0 || !rt.registry().find("QKALDVER")) return true;
    std::vector<Value> none;
    Value ok = rt.callFunction("QKALDVER", none);
    // Only a logical false stops the opening; an answer of any other type is taken as agreement.
    return !ok.isLogical() || ok.logical();
  };
  d->fields = mainFields();
  // The bank form depends on the columns of the open table, so it is built at each call; the main
  // fields above are fixed.
  d->formFor = [](Runtime& rt, const FormMode& m) {
    char mode = modeOf(m);
    return mode == 'B' ? bankFields(rt) : mode == 'O' ? obsFields() : mainFields();
  };
  d->formCheck = formCheck;
  d->viewOther = [](Runtime& rt, const std::string& arg) {
    // False leaves other modes to the form. "W" is answered with true even when the address is
    // refused, so no form opens after the beep.
    if (arg != "W") return false;
    table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("firm"));
    int pos = t && !t->eof() ? t->fieldPos(col::WEB) : 0;
    std::string web = pos ? trimBlanks(t->get(pos).str()) : "";
    if (plainWebAddress(web)) {
      (void)scripts::xWwwRund(rt, web);
    } else if (ui::Toolkit* tk = ui::uiOf(rt)) {
      tk->beepErr();
    }
    return true;
  };
  entity::RelatedRow locality;
  locality.alias = "loc";
  locality.keyField = col::LOCALITATE;
  locality.field = col::DENUM;
  locality.nameField = col::TARA;
  locality.counterVar = "LOC_NB_UPD";
  locality.missing = text::kNoLocality;
  d->related = {locality};
  const std::string abandoned = text::kAbandoned;
  // Where a type column stands beside the partner's code, the guard also compares the type with
  // 'F', as a code alone could belong to another kind of partner. Tables with a column just for
  // the firm are searched by code only.
  d->guards = {typedGuard("tran", 3, 'F', "FIRM", "COD", col::TIPFURN, col::FURNIZOR,
                          text::kInReceipts, "Firma existenta in Receptii" + abandoned),
               typedGuard("fac", 3, 'F', "FIRM", "COD", col::TIPBENEF, col::CODBENEF,
                          text::kInInvoices, "Firma existenta in Facturi/Iesiri" + abandoned),
               guardOn("per", 3, col::CODFIRMA, "FIRM_COD", text::kInPersons,
                       "Firma existenta in Persoane" + abandoned),
               guardOn("dcm", 0, "FIRMA", "FIRM_COD", text::kInDocuments,
                       "Firma existenta in Documente" + abandoned),
               guardOn("reg", 0, "FIRMA", "FIRM_COD", text::kInRegister,
                       "Firma existenta in Registrul de I/E" + abandoned),
               typedGuard("inc", 4, 'F', "FIRM", "COD", col::TIPPART, col::PARTENER, text::kInCash,
                          "Firma existenta in Incasari/plati" + abandoned)};
  d->columns = columns();
  d->layouts = {{"Cod", {kCod, kName, kTip, kLocality}},
                {"Cod fiscal", {kFiscal, kName, kCod, kLocality}},
                {"Coduri", {kCod, kTip, kFiscal, kRegister, kContDb, kContCr}},
                {"Campuri suplimentare", {kCod, kName, kFiscal, kLocality, kTip}, true}};
  // The views exist over the fiscal-code order only; without it, the first.
  d->layoutsWhen = [](Runtime&, table::Table& t) { return fiscalCodeOrder(t); };
  d->markLayouts = true;
  d->pickColumns = {kCod, kName, kFiscal, kLocality};
  // Called from a form field, the list edits the chosen firm's observations.
  const entity::EntityDef* self = d.get();
  d->pickFieldKeys = {{key::alt('N'), "Alt N      - Modificare firma -observatii",
                       [self](Runtime& rt, ui::Window& w) {
                         const std::uint32_t rec = ui::browseInfo(w).record;
                         table::Table* t = entity::entityTable(rt, *self);
                         // The edit works on the table's current record, so the table is first
                         // moved to the row under the cursor. With no row or no table the key
                         // reports that it did nothing.
                         if (!rec || !t || !t->goTo(rec).ok()) return false;
                         (void)entity::opEntity(rt, *self, "E", "O");
                         // The edit may have changed what the row shows, so the list is redrawn at
                         // the same record.
                         ui::hfRefrPos(*ui::uiOf(rt), w, rec);
                         return true;
                       }}};
  d->browseKeys = {firmCheckKey(), entity::nameOrderKey({"firm", "Initiale", 2, {}}, true)};
  d->lists = {{"Simpla  ", "", "", {}, "FIRM_PRINT", 1},
              {"Completa", "", "", {}, "FIRM_PRINT", 2},
              {"Export in Excel", "", "", {}, "X_XLS", 0}};
  // The letters are those modeOf knows, except "W", which viewOther handles; the edit modes have
  // no "W", as there is nothing to edit there.
  d->viewModes = {{"Vizualizare Firma     ", "F", {}},
                  {"Vizualizare Observatii", "O", {}},
                  {"Conturi la banci", "B", furtherAccounts},
                  {"Pagina web            ", "W", {}}};
  d->editModes = {{"Modificare Firma     ", "F", {}},
                  {"Modificare Observatii", "O", {}},
                  {"Conturi la banci", "B", {}}};
  // "VFIRM" checks the form only while the supplementary fields are edited.
  d->hookWhen = partCsupl;
  // The supplementary fields follow the main fields: editable in an add
  // and in an edit of mode F, and only while PART_CSUPL allows it.
  d->supplementaryState = mainState;
  d->supplementaryEditable = partCsupl;
  d->menu.view = "Vizual.";
  d->menu.edit = "Modif.";
  d->menu.lists = "Lista sel.";
  d->menu.back = "Esc-revenire";
  d->extraMenu = {{"Persoane", "FIRM_PERSOANE", {}, true}};
  d->afterRead = [](Runtime& rt) { rememberLocality(rt, "FIRM"); };
  d->afterInit = [](Runtime& rt) {
    rememberLocality(rt, "FIRM");
    // A new firm starts with the next code proposed.
    rt.setVar("FIRM_COD", Value::chr(nextCode(rt, "firm", col::COD)));
    // The type is preset to "C" and nine blanks, so that a new firm already meets the check on
    // "Tip:".
    if (simpleInvoicing(rt)) rt.setVar("FIRM_TIP", Value::chr(padded("C", 10)));
  };
  // A copied firm loses the source's head office address and observations. Nothing else is cleared
  // here, so the postal address and accounts stay as copied.
  d->adjustCopy = [](Runtime& rt) {
    rt.setVar("FIRM_ADRS1", Value::chr(std::string(40, ' ')));
    rt.setVar("FIRM_ADRS2", Value::chr(std::string(40, ' ')));
    rt.setVar("FIRM_OBS", Value::chr(""));
  };
  return d;
}

void registerFirms(Registry& reg) {
  entity::EntityRef def = firmsEntity();
  entity::registerEntity(reg, def);
  reg.addCallable("VF_FIRC", [](Runtime& rt, Args& a) {
    // On an argument that is not text the call ends before the name and counter are written, so
    // the caller's variables stay unchanged.
    if (!a[0].isText()) return Value::logical(false);
    entity::Found f = vfFirc(rt, a[0].str());
    a.setRef(1, f.name);
    a.setRef(2, Value::num(f.counter, 3, 0));
    return Value::logical(f.found);
  });
  // HLP_FIRM(top, left, bottom, lEnter, lTyped, dDate)
  reg.addCallable("HLP_FIRM", [def](Runtime& rt, Args& a) {
    table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("firm"));
    std::function<bool()> filter;
    std::string filterText;
    bool restrict = simpleInvoicing(rt) && t;
    if (restrict) {
      // The caller's filter and its text are kept, as the one set below replaces them while the
      // list is open; firms the caller had hidden may therefore appear if their type has a "C".
      filter = t->filter();
      filterText = t->filterText();
      int tip = t->fieldPos(col::TIP);
      // The function and the text state the same condition and must be changed together.
      t->setFilter([t, tip] { return t->get(tip).str().find('C') != std::string::npos; },
                   "'C' $ TIP");
    }
    bool handed = entity::hlpEntity(rt, *def, intArg(a, 0).value_or(5), intArg(a, 1), intArg(a, 2),
                                    a[3].logical(), a[4].logical() ? "F-" : "", Value(), a[3]);
    if (restrict) {
      // A table that had no filter has it cleared, rather than being given an empty function to
      // call.
      if (filter)
        t->setFilter(filter, filterText);
      else
        t->clearFilter();
    }
    return Value::logical(handed);
  });
  // HLP_FIRC(top, left, bottom, lEnter): hands back the fiscal code.
  auto byFiscal = std::make_shared<entity::EntityDef>(*def);
  byFiscal->keyField = col::COD1;
  // Order 4 goes with COD1 as the key; the two must be changed together.
  byFiscal->keyOrder = 4;
  byFiscal->pickColumns = {kFiscal, kName, kLocality};
  byFiscal->pickCopyText = "Alt C      - Creare firma";
  // The copied key would still act through the pointer to the original definition, so the list by
  // fiscal code goes without it.
  byFiscal->pickFieldKeys.clear();
  reg.addCallable("HLP_FIRC", [byFiscal](Runtime& rt, Args& a) {
    return Value::logical(entity::hlpEntity(rt, *byFiscal, intArg(a, 0).value_or(5), intArg(a, 1),
                                            intArg(a, 2), a[3].logical(), "", Value(), a[3]));
  });
  reg.addCallable("PART_CSUPL", [](Runtime& rt, Args&) { return Value::logical(partCsupl(rt)); });
  reg.addCallable("FIRM_PLIC", [](Runtime& rt, Args&) { return Value::logical(firmPlic(rt)); });
}

}  // namespace qv::parties
