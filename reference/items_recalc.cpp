// The price recalculations of the item catalogue.
//
// Layer: reference. See items_recalc.h.
#include "reference/items_recalc.h"

#include <map>
#include <unordered_map>

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/tables.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "output/listdriver_browse.h"
#include "platform/formula/registry.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "reference/lookups.h"
#include "ui/form/form.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::reference {
namespace {

// Converts item prices between lei and currency at the rate of a day, and copies the lei prices
// into the stock lots. recalcItems and recalcLots do the writing and rely on locks already held.
// The two screens around them test access, ask for mode and day, lock, and open a log record
// before the first write. The selective screen asks first and locks afterwards, and runs over the
// rows of the browse. The full one locks nomm and lotm first, asks, and then runs over all live
// items and the lots.
constexpr char kLetterError[] = "Introduceti L-lei, V-valuta!";
constexpr char kNotInMonth[] = "Data nu este in luna curenta, F6 - modificare luna curenta";
constexpr char kBadDate[] = "Data eronata !";

bool blankText(const std::string& s) {
  return trimBlanks(s).empty();
}

// Raises a row's counter with the wrap.
bool raise(table::Table& t, int upd) {
  // A table without the counter column (position 0) counts as success. The counter is 3 digits
  // wide: 41 becomes 42, and 999 wraps to 0.
  return !upd || t.put(upd, Value::num(entity::nextCounter(t.get(upd).num()), 3, 0)).ok();
}

int decimalsOf(table::Table& t, int pos) {
  return pos ? t.fields()[static_cast<std::size_t>(pos - 1)].dec : 0;
}

// The filter of a table off while a scope runs.
class Unfiltered {
 public:
  // The filter and its text are copied before clearFilter drops them. The destructor sets them
  // again only if there was a filter.
  explicit Unfiltered(table::Table& t) : t_(t), f_(t.filter()), text_(t.filterText()) {
    t.clearFilter();
  }
  ~Unfiltered() {
    if (f_) t_.setFilter(f_, text_);
  }
  // A copy would restore the filter a second time, possibly after the scope it was meant for.
  Unfiltered(const Unfiltered&) = delete;
  Unfiltered& operator=(const Unfiltered&) = delete;

 private:
  table::Table& t_;
  std::function<bool()> f_;
  std::string text_;
};

// Collects the record numbers of the live rows in record order, whatever filter and order are set.
// Both come back afterwards, but the table's position does not: callers must position it
// themselves.
std::vector<std::uint32_t> everyRecord(table::Table& t) {
  std::vector<std::uint32_t> recs;
  Unfiltered off(t);
  int order = t.order();
  (void)t.setOrder(0);
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
    if (!t.deleted()) recs.push_back(t.recNo());
  (void)t.setOrder(order);
  return recs;
}

}  // namespace

