// The posting run's window. See posting_window.h.
//
// Layer: accounting.
#include "accounting/posting_window.h"

#include <chrono>
#include <memory>
#include <variant>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/params.h"
#include "core/tables.h"
#include "entity/record/run_tables.h"
#include "platform/term/keys.h"
#include "platform/term/terminal.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"
#include "scripts/store/command_store.h"
#include "ui/form/form.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/viewer/textview.h"

namespace qv::accounting {
namespace {

using rundata::sayError;

// The criteria window and the progress window share this rectangle, so the second opens where the
// first stood. Form rows and Monitor's 51-column lines must fit inside it.
constexpr int kTop = 5, kLeft = 13, kBottom = 19, kRight = 67;

// A variable that holds no date gives an empty Date, which postingDefaults takes as having no
// working month.
Date dateVar(Runtime& rt, const char* name) {
  const Value v = rt.getVar(name);
  return v.isDate() ? v.date() : Date{};
}

// DATA and ARHDATA of the state record (empty when it cannot be read).
std::pair<Date, Date> stateDates(Runtime& rt) {
  std::vector<std::string> opened;
  // The two empty dates returned on failure make postingDefaults propose no lock.
  if (!rundata::openTables(rt, {"stat"}, &opened)) return {};
  table::Table& stat = *rundata::area(rt, "stat");
  (void)stat.goTop();
  std::pair<Date, Date> d{rundata::date(stat, col::DATA), rundata::date(stat, col::ARHDATA)};
  rundata::closeTables(rt, opened);
  return d;
}

// "--> " + month name and year beside a whole month.
std::string monthNote(Date start, Date end) {
  // The blank note is as wide as the padded one, so it wipes a month name left on screen when the
  // period stops being a whole month.
  if (!wholeMonth(start, end)) return std::string(20, ' ');
  return padRight(
      "--> " + std::string(monthName(start.month())) + " " + std::to_string(start.year()), 20);
}

// The centre settings of the parameters (section CENTRE) as the template
// engine reads them.
void declareCentres(Runtime& rt) {
  // The lookup's result is ignored: a setting missing from pairs gets its fallback below.
  ParamPairs pairs;
  (void)xparam_Sct(rt, kParamSubMemo, "CENTRE", pairs);
  // A missing or non-array setting becomes a pair of empty lists, so the variable is an array in
  // either case.
  auto listOr = [&](const char* name) {
    Value v;
    if (xparam_Gv(pairs, name, &v) && v.isArray()) return v;
    return Value::array({Value::array(), Value::array()});
  };
  // cexpVelto calls this after opening its CEXP_VELTO frame and before runPosting, so the privates
  // are in place for the run.
  rt.declarePrivate("CEXP_CENTDB", listOr("CENTRU_DB"));
  rt.declarePrivate("CEXP_CENTCR", listOr("CENTRU_CR"));
  Value um;
  rt.declarePrivate("CEXP_CENTUM", xparam_Gv(pairs, "CENTRU_UM", &um) && um.isLogical()
                                       ? um
                                       : Value::logical(false));
  rt.declarePrivate("CEXP_CENTRU", Value::chr(""));
  rt.declarePrivate("X_FVIDLEN", Value::num(0));
}

// Esc looked for now and then while the run totals.
PostingEscape escapePoll(ui::Toolkit& tk) {
  // The time sits behind a shared pointer so that copies of the returned callable share one clock
  // and the non-mutable lambda can still move it on.
  auto last =
      std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  return [&tk, last] {
    const auto now = std::chrono::steady_clock::now();
    // The keyboard is looked at no more than once per 100 ms: calls 40 and 99 ms after the last
    // look return false at once, a call at 100 ms looks again.
    if (now - *last < std::chrono::milliseconds(100)) return false;
    *last = now;
    term::Terminal& term = tk.term();
    if (term.keysWaiting()) {
      // Another key at the head of the queue is only peeked at and left there; Esc is read out
      // before true is returned.
      if (term.peek() != key::Esc) return false;
      (void)tk.inkeyNm(0);
      return true;
    }
    return false;
  };
}

// The progress lines (rows 8 and 9 of the window) of CEXP_MONITOR.
class Monitor {
 public:
  Monitor(ui::Toolkit& tk, ui::WindowRef w) : tk_(tk), w_(std::move(w)) {}
  // "<" draws the rule and blanks the line, ">" blanks it, and "-" expects at least four items:
  // journal, the two parts of the document, and the day. Other calls are ignored.
  void operator()(const std::string& phase, const Value& data) {
    if (phase == "<") {
      say(8, 0, std::string(51, '\xc4'));
      clear();
    } else if (phase == ">") {
      clear();
    } else if (phase == "-" && data.isArray() && data.arrayRef()->items.size() >= 4) {
      const auto& v = data.arrayRef()->items;
      auto str = [](const Value& x) { return x.isText() ? x.str() : std::string(); };
      const std::string journal = str(v[0]), doc = str(v[1]) + "/" + str(v[2]),
                        day = v[3].isDate() ? dtoc(v[3].date()) : str(v[3]);
      // Only a changed part is redrawn, and the remembered value is updated in the same
      // expression. "Jurnal:" takes 7 columns, leaving 6 for the journal before "Doc:" at column
      // 13.
      if (journal != journal_) say(9, 0, "Jurnal:" + (journal_ = journal));
      if (doc != doc_) say(9, 13, "Doc:" + (doc_ = doc));
      if (day != day_) say(9, 38, "Data:" + (day_ = day));
    }
  }

