// The month's entries as an entity. See cexp_entries.h.
//
// Layer: accounting.
#include "accounting/cexp_entries.h"

#include "accounting/qkald_chart.h"
#include "accounting/qkald_state.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/params.h"
#include "core/tables.h"
#include "entity/entity_lists.h"
#include "entity/list_kit.h"
#include "entity/record/def_builders.h"
#include "entity/record/run_tables.h"
#include "entity/screens.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::accounting {
namespace {

using entity::BrowseColumn;
using entity::columnOf;
using entity::FormField;
using entity::FormMode;

constexpr char kJournalMissing[] = "Jurnal contabil INEXISTENT !";
constexpr char kNotImportable[] = "Jurnalul nu poate fi importat in qKALD !";
constexpr char kTypeMissing[] = "Tip document INEXISTENT !";
constexpr char kNoTerm[] = "Termen inexistent !";
// Both pictures are 15 characters wide, so switching between an amount and a quantity trades a
// whole digit for a third decimal without moving the right edge.
constexpr const char* kAmountPicture = "999999999999.99";
constexpr const char* kQuantityPicture = "99999999999.999";
// The form's size, and the columns of its sides' unit and title (under
// "Um" and "Titlu" of its header).
constexpr int kFormWidth = 77, kFormHeight = 18, kUnitCol = 18, kTitleCol = 22;
// This is the length of an explicit title in the buffer. titleNote adds 2 for the brackets, so its
// note takes 52 columns from kTitleCol and still ends inside kFormWidth.
constexpr std::size_t kTitleWidth = 50;

// Reads a field of the entry being edited from its CEXP_ variable. A variable that holds no text
// gives an empty string, so callers can test for blank without checking the type first.
std::string var(Runtime& rt, const char* field) {
  const Value v = rt.getVar(std::string("CEXP_") + field);
  return v.isText() ? v.str() : std::string();
}

// Both flags must hold. Until the run's chart is marked as checked the answer is false, and then
// the form leaves out its unit fields and refreshValue treats the entry as an amount.
bool chartKeepsUnits(Runtime& rt) {
  return qkaldRun(rt).checked && qkaldRun(rt).flagX;
}

// The centres' rubric of the dictionary.
std::string centreRubric(Runtime& rt) {
  // The result is padded to 12 because centreCheck puts the centre's code straight after it to
  // form one dictionary key. When the function gives no text the rubric is "Centru" and six
  // blanks.
  std::optional<Value> r = callByName(rt, "GET_CENTRU", {Value::chr("V")});
  return r && r->isText() ? padRight(r->str(), 12) : padRight("Centru", 12);
}

// One unit on either side is enough to make the row's VAL a quantity. This judges a stored row,
// while quantityEntry judges the entry in the form and asks the chart as well.
bool hasUnit(table::Table& t) {
  return !isBlank(rundata::text(t, col::UMDB)) || !isBlank(rundata::text(t, col::UMCR));
}

// These are positions in the vector that columns() returns, and the layouts pick their columns by
// them. A column added, removed or moved must change in both places alike, or the layouts show the
// wrong ones.
enum Col {
  kMark,
  kJournal,
  kType,
  kNumber,
  kDate,
  kRef,
  kDebit,
  kDebitUnitCentre,
  kUnitDb,
  kCredit,
  kCreditUnitCentre,
  kUnitCr,
  kAmount,
  kQuantity,
  kCentDb,
  kCentCr
};

// Builds the full set of browse columns once; each layout then shows a selection. Whatever depends
// on the run, such as the centres' rubric, is left to lambdas that receive the Runtime when
// called.
std::vector<BrowseColumn> columns() {
  BrowseColumn mark;
  mark.heading = " ";
  mark.data = [](Runtime&, table::Table& t) { return Value::chr(hasUnit(t) ? "*" : " "); };
  BrowseColumn day;
  day.heading = "Data ";
  day.order = 2;
  day.data = [](Runtime&, table::Table& t) {
    const Date d = rundata::date(t, col::DATADOC);
    char b[8];
    // Gives day and month only, five characters: 1 December 2026 shows as "01.12". An empty date
    // shows as blanks around the dot, in the same width.
    std::snprintf(b, sizeof b, "%02d.%02d", d.month(), d.dayOfMonth());
    return Value::chr(d.empty() ? "  .  " : b);
  };
  BrowseColumn ref = columnOf("  Explicatii ", col::REF, 5, "", true);
  ref.ordered = [](Runtime& rt) { return xparam_Gdanu(rt, "CONTARE", "ORDINE_DENUM", "NU"); };
  // Joins account, unit and centre of one side into a single column, hence the empty field name
  // given to columnOf. The inner lambda keeps the bare pointers, so the names passed must live as
  // long as the program does.
  auto sided = [](const char* heading, const char* account, const char* unit, const char* centre,
                  int order) {
    BrowseColumn c = columnOf(heading, "", order, "HLP_CONT");
    c.data = [account, unit, centre](Runtime&, table::Table& t) {
      return Value::chr(rundata::text(t, account) + " " + rundata::text(t, unit) +
                        rundata::text(t, centre));
    };
    return c;
  };
  BrowseColumn amount = columnOf("    Valoare    ", col::VAL, 0, "", false, kAmountPicture);
  amount.data = [](Runtime&, table::Table& t) {
    // A row with a unit holds a quantity in VAL, so it counts as 0 here rather than being shown as
    // money.
    return Value::num(hasUnit(t) ? 0 : rundata::num(t, col::VAL), 15, 2);
  };
  // Unlike the amount, this column has no data function of its own: rows with and without a unit
  // both show VAL, to three decimals.
  BrowseColumn quantity = columnOf("    Valoare    ", col::VAL, 0, "", false, kQuantityPicture);
  BrowseColumn centDb = columnOf("  Cent DB   ", col::CENTDB);
  BrowseColumn centCr = columnOf("  Cent CR   ", col::CENTCR);
  for (BrowseColumn* c : {&centDb, &centCr})
    c->helpRun = [](Runtime& rt, int top, int left, int bottom) {
      entity::dictionaryHelp(centreRubric(rt))(rt, top, left, bottom);
    };
  // The order here must be that of enum Col.
  return {mark,
          columnOf("Jurn.", col::NRJUR),
          columnOf("T.doc", col::CODDCM, 1),
          columnOf("Nr.doc", col::NRDOC),
          day,
          ref,
          columnOf(" Cont DB   ", col::CONTDB, 3, "HLP_CONT"),
          sided(" Cont DB   Um  Centru     ", col::CONTDB, col::UMDB, col::CENTDB, 3),
          columnOf("UmD", col::UMDB),
          columnOf(" Cont CR   ", col::CONTCR, 4, "HLP_CONT"),
          sided(" Cont CR   Um  Centru     ", col::CONTCR, col::UMCR, col::CENTCR, 4),
          columnOf("UmC", col::UMCR),
          amount,
          quantity,
          centDb,
          centCr};
}

// The journal of the form: known, and importable into the accounting product.
std::string journalCheck(Runtime& rt, const Value& v) {
  std::string aplic;
  // The key is padded to 5, so "MR" is sought as "MR" and three blanks. The callback copies APLIC
  // out while the row is at hand, as it is needed after the look-up ends.
  const bool found = rundata::lookUp(rt, "tjur", padRight(v.str(), 5), [&aplic](table::Table& t) {
    aplic = rundata::text(t, col::APLIC);
  });
  if (!found) return kJournalMissing;
  // Journals marked with the letter C belong to the accounting product; afterOpen keeps the
  // application's journals by the same letter. An empty message accepts the value.
  if (aplic.find('C') == std::string::npos) return kNotImportable;
  return "";
}

// A type of the journal or of one of its ancestors (a warning only).
std::string typeCheck(Runtime& rt, const Value& v) {
  if (isBlank(v.str())) return "";
  std::string journal = rtrimBlanks(var(rt, col::NRJUR));
  // Climbs to the ancestors by dropping the journal's last character. For journal "MVF" the type
  // is sought under "MVF", then "MV", then "M", and the first match accepts it. The trailing
  // blanks are trimmed beforehand, since dropping a blank would only build the same padded key
  // again. A blank journal skips the loop and leads straight to the warning.
  for (; !journal.empty(); journal.pop_back()) {
    bool found = false;
    const std::string key = padRight(journal, 5) + padRight(v.str(), 5);
    found = rundata::lookUp(rt, "tdoc", key, [](table::Table&) {});
    if (found) return "";
  }
  rundata::sayWarning(rt, kTypeMissing, 1);
  return "";
}

std::string centreCheck(Runtime& rt, const Value& v) {
  // A blank centre is allowed, and where VF_DICT is not registered there is nothing to check
  // against, so the value passes.
  if (isBlank(v.str()) || !rt.registry().find("VF_DICT")) return "";
  std::optional<Value> ok = callByName(rt, "VF_DICT", {Value::chr(centreRubric(rt) + v.str())});
  // Only a logical true accepts the centre. No result, or a result of another type, is refused
  // like a false one.
  return ok && ok->isLogical() && ok->logical() ? "" : kNoTerm;
}

// "-" + the chart's title, or "[" + the explicit title + "]", padded so
// that a shorter title drawn again hides a longer one.
std::function<Value(Runtime&)> titleNote(const char* account, const char* title) {
  // The explicit title wins over the chart's. The chart is consulted only once it is checked and
  // an account is given; an account it does not find leaves the note blank. An own title "Marfuri"
  // shows as "[Marfuri]" followed by blanks up to 52 characters.
  return [account, title](Runtime& rt) {
    std::string shown;
    if (const std::string own = rtrimBlanks(var(rt, title)); !own.empty()) {
      shown = "[" + own + "]";
    } else if (const std::string code = var(rt, account); !isBlank(code) && qkaldRun(rt).checked) {
      AccountFound f = vfCont(rt, padAccount(rtrimBlanks(code)));
      if (f.found) shown = "-" + rtrimBlanks(f.title.str());
    }
    return Value::chr(padRight(shown, kTitleWidth + 2));
  };
}

// Reads the units from the form's buffer. A unit there does not count while the chart keeps no
// quantities, so the value is then labelled, pictured and rounded as an amount.
bool quantityEntry(Runtime& rt) {
  return chartKeepsUnits(rt) && (!isBlank(var(rt, col::UMDB)) || !isBlank(var(rt, col::UMCR)));
}

// Builds a fresh list at each call: once for the entity's own fields, and again whenever formFor
// needs a copy it may cut down.
std::vector<FormField> formFields() {
  auto at = [](FormField f, int row, int col, bool sameRow = false) {
    f.row = row;
    f.col = col;
    f.sameRow = sameRow;
    return f;
  };
  FormField journal = entity::fieldOf("Jurnal:    ", col::NRJUR, "@!", entity::requiredInAdd);
  journal.valid = journalCheck;
  journal.help = "HLP_TJUR";
  FormField type = entity::fieldOf("Document:  ", col::CODDCM, "@!", entity::editable);
  type.valid = typeCheck;
  FormField number = entity::fieldOf(" Nr.", col::NRDOC, "@!", entity::editable);
  FormField day = entity::fieldOf(" din", col::DATADOC, "@D", entity::editable);
  // The explanation whole (40 characters): the rule's long label would
  // leave a field sized by the form's label column a single character.
  FormField ref = entity::fieldOf("Explicatii:", col::REF, "@S40", entity::editable);
  // The heading and the rule below it carry only a label. Their shows functions give empty text,
  // so no value appears beside it.
  FormField head;
  head.label = "Cont/Centru      Um  Titlu";
  head.field = "TITLU";
  head.shows = [](Runtime&) { return Value::chr(""); };
  FormField rule;
  rule.label = std::string(73, '\xc4');
  rule.field = "LINIE";
  rule.shows = [](Runtime&) { return Value::chr(""); };
  // Makes the four fields of one side: account, unit and title note on the given row, the centre
  // on the next. Debit starts at row 6 and credit at row 9, which leaves row 12 for the value.
  auto side = [&](const char* label, const char* account, const char* unit, const char* title,
                  const char* centre, int row) {
    FormField a =
        entity::fieldOf(label, account, std::string(kAccountWidth, '!'), entity::editable);
    a.help = "HLP_CONT";
    // Accepts any account, known to the chart or not. Its work is the side effect: once the title
    // is blanked, titleNote falls back to the title the chart gives for the new account.
    a.valid = [title](Runtime& rt, const Value& v) {
      (void)v;
      // A new account drops the explicit title.
      rt.setVar(std::string("CEXP_") + title, Value::chr(std::string(kTitleWidth, ' ')));
      return std::string();
    };
    FormField u = entity::fieldOf("", unit, "!!!", entity::editable);
    u.when = chartKeepsUnits;
    // refreshValue looks at the units of both sides in the buffer, not at the value passed in.
    // Clearing one unit therefore keeps three decimals as long as the other side still has one.
    u.valid = [](Runtime& rt, const Value&) {
      refreshValue(rt);
      return std::string();
    };
    // The value's label, picture and rounding all hang on the units, so it is drawn again after
    // either changes.
    u.refreshes = {col::VAL};
    FormField t;
    // The note gets a name of its own, different from the title variable it reads, so that the
    // account field can ask for it to be redrawn.
    t.field = std::string("NOTA") + title;
    t.shows = titleNote(account, title);
    a.refreshes = {t.field};
    FormField c = entity::fieldOf(" Centru:", centre, "@!", entity::editable);
    c.valid = centreCheck;
    c.helpRun = [](Runtime& rt, int top, int left, int bottom) {
      entity::dictionaryHelp(centreRubric(rt))(rt, top, left, bottom);
    };
    return std::vector<FormField>{at(a, row, 1), at(u, row, kUnitCol - 1, true),
                                  at(t, row, kTitleCol - 1, true), at(c, row + 1, 4)};
  };
  FormField value = entity::fieldOf("Valoare:   ", col::VAL, kAmountPicture, entity::editable);
  // Picture and label are worked out from the buffer on request, because the same field is an
  // amount or a quantity depending on the units typed above it.
  value.pictureOf = [](Runtime& rt) {
    return std::string(quantityEntry(rt) ? kQuantityPicture : kAmountPicture);
  };
  value.labelOf = [](Runtime& rt) {
    return std::string(quantityEntry(rt) ? "Cantitate:" : "Valoare:");
  };
  std::vector<FormField> f = {at(journal, 0, 1),    at(type, 1, 1), at(number, 1, 19, true),
                              at(day, 1, 30, true), at(ref, 2, 1),  at(head, 4, 1),
                              at(rule, 5, 1)};
  for (FormField& x : side("DB:", col::CONTDB, col::UMDB, col::TITDB, col::CENTDB, 6))
    f.push_back(x);
  for (FormField& x : side("CR:", col::CONTCR, col::UMCR, col::TITCR, col::CENTCR, 9))
    f.push_back(x);
  f.push_back(at(value, 12, 1));
  return f;
}

}  // namespace

