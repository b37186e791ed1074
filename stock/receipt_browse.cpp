// The receipts' browse. See receipt_browse.h.
//
// Layer: stock.
#include "stock/receipt_browse.h"

#include <cstdio>

#include "core/by_name.h"
#include "core/core_state.h"
#include "entity/journal_choice.h"
#include "entity/record/def_builders.h"
#include "entity/record/table_scope.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/packages/package_menu.h"
#include "scripts/store/hooks.h"
#include "stock/receipt_data.h"
#include "stock/receipt_form.h"
#include "stock/receipt_rules.h"
#include "ui/toolkit/toolkit.h"

namespace qv::stock {
namespace {

// ---- Columns -------------------------------------------------------------
using namespace rcol;

constexpr int kAmount = 12;
constexpr char kAmountPicture[] = "999999999.99";

std::string left(const std::string& h, int width) {
  return padRight(h, static_cast<std::size_t>(width));
}
std::string right(const std::string& h, int width) {
  return padLeft(h, static_cast<std::size_t>(width));
}

entity::BrowseColumn field(const std::string& heading, const char* name, int order = 0) {
  return entity::columnOf(heading, name, order);
}

entity::BrowseColumn computed(const std::string& heading,
                              std::function<Value(Runtime&, table::Table&)> data,
                              const std::string& picture = "", bool contains = false) {
  entity::BrowseColumn c = entity::columnOf(heading, "", 0, "", contains, picture);
  c.data = std::move(data);
  return c;
}

entity::BrowseColumn amount(const std::string& heading,
                            std::function<double(table::Table&)> value) {
  return computed(
      right(heading, kAmount),
      [value](Runtime&, table::Table& t) { return Value::num(value(t), kAmount, 2); },
      kAmountPicture);
}

// The rest to pay of a creditor part: value and paid fields, creditor kind.
entity::BrowseColumn rest(const char* value, const char* paid, const char* creditor,
                          bool withRevaluation = false) {
  return amount("De plata", [=](table::Table& t) {
    double v = num(t, value) + (withRevaluation ? num(t, "VALREV") : 0);
    return restToPay(t, v, num(t, paid), creditor);
  });
}

// The number of a document (after its type letter).
entity::BrowseColumn documentNumber(const std::string& heading, const char* field, int width) {
  return computed(
      left(heading, width),
      [field, width](Runtime&, table::Table& t) {
        std::string s = text(t, field);
        s = s.size() > 1 ? s.substr(1, static_cast<std::size_t>(width)) : std::string();
        return Value::chr(padRight(s, static_cast<std::size_t>(width)));
      },
      "", true);
}

entity::BrowseColumn documentLetter(const char* field) {
  return computed("F", [field](Runtime&, table::Table& t) {
    std::string s = text(t, field);
    return Value::chr(s.empty() ? " " : s.substr(0, 1));
  });
}

std::string dotted(Date d) {
  if (d.empty()) return std::string(10, ' ');
  char b[16];
  std::snprintf(b, sizeof b, "%04d.%02d.%02d", d.year(), d.month(), d.dayOfMonth());
  return b;
}

// Phase and state of a receipt's e-transport declaration: the table f5 keyed
// by type + number, when the installation has it.
Value etransport(Runtime& rt, table::Table& t, const char* field, int width) {
  table::Table* f5 = area(rt, "f5");
  std::string out;
  if (f5 && f5->fieldPos(field)) {
    const std::uint32_t at = f5->eof() ? 0 : f5->recNo();
    if (f5->seek(Value::chr(text(t, "ET_TIP") + text(t, "NRTRAN")), table::SeekMode::Exact).ok() &&
        f5->found())
      out = text(*f5, field);
    if (at) (void)f5->goTo(at);
  }
  return Value::chr(padRight(out, static_cast<std::size_t>(width)));
}

std::vector<entity::BrowseColumn> columns() {
  auto supplier = [](Runtime&, table::Table& t) {
    return Value::chr(text(t, "TIPFURN") + "-" + text(t, "FURNIZOR"));
  };
  auto lei = [](table::Table& t) { return num(t, "VAL") + num(t, "VALREV"); };
  std::vector<entity::BrowseColumn> c(kColumns);
  c[kJur] = field("Jurn.", "NRJUR", 5);
  c[kGest] = field("Gest", "GEST");
  c[kNr] = field("Nr.rec", "NRTRAN", 1);
  c[kType] = field("T.doc", "TIPDCM");
  c[kModel] = field("M", "MODEL");
  c[kDate] = computed("Data rec. ", [](Runtime&, table::Table& t) {
    return Value::chr(dotted(date(t, "DATAINT")));
  });
  c[kSupplier] = computed("Furnizor ", supplier);
  c[kSupplier].order = 3;
  c[kValue] = amount("Val.furn.", lei);
  c[kRest] = rest("VAL", "PLA", "", true);
  c[kState] = field("St.", "STARE");
  c[kDocLetter] = documentLetter("NRDOC");
  c[kDocNumber] = documentNumber("Document furnizor", "NRDOC", 17);
  c[kLeiValue] = amount("Valoare", lei);
  c[kDocShort] = documentNumber("Docum.furn.", "NRDOC", 12);
  c[kCurrency] = field("Mon", "MONEDA");
  c[kCurValue] = amount("Valoare", [](table::Table& t) { return num(t, "VALDOL"); });
  c[kCurRest] = rest("VALDOL", "PLADOL", "");
  c[kVatDeductible] =
      amount("TVA ded.", [](table::Table& t) { return num(t, "TVA") - num(t, "TVANED"); });
  c[kVatPending] = amount("TVA neexig.", [](table::Table& t) {
    if (text(t, "OPTVA").find('z') == std::string::npos) return 0.0;
    return num(t, "TVA") - num(t, "TVANED") - num(t, "TVAP");
  });
  c[kOrder] = field("Nr.comanda  ", "NRCMD");
  c[kOrder].substring = true;
  c[kCentre] = field("Centru     ", "CENTDOC");
  c[kCustomsCreditor] = field("F.vama ", "FURVAMA");
  c[kCustomsDoc] = documentNumber("Document vama", "NRVAMA", 19);
  c[kCustomsValue] = amount("Val. vama", [](table::Table& t) { return num(t, "VALVAMA"); });
  c[kCustomsRest] = rest("VALVAMA", "PLAVAMA", "V");
  c[kExpCreditor] = field("F.chelt", "FURCHEL");
  c[kExpLetter] = documentLetter("NRCHEL");
  c[kExpDoc] = documentNumber("Document cheltuieli", "NRCHEL", 19);
  c[kExpValue] = amount("Val.chelt.", [](table::Table& t) { return num(t, "VALCHEL"); });
  c[kExpRest] = rest("VALCHEL", "PLACHEL", "C");
  c[kOpTva] = field("OpTva", "OPTVA");
  c[kDelegate] = field("Deleg", "DELEG");
  c[kDelegate].optional = true;
  c[kEtMass] = computed(
      "MasaB BRFR", [](Runtime&, table::Table& t) { return Value::num(num(t, "ETMASA"), 10, 3); },
      "999999.999");
  c[kEtValue] = amount("Valoare BRFR", [](table::Table& t) { return num(t, "ETVLIV"); });
  c[kEtType] = field("Tip", "ET_TIP");
  c[kEtPhase] =
      computed("Faza", [](Runtime& rt, table::Table& t) { return etransport(rt, t, "FAZA", 4); });
  c[kEtState] =
      computed("EtSt", [](Runtime& rt, table::Table& t) { return etransport(rt, t, "STARE", 4); });
  return c;
}

std::vector<entity::Layout> layouts() {
  using L = entity::Layout;
  L extra{"13. Campuri suplimentare",
          {kJur, kType, kDate, kNr, kSupplier, kOrder, kValue},
          true,
          // Dropped in this order while they do not fit: Nr.comanda,
          // Val.furn., Furnizor, Data rec., T.doc (positions in the list).
          {5, 6, 4, 2, 1}};
  return {
      {" 1. Receptii", {kJur, kGest, kNr, kType, kModel, kDate, kSupplier, kValue, kRest, kState}},
      {" 2. Furnizori (in lei   )",
       {kJur, kNr, kType, kSupplier, kDocLetter, kDocNumber, kLeiValue, kRest, kState}},
      {" 3. Furnizori (in valuta)",
       {kJur, kNr, kType, kSupplier, kDocLetter, kDocShort, kCurrency, kCurValue, kCurRest,
        kState}},
      {" 4. Furnizori - TVA",
       {kJur, kNr, kType, kDate, kSupplier, kDocLetter, kVatDeductible, kVatPending, kState}},
      {" 5. Furnizori - comenzi",
       {kJur, kNr, kType, kOrder, kSupplier, kDocLetter, kDocNumber, kLeiValue, kState}},
      {" 6. Furnizori - centre",
       {kJur, kNr, kType, kCentre, kSupplier, kDocLetter, kDocNumber, kLeiValue, kState}},
      {" 7. Vama",
       {kJur, kNr, kType, kCustomsCreditor, kCustomsDoc, kCustomsValue, kCustomsRest, kState}},
      {" 8. Cheltuieli",
       {kJur, kNr, kType, kExpCreditor, kExpLetter, kExpDoc, kExpValue, kExpRest, kState}},
      {" 9. De plata",
       {kJur, kNr, kSupplier, kRest, kCustomsCreditor, kCustomsRest, kExpCreditor, kExpRest}},
      {"10. Operatii TVA", {kJur, kNr, kType, kOpTva, kDate, kSupplier, kValue, kRest, kState}},
      {"11. Delegati",
       {kJur, kNr, kType, kModel, kDate, kSupplier, kValue, kRest, kDelegate, kState},
       false,
       {},
       -1,
       "DELEG"},
      {"12. e-Transport",
       {kJur, kType, kNr, kDate, kSupplier, kEtMass, kEtValue, kEtType, kEtPhase, kEtState}},
      extra,
  };
}

// ---- Keys ------------------------------------------------------------------

table::Table* currentReceipt(Runtime& rt) {
  table::Table* t = area(rt, "tran");
  return t && !t->eof() ? t : nullptr;
}

// F3: the firm-status command on the supplier's fiscal code and the
// document date (the entry date when it has none).
bool firmStatus(Runtime& rt) {
  table::Table* t = currentReceipt(rt);
  if (!t || trimBlanks(text(*t, "TIPFURN")) != "F") return false;
  Date day = date(*t, "DATADOC");
  if (day.empty()) day = date(*t, "DATAINT");
  return entity::firmStatus(rt, text(*t, "FURNIZOR"), day);
}

std::vector<entity::BrowseKey> keys() {
  return {
      {key::alt('L'), "Alt L      - Listare receptie/doc.intrare",
       [](Runtime& rt, ui::Window&) { return currentReceipt(rt) && callByName(rt, "TRAN_MODEL"); }},
      {key::F2, "F2         - Facturi neplatite",
       [](Runtime& rt, ui::Window&) {
         return currentReceipt(rt) && callByName(rt, "HLP_TRANNEIN");
       }},
      {key::F3, "F3         - Consultare stare firma",
       [](Runtime& rt, ui::Window&) { return firmStatus(rt); }},
  };
}

// ---- The journal screen ----------------------------------------------------

const char kSeparator[] =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";

// The "Listare" pull-down: of a journal, or of a family (no print model, no
// e-transport); the supplier lists for the journal "MR" itself. Entries whose
// function this program lacks are absent.
entity::MenuEntry listMenu(Runtime& rt, bool journal, bool mr, const std::string& caption) {
  entity::MenuEntry m;
  m.caption = caption;
  auto add = [&](const std::string& text, const char* name, std::vector<Value> args = {}) {
    if (!rt.registry().find(name)) return false;
    m.entries.emplace_back(text, name);
    m.actions.push_back([name, args](Runtime& r) { (void)callByNameRequired(r, name, args); });
    return true;
  };
  auto separator = [&] {
    m.entries.emplace_back(kSeparator, "");
    m.actions.emplace_back();
  };
  if (journal) {
    (void)add("Receptie / doc.intrare   ", "TRAN_MODEL");
    m.entries.emplace_back("e-Transport              ", "");
    m.actions.push_back([](Runtime& r) { (void)scripts::runHook(r, scripts::kHookTraEt); });
    if (mr) {
      std::size_t before = m.entries.size();
      separator();
      bool any = add("Facturi de platit-lei    ", "TRAN_PRPLA", {Value::logical(true)});
      any |= add("Facturi de platit-valuta ", "TRAN_PRPLA", {Value::logical(false)});
      any |= add("Facturi scadente -lei    ", "TRAN_PRSCAD", {Value::logical(true)});
      any |= add("Facturi scadente -valuta ", "TRAN_PRSCAD", {Value::logical(false)});
      if (any) {
        separator();
      } else {
        m.entries.resize(before);
        m.actions.resize(before);
      }
    }
  }
  (void)add("Lista receptiilor        ", "TRAN_PRINT");
  (void)add("Liste utilizator         ", "TRAN_REPO");
  (void)add("Export in Excel          ", "X_XLS");
  return m;
}

// While the screen runs: tran shows the receipts of the journal (or the
// family), on the order the screen asks, and tjur's filter keeps the journals
// of "MR"; both come back as they were.
class JournalView {
 public:
  JournalView(Runtime& rt, table::Table& tran, const std::string& prefix, int order)
      : t_(tran),
        filter_(tran.filter()),
        text_(tran.filterText()),
        order_(tran.order()),
        at_(tran.eof() ? 0 : tran.recNo()) {
    (void)rt;
    const int pos = tran.fieldPos("NRJUR");
    tran.setFilter(
        [&tran, pos, prefix] {
          return pos && tran.get(pos).str().compare(0, prefix.size(), prefix) == 0;
        },
        "NRJUR='" + prefix + "'");
    (void)tran.setOrder(order);
    (void)tran.goBottom();
  }
  ~JournalView() {
    if (filter_)
      t_.setFilter(filter_, text_);
    else
      t_.clearFilter();
    (void)t_.setOrder(order_);
    if (at_) (void)t_.goTo(at_);
  }

