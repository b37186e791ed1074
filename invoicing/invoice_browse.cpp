// The outgoing documents' browse. See invoice_browse.h.
//
// Layer: invoicing.
#include "invoicing/invoice_browse.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/holidays.h"
#include "core/interaction.h"
#include "core/shutdown.h"
#include "entity/browse_window_set.h"
#include "entity/record/def_builders.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "invoicing/invoice_numbering.h"
#include "invoicing/invoice_rules.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "scripts/packages/package_menu.h"
#include "scripts/store/hooks.h"
#include "ui/toolkit/toolkit.h"

namespace qv::invoicing {
namespace {

using rundata::area;
using rundata::date;
using rundata::num;
using rundata::text;

// Serves twice: as the filter given to GCMD_LIST and as the mark by which allInvoices tells an
// import mode from an ordinary add mode.
constexpr char kImportPrefix[] = "DFAC_";

using entity::amountColumn;
using entity::computedColumn;
using entity::fieldColumn;

// The caller chooses the currency by passing a matching total and paid amount: VALINC + VALREV
// with VALPLA for lei, DOLINC with DOLPLA for the other currency. Mixing the pairs would give a
// meaningless rest.
double rest(table::Table& t, double total, double paid) {
  return restToCollect(total, paid, text(t, col::CODL), text(t, col::STARE));
}
// The total, rest and overdue columns all go through this sum, so they work from the same figure
// rounded to two decimals.
double leiTotal(table::Table& t) {
  return roundDecimal(num(t, col::VALINC) + num(t, col::VALREV), 2);
}

// The partner's locality (firms and persons have one) and its county.
std::string locality(Runtime& rt, table::Table& t) {
  const std::string kind = trimBlanks(text(t, col::TIPBENEF));
  // Any other kind of partner leaves alias null and the locality empty, which in turn leaves the
  // county empty.
  const char* alias = kind == "F" ? "firm" : kind == "P" ? "per" : nullptr;
  if (!alias || !rundata::catalogued(rt, alias)) return "";
  entity::TableScope scope(rt, alias, 1);
  table::Table* p = scope.table();
  if (!p || !p->seek(Value::chr(text(t, col::CODBENEF)), table::SeekMode::Exact).ok() ||
      !p->found())
    return "";
  return text(*p, col::LOCALITATE);
}
std::string county(Runtime& rt, table::Table& t) {
  const std::string place = locality(rt, t);
  // The blank test comes before the table is touched, so a partner without a locality never causes
  // a seek with a blank key.
  if (trimBlanks(place).empty() || !rundata::catalogued(rt, "loc")) return "";
  entity::TableScope scope(rt, "loc", 1);
  table::Table* l = scope.table();
  if (!l || !l->seek(Value::chr(place), table::SeekMode::Exact).ok() || !l->found()) return "";
  return text(*l, col::JUD);
}

// Phase and state of the document's e-transport row of c5 (type + number).
Value etransport(Runtime& rt, table::Table& t, const char* field) {
  // The key is the two fields joined with no separator, so it depends on both being passed at
  // their stored width, untrimmed.
  const std::string out =
      entity::linkedText(rt, "c5", text(t, col::TIP) + text(t, col::NRFAC), field);
  // Padding before cutting keeps the cell at two characters: an empty result becomes two blanks, a
  // longer one loses its tail.
  return Value::chr(padRight(out, 2).substr(0, 2));
}

// A state column; F1 lists the states, the chosen one's letter typed.
entity::BrowseColumn state(const std::string& heading, int width, const std::string& filter = "") {
  entity::BrowseColumn c = entity::cutColumn(heading, col::STARE, width);
  c.helpRun = entity::letterHelp(col::STARE, {"V - validat final  ", "P - validat proform",
                                              "  - anulat         ", "X - incomplet      "});
  c.filter = filter;
  return c;
}

std::vector<entity::BrowseColumn> columns() {
  using namespace icol;
  // The vector has its full size from the start and is filled by index, so the order of the
  // assignments does not matter. A new enumerator of icol::Col needs an assignment here, otherwise
  // its slot stays a default column.
  std::vector<entity::BrowseColumn> c(kColumns);
  c[kJur] = fieldColumn("Jurn.", col::NRJUR, 5);
  c[kType] = fieldColumn("Tip  ", col::TIP);
  c[kModel] = fieldColumn("M", col::MODEL);
  c[kNr] = fieldColumn("Nr.fac", col::NRFAC, 1);
  c[kDate] = fieldColumn("Data    ", col::DATAFAC, 2);
  c[kClient] = entity::partnerColumn("Client   ", col::TIPBENEF, col::CODBENEF, 3, "!-!!!!!!!");
  c[kTotal] = amountColumn("Total fact.", leiTotal);
  c[kRest] = amountColumn(
      "De incasat", [](table::Table& t) { return rest(t, leiTotal(t), num(t, col::VALPLA)); });
  c[kOverdue] = computedColumn(
      "ZInt",
      [](Runtime& rt, table::Table& t) {
        // If DATACURENTA does not hold a date, a default Date goes to daysOverdue instead of the
        // value being read as one.
        const Value day = rt.getVar("DATACURENTA");
        return Value::num(
            static_cast<double>(daysOverdue(day.isDate() ? day.date() : Date{}, date(t, col::DSCAD),
                                            rest(t, leiTotal(t), num(t, col::VALPLA)))),
            4, 0);
      },
      "@Z 9999");
  // The four state columns show the same field STARE and differ only in heading, width and filter.
  // They are separate entries because a window set refers to a column by index and cannot change
  // its settings.
  c[kState] = state("Stare", 5);
  c[kSt] = state("St.", 3);
  c[kStValid] = state("St.", 3, "V");
  c[kFacSt] = state("FacSt", 5);
  c[kCurrency] = fieldColumn("Mon", col::MONEDA);
  c[kCurTotal] = amountColumn("Total fact.", [](table::Table& t) { return num(t, col::DOLINC); });
  c[kCurRest] = amountColumn("De incasat", [](table::Table& t) {
    return rest(t, num(t, col::DOLINC), num(t, col::DOLPLA));
  });
  c[kVat] = amountColumn("Total TVA", [](table::Table& t) { return num(t, col::VALICM); });
  // Only a document with the letter z in OPTVA has pending VAT. With VALICM 190 and TVAI 50 it
  // shows 140; without the letter it shows 0, whatever the two amounts are.
  c[kVatPending] = amountColumn("TVA neexig", [](table::Table& t) {
    if (!hasLetter(text(t, col::OPTVA), 'z')) return 0.0;
    return roundDecimal(num(t, col::VALICM) - num(t, col::TVAI), 2);
  });
  c[kCode] = fieldColumn("Cod  ", col::CODL);
  c[kRef] = fieldColumn("Nr.ref", col::NRSEC, 4);
  c[kLocality] = computedColumn("Localitate ", [](Runtime& rt, table::Table& t) {
    // Same pad and cut as for the e-transport cells, here to 11 characters, the length of the
    // heading.
    return Value::chr(padRight(locality(rt, t), 11).substr(0, 11));
  });
  c[kCounty] = computedColumn("Jd", [](Runtime& rt, table::Table& t) {
    return Value::chr(padRight(county(rt, t), 2).substr(0, 2));
  });
  c[kSpecial] = fieldColumn("Regim spec     ", col::NRRS, 6);
  c[kOrder] = fieldColumn("Nr.comanda  ", col::NRCMD);
  c[kOrder].substring = true;
  c[kOpTva] = fieldColumn("OpTva", col::OPTVA);
  c[kOpTva].helpRun = entity::dictionaryHelp("Oper.TVA  /E");
  c[kCentre] = fieldColumn("Centru     ", col::CENTDOC);
  c[kDelegate] = fieldColumn("Deleg", col::DELEG);
  c[kDelegate].optional = true;
  c[kIdUp] = fieldColumn("Id Incarcare", col::ID_INC);
  c[kIdDown] = fieldColumn("Id Descarcare", col::ID_DES);
  c[kEfType] = fieldColumn("Tip", col::EF_TIP);
  c[kEfState] = fieldColumn("EfSta", col::EF_STA);
  c[kEtMass] = entity::numberColumn("MasaB BRFR", col::ETMASA, 10, 2, "9999999.99");
  c[kEtValue] = amountColumn("Valoare BRFR", [](table::Table& t) { return num(t, col::ETVLIV); });
  c[kEtType] = fieldColumn("Tip", col::ET_TIP);
  c[kEtPhase] = computedColumn(
      "Faza", [](Runtime& rt, table::Table& t) { return etransport(rt, t, "SC5B22"); });
  c[kEtState] = computedColumn(
      "EtSt", [](Runtime& rt, table::Table& t) { return etransport(rt, t, "SC5B23"); });
  return c;
}

std::vector<entity::Layout> layouts() {
  using namespace icol;
  // The position of a set matters as well as its content: allInvoices changes the seventh one by
  // index.
  return {
      {" 1. Facturi-lei         ",
       {kJur, kType, kModel, kNr, kDate, kClient, kTotal, kRest, kOverdue, kState}},
      {" 2. Facturi-valuta      ",
       {kJur, kType, kModel, kNr, kDate, kClient, kCurrency, kCurTotal, kCurRest, kState}},
      {" 3. Facturi-tva         ",
       {kJur, kType, kModel, kNr, kDate, kClient, kVat, kVatPending, kCode, kSt}},
      {" 4. Facturi-retururi    ",
       {kJur, kType, kModel, kNr, kRef, kDate, kClient, kTotal, kRest, kSt}},
      {" 5. Facturi-clienti     ",
       {kStValid, kType, kNr, kDate, kClient, kLocality, kCounty, kTotal, kRest}},
      {" 6. Facturi-regim spec. ",
       {kJur, kType, kModel, kNr, kSpecial, kDate, kClient, kTotal, kCode, kSt}},
      {" 7. Comenzi-clienti     ",
       {kStValid, kOrder, kDate, kClient, kLocality, kCounty, kTotal, kRest}},
      {" 8. Operatii TVA        ",
       {kStValid, kJur, kType, kModel, kOpTva, kNr, kDate, kClient, kTotal, kRest}},
      {" 9. Centre              ",
       {kStValid, kCentre, kDate, kClient, kLocality, kCounty, kTotal, kRest}},
      entity::setNeeding("10. Delegati            ",
                         {kJur, kType, kModel, kNr, kDate, kClient, kTotal, kRest, kDelegate, kSt},
                         col::DELEG),
      {"11. e-Facturi           ",
       {kJur, kType, kModel, kNr, kDate, kClient, kIdUp, kIdDown, kEfType, kEfState}},
      {"12. e-Transport         ",
       {kType, kNr, kDate, kClient, kEtMass, kEtValue, kEtType, kEtPhase, kEtState, kFacSt}},
      // Dropped in this order while they do not fit: Nr.comanda, Total fact.,
      // Client, Data.
      entity::supplementarySet("12. Campuri suplimentare",
                               {kType, kDate, kNr, kClient, kOrder, kTotal}, {4, 5, 3, 1}),
  };
}

// ---- Keys ------------------------------------------------------------------

table::Table* currentInvoice(Runtime& rt) {
  return entity::currentRecord(rt, "fac");
}

std::vector<entity::BrowseKey> keys() {
  return {
      {key::alt('L'), "Alt L      - Listare factura/doc.iesire",
       [](Runtime& rt, ui::Window&) {
         // The current record is tested first, so FAC_MODEL is not called without one. The right
         // side is an optional turned into a bool: it says whether the call gave a value, not what
         // that value was.
         return currentInvoice(rt) && callByName(rt, "FAC_MODEL", {Value::chr("P")});
       }},
      {key::F2, "F2         - Facturi neincasate",
       [](Runtime& rt, ui::Window&) {
         return currentInvoice(rt) && callByName(rt, "HLP_FACNEIN");
       }},
      {key::F3, "F3         - Consultare stare firma",
       [](Runtime& rt, ui::Window&) {
         table::Table* t = currentInvoice(rt);
         // Only a partner of kind F has its status looked up; for other kinds the key returns
         // false without calling firmStatus. The document's own date goes along with the partner
         // code.
         return t && trimBlanks(text(*t, col::TIPBENEF)) == "F" &&
                entity::firmStatus(rt, text(*t, col::CODBENEF), date(*t, col::DATAFAC));
       }},
  };
}

// ---- The menu bar ----------------------------------------------------------

const char kLine4[] = "\xC4\xC4\xC4\xC4";

// Only a logical true counts. No result, or one of another type, means the full menu.
bool simplified(Runtime& rt) {
  const std::optional<Value> s = callByName(rt, "X_FSIMPL");
  return s && s->isLogical() && s->logical();
}

// "Listare": the print model, the e-mail, e-invoice and e-transport
// commands, the unpaid and overdue lists, the selective lists. Entries whose
// function this program lacks are absent, and so is a separator left with
// nothing after it.
entity::MenuEntry listMenu(Runtime& rt) {
  entity::ListMenu m(rt, "Listare");
  auto hook = [&](const std::string& caption, std::string_view code) {
    // The action keeps a string_view, not a copy of the text, so the code passed in must outlive
    // the menu. The hook's result is dropped.
    m.addAction(caption, [code](Runtime& r) { (void)scripts::runHook(r, code); });
  };
  (void)m.add("Factura/doc.iesire ", "FAC_MODEL");  // no destination: the list dialog asks
  hook("Trimitere email    ", scripts::kHookFacEe);
  hook("e-Factura          ", scripts::kHookFacEf);
  hook("e-Transport        ", scripts::kHookFacEt);
  m.separator("");
  (void)m.add("F.neincasate-lei   ", "FAC_PRNEINC", {Value::logical(true)});
  (void)m.add("F.neincasate-valuta", "FAC_PRNEINC", {Value::logical(false)});
  (void)m.add("F.scadente-lei     ", "FAC_PRSCAD", {Value::logical(true)});
  (void)m.add("F.scadente-valuta  ", "FAC_PRSCAD", {Value::logical(false)});
  // The selective group, with its separator, is left out as a whole in simplified mode.
  if (!simplified(rt)) {
    m.separator(std::string(kLine4) + " Selectiv  " + kLine4);
    (void)m.add("Lista facturilor   ", "FAC_PRINT");
    (void)m.add("Liste utilizator   ", "FAC_REPO");
    (void)m.add("Export in Excel    ", "X_XLS");
  }
  return m.done();
}

// The user commands "DFAC_...": their codes and names.
std::vector<std::pair<std::string, std::string>> importCommands(Runtime& rt) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::optional<Value> list = callByName(rt, "GCMD_LIST", {Value::chr(kImportPrefix)});
  // No result and a result that is not an array both give an empty list, and allInvoices then
  // leaves the add command as it is.
  if (!list || !list->isArray()) return out;
  for (const Value& e : list->arrayRef()->items) {
    // An element must itself be an array of at least two items, or it is skipped; the size test
    // protects the two reads below. A code or name that is not text becomes empty text and the
    // entry stays.
    if (!e.isArray() || e.arrayRef()->items.size() < 2) continue;
    const auto& items = e.arrayRef()->items;
    out.emplace_back(items[0].isText() ? items[0].str() : "",
                     items[1].isText() ? items[1].str() : "");
  }
  return out;
}

// An "Adaugare" entry of a "DFAC_" command: the import with that command;
// the browse goes to its last row.
std::uint32_t importDocuments(Runtime& rt, const std::string& code) {
  // Both conditions are checked before the call, because B_CBD is then called as a required
  // function. The beep needs a toolkit; without one the import ends silently. Returning 0 stands
  // for no record.
  table::Table* fac = area(rt, "fac");
  if (!fac || !rt.registry().find("B_CBD")) {
    if (ui::Toolkit* tk = entity::toolkitOf(rt)) tk->beepErr();
    return 0;
  }
  (void)callByNameRequired(rt, "B_CBD", {Value::chr(code)});
  (void)fac->goBottom();
  // After goBottom an end of file means that the table has no row to show, so there is no record
  // number to return.
  return fac->eof() ? 0 : fac->recNo();
}

// While the browse runs: on the last document by date, in order 1; fac's
// order and record come back as they were.
class InvoiceView {
 public:
  // The initializers save the order and the record before the body moves the table, so they must
  // stay there. A table at its end has no record to save, and 0 stands for that.
  explicit InvoiceView(table::Table& fac)
      : t_(fac), order_(fac.order()), at_(fac.eof() ? 0 : fac.recNo()) {
    (void)fac.setOrder(2);
    (void)fac.goBottom();
    // The last document is found under order 2, and its record number carries the position over to
    // order 1. Going to the bottom after the switch would land on the last type and number instead
    // of the latest date.
    const std::uint32_t last = fac.eof() ? 0 : fac.recNo();
    (void)fac.setOrder(1);
    if (last) (void)fac.goTo(last);
  }
  // The order is restored in every case, the record only if there was one. The order comes first,
  // as in the constructor, so that the record is the last thing set.
  ~InvoiceView() {
    (void)t_.setOrder(order_);
    if (at_) (void)t_.goTo(at_);
  }

