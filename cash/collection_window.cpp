// H_INCMREPS and its window. See collection_window.h.
//
// Layer: cash.
#include "cash/collection_window.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/form/fieldtools.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::cash {
namespace {

using rundata::date;
using rundata::num;
using rundata::text;

constexpr char kBadParameters[] = "Functia h_IncMRepS - parametri incorecti!";
constexpr char kNoTables[] = "Nu se pot deschide fisierele necesare";

// An empty date gives blanks around the dots, ten characters like "15.03.2024", so the list column
// keeps its width.
std::string dayText(Date d) {
  if (d.empty()) return "  .  .    ";
  char b[16];
  std::snprintf(b, sizeof b, "%02d.%02d.%04d", d.dayOfMonth(), d.month(), d.year());
  return b;
}

// A firm's initials and fiscal code.
struct Firm {
  std::string initials, fiscal;
};

// The narrow form drops the client and shortens the numbers to 8 places: 5 + 8 + 7 + 8 = 28
// characters, which fits 40 columns.
std::string title(const std::string& firm, double amount, double left, bool narrow) {
  const int w = narrow ? 8 : 15;
  return (narrow ? std::string() : "Client:" + trimBlanks(firm) + " ") +
         "Suma:" + formatNumber(amount, w, 2) + " Ramas:" + formatNumber(left, w, 2);
}

// The list window until Esc; the shares changed in place.
void runWindow(ui::Toolkit& tk, const std::string& firm, double amount,
               std::vector<SpreadInvoice>& inv) {
  const bool narrow = tk.maxCol() + 1 <= 40;
  const int rows = static_cast<int>(inv.size());
  // Four lines are added to the rows, then the height is held between 15 and the screen's own
  // height. On 25 lines, 2 invoices give 15 with top 5, and 30 invoices give 25 with top 0. The
  // inner min keeps the lower bound from passing the upper one on a screen of fewer than 15 lines,
  // which std::clamp requires.
  const int height = std::clamp(rows + 4, std::min(15, tk.maxRow() + 1), tk.maxRow() + 1);
  const int top = (tk.maxRow() + 1 - height) / 2;
  int current = 1;
  // The window is rebuilt on each pass, so its title shows the new remainder after a change;
  // current puts the cursor back on the row just handled.
  for (;;) {
    // List rows count from 1, the vector from 0.
    auto at = [&inv](int row) -> const SpreadInvoice& {
      return inv[static_cast<std::size_t>(row - 1)];
    };
    std::vector<ui::LColumn> cols;
    cols.push_back(ui::newLColumn(Value::chr(" "),
                                  [&](int r) { return Value::chr(at(r).share != 0 ? "X" : " "); }));
    if (!narrow) {
      cols.push_back(
          ui::newLColumn(Value::chr("Client "), [&](int r) { return Value::chr(at(r).partner); }));
      cols.push_back(
          ui::newLColumn(Value::chr("Tip  "), [&](int r) { return Value::chr(at(r).type); }));
    }
    cols.push_back(
        ui::newLColumn(Value::chr("Numar "), [&](int r) { return Value::chr(at(r).number); }));
    cols.push_back(ui::newLColumn(Value::chr("   Data   "),
                                  [&](int r) { return Value::chr(dayText(at(r).date)); }));
    cols.push_back(ui::newLColumn(Value::chr(" Neincasat"), [&](int r) {
      return Value::chr(formatNumber(openAmount(at(r)), 10, 2));
    }));
    cols.push_back(ui::newLColumn(Value::chr("  Repartiz"), [&](int r) {
      return Value::chr(formatNumber(at(r).share, 10, 2));
    }));
    // Starts as the closing action, so a window that ends without one of the exit keys leaves the
    // loop unless the double click test below turns it into an edit.
    char act = 'X';
    ui::WindowRef w = ui::newListWindow(tk, "", top, std::nullopt, top + height - 1,
                                        title(firm, amount, leftOf(inv, amount), narrow), Value(),
                                        cols, rows, current);
    // The key's action captures act by reference to report back to this pass, but what and result
    // by value, since they are parameters gone once exitKey returns.
    auto exitKey = [&](int code, const char* help, char what, bool result) {
      tk.setExitKey(w.get(),
                    ui::Key{code, help, [&act, what, result](ui::Toolkit&, const ui::KeyCall&) {
                              act = what;
                              return Value::logical(result);
                            }});
    };
    exitKey(key::Enter, "ENTER      - Modificare  ", 'E', true);
    exitKey(' ', "Space      - Selectare/Deselectare  ", 'S', true);
    exitKey(key::Esc, "ESC        - Revenire", 'X', false);
    const Value ran = tk.popupWindow(w);
    // A double click accepts the row without an exit key: an edit.
    if (act == 'X' && ran.isLogical() && ran.logical()) act = 'E';
    const std::optional<int> row = ui::listChoice(*w);
    if (act == 'X' || !row) return;
    current = *row;
    const std::size_t i = static_cast<std::size_t>(*row - 1);
    if (act == 'S') {
      toggleShare(inv, i, amount);
      continue;
    }
    Value v = Value::num(inv[i].share, 12, 2);
    ui::ParamDialog d;
    d.title = "Repartizare";
    d.label = "Suma:";
    d.picture = "999999999.99";
    // A cancelled dialog changes nothing. A refused share shows its reason and keeps the old
    // value, and the loop then opens the list again.
    if (ui::getParam(tk, v, d) && v.isNum())
      if (const std::string why = editShare(inv, i, v.num(), amount); !why.empty())
        tk.mesErr(why, 0);
  }
}

// The order of these ten items is what callers of H_INCMREPS index by, so an item must not be
// moved or inserted.
Value record(const SpreadInvoice& i) {
  auto a = Value::array();
  auto& items = a.arrayRef()->items;
  items = {Value::chr(i.kind),
           Value::chr(i.partner),
           Value::chr(i.initials),
           Value::chr(i.fiscalCode),
           Value::chr(i.type),
           Value::chr(i.number),
           Value::date(i.date),
           Value::num(roundAmount(i.total), 12, 2),
           Value::num(roundAmount(i.paid), 12, 2),
           Value::num(roundAmount(i.share), 12, 2)};
  return a;
}

}  // namespace

