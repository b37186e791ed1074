// The receipts' browse. See receipt_browse.h.
//
// Layer: stock.
#include "stock/receipt_browse.h"

#include <cstdio>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/browse_window_set.h"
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

using entity::amountColumn;
using entity::computedColumn;
using entity::fieldColumn;

// Pads a heading to the width its cells are padded to, so documentNumber has title and values
// lined up whatever the length of the caption.
std::string left(const std::string& h, int width) {
  return padRight(h, static_cast<std::size_t>(width));
}

// The rest to pay of a creditor part: value and paid fields, creditor kind.
entity::BrowseColumn rest(const char* value, const char* paid, const char* creditor,
                          bool withRevaluation = false) {
  // The reader is kept in the definition and runs long after this call, and it captures the field
  // names as bare pointers. They must therefore be literals or constants that live as long as the
  // program, not text built on the spot.
  return amountColumn("De plata", [=](table::Table& t) {
    // The revaluation raises the amount owed, not the amount paid: with VAL 1000, VALREV 50 and
    // 400 paid, restToPay gets 1050 and 400. Only the lei column of the supplier asks for it; the
    // currency, customs and expenses columns pass their plain value.
    double v = num(t, value) + (withRevaluation ? num(t, col::VALREV) : 0);
    return restToPay(t, v, num(t, paid), creditor);
  });
}

// The number of a document (after its type letter).
entity::BrowseColumn documentNumber(const std::string& heading, const char* field, int width) {
  return computedColumn(
      left(heading, width),
      [field, width](Runtime&, table::Table& t) {
        // The field holds letter and number together, so "F12345" shows as "12345" filled with
        // blanks to the width. A field of one character or none has no number and gives a blank
        // cell; the size test also keeps substr from starting past the end of an empty text.
        std::string s = text(t, field);
        s = s.size() > 1 ? s.substr(1, static_cast<std::size_t>(width)) : std::string();
        return Value::chr(padRight(s, static_cast<std::size_t>(width)));
      },
      "", true);
}

// The other half of the field documentNumber reads: its first character. An empty field gives one
// blank, so the cell keeps its width.
entity::BrowseColumn documentLetter(const char* field) {
  return computedColumn("F", [field](Runtime&, table::Table& t) {
    std::string s = text(t, field);
    return Value::chr(s.empty() ? " " : s.substr(0, 1));
  });
}

// Year first, as in "2024.05.01". An empty date gives ten blanks, the same width as a full one,
// and never reaches the year and month calls.
std::string dotted(Date d) {
  if (d.empty()) return std::string(10, ' ');
  char b[16];
  std::snprintf(b, sizeof b, "%04d.%02d.%02d", d.year(), d.month(), d.dayOfMonth());
  return b;
}

// Phase and state of a receipt's e-transport declaration: the table f5 keyed
// by type + number, when the installation has it.
Value etransport(Runtime& rt, table::Table& t, const char* field, int width) {
  // The key is the type followed directly by the number with nothing between them, so both parts
  // must be taken as text gives them, in this order, for the lookup in f5 to match.
  const std::string out =
      entity::linkedText(rt, "f5", text(t, col::ET_TIP) + text(t, col::NRTRAN), field);
  // Padding fixes the cell's width even when the lookup brings back an empty text.
  return Value::chr(padRight(out, static_cast<std::size_t>(width)));
}

