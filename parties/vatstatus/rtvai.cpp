// The local VAT-on-receipt register.
//
// Layer: parties. See rtvai.h.
#include "parties/vatstatus/rtvai.h"

#include <cstdio>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "parties/alias_use.h"
#include "platform/table/table.h"
#include "platform/value/text.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::parties::vatstatus {
namespace {

// Answers whether a firm applied VAT on receipt at a date, from the rows table p2 holds for its
// code. A query turns the code into the table's key, reads the key's undeleted rows, folds them
// into periods and tests the date against these. When the rows contradict each other the periods
// are only shown, and the answer comes from the user or stays "?". getRtvai and registerRows each
// open p2 through their own AliasUse.
constexpr char kUndecided[] = "Starea TVAI nu poate fi decisa !";
constexpr int kShownPeriods = 8;

// An empty date gives ten blanks, the width of "2023.01.01", so the columns of the ask window and
// of the list stay aligned.
std::string dotted(Date d) {
  if (d.empty()) return std::string(10, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", d.year(), d.month(), d.dayOfMonth());
  return buf;
}

std::string slashed(Date d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.dayOfMonth(), d.month(), d.year());
  return buf;
}

// A position of 0 or a value that is no date reads as an empty date, which registerPeriods takes
// as an open end or a missing start.
Date dateField(table::Table& t, int pos) {
  Value v = pos > 0 ? t.get(pos) : Value();
  return v.isDate() ? v.date() : Date();
}

RegisterRow rowOf(table::Table& t) {
  RegisterRow r;
  r.registerDate = dateField(t, t.fieldPos(col::SP2F0));
  Value id = t.get(t.fieldPos(col::SP2F1));
  r.id = id.isNum() ? id.num() : 0;
  r.start = dateField(t, t.fieldPos(col::SP2F21));
  r.end = dateField(t, t.fieldPos(col::SP2F22));
  r.published = dateField(t, t.fieldPos(col::SP2F31));
  r.kind = trimBlanks(t.get(t.fieldPos(col::SP2F4)).str());
  return r;
}

// The row's id and register date travel with the period, so getRtvai can report which row gave the
// answer.
Period periodOf(const RegisterRow& r) {
  return Period{r.start, r.end, r.published, r.registerDate, r.id, false};
}

// The register's date: that of its last row in natural order; false when
// the register is empty.
bool lastRegisterDate(table::Table& t, Date* out) {
  // The caller's order is put back whether or not the move succeeds; order 0 serves only to find
  // the last row.
  const int order = t.order();
  bool any = t.setOrder(0).ok() && t.goBottom().ok() && !t.eof();
  if (any) *out = dateField(t, t.fieldPos(col::SP2F0));
  (void)t.setOrder(order);
  return any;
}

// The user decides in the warning window; "?" when there is no screen.
std::string askUser(Runtime& rt, const std::string& code, Date date, const RegisterPeriods& p,
                    const std::vector<RegisterRow>& rows, bool decide) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return "?";
  const std::string title =
      "Consultare RTVAI local: CIF:" + trimBlanks(code) + " pentru data " + dotted(date);
  // " RTVAI " must stay the last button of both sets: the loop recognises it by a choice equal to
  // the number of buttons, 3 or 2.
  std::vector<std::string> buttons =
      decide ? std::vector<std::string>{" Aplica ", " Nu aplica ", " RTVAI "}
             : std::vector<std::string>{" Continuare ", " RTVAI "};
  // Looking at the rows is not an answer, so the window is built again after the list closes; any
  // other choice leaves the loop.
  for (;;) {
    auto w = ui::newOptions(*tk, "OW", std::nullopt, std::nullopt, title, Value::chr(col::WARNING),
                            askLines(p.periods, decide), buttons, 1);
    Value v = tk->popupWindow(w);
    // A window left without a choice counts as 0, which ends as "?".
    const int choice = v.isLogical() && v.logical() ? ui::optionsChoice(*w) : 0;
    if (choice == static_cast<int>(buttons.size())) {
      listRtvai(rt, code, rows);
      continue;
    }
    if (decide && choice == 1) return "D";
    if (decide && choice == 2) return "N";
    return "?";
  }
}

}  // namespace

