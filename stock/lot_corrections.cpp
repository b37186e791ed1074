// The bulk corrections of the stock browse. See lot_corrections.h.
//
// Layer: stock.
#include "stock/lot_corrections.h"

#include <cmath>
#include <functional>
#include <optional>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/station.h"
#include "entity/record/buffer.h"
#include "platform/os/textfile.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/held_lock.h"
#include "stock/lot_prices.h"
#include "stock/lot_texts.h"
#include "stock/receipt_data.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/viewer/textview.h"

namespace qv::stock {
namespace {

using entity::nextCounter;

// The item of a code in nomm (order 1), positioned on it; false when none.
bool seekItem(table::Table* items, const std::string& code) {
  // A nomm that is not open reads as "no such item". Unlike lotItem, this leaves nomm in order 1
  // and on the record the seek reached.
  if (!items) return false;
  (void)items->setOrder(1);
  return items->seek(Value::chr(code), table::SeekMode::Exact).ok() && items->found() &&
         !items->deleted();
}

// The item's VAT rate on the working day: its type's rate when the rates
// are part of the program, else the catalogue's.
double vatRate(Runtime& rt, table::Table& items) {
  const std::string type = text(items, col::TVAPOZ);
  if (!trimBlanks(type).empty()) {
    const Value day = rt.getVar("DATACURENTA");
    // Without a date in DATACURENTA the function gets an empty date; if it is absent or answers
    // with something other than a number, the catalogue's TVA is used.
    std::optional<Value> r =
        callByName(rt, "GET_TVAC", {day.isDate() ? day : Value::date(Date{}), Value::chr(type)});
    if (r && r->isNum()) return r->num();
  }
  return num(items, col::TVA);
}

// Every lot the browse shows, from the top under the table's filter, under
// the lot file lock and one record pair of the log; the caller's record
// comes back. False when the lock or the log was refused.
bool overShownLots(Runtime& rt, const char* logText,
                   const std::function<void(table::Table&)>& each) {
  // The steps are ordered so that a refusal comes before any change: file lock, log lock, opening
  // log record, then the walk. The callback gets the table standing on the lot and must leave its
  // position, order and filter alone, since the skip goes on from there.
  table::Table* lots = area(rt, "lotm");
  if (!lots) return false;
  HeldLock lock(rt, "lotm");
  if (!lock.ok()) return false;
  OpContext ctx;
  ctx.oper = 'E';
  ctx.table = lots;
  ctx.alias = "lotm";
  ctx.title = "Loturi de intrare/stoc";
  // The log pair stands for the whole run, so it carries no key of a single lot.
  ctx.key = [] { return std::string(); };
  OpLog& log = runLog(rt);
  if (!log.lock(ctx)) return false;
  const bool opened = log.log('<', ctx, std::nullopt, logText);
  // The log is released during the walk and locked again for the closing record, so a long run
  // does not hold it.
  log.unlock();
  if (!opened) return false;
  const std::uint32_t at = lots->recNo();
  for ((void)lots->goTop(); !lots->eof(); (void)lots->skip(1))
    if (!lots->deleted()) each(*lots);
  (void)lots->flush();
  (void)lots->goTo(at);
  // The lots are already written by now, so a closing record that cannot be made does not turn the
  // result into a failure.
  if (log.lock(ctx, true)) {
    (void)log.log('>', ctx);
    log.unlock();
  }
  return true;
}

std::string lotKey(table::Table& lot) {
  return text(lot, col::NRTRAN) + "/" + text(lot, col::CODMAT) + "/" + text(lot, col::GEST);
}

std::string priceLine(const std::string& key, const char* what, double was, double now) {
  return "    " + key + what + formatNumber(was, 16, 2) + " --> " + formatNumber(now, 15, 2);
}

// Indexed by the method less 1, so the texts must stay in the order of the buttons in lotmModPvin.
constexpr const char* kMethodText[] = {
    "pe baza preturilor in lei din Nomenclator",
    "pe baza pretului de livrare si a cotei TVA din Nomenclator",
    "pe baza pretului de vanzare si a cotei TVA din Nomenclator"};

}  // namespace

std::string reportPath(Runtime& rt) {
  std::string dir;
  // The last "tmp" entry not removed wins; with none the directory stays empty and the bare file
  // name is returned.
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == "tmp") dir = e.dir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string station = h_StatId();
  // The station is brought to two characters and then trimmed: "7" gives LOTFEX7.TXT, "123" gives
  // LOTFEX12.TXT.
  station.resize(2, ' ');
  return dir + "LOTFEX" + trimBlanks(station) + ".TXT";
}