RecalcCount recalcItems(Runtime& rt, table::Table& t, const std::vector<std::uint32_t>& records,
                        char mode, Date day) {
  RecalcCount c;
  const int mon = t.fieldPos(col::MONEDA), pvinv = t.fieldPos(col::PVINV),
            pvin = t.fieldPos(col::PVIN), pvina = t.fieldPos(col::PVINA),
            tva = t.fieldPos(col::TVA), upd = t.fieldPos(col::NB_UPD);
  // Without a price or currency column nothing is done, and the result still says ok with zero
  // counts. TVA and NB_UPD may be missing: the VAT then counts as 0 and no counter is raised.
  if (!mon || !pvinv || !pvin || !pvina) return c;
  const int dec = decimalsOf(t, pvinv);
  std::map<std::string, double> rates;  // one look-up per currency
  for (std::uint32_t rec : records) {
    // The numbers were gathered earlier, so a record that cannot be reached or is deleted by now
    // is passed over without being counted.
    if (!t.goTo(rec).ok() || t.eof() || t.deleted()) continue;
    std::string cur = t.get(mon).str();
    // An item without a currency has nothing to convert. It is left alone and does not count as
    // noRate.
    if (blankText(cur)) continue;
    auto it = rates.find(cur);
    if (it == rates.end()) it = rates.emplace(cur, vfRate(rt, cur, day, false).rate).first;
    const double rate = it->second;
    // Rate 0 stands for no rate, and also may not reach the division in mode V. The count is per
    // item, so two items in one unrated currency add 2.
    if (rate == 0) {
      ++c.noRate;
      continue;
    }
    bool ok = true;
    if (mode == 'V') {
      // With three decimals in PVINV, 1000 lei at 4.97 give 201.207. Only the currency price
      // changes in this mode.
      double v = roundDecimal(t.get(pvin).num() / rate, dec);
      if (v == t.get(pvinv).num()) continue;
      ok = t.put(pvinv, Value::num(v, 12, dec)).ok();
    } else {
      // A currency price of 500 at 4.98 gives 2490.00 lei, and with 19% VAT a sale price of
      // 2963.10. The VAT is put on the rounded lei price, so the sale price agrees with the one
      // stored.
      double lei = roundDecimal(t.get(pvinv).num() * rate, 2);
      double vat = tva ? t.get(tva).num() : 0;
      double sale = roundDecimal(lei * (1 + vat / 100), 2);
      // Both prices must match to skip the row: a changed VAT rate alone still rewrites the sale
      // price.
      if (lei == t.get(pvin).num() && sale == t.get(pvina).num()) continue;
      ok = t.put(pvin, Value::num(lei, 12, 2)).ok() && t.put(pvina, Value::num(sale, 12, 2)).ok();
    }
    // The counter is raised in the same pass as the prices, and the first failure ends the run.
    // The row that failed is not counted in items.
    if (!ok || !raise(t, upd)) {
      c.ok = false;
      break;
    }
    ++c.items;
  }
  // Reached after a failure as well, so that the rows written before it are still flushed.
  if (!t.flush().ok()) c.ok = false;
  return c;
}

RecalcCount recalcLots(table::Table& nomm, table::Table& lotm) {
  RecalcCount c;
  struct Prices {
    double pvin, pvina;
  };
  // Prices by item code, read once so that nomm need not be searched for each lot. Codes are
  // compared as str() returns them, without trimming on either side. For a duplicate code emplace
  // keeps the first row's prices.
  std::unordered_map<std::string, Prices> items;
  {
    // Lasts only for this block, so the filter of nomm is back before the lots are walked.
    Unfiltered off(nomm);
    const int cod = nomm.fieldPos(col::COD), pvin = nomm.fieldPos(col::PVIN),
              pvina = nomm.fieldPos(col::PVINA);
    if (!cod || !pvin || !pvina) return c;
    int order = nomm.order();
    (void)nomm.setOrder(0);
    for ((void)nomm.goTop(); !nomm.eof(); (void)nomm.skip(1))
      if (!nomm.deleted())
        items.emplace(nomm.get(cod).str(), Prices{nomm.get(pvin).num(), nomm.get(pvina).num()});
    (void)nomm.setOrder(order);
  }
  Unfiltered off(lotm);
  // TIPGEST and NB_UPD may be missing: no lot is then taken for retail, or no counter is raised.
  const int codmat = lotm.fieldPos(col::CODMAT), tip = lotm.fieldPos(col::TIPGEST),
            pliv = lotm.fieldPos(col::PLIV), pvin = lotm.fieldPos(col::PVIN),
            upd = lotm.fieldPos(col::NB_UPD);
  if (!codmat || !pliv || !pvin) return c;
  // Lots are walked in record order, which no value written in the loop can change.
  int order = lotm.order();
  (void)lotm.setOrder(0);
  for ((void)lotm.goTop(); !lotm.eof(); (void)lotm.skip(1)) {
    if (lotm.deleted()) continue;
    if (tip && lotm.get(tip).str().compare(0, 2, "MA") == 0) continue;  // retail lots keep theirs
    auto it = items.find(lotm.get(codmat).str());
    if (it == items.end() || it->second.pvin == 0) continue;
    // The names cross over: the lot's PLIV takes the item's PVIN, the delivery price, and the
    // lot's PVIN takes the item's PVINA, the sale price.
    if (lotm.get(pliv).num() == it->second.pvin && lotm.get(pvin).num() == it->second.pvina)
      continue;
    if (!lotm.put(pliv, Value::num(it->second.pvin, 14, 2)).ok() ||
        !lotm.put(pvin, Value::num(it->second.pvina, 14, 2)).ok() || !raise(lotm, upd)) {
      c.ok = false;
      break;
    }
    ++c.lots;
  }
  (void)lotm.setOrder(order);
  if (!lotm.flush().ok()) c.ok = false;
  return c;
}

