// The return rows of an outgoing document. See invoice_row_returns.h.
//
// Layer: invoicing.
#include "invoicing/invoice_row_returns.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/rounding.h"
#include "core/shutdown.h"
#include "core/station.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "invoicing/invoice_line_prices.h"
#include "invoicing/invoice_row_buffer.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::invoicing {
namespace {

using rundata::area;
using rundata::num;
using rundata::put;
using rundata::text;

constexpr char kAlias[] = "facrR";
constexpr char kCannotMake[] =
    "Crearea/deschidere fisier manevra nereusita: Loturi de iesire Client";
constexpr char kExtractFailed[] = "Extragere nereusita Loturi de iesire Client !";
constexpr char kNoReturnLot[] = "Lot inexistent !";

// The history of the run: for whom it was built, and its files.
struct ClientHistory {
  // One history is kept per runtime. Partner and item name what it was filled for and stay blank
  // until a fill has succeeded; the file names are kept so that erase can find the files again.
  std::string partner, item;
  std::string dbf, ntx1, ntx2, ntx3;
};

using rundata::varText;

// The temporary directory of the catalogue (with its separator).
std::string tempDir(Runtime& rt) {
  // The search does not stop at the first match, so the last live "tmp" entry wins. With no entry
  // the result is empty and the file names carry no directory.
  std::string dir;
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == "tmp") dir = e.dir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// A named constant of cf, or `fallback` when it is missing or not above 0.
int constant(Runtime& rt, const char* code, int fallback) {
  // v stays 0 when the code is missing, which selects the fallback. A fraction is cut off: 4.7
  // gives 4.
  double v = 0;
  (void)rundata::lookUp(rt, "cf", code, [&](table::Table& cf) { v = num(cf, col::VALOARE); });
  return v > 0 ? static_cast<int>(v) : fallback;
}

// Null until create has opened the file under this alias, and again after erase has closed it.
table::Table* history(Runtime& rt) {
  return area(rt, kAlias);
}

// Closes and erases the history's files.
void erase(Runtime& rt, ClientHistory& h) {
  // The area is closed before its files are removed. Blanking partner and item makes the reuse
  // test in buildClientHistory fail, so the next call builds anew. Calling this with nothing built
  // does no harm, as empty names are skipped.
  auto& areas = coreState(rt).areas;
  if (int a = areas.areaOf(kAlias)) (void)areas.close(a);
  for (const std::string& f : {h.dbf, h.ntx1, h.ntx2, h.ntx3})
    if (!f.empty()) (void)areas.env().remove(f);
  h.partner.clear();
  h.item.clear();
}

// Creates and opens the empty history with its indexes.
bool create(Runtime& rt, ClientHistory& h) {
  table::Table* rows = area(rt, "facr");
  if (!rows) return false;
  auto& areas = coreState(rt).areas;
  // The station's id is part of each name, so stations sharing the temporary directory do not
  // write to each other's files.
  const std::string dir = tempDir(rt), ws = h_StatId();
  h.dbf = dir + "FACRR" + ws + ".DBF";
  h.ntx1 = dir + "FACRR1" + ws + ".NTX";
  h.ntx2 = dir + "FACRR2" + ws + ".NTX";
  h.ntx3 = dir + "FACRR3" + ws + ".NTX";
  // Taking the structure from facr lets fill copy every field by name. X_DATAFAC is added for the
  // date of the document, which fill reads from fac and the first two indexes need.
  table::Structure fields = rows->fields();
  fields.push_back({"X_DATAFAC", 'D', 8, 0, 0});
  if (!table::normalizeStructure(fields).ok()) return false;
  // Files left from an earlier run are removed first; a failure here is ignored, since the file
  // usually just does not exist.
  for (const std::string& f : {h.dbf, h.ntx1, h.ntx2, h.ntx3}) (void)areas.env().remove(f);
  if (!table::Table::create(areas.env(), h.dbf, fields).ok()) return false;
  // The history is opened in a free area, and the caller's area is selected again whether or not
  // the opening worked.
  const int caller = areas.current();
  areas.select(areas.firstFree());
  bool ok = areas.use(h.dbf, kAlias, {.exclusive = true, .readOnly = false}).ok();
  table::Table* t = ok ? areas.table() : nullptr;
  // DTOS gives year, month, day as text, so rows of one lot sort from oldest to newest.
  // takeClientRow depends on this when it takes the last row of a lot.
  ok = ok && t->createIndex(h.ntx1, "GEST+NRTRAN+DTOS(X_DATAFAC)").ok() &&
       t->createIndex(h.ntx2, "DTOS(X_DATAFAC)").ok() && t->createIndex(h.ntx3, "TIP+NRFAC").ok() &&
       t->setOrder(1).ok();
  areas.select(caller);
  return ok;
}

// The item's rows of the partner's validated invoices and returns, newest
// document first, within the limits.
bool fill(Runtime& rt, const RowDocument& d, const std::string& item) {
  table::Table* fac = area(rt, "fac");
  table::Table* rows = area(rt, "facr");
  table::Table* out = history(rt);
  if (!fac || !rows || !out) return false;
  // The first limit counts rows copied, not documents: with 3, one invoice holding three matching
  // rows ends the search.
  const int maxRows = constant(rt, "RETUR-NRLOT ", 3);
  const int months = constant(rt, "RETUR-NRLUNI", 3);
  const Value today = rt.getVar("DATACURENTA");
  Date day = today.isDate() && !today.date().empty() ? today.date() : d.date;
  // The limit is the first day of the month reached by going back. From 15 February 2024 with 3
  // months, m is -1, becomes 11 and the year 2023, so the limit is 1 November 2023. With no date
  // at all there is no limit.
  int y = day.year(), m = day.month() - months;
  while (m < 1) m += 12, --y;
  const Date limit = day.empty() ? Date{} : Date::fromYmd(y, m, 1);
  // Both tables are walked under other orders below, so their records and orders are kept and put
  // back even when a copy fails.
  const std::uint32_t facAt = fac->recNo(), rowAt = rows->recNo();
  const int facOrder = fac->order(), rowOrder = rows->order();
  const std::string partner = d.partnerKind + "-" + d.partner;
  (void)fac->setOrder(3);
  (void)rows->setOrder(1);
  // The partner's last document: the one before the first key past them.
  (void)fac->seek(Value::chr(partner + "\xFF"), table::SeekMode::Soft);
  // End of file means no key follows this partner's, so the bottom record is the starting point.
  // Otherwise the seek stands on the next partner's first document, one step too far.
  if (fac->eof())
    (void)fac->goBottom();
  else
    (void)fac->skip(-1);
  bool ok = true;
  int taken = 0;
  for (; ok && !fac->bof() && !fac->eof() && taken < maxRows; (void)fac->skip(-1)) {
    // The walk goes backwards through neighbouring keys, so the first other partner ends it.
    if (text(*fac, col::TIPBENEF) + "-" + text(*fac, col::CODBENEF) != partner) break;
    const Date when = rundata::date(*fac, col::DATAFAC);
    // Stopping here instead of skipping relies on order 3 running by date within a partner:
    // everything further back is older still.
    if (!limit.empty() && when < limit) break;
    const std::string journal = text(*fac, col::NRJUR);
    // Skipped documents do not count towards the row limit; continue still runs the step back in
    // the loop's header.
    if (fac->deleted() || text(*fac, col::STARE).find('V') == std::string::npos ||
        (journal != "MVF  " && journal != "MVR  "))
      continue;
    const std::string key = text(*fac, col::TIP) + text(*fac, col::NRFAC);
    for ((void)rows->seek(Value::chr(key), table::SeekMode::Soft);
         ok && taken < maxRows && !rows->eof() &&
         text(*rows, col::TIP) + text(*rows, col::NRFAC) == key;
         (void)rows->skip(1)) {
      // The item is padded to 15 characters because the stored field comes back with its trailing
      // blanks.
      if (rows->deleted() || text(*rows, col::CODMAT) != padRight(item, 15)) continue;
      ok = out->append().ok();
      // Once one put fails, ok keeps the remaining ones from running and then ends both loops.
      for (const table::FieldDesc& f : rows->fields())
        ok = ok && put(*out, f.name.c_str(), rows->get(rows->fieldPos(f.name)));
      ok = ok && put(*out, "X_DATAFAC", Value::date(when));
      ++taken;
    }
  }
  ok = ok && out->flush().ok();
  (void)fac->setOrder(facOrder);
  (void)fac->goTo(facAt);
  (void)rows->setOrder(rowOrder);
  (void)rows->goTo(rowAt);
  return ok;
}

// A browse popped up with Enter (a pick) and Esc: the record picked, 0 none.
std::uint32_t pickFrom(ui::Toolkit& tk, const ui::WindowRef& w) {
  // The logical result tells the two exits apart: Enter gives true and Esc false. A result of
  // another kind also counts as no pick.
  auto leave = [](bool v) {
    return [v](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(v); };
  };
  tk.setExitKey(w.get(), ui::Key{key::Enter, ui::text::kEnterBrowse, leave(true)});
  tk.setExitKey(w.get(), ui::Key{key::Esc, ui::text::kEscBrowse, leave(false)});
  const Value v = tk.popupWindow(w);
  return v.isLogical() && v.logical() ? ui::browseInfo(*w).record : 0;
}

// The columns of a pick list of rows.
std::vector<ui::FColumn> rowColumns(table::Table& t, bool dated) {
  // The column blocks keep this pointer, so the table has to stay open as long as the window is in
  // use. Pass dated only for the history, since X_DATAFAC is a field that create adds.
  table::Table* tp = &t;
  std::vector<ui::FColumn> cols;
  cols.push_back(ui::fieldColumn(t, "Gest", col::GEST));
  cols.push_back(ui::fieldColumn(t, "Nr.rec", col::NRTRAN));
  if (dated)
    cols.push_back(ui::fieldColumn(t, "  Data  ", "X_DATAFAC"));
  else
    cols.push_back(ui::fieldColumn(t, "  Cod articol  ", col::CODMAT));
  cols.push_back(ui::newFColumn(
      "  Cantitate ", [tp] { return tp->get(tp->fieldPos(col::CANT)); }, "99999999.999"));
  cols.push_back(ui::newFColumn(
      " PU livrare ", [tp] { return tp->get(tp->fieldPos(col::PULIV)); }, "999999999.99"));
  return cols;
}

}  // namespace

