// The screens of the exchange rates: the one-line rate forms, edit, the
// continuous add, delete, the delete of a selection, the table screen with
// its bank pages, the lists; and their registration over the template's.
//
// Layer: reference. See csch.h.
#include <algorithm>
#include <map>
#include <set>

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "entity/record/texts.h"
#include "entity/register_entity.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "output/listdriver.h"
#include "output/listdriver_browse.h"
#include "output/printjob.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "reference/lookups.h"
#include "reference/rates/csch.h"
#include "reference/rates/takeover.h"
#include "scripts/optools/menu.h"
#include "ui/browse/browse.h"
#include "ui/browse/filemenu.h"
#include "ui/form/form.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::reference {
namespace {

using entity::EntityDef;

// Runs the entry, viewing, deletion and listing of exchange rates, and connects them to operation
// letters and callable names in registerRatesEntity. A form and the save after it share their data
// through runtime variables such as CSCH_DATAC: the buffer is filled first, rateForm binds its
// fields to those variables, and the save follows the read. The table's record, order and filter
// are shared as well, so look-ups made from a form put the record back. allRates keeps the browse
// and its menu running in a loop, and printRates turns the browse's selection into a print job.
constexpr char kScreenMoneyRubric[] = "Moneda      ";
constexpr char kAskSelected[] = "Stergeti cursurile selectate ? [D,N] : ";
constexpr char kWait[] = "Asteptati !";

// A variable of another type counts as an empty date, so callers need only one test.
Date dateVar(Runtime& rt, const char* name) {
  Value v = rt.getVar(name);
  return v.isDate() ? v.date() : Date();
}

ui::GetRef bufferGet(Runtime& rt, const std::string& var, int col, const std::string& picture,
                     int status) {
  // One function serves both directions: called with a value it stores it, and either way it
  // returns the variable's current content. The name is captured by value because the field
  // outlives this call; `rt` is a reference and must outlive the form.
  ui::GetRef g = ui::newGet(
      var,
      [&rt, var](const std::optional<Value>& v) {
        if (v) rt.setVar(var, *v);
        return rt.getVar(var);
      },
      1, col, picture);
  g->cargo.status = status;
  return g;
}

// The rate valid the day before, the table left where it stood.
double previousRate(Runtime& rt, bool revaluation) {
  auto& areas = coreState(rt).areas;
  table::Table* t = areas.table(areas.areaOf("csch"));
  // vfRate leaves the table on the row it finds, which would move the form off the record being
  // edited. 0 means there is no record to go back to.
  const std::uint32_t keep = t && !t->eof() ? t->recNo() : 0;
  Date day = dateVar(rt, "CSCH_DATAC");
  // The date is a running day number, so subtracting 1 also crosses months: 1 March 2024 becomes
  // 29 February. An empty date has no day before and gives rate 0.
  double r = day.empty()
                 ? 0
                 : vfRate(rt, rt.getVar("CSCH_MONEDA").str(), Date{day.day - 1}, revaluation).rate;
  if (t && keep) (void)t->goTo(keep);
  return r;
}

// CSCH_GETS / CSCH_GETSREV: one line, date "1" currency "=" rate "LEI"; a
// delete shows both rates.
ui::WindowRef rateForm(Runtime& rt, char op, bool revaluation) {
  ui::Toolkit& tk = *entity::toolkitOf(rt);
  const bool add = op == 'A', change = op == 'A' || op == 'E';
  // Currency and date can be entered only on an add. An edit locks them, so it cannot turn a row
  // into a duplicate of another.
  const int keyStatus = add ? ui::kGetUnfilled : ui::kGetLocked;
  std::vector<ui::FormItem> items;
  items.push_back(ui::sayItem(1, 1, "Data:"));
  ui::GetRef date = bufferGet(rt, "CSCH_DATAC", 7, "", keyStatus);
  ui::GetRef money = bufferGet(rt, "CSCH_MONEDA", 20, "@!", keyStatus);
  // Tests nothing until both halves of the key are filled. Record 0 excludes no row, which suits
  // an add, where the new row does not exist yet.
  auto pairCheck = [&rt, add](const std::string& cur, Date day) {
    return add && !trimBlanks(cur).empty() && !day.empty() && pairTaken(rt, cur, day, 0);
  };
  // The date comes from the field's own buffer and the currency from its variable. The currency
  // field does the reverse, so whichever of the two is filled last triggers the duplicate check.
  date->postValidate = [&rt, pairCheck](ui::Get& g, bool) {
    Value v = g.bufferValue();
    if (!v.isDate() || v.date().empty()) return ui::hValid(false, "Data incorecta !");
    return ui::hValid(!pairCheck(rt.getVar("CSCH_MONEDA").str(), v.date()), text::kRateExists);
  };
  money->postValidate = [&rt, pairCheck](ui::Get& g, bool) {
    std::string cur = g.bufferValue().str();
    if (trimBlanks(cur).empty()) return ui::hValid(false, text::kEmptyMoney);
    // The rubric goes in front at its full 12 characters, since vfDict treats the first 12
    // characters of its argument as the rubric.
    if (!vfDict(rt, kScreenMoneyRubric + cur).found)
      return ui::hValid(false, text::kMoneyNotInDict);
    return ui::hValid(!pairCheck(cur, dateVar(rt, "CSCH_DATAC")), text::kRateExists);
  };
  money->cargo.f1 = [&rt](ui::Toolkit& k, ui::Get& g) {
    entity::callHelp(rt, "HLP_DICT", g.row + 2, g.col, k.maxRow() - 2, false);
  };
  items.push_back(date);
  items.push_back(ui::sayItem(1, 18, "1"));
  items.push_back(money);
  items.push_back(ui::sayItem(1, 24, "="));
  const char* rateVar = revaluation ? "CSCH_CURSREV" : "CSCH_CURS";
  // The rate can be changed on add and edit; any other operation shows it locked.
  ui::GetRef rate =
      bufferGet(rt, rateVar, 26, "99.999999", change ? ui::kGetValid : ui::kGetLocked);
  // The jump check refuses a value once: leaving the field again with the
  // value it refused accepts it.
  auto refused = std::make_shared<std::optional<double>>();
  // The refused value is held through a shared pointer, so it survives from one leave of the field
  // to the next. It belongs to this form alone: the next form of a continuous add starts with
  // nothing refused.
  rate->postValidate = [&rt, refused, revaluation](ui::Get& g, bool) {
    double now = g.bufferValue().num();
    if (now < 0) return ui::hValid(false, text::kNegativeRate);
    // Only the same value passes a second time. With 4 the day before, 5 is refused (a jump of 20)
    // and then accepted, but changing it to 6 is checked anew and refused. The negative test comes
    // before this, so repeating a negative rate does not get it through.
    if (*refused && **refused == now) return true;
    if (jumpTooLarge(previousRate(rt, revaluation), now)) {
      *refused = now;
      return ui::hValid(false, text::kRateJump);
    }
    return true;
  };
  items.push_back(rate);
  items.push_back(ui::sayItem(1, 36, "LEI"));
  std::string title = "CURS DE SCHIMB";
  // onRateForm asks for the operation rate in the first field, so adding the revaluation rate here
  // shows both on one line.
  if (op == 'D' || op == 'V') {
    items.push_back(ui::sayItem(1, 40, "/"));
    items.push_back(bufferGet(rt, "CSCH_CURSREV", 42, "99.999999", ui::kGetLocked));
    items.push_back(ui::sayItem(1, 52, "LEI"));
  } else {
    title += revaluation ? " REEVALUARE" : " OPERATIE";
  }
  items.push_back(ui::sayItem(3, 1,
                              revaluation
                                  ? "Se inscrie cursul de schimb din ziua bancara respectiva"
                                  : "Se inscrie cursul de schimb din ziua bancara precedenta"));
  // The frame, the title and its separator take four rows; the rate's line
  // and the note under it, four more.
  const int top = std::max(1, tk.wTop(8));
  // Centres a window of 65 columns: on a screen of 80, (80 - 65) / 2 puts it at column 7, and it
  // ends at column 71. On a narrower screen it starts at 0.
  const int left = std::max(0, (tk.maxCol() + 1 - 65) / 2);
  return ui::newGetWindow(tk, "", top, left, top + 7, left + 64, title, Value(), std::move(items));
}

// The record is read into the buffer before the form is built, since the form's fields show the
// buffer variables. Refused access, an unreadable record, an abandoned form and a failed save all
// answer false.
bool editRate(Runtime& rt, const EntityDef& def, bool revaluation) {
  entity::OperationScope op(rt, def, 'E');
  if (!x_AccesTest(rt, "E") || !entity::readBuffer(rt, def)) return false;
  ui::Toolkit& tk = *entity::toolkitOf(rt);
  auto w = rateForm(rt, 'E', revaluation);
  // Holds the window for the rest of the function, so the message about the save appears while the
  // form is still open.
  ui::WindowScope scope(tk, w);
  if (!entity::readWithHook(rt, def, *w)) return false;
  entity::Result r = entity::saveEdit(rt, def);
  entity::tell(rt, r);
  return r.ok();
}

// Uses DATACURENTA when it holds a date, and otherwise the date h_DateTime supplies; the time it
// also returns is not used.
Date workingDay(Runtime& rt) {
  Date d = dateVar(rt, "DATACURENTA");
  if (d.empty()) {
    std::string time;
    h_DateTime(d, time);
  }
  return d;
}

// Continuous entry: a new form after each save, the date of the last one.
std::uint32_t addRate(Runtime& rt, const EntityDef& def, bool revaluation) {
  entity::OperationScope op(rt, def, 'A');
  table::Table* t = entity::entityTable(rt, def);
  if (!x_AccesTest(rt, "A") || !t) return 0;
  ui::Toolkit& tk = *entity::toolkitOf(rt);
  // Function and text are copied before clearFilter so that the caller's filter can be set again
  // after the loop. It stays off during the whole entry.
  std::function<bool()> filter = t->filter();
  std::string filterText = t->filterText();
  t->clearFilter();
  std::uint32_t added = 0;
  // Read once, before the loop: later forms take their date from the form before them.
  Date day = workingDay(rt);
  for (;;) {
    entity::initBuffer(rt, def);
    // Must follow initBuffer, which prepares the buffer for a new row and would otherwise undo the
    // date proposed here.
    rt.setVar("CSCH_DATAC", Value::date(day));
    auto w = rateForm(rt, 'A', revaluation);
    // Declared inside the loop, so each form is closed before the next one opens, and also when
    // the loop is left.
    ui::WindowScope scope(tk, w);
    // Abandoning a form is the way out of the loop; rows saved by earlier passes remain.
    if (!entity::readWithHook(rt, def, *w)) break;
    // Taken before the save, so the next form proposes this date even when the save is refused.
    day = dateVar(rt, "CSCH_DATAC");
    entity::Result r = entity::saveAdd(rt, def);
    entity::tell(rt, r);
    // A failed save is reported and entry goes on, while `added` still names the last row that was
    // saved.
    if (r.ok()) added = t->recNo();
  }
  if (filter) t->setFilter(filter, filterText);
  // Leaves the table on the last row added, which is where the screens place their list
  // afterwards. With nothing added, the result is 0 and the record is not set here.
  if (added) (void)t->goTo(added);
  return added;
}

// The one-line form of the current rate for operation `op` (view, delete),
// its record read; `then` runs while the form shows.
template <class F>
bool onRateForm(Runtime& rt, const EntityDef& def, char op, F then) {
  // The operation scope and the window both last until `then` returns, so a question or a key wait
  // inside it happens over the visible form. `then` is not called when access is refused or the
  // record cannot be read.
  entity::OperationScope scope(rt, def, op);
  if (!x_AccesTest(rt, std::string(1, op)) || !entity::readBuffer(rt, def)) return false;
  ui::Toolkit& tk = *entity::toolkitOf(rt);
  ui::WindowScope window(tk, rateForm(rt, op, false));
  return then(tk);
}

bool deleteRate(Runtime& rt, const EntityDef& def) {
  return onRateForm(rt, def, 'D', [&](ui::Toolkit&) {
    if (!entity::ask(rt, entity::text::kDeleteQuestion, "D")) return false;
    // Reached only after a yes to the question; the result is shown to the user while the form is
    // still up.
    entity::Result r = entity::deleteCurrent(rt, def);
    entity::tell(rt, r);
    return r.ok();
  });
}

// The current rate viewed (Alt V of the pick list): both rates, any key.
bool viewRate(Runtime& rt, const EntityDef& def) {
  return onRateForm(rt, def, 'V', [](ui::Toolkit& tk) {
    tk.mesHlp(ui::text::kAnyKey);
    (void)tk.inkey(0);
    return true;
  });
}

// CSCH_SELDEL: every row the browse shows, under the file lock, inside one
// pair of log records.
bool deleteSelection(Runtime& rt, const EntityDef& def, ui::Window* browse) {
  entity::OperationScope op(rt, def, 'D');
  ui::Toolkit& tk = *entity::toolkitOf(rt);
  if (!x_AccesTest(rt, "D")) return false;
  // The delete loop has no goTop of its own: it starts from the row on which this scope leaves the
  // table, so the scope must be set up first.
  output::ListTableScope scope(rt, browse, true);
  table::Table* t = entity::entityTable(rt, def);
  if (!t) return false;
  tk.mesHlp(kWait);
  // The file lock comes before the log lock, and failing to get it ends the operation before a row
  // or a log record is touched.
  if (!h_FilLock(rt, 0)) {
    tk.mesErr(text::kDeleteFailed, 1);
    return false;
  }
  OpLog& log = runLog(rt);
  OpContext c = logContext(rt);
  c.oper = 'D';
  // When the log cannot be locked no row is deleted, but the unlocking and the commit at the end
  // still run.
  bool ok = log.lock(c);
  if (ok) {
    ok = log.log('<', c, false);
    // The first row that fails ends the loop and makes the whole result false.
    for (; ok && !t->eof(); (void)t->skip(1)) ok = t->deleteRecord().ok();
    // flush stands on the left of && so that it runs even when a deletion has failed. The closing
    // log record is likewise written in both cases, to pair with the opening one.
    ok = t->flush().ok() && ok;
    (void)log.log('>', c, false);
    log.unlock();
  }
  (void)t->unlockAll();
  (void)coreState(rt).areas.commitAll(false);
  if (!ok) tk.mesErr(text::kDeleteFailed, 1);
  return ok;
}

// CSCH_VIEW: the bank pages' pull-down.
bool viewBanks(Runtime& rt) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  std::vector<BankPage> pages = bankPages(rt);
  if (!tk) return false;
  if (pages.empty()) {
    tk->mesErr(text::kNoBankPages, 0);
    return false;
  }
  std::vector<ui::PCmd> items;
  // Each item takes its own copy of the address, so it does not depend on the loop variable when
  // it is chosen later.
  for (const BankPage& p : pages)
    items.push_back(ui::newPCmd(p.caption, [&rt, address = p.address](ui::Toolkit&, ui::Window&) {
      return Value::logical(scripts::xWwwRund(rt, address));
    }));
  auto menu = ui::newPullDown(*tk, "", 5, std::nullopt, std::nullopt, std::nullopt,
                              std::string("Vizualizare cursuri de schimb"), Value(), items);
  (void)tk->popupWindow(menu);
  // True says that the menu was shown, not that a page was opened.
  return true;
}

