// The read-only view of one account (see account_view.h).
#include "accounting/account_view.h"

#include "accounting/qkald_chart.h"
#include "accounting/qkald_state.h"
#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/tables.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::accounting {
namespace {

constexpr char kPaging[] = "PgDn,PgUp - pagina urmatoare/precedenta, ESC - revenire";
constexpr char kGone[] = "Modificari de alt utilizator. VIZUALIZARE ABANDONATA";
constexpr char kTooManyUnits[] = "Numarul unitatilor de masura asociate > 2";
// A row that keeps changing under the reads is taken as read after this many.
constexpr int kStableTries = 50;

// A field the chart lacks reads as an empty text, so the callers need no check of their own.
std::string field(table::Table& t, const char* name) {
  int pos = t.fieldPos(name);
  return pos ? t.get(pos).str() : std::string();
}
// Without a counter field the answer is 0 both before and after, so readStable is content with a
// single read.
double counterOf(table::Table& t) {
  int pos = t.fieldPos(col::NB_UPD);
  return pos ? t.get(pos).num() : 0;
}

// Reads row `rec` with `read` until its counter is the same before and
// after; answers the counter.
template <class Read>
double readStable(table::Table& t, std::uint32_t rec, Read read) {
  double before = 0, after = 0;
  for (int i = 0; i < kStableTries; ++i) {
    if (!t.goTo(rec).ok()) break;
    before = counterOf(t);
    read();
    if (!t.goTo(rec).ok()) break;
    after = counterOf(t);
    if (before == after) break;
  }
  return after;
}

// The memory variables of the view, private to it.
void declareBuffer(Runtime& rt, const AccountBuffer& b) {
  auto texts = [](const std::string* s, int n) {
    std::vector<Value> v;
    for (int i = 0; i < n; ++i) v.push_back(Value::chr(s[i]));
    return Value::array(std::move(v));
  };
  std::vector<Value> prices, counters, records;
  for (double p : b.prices) prices.push_back(Value::num(p, 15, 2));
  for (double c : b.counters) counters.push_back(Value::num(c, 3, 0));
  for (std::uint32_t r : b.records) records.push_back(Value::num(r));
  rt.declarePrivate("CONT_CONT", Value::chr(b.code));
  rt.declarePrivate("CONT_UM", texts(b.units, 3));
  rt.declarePrivate("CONT_TITLU", Value::chr(b.title));
  rt.declarePrivate("CONT_FUNCTIA", Value::chr(b.function));
  rt.declarePrivate("CONT_CODFISA", Value::chr(b.cardType));
  rt.declarePrivate("CONT_TIP", Value::chr(b.balanceTypes));
  rt.declarePrivate("CONT_DESCH", Value::chr(b.open));
  rt.declarePrivate("CONT_DEST", Value::chr(b.destination));
  rt.declarePrivate("CONT_PU", Value::array(std::move(prices)));
  rt.declarePrivate("CONT_NB_UPD", Value::array(std::move(counters)));
  rt.declarePrivate("CONT_RECNO", Value::array(std::move(records)));
  rt.declarePrivate("CONT_NRREC", Value::num(b.rows));
}

// A locked field showing `value` (the view edits nothing).
ui::GetRef shown(const std::string& name, Value value, int row, int col,
                 const std::string& picture) {
  // The value is shared with the accessor, which lives on in the field after this function
  // returns. A write through the accessor changes this held copy, not the chart.
  auto held = std::make_shared<Value>(std::move(value));
  ui::GetRef g = ui::newGet(
      name,
      [held](const std::optional<Value>& v) {
        if (v) *held = *v;
        return *held;
      },
      row, col, picture);
  g->cargo.status = ui::kGetLocked;
  return g;
}

// The form "CONT": rows and columns of the chart's own record window.
ui::WindowRef accountForm(ui::Toolkit& tk, const AccountBuffer& b, bool units, bool destination) {
  std::vector<ui::FormItem> items;
  // Both helpers take positions counted from 1 and pass them on counted from 0: (1, 19) becomes
  // row 0, column 18.
  auto say = [&](int row, int col, const char* text) {
    items.push_back(ui::sayItem(row - 1, col - 1, text));
  };
  auto get = [&](int row, int col, const char* name, Value v, const std::string& picture) {
    items.push_back(shown(name, std::move(v), row - 1, col - 1, picture));
  };
  const std::string accountPicture(kAccountWidth, '!');
  say(1, 2, "Simbol cont:");
  get(1, 19, "CONT_CONT", Value::chr(padAccount(b.code)), accountPicture);
  if (units) {
    say(1, 32, "Um1:");
    get(1, 37, "CONT_UM2", Value::chr(padUnit(b.units[1])), "@!");
    say(1, 42, "Um2:");
    get(1, 47, "CONT_UM3", Value::chr(padUnit(b.units[2])), "@!");
  }
  say(2, 2, "Titlu cont:");
  get(2, 19, "CONT_TITLU", Value::chr(b.title), "");
  // An empty function or card type is shown as one blank, so that its field still has a width of
  // one character.
  say(3, 2, "Functia [A,P,B]:");
  get(3, 19, "CONT_FUNCTIA", Value::chr(b.function.empty() ? " " : b.function), "!");
  say(4, 2, "Tip fisa:");
  get(4, 19, "CONT_CODFISA", Value::chr(b.cardType.empty() ? " " : b.cardType), "@!");
  say(4, 40, "Tipuri de balanta:");
  get(4, 59, "CONT_TIP", Value::chr(b.balanceTypes), "@!");
  if (destination) {
    say(5, 2, "Cont destinatie:");
    get(5, 19, "CONT_DEST", Value::chr(padAccount(b.destination)), accountPicture);
  }
  // With a destination account this shares its line, at columns 40 and 59; without one it takes
  // the free left side, at 2 and 19.
  say(5, destination ? 40 : 2, "Deschis ? [D,N]:");
  get(5, destination ? 59 : 19, "CONT_DESCH", Value::chr(b.open), "!");
  if (units) {
    say(6, 2, "Pret unitar 1:");
    get(6, 19, "CONT_PU2", Value::num(b.prices[1], 15, 2), "999999999999.99");
    say(7, 2, "Pret unitar 2:");
    get(7, 19, "CONT_PU3", Value::num(b.prices[2], 15, 2), "999999999999.99");
  }
  return ui::newGetWindow(tk, "", 6, 3, units ? 18 : 17, 75, std::string("VIZUALIZARE CONT"),
                          Value(), std::move(items));
}

// Moves the pick list to the next (+1) or previous (-1) account, passing
// over the unit rows of the one it stands on; false at either end.
bool stepAccount(ui::Toolkit& tk, ui::Window& list, table::Table& chart, int dir) {
  // Moves the list by one row and answers the code there, or "\x01" when the record did not change
  // or there is none. The list is stabilized before its record is asked for, and the chart follows
  // it so that the code comes from the new row.
  auto move = [&](int d) {
    std::uint32_t before = ui::browseInfo(list).record;
    if (d > 0)
      ui::hfDown(tk, list);
    else
      ui::hfUp(tk, list);
    ui::hfStabilize(tk, list, false);
    std::uint32_t now = ui::browseInfo(list).record;
    if (!now || now == before) return std::string("\x01");  // an end of the list
    (void)chart.goTo(now);
    return field(chart, col::CONT);
  };
  std::uint32_t start = ui::browseInfo(list).record;
  if (!start || !chart.goTo(start).ok()) return false;
  const std::string from = field(chart, col::CONT);
  std::string at;
  // Rows with the starting code are its own unit rows. From an account followed by two unit rows,
  // PgDn takes three steps to reach the next one.
  do {
    at = move(dir);
    if (at == "\x01") return false;
  } while (at == from);
  // Going up, the first row met is the last one of the account above. The loop climbs on until the
  // code differs and then steps back down once, so the list rests on the account's first row; at
  // the top of the list no step back is needed.
  if (dir < 0) {
    // Up to the first row of the account reached.
    for (;;) {
      std::string above = move(-1);
      if (above == "\x01") break;
      if (above != at) {
        (void)move(1);
        break;
      }
    }
  }
  (void)chart.goTo(ui::browseInfo(list).record);
  return true;
}

}  // namespace

