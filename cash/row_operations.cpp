// The record operations of a cash row. See row_operations.h.
//
// Layer: cash.
#include "cash/row_operations.h"

#include "cash/row_arithmetic.h"
#include "cash/row_buffer.h"
#include "cash/row_form.h"
#include "cash/sheet_numbers.h"
#include "cash/spread_shares.h"
#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/rounding.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "entity/record/texts.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/table/field.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/toolkit.h"

namespace qv::cash {
namespace {

using rundata::area;
using rundata::callWithRefs;
using rundata::text;

constexpr char kEditStale[] = "Modificari de alt utilizator, MODIFICARE ABANDONATA !";
constexpr char kNumberTakenAdd[] = "Numar document existent. ADAUGARE ABANDONATA !";
constexpr char kTooLong[] = "Numar document prea lung. Modificati numar document si reluati";
constexpr char kOver99[] = "Numar ordine document generat > 99 !";
// The counter is written as two digits after the "/", so 99 is the last number a spread can give.
constexpr int kMaxCounter = 99;

using incvar::balance;
using incvar::collection;
using incvar::day;
using incvar::flag;
using incvar::foreign;
using incvar::generated;
using incvar::get;
using incvar::number;
using incvar::set;
using incvar::setAmount;
using incvar::validated;
using incvar::yes;
// The first three characters decide, so a journal such as "MIC2" counts as cash too.
bool cashCollection(Runtime& rt) {
  return collection(rt) && incvar::text(rt, col::NRJUR).compare(0, 3, "MIC") == 0;
}
std::string amountText(double v) {
  return trimBlanks(formatNumber(v, 16, 2));
}
ui::Toolkit* toolkit(Runtime& rt) {
  return entity::toolkitOf(rt);
}

// The layout comes from X_FLGECRAN and falls back to 1 when that variable holds no number.
entity::FormMode formMode(Runtime& rt, char op) {
  const Value layout = rt.getVar("X_FLGECRAN");
  return {op, false, layout.isNum() ? static_cast<int>(layout.num()) : 1, ""};
}

// The form read once: false when abandoned.
bool readForm(Runtime& rt, const entity::EntityDef& def, char op) {
  ui::Toolkit* tk = toolkit(rt);
  if (!tk) return false;
  const entity::FormMode mode = formMode(rt, op);
  // The form is built and read with the same mode, and its window is shown until the scope ends,
  // whether the reading was accepted or abandoned.
  ui::WindowRef form = entity::getsEntity(rt, def, mode);
  ui::WindowScope shown(*tk, form);
  return entity::readWithHook(rt, def, *form, mode);
}

// The menu "VALIDARE/INVALIDARE"; the entry chosen, "" on Esc.
std::string chooseEntry(Runtime& rt, const std::vector<std::string>& entries) {
  ui::Toolkit* tk = toolkit(rt);
  if (!tk || entries.empty()) return "";
  ui::PullDownSpec spec;
  spec.title = "VALIDARE/INVALIDARE";
  for (const std::string& e : entries) spec.items.push_back({e, 0});
  tk->mesHlp("Enter      - Selectare optiune");
  const int choice = tk->pullDown(spec);
  // The choice counts from 1. Whatever falls outside the list, Esc included, becomes "", which
  // callers take as no entry chosen.
  if (choice < 1 || choice > static_cast<int>(entries.size())) return "";
  return entries[static_cast<std::size_t>(choice - 1)];
}

// The state "V  " validates and three blanks invalidate. The call's result is not looked at, so a
// caller learns nothing of a refusal here.
void validate(Runtime& rt, const char* state) {
  (void)callByName(rt, "INC_VALID", {Value::chr(state)});
}

// ---- The add ------------------------------------------------------------------

// The type's "#INCEPUT" initialisation.
bool initialise(Runtime& rt) {
  // A registered INC_INITIALIZARE takes precedence, and its answer can abandon the add. The other
  // way runs the process of the type's key, 5 + 5 + 1 characters, and goes on whatever that
  // returned.
  if (rt.registry().find("INC_INITIALIZARE")) return yes(callByName(rt, "INC_INITIALIZARE"));
  const std::string key = padRight(incvar::text(rt, col::NRJUR), 5) +
                          padRight(incvar::text(rt, col::TIPDOC), 5) +
                          padRight(incvar::text(rt, col::MODEL), 1);
  (void)callByName(rt, "TDOC_INIPROCESS", {Value::chr(key)});
  return true;
}

bool journalEmpty(Runtime& rt, const std::string& journal) {
  entity::TableScope scope(rt, "inc", 1);
  table::Table* inc = scope.table();
  // Without the table the journal counts as empty. Otherwise the soft seek is followed past
  // deleted rows, so a journal holding nothing but deleted rows is empty too. The journal must be
  // padded to its field.
  if (!inc) return true;
  for ((void)inc->seek(Value::chr(journal), table::SeekMode::Soft); !inc->eof();
       (void)inc->skip(1)) {
    if (text(*inc, col::NRJUR) != journal) return true;
    if (!inc->deleted()) return false;
  }
  return true;
}

// The new row's buffer: the opening balance of an empty journal, else a
// type chosen and initialised. False when abandoned.
bool startRow(Runtime& rt, const entity::EntityDef& def, const std::string& journal) {
  // The buffer is cleared first, then INC_INIT fills it, with "S" for the opening balance or ""
  // with a type and model for an ordinary row. The derived values are loaded after that, as they
  // depend on what it put there.
  entity::initBuffer(rt, def);
  if (journalEmpty(rt, journal)) {
    (void)callByName(rt, "INC_INIT", {Value::chr("S")});
    loadDerived(rt);
    return true;
  }
  const std::optional<Value> chosen =
      callByName(rt, "HLP_TDOCADD", {Value::num(5), Value(), Value(), Value::chr(journal)});
  table::Table* tdoc = area(rt, "tdoc");
  // The chosen type is read from the current record of tdoc, so an answer of yes is not enough:
  // the table must also stand on a row.
  if (!yes(chosen) || !tdoc || tdoc->eof()) return false;
  (void)callByName(
      rt, "INC_INIT",
      {Value::chr(""), Value::chr(text(*tdoc, col::COD)), Value::chr(text(*tdoc, col::MODEL))});
  loadDerived(rt);
  return initialise(rt);
}

// Copies what the search for documents needs out of the buffer, so the search works on the row as
// it was typed.
SpreadStart spreadStart(Runtime& rt) {
  SpreadStart start;
  start.collection = collection(rt);
  start.partnerKind = incvar::text(rt, col::TIPPART);
  start.partner = incvar::text(rt, col::PARTENER);
  start.currency = incvar::text(rt, col::MONEDA);
  start.number = incvar::text(rt, col::NRFAC);
  start.part = incvar::text(rt, col::TIPFACT);
  start.negative = flag(rt, '-');
  return start;
}

// The amount typed against the named document's open amount: the
// difference to spread (the open amounts shown in the form).
double difference(Runtime& rt) {
  const std::vector<OpenDocument> docs = spreadDocuments(rt, spreadStart(rt));
  if (!docs.empty()) {
    // The first document is the one the row names. With none found, the open amounts already in
    // the buffer are used.
    setAmount(rt, "DE", docs.front().lei);
    setAmount(rt, "DEVAL", docs.front().currency);
  }
  // A foreign row is measured in its currency, others in lei. 150 typed against 119 open gives 31
  // to spread; 50 against 119 gives -69, which addCash() does not spread.
  if (foreign(rt)) return roundDecimal(number(rt, col::SUMAVAL) - number(rt, "DEVAL"), 2);
  return roundDecimal(number(rt, col::SUMA) - number(rt, "DE"), 2);
}

enum class Answer { Spread, Accept, Abandon };

// " Repartizare ", " Acceptare suma ", " Esc - Abandon ".
Answer askSpread(Runtime& rt, double diff) {
  ui::Toolkit* tk = toolkit(rt);
  // With no screen to ask on, the amount is accepted as typed and nothing is spread.
  if (!tk) return Answer::Accept;
  const bool in = collection(rt);
  const std::string cur = trimBlanks(incvar::text(rt, col::MONEDA));
  auto amounts = [&](double lei, double currency) {
    std::string s = amountText(lei) + " lei";
    if (!cur.empty()) s += " (" + amountText(currency) + " " + cur + ")";
    return s;
  };
  // The call hands its results back through the vector; the partner's name is read from the second
  // place and stays empty if no text came back.
  std::vector<Value> a(15);
  a[0] = Value::chr(incvar::text(rt, col::TIPPART) + incvar::text(rt, col::PARTENER));
  (void)callWithRefs(rt, "VF_PART", a);
  const std::string name = a[1].isText() ? rtrimBlanks(a[1].str()) : "";
  std::vector<std::string> lines = {
      std::string(in ? "incasata:" : "platita:") + " " +
          amounts(number(rt, col::SUMA), number(rt, col::SUMAVAL)),
      std::string(in ? "incasat:" : "platit:") + " " +
          amounts(number(rt, "DE"), number(rt, "DEVAL")),
      std::string(40, '-'),
      "Diferenta:       " + amountText(diff) + (cur.empty() ? " lei" : " " + cur),
      "",
      std::string("Repartizati diferenta pe facturile ") +
          (in ? "neincasate ale clientului: " : "neplatite ale furnizorului: ") +
          trimBlanks(incvar::text(rt, col::PARTENER)) + " - " + name + " ?"};
  auto w = ui::newOptions(*tk, "", std::nullopt, std::nullopt, std::nullopt, Value::chr("POPUP"),
                          lines, {" Repartizare ", " Acceptare suma ", " Esc - Abandon "}, 1);
  const Value ran = tk->popupWindow(w);
  // A window that did not end with a logical true, as well as the third button, abandons the add.
  if (!ran.isLogical() || !ran.logical()) return Answer::Abandon;
  switch (ui::optionsChoice(*w)) {
    case 1:
      return Answer::Spread;
    case 2:
      return Answer::Accept;
    default:
      return Answer::Abandon;
  }
}

// The buffer as a new row; validated when asked. The row added, 0 when not.
std::uint32_t save(Runtime& rt, const entity::EntityDef& def, bool validateIt) {
  const entity::Result r = entity::saveAdd(rt, def);
  entity::tell(rt, r);
  table::Table* inc = area(rt, "inc");
  if (!r.ok() || !inc) return 0;
  // The record number is kept because validation may move the table's position; afterwards the
  // table is put back on the new row. Callers use 0 as "not saved".
  const std::uint32_t added = inc->recNo();
  if (validateIt) validate(rt, "V  ");
  (void)inc->goTo(added);
  return added;
}

// The blank of a field of inc, as wide as the table has it.
Value blankOf(Runtime& rt, const std::string& field) {
  table::Table* inc = area(rt, "inc");
  const int pos = inc ? inc->fieldPos(field) : 0;
  // Field positions count from 1 and 0 means no such field, while the list of fields counts from
  // 0, hence the minus one.
  if (pos == 0) return Value::chr("");
  return table::blankValue(inc->fields()[static_cast<std::size_t>(pos - 1)]);
}

// One row of a spread: the document, its number and its share.
void generatedRow(Runtime& rt, const std::string& base, int counter, const OpenDocument* doc) {
  set(rt, col::NRDOC, Value::chr(subRowNumber(base, counter)));
  set(rt, col::STARE, Value::chr("   "));
  set(rt, col::NRFAC, Value::chr(doc ? padRight(doc->number, 6) : std::string(6, ' ')));
  set(rt, col::TIPFACT, Value::chr(doc ? doc->part : (collection(rt) ? " " : "F")));
  set(rt, "SRV0", Value::num(number(rt, foreign(rt) ? "SUMARV" : "SUMAR"), 12, 2));
  set(rt, "SUMAR0", Value::num(number(rt, "SUMAR"), 12, 2));
  // Starts as the whole rest, which is what a row without a document takes; a document replaces it
  // with its own share.
  Share s{number(rt, "SUMAR"), number(rt, "SUMARV")};
  if (doc) {
    s = shareOf(number(rt, "SUMAR"), number(rt, "SUMARV"), *doc, number(rt, col::CURS),
                foreign(rt));
    // The document's data (partner, explanation, account, open amounts),
    // the share kept.
    setAmount(rt, col::SUMA, s.lei);
    setAmount(rt, col::SUMAVAL, s.currency);
    if (rt.registry().find("INC_VALFAC")) {
      std::vector<Value> a{Value::chr("g"), Value::chr(""), Value::logical(true)};
      (void)callWithRefs(rt, "INC_VALFAC", a);
    }
  } else {
    // The rest without a document: its partner stays, and it and the
    // account are the user's again, blank as wide as their fields so the
    // form edits them whole.
    for (const char* f : {col::OBS1FAC, col::CONTCR}) set(rt, f, blankOf(rt, f));
    set(rt, "CONTIT", Value::chr(""));  // the name of the account cleared
    // Without a document there is nothing open to compare with, so amounts left from the previous
    // row of the spread are cleared.
    for (const char* f : {"DE", "DEVAL", "FTVANEEX"}) setAmount(rt, f, 0);
    if (rt.hasVar("INC_DOCFIX")) rt.setVar("INC_DOCFIX", Value::logical(false));
  }
  setAmount(rt, col::SUMA, s.lei);
  setAmount(rt, col::SUMAVAL, s.currency);
  // The rest goes down by the share in both lei and currency: a share of 119 out of 150 leaves 31.
  // The caller keeps the earlier rest to put back if the row is not saved.
  setAmount(rt, "SUMAR", number(rt, "SUMAR") - s.lei);
  setAmount(rt, "SUMARV", number(rt, "SUMARV") - s.currency);
}

bool restLeft(Runtime& rt) {
  // Rounded before the comparison, so a tiny remainder from subtracting fractions does not start
  // another row. A foreign row looks at the currency rest alone.
  return roundDecimal(number(rt, foreign(rt) ? "SUMARV" : "SUMAR"), 2) > 0;
}

// The rest that was not spread.
void tellRest(Runtime& rt) {
  ui::Toolkit* tk = toolkit(rt);
  if (!tk || !restLeft(rt)) return;
  const std::string what = foreign(rt) ? amountText(number(rt, "SUMARV")) + " " +
                                             trimBlanks(incvar::text(rt, col::MONEDA))
                                       : amountText(number(rt, "SUMAR")) + " lei";
  auto w =
      ui::newOptions(*tk, "", std::nullopt, std::nullopt, std::string("Atentie !"),
                     Value::chr("POPUP"), {what + " nu a fost repartizata !"}, {" Terminare "}, 1);
  (void)tk->popupWindow(w);
}

// The spreading from the row typed: its number base, the named document
// first. The last row added.
std::uint32_t spread(Runtime& rt, const entity::EntityDef& def) {
  // A number typed with a sub-row ending is cut back to its base, and the rows of the spread are
  // then numbered from 1 on that base.
  const std::string base = dropSubRow(incvar::text(rt, col::NRDOC));
  // Fetched once, before the loop starts changing the buffer the search is based on. The loop's
  // pointers into the list stay good because it is not altered.
  const std::vector<OpenDocument> docs = spreadDocuments(rt, spreadStart(rt));
  setAmount(rt, "SUMAR", number(rt, col::SUMA));
  setAmount(rt, "SUMARV", number(rt, col::SUMAVAL));
  std::uint32_t last = 0;
  std::size_t next = 0;
  // With 150 typed and shares of 119 and 20, the first two rows take those, the third takes the
  // remaining 11 without a document, and the loop ends after it.
  for (int counter = 1; restLeft(rt); ++counter) {
    if (counter > kMaxCounter) {
      rundata::sayError(rt, kOver99);
      break;
    }
    // A document is used up when it is offered, even if its row is then ignored, so it is not
    // offered twice. After the last one the rest goes to a row without a document.
    const OpenDocument* doc = next < docs.size() ? &docs[next++] : nullptr;
    const double rest = number(rt, "SUMAR"), restCurrency = number(rt, "SUMARV");
    // A row not saved leaves the rest as it was before it.
    auto notSaved = [&] {
      setAmount(rt, "SUMAR", rest);
      setAmount(rt, "SUMARV", restCurrency);
    };
    generatedRow(rt, base, counter, doc);
    // Leaving the form ends the spread, but the rows saved before it stay.
    if (!readForm(rt, def, 'A')) {
      notSaved();
      break;
    }
    std::vector<std::string> entries = validationEntries(rt, true, true);
    const std::string choice = chooseEntry(rt, entries);
    // The blank at the end belongs to the entry as validationEntries() writes it; changing one
    // text without the other would turn "ignore" into "abandon".
    if (choice == "Ignora ") {
      notSaved();
      // Undoes the loop's step, so the next document takes the same number and the numbering has
      // no gap. Ignoring the row without a document ends the loop, which would otherwise offer it
      // again and again.
      --counter;  // the number is not used
      if (!doc) break;
      continue;
    }
    // Reached by "Abandon" and by Esc, which gives an empty text.
    if (choice != "Validare" && choice != "Continuare") {
      notSaved();
      break;
    }
    const std::uint32_t added = save(rt, def, choice == "Validare");
    if (!added) {
      notSaved();
      break;
    }
    last = added;
    if (!doc) break;
  }
  // Runs on each way out of the loop, so an abandoned, refused or overnumbered spread still tells
  // the user what amount is left over.
  tellRest(rt);
  return last;
}

}  // namespace

std::vector<std::string> validationEntries(Runtime& rt, bool add, bool spreading) {
  std::vector<std::string> out;
  // Opening balances and generated rows get no menu at all; chooseEntry() then returns "" without
  // showing anything.
  if (balance(rt) || generated(rt)) return out;
  // Validation is offered once the row has its account, or when the flag 'C' is set.
  const bool offered = !trimBlanks(incvar::text(rt, col::CONTCR)).empty() || flag(rt, 'C');
  // An existing row gets at most one entry, the opposite of its present state, and no "Abandon".
  if (!add) {
    if (validated(rt))
      out.push_back("Invalidare");
    else if (offered)
      out.push_back("Validare");
    return out;
  }
  if (offered) out.push_back("Validare");
  if (spreading) {
    // In a spread the row needs an entry that saves it, so "Continuare" stands in when validation
    // is not offered. Without an account the menu is "Continuare", "Ignora ", "Abandon"; with one
    // it begins with "Validare".
    if (!offered) out.push_back("Continuare");
    out.push_back("Ignora ");
  }
  if (!out.empty()) out.push_back("Abandon");
  return out;
}

// An empty text lets the operation go on. Editing is refused here for an opening balance, deleting
// has the checks below, and any other operation passes.
std::string incMayOpen(Runtime& rt, char op) {
  if (op == 'E') return balance(rt) ? "Modificare sold INTERZISA !" : "";
  if (op != 'D') return "";
  entity::TableScope scope(rt, "inc", 1);
  table::Table* inc = scope.table();
  if (!inc) return "";
  const std::string journal = padRight(incvar::text(rt, col::NRJUR), 5),
                    sheet = padRight(incvar::text(rt, col::NRFILA), 6);
  // An opening balance is judged by the sheet after it, and by the archive date: a row dated on
  // that very day is refused too.
  if (balance(rt)) {
    if (nextSheetClosed(*inc, journal, sheet))
      return "Fila urmatoare este inchisa, STERGERE INTERZISA !";
    const Value archive = rt.getVar("DATAARHIVA");
    if (archive.isDate() && !archive.date().empty() && day(rt, col::DATA) <= archive.date())
      return "Data <= data arhiva. STERGERE INTERZISA !";
    return "";
  }
  if (sheetClosed(*inc, journal, sheet)) return "Fila este inchisa, STERGERE INTERZISA !";
  if (validated(rt))
    return std::string(collection(rt) ? "Incasare" : "Plata") + " validata, STERGERE INTERZISA !";
  return "";
}

std::string incPrepare(Runtime& rt, char op) {
  if (op != 'A' && op != 'E') return "";
  // Looks at the sheet again when the row is about to be written, as another user may have closed
  // it while the form was open; the texts for both operations say the change is given up.
  if (!balance(rt)) {
    entity::TableScope scope(rt, "inc", 1);
    table::Table* inc = scope.table();
    if (inc && sheetClosed(*inc, padRight(incvar::text(rt, col::NRJUR), 5),
                           padRight(incvar::text(rt, col::NRFILA), 6)))
      return op == 'A' ? entity::text::kAddStale : kEditStale;
  }
  // The uniqueness rule is checked here just for additions to the cash collection journals; other
  // rows go on without it.
  if (op == 'A' && cashCollection(rt)) {
    entity::TableScope scope(rt, "inc", -1);
    table::Table* inc = scope.table();
    NumberCheck c;
    c.journal = incvar::text(rt, col::NRJUR);
    c.sheet = incvar::text(rt, col::NRFILA);
    c.kind = incvar::text(rt, col::TIPIP);
    c.type = padRight(incvar::text(rt, col::TIPDOC), 5);
    c.number = incvar::text(rt, col::NRDOC);
    c.day = day(rt, col::DATA);
    c.documentDay = day(rt, col::DATADOC);
    // The row just appended is the only one to leave out.
    c.self = inc && !inc->eof() ? inc->recNo() : 0;
    if (inc && numberTaken(*inc, c)) return kNumberTakenAdd;
  }
  return "";
}

std::uint32_t addCash(Runtime& rt, const entity::EntityDef& def) {
  entity::OperationScope op(rt, def, 'A');
  table::Table* inc = area(rt, "inc");
  if (!inc || !toolkit(rt) || !x_AccesTest(rt, "A")) return 0;
  Runtime::Frame frame(rt, "INC_ADD");
  const Value journal = rt.getVar("X_JUR");
  // Without a text in X_JUR the journal is "MIC". The padding to five matters, because
  // journalEmpty() compares the whole field.
  const std::string jur = padRight(journal.isText() ? journal.str() : "MIC", 5);
  // The filter is off while the row is added.
  const std::function<bool()> filter = inc->filter();
  const std::string filterText = inc->filterText();
  inc->clearFilter();
  std::uint32_t added = 0;
  if (startRow(rt, def, jur)) {
    // The form is read again only when the number is too long to spread; the other ways through
    // the loop leave it.
    for (;;) {
      if (!readForm(rt, def, 'A')) break;
      bool spreadIt = false;
      // A spread is considered when the row names a document and a partner and has a positive lei
      // amount. Typing no more than the open amount asks nothing.
      if (!balance(rt) && !trimBlanks(incvar::text(rt, col::NRFAC)).empty() &&
          !trimBlanks(incvar::text(rt, col::PARTENER)).empty() && number(rt, col::SUMA) > 0) {
        const double diff = difference(rt);
        if (diff > 0) {
          const Answer a = askSpread(rt, diff);
          // Nothing has been saved yet, so the whole add is dropped and 0 is returned.
          if (a == Answer::Abandon) break;
          spreadIt = a == Answer::Spread;
        }
      }
      if (spreadIt) {
        // A spread adds "/" and two digits, so the base may have 17 characters to fit the 20 of
        // the document number. Checked before the first row is made, with the form opened again to
        // shorten it.
        if (trimBlanks(dropSubRow(incvar::text(rt, col::NRDOC))).size() > 17) {
          rundata::sayError(rt, kTooLong);
          continue;
        }
        added = spread(rt, def);
        break;
      }
      const std::vector<std::string> entries = validationEntries(rt, true, false);
      const std::string choice = chooseEntry(rt, entries);
      // Any answer but "Validare", Esc and "Abandon" among them, still saves the row; it is just
      // left not validated.
      added = save(rt, def, choice == "Validare");
      break;
    }
  }
  // All ways out of the loop come through here. An early return placed between the clearing and
  // this line would leave the table without its filter.
  if (filter) inc->setFilter(filter, filterText);
  // The position is set after the filter is back, so the table ends on the new row.
  if (added) (void)inc->goTo(added);
  return added;
}

std::optional<bool> editCash(Runtime& rt, const entity::EntityDef& def) {
  table::Table* inc = area(rt, "inc");
  if (!inc || inc->eof() || !toolkit(rt)) return false;
  Runtime::Frame frame(rt, "INC_EDIT");
  loadDerived(rt);
  struct Kept {
    std::string journal, sheet, model, centre;
    Date day;
  };
  auto kept = [&rt] {
    return Kept{incvar::text(rt, col::NRJUR), incvar::text(rt, col::NRFILA),
                incvar::text(rt, col::MODEL), incvar::text(rt, col::CENTDOC), day(rt, col::DATA)};
  };
  // Taken before the form is read, since the form changes the same buffer.
  const Kept before = kept();
  const bool wasOpen = trimBlanks(incvar::text(rt, col::STARE)).empty();
  if (!readForm(rt, def, 'E')) return false;
  entity::Result r = entity::saveEdit(rt, def);
  // The text is replaced before it is shown, so a row changed by another user gives the cash
  // register's own message.
  if (r.outcome == entity::Outcome::Stale) r.message = kEditStale;
  entity::tell(rt, r);
  if (!r.ok()) return false;
  const Kept now = kept();
  // A row moved to another journal, sheet or day ends here, saved but without the validation menu.
  if (now.journal != before.journal || now.sheet != before.sheet || now.day != before.day)
    return true;
  const bool same = now.model == before.model && now.centre == before.centre;
  // A row that was open gets the menu. One already validated gets it just when model and centre
  // are unchanged; if either changed, the edit ends here.
  if (!wasOpen && !same) return true;
  const std::string choice = chooseEntry(rt, validationEntries(rt, false, false));
  if (choice == "Validare")
    validate(rt, "V  ");
  else if (choice == "Invalidare")
    validate(rt, "   ");
  return true;
}

}  // namespace qv::cash