namespace {

// ---- The screens ---------------------------------------------------------------

table::Table* tableOf(Runtime& rt, const char* alias) {
  auto& areas = coreState(rt).areas;
  int a = areas.areaOf(alias);
  return a ? areas.table(a) : nullptr;
}

// The day must be a date of the working month (DATAVELTO).
std::string dayError(Runtime& rt, const Value& v) {
  // An empty text means the day is accepted. When DATAVELTO holds no date any valid day passes;
  // when it lies in March 2024, 31 March passes and 1 April is refused.
  if (!v.isDate() || v.date().empty()) return kBadDate;
  Value month = rt.getVar("DATAVELTO");
  if (!month.isDate() || month.date().empty()) return "";
  Date d = v.date(), m = month.date();
  return d.year() == m.year() && d.month() == m.month() ? "" : kNotInMonth;
}

// The form of a recalculation: its lines, the letter on the line `letterRow`
// and the day on the next. False when abandoned.
bool askModeAndDay(Runtime& rt, ui::Toolkit& tk, const std::string& title,
                   const std::vector<std::string>& lines, int letterRow, char* mode, Date* day) {
  // The two variables belong to this frame, so the answers are copied to mode and day before it
  // ends. When the form is abandoned, neither is touched.
  Runtime::Frame frame(rt, "NOMM_RECALC");
  rt.declarePrivate("X_LV", Value::chr("L"));
  Value today = rt.getVar("DATACURENTA");
  if (!today.isDate()) {
    int y = 0, m = 0, d = 0;
    tk.env().today(&y, &m, &d);
    today = Value::date(Date::fromYmd(y, m, d));
  }
  rt.declarePrivate("X_ZIUA", today);
  std::vector<ui::FormItem> items;
  int width = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    items.push_back(ui::sayItem(static_cast<int>(i), 1, lines[i]));
    width = std::max<int>(width, static_cast<int>(lines[i].size()));
  }
  // Makes the accessor of a form field: called with a value it stores it first, and in either case
  // it returns the variable's current value.
  auto bind = [&rt](const char* var) {
    return [&rt, var](const std::optional<Value>& v) {
      if (v) rt.setVar(var, *v);
      return rt.getVar(var);
    };
  };
  // The fields stand just right of the longest line, so they line up whatever the texts are.
  const int col = width + 2;
  auto letter = ui::newGet("X_LV", bind("X_LV"), letterRow, col, "!");
  letter->postValidate = [](ui::Get& g, bool) {
    std::string s = g.bufferValue().str();
    return ui::hValid(s == "L" || s == "V", kLetterError);
  };
  auto date = ui::newGet("X_ZIUA", bind("X_ZIUA"), letterRow + 1, col);
  date->postValidate = [&rt](ui::Get& g, bool) {
    std::string why = dayError(rt, g.bufferValue());
    return ui::hValid(why.empty(), why);
  };
  // The calendar is optional: without a registered H_CALENDAR the key does nothing.
  date->cargo.f1 = [&rt](ui::Toolkit&, ui::Get& g) {
    if (!rt.registry().find("H_CALENDAR")) return;
    std::vector<Value> args{Value::num(g.row + 2), Value::num(g.col)};
    (void)rt.callFunction("H_CALENDAR", args);
  };
  letter->cargo.status = ui::kGetValid;
  date->cargo.status = ui::kGetValid;
  items.push_back(letter);
  items.push_back(date);
  // The frame, the title and its separator take four rows.
  const int rows = static_cast<int>(lines.size()) + 4;
  const int cols = std::min(tk.maxCol(), col + 14);
  int top = std::max(1, tk.wTop(rows));
  // Centres the window: with maxCol 79 and 60 columns, left is (80 - 60) / 2 = 10.
  int left = std::max(0, (tk.maxCol() + 1 - cols) / 2);
  // The corners are inclusive, hence the - 1. In col::WARNING the name before :: is the namespace,
  // as that look-up ignores the local variable col.
  auto w = ui::newGetWindow(tk, "", top, left, top + rows - 1, left + cols - 1, title,
                            Value::chr(col::WARNING), std::move(items));
  ui::WindowScope scope(tk, w);
  Value v = ui::readForm(tk, *w);
  if (!v.isLogical() || !v.logical()) return false;
  *mode = rt.getVar("X_LV").str() == "V" ? 'V' : 'L';
  *day = rt.getVar("X_ZIUA").date();
  return true;
}