// A result with rows 0 means nothing was found. The chart's order is put back on the way out but
// its record is not: the caller must return to its own row.
AccountBuffer readAccount(Runtime& rt, table::Table& chart) {
  AccountBuffer b;
  if (chart.eof()) return b;
  // Read before the order is changed and the account searched, while the chart still stands on the
  // caller's row.
  const std::string code = field(chart, col::CONT);
  const int order = chart.order();
  if (chart.orderCount() >= 1) (void)chart.setOrder(1);
  struct OrderBack {
    table::Table& t;
    int order;
    ~OrderBack() { (void)t.setOrder(order); }
  } back{chart, order};
  // The search must leave the chart on the account's first row: recNo below takes that position as
  // the start of the read.
  if (!vfCont(rt, code).found) return b;
  QkaldRun& q = qkaldRun(rt);
  const bool units = chart.fieldPos(col::UM) != 0;
  std::uint32_t rec = chart.recNo();
  double counter = readStable(chart, rec, [&] {
    b.code = rtrimBlanks(field(chart, col::CONT));
    b.title = field(chart, "TITLU");
    b.function = field(chart, col::FUNCTIA);
    b.cardType = field(chart, "CODFISA");
    b.balanceTypes = field(chart, col::TIP);
    int open = chart.fieldPos(col::DESCH);
    b.open = std::string(1, open && chart.get(open).logical() ? 'D' : 'N');
    b.destination = q.flagI ? field(chart, col::DEST) : std::string();
  });
  b.rows = 1;
  int slot = 1;
  // A blank unit marks an account row, which is recorded here and stepped over. Otherwise the
  // chart stays where it is, and the loop below reads the same row again as the first unit.
  if (!units || isBlank(field(chart, col::UM))) {
    b.records.push_back(rec);
    b.counters.push_back(counter);
    (void)chart.skip(1);
  } else {
    b.rows = 0;  // the first row is a unit row: counted below
  }
  // The code is padded because the loop compares it with the field as stored, trailing blanks
  // included.
  const std::string key = padAccount(code);
  // A deleted row is skipped by the loop's own step and takes no slot. A chart without units does
  // not enter the loop.
  for (; units && !chart.eof() && field(chart, col::CONT) == key; (void)chart.skip(1)) {
    if (chart.deleted()) continue;
    // Slots 1 and 2 are full here. An account row with three unit rows gives 1 + 2 + 1 = 4 rows,
    // and with five it is still 4, because the count stops at the first row too many.
    if (slot > 2) {
      ++b.rows;  // a further unit row: counted, not read
      break;
    }
    rec = chart.recNo();
    const int s = slot;
    counter = readStable(chart, rec, [&] {
      b.units[s] = field(chart, col::UM);
      int pu = chart.fieldPos("PU");
      // The unit is read whatever the flag says, but without flagX its price stays 0.
      b.prices[s] = q.flagX && pu ? chart.get(pu).num() : 0;
    });
    // Both vectors grow together, so the same index in each means the same row. The row counted as
    // one too many is in neither.
    b.records.push_back(rec);
    b.counters.push_back(counter);
    ++b.rows;
    ++slot;
  }
  return b;
}