 private:
  table::Table& t_;
  std::function<bool()> filter_;
  std::string text_;
  int order_;
  std::uint32_t at_;
};

// The journal or family inside "MR", the one of the last run proposed.
entity::JournalChoice chooseJournal(Runtime& rt) {
  const Value last = rt.getVar("X_JUR");
  return entity::chooseJournal(rt, "MR", last.isText() ? last.str() : "");
}

}  // namespace

entity::EntityRef receiptDefinition() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "tran";
  d->title = "Receptii/Intrari";
  d->prefix = "TRAN";
  d->keyField = "NRTRAN";
  d->nameField = "FURNIZOR";
  d->formTitle = "RECEPTIE";
  d->noun = "receptie";
  d->opens = {"nomm", "lotm", "tjur", "inc", "tdoc", "csch", "cf", "funi", "dict", "stat", "icm"};
  d->opensIfCatalogued = {"p1", "f5", "firm", "loc", "tari", "jud", "per", "gest", "um", "u3"};
  d->columns = columns();
  d->layouts = layouts();
  d->browseKeys = keys();
  d->pickColumns = {kNr, kDate, kSupplier, kValue};
  d->bufferVars = kBufferVars;
  d->formFor = receiptFields;
  d->formCheck = receiptFormCheck;
  d->afterRead = loadExtras;
  d->noSaveQuestion = true;
  // The three documents' letters join their numbers in the record.
  d->preWrite = [](Runtime& rt, char op) {
    if (op != 'D') joinDocuments(rt);
    return true;
  };
  // tjur lists the journals of this application that are not deleted.
  d->afterOpen = [](Runtime& rt) {
    // The VAT-on-receipt operation table first: without one the operation
    // ends silently.
    if (std::optional<Value> ops = callByName(rt, "BLD_AVTVAI");
        ops && ops->isArray() && ops->arrayRef()->items.empty())
      return false;
    return rundata::keepApplicationJournals(rt);
  };
  return d;
}