// Works in two steps: first it collects the accepted firms by code, then it walks the invoices and
// keeps those whose partner is in that map. The initials and fiscal code are copied into the map,
// so the second step does not read firm.
std::vector<SpreadInvoice> spreadCandidates(Runtime& rt, const std::string& firm, Date upTo,
                                            std::string* why) {
  std::vector<SpreadInvoice> out;
  // The padded code serves both as the exact seek key and as a map key, which is later compared
  // with CODBENEF untrimmed.
  const std::string code = padRight(trimBlanks(firm), 7);
  std::map<std::string, Firm> firms;  // the firms whose invoices count ("" key: all)
  {
    entity::TableScope scope(rt, "firm", 1);
    table::Table* f = scope.table();
    if (!f) return out;
    Firm given;
    if (!isBlank(code)) {
      if (!f->seek(Value::chr(code), table::SeekMode::Exact).ok() || !f->found() || f->deleted()) {
        *why = "Firma negasita " + trimBlanks(firm) + " in firme";
        return out;
      }
      given = {text(*f, col::INITIALE), text(*f, col::COD1)};
      // The given firm is entered directly, so its invoices count even when its fiscal code is
      // unusable for finding related firms.
      firms[code] = given;
    }
    const std::string fiscal = trimBlanks(given.fiscal);
    // Tests the untrimmed text: a lone 0 followed by blanks means no usable code, while a code
    // such as "0123" still passes. Without this, firms sharing such a placeholder would be taken
    // for one.
    const bool byFiscal = !fiscal.empty() && given.fiscal.rfind("0 ", 0) != 0;
    for ((void)f->goTop(); !f->eof(); (void)f->skip(1)) {
      if (f->deleted()) continue;
      // A blank code accepts each undeleted firm here, under its own code.
      const bool all = isBlank(code);
      if (all || (byFiscal && trimBlanks(text(*f, col::COD1)) == fiscal))
        firms[text(*f, col::COD)] = {text(*f, col::INITIALE), text(*f, col::COD1)};
    }
  }
  entity::TableScope scope(rt, "fac", 2);
  table::Table* fac = scope.table();
  if (!fac) return out;
  for ((void)fac->goTop(); !fac->eof(); (void)fac->skip(1)) {
    if (fac->deleted()) continue;
    const Date d = date(*fac, col::DATAFAC);
    // Stopping instead of skipping relies on fac being in date order; under another order, valid
    // invoices further on would be lost.
    if (d.day > upTo.day) break;
    const std::string state = text(*fac, col::STARE);
    if (!isBlank(text(*fac, col::MONEDA)) || text(*fac, col::CODL).find('F') == std::string::npos ||
        (state.find('V') == std::string::npos && state.find('P') == std::string::npos) ||
        trimBlanks(text(*fac, col::TIPBENEF)) != "F")
      continue;
    const auto firmOf = firms.find(text(*fac, col::CODBENEF));
    if (firmOf == firms.end()) continue;
    SpreadInvoice i;
    i.kind = "F";
    i.partner = text(*fac, col::CODBENEF);
    i.initials = firmOf->second.initials;
    i.fiscalCode = firmOf->second.fiscal;
    i.type = text(*fac, col::TIP);
    i.number = text(*fac, col::NRFAC);
    i.date = d;
    // Total and paid are rounded before they are compared, so a settled invoice gives exactly 0
    // and is left out: 100 - 20 against 80 paid leaves nothing open.
    i.total = roundAmount(num(*fac, col::VALINC) + num(*fac, col::VALREV));
    i.paid = roundAmount(num(*fac, col::VALPLA));
    if (openAmount(i) > 0) out.push_back(i);
  }
  return out;
}