// ---- Lists -------------------------------------------------------------------------

// CSCH_PRINT / CSCH_PRINTREV over the browse's selection: in order 1 a line
// per row "1 EUR = 4.970000 LEI"; in order 2 a matrix of dates x currencies.
bool printRates(Runtime& rt, const EntityDef& def, bool revaluation, ui::Window* browse) {
  entity::OperationScope op(rt, def, 'P');
  ui::Toolkit* tk = entity::toolkitOf(rt);
  table::Table* t = entity::entityTable(rt, def);
  if (!tk || !t || !x_AccesTest(rt, "P")) return false;
  // Stays alive until runList has returned, because the job walks the table and uses this scope's
  // selection while printing.
  output::ListTableScope scope(rt, browse, true);
  // Any order but 2 gives the list with a line per row.
  if (t->order() != 2) {
    const int rate = t->fieldPos(revaluation ? col::CURSREV : col::CURS);
    output::PrintJob job = output::newPrint(rateListSpec(*t, revaluation));
    // Revaluation lists pass over rows whose revaluation rate is 0. The body runs before the test,
    // so each call moves on by at least one row.
    job.nextRecord = [t, rate, revaluation] {
      do (void)t->skip(1);
      while (revaluation && !t->eof() && t->get(rate).num() == 0);
    };
    job.atEnd = [t] { return t->eof(); };
    // nextRecord only acts when moving on, so the first row needs the same skipping here; without
    // it a row with rate 0 could open the list.
    if (revaluation)
      while (!t->eof() && t->get(rate).num() == 0) (void)t->skip(1);
    output::applySelection(job, scope.selection());
    output::OutputHost host = output::hostFromRuntime(rt);
    return output::runList(*tk, host, job).printed;
  }
  // The matrix: the currencies that fit a page, the distinct dates.
  std::vector<std::string> currencies = currencyCodes(rt);
  // Integer division: 58 / 10 leaves room for 5 currencies. Those after the fifth, in dictionary
  // order, are left out of the matrix.
  const std::size_t fit = (80 - 22) / 10;
  if (currencies.size() > fit) currencies.resize(fit);
  // The whole matrix is computed before printing starts, and doing so takes the table to its end.
  // The job therefore finishes by the row counter and not by the table's end.
  auto rows =
      std::make_shared<std::vector<RateMatrixRow>>(rateMatrix(rt, *t, currencies, revaluation));
  // The same counter is given to the specification, which advances it, and to atEnd, which tests
  // it. Two separate counters would keep the list from ending.
  auto at = std::make_shared<std::size_t>(0);
  output::PrintJob job = output::newPrint(rateMatrixSpec(currencies, revaluation, rows, at));
  job.atEnd = [rows, at] { return *at >= rows->size(); };
  output::applySelection(job, scope.selection());
  output::OutputHost host = output::hostFromRuntime(rt);
  return output::runList(*tk, host, job).printed;
}

}  // namespace

