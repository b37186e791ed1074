// The working-month dialogs (see month_dialog.h).
#include "programs/operations/month_dialog.h"

#include <ctime>

#include "accounting/working_month.h"
#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/register_records.h"
#include "platform/os/env.h"
#include "platform/value/text.h"
#include "programs/operations/period_dialogs.h"
#include "ui/form/form.h"
#include "ui/toolkit/optionbox.h"

namespace qv::operations {
namespace {

// The run-wide guard of OP_STAT (an extension of the runtime).
struct MonthDialogOpen {
  // True from a run of opStat past its check until that run returns; a nested call that finds it
  // set returns at once.
  bool open = false;
};

// Reads the local calendar day, not UTC. tm_year counts from 1900 and tm_mon from 0, so 124 and 0
// give January 2024.
Date systemToday() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace

// The host keeps plain pointers, so rt, tk and log must outlive it. redraw stays empty here, and
// statEdit tests it before calling.
MonthDialogHost monthDialogHost(Runtime& rt, ui::Toolkit& tk, OpLog& log) {
  MonthDialogHost h;
  h.rt = &rt;
  h.tk = &tk;
  h.log = &log;
  // Slots count from 1. Without one, statPath stays empty and opStat returns before it opens a
  // dialog.
  int n = slotOf(rt, "stat");
  if (n > 0) h.statPath = coreState(rt).registry[static_cast<std::size_t>(n - 1)].file + ".DBF";
  h.today = systemToday;
  h.retry = [](int attempt) { return attempt < 20; };
  return h;
}

// The month passed in is the starting value; when empty, DATAVELTO serves, then today's month. A
// dialog that is refused leaves month and day as the caller had them.
bool getPerioada(const MonthDialogHost& h, const std::string& title, Date& month, Date& day) {
  ui::Toolkit& tk = *h.tk;
  // The title picks the form: with "permanenta" in it, in any letter case, the day field is left
  // out and the day is derived from the month.
  bool permanent = lowerAscii(title).find("permanenta") != std::string::npos;
  Date start = month.empty() ? h.rt->getVar("DATAVELTO").date() : month;
  auto monthVal = std::make_shared<Value>(
      Value::chr(start.empty() ? accounting::monthText(h.today()) : accounting::monthText(start)));
  Date f6 = h.rt->getVar("DATACURENTA").date();
  Date d0 = accounting::calcDataC(monthVal->str(), f6, h.today());
  // The day as two digits for the "99" picture: 7 becomes "07", 23 becomes "23".
  auto dayVal = std::make_shared<Value>(
      Value::chr(std::string(1, static_cast<char>('0' + d0.dayOfMonth() / 10)) +
                 static_cast<char>('0' + d0.dayOfMonth() % 10)));
  Runtime* rt = h.rt;
  // The last month the field accepted: the status text and the day follow
  // it, so a month refused leaves them as they were.
  auto accepted = std::make_shared<std::string>(monthVal->str());
  auto gMonth = ui::newGet(col::LUNA, ui::bindValue(monthVal), 1, 17, "9999.99");
  gMonth->postValidate = [accepted](ui::Get& g, bool) {
    std::string err = accounting::monthFieldError(g.varGet().str());
    if (err.empty()) *accepted = g.varGet().str();
    return ui::hValid(err.empty(), err);
  };
  gMonth->cargo.f1 = [rt](ui::Toolkit& t, ui::Get& g) { hlpL_(*rt, t, g.buffer()); };
  // Beside the month, the company's VAT-on-receipt regime of that month
  // (STARETVA), refreshed whenever the month changes.
  auto regime = std::make_shared<ui::SayItem>();
  regime->row = 1;
  regime->col = 26;
  regime->text = [rt, accepted] {
    Date m = accounting::monthStart(*accepted);
    return Value::chr(accounting::staretVa(m, companyVatOnReceipt(*rt, m).value_or('?')));
  };
  gMonth->cargo.dependents.push_back([regime] { return ui::Dependent{regime, nullptr}; });
  std::vector<ui::FormItem> items = {ui::sayItem(1, 2, "Luna [aaaa.ll]:"), gMonth, regime};
  if (!permanent) {
    auto gDay = ui::newGet("ZIUA", ui::bindValue(dayVal), 2, 17, "99");
    // std::stoi throws on text without digits, so d is set only when the month is readable and the
    // text holds digits and blanks, not blanks alone.
    gDay->postValidate = [monthVal](ui::Get& g, bool) {
      Date first = accounting::monthStart(monthVal->str());
      std::string dd = g.varGet().str();
      Date d;
      if (!first.empty() && dd.find_first_not_of(" 0123456789") == std::string::npos &&
          dd.find_first_not_of(' ') != std::string::npos)
        d = Date::fromYmd(first.year(), first.month(), std::stoi(dd));
      // Used for the message only: 29 for February 2024, and 31 when the month can't be read.
      int last = first.empty() ? 31 : Date::daysInMonth(first.year(), first.month());
      char buf[8];
      std::snprintf(buf, sizeof buf, "%2d", last);
      return ui::hValid(!d.empty(), std::string("Introduceti o zi intre 1 ... ") + buf + " !");
    };
    // The day follows the month: CALCDATAC of the new month and the day
    // shown, so a day of another month becomes today clamped into it.
    auto shownMonth = std::make_shared<Date>(accounting::monthStart(monthVal->str()));
    // While the accepted month equals shownMonth the typed day is returned untouched; recomputing
    // it each time would overwrite the user's entry. shownMonth moves on only after the old month
    // has been used to rebuild the date shown.
    gDay->cargo.computed = [accepted, dayVal, shownMonth, today = h.today] {
      const Date first = accounting::monthStart(*accepted);
      const std::string dd = dayVal->isText() ? dayVal->str() : "";
      if (first.empty() || first == *shownMonth) return *dayVal;
      Date shown;
      if (!shownMonth->empty() && dd.find_first_not_of(" 0123456789") == std::string::npos &&
          dd.find_first_not_of(' ') != std::string::npos)
        shown = Date::fromYmd(shownMonth->year(), shownMonth->month(), std::stoi(dd));
      *shownMonth = first;
      const Date d = accounting::calcDataC(*accepted, shown, today());
      char buf[3];
      std::snprintf(buf, sizeof buf, "%02d", d.dayOfMonth());
      return Value::chr(buf);
    };
    // Makes the day field a dependent of the month field, so its computed value is taken again
    // when the month changes.
    gMonth->cargo.dependents.push_back([gDay] { return ui::Dependent{nullptr, gDay}; });
    items.push_back(ui::sayItem(2, 2, "Ziua          :"));
    items.push_back(gDay);
  }
  int rows = permanent ? 6 : 7;  // frame, title and its line, the fields
  int top = tk.wTop(rows), left = tk.wLeft(50);
  auto w =
      ui::newGetWindow(tk, "", top, left, top + rows - 1, left + 49, title, Value::chr("*"), items);
  Value v = tk.popupWindow(w);
  // Returns before month and day are assigned.
  if (!v.logical()) return false;
  month = accounting::monthStart(monthVal->str());
  if (month.empty()) return false;
  if (permanent)
    day = accounting::calcDataC(monthVal->str(), h.today(), h.today());
  else
    day = Date::fromYmd(month.year(), month.month(), std::stoi(dayVal->str()));
  return !day.empty();
}

// Answers true on every path, also when the dialog is cancelled, the gate refuses or the write
// fails, so the result doesn't tell whether the month changed.
bool statEdit(const MonthDialogHost& h, bool temporary) {
  Runtime& rt = *h.rt;
  Date month, day;
  if (temporary) {
    if (!getPerioada(h, "Luna si ziua curenta - temporara", month, day)) return true;
    // The temporary change only reads the archive date from the state file; the new month lives in
    // the runtime variables alone.
    auto archive = accounting::readArchiveDate(runEnv(rt), h.statPath);
    rt.setVar("DATAVELTO", Value::date(month));
    rt.setVar("DATAAPPL", Value::date(month));
    rt.setVar("DATACURENTA", Value::date(day));
    rt.setVar("DATAARHIVA", Value::date(archive.value_or(Date{})));
  } else {
    // Only the permanent change passes this gate, and it does so before the dialog opens.
    if (!x_AccesTest(rt, "E", "", gateTableOf(rt, "stat"))) return true;
    if (!getPerioada(h, "Luna curenta - permanenta", month, day)) return true;
    // The file is written before any variable is set, so a failed write leaves the run on its
    // former month.
    auto r = accounting::writePermanentMonth(runEnv(rt), h.statPath, month, h.retry);
    if (!r.ok) {
      h.tk->mesWar(r.message, 0);
      return true;
    }
    rt.setVar("DATAVELTO", Value::date(month));
    rt.setVar("DATAAPPL", Value::date(month));
    rt.setVar("DATACURENTA", Value::date(day));
    rt.setVar("DATAARHIVA", Value::date(r.archive));
  }
  // Both branches end with the month's bounds here: for February 2024, the 1st and the 29th.
  rt.setVar("DATA_INC", Value::date(month));
  rt.setVar("DATA_SF", Value::date(accounting::lastOfMonth(month)));
  if (h.redraw) h.redraw();
  // Must follow the assignments above, since it reads the DATAARHIVA just set.
  auto lines = accounting::monthWarnings(month, rt.getVar("DATAARHIVA").date(),
                                         vatJournalsExtracted(rt, month));
  if (!lines.empty()) {
    auto w = ui::newOptions(*h.tk, "O", std::nullopt, std::nullopt, std::string("Atentie!"),
                            Value::chr(col::WARNING), lines, {" Continuare "}, 1);
    h.tk->popupWindow(w);
  }
  return true;
}

bool opStat(const MonthDialogHost& h, bool temporary) {
  bool& isOpen = h.rt->ext<MonthDialogOpen>().open;
  if (isOpen) return true;
  isOpen = true;
  // Clears the flag on every return, and on an exception. It is declared after the early return,
  // so a nested call doesn't clear the outer call's flag.
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{isOpen};
  h.rt->setVar("X_OPER", Value::chr("E"));
  if (h.statPath.empty()) return true;
  if (temporary) return statEdit(h, true);
  OpContext ctx;
  ctx.oper = 'E';
  if (h.log) {
    // If the log can't be locked, the permanent change isn't started. The lock is released before
    // the dialog, so it isn't held while the user decides.
    if (!h.log->lock(ctx)) return true;
    h.log->log('<', ctx, std::nullopt, "Luna curenta permanenta");
    h.log->unlock();
  }
  statEdit(h, false);
  // The closing entry is attempted whatever happened in statEdit, a cancelled dialog included.
  if (h.log && h.log->lock(ctx, true)) {
    h.log->log('>', ctx);
    h.log->unlock();
  }
  return true;
}

}  // namespace qv::operations