 private:
  // Held by reference and used in the destructor, so the table must outlive the view.
  table::Table& t_;
  int order_;
  std::uint32_t at_;
};

// Once the dispatcher opened the tables.
bool afterOpen(Runtime& rt) {
  // Three outcomes: no value at all continues without declaring ATVAI, an empty array refuses the
  // operation, and anything else is declared as ATVAI for the code that runs later.
  const std::optional<Value> ops = callByName(rt, "BLD_AVTVAI");
  if (ops && ops->isArray() && ops->arrayRef()->items.empty()) return false;
  if (ops) rt.declarePrivate("ATVAI", *ops);
  table::Table* fac = area(rt, "fac");
  if (!fac) return false;
  // Checked once here, before the browse starts, since a fac without this field cannot be worked
  // with.
  if (!fac->fieldPos(col::TXTLIB)) h_End(rt, 1, std::string(kStructureError));
  (void)callByName(rt, "CENT_HLPKEY", {Value::chr("V"), Value::chr(""), Value::chr("s")});
  if (!x_IniZiSarb(rt)) return false;
  return rundata::keepApplicationJournals(rt);
}

}  // namespace

void attachInvoiceBrowse(entity::EntityDef& d) {
  using namespace icol;
  d.opens = {"grm",  "facr", "tjur", "tdoc", "nomm", "tran", "lotm",
             "dict", "csch", "cf",   "funi", "icm",  "stat"};
  // These tables may be missing from an installation, which is why locality() and county() ask
  // catalogued() before they use firm, per or loc. Code that reads another table of this list
  // needs a similar test.
  d.opensIfCatalogued = {"x2", "c5", "firm", "loc", "jud", "tari", "per", "um", "u3"};
  d.columns = columns();
  d.layouts = layouts();
  d.browseKeys = keys();
  // Indexes into d.columns, like those in the window sets, so they follow any change in the
  // enumeration.
  d.pickColumns = {kNr, kDate, kClient, kTotal};
  d.afterOpen = afterOpen;
}