namespace {

constexpr int kRatesPage = 60;

// The width of a line of these columns, as the list driver lays them out.
int lineWidthOf(const std::vector<output::Column>& columns) {
  // Measures by building a throwaway job, so gaps the list driver puts between columns are counted
  // as they will be when printing.
  output::JobSpec probe;
  probe.columns = columns;
  output::PrintJob job = output::newPrint(std::move(probe));
  output::computeWidths(job);
  return job.lineWidth;
}

// A blank column at the end, so that the line (and the page heading over
// it, the title and then code, date and page) is `width` wide.
void padTo(output::JobSpec& spec, int width) {
  std::vector<output::Column> probe = spec.columns;
  probe.push_back(output::blankColumn(1));
  // The one-blank probe column brings in the driver's gap as well. If the line measures 41 with
  // it, the tail is 1 + 60 - 41 = 20, and replacing 1 blank by 20 gives 60. A line already wider
  // than `width` with the probe gets no column.
  if (const int tail = 1 + width - lineWidthOf(probe); tail > 0)
    spec.columns.push_back(output::blankColumn(tail));
}

}  // namespace

output::JobSpec rateListSpec(table::Table& t, bool revaluation) {
  // The column functions keep this pointer and read whatever row the table stands on when they are
  // called, so the table must outlive the specification.
  table::Table* tp = &t;
  const int mon = t.fieldPos(col::MONEDA), datac = t.fieldPos(col::DATAC);
  const int rate = t.fieldPos(revaluation ? col::CURSREV : col::CURS);
  output::JobSpec spec;
  spec.code = "CSCH";
  spec.name = revaluation ? "Curs de schimb reevaluare" : "Curs de schimb operatii";
  spec.header = {spec.name};
  spec.columns.push_back(output::newColumn("   Data   ", [tp, datac] {
    return Value::chr(h_Dtoc(tp->get(datac).date(), "zz.ll.aaaa"));
  }));
  spec.columns.push_back(output::blankColumn(1));
  std::string heading = spec.name;
  // Gives both lists the same heading width: the operations name has 23 characters and the
  // revaluation name 25. A row's text with a three-letter currency takes 2 + 3 + 3 + 9 + 4 = 21,
  // so it fits below.
  heading.resize(25, ' ');
  spec.columns.push_back(output::newColumn(heading, [tp, mon, rate] {
    return Value::chr("1 " + tp->get(mon).str() + " = " + formatNumber(tp->get(rate).num(), 9, 6) +
                      " LEI");
  }));
  padTo(spec, kRatesPage);
  return spec;
}