// Checks the parameters, opens the tables, gathers the candidates and spreads the amount, then
// lets the user adjust the shares if there is a screen. On failure the caller's left is not
// written.
bool incMRepS(Runtime& rt, const Value& firm, const Value& amount, const Value& day,
              std::vector<SpreadInvoice>* invoices, double* left, std::string* message) {
  if (!firm.isText() || !amount.isNum() || amount.num() <= 0 || !day.isDate() ||
      day.date().empty()) {
    *message = kBadParameters;
    return false;
  }
  std::vector<std::string> opened;
  if (!rundata::openTables(rt, {"fac", "firm"}, &opened)) {
    *message = kNoTables;
    return false;
  }
  auto& areas = coreState(rt).areas;
  const int keep = areas.current();
  std::string why;
  *invoices = spreadCandidates(rt, firm.str(), day.date(), &why);
  // The tables are closed and the work area reselected before the reason is tested, so a refusal
  // leaves by the same route as a success. The invoices are copies by now, and the window needs no
  // table.
  rundata::closeTables(rt, opened);
  areas.select(keep);
  if (!why.empty()) {
    *message = why;
    return false;
  }
  *left = spreadGreedy(*invoices, amount.num());
  // With no candidates the window is skipped and the whole amount stays left. Otherwise the shares
  // may have changed in the window, so the remainder is computed again afterwards.
  if (ui::Toolkit* tk = ui::uiOf(rt); tk && !invoices->empty())
    runWindow(*tk, firm.str(), roundAmount(amount.num()), *invoices);
  *left = leftOf(*invoices, amount.num());
  return true;
}

void registerCollectionSpread(Registry& reg) {
  reg.add(
      "H_INCMREPS",
      +[](Runtime& rt, Args& a) {
        std::vector<SpreadInvoice> invoices;
        double left = 0;
        std::string message;
        const bool ran = incMRepS(rt, a[0], a[1], a[2], &invoices, &left, &message);
        // The message is both shown and handed back in the sixth argument.
        if (!message.empty()) rundata::sayError(rt, message);
        auto all = Value::array();
        for (const SpreadInvoice& i : invoices) all.arrayRef()->items.push_back(record(i));
        // The results are set on failure too: an empty array, 0 and the message.
        a.setRef(3, all);
        a.setRef(4, Value::num(left, 12, 2));
        a.setRef(5, Value::chr(message));
        return Value::logical(ran);
      },
      3, 6);
}

}  // namespace qv::cash