// Finds the period from the data: the first row in order 2 that is not deleted supplies year and
// month. With no such row, or with cexp not open, both become two blanks, which empties the period
// title and withholds the adding of manual entries.
void cexpYearMonth(Runtime& rt) {
  table::Table* t = rundata::area(rt, "cexp");
  std::string year = "  ", month = "  ";
  if (t) {
    const int order = t->order();
    // Order and row are noted so that the caller's browse does not move. 0 stands for a table
    // already at its end, which has no row to return to.
    const std::uint32_t at = t->eof() ? 0 : t->recNo();
    (void)t->setOrder(2);
    for ((void)t->goTop(); !t->eof(); (void)t->skip(1))
      if (!t->deleted()) {
        year = rundata::text(*t, col::AN);
        month = rundata::text(*t, col::LUNA);
        break;
      }
    (void)t->setOrder(order);
    // The order is put back first, then the row, so that the table stands on the same record
    // within the order it had before.
    if (at) (void)t->goTo(at);
  }
  rt.setVar("XX_AN", Value::chr(year));
  rt.setVar("XX_LUNA", Value::chr(month));
}

std::string cexpPeriodTitle(Runtime& rt) {
  const Value y = rt.getVar("XX_AN"), m = rt.getVar("XX_LUNA");
  // A blank month means that no period is known. The year is expected in two digits, since "20" is
  // put before it: "26" ends the title with "2026".
  if (!y.isText() || !m.isText() || isBlank(m.str())) return "";
  const int month = std::atoi(m.str().c_str());
  return " luna: " + std::string(monthName(month)) + " 20" + trimBlanks(y.str());
}