bool allReceipts(Runtime& rt, const entity::EntityDef& def, const std::string& op) {
  table::Table* tran = area(rt, "tran");
  if (!tran) return false;
  Runtime::Frame frame(rt, "TRAN_ALL");
  rt.declarePrivate("X_JUR", rt.getVar("X_JUR").isText() ? rt.getVar("X_JUR") : Value::chr(""));
  rt.declarePrivate("X_JURDENUM", Value::chr(""));
  const entity::JournalChoice c = chooseJournal(rt);
  if (!c.chosen) return false;
  rt.setVar("X_JUR", Value::chr(c.code));
  rt.setVar("X_JURDENUM", Value::chr(c.name));

  entity::EntityDef d = def;
  d.browseTitleOf = [name = c.name](Runtime&) { return name; };
  // The document column of set 5 only while the order number leaves room.
  if (const int p = tran->fieldPos("NRCMD");
      p && tran->fields()[static_cast<std::size_t>(p - 1)].width > 12)
    std::erase(d.layouts[4].columns, kDocNumber);
  if (c.journal) {
    d.menu.layouts = "Fereastra";
    d.menu.view = "Vizualizare";
    d.menu.edit = "Modificare";
    d.menu.add = "Adaugare";
    d.menu.create = "";
    d.menu.remove = "Stergere";
    d.menu.back = "Esc-revenire";
    d.extraMenu = {listMenu(rt, true, trimBlanks(c.code) == "MR", "Listare")};
  } else {
    d.menu.layouts = " Fereastra ";
    d.menu.view = " Vizualizare ";
    d.menu.edit = d.menu.add = d.menu.remove = "";
    d.menu.back = " Esc-revenire ";
    d.extraMenu = {listMenu(rt, false, false, " Listare ")};
  }
  if (d.extraMenu.front().entries.empty()) d.extraMenu.clear();
  if (auto m = packages::importExportMenu(rt, "TRAN", c.code)) d.extraMenu.push_back(std::move(*m));
  JournalView view(rt, *tran, c.journal ? c.code : trimBlanks(c.code), c.journal ? 5 : 2);
  return entity::allEntity(rt, d, op);
}

}  // namespace qv::stock