std::string buildClientHistory(Runtime& rt) {
  ClientHistory& h = rt.ext<ClientHistory>();
  const RowDocument d = rowDocument(rt);
  const std::string partner = d.partnerKind + "-" + d.partner;
  const std::string item = varText(rt, "FACR_CODMAT");
  // The history is reused while it is open and partner and item are unchanged. Rows entered in
  // facr meanwhile are not picked up until dropClientHistory has run.
  if (history(rt) && h.partner == partner && h.item == item) return "";
  erase(rt, h);
  if (!create(rt, h)) h_End(rt, 1, std::string(kCannotMake));
  if (!fill(rt, d, item)) {
    // A half-filled history is emptied but stays open, so a pick finds no partial list. Partner
    // and item are still blank from erase, which makes the next call try again.
    if (table::Table* t = history(rt)) (void)t->zap();
    rundata::sayError(rt, kExtractFailed);
    return kExtractFailed;
  }
  // Set only after a complete fill, because these two values mark the history as reusable.
  h.partner = partner;
  h.item = item;
  return "";
}

void dropClientHistory(Runtime& rt) {
  erase(rt, rt.ext<ClientHistory>());
}

// On true, facr stands on the chosen row, which the caller can read from there. False covers a
// cancelled list, a missing invoice and a row that is deleted.
bool pickReferencedRow(Runtime& rt, int top, int left, int bottom) {
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* fac = area(rt, "fac");
  table::Table* rows = area(rt, "facr");
  const RowDocument d = rowDocument(rt);
  if (!tk || !fac || !rows || !d.found) return false;
  // The invoice the return refers to.
  std::string type;
  // fac is moved to look up the invoice, then returned to its order and to the current document's
  // record before any result is given.
  const int facOrder = fac->order();
  (void)fac->setOrder(5);
  if (fac->seek(Value::chr("MVF  " + d.nrsec), table::SeekMode::Exact).ok() && fac->found() &&
      !fac->deleted())
    type = text(*fac, col::TIP);
  (void)fac->setOrder(facOrder);
  (void)fac->goTo(d.record);
  if (type.empty()) return false;
  // The number is padded to 6 characters to match the type and number as they are stored in the
  // rows.
  const std::string key = type + padRight(d.nrsec, 6);
  const int rowOrder = rows->order();
  (void)rows->setOrder(1);
  std::vector<ui::FColumn> cols = rowColumns(*rows, false);
  table::Table* tp = rows;
  cols.insert(cols.begin(),
              ui::newFColumn(
                  "Document",
                  [tp] { return Value::chr(text(*tp, col::TIP) + text(*tp, col::NRFAC)); }, "", "N",
                  [](const Value& v, const std::string& f) {
                    // A prefix comparison: a row's type and number pass when they begin with f,
                    // whatever follows.
                    return v.isText() && v.str().compare(0, f.size(), f) == 0;
                  },
                  key, 1));
  auto w = ui::newFileWindow(*tk, "", top, left, bottom, std::nullopt, "Factura: " + type + d.nrsec,
                             Value(), std::move(cols), *rows, 2);
  const std::uint32_t picked = pickFrom(*tk, w);
  (void)rows->setOrder(rowOrder);
  // The order is put back first, so the chosen record is positioned under the caller's order.
  return picked && rows->goTo(picked).ok() && !rows->deleted();
}