output::JobSpec rateMatrixSpec(const std::vector<std::string>& currencies, bool revaluation,
                               std::shared_ptr<const std::vector<RateMatrixRow>> rows,
                               std::shared_ptr<std::size_t> at) {
  output::JobSpec spec;
  spec.code = "CSCH";
  spec.name = revaluation ? "Cursuri de schimb reevaluare" : "Cursuri de schimb operatii";
  spec.header = {spec.name};
  // A page of 60 columns, its heading across it, the date and the
  // currencies centred on it by blank columns either side (their widths
  // measured as the list driver lays the columns out).
  spec.leftOdd = spec.leftEven = 0;
  std::vector<output::Column> core;
  core.push_back(output::newColumn(
      "   Data   ", [rows, at] { return Value::chr(h_Dtoc((*rows)[*at].day, "zz.ll.aaaa")); }));
  for (std::size_t i = 0; i < currencies.size(); ++i) {
    // Three blanks and a three-letter code, filled up to 9, put the code over the middle of its
    // nine-character cell.
    std::string heading = "   " + currencies[i];
    heading.resize(9, ' ');
    // Ten positions a currency: a blank, then its nine.
    core.push_back(output::blankColumn(1));
    // Cells are picked by the currency's position, so the rows must have been built with this same
    // list of currencies; a shorter row would be read past its end.
    core.push_back(
        output::newColumn(heading, [rows, at, i] { return Value::chr((*rows)[*at].cells[i]); }));
  }
  const int used = lineWidthOf(core);
  // Half of what the page has left over: a core 40 wide gives 10. A core wider than the page gives
  // 0 and no leading column.
  const int before = std::max(0, (kRatesPage - used) / 2);
  if (before > 0) {
    std::vector<output::Column> probe{output::blankColumn(before)};
    probe.insert(probe.end(), core.begin(), core.end());
    // Measuring with the leading column in place shows the gap the driver adds after it. With a
    // core of 40, 10 blanks and a measured 51, the gap is 1 and the column shrinks to 9, so the
    // core still starts after 10 positions.
    const int lead = before - (lineWidthOf(probe) - used - before);  // less the driver's gap
    if (lead > 0) spec.columns.push_back(output::blankColumn(lead));
  }
  spec.columns.insert(spec.columns.end(), core.begin(), core.end());
  padTo(spec, kRatesPage);
  // Moving to the next printed row only advances the counter; the table is not touched, since the
  // values come from the prepared rows.
  spec.skip = [at](output::PrintJob&) { ++*at; };
  return spec;
}