// Rounds the buffer's amount to two decimals, 12.346 becoming 12.35, and leaves a quantity with
// its three. A value that is not a number stays as it is.
void refreshValue(Runtime& rt) {
  if (quantityEntry(rt)) return;
  const Value v = rt.getVar("CEXP_VAL");
  if (v.isNum()) rt.setVar("CEXP_VAL", Value::num(roundDecimal(v.num(), 2)));
}

// Builds the columns, row stepping and totals of the list. The functions stored in the job refer
// to the table itself, so it must stay open, and the reference valid, until the printing ends.
output::JobSpec cexpListJob(Runtime& rt, table::Table& t, int layout) {
  output::JobSpec spec;
  spec.code = "CEXP";
  spec.name = "Inreg. contab. " + trimBlanks(rt.getVar("XX_AN").str()) + "." +
              trimBlanks(rt.getVar("XX_LUNA").str());
  spec.header = {spec.name};
  // Layouts 3, 6 and 7 add units and a quantity column; 4 and 6 add the debit centre, 5 and 7 the
  // credit centre.
  const bool quantities = layout == 3 || layout == 6 || layout == 7;
  const bool centreDb = layout == 4 || layout == 6, centreCr = layout == 5 || layout == 7;
  auto rows = entity::countRowsPrinted(spec, t, " TOTAL:", 5);
  // Layout 1 lists the value rows only.
  if (layout == 1) {
    // Printing begins where the table stands, so leading rows with a unit are passed over before
    // the first line. Without this a quantity row could open the list.
    spec.before = [rows, &t](output::PrintJob&) {
      *rows = 0;
      while (!t.eof() && hasUnit(t)) (void)t.skip(1);
    };
    // Counts the row just printed, then moves at least one row and on past those with a unit. For
    // rows value, unit, value the second line printed is the third row, numbered 2.
    spec.skip = [rows, &t](output::PrintJob&) {
      ++*rows;
      do (void)t.skip(1);
      while (!t.eof() && hasUnit(t));
    };
  }
  // Every column is as wide as what it prints and one blank more, so that
  // a row never runs into the next column (nor back over it on paper).
  auto wide = [](std::string caption, std::size_t width) {
    // A caption longer than the data keeps its length. "NrCr" over 5 characters grows to 6,
    // leaving one blank after "   1.".
    caption.resize(std::max(caption.size(), width + 1), ' ');
    return caption;
  };
  auto field = [&t, &wide](const std::string& caption, const char* name) {
    // Field positions count from 1, and 0 means that the table has no such field; the column is
    // then as wide as its caption asks.
    const int pos = t.fieldPos(name);
    const std::size_t width =
        pos ? static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(pos - 1)].width) : 0;
    return output::newColumn(wide(caption, width), output::ValueFn([&t, name] {
                               return Value::chr(rundata::text(t, name));
                             }));
  };
  // The counter goes up only when a row is left, so the row being printed is the count plus one.
  spec.columns.push_back(output::newColumn(wide("NrCr", 5), [rows] {
    char b[32];
    std::snprintf(b, sizeof b, "%4ld.", *rows + 1);
    return Value::chr(b);
  }));
  spec.columns.push_back(field("Jurn.", col::NRJUR));
  spec.columns.push_back(field("T.doc", col::CODDCM));
  spec.columns.push_back(field("Nr.doc", col::NRDOC));
  // The width is measured on a sample date, so the column follows the date format in force when
  // the job is built.
  spec.columns.push_back(
      output::newColumn(wide("Data doc", dtoc(Date::fromYmd(2000, 1, 1)).size()),
                        [&t] { return Value::chr(dtoc(rundata::date(t, col::DATADOC))); }));
  spec.columns.push_back(field("               Explicatii               ", col::REF));
  auto account = [&](const char* heading, const char* acc, const char* unit, const char* centre,
                     bool withCentre) {
    spec.columns.push_back(field(heading, acc));
    if (quantities) spec.columns.push_back(field("Um", unit));
    if (withCentre) spec.columns.push_back(field("  Centru", centre));
  };
  account(" Cont DB", col::CONTDB, col::UMDB, col::CENTDB, centreDb);
  account(" Cont CR", col::CONTCR, col::UMCR, col::CENTCR, centreCr);
  // "@Z 9999999999.99" prints 13 characters, "@Z 99999999999.999" 15.
  spec.columns.push_back(output::newColumn(
      "      Valoare ",
      [&t] { return Value::num(hasUnit(t) ? 0 : rundata::num(t, col::VAL), 15, 2); },
      std::string("@Z 9999999999.99")));
  // Each row's VAL goes to one of the two columns and 0 to the other, which the @Z picture prints
  // as blank. A row of 12.5 BUC fills only the quantity, so the two totals never mix money with
  // units.
  if (quantities)
    spec.columns.push_back(output::newColumn(
        "      Cantitate",
        [&t] { return Value::num(hasUnit(t) ? rundata::num(t, col::VAL) : 0, 15, 3); },
        std::string("@Z 99999999999.999")));
  // The final line totals the amounts (and the quantities) beside the count.
  output::Group& total = spec.groups.back();
  // The group was added by countRowsPrinted above. The cells are sized after the last column is in
  // place, one for each, and start out without a total.
  total.totals.assign(spec.columns.size(), std::nullopt);
  // The summed columns must stay the last ones. Layout 6 has 13 columns, so cells 11 and 12 are
  // totalled; layout 2 has 9 and totals cell 8.
  const std::size_t amountAt = spec.columns.size() - (quantities ? 2 : 1);
  for (std::size_t i = amountAt; i < spec.columns.size(); ++i)
    total.totals[i] = output::TotalCell::Number;
  return spec;
}