// Works on the history that buildClientHistory has made and returns false without one. A pick sets
// only warehouse and reception number; takeClientRow then uses these two to fill the rest of the
// row.
bool pickClientRow(Runtime& rt, int top, int left, int bottom, const std::string& start) {
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* t = history(rt);
  if (!tk || !t) return false;
  const RowDocument d = rowDocument(rt);
  (void)t->setOrder(1);
  // start is matched against warehouse plus reception number, the head of index 1. The soft seek
  // opens the list at the nearest following lot, and a start past the last one shows it from the
  // top.
  if (!start.empty()) (void)t->seek(Value::chr(start), table::SeekMode::Soft);
  if (t->eof()) (void)t->goTop();
  auto w = ui::newFileWindow(*tk, "", top, left, bottom, std::nullopt,
                             "Loturi de iesire pentru: " + trimBlanks(d.partner) + "/" +
                                 trimBlanks(varText(rt, "FACR_CODMAT")),
                             Value(), rowColumns(*t, true), *t, 1);
  const std::uint32_t picked = pickFrom(*tk, w);
  if (!picked || !t->goTo(picked).ok()) return false;
  rt.setVar("FACR_GEST", Value::chr(text(*t, col::GEST)));
  rt.setVar("FACR_NRTRAN", Value::chr(text(*t, col::NRTRAN)));
  return true;
}