// Each round reads an account, shows it and waits for a key; PgDn and PgUp move the pick list, and
// the chart with it, to the account of the next round. The chart must already be open under its
// alias, which opCont sees to.
void viewAccount(Runtime& rt, ui::Window* list) {
  ui::Toolkit* tk = ui::uiOf(rt);
  table::WorkAreas& areas = coreState(rt).areas;
  table::Table* chart = areas.table(areas.areaOf("cont"));
  if (!tk || !chart) return;
  Runtime::Frame frame(rt, "CONT_VIEW");
  rt.declarePrivate("X_OPER", Value::chr("V"));
  if (!x_AccesTest(rt, "V")) return;
  const QkaldRun& q = qkaldRun(rt);
  const bool units = chart->fieldPos(col::UM) != 0;
  // Tells an account missing at the start, which ends the view with a message, from one missing
  // while paging, which is passed over.
  bool first = true;
  int dir = 0;
  for (;;) {
    // readAccount leaves the chart on another row, so the position is noted and restored. At the
    // end of the file there is none, and 0 stands for that.
    const std::uint32_t at = chart->eof() ? 0 : chart->recNo();
    AccountBuffer b = readAccount(rt, *chart);
    if (at) (void)chart->goTo(at);
    if (b.rows == 0) {
      if (first || !list) {
        tk->mesErr(kGone, 0);
        return;
      }
      // Continues in the direction of the last key. dir is no longer 0 here, since this point is
      // reached only after an account was shown and a paging key pressed.
      if (!stepAccount(*tk, *list, *chart, dir)) return;
      continue;
    }
    first = false;
    declareBuffer(rt, b);
    if (b.rows > 3) tk->mesWar(kTooManyUnits, 0);
    int key = 0;
    {
      // The form shows units when the chart has the field and the flag is set. Its scope ends with
      // the key, so the window is gone before the list moves.
      ui::WindowRef form = accountForm(*tk, b, units && q.flagX, q.flagI);
      ui::WindowScope scope(*tk, form);
      tk->mesHlp(list ? kPaging : ui::text::kAnyKey);
      key = tk->inkey(0);
    }
    // Without a list any key ends the view; with one, any key but the two paging keys does.
    if (!list || (key != key::PgDn && key != key::PgUp)) return;
    dir = key == key::PgDn ? 1 : -1;
    // At either end of the list the view closes: PgDn on the last account returns to the caller.
    if (!stepAccount(*tk, *list, *chart, dir)) return;
  }
}

bool opCont(Runtime& rt, const std::string& op, const Value& arg, ui::Window* list) {
  (void)arg;  // no operation of this system takes one
  table::WorkAreas& areas = coreState(rt).areas;
  const int caller = areas.current();
  Value saved = Value::array();
  // The access test runs only if the chart could be opened; if either fails, nothing is shown and
  // the clean-up below still follows.
  if (h_UseAlias(rt, {"cont"}, saved.arrayRef().get(), "SR") && x_AccesTest(rt)) {
    // A list passed in wins over the noted one. With neither, the view gets null and does not
    // page; operations other than "V" do nothing.
    if (op == "V") viewAccount(rt, list ? list : qkaldRun(rt).pickList);
  }
  h_CloseAlias(rt, nullptr, saved.arrayRef().get());
  // Selected after the close, so that the caller's area is the current one whatever the closing
  // did.
  areas.select(caller);
  return true;
}

}  // namespace qv::accounting
