// The screens of the bank take-overs.
//
// Layer: reference. See takeover_forms.h.
#include "reference/rates/takeover_forms.h"

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "entity/screen_parts.h"
#include "platform/value/text.h"
#include "reference/rates/rate_feed.h"
#include "reference/rates/takeover.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/list/listwin.h"
#include "ui/viewer/textview.h"

namespace qv::reference {
namespace {

// The two dialogs share one form loop. cschBnrOpe and cschBnrRev each fill a Dialog with their
// texts, starting period and callbacks, and runDialog does the rest. The fields write straight
// into the Dialog's from and to, which the callbacks read, so every check and the run itself see
// what was last typed. The callbacks have to be called in order: the period check, the load of the
// year, the check against the loaded rates, then the run. hlpCschPer stands apart: it lists the
// months of lastMonths and hands the chosen one back to the field that asked.
constexpr char kListPicture[] = "@!";
constexpr char kWaitBank[] = "Asteptati, se acceseaza site-ul BNR...";
constexpr char kAskTakeOver[] = "Preluati ? [D/N] : ";

// DATACURENTA counts only when it holds a non-empty date; otherwise the day comes from h_DateTime,
// whose time part is dropped.
Date workingDay(Runtime& rt) {
  Value v = rt.getVar("DATACURENTA");
  if (v.isDate() && !v.date().empty()) return v.date();
  Date d;
  std::string time;
  h_DateTime(d, time);
  return d;
}

// The list text of 10 slots "XXX,".
std::string listText(const std::vector<std::string>& currencies) {
  std::string s;
  for (const std::string& c : currencies) {
    // A slot takes 4 characters, so 40 is reached after ten currencies and an eleventh is left
    // out.
    if (s.size() >= 40) break;
    std::string slot = c.substr(0, 3);
    // A short code is padded so that the commas keep their columns: "EU" becomes "EU ,".
    slot.resize(3, ' ');
    s += slot + ",";
  }
  // The text is 40 characters long whatever the count: EUR and USD give "EUR,USD," and 32 blanks.
  s.resize(40, ' ');
  return s;
}

// A field of the dialog bound to a local value.
ui::GetRef bound(Value& v, int row, int col, const std::string& picture) {
  // The field keeps a reference to v: called with a value it stores it, called without one it
  // reads. So v must outlive the form, as the Dialog and runDialog's own list do.
  return ui::newGet(
      "", [&v](const std::optional<Value>& x) { return x ? (v = *x) : v; }, row, col, picture);
}

// The csch browse filter set aside for a run, and given back.
class FilterAside {
 public:
  explicit FilterAside(Runtime& rt) {
    auto& areas = coreState(rt).areas;
    t_ = areas.table(areas.areaOf("csch"));
    if (!t_) return;
    // The filter and its text are copied before clearFilter(), as they could not be read back
    // afterwards.
    filter_ = t_->filter();
    text_ = t_->filterText();
    t_->clearFilter();
  }
  ~FilterAside() {
    // Runs on every way out of runDialog. When csch had no filter on entry there is nothing to put
    // back.
    if (t_ && filter_) t_->setFilter(filter_, text_);
  }