// The fold goes on after an incoherence, because the ask window still needs the periods to show
// them.
RegisterPeriods registerPeriods(const std::vector<RegisterRow>& rows) {
  RegisterPeriods out;
  auto& periods = out.periods;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RegisterRow& r = rows[i];
    if ((i == 0 && r.kind != "I") || r.start.empty() || (!r.end.empty() && r.end < r.start))
      out.coherent = false;
    if (r.kind == "I") {
      if (!r.end.empty()) out.coherent = false;
      // An end equal to the next start is accepted, since the end day is outside its period: one
      // ending 2023.09.01 may be followed by one starting 2023.09.01.
      if (!periods.empty() && (periods.back().end.empty() || periods.back().end > r.start))
        out.coherent = false;
      periods.push_back(periodOf(r));
    } else if (r.kind == "D" || r.kind == "E") {
      // The empty test must come before back(), which needs at least one period.
      if (r.kind == "E" || periods.empty() || r.end.empty() || periods.back().start != r.start)
        out.coherent = false;
      if (periods.empty())
        periods.push_back(periodOf(r));
      else
        periods.back() = periodOf(r);
      // The dropped period stays in the list as its last entry, so the next row is still checked
      // against it.
      if (r.kind == "E" && r.start == r.end) periods.back().dropped = true;
    } else {
      out.coherent = false;
    }
  }
  return out;
}

std::string registerKey(const std::string& code) {
  std::string key = upperAscii(code);
  // The search restarts from the front after each removal, so a pair that the removal brings
  // together goes too: "RROO" becomes "RO", then empty.
  for (std::size_t at; (at = key.find("RO")) != std::string::npos;) key.erase(at, 2);
  key = trimBlanks(key);
  if (key.empty() || key.find_first_not_of('0') == std::string::npos) return "";
  // "ro12345674" ends as "12345674" and seven blanks, the form registerRows compares with.
  return padRight(key, 15);
}

bool registerRows(Runtime& rt, const std::string& key, std::vector<RegisterRow>* rows) {
  AliasUse use(rt, "p2", col::RS);
  table::Table* t = use.table();
  if (!t) return false;
  rows->clear();
  const int keyPos = t->fieldPos(col::SP2A2);
  if (!t->setOrder(1).ok() || !t->seek(Value::chr(key), table::SeekMode::Exact).ok()) return false;
  // No row for the key is a success with an empty list, which getRtvai answers with "N"; false is
  // kept for a table that cannot be used.
  if (!t->found()) return true;
  // The rows of one key stand together in order 1, so the walk stops at the first other key;
  // deleted rows are passed over without ending it.
  for (; !t->eof() && padRight(t->get(keyPos).str(), 15) == key; (void)t->skip(1))
    if (!t->deleted()) rows->push_back(rowOf(*t));
  return true;
}

RtvaiAnswer getRtvai(Runtime& rt, const std::string& code, Date date, bool ask, bool decide) {
  RtvaiAnswer a;
  if (date < Date::fromYmd(2013, 1, 1)) return {" ", {}, 0, "Data < 2013 !"};
  // Only the exact text "0" is answered here; "000" goes on and is refused as a bad code by the
  // empty key.
  if (code == "0") return {"N", {}, 0, ""};
  AliasUse use(rt, "p2", col::RS);
  table::Table* t = use.table();
  if (!t) return {"?", {}, 0, "Nu se poate deschide fisierul RTVAI !"};
  const std::string key = registerKey(code);
  if (key.empty()) return {"?", {}, 0, "CIF absent/eronat!"};
  Date registerDate;
  if (!lastRegisterDate(*t, &registerDate)) return {"?", {}, 0, "Registrul TVA la incasare gol!"};
  int y = 0, m = 0, d = 0;
  runEnv(rt).today(&y, &m, &d);
  // A register older than the first of the current month only adds a warning: on 15 January 2024
  // one dated 2023.12.31 warns and one dated 2024.01.01 does not. The status is still worked out.
  if (registerDate < Date::fromYmd(y, m, 1))
    a.message = "Data registrului este din " + slashed(registerDate) + " !";
  std::vector<RegisterRow> rows;
  if (!registerRows(rt, key, &rows)) return {"?", {}, 0, "Nu se poate deschide fisierul RTVAI !"};
  a.status = "N";
  if (rows.empty()) return a;
  RegisterPeriods p = registerPeriods(rows);
  if (p.coherent) {
    // Periods of a coherent register do not overlap, so at most one holds the date. With start
    // 2023.01.01 and end 2024.03.01, 2024.02.29 gives "D" and 2024.03.01 stays "N".
    for (const Period& period : p.periods)
      if (!period.dropped && period.start <= date && (period.end.empty() || period.end > date)) {
        a.status = "D";
        a.id = period.id;
        a.registerDate = period.registerDate;
      }
    return a;
  }
  // A status chosen by the user comes without id or register date and keeps a warning set above;
  // "?" replaces that warning.
  a.status = ask ? askUser(rt, code, date, p, rows, decide) : "?";
  if (a.status == "?") a.message = kUndecided;
  return a;
}