// The vector is created at full size and filled by the names of rcol, so the order of the
// assignments is free. A new name in the enum needs its assignment here, or its place holds a
// default column. Window sets and pick lists use the same indexes.
std::vector<entity::BrowseColumn> columns() {
  // Shared by kValue and kLeiValue, which show the same amount under different headings. The
  // revaluation is included, which keeps them in step with the rest to pay in kRest.
  auto lei = [](table::Table& t) { return num(t, col::VAL) + num(t, col::VALREV); };
  std::vector<entity::BrowseColumn> c(kColumns);
  c[kJur] = fieldColumn("Jurn.", col::NRJUR, 5);
  c[kGest] = fieldColumn("Gest", col::GEST);
  c[kNr] = fieldColumn("Nr.rec", col::NRTRAN, 1);
  c[kType] = fieldColumn("T.doc", col::TIPDCM);
  c[kModel] = fieldColumn("M", col::MODEL);
  c[kDate] = computedColumn("Data rec. ", [](Runtime&, table::Table& t) {
    return Value::chr(dotted(date(t, col::DATAINT)));
  });
  c[kSupplier] = entity::partnerColumn("Furnizor ", col::TIPFURN, col::FURNIZOR, 3);
  c[kValue] = amountColumn("Val.furn.", lei);
  c[kRest] = rest(col::VAL, col::PLA, "", true);
  c[kState] = fieldColumn("St.", col::STARE);
  c[kDocLetter] = documentLetter(col::NRDOC);
  c[kDocNumber] = documentNumber("Document furnizor", col::NRDOC, 17);
  c[kLeiValue] = amountColumn("Valoare", lei);
  c[kDocShort] = documentNumber("Docum.furn.", col::NRDOC, 12);
  c[kCurrency] = fieldColumn("Mon", col::MONEDA);
  c[kCurValue] = amountColumn("Valoare", [](table::Table& t) { return num(t, col::VALDOL); });
  c[kCurRest] = rest(col::VALDOL, col::PLADOL, "");
  // Deductible is the document's VAT without its non-deductible part: TVA 190 with TVANED 40 shows
  // 150.
  c[kVatDeductible] = amountColumn(
      "TVA ded.", [](table::Table& t) { return num(t, col::TVA) - num(t, col::TVANED); });
  // Counts only for receipts with a small "z" in OPTVA; the others show 0. From the deductible
  // part it also takes TVAP: 190 - 40 - 50 leaves 100 pending.
  c[kVatPending] = amountColumn("TVA neexig.", [](table::Table& t) {
    if (text(t, col::OPTVA).find('z') == std::string::npos) return 0.0;
    return num(t, col::TVA) - num(t, col::TVANED) - num(t, col::TVAP);
  });
  c[kOrder] = fieldColumn("Nr.comanda  ", col::NRCMD);
  c[kOrder].substring = true;
  c[kCentre] = fieldColumn("Centru     ", col::CENTDOC);
  c[kCustomsCreditor] = fieldColumn("F.vama ", col::FURVAMA);
  c[kCustomsDoc] = documentNumber("Document vama", col::NRVAMA, 19);
  c[kCustomsValue] =
      amountColumn("Val. vama", [](table::Table& t) { return num(t, col::VALVAMA); });
  c[kCustomsRest] = rest(col::VALVAMA, col::PLAVAMA, "V");
  c[kExpCreditor] = fieldColumn("F.chelt", col::FURCHEL);
  c[kExpLetter] = documentLetter(col::NRCHEL);
  c[kExpDoc] = documentNumber("Document cheltuieli", col::NRCHEL, 19);
  c[kExpValue] = amountColumn("Val.chelt.", [](table::Table& t) { return num(t, col::VALCHEL); });
  c[kExpRest] = rest(col::VALCHEL, col::PLACHEL, "C");
  c[kOpTva] = fieldColumn("OpTva", col::OPTVA);
  c[kDelegate] = fieldColumn("Deleg", col::DELEG);
  c[kDelegate].optional = true;
  c[kEtMass] = entity::numberColumn("MasaB BRFR", col::ETMASA, 10, 3, "999999.999");
  c[kEtValue] = amountColumn("Valoare BRFR", [](table::Table& t) { return num(t, col::ETVLIV); });
  c[kEtType] = fieldColumn("Tip", col::ET_TIP);
  c[kEtPhase] = computedColumn(
      "Faza", [](Runtime& rt, table::Table& t) { return etransport(rt, t, "FAZA", 4); });
  c[kEtState] = computedColumn(
      "EtSt", [](Runtime& rt, table::Table& t) { return etransport(rt, t, col::STARE, 4); });
  return c;
}