// Describes the entries to the entity template: tables to open, form, columns, layouts, menu and
// hooks. The hooks share XX_AN and XX_LUNA, which cexpYearMonth sets and the titles, the menu and
// new entries read.
entity::EntityRef cexpEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "cexp";
  d->title = "Inregistrari contabile";
  d->noun = "inregistrare contabila";
  d->keyField = col::NRJUR;
  d->nameField = col::REF;
  d->formTitleOf = [](Runtime& rt) {
    // Cuts the leading " luna: ", 7 characters, as the text already has its own caption. The
    // minimum covers an empty title, where substr past the end would throw.
    return "INREGISTRARE CONTABILA / LUNA: " +
           trimBlanks(
               cexpPeriodTitle(rt).substr(std::min<std::size_t>(7, cexpPeriodTitle(rt).size())));
  };
  d->opens = {"firm", "loc", "jud", "tari", "per", "um", "tdoc", "tjur", "dict"};
  d->opensIfCatalogued = {"c5", "f5", "cont"};
  d->afterOpen = [](Runtime& rt) {
    // The entries are one station's at a time: cexp again, exclusively.
    auto& areas = coreState(rt).areas;
    // cexp is closed first so that it can be opened anew with "E". If that fails the hook returns
    // false before anything reads the table.
    rundata::closeTables(rt, {"cexp"});
    if (!h_UseAlias(rt, {"cexp"}, nullptr, "E")) return false;
    areas.select(areas.areaOf("cexp"));
    (void)rundata::keepApplicationJournals(rt, "C");
    cexpYearMonth(rt);
    // An installation without the table cont in its catalogue has no chart to check and opens all
    // the same; otherwise the outcome of qkaldVer decides.
    return !rundata::catalogued(rt, "cont") || qkaldVer(rt, "");
  };
  d->fields = formFields();
  d->formWidth = kFormWidth;
  d->formHeight = kFormHeight;
  // The units of the sides only while the chart keeps quantities.
  d->formFor = [](Runtime& rt, const entity::FormMode&) {
    std::vector<FormField> f = formFields();
    if (!chartKeepsUnits(rt))
      std::erase_if(
          f, [](const FormField& x) { return x.field == col::UMDB || x.field == col::UMCR; });
    return f;
  };
  // Entries repeat their journal: no key of their own.
  d->keyTaken = [](Runtime&, table::Table&, std::uint32_t) { return false; };
  d->columns = columns();
  const std::vector<int> value = {kMark, kJournal, kType, kNumber, kDate, kDebit, kCredit, kAmount};
  // The extra columns go between the accounts and the closing value. with({kCentDb}, true) gives
  // the five leading columns, both joined account columns, the debit centre and then the quantity.
  auto with = [&value](std::vector<int> more, bool quantity) {
    std::vector<int> c = {kMark, kJournal, kType, kNumber, kDate};
    if (quantity) {
      c.push_back(kDebitUnitCentre);
      c.push_back(kCreditUnitCentre);
    } else {
      c.push_back(kDebit);
      c.push_back(kCredit);
    }
    for (int m : more) c.push_back(m);
    c.push_back(quantity ? kQuantity : kAmount);
    (void)value;
    return c;
  };
  // The settings after this list address layouts by index from 0, so [1] is layout 2 and [3] is
  // layout 4. Reordering the list means changing them too.
  d->layouts = {
      {"1. Inregistrari valorice", with({}, false), false, {}, -1, "", "Inregistrari valorice "},
      {"2. Inregistrari cu explicatii ",
       {kMark, kJournal, kType, kNumber, kDate, kRef, kDebit, kCredit, kAmount},
       false,
       {},
       -1,
       "",
       "Inregistrari cu explicatii"},
      {"3. Inregistrari cantitativ-valorice",
       with({}, true),
       false,
       {},
       -1,
       "",
       "Inregistrari cantitativ-valorice"},
      {"4. Inregistrari valorice - centre DB",
       with({kCentDb}, false),
       false,
       {},
       -1,
       "",
       "Inregistrari valorice - centre DB"},
      {"5. Inregistrari valorice - centre CR",
       with({kCentCr}, false),
       false,
       {},
       -1,
       "",
       "Inregistrari valorice - centre CR"},
      {"6. Inregistrari cantitativ-valorice - centre DB",
       with({kCentDb}, true),
       false,
       {},
       -1,
       "",
       "Inregistrari cantitativ-valorice - centre DB"},
      {"7. Inregistrari cantitativ-valorice - centre CR",
       with({kCentCr}, true),
       false,
       {},
       -1,
       "",
       "Inregistrari cantitativ-valorice - centre CR"}};
  // The explanation takes what the other columns leave, at most its 40.
  d->layouts[1].fill = 5;
  d->layouts[1].fillMost = 40;
  // A rule parts the value layouts from those of the centres.
  d->layouts[3].ruleBefore = 47;
  d->titleNote = cexpPeriodTitle;
  // A command may add, change or delete entries, so the period is read again afterwards to keep
  // the title and the menu in step with the table.
  d->afterCommand = cexpYearMonth;
  d->lists = {{"Listare inregistrari", "", "", {}, "CEXP_PRINT", 0},
              {"Export in Excel    ", "", "", {}, "X_XLS", 0}};
  d->menu.layouts = "Fereastra";
  d->menu.view = "Vizualizare";
  // The template's own editing entries get no caption; entries are changed through the commands of
  // "Contare manuala" below.
  d->menu.edit = "";
  d->menu.add = "";
  d->menu.copy = "";
  d->menu.remove = "";
  d->menu.lists = "Listare selectiva";
  d->menu.back = "Esc";
  entity::MenuEntry automatic{"Contare automata", "CEXP_VELTO", {}, true};
  automatic.fromTop = true;
  entity::MenuEntry manual{
      "Contare manuala",
      "",
      {{"Modificare", "CEXP_EDIT"}, {"Adaugare", "CEXP_ADD"}, {"Stergere", "CEXP_DELETE"}},
      true};
  // Manual entries are added to a month only.
  manual.offered = {nullptr, [](Runtime& rt) {
                      const Value m = rt.getVar("XX_LUNA");
                      return m.isText() && !isBlank(m.str());
                    }};
  d->extraMenu = {automatic, manual};
  // The form has no fields for year and month, so a new entry takes them from the current period
  // here.
  d->afterInit = [](Runtime& rt) {
    rt.setVar("CEXP_AN", rt.getVar("XX_AN"));
    rt.setVar("CEXP_LUNA", rt.getVar("XX_LUNA"));
  };
  return d;
}

}  // namespace qv::accounting