std::string takeClientRow(Runtime& rt) {
  table::Table* t = history(rt);
  // Widths 4 and 6 rebuild the index key exactly; an unpadded value would match no row.
  const std::string gest = padRight(varText(rt, "FACR_GEST"), 4);
  const std::string nrtran = padRight(varText(rt, "FACR_NRTRAN"), 6);
  bool found = false;
  if (t) {
    (void)t->setOrder(1);
    // The latest row of the lot: the last of its key.
    for ((void)t->seek(Value::chr(gest + nrtran), table::SeekMode::Soft);
         !t->eof() && text(*t, col::GEST) + text(*t, col::NRTRAN) == gest + nrtran;
         (void)t->skip(1))
      found = true;
    // The loop ends one row past the lot, or at the end of file, so one step back gives its newest
    // row. For sales in January, February and March, the March row is taken.
    if (found) (void)t->skip(-1);
  }
  const std::string item = varText(rt, "FACR_CODMAT");
  // Also reached when no history is open. The values are cleared so that nothing of a previously
  // taken lot remains beside the refusal.
  if (!found) {
    // The row again from nothing, keeping item and warehouse.
    for (const char* f : {"FACR_NRTRAN", "FACR_DESCR", "FACR_TVAPOZ"}) rt.setVar(f, Value::chr(""));
    for (const char* f : {"FACR_CANT", "FACR_PUCONT", "FACR_PUINI", "FACR_PULIV", "FACR_PUVIN",
                          "FACR_PUDOL", "FACR_TVAN", "FACR_ICM", "FACR_ACC"})
      rt.setVar(f, Value::num(0));
    rt.setVar("FACR_GEST", Value::chr(gest));
    // Runs after the variables are reset, so what it derives belongs to the emptied row.
    readRowDerived(rt);
    return kNoReturnLot;
  }
  const RowDocument d = rowDocument(rt);
  // Update counter, type and number belong to the old invoice's row and must not overwrite those
  // of the return; X_DATAFAC exists only in the history. Other fields are copied only where a
  // FACR_ variable already exists.
  for (const table::FieldDesc& f : t->fields()) {
    if (f.name == col::NB_UPD || f.name == "X_DATAFAC" || f.name == col::TIP ||
        f.name == col::NRFAC)
      continue;
    const std::string var = "FACR_" + f.name;
    if (rt.hasVar(var)) rt.setVar(var, t->get(t->fieldPos(f.name)));
  }
  // Has to follow the copy loop, which has just stored the sold quantity. A sale of 12.5 is
  // returned as -12.5.
  rt.setVar("FACR_CANT", Value::num(-num(*t, col::CANT), 14, 3));
  rt.setVar("FACR_TIP", Value::chr(d.type));
  rt.setVar("FACR_NRFAC", Value::chr(d.number));
  rt.setVar("FACR_CODMAT", Value::chr(padRight(item, 15)));
  readRowDerived(rt);
  return "";
}