// The position of a set matters: allReceipts reaches set 5 as layouts[4] to drop its document
// column, so a set inserted before it shifts that index. The drop list of set 13 counts from 0 (5
// is kOrder, 1 is kType); kJur and kNr are not in it and so stay.
std::vector<entity::Layout> layouts() {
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
      entity::setNeeding(
          "11. Delegati",
          {kJur, kNr, kType, kModel, kDate, kSupplier, kValue, kRest, kDelegate, kState},
          col::DELEG),
      {"12. e-Transport",
       {kJur, kType, kNr, kDate, kSupplier, kEtMass, kEtValue, kEtType, kEtPhase, kEtState}},
      // Dropped in this order while they do not fit: Nr.comanda, Val.furn.,
      // Furnizor, Data rec., T.doc (positions in the list).
      entity::supplementarySet("13. Campuri suplimentare",
                               {kJur, kType, kDate, kNr, kSupplier, kOrder, kValue},
                               {5, 6, 4, 2, 1}),
  };
}

// ---- Keys ------------------------------------------------------------------

table::Table* currentReceipt(Runtime& rt) {
  // The callers test the result for null and refuse the key when there is no current receipt.
  return entity::currentRecord(rt, "tran");
}

// F3: the firm-status command on the supplier's fiscal code and the
// document date (the entry date when it has none).
bool firmStatus(Runtime& rt) {
  // Only a creditor of type "F" is looked up; for another type, or with no current receipt, the
  // key reports false and no query is made.
  table::Table* t = currentReceipt(rt);
  if (!t || trimBlanks(text(*t, col::TIPFURN)) != "F") return false;
  Date day = date(*t, col::DATADOC);
  if (day.empty()) day = date(*t, col::DATAINT);
  return entity::firmStatus(rt, text(*t, col::FURNIZOR), day);
}

// The && stops before the call when there is no current receipt. For Alt L and F2 the outcome is
// whether callByName returned a value at all, not what that value says, so a function that answers
// false still counts as handled.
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
  // Collects the entries under the caption. add tells whether the entry went in, which the "MR"
  // block below relies on; addAction takes its entry without such a test.
  entity::ListMenu m(rt, caption);
  if (journal) {
    (void)m.add("Receptie / doc.intrare   ", "TRAN_MODEL");
    // Goes through a store hook instead of a function name, so this entry is in the menu of every
    // journal, whatever functions the program has.
    m.addAction("e-Transport              ",
                [](Runtime& r) { (void)scripts::runHook(r, scripts::kHookTraEt); });
    if (mr) {
      // The size is noted before the separator, so that truncate can take the separator back when
      // none of the supplier lists could be added; otherwise the menu would show a line with
      // nothing beneath it.
      const std::size_t before = m.size();
      m.addAction(kSeparator, {});
      bool any = m.add("Facturi de platit-lei    ", "TRAN_PRPLA", {Value::logical(true)});
      // The |= is needed: with "any || m.add(...)" the first entry that succeeds would keep the
      // later ones from being added. The logical argument tells the lei list (true) from the
      // currency list (false) of the same function.
      any |= m.add("Facturi de platit-valuta ", "TRAN_PRPLA", {Value::logical(false)});
      any |= m.add("Facturi scadente -lei    ", "TRAN_PRSCAD", {Value::logical(true)});
      any |= m.add("Facturi scadente -valuta ", "TRAN_PRSCAD", {Value::logical(false)});
      if (any)
        m.addAction(kSeparator, {});
      else
        m.truncate(before);
    }
  }
  (void)m.add("Lista receptiilor        ", "TRAN_PRINT");
  (void)m.add("Liste utilizator         ", "TRAN_REPO");
  (void)m.add("Export in Excel          ", "X_XLS");
  return m.done();
}

// The journal or family inside "MR", the one of the last run proposed.
entity::JournalChoice chooseJournal(Runtime& rt) {
  // allReceipts has already redeclared X_JUR with the caller's value, so this reads the choice of
  // the previous run. A variable that is not text proposes nothing.
  const Value last = rt.getVar("X_JUR");
  return entity::chooseJournal(rt, "MR", last.isText() ? last.str() : "");
}

}  // namespace

