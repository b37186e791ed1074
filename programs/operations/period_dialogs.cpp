// The period dialogs (see period_dialogs.h).
#include "programs/operations/period_dialogs.h"

#include <algorithm>
#include <memory>

#include "accounting/working_month.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/tables.h"
#include "platform/term/keys.h"
#include "platform/value/datefmt.h"
#include "ui/browse/browse.h"
#include "ui/desk/calendar.h"
#include "ui/form/form.h"

namespace qv::operations {
namespace {

// Runs the small modal prompts for a month, a date or an accounting period, and answers two
// questions from the period rows. The prompts edit shared copies of the caller's values and write
// them back only once the window returns true. The period functions share a pattern: check the
// alias slot, open the table, scan for the row whose first and last day enclose a date, then close
// the alias. The month prompt's F1 and the browse both end by handing a result back to the field
// or caller.
std::string catalogueTitle(Runtime& rt, const char* alias) {
  int n = slotOf(rt, alias);
  if (n <= 0) return "";
  return coreState(rt).registry[static_cast<std::size_t>(n - 1)].title;
}

// Holds for 0 to 99 only, since each digit is built from one character: 7 gives "07", 12 gives
// "12".
std::string two(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

}  // namespace

bool getAnLuna(Runtime& rt, ui::Toolkit& tk, const std::string& title, std::string& year,
               std::string& month, Date& date) {
  // The caller's date wins; DATAVELTO is consulted only when that date is empty and the variable
  // exists. If both are empty, the two fields start blank.
  Date start = date.empty() && rt.hasVar("DATAVELTO") ? rt.getVar("DATAVELTO").date() : date;
  auto y = std::make_shared<Value>(Value::chr(start.empty() ? "" : std::to_string(start.year())));
  auto m = std::make_shared<Value>(Value::chr(start.empty() ? "" : two(start.month())));
  auto gYear = ui::newGet("ANUL", ui::bindValue(y), 1, 9, "9999");
  gYear->postValidate = [](ui::Get& g, bool) {
    // An empty message from the check means the year is valid; other text refuses the field and is
    // shown as the reason.
    std::string err = accounting::yearFieldError(g.varGet().str());
    return ui::hValid(err.empty(), err);
  };
  auto gMonth = ui::newGet(col::LUNA, ui::bindValue(m), 2, 9, "99");
  gMonth->postValidate = [](ui::Get& g, bool) {
    std::string err = accounting::monthNumberError(g.varGet().str());
    return ui::hValid(err.empty(), err);
  };
  Runtime* r = &rt;
  gMonth->cargo.f1 = [r](ui::Toolkit& t, ui::Get& g) {
    x_HLuna(*r, t.term().row() + 1, t.term().col(), g.buffer(), false);
  };
  auto w =
      ui::newGetWindow(tk, "", 9, 14, 15, 65, title, Value::chr("*"),
                       {ui::sayItem(1, 2, "Anul:"), gYear, ui::sayItem(2, 2, "Luna:"), gMonth});
  Value v = tk.popupWindow(w);
  if (!v.logical()) return false;
  // The two fields are joined as "2024" + "." + "02" and turned into the month's first day. The
  // outputs are assigned only after this succeeds, so Esc or an unusable month leaves the caller's
  // three variables as they were.
  Date d = accounting::monthStart(y->str() + "." + m->str());
  if (d.empty()) return false;
  year = y->str();
  month = m->str();
  date = d;
  return true;
}

bool getData(ui::Toolkit& tk, const std::string& title, const std::string& text, Date& date) {
  // Taken before editing starts, because the validator needs to know how the prompt began, not
  // what the field holds now.
  bool wasEmpty = date.empty();
  auto d = std::make_shared<Value>(Value::date(date));
  // The placeholder marks where the field goes; the field is as wide as a
  // date of the run's format (10 with the century), and the text after the
  // placeholder moves right of it rather than under it.
  const std::size_t fieldWidth = std::max<std::size_t>(8, dtoc(Date{}).size());
  std::size_t at = text.find("XXXXXXXX");
  std::string shown = text;
  if (at != std::string::npos) shown.replace(at, 8, std::string(fieldWidth, ' '));
  // For the title "Data", the text "Data documentului: XXXXXXXX" and a 10-wide field, the
  // placeholder is at 19 and the shown text is 29 long. That gives width 37, textCol (37 - 2 - 29)
  // / 2 = 3 and fieldCol 3 + 19 = 22.
  int width = std::max<int>(static_cast<int>(title.size()) + 4, static_cast<int>(shown.size()) + 8);
  width = std::min(width, tk.maxCol() + 1);
  int top = tk.wTop(7), left = tk.wLeft(width);
  int textCol = std::max(0, (width - 2 - static_cast<int>(shown.size())) / 2);
  // Without a placeholder the field goes one blank after the end of the text.
  int fieldCol = textCol + static_cast<int>(at == std::string::npos ? shown.size() + 1 : at);
  auto gDate = ui::newGet(col::DATA, ui::bindValue(d), 1, fieldCol, "@D");
  gDate->postValidate = [wasEmpty](ui::Get& g, bool) {
    Value v = g.varGet();
    bool empty = !v.isDate() || v.date().empty();
    return ui::hValid(empty ? wasEmpty : true, ui::text::kBadDate);
  };
  gDate->cargo.f1 = [](ui::Toolkit& t, ui::Get&) {
    if (auto chosen = ui::calendar(t)) ui::handBack(t, dtoc(*chosen), false);
  };
  auto w = ui::newGetWindow(tk, "", top, left, top + 6, left + width - 1, title, Value::chr("*"),
                            {ui::sayItem(1, textCol, shown), gDate});
  Value v = tk.popupWindow(w);
  if (!v.logical()) return false;
  date = d->isDate() ? d->date() : Date{};
  return true;
}

std::optional<Date> choosePeriod(Runtime& rt, ui::Toolkit& tk, const std::string& month) {
  if (slotOf(rt, "l_") <= 0) return std::nullopt;
  Value list = Value::array();
  // A raw pointer into the array held by list, so list has to stay in scope until h_CloseAlias has
  // used it.
  ArrayData* save = list.arrayRef().get();
  if (!h_UseAlias(rt, {"l_"}, save, "RS", 0)) {
    // The close also runs after a failed open, with the same save array.
    h_CloseAlias(rt, nullptr, save);
    return std::nullopt;
  }
  table::Table* t = coreState(rt).areas.table();
  std::optional<Date> chosen;
  if (t) {
    int pFirst = t->fieldPos(col::SL_08), pLast = t->fieldPos(col::SL_081);
    (void)t->setOrder(1);
    // Positioned on the period holding the month's first day, else the first row.
    Date want = accounting::monthStart(month);
    bool found = false;
    if (!want.empty() && pFirst > 0 && pLast > 0)
      for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1))
        if (t->get(pFirst).date() <= want && want <= t->get(pLast).date()) {
          found = true;
          break;
        }
    // A search without a match leaves the table at its end, so it is rewound before the browse
    // opens.
    if (!found) (void)t->goTop();
    std::vector<ui::FColumn> cols = {ui::fieldColumn(*t, "Perioada", col::SL_00, ui::hFdot, 1),
                                     ui::fieldColumn(*t, col::TVA, col::SL_000),
                                     ui::fieldColumn(*t, col::TVAI, col::SL_000I, ui::hFname)};
    cols[0].picture = "XXXX.XX";
    cols[2].picture = "XXX";
    int top = std::max(1, (tk.maxRow() - 20) / 2);
    auto w =
        ui::newFileWindow(tk, "", top, std::nullopt, top + 19, std::nullopt,
                          catalogueTitle(rt, "l_"), Value::chr(col::HELP), std::move(cols), *t);
    // Enter closes the browse with a logical true, the value tested below before a row counts as
    // chosen.
    tk.setExitKey(w.get(),
                  ui::Key{key::Enter, ui::text::kEnterBrowse,
                          [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
    Value v = tk.popupWindow(w);
    std::uint32_t rec = ui::browseInfo(*w).record;
    // The table is moved to the browse's record before reading, and the date is copied out while
    // the alias is still open.
    if (v.isLogical() && v.logical() && rec > 0 && pFirst > 0 && t->goTo(rec).ok())
      chosen = t->get(pFirst).date();
  }
  h_CloseAlias(rt, nullptr, save);
  return chosen;
}

std::optional<char> companyVatOnReceipt(Runtime& rt, Date d) {
  if (d.empty() || slotOf(rt, "l_") <= 0) return std::nullopt;
  Value list = Value::array();
  ArrayData* save = list.arrayRef().get();
  std::optional<char> out;
  if (h_UseAlias(rt, {"l_"}, save, "RS", 0)) {
    if (table::Table* t = coreState(rt).areas.table()) {
      int pFirst = t->fieldPos(col::SL_08), pLast = t->fieldPos(col::SL_081);
      int pKind = t->fieldPos(col::SL_000), pFlags = t->fieldPos(col::SL_000I);
      // From here the table is readable, so the answer is at least a blank; nullopt remains only
      // for a failed open.
      out = ' ';
      for (Status st = t->goTop(); pFirst > 0 && pLast > 0 && st.ok() && !t->eof();
           st = t->skip(1)) {
        Date from = t->get(pFirst).date(), to = t->get(pLast).date();
        // Rows lacking either boundary are passed over; both boundary days belong to the period.
        if (from.empty() || to.empty() || d < from || d > to) continue;
        std::string kind = pKind > 0 ? t->get(pKind).str() : "L";
        std::string flags = pFlags > 0 ? t->get(pFlags).str() : "";
        std::size_t at = 0;
        // The first month of a quarter takes flag 0, the last flag 2 and any other flag 1. With
        // flags "DND" for January to March, a day in February gives 'N'.
        if (!kind.empty() && kind[0] == 'T')
          at = d.month() == from.month() ? 0 : d.month() == to.month() ? 2 : 1;
        // A flag string too short for the position reads as blank, and letters other than D and N
        // become blank too.
        char f = at < flags.size() ? flags[at] : ' ';
        out = f == 'D' || f == 'N' ? f : ' ';
        break;
      }
    }
  }
  h_CloseAlias(rt, nullptr, save);
  return out;
}

Date vatJournalsExtracted(Runtime& rt, Date month) {
  if (month.empty() || slotOf(rt, "l_") <= 0 || slotOf(rt, "tsta") <= 0) return {};
  Value list = Value::array();
  ArrayData* save = list.arrayRef().get();
  Date out;
  if (h_UseAlias(rt, {"tsta", "l_"}, save, "RS", 0)) {
    auto& areas = coreState(rt).areas;
    // Two tables are open at once, so each is fetched by its alias rather than as the current
    // area.
    table::Table* tsta = areas.table(areas.areaOf("tsta"));
    table::Table* periods = areas.table(areas.areaOf("l_"));
    Date stateDate, extracted;
    if (tsta && tsta->goTop().ok() && !tsta->eof()) {
      stateDate = tsta->get(tsta->fieldPos(col::DATA)).date();
      extracted = tsta->get(tsta->fieldPos(col::JURDATA)).date();
    }
    const int pFirst = periods ? periods->fieldPos(col::SL_08) : 0;
    const int pLast = periods ? periods->fieldPos(col::SL_081) : 0;
    for (Status st = periods ? periods->goTop() : Status{};
         periods && pFirst > 0 && pLast > 0 && st.ok() && !periods->eof(); st = periods->skip(1)) {
      const Date from = periods->get(pFirst).date(), to = periods->get(pLast).date();
      if (from.empty() || to.empty() || month < from || month > to) continue;
      // The extraction date is returned only if the state date lies in this same period. The scan
      // stops at the first period holding the month either way, leaving the result empty
      // otherwise.
      if (!stateDate.empty() && from <= stateDate && stateDate <= to) out = extracted;
      break;
    }
  }
  h_CloseAlias(rt, nullptr, save);
  return out;
}

bool hlpL_(Runtime& rt, ui::Toolkit& tk, const std::string& month) {
  auto d = choosePeriod(rt, tk, month);
  // An empty first day counts as no choice, so nothing is typed into the field.
  if (!d || d->empty()) return false;
  ui::handBack(tk, accounting::monthText(*d), false);
  tk.term().stuff(key::Up);
  return true;
}

}  // namespace qv::operations