// Checks that the row's VAT type still gives the rate copied from the sale. Empty text means there
// is nothing to report; the message is returned, not shown.
std::string returnVatWarning(Runtime& rt) {
  const RowDocument d = rowDocument(rt);
  const std::string type = trimBlanks(varText(rt, "FACR_TVAPOZ"));
  if (!d.vat || type.empty()) return "";
  const Value rateNow = rt.getVar("FACR_TVAN");
  const double rate = rateNow.isNum() ? rateNow.num() : 0;
  // No value when GET_TVAC is not available or gives no number; for the row's own type this ends
  // the check without a warning.
  auto rateOf = [&](const std::string& t) -> std::optional<double> {
    const std::optional<Value> r = callByName(rt, "GET_TVAC", {Value::date(d.date), Value::chr(t)});
    return r && r->isNum() ? std::optional<double>(r->num()) : std::nullopt;
  };
  const std::optional<double> now = rateOf(type);
  if (!now || *now == rate) return "";
  // The type is padded to two characters before the "V", so "A" becomes "A V". If the row carries
  // 19, its type now gives 21 and the "V" type gives 19, the row is switched to the "V" type and
  // no message is returned.
  const std::string withV = padRight(type, 2).substr(0, 2) + "V";
  if (const std::optional<double> v = rateOf(withV); v && *v == rate) {
    rt.setVar("FACR_TVAPOZ", Value::chr(withV));
    return "";
  }
  return type + formatNumber(rate, 2, 0) + "% inexistent, corectati TipTVA !";
}

void registerInvoiceRowReturns(Registry& reg) {
  reg.addCallable("FACRR_EXTCLIENT", [](Runtime& rt, Args& a) {
    // The argument ">" drops the history and always gives true. Any other call builds or reuses
    // it, and true then means that no error text came back.
    if (a[0].isText() && a[0].str() == ">") {
      dropClientHistory(rt);
      return Value::logical(true);
    }
    return Value::logical(buildClientHistory(rt).empty());
  });
  // Arguments that are not numbers fall back to top 5, left 2 and bottom 20 in both pick lists.
  auto intArg = [](const Value& v, int dflt) {
    return v.isNum() ? static_cast<int>(v.num()) : dflt;
  };
  reg.addCallable("HLP_FACRRET", [intArg](Runtime& rt, Args& a) {
    return Value::logical(
        pickReferencedRow(rt, intArg(a[0], 5), intArg(a[1], 2), intArg(a[2], 20)));
  });
  reg.addCallable("HLP_FACRR", [intArg](Runtime& rt, Args& a) {
    return Value::logical(pickClientRow(rt, intArg(a[0], 5), intArg(a[1], 2), intArg(a[2], 20),
                                        a[3].isText() ? a[3].str() : ""));
  });
}

}  // namespace qv::invoicing