bool confirm(ui::Toolkit& tk, const char* question) {
  std::string answer = "N";
  // Both are needed: the question must be answered, and with D. The preset answer is N.
  return tk.mesQry(question, "DN", answer) && answer == "D";
}

// The operations-log brackets of a recalculation: the opening record with
// its text under the file lock of the log, the closing one under the lock of
// this station's own log record.
bool openLog(Runtime& rt, const std::string& what) {
  OpContext ctx = logContext(rt);
  OpLog& log = runLog(rt);
  if (!log.lock(ctx)) return false;
  bool ok = log.log('<', ctx, std::nullopt, what);
  log.unlock();
  return ok;
}

void closeLog(Runtime& rt) {
  OpContext ctx = logContext(rt);
  OpLog& log = runLog(rt);
  if (log.lock(ctx, true)) {
    (void)log.log('>', ctx);
    log.unlock();
  }
}

// The two messages are independent, so a run that failed part way can also report items without a
// rate.
void tellEnd(ui::Toolkit& tk, const RecalcCount& c) {
  if (!c.ok) tk.mesErr("Eroare la scriere. Recalculare incompleta !", 0);
  if (c.noRate > 0) tk.mesWar(text::kNoRateCount + std::to_string(c.noRate), 0);
}

// The rows of the table screen's browse (its order and filters), fixed
// before anything is written.
std::vector<std::uint32_t> viewRecords(Runtime& rt) {
  ui::WindowRef browse = ui::windowOf(rt.getVar("X_WFILE"));
  std::vector<std::uint32_t> recs;
  output::ListTableScope scope(rt, browse.get(), true);
  table::Table* t = tableOf(rt, "nomm");
  if (!t) return recs;
  // There is no goTop: the walk starts where the table stands once the scope is set up. Deleted
  // rows are not tested here, since recalcItems skips them.
  for (; !t->eof(); (void)t->skip(1)) recs.push_back(t->recNo());
  return recs;
}

bool selectiveRecalc(Runtime& rt) {
  Runtime::Frame frame(rt, "NOMM_N_PVIN");
  rt.declarePrivate("X_OPER", Value::chr("O"));
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* t = tableOf(rt, "nomm");
  if (!tk || !t || !x_AccesTest(rt, "E")) return false;
  char mode = 'L';
  Date day;
  if (!askModeAndDay(
          rt, *tk, "RECALCULARE SELECTIVA PRET LIVRARE",
          {"Pentru articolele selectate din Nomenclator", "recalculeaza pretul de livrare",
           "din valuta in lei [L] sau din lei in valuta [V]:",
           "pe baza cursului de schimb din ziua:"},
          2, &mode, &day))
    return false;
  if (!confirm(*tk, "Executati operatia ? [D,N] : ")) return false;
  std::vector<std::uint32_t> recs = viewRecords(rt);
  // h_FilLock takes no table, so nomm is made the current area before it is called.
  entity::AreaScope area(rt, coreState(rt).areas.areaOf("nomm"));
  // 0 marks a table at its end, where there is no row to return to.
  const std::uint32_t keep = t->eof() ? 0 : t->recNo();
  if (!h_FilLock(rt)) return false;
  RecalcCount c;
  // Without an opening log record nothing is recalculated. c then keeps its defaults and tellEnd
  // stays silent.
  bool logged = openLog(rt, std::string("Recalc.sel.pu livr.in ") +
                                (mode == 'L' ? "lei" : "valuta") + " in nomenclator");
  if (logged) {
    tk->mesHlp(ui::text::kWait);
    c = recalcItems(rt, *t, recs, mode, day);
  }
  (void)t->unlockAll();
  (void)coreState(rt).areas.commitAll(false);
  if (logged) closeLog(rt);
  if (keep) (void)t->goTo(keep);
  tellEnd(*tk, c);
  return true;
}

