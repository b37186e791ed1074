// The cash and bank register's browse. See row_browse.h.
//
// Layer: cash.
#include "cash/row_browse.h"

#include <utility>

#include "cash/sheet_rows.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/interaction.h"
#include "entity/browse_window_set.h"
#include "entity/journal_choice.h"
#include "entity/record/def_builders.h"
#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"
#include "scripts/packages/package_menu.h"
#include "ui/browse/filter_match.h"
#include "ui/toolkit/toolkit.h"

namespace qv::cash {
namespace {

using namespace ccol;
using rundata::area;
using rundata::date;
using rundata::num;
using rundata::text;

// The columns a journal's bar needs for its full captions: nine pads (the
// import/export one included), the lines between them and the frame.
constexpr int kFullBarWidth = 87;
// The first two letters of every code this browse accepts as a proposal, and the family offered
// for choice.
constexpr char kFamily[] = "MI";

using entity::computedColumn;
using entity::cutColumn;
using entity::fieldColumn;
using entity::letterHelp;

entity::BrowseColumn amount(const std::string& heading, const char* name) {
  return entity::amountColumn(heading, [name](table::Table& t) { return num(t, name); });
}

// The lambda keeps the two pointers, not copies of the text, so the name and the format must
// outlive the column. The calls in columns() pass column constants and literals; a temporary
// string's c_str() would dangle. The same holds for the name in amount().
entity::BrowseColumn day(const std::string& heading, const char* name, const char* format) {
  return computedColumn(heading, [name, format](Runtime&, table::Table& t) {
    return Value::chr(dtocFormat(date(t, name), format));
  });
}

std::vector<entity::BrowseColumn> columns() {
  // The vector is created at full size and filled by index, so the order of the assignments does
  // not matter. An index left out would keep an empty default column. The layouts and pickColumns
  // refer to columns by these same indexes.
  std::vector<entity::BrowseColumn> c(kColumns);
  c[kJur] = fieldColumn("Jurn.", col::NRJUR);
  c[kSheet] = fieldColumn("Nr.fil", col::NRFILA);
  c[kSheetDate] = day(" Data fil ", col::DATA, "yyyy.mm.dd");
  c[kKind] = fieldColumn("/", col::TIPIP);
  c[kKind].helpRun =
      letterHelp("", {"/ - Incasare sau plata", "I - Incasare", "P - Plata", "S - Sold"});
  // "/" (the list's first entry) keeps collections and payments, the rows
  // that are not sheet balances; any other filter is the plain letter.
  c[kKind].matches = [](Runtime&, table::Table& t, const std::string& filter) {
    const std::string kind = text(t, col::TIPIP);
    if (filter == "/") return kind == "I" || kind == "P";
    return ui::hFcar(Value::chr(kind), filter);
  };
  c[kType] = fieldColumn("T.doc", col::TIPDOC);
  c[kModel] = fieldColumn("M", col::MODEL);
  c[kNumber] = cutColumn("    Nr.document   ", col::NRDOC, 18);
  c[kNumber].substring = true;
  c[kDocDate] = day("Data doc", col::DATADOC, "yy.mm.dd");
  c[kOrder] = fieldColumn("Nr.comanda", col::NRCMD);
  c[kOrder].substring = true;
  c[kSettled] = fieldColumn("Re/Fac", col::NRFAC, 3);
  c[kSettled].helpRun =
      letterHelp("Tip factura", {"F - furnizor  ", "V - vama      ", "C - cheltuieli"});
  c[kObs1] = cutColumn("     Explicatii rind 1     ", col::OBS1FAC, 27);
  c[kObs1].substring = true;
  c[kObs2] = cutColumn("     Explicatii rind 2     ", col::OBS2FAC, 27);
  c[kObs2].substring = true;
  c[kPartner] = entity::partnerColumn("Partener ", col::TIPPART, col::PARTENER, 4, "!-!!!!!!!");
  c[kPartnerObs] = cutColumn("      Explicatii        ", col::OBSPART, 24);
  c[kPartnerObs].substring = true;
  c[kCurAmount] = amount(" Suma valuta", col::SUMAVAL);
  c[kCurrency] = fieldColumn("Mon", col::MONEDA);
  c[kLei] = amount("  Suma lei  ", col::SUMA);
  c[kVatDue] = amount(" TVA exig.  ", col::TVAIP);
  c[kAccount] = fieldColumn("Cont coresp", col::CONTCR);
  c[kCentre] = cutColumn("  Centru   ", col::CENTDOC, 11);
  c[kCentre].substring = true;
  c[kState] = cutColumn("St.", col::STARE, 3);
  c[kState].helpRun =
      letterHelp("", {"V - validat                     ", "  - nevalidat                   ",
                      "F - generat din factura/receptie"});
  return c;
}

std::vector<entity::Layout> layouts() {
  // The position of a set matters: allCash opens a foreign-currency journal on set 2, the one with
  // the currency amount. Moving or inserting sets before it means changing that number as well.
  // The titles are filled in by allCash for each run.
  return {
      {"1. Documente (in lei)   ",
       {kJur, kSheet, kSheetDate, kKind, kType, kModel, kNumber, kSettled, kLei, kState}},
      {"2. Documente (in valuta)",
       {kSheet, kKind, kType, kNumber, kSettled, kCurAmount, kCurrency, kLei, kState}},
      {"3. Documente (TVA exig.)",
       {kSheet, kKind, kType, kNumber, kSettled, kLei, kVatDue, kState}},
      {"4. Reprezentind1..      ", {kSheet, kKind, kType, kNumber, kSettled, kObs1, kState}},
      {"5. Reprezentind2..      ", {kSheet, kKind, kType, kNumber, kSettled, kObs2, kState}},
      {"6. Parteneri            ", {kSheet, kNumber, kPartner, kPartnerObs, kLei, kState}},
      {"7. Contabilitate        ",
       {kSheet, kKind, kType, kModel, kNumber, kSettled, kLei, kAccount, kState}},
      {"8. Centre               ",
       {kSheet, kKind, kType, kNumber, kCentre, kPartner, kLei, kState}},
      {"9. Comenzi              ", {kSheet, kKind, kType, kNumber, kOrder, kPartner, kLei, kState}},
      {"10.Centre-Comenzi       ", {kSheet, kKind, kType, kNumber, kCentre, kOrder, kLei, kState}},
      // Dropped in this order while they do not fit: the amount, the state, the
      // document date, the number.
      entity::supplementarySet("11.Campuri suplimentare ",
                               {kSheet, kKind, kNumber, kDocDate, kLei, kState}, {4, 5, 3, 2}),
  };
}

// ---- Keys ------------------------------------------------------------------

table::Table* currentRow(Runtime& rt) {
  return entity::currentRecord(rt, "inc");
}

// The print of the current row; a balance row has none (a beep).
bool printRow(Runtime& rt) {
  table::Table* t = currentRow(rt);
  // The row is tested before its kind is read, as there may be no current record. False tells the
  // caller that nothing was printed.
  if (!t || text(*t, col::TIPIP) == "S") return false;
  return currentRow(rt) && callByName(rt, "INC_PMODEL", {Value::chr("P")});
}

// Both handlers check for a current row before calling a function by name, so on an empty browse
// they return false and the function is not run.
std::vector<entity::BrowseKey> keys() {
  return {
      {key::F2, "F2         - Suma cumulata document",
       [](Runtime& rt, ui::Window&) { return currentRow(rt) && callByName(rt, "INC_SUM"); }},
      {key::alt('L'), "Alt L      - Listare document inc/plata",
       [](Runtime& rt, ui::Window&) { return printRow(rt); }},
  };
}

// ---- The menu bar ----------------------------------------------------------

const char kLine[] = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";

// "Listare" of a journal of the last level.
entity::MenuEntry journalLists(Runtime& rt, bool currency) {
  entity::ListMenu m(rt, "Listare");
  // This entry is an action of its own rather than a plain call by name, so that it passes through
  // printRow and its refusal of balance rows. The registry therefore has to be asked here whether
  // the print function exists.
  if (rt.registry().find("INC_PMODEL"))
    m.addAction("Document inc/plata", [](Runtime& r) {
      // A menu action returns nothing to signal the refusal with, so the beep is sounded here,
      // provided there is a toolkit.
      if (!printRow(r))
        if (ui::Toolkit* tk = entity::toolkitOf(r)) tk->beepErr();
    });
  m.label(kLine);
  (void)m.add("Fila utilizator    ", "INC_PFILA", {Value::chr("")});
  (void)m.add("Fila utilizator-sel", "INC_PFILA", {Value::chr("S")});
  (void)m.add("Fila tip registru  ", "INC_PRINTREG");
  (void)m.add("Fila tip borderou  ", "INC_PRINTBOR");
  m.label(kLine);
  m.label("Listare selectiva: ");
  (void)m.add(" -in lei           ", "INC_PRINT", {Value::chr("")});
  if (currency) (void)m.add(" -in valuta si lei ", "INC_PRINT", {Value::chr("V")});
  (void)m.add(" -liste utilizator ", "INC_REPO");
  (void)m.add("Export in Excel    ", "X_XLS");
  return m.done();
}

// "Listare selectiva " of a family.
entity::MenuEntry familyLists(Runtime& rt, bool currency) {
  // Unlike the list of a single journal, this one has no entry for printing a document or a sheet;
  // it starts with the balances of the journals instead.
  entity::ListMenu m(rt, "Listare selectiva ");
  (void)m.add("Solduri jurnale   ", "INC_SOLD");
  m.label("Listare selectiva:");
  (void)m.add("-in lei           ", "INC_PRINT", {Value::chr("")});
  if (currency) (void)m.add("-in valuta si lei ", "INC_PRINT", {Value::chr("V")});
  (void)m.add("-liste utilizator ", "INC_REPO");
  (void)m.add("Export in Excel   ", "X_XLS");
  return m.done();
}

// The journal or family inside "MI"; the one of the last run proposed, else
// the cash journal.
entity::JournalChoice chooseJournal(Runtime& rt) {
  const Value last = rt.getVar("X_JUR");
  std::string proposed = last.isText() ? trimBlanks(last.str()) : "";
  // Only the first two characters are compared. A last journal "MI2" is proposed again, while
  // "BV1", an empty text or a value that was not text falls back to "MIC".
  if (proposed.compare(0, 2, kFamily) != 0) proposed = "MIC";
  return entity::chooseJournal(rt, kFamily, proposed);
}

// Once the dispatcher opened the tables: tjur keeps the journals of this
// application that are not deleted.
bool afterOpen(Runtime& rt) {
  return rundata::keepApplicationJournals(rt);
}

}  // namespace

void attachIncBrowse(entity::EntityDef& d) {
  // Columns and layouts belong together, since the layouts hold indexes into the columns. allCash
  // later adjusts a copy of what is set here.
  d.columns = columns();
  d.layouts = layouts();
  d.browseKeys = keys();
  d.pickColumns = {kSheet, kSheetDate, kKind, kNumber, kLei};
  d.afterOpen = afterOpen;
}

bool allCash(Runtime& rt, const entity::EntityDef& def, const std::string& op) {
  // The register must be open before this is called; nothing here opens it.
  table::Table* inc = area(rt, "inc");
  if (!inc) return false;
  // The frame has to exist before keep declares the private variables, and it lasts until the
  // browse returns. The values set for this run are thus kept apart from the caller's variables of
  // the same names.
  Runtime::Frame frame(rt, "INC_ALL");
  auto keep = [&rt](const char* name) {
    // The old value is carried into the private variable because chooseJournal reads X_JUR to
    // propose the last journal. Declaring it empty would lose that proposal. A value that is not
    // text becomes empty text.
    const Value v = rt.getVar(name);
    rt.declarePrivate(name, v.isText() ? v : Value::chr(""));
  };
  keep("X_JUR");
  keep("X_JURDENUM");
  keep("X_MONEDA");
  const entity::JournalChoice c = chooseJournal(rt);
  if (!c.chosen) return false;
  rt.setVar("X_JUR", Value::chr(c.code));
  rt.setVar("X_JURDENUM", Value::chr(c.name));
  std::string currency;
  {
    // Record and order are saved because journalCurrency works on the same table and may move it.
    // The order is restored first, then the record. At end of file 0 is kept, and no record is
    // returned to.
    const std::uint32_t at = inc->eof() ? 0 : inc->recNo();
    const int order = inc->order();
    // A family's code is passed without its blanks, a journal's code as it stands. The JournalView
    // below uses the same form, so the currency and the rows come from the same selection.
    currency = journalCurrency(*inc, c.journal ? c.code : trimBlanks(c.code));
    (void)inc->setOrder(order);
    if (at) (void)inc->goTo(at);
  }
  rt.setVar("X_MONEDA", Value::chr(currency));
  const bool foreign = !trimBlanks(currency).empty();

  // Titles, menus and the first layout depend on the journal chosen, so they are changed on a
  // copy. The caller's definition stays as it was for the next run.
  entity::EntityDef d = def;
  const std::string title = std::string(kIncTitle) + " / " + c.name;
  d.browseTitleOf = [title](Runtime&) { return title; };
  for (entity::Layout& l : d.layouts) l.title = title;
  if (c.journal) {
    // The bar's captions as they are where they fit; on a narrower screen
    // (80 columns) three of them take short forms a reader knows, so the bar
    // never shows a word cut in the middle.
    ui::Toolkit* tk = entity::toolkitOf(rt);
    // maxCol() is the last column counted from 0, hence the + 1. A last column of 79 means 80
    // columns and the short captions; 86 means 87, just enough for the full ones. Without a
    // toolkit the screen counts as narrow.
    const bool narrow = !tk || tk->maxCol() + 1 < kFullBarWidth;
    entity::journalCaptions(d.menu);
    d.menu.view = narrow ? "Vizual." : "Vizualiz";
    d.menu.edit = narrow ? "Modif." : "Modificare";
    // A currency journal opens on its currency set.
    if (foreign) d.firstLayout = [](Runtime&, table::Table&) { return 2; };
    // The copy may carry extra entries from the definition, so they go before this journal's own
    // are added. Closing a sheet comes first, and only if its function is registered; the lists
    // follow.
    d.extraMenu.clear();
    if (rt.registry().find("INC_INCH")) {
      entity::MenuEntry close;
      close.caption = narrow ? "Inchid." : "Inchidere";
      close.name = "INC_INCH";
      close.beforeDelete = true;
      d.extraMenu.push_back(close);
    }
    d.extraMenu.push_back(journalLists(rt, foreign));
  } else {
    // A family keeps viewing, returning and the lists. The captions for editing, adding, copying
    // and removing are emptied, and the question whether layouts apply is answered with no.
    d.layoutsWhen = [](Runtime&, table::Table&) { return false; };
    d.menu.view = "Vizualizare";
    d.menu.edit = d.menu.add = d.menu.copy = d.menu.remove = "";
    d.menu.back = "Esc-revenire";
    d.extraMenu = {familyLists(rt, foreign)};
  }
  // A list menu may come back with neither a name nor entries, and is dropped here. The closing
  // entry has no entries either but survives through its name. The import/export menu is added
  // afterwards and so is not filtered.
  std::erase_if(d.extraMenu,
                [](const entity::MenuEntry& e) { return e.name.empty() && e.entries.empty(); });
  if (auto m = packages::importExportMenu(rt, "INC_", c.code)) d.extraMenu.push_back(std::move(*m));
  d.lists.clear();
  // The view is built before goBottom, so that the move to the last row happens within the chosen
  // journal or family. It must stay a named local: allEntity runs while it exists, and it is
  // destroyed only after the result has been computed.
  entity::JournalView view(*inc, c.journal ? c.code : trimBlanks(c.code), 1);
  (void)inc->goBottom();
  return entity::allEntity(rt, d, op);
}

}  // namespace qv::cash