namespace {

// ---- The pick list ---------------------------------------------------------------------

struct PickArgs {
  // HLP_CSCH fills these fields by position, so a new field belongs at the end, or that
  // initialiser must change with it.
  int top = 5;
  std::optional<int> left, bottom;
  Value ret;             // .T./.F., a callback, or nothing: no return asked
  std::string currency;  // the list kept to this currency, its date column active
  std::string startKey;  // currency + descending date: where the list starts
  bool withRev = false;  // the revaluation rate's column too
};

// HLP_CSCH: currency, date, the operation rate (and the revaluation rate).
// Alt V views the rate; when a return is asked, Alt A adds rates and the
// list then stands on the last one added, F10 opens the operations menu.
bool pickRates(Runtime& rt, const EntityDef& def, const PickArgs& a) {
  // The changes below go into a copy, so the registered definition keeps its own pick list
  // settings for other callers.
  EntityDef d = def;
  d.pickPlain = true;
  const std::string currency = rtrimBlanks(a.currency);
  d.pickColumnsOf = [&def, currency, rev = a.withRev](Runtime&, table::Table&, const Value&, int) {
    const std::vector<entity::BrowseColumn>& all = def.columns;  // date, money, .., short rates
    // Picked by position in the entity's column list: 1 is the currency, 0 the date, 4 and 5 the
    // short operation and revaluation rates. Reordering that list changes what is shown here.
    std::vector<entity::BrowseColumn> cols{all[1], all[0], all[4]};
    if (rev) cols.push_back(all[5]);
    cols[0].filter = currency;
    return cols;
  };
  // With the list kept to one currency, the second column, the date, becomes the active one.
  if (!currency.empty()) d.pickStartColumn = [](Runtime&, table::Table&) { return 2; };
  // An explicit start key wins over the currency. The currency alone also works as a key: dates
  // descend in order 1, so a soft seek lands on its newest row.
  const std::string start = !a.startKey.empty() ? a.startKey : currency;
  if (!start.empty())
    d.pickPosition = [start](Runtime&, table::Table& t, const std::string&) {
      // The start key has the form of order 1, so the seek needs that order whatever the list
      // uses. The record number carries the row found back into the list's own order.
      const int order = t.order();
      (void)t.setOrder(1);
      (void)t.seek(Value::chr(start), table::SeekMode::Soft);
      const std::uint32_t at = t.eof() ? 0 : t.recNo();
      (void)t.setOrder(order);
      if (at) (void)t.goTo(at);
    };
  // Points at the registered definition and not at the local copy, so the key actions run with the
  // unmodified settings.
  const EntityDef* self = &def;
  // The operations menu's view is the rate's own, not the bank pages.
  d.operation = [self, other = def.operation](Runtime& r, const std::string& op,
                                              const std::string& arg) {
    if (op == "V")
      (void)viewRate(r, *self);
    else if (other)
      other(r, op, arg);
  };
  d.pickKeys.push_back(
      {key::alt('V'), "Alt V      - Vizualizare curs de schimb", [self](Runtime& r, ui::Window& w) {
         // The row comes from the browse, and the table is moved to it before viewing, because the
         // form reads the table's current record. Without a row the key answers false.
         std::uint32_t rec = ui::browseInfo(w).record;
         table::Table* t = entity::entityTable(r, *self);
         if (!rec || !t || !t->goTo(rec).ok()) return false;
         (void)viewRate(r, *self);
         ui::hfRefrPos(*entity::toolkitOf(r), w, rec);
         return true;
       }});
  if (!a.ret.isNil()) {
    d.pickKeys.push_back(
        {key::alt('A'), "Alt A      - Adaugare curs de schimb", [self](Runtime& r, ui::Window& w) {
           std::uint32_t added = addRate(r, *self, false);
           ui::Toolkit& tk = *entity::toolkitOf(r);
           // addRate answers 0 when nothing was saved; there is then no row to stand on and the
           // whole list is redrawn.
           if (added)
             ui::hfRefrPos(tk, w, added);
           else
             ui::hfRefrAll(tk, w);
           return true;
         }});
    d.pickKeys.push_back({key::F10, "F10        - Meniu de operatii", [](Runtime& r, ui::Window&) {
                            (void)scripts::xF10(r, "VEr");
                            return true;
                          }});
  }
  // A logical true and a callback are passed on in different arguments. A logical false asks for
  // neither, yet it is not nil, so Alt A and F10 are still offered.
  const bool enter = a.ret.isLogical() && a.ret.logical();
  return entity::hlpEntity(rt, d, a.top, a.left, a.bottom, enter, "", Value(),
                           a.ret.isBlock() ? a.ret : Value());
}

// ---- The table screen ----------------------------------------------------------------

bool allRates(Runtime& rt, const EntityDef& def) {
  ui::Toolkit* tkp = entity::toolkitOf(rt);
  table::Table* t = entity::entityTable(rt, def);
  if (!tkp || !t) return false;
  ui::Toolkit& tk = *tkp;
  entity::AreaScope area(rt, entity::entityArea(rt, def));
  // The frame is opened before the two private variables are declared, so that they belong to this
  // screen and do not replace those of a screen below it.
  Runtime::Frame frame(rt, "CSCH_ALL");
  rt.declarePrivate("X_FLGECRAN", Value::num(1));
  rt.declarePrivate("X_WFILE");
  // The browse opens in date order on the newest row.
  (void)t->setOrder(2);
  (void)t->goBottom();
  std::vector<ui::FColumn> cols;
  for (const entity::BrowseColumn& c : entity::layoutColumns(def, *t, 1))
    cols.push_back(entity::browseColumn(rt, *t, c));
  auto browse = ui::newFileWindow(tk, "", 6, 0, tk.maxRow() - 1, tk.maxCol(),
                                  entity::titleOf(rt, def.alias, def.title), Value(), cols, *t);
  // A plain pointer for the functions below; `browse` holds the window until this function
  // returns.
  ui::Window* bw = browse.get();
  // A reference to the place where the entity's current browse is kept. CSCH_SELDEL and CSCH_PRINT
  // find the browse there when they are called by name.
  ui::Window*& slot = entity::currentBrowse(rt, def);
  ui::Window* outer = slot;
  slot = bw;
  struct Restore {
    ui::Window*& s;
    ui::Window* o;
    // Puts back the outer browse on whichever way the screen is left, so that the place does not
    // keep pointing at a window that is gone.
    ~Restore() { s = o; }
  } restore{slot, outer};
  rt.setVar("X_WFILE", ui::windowValue(browse));
  // Given to both the browse and the menu bar, so F10 works wherever the focus is.
  ui::Key f10{key::F10, "F10        - Operatii", [&rt, &def](ui::Toolkit&, const ui::KeyCall&) {
                entity::userOperations(rt, def, 'O');
                return Value();
              }};
  tk.setFuncKey(bw, f10);
  // Moves the table to the row the browse stands on, since the edit and delete forms read the
  // table's current record. False when the browse has no row.
  auto current = [t, bw]() -> bool {
    std::uint32_t rec = ui::browseInfo(*bw).record;
    return rec && t->goTo(rec).ok();
  };
  // Wraps a menu action so that the browse is redrawn after it. `current`, `f` and `needRow` are
  // copied because the call that made the wrapper has ended when the item is chosen; the remaining
  // references are to locals of allRates, which is still running.
  auto act = [&, current](std::function<void()> f, bool needRow) {
    return [&, current, f, needRow](ui::Toolkit&, ui::Window&) {
      // Edit and single delete do nothing on an empty browse, but still answer true, so the screen
      // stays open.
      if (needRow && !current()) return Value::logical(true);
      f();
      // Read after the action, because it may have moved the table: after an add this is the new
      // row, and the browse goes to it.
      std::uint32_t rec = t->eof() ? 0 : t->recNo();
      if (rec)
        ui::hfRefrPos(tk, *bw, rec);
      else
        ui::hfRefrAll(tk, *bw);
      return Value::logical(true);
    };
  };
  std::vector<BankPage> pages = bankPages(rt);
  // Without bank pages the first menu entry is missing, and the captions of the others get a
  // leading blank.
  const std::string pad = pages.empty() ? " " : "";
  std::vector<ui::BCmd> bar;
  if (!pages.empty()) {
    std::vector<ui::PCmd> items;
    for (const BankPage& p : pages)
      items.push_back(
          ui::newPCmd(p.caption, act([&rt, a = p.address] { scripts::xWwwRund(rt, a); }, false)));
    bar.push_back(ui::newBCmd("Vizualizare ", items));
  }
  bar.push_back(ui::newBCmd(
      pad + "Modificare ",
      {ui::newPCmd("Curs operatie  ", act([&] { (void)editRate(rt, def, false); }, true)),
       ui::newPCmd("Curs reevaluare", act([&] { (void)editRate(rt, def, true); }, true))}));
  auto call = [&rt](const char* name) {
    std::vector<Value> none;
    (void)rt.callFunction(name, none);
  };
  bar.push_back(ui::newBCmd(
      pad + "Adaugare ",
      {ui::newPCmd("Adaugare curs operatie            ",
                   act([&] { (void)addRate(rt, def, false); }, false)),
       ui::newPCmd("Preluare curs operatie de la BNR  ", act([&] { call("CSCH_BNROPE"); }, false)),
       ui::newPCmd("Preluare curs reevaluare de la BNR",
                   act([&] { call("CSCH_BNRREV"); }, false))}));
  bar.push_back(
      ui::newBCmd(pad + "Stergere ",
                  {ui::newPCmd("Curs curent       ", act([&] { (void)deleteRate(rt, def); }, true)),
                   ui::newPCmd("Cursuri selectate ", act(
                                                         [&] {
                                                           if (entity::ask(rt, kAskSelected, "N"))
                                                             (void)deleteSelection(rt, def, bw);
                                                         },
                                                         false))}));
  bar.push_back(
      ui::newBCmd(pad + "Listare selectiva ",
                  {ui::newPCmd("Cursuri de operatie  ",
                               act([&] { (void)printRates(rt, def, false, bw); }, false)),
                   ui::newPCmd("Cursuri de reevaluare",
                               act([&] { (void)printRates(rt, def, true, bw); }, false))}));
  // The one entry that answers false; the wrapped actions answer true. That is what ends the loop
  // below.
  bar.push_back(ui::newBCmd(pad + "ESC-revenire ",
                            [](ui::Toolkit&, ui::Window&) { return Value::logical(false); }));
  auto menu = ui::newMenuBar(tk, "O-", 1, 0, tk.maxCol(), std::nullopt, Value::chr("MENU"), bar);
  tk.setFuncKey(menu.get(), f10);
  for (;;) {
    Value v = ui::fileMenu(tk, browse, menu);
    // Only a logical false leaves the screen; any other value brings the menu back.
    if (v.isLogical() && !v.logical()) break;
  }
  return true;
}

}  // namespace