bool fullRecalc(Runtime& rt) {
  Runtime::Frame frame(rt, "NOMM_NL_PVIN");
  rt.declarePrivate("X_OPER", Value::chr("O"));
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* t = tableOf(rt, "nomm");
  if (!tk || !t || !x_AccesTest(rt, "E")) return false;
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  const std::uint32_t keep = t->eof() ? 0 : t->recNo();
  // Receives what h_UseAlias opens, so a lotm the caller already had open is not closed at the
  // end.
  Value opened = Value::array();
  bool ok = h_UseAlias(rt, {"lotm"}, opened.arrayRef().get());
  table::Table* lots = tableOf(rt, "lotm");
  bool nommLocked = false, lotsLocked = false;
  if (ok && lots) {
    areas.select(areas.areaOf("nomm"));
    nommLocked = h_FilLock(rt);
    areas.select(areas.areaOf("lotm"));
    // lotm is tried only once nomm is locked, so lotsLocked implies both locks, which is what the
    // form below waits for.
    lotsLocked = nommLocked && h_FilLock(rt);
  }
  char mode = 'L';
  Date day;
  RecalcCount items, lotCount;
  if (lotsLocked &&
      askModeAndDay(
          rt, *tk, "RECALCULARE PRET LIVRARE-VINZARE",
          {"1. Pentru toate articolele din Nomenclator", "   recalculeaza pretul de livrare",
           "   din valuta in lei [L] sau din lei in valuta [V]:",
           "   pe baza cursului de schimb din ziua:",
           "2. Recalculeaza pretul de livrare si vinzare", "   din toate Loturile de stoc",
           "   (fara loturile de tip MA - marfuri cu amanuntul)",
           "   pe baza pretului in lei si a cotei TVA din Nomenclator"},
          2, &mode, &day) &&
      confirm(*tk, "Executati operatiile ? [D,N] : ")) {
    areas.select(areas.areaOf("nomm"));
    if (openLog(rt, "Recalc.pu livr.in nomenclator si lot")) {
      tk->mesHlp(ui::text::kWait);
      // everyRecord returns the whole list before recalcItems writes its first row.
      items = recalcItems(rt, *t, everyRecord(*t), mode, day);
      // The lots are left alone when writing the items failed, so they do not take prices from a
      // half-converted catalogue.
      if (items.ok) lotCount = recalcLots(*t, *lots);
      closeLog(rt);
      // tellEnd reads only noRate and ok, so the items' count is joined to the lots' result and
      // the other counts are left at 0.
      tellEnd(*tk, items.ok ? RecalcCount{0, 0, items.noRate, lotCount.ok} : items);
    }
  }
  // The locks go first, each only if it was taken, then the commit, then the closing of lotm,
  // after which lots may no longer be used.
  if (nommLocked) (void)t->unlockAll();
  if (lotsLocked) (void)lots->unlockAll();
  (void)areas.commitAll(false);
  if (!opened.arrayRef()->items.empty()) h_CloseAlias(rt, nullptr, opened.arrayRef().get());
  areas.select(caller);
  if (keep) (void)t->goTo(keep);
  return true;
}

}  // namespace

// The handlers ignore their arguments. NOMM_N_PVIN answers false when it was refused or abandoned
// before the log step; NOMM_NL_PVIN answers true once its access test has passed, even if the form
// was abandoned.
void registerRecalculations(Registry& reg) {
  reg.addCallable("NOMM_N_PVIN",
                  [](Runtime& rt, Args&) { return Value::logical(selectiveRecalc(rt)); });
  reg.addCallable("NOMM_NL_PVIN",
                  [](Runtime& rt, Args&) { return Value::logical(fullRecalc(rt)); });
}

}  // namespace qv::reference