 private:
  void say(int row, int col, const std::string& text) {
    tk_.term().say(w_->clientRow + row, w_->clientCol + col, text);
  }
  // Forgetting the remembered values along with the text makes the next "-" call draw each
  // non-empty part again.
  void clear() {
    say(9, 0, std::string(51, ' '));
    journal_.clear();
    doc_.clear();
    day_.clear();
  }
  // Monitor keeps a reference to the toolkit, so it must not outlive it; cexpVelto drops the
  // monitor when the run ends.
  ui::Toolkit& tk_;
  ui::WindowRef w_;
  std::string journal_, doc_, day_;
};

// The window; nullopt when abandoned.
std::optional<PostingCriteria> askCriteria(Runtime& rt, ui::Toolkit& tk, PostingCriteria c) {
  // The edited values live outside the window loop and are shared with the fields and the note, so
  // entries survive a rejected window. Of the criteria passed in, only the dates and the lock are
  // prefilled.
  auto vStart = std::make_shared<Value>(Value::date(c.start));
  auto vEnd = std::make_shared<Value>(Value::date(c.end));
  auto vJournal = std::make_shared<Value>(Value::chr(std::string(5, ' ')));
  auto vType = std::make_shared<Value>(Value::chr(std::string(5, ' ')));
  auto vNumber = std::make_shared<Value>(Value::chr(std::string(6, ' ')));
  auto vLock = std::make_shared<Value>(Value::chr(c.lock ? "D" : "N"));
  auto note = std::make_shared<ui::SayItem>();
  note->row = 1;
  note->col = 33;
  // The text is worked out from the shared values at each call, so it follows the dates as they
  // are edited.
  note->text = [vStart, vEnd] {
    return Value::chr(monthNote(vStart->isDate() ? vStart->date() : Date{},
                                vEnd->isDate() ? vEnd->date() : Date{}));
  };
  auto validDate = [](ui::Get& g, bool) {
    const Value v = g.bufferValue();
    return ui::hValid(v.isDate() && !v.date().empty(), "Data incorecta !");
  };
  auto gStart = ui::newGet("DATAI", ui::bindValue(vStart), 1, 11, "@D");
  auto gEnd = ui::newGet("DATAS", ui::bindValue(vEnd), 1, 22, "@D");
  gStart->postValidate = validDate;
  gEnd->postValidate = validDate;
  // The month's name follows either date.
  for (const ui::GetRef& g : {gStart, gEnd})
    g->cargo.dependents.push_back([note] { return ui::Dependent{note, nullptr}; });
  auto gJournal = ui::newGet("JURNAL", ui::bindValue(vJournal), 2, 15, "@!");
  auto gType = ui::newGet(col::TIPDOC, ui::bindValue(vType), 3, 15, "@!");
  auto gNumber = ui::newGet(col::NRDOC, ui::bindValue(vNumber), 4, 15, "@!");
  auto gLock = ui::newGet("BLOCARE", ui::bindValue(vLock), 6, 49, "!");
  gLock->postValidate = [](ui::Get& g, bool) {
    const std::string v = trimBlanks(g.bufferValue().str());
    return ui::hValid(v == "D" || v == "N", "Introduceti: D - Da, N - Nu !");
  };
  std::vector<ui::FormItem> items = {
      ui::sayItem(0, 1, "CRITERII DE SELECTARE:"),
      ui::sayItem(1, 1, "Perioada:"),
      note,
      ui::sayItem(2, 1, "Jurnal:"),
      ui::sayItem(3, 1, "Tip document:"),
      ui::sayItem(4, 1, "Nr.document:"),
      ui::sayItem(6, 1, "Blocare actualizare in timpul contarii ? [D/N] :")};
  for (const ui::GetRef& g : {gStart, gEnd, gJournal, gType, gNumber, gLock}) {
    g->cargo.status = ui::kGetValid;
    items.push_back(g);
  }
  // The form's position of a field (its items counted from 1).
  auto indexOf = [&items](const ui::GetRef& g) {
    // Labels and the note come first in items, so with 7 of them gStart is position 8 and gType is
    // 11.
    for (std::size_t i = 0; i < items.size(); ++i)
      if (auto* x = std::get_if<ui::GetRef>(&items[i]); x && *x == g)
        return static_cast<int>(i) + 1;
    return 1;
  };
  // Each pass builds a new window over the same items; after a failed check it opens on the field
  // at fault.
  for (int start = indexOf(gStart);;) {
    auto w = ui::newGetWindow(tk, "", kTop, kLeft, kBottom, kRight, std::string("CONTARE AUTOMATA"),
                              Value(), items, start);
    const Value accepted = tk.popupWindow(w);
    if (!accepted.isLogical() || !accepted.logical()) return std::nullopt;
    c.start = vStart->isDate() ? vStart->date() : Date{};
    c.end = vEnd->isDate() ? vEnd->date() : Date{};
    c.journal = trimBlanks(vJournal->str());
    c.type = trimBlanks(vType->str());
    c.number = trimBlanks(vNumber->str());
    c.lock = trimBlanks(vLock->str()) == "D";
    const std::string error = postingInputError(c);
    if (error.empty()) return c;
    sayError(rt, error);
    // Any error other than the two named here lands on gType, which suits kNoType. A new check in
    // postingInputError needs its own branch.
    start = indexOf(error == kStartAfterEnd ? gStart : error == kNoJournal ? gJournal : gType);
  }
}

}  // namespace

PostingCriteria postingDefaults(Runtime& rt) {
  PostingCriteria c;
  const Date month = dateVar(rt, "DATAVELTO");
  if (!month.empty()) {
    // The period is the whole month around the working date: 17 March gives 1 to 31 March.
    c.start = Date::fromYmd(month.year(), month.month(), 1);
    c.end = h_Ldom(c.start);
  }
  const auto [permanent, archive] = stateDates(rt);
  // The month counts as archived only when its last day is covered: for March, an archive date of
  // 31 March is enough, 30 March is not.
  const bool archived = !archive.empty() && c.end <= archive;
  // Only year and month are compared, so the day of the permanent date does not matter. This is
  // just the proposed answer, which the user can change.
  c.lock = !archived && !permanent.empty() && !c.start.empty() &&
           permanent.year() == c.start.year() && permanent.month() == c.start.month();
  return c;
}

std::string postingInputError(const PostingCriteria& c) {
  // A one-day period passes, and so does one with either end empty.
  if (!c.start.empty() && !c.end.empty() && c.start > c.end) return kStartAfterEnd;
  // Number needs type, and both need journal. A number alone reports the journal first; once that
  // is filled in, the missing type is reported.
  if ((!isBlank(c.type) || !isBlank(c.number)) && isBlank(c.journal)) return kNoJournal;
  if (!isBlank(c.number) && isBlank(c.type)) return kNoType;
  return "";
}

void showPostingLog(Runtime& rt, const PostingOutcome& out) {
  if (!out.logHasMore) return;
  if (out.logHasErrors && scripts::findUsableCommand(rt, "RUND")) {
    // The log's name must be in X_1 before the command is run.
    rt.setVar("X_1", Value::chr(out.log));
    (void)scripts::gcmdExec(rt, "RUND");
    return;
  }
  if (ui::Toolkit* tk = ui::uiOf(rt)) (void)ui::viewFile(*tk, out.log, kPostingTitle, 120, 60);
}

bool cexpVelto(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return false;
  rt.setVar("X_OPER", Value::chr("O"));
  // The frame stays open until the function returns, so it covers the criteria window,
  // declareCentres and the run.
  Runtime::Frame frame(rt, "CEXP_VELTO");
  const std::optional<PostingCriteria> c = askCriteria(rt, *tk, postingDefaults(rt));
  if (!c) return false;
  declareCentres(rt);
  auto& areas = coreState(rt).areas;
  // The caller's work area is remembered here and selected again once the run and its log are
  // finished.
  const int caller = areas.current();
  if (!rundata::area(rt, "cexp") && !h_UseAlias(rt, {"cexp"}, nullptr, "E", 0)) {
    areas.select(caller);
    return false;
  }
  if (!rundata::area(rt, "cexp")) return false;
  PostingOutcome out;
  {
    // The inner block ends the progress window's scope before any error or log is shown.
    auto w = tk->newWindow("mO", kTop, kLeft, kBottom, kRight, std::string("CONTARE AUTOMATA"));
    ui::WindowScope scope(*tk, w);
    tk->term().say(w->clientRow + 1, w->clientCol + 1, "Asteptati !  ESC - abandon");
    postingRun(rt).monitor = Monitor(*tk, w);
    out = runPosting(rt, *c, escapePoll(*tk));
    // The monitor is kept in the run's state, beyond this block, so it is removed while its window
    // is still in scope.
    postingRun(rt).monitor = nullptr;
  }
  // Stopping with Esc is the user's own choice and gets no message, though the log is still
  // offered.
  if (!out.done && !out.error.empty() && out.error != kEscAbandon) sayError(rt, out.error);
  showPostingLog(rt, out);
  // Keys typed during the run are dropped so that they do not act on whatever screen comes next.
  tk->term().clearKeys();
  areas.select(caller);
  return out.done;
}

}  // namespace qv::accounting