std::vector<RateMatrixRow> rateMatrix(Runtime& rt, table::Table& t,
                                      const std::vector<std::string>& currencies,
                                      bool revaluation) {
  const int mon = t.fieldPos(col::MONEDA), datac = t.fieldPos(col::DATAC);
  const int rate = t.fieldPos(revaluation ? col::CURSREV : col::CURS);
  // Sorted by day, so the first and last keys are the boundary dates, and several rows of a day
  // fall into one entry. Codes are stored trimmed to make the later comparison independent of
  // padding.
  std::map<std::int32_t, std::set<std::string>> byDay;
  // This pass ends before the first rate look-up, because vfRate moves the csch table. For
  // revaluation, rows with rate 0 add no date.
  for (; !t.eof(); (void)t.skip(1))
    if (!revaluation || t.get(rate).num() != 0)
      byDay[t.get(datac).date().day].insert(trimBlanks(t.get(mon).str()));
  std::vector<RateMatrixRow> rows;
  // Without dates there are no boundary rows either, so the matrix is empty and the list has
  // nothing to print.
  if (byDay.empty()) return rows;
  // The rates valid at a day, a row of exactly that day or not.
  auto validAt = [&](Date day) {
    RateMatrixRow row{day, {}};
    for (const std::string& c : currencies) {
      double r = vfRate(rt, c, day, revaluation).rate;
      // A currency with no rate yet gets a dash centred in 9 characters, the same width as a
      // formatted rate, so the columns stay aligned.
      row.cells.push_back(r != 0 ? formatNumber(r, 9, 6) : "    -    ");
    }
    return row;
  };
  // With rows dated 1 and 5 March 2024 the matrix has four rows: 29 February, 1 March, 5 March and
  // 6 March.
  rows.push_back(validAt(Date{byDay.begin()->first - 1}));
  // A day with a row of the currency shows the rate valid that day: a
  // row of one kind only leaves the other kind's rate as it was.
  for (const auto& [day, named] : byDay) {
    RateMatrixRow r = validAt(Date{day});
    // validAt also fills in older rates that still hold. A currency without a row on this day gets
    // the dash instead, so dated rows show only what was entered for that date.
    for (std::size_t i = 0; i < currencies.size(); ++i)
      if (!named.count(trimBlanks(currencies[i]))) r.cells[i] = "    -    ";
    rows.push_back(r);
  }
  rows.push_back(validAt(Date{byDay.rbegin()->first + 1}));
  return rows;
}