// Lines are gathered in memory during the walk and the report is written once after it. done tells
// whether the walk ran, report is set only when the file was written, and lines can be present
// although no price changed.
PriceRun recalcPrices(Runtime& rt, PriceMethod method) {
  PriceRun run;
  std::vector<std::string> opened;
  if (!openTables(rt, {"nomm"}, &opened)) return run;
  table::Table* items = area(rt, "nomm");
  Env& env = coreState(rt).areas.env();
  // The report, erased first; a report that cannot be made ends the run.
  const std::string file = reportPath(rt);
  (void)env.remove(file);
  std::vector<std::string> head = {"Recalculare selectiva pret vanzare",
                                   "Societatea:      " + x_SocData(rt)};
  // Trailing slashes go first so that the last directory name remains: "/data/firma/" prints as
  // "firma".
  std::string base = rtrimBlanks(coreState(rt).dataDir);
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (!base.empty()) head.push_back("Baza de date:    " + base.substr(base.rfind('/') + 1));
  head.push_back("Statia de lucru: " + h_StatId());
  head.push_back(std::string("Algoritm: ") + kMethodText[static_cast<int>(method) - 1]);
  head.push_back(std::string(120, '-'));
  // Writing an empty file tests the path before any lot is touched; the full text replaces it at
  // the end.
  if (!writeWholeFile(env, file, "").ok()) {
    closeTables(rt, opened);
    return run;
  }
  run.done = overShownLots(rt, "Recalculare selectiva preturi", [&](table::Table& lot) {
    // Tested before the item is looked up, so such lots leave no line in the report either.
    if (trimBlanks(text(lot, col::TIPGEST)) == "MA") return;
    const std::string code = text(lot, col::CODMAT);
    if (!seekItem(items, code)) {
      run.lines.push_back("*** " + trimBlanks(code) + " -nedefinit in Nomenclator articole !");
      return;
    }
    const std::string key = lotKey(lot);
    double pliv = num(lot, col::PLIV), pvin = num(lot, col::PVIN);
    // The names shift between the two tables: PVIN of nomm is the delivery price, compared with
    // the lot's PLIV, and PVINA of nomm is the sale price, compared with the lot's PVIN.
    const double catDelivery = num(*items, col::PVIN), catSale = num(*items, col::PVINA);
    const double rate = vatRate(rt, *items);
    bool changed = false;
    // With a delivery price of 0 in the catalogue this method falls to the branch below, where a
    // mismatched sale price is worked out from the lot's own delivery price.
    if (method == PriceMethod::Catalogue && catDelivery != 0) {
      if (pliv != catDelivery || pvin != catSale) {
        // One line per lot: the delivery price is reported when the sale price already agrees,
        // otherwise the sale price, even if both change.
        if (pvin == catSale)
          run.lines.push_back(priceLine(key, " PuLiv: ", pliv, catDelivery));
        else
          run.lines.push_back(priceLine(key, " PuVan: ", pvin, catSale));
        pliv = catDelivery;
        pvin = catSale;
        changed = true;
      }
    } else if (saleMismatch(pliv, pvin, rate)) {
      if (method == PriceMethod::FromSale) {
        // The VAT inside the price is rounded first, so delivery price and VAT add up to the sale
        // price again: 100.00 at 19 % holds 15.97 of VAT and leaves 84.03.
        const double now = roundDecimal(pvin - roundDecimal(pvin * rate / (100 + rate), 2), 2);
        run.lines.push_back(priceLine(key, " PuLiv: ", pliv, now));
        pliv = now;
      } else {
        // The way back from the same example: 84.03 at 19 % is 99.9957, stored as 100.00.
        const double now = roundDecimal(pliv * (100 + rate) / 100, 2);
        run.lines.push_back(priceLine(key, " PuVan: ", pvin, now));
        pvin = now;
      }
      changed = true;
    }
    // Lots whose prices already agree are not written, so their change counter stays as it is.
    if (changed) {
      (void)put(lot, col::PLIV, Value::num(pliv));
      (void)put(lot, col::PVIN, Value::num(pvin));
      (void)put(lot, col::NB_UPD, Value::num(nextCounter(num(lot, col::NB_UPD))));
      (void)lot.flush();
    }
    // Runs for unchanged lots as well, on the prices after correction, and only reports. Sizes are
    // compared without sign: PINI 120.00 over PLIV 100.00 gets a line.
    const double pini = num(lot, col::PINI);
    if (std::fabs(pini) > std::fabs(pliv))
      run.lines.push_back("*   " + key + " Adaos c.negativ: PuIni: " + formatNumber(pini, 12, 2) +
                          " PuLiv: " + formatNumber(pliv, 12, 2));
  });
  closeTables(rt, opened);
  std::string all;
  for (const std::string& l : head) all += l + "\r\n";
  for (const std::string& l : run.lines) all += l + "\r\n";
  all += "\r\nTerminat Recalculare selectiva pret vanzare\r\n";
  // A failed write leaves the path empty while done stays true, because the prices have already
  // changed.
  if (writeWholeFile(env, file, all).ok()) run.report = file;
  return run;
}