// Builds a new definition at each call. What depends on the chosen journal (title, menus, dropped
// columns) is left out here and set by allReceipts on its own copy.
entity::EntityRef receiptDefinition() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "tran";
  d->title = "Receptii/Intrari";
  d->prefix = "TRAN";
  d->keyField = col::NRTRAN;
  d->nameField = col::FURNIZOR;
  d->formTitle = "RECEPTIE";
  d->noun = "receptie";
  // The second list names tables an installation may lack. f5, which the e-transport columns read,
  // is among them, so code using those tables must cope with their absence.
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
    // A deletion has no document fields to write, so the join is skipped for "D". The hook returns
    // true in either case and never holds up the write.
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
    // Also reached when BLD_AVTVAI is missing or returns something other than an array; only an
    // empty array stops the opening earlier. From here the outcome of the journal filter decides.
    return rundata::keepApplicationJournals(rt);
  };
  return d;
}

bool allReceipts(Runtime& rt, const entity::EntityDef& def, const std::string& op) {
  table::Table* tran = area(rt, "tran");
  if (!tran) return false;
  // The variables declared private below belong to this frame, so each return, the one after Esc
  // included, gives the caller back its own X_JUR and X_JURDENUM.
  Runtime::Frame frame(rt, "TRAN_ALL");
  // The argument is evaluated before the private variable exists, so it still reads the caller's
  // X_JUR. Declaring first and copying afterwards would lose the last choice.
  rt.declarePrivate("X_JUR", rt.getVar("X_JUR").isText() ? rt.getVar("X_JUR") : Value::chr(""));
  rt.declarePrivate("X_JURDENUM", Value::chr(""));
  const entity::JournalChoice c = chooseJournal(rt);
  // Leaves before tran is filtered or moved, so Esc has nothing to restore.
  if (!c.chosen) return false;
  rt.setVar("X_JUR", Value::chr(c.code));
  rt.setVar("X_JURDENUM", Value::chr(c.name));

  // def is the registered definition, shared between runs. The title, columns and menus of this
  // journal go into a copy, or they would remain for the next journal chosen.
  entity::EntityDef d = def;
  d.browseTitleOf = [name = c.name](Runtime&) { return name; };
  // The document column of set 5 only while the order number leaves room.
  entity::dropWhileWide(*tran, col::NRCMD, 12, d.layouts[4].columns, kDocNumber);
  if (c.journal) {
    entity::journalCaptions(d.menu);
    d.menu.copy = def.menu.copy;  // a receipt keeps the template's copy caption
    // The code may carry trailing blanks, hence the trim before the comparison with "MR", which
    // brings in the supplier payment lists.
    d.extraMenu = {listMenu(rt, true, trimBlanks(c.code) == "MR", "Listare")};
  } else {
    d.menu.layouts = " Fereastra ";
    d.menu.view = " Vizualizare ";
    // Blank captions take editing, adding and removing out of the menu: a family shows the
    // receipts of several journals and is only for viewing and listing.
    d.menu.edit = d.menu.add = d.menu.remove = "";
    d.menu.back = " Esc-revenire ";
    d.extraMenu = {listMenu(rt, false, false, " Listare ")};
  }
  // Both branches have set one menu, so front is valid. This test must come before the import and
  // export menu is appended, since clear would drop that one too.
  if (d.extraMenu.front().entries.empty()) d.extraMenu.clear();
  if (auto m = packages::importExportMenu(rt, "TRAN", c.code)) d.extraMenu.push_back(std::move(*m));
  // tran shows the receipts of the journal (or the family) from its last
  // one while the screen runs.
  entity::JournalView view(*tran, c.journal ? c.code : trimBlanks(c.code), c.journal ? 5 : 2);
  (void)tran->goBottom();
  // view is a local object, so it stays alive during the whole screen and is released only after
  // allEntity has returned. Creating it in an inner block would end the journal's filter before
  // the browse starts.
  return entity::allEntity(rt, d, op);
}

}  // namespace qv::stock