void registerRatesEntity(Registry& reg) {
  auto def = ratesEntity();
  // ratesEntity hands out a pointer to a constant definition; the operation is put in here, before
  // registerEntity passes the definition on.
  auto d = std::const_pointer_cast<EntityDef>(def);
  // The definition holds its own operation: a plain pointer back to it, so
  // the two never keep each other alive (the registry owns the definition).
  const EntityDef* self = def.get();
  d->operation = [self](Runtime& rt, const std::string& op, const std::string& arg) {
    // "V" opens the bank pages here, whereas pickRates replaces it with the view of a single rate.
    // A letter without a branch of its own opens the table screen.
    if (op == "V")
      (void)viewBanks(rt);
    else if (op == "A")
      (void)addRate(rt, *self, false);
    else if (op == "E")
      (void)editRate(rt, *self, false);
    else if (op == "D")
      (void)deleteRate(rt, *self);
    else if (op == "H")  // the pick list, with the revaluation rates too for "r" (F5)
      (void)pickRates(rt, *self, {.withRev = arg == "r"});
    else
      (void)allRates(rt, *self);
  };
  // The template registers first, and the callables added after it take the place of its own under
  // the same names.
  entity::registerEntity(reg, def);
  // Looked up at each call, since the current browse changes as screens open and close after
  // registration.
  auto browseOf = [def](Runtime& rt) { return entity::currentBrowse(rt, *def); };
  reg.addCallable("CSCH_ALL",
                  [def](Runtime& rt, Args&) { return Value::logical(allRates(rt, *def)); });
  // HLP_CSCH(top, left, bottom, ret, currency, startKey, lWithRev)
  reg.addCallable("HLP_CSCH", [def](Runtime& rt, Args& a) {
    // An argument that is not a number counts as not given: the top row then falls back to 5,
    // while left and bottom stay open.
    auto opt = [](const Value& v) {
      return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
    };
    PickArgs p{opt(a[0]).value_or(5),
               opt(a[1]),
               opt(a[2]),
               a[3],
               a[4].isText() ? a[4].str() : "",
               a[5].isText() ? a[5].str() : "",
               a[6].isLogical() && a[6].logical()};
    return Value::logical(pickRates(rt, *def, p));
  });
  reg.addCallable("CSCH_VIEW", [](Runtime& rt, Args&) { return Value::logical(viewBanks(rt)); });
  reg.addCallable("CSCH_EDIT",
                  [def](Runtime& rt, Args&) { return Value::logical(editRate(rt, *def, false)); });
  reg.addCallable("CSCH_EDITREV",
                  [def](Runtime& rt, Args&) { return Value::logical(editRate(rt, *def, true)); });
  reg.addCallable("CSCH_ADD", [def](Runtime& rt, Args&) {
    return Value::logical(addRate(rt, *def, false) != 0);
  });
  reg.addCallable("CSCH_ADDREV", [def](Runtime& rt, Args&) {
    // addRate answers the number of the last record added, so the callable is true when at least
    // one row was saved.
    return Value::logical(addRate(rt, *def, true) != 0);
  });
  reg.addCallable("CSCH_DELETE",
                  [def](Runtime& rt, Args&) { return Value::logical(deleteRate(rt, *def)); });
  reg.addCallable("CSCH_SELDEL", [def, browseOf](Runtime& rt, Args&) {
    return Value::logical(deleteSelection(rt, *def, browseOf(rt)));
  });
  // Makes one callable per kind of rate. Without a toolkit the callable answers nil, as there is
  // no screen to build the window on.
  auto gets = [](bool revaluation) {
    return [revaluation](Runtime& rt, Args&) {
      if (!entity::toolkitOf(rt)) return Value();
      std::string op = rt.getVar("X_OPER").str();
      // Only the first character of X_OPER counts, and an empty one is taken as a view, which
      // shows the rate fields locked.
      return ui::windowValue(rateForm(rt, op.empty() ? 'V' : op[0], revaluation));
    };
  };
  reg.addCallable("CSCH_GETS", gets(false));
  reg.addCallable("CSCH_GETSREV", gets(true));
  reg.addCallable("CSCH_PRINT", [def, browseOf](Runtime& rt, Args&) {
    return Value::logical(printRates(rt, *def, false, browseOf(rt)));
  });
  reg.addCallable("CSCH_PRINTREV", [def, browseOf](Runtime& rt, Args&) {
    return Value::logical(printRates(rt, *def, true, browseOf(rt)));
  });
  // VF_CSCH(currency + descending date, @rate, @counter): the exact row.
  reg.addCallable("VF_CSCH", [](Runtime& rt, Args& a) {
    std::string key = a[0].str();
    // The bound keeps substr from throwing on a key shorter than three characters.
    std::vector<Value> arg{Value::chr(key.substr(std::min<std::size_t>(3, key.size())))};
    // DESCEND undoes itself, so applying it to the descending part gives back the plain date text.
    // A key without a date part gives an empty date, for which pairTaken finds nothing.
    Value dtos = key.size() > 3 ? rt.callFunction("DESCEND", arg) : Value::chr("");
    Date day = Date::fromDtos(dtos.str().c_str(), static_cast<int>(dtos.str().size()));
    bool found = pairTaken(rt, key.substr(0, 3), day, 0);
    // The rate is set in both cases, 0 when there is no such row, so the caller's variable does
    // not keep an earlier value.
    a.setRef(1, Value::num(found ? vfRate(rt, key.substr(0, 3), day, false).rate : 0, 12, 6));
    return Value::logical(found);
  });
  reg.addCallable("CSCH_LISTMONEDE", [](Runtime& rt, Args&) {
    Value out = Value::array();
    for (const std::string& c : currencyCodes(rt)) out.arrayRef()->items.push_back(Value::chr(c));
    return out;
  });
  reg.addCallable("CSCH_GETBANCI", [](Runtime& rt, Args& a) {
    Value out = Value::array();
    // Becomes the length of the longest caption and goes back through the first argument; it is 0
    // when no pages are defined.
    std::size_t width = 0;
    for (const BankPage& p : bankPages(rt)) {
      Value pair = Value::array();
      pair.arrayRef()->items = {Value::chr(p.caption), Value::chr(p.address)};
      out.arrayRef()->items.push_back(pair);
      width = std::max(width, p.caption.size());
    }
    a.setRef(0, Value::num(static_cast<double>(width)));
    return out;
  });
  reg.addCallable("RUND", [](Runtime& rt, Args& a) {
    return Value::logical(scripts::xWwwRund(rt, a[0].str()));
  });
}

}  // namespace qv::reference