bool regroupLots(Runtime& rt) {
  std::vector<std::string> opened;
  if (!openTables(rt, {"nomm"}, &opened)) return false;
  table::Table* items = area(rt, "nomm");
  // Messages are collected and shown after the walk, so none of them comes up while the lot file
  // is locked.
  std::vector<std::string> said;
  const bool done =
      overShownLots(rt, "Modificare selectiva grupe si conturi de stoc", [&](table::Table& lot) {
        const std::string code = text(lot, col::CODMAT), gest = text(lot, col::GEST);
        // An item that is not found does not end the work on its lot: the account is still looked
        // up with this group, and the marks are stored in the lot.
        std::string group = "???   ";
        if (seekItem(items, code))
          group = text(*items, col::GRUPA);
        else
          said.push_back("Articolul:" + code + " inexistent !");
        // CNTS_GETCONT takes eleven arguments by reference: warehouse and group go in, and the
        // type and account are read back from the third and fourth, only when it answers true.
        std::vector<Value> a = {Value::chr(gest), Value::chr(group)};
        a.resize(11);
        std::optional<Value> found = callWithRefs(rt, "CNTS_GETCONT", a);
        std::string type = "??", account = "???";
        if (found && found->isLogical() && found->logical()) {
          type = a[2].str();
          account = a[3].str();
        } else {
          said.push_back("Gestiunea:" + gest + " grupa:" + group + " fara cont de stoc !");
        }
        if (text(lot, col::GRUPA) == padRight(group, 6) &&
            text(lot, col::TIPGEST) == padRight(type, 2) &&
            text(lot, col::CONT) == padRight(account, 11))
          return;
        (void)put(lot, col::GRUPA, Value::chr(group));
        (void)put(lot, col::TIPGEST, Value::chr(type));
        (void)put(lot, col::CONT, Value::chr(account));
        (void)put(lot, col::NB_UPD, Value::num(nextCounter(num(lot, col::NB_UPD))));
        (void)lot.flush();
      });
  closeTables(rt, opened);
  for (const std::string& m : said) sayError(rt, m);
  // Stays true when items or accounts were missing; those cases are told only by the messages.
  return done;
}

bool lotmModPvin(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return false;
  auto w =
      ui::newOptions(*tk, "", std::nullopt, std::nullopt,
                     std::string(" RECALCULARE SELECTIVA PRETURI"), Value::chr("POPUP"),
                     {" ", "Recalculeaza preturile de livrare si vanzare ale loturilor selectate:",
                      "1. din preturile in lei ale Nomenclatorului de articole;",
                      "2. pretul de vanzare din pretul de livrare si cota TVA a articolului;",
                      "3. pretul de livrare din pretul de vanzare si cota TVA a articolului.",
                      "Loturile din gestiunile de tip MA nu se modifica.", " "},
                     {" 1-din Nomenclator ", " 2-pu vanzare ", " 3-pu livrare ", " Abandon "}, 4);
  Value v = tk->popupWindow(w);
  // A window left without a confirmed choice gives 0 and the button " Abandon " gives 4; both fall
  // outside the range tested next.
  const int choice = v.isLogical() && v.logical() ? ui::optionsChoice(*w) : 0;
  if (choice < 1 || choice > 3) return false;
  PriceRun run = recalcPrices(rt, static_cast<PriceMethod>(choice));
  // The viewer opens only when there is something to read; a run without lines leaves its report
  // on disk unshown.
  if (run.done && !run.lines.empty() && !run.report.empty())
    (void)ui::viewFile(*tk, run.report, "Recalculare selectiva preturi", 120, 66);
  return run.done;
}

bool lotmCont(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return false;
  auto w = ui::newOptions(
      *tk, "", std::nullopt, std::nullopt,
      std::string("MODIFICARE SELECTIVA GRUPE SI CONTURI DE STOC"), Value::chr("POPUP"),
      {" ", "1. Modifica grupele din loturile selectate pe baza",
       "   nomenclatorului de articole si",
       "2. Recalculeaza conturile de stoc din loturile selectate",
       "   pe baza relatiilor din functii de conturi.", " ",
       "ATENTIE ! Se utilizeaza numai atunci cind se ",
       "          reorganizeaza contabilitatea stocurilor.", " ", "Executati operatia ?"},
      {" Da ", " Nu "}, 2);
  Value v = tk->popupWindow(w);
  // Anything but " Da " ends here, before a table is opened or a lock taken.
  if (!v.isLogical() || !v.logical() || ui::optionsChoice(*w) != 1) return false;
  return regroupLots(rt);
}

}  // namespace qv::stock