bool allInvoices(Runtime& rt, const entity::EntityDef& def, const std::string& op) {
  using namespace icol;
  table::Table* fac = area(rt, "fac");
  if (!fac) return false;
  // A copy, because the menus, lists, layouts and add modes below are adjusted for this run only.
  // The registered definition stays unchanged, and a second call starts from it again.
  entity::EntityDef d = def;
  entity::journalCaptions(d.menu);
  d.lists.clear();
  // The locality of set 7 only while the order number leaves room.
  entity::dropWhileWide(*fac, col::NRCMD, 12, d.layouts[6].columns, kLocality);
  d.extraMenu = {listMenu(rt)};
  // When no entry of the list menu is available, the menu itself goes too, so the bar has no empty
  // pull-down.
  if (d.extraMenu.front().entries.empty()) d.extraMenu.clear();
  if (auto m = packages::importExportMenu(rt, "FAC_", "")) d.extraMenu.push_back(std::move(*m));
  const auto imports = importCommands(rt);
  if (!imports.empty()) {
    // The first mode is the ordinary add; its "r" does not begin with the import prefix, so
    // addOther passes it to addEntity.
    d.addModes = {{"Document", "r"}};
    // The pairs are turned round here: importCommands gives code and name, while a mode is caption
    // and then code. A command {"DFAC_A", "Import"} becomes the mode {"Import", "DFAC_A"}.
    for (const auto& [code, name] : imports) d.addModes.emplace_back(name, code);
    // Captures the registered definition, not the copy d, so addEntity works with the unadjusted
    // one. The reference holds because the lambda is stored in d, which ends with this function.
    d.addOther = [&def](Runtime& r, const std::string& mode) -> std::uint32_t {
      // rfind with position 0 can match only at the start, so this is a test for the prefix.
      if (mode.rfind(kImportPrefix, 0) == 0) return importDocuments(r, mode);
      return entity::addEntity(r, def, mode);
    };
  }
  bool shown = false;
  {
    // The inner block ends the view before closeNumbering runs, so fac already has its old order
    // and record by then.
    InvoiceView view(*fac);
    shown = entity::allEntity(rt, d, op);
  }
  // Runs whatever allEntity returned; only the early return for a missing fac skips it.
  closeNumbering(rt);
  return shown;
}

}  // namespace qv::invoicing