std::vector<std::string> askLines(const std::vector<Period>& periods, bool decide) {
  const std::string rule(61, '\xC4');
  std::vector<std::string> lines{"      Perioade calculate in care societatea aplica TVAI      ",
                                 rule, "Data inceput Data sfarsit Data Publicare ", rule};
  std::vector<const Period*> kept;
  for (auto it = periods.rbegin(); it != periods.rend(); ++it)
    if (!it->dropped) kept.push_back(&*it);
  // The periods take at most eight lines: eight are all shown, while ten give the newest seven and
  // the pointer line.
  const bool more = static_cast<int>(kept.size()) > kShownPeriods;
  const std::size_t shown = more ? kShownPeriods - 1 : kept.size();
  for (std::size_t i = 0; i < shown; ++i)
    lines.push_back(dotted(kept[i]->start) + "   " + dotted(kept[i]->end) + "   " +
                    dotted(kept[i]->published));
  if (more) lines.push_back("..pentru perioadele precedente consultati Registrul TVAI!");
  lines.push_back(rule);
  lines.push_back("Atentie! Exista incoerente, erori in RTVAI local!");
  if (decide) {
    lines.push_back("");
    lines.push_back("Societatea aplica TVA la incasare ?");
  }
  return lines;
}

void listRtvai(Runtime& rt, const std::string& code, const std::vector<RegisterRow>& rows) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return;
  Date registerDate = rows.empty() ? Date() : rows.front().registerDate;
  // The title carries the newest register date among the rows, whatever their order.
  for (const RegisterRow& r : rows) registerDate = std::max(registerDate, r.registerDate);
  // The list counts its rows from 1. The lambda refers to the caller's rows, so they must outlive
  // the window.
  auto row = [&rows](int n) -> const RegisterRow& { return rows[static_cast<std::size_t>(n - 1)]; };
  auto kindText = [](const std::string& k) {
    return k == "I" ? "Inregistrare" : k == "E" ? "Indreptare eroare" : "Radiere";
  };
  std::vector<ui::LColumn> columns{
      ui::newLColumn(Value::chr("  ID registru  "),
                     [row](int n) {
                       return Value::chr(
                           padLeft(std::to_string(static_cast<long long>(row(n).id)), 15));
                     }),
      ui::newLColumn(Value::chr("Data inceput"),
                     [row](int n) { return Value::chr(dotted(row(n).start)); }),
      ui::newLColumn(Value::chr("Data sfarsit"),
                     [row](int n) { return Value::chr(dotted(row(n).end)); }),
      ui::newLColumn(Value::chr("Data public."),
                     [row](int n) { return Value::chr(dotted(row(n).published)); }),
      ui::newLColumn(Value::chr("  Tip inregistrare  "), [row, kindText](int n) {
        return Value::chr(padRight(kindText(row(n).kind), 20));
      })};
  auto w = ui::newListWindow(
      *tk, "", std::nullopt, std::nullopt, std::nullopt,
      "Registru RTVAI local din " + dotted(registerDate) + " pentru CIF:" + trimBlanks(code),
      Value::chr("POPUP"), std::move(columns), static_cast<int>(rows.size()));
  (void)tk->popupWindow(w);
}

}  // namespace qv::parties::vatstatus