 private:
  table::Table* t_ = nullptr;
  std::function<bool()> filter_;
  std::string text_;
};

// What differs between the two dialogs.
struct Dialog {
  const char* title;  // the log's title
  std::vector<const char*> notes;
  const char* periodHelp;  // the periods' F1, "" none
  std::string picture;     // of a period
  // Dates in the operation dialog, "aaaa.ll" texts in the revaluation one.
  Value from, to;
  // Before the load / after it / the run: "" or the refusal.
  std::function<std::string()> checkPeriod;
  // The start's year stands for the whole period, because checkPeriod has already refused a period
  // that spans two years.
  std::function<int()> year;
  std::function<std::string()> checkAdmitted;
  std::function<bool(const TakeoverRun&, std::string*, std::string*, TakeoverCounts*)> run;
};

// True only when the take-over ran and its log was shown. A closed csch, refused access, a
// cancelled form and a failed run all give false.
bool runDialog(Runtime& rt, Dialog& d) {
  ui::Toolkit* tkp = entity::toolkitOf(rt);
  auto& areas = coreState(rt).areas;
  if (!tkp || !areas.areaOf("csch")) return false;
  ui::Toolkit& tk = *tkp;
  Runtime::Frame frame(rt, "CSCH_BNR");
  rt.declarePrivate("X_OPER", Value::chr("A"));
  if (!x_AccesTest(rt, "A")) return false;
  // Set aside only after the access test, so a refusal leaves the browse filter untouched.
  FilterAside aside(rt);
  Value list = Value::chr(listText(defaultCurrencies(rt)));
  const bool months = d.periodHelp[0] != 0;
  std::vector<ui::FormItem> items;
  items.push_back(ui::sayItem(1, 2, "Perioada:"));
  ui::GetRef from = bound(d.from, 1, 12, d.picture);
  ui::GetRef to = bound(d.to, 1, months ? 22 : 25, d.picture);
  for (const ui::GetRef& g : {from, to}) {
    g->postValidate = [months](ui::Get& get, bool) {
      Value v = get.bufferValue();
      // A month is tested through its first day: "2024.02" is converted as "2024.02.01", and an
      // empty result refuses it.
      bool ok = months ? !h_Ctod(trimBlanks(v.str()) + ".01", "aaaa.ll.zz").empty()
                       : v.isDate() && !v.date().empty();
      return ui::hValid(ok, months ? "Perioada incorecta !" : "Data incorecta !");
    };
    if (months)
      g->cargo.f1 = [&rt](ui::Toolkit& k, ui::Get& get) {
        entity::callHelp(rt, "HLP_CSCHPER", get.row + 1, get.col, k.maxRow() - 2, false);
      };
    items.push_back(g);
  }
  if (months) items.push_back(ui::sayItem(1, 32, "(format aaaa.ll)"));
  items.push_back(ui::sayItem(3, 2, "  Monede:"));
  // The list is typed freely (commas or blanks between the codes) and set
  // out in its slots once accepted.
  ui::GetRef cur = bound(list, 3, 12, kListPicture);
  cur->postValidate = [&rt, &tk](ui::Get& get, bool) {
    std::optional<std::string> slots = typedCurrencyList(get.varGet().str());
    std::string why = slots ? validCurrencyList(rt, *slots) : text::kBadList;
    if (why.empty()) {
      // Only an accepted list is rewritten, "eur usd" becoming "EUR,USD,", and redrawn at once; a
      // refused one is left for the user to correct.
      get.varPut(Value::chr(*slots));
      get.display(tk.term());
    }
    return ui::hValid(why.empty(), why);
  };
  cur->cargo.f1 = [&rt](ui::Toolkit& k, ui::Get& get) {
    entity::callHelp(rt, "HLP_DICT", get.row + 1, get.col, k.maxRow() - 2, false);
  };
  items.push_back(cur);
  int row = 5;
  for (const char* n : d.notes) items.push_back(ui::sayItem(row++, 2, n));
  // The window is 13 rows by 60 columns. On an 80-column screen left is (80 - 60) / 2 = 10, so it
  // covers columns 10 to 69. These sizes must agree with the +12 and +59 below.
  const int top = std::max(1, tk.wTop(13));
  const int left = std::max(0, (tk.maxCol() + 1 - 60) / 2);
  auto w = ui::newGetWindow(tk, "", top, left, top + 12, left + 59, std::string(d.title), Value(),
                            std::move(items));
  ui::WindowScope scope(tk, w);
  // A refusal or a "no" comes round again with the typed values intact, since they live in d and
  // list, outside the loop.
  for (;;) {
    Value ended = ui::readForm(tk, *w);
    if (!ended.isLogical() || !ended.logical()) return false;
    std::string why = d.checkPeriod();
    if (why.empty()) {
      tk.mesHlp(kWaitBank);
      (void)initYear(rt, d.year(), &why);
    }
    // Reads the rate cache, so it may run only after initYear has loaded the year without leaving
    // a reason in why.
    if (why.empty()) why = d.checkAdmitted();
    if (!why.empty()) {
      tk.mesErr(why, 0);
      continue;
    }
    if (!entity::ask(rt, kAskTakeOver, "D")) continue;
    TakeoverRun run;
    run.title = d.title;
    run.currencies = currencyList(list.str());
    // The log prints this text as it stands, so the slots stay and only the padding goes.
    run.listText = rtrimBlanks(list.str());
    run.progress = [&tk](const std::string& at) { tk.mesHlp(at); };
    std::string logPath, error;
    TakeoverCounts counts;
    if (!d.run(run, &logPath, &error, &counts)) {
      tk.mesErr(error, 0);
      return false;
    }
    (void)ui::viewFile(tk, logPath, d.title, 100, 60);
    return true;
  }
}

}  // namespace

std::vector<std::string> lastMonths(Date day) {
  std::vector<std::string> out;
  std::string m = monthOf(day);
  for (int i = 0; i < 24; ++i) {
    // Stepping back before storing leaves out the day's own month: a day in 2024.03 gives 2024.02
    // first and 2022.03 last.
    m = h_AddPerioada(m, -1);
    out.push_back(m);
  }
  return out;
}

bool cschBnrOpe(Runtime& rt) {
  Dialog d;
  d.title = text::kOperationTitle;
  d.notes = {"Pentru operatii cursurile vor fi cele publicate in",
             "ultima zi bancara anterioara operatiei.",
             "Cursurile vor fi inscrise pentru ziua urmatoare datei", "publicarii."};
  d.periodHelp = "";
  d.picture = "";
  d.from = d.to = Value::date(workingDay(rt));
  d.checkPeriod = [&] { return checkOperationPeriod(d.from.date(), d.to.date()); };
  d.year = [&] { return d.from.date().year(); };
  d.checkAdmitted = [&] {
    return checkOperationAdmitted(rateCache(rt), d.from.date(), d.to.date());
  };
  d.run = [&](const TakeoverRun& run, std::string* log, std::string* error, TakeoverCounts* n) {
    return takeOverOperation(rt, run, d.from.date(), d.to.date(), log, error, n);
  };
  return runDialog(rt, d);
}

bool cschBnrRev(Runtime& rt) {
  Dialog d;
  d.title = text::kRevaluationTitle;
  d.notes = {"Pentru reevaluare cursurile vor fi cele publicate in", "ultima zi bancara din luna.",
             "Cursurile vor fi inscrise pentru data publicarii."};
  d.periodHelp = "HLP_CSCHPER";
  d.picture = "9999.99";
  // Both ends start on the month before the working day's: 15.03.2024 proposes "2024.02".
  d.from = d.to = Value::chr(h_AddPerioada(monthOf(workingDay(rt)), -1));
  auto month = [](const Value& v) { return trimBlanks(v.str()); };
  d.checkPeriod = [&] { return checkRevaluationPeriod(month(d.from), month(d.to)); };
  d.year = [&] { return std::atoi(month(d.from).substr(0, 4).c_str()); };
  d.checkAdmitted = [&] {
    return checkRevaluationAdmitted(rateCache(rt), month(d.from), month(d.to));
  };
  d.run = [&](const TakeoverRun& run, std::string* log, std::string* error, TakeoverCounts* n) {
    return takeOverRevaluation(rt, run, month(d.from), month(d.to), log, error, n);
  };
  return runDialog(rt, d);
}

bool hlpCschPer(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
                bool enter) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return false;
  std::vector<std::string> months = lastMonths(workingDay(rt));
  auto w = ui::newListWindow(
      *tk, "O", top, left, bottom, std::nullopt, Value::chr(col::HELP),
      {ui::newLColumn(Value::chr("   Perioada   "),
                      [months](int row) {
                        // List rows count from 1, the vector from 0. The lambda holds its own copy
                        // of the months.
                        return Value::chr("   " + months[static_cast<std::size_t>(row - 1)] +
                                          "    ");
                      })},
      static_cast<int>(months.size()));
  Value ran = tk->popupWindow(w);
  std::optional<int> chosen = ui::listChoice(*w);
  // Leaving the list without a choice hands nothing back, and the calling field keeps its value.
  if (!ran.isLogical() || !ran.logical() || !chosen) return false;
  ui::handBack(*tk, months[static_cast<std::size_t>(*chosen - 1)], enter && ui::readConfirm());
  return true;
}

}  // namespace qv::reference
