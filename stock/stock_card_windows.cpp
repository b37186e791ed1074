// The stock cards' windows. See stock_card_windows.h.
//
// Layer: stock.
#include "stock/stock_card_windows.h"

#include <memory>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/rounding.h"
#include "entity/codes_help.h"
#include "entity/record/run_vars.h"
#include "entity/row_view.h"
#include "output/listdriver_browse.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/costing.h"
#include "stock/log_pair.h"
#include "stock/lot_pickers.h"
#include "stock/receipt_data.h"
#include "stock/stock_card_extract.h"
#include "stock/stock_card_texts.h"
#include "stock/texts.h"
#include "ui/browse/browse.h"
#include "ui/browse/filter_match.h"
#include "ui/form/form.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/escape_poll.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/viewer/textview.h"

namespace qv::stock {
namespace {

using namespace cardmsg;

// Whether some row of a catalogue table has a code beginning with `prefix`
// (order 1); true when the table is not part of the program.
bool codeExists(Runtime& rt, const char* alias, const std::string& prefix) {
  // Codes are compared without their padding, so a field left as "37" followed by blanks is looked
  // up as "37".
  const std::string p = trimBlanks(prefix);
  table::Table* t = area(rt, alias);
  // A blank field means no criterion and passes. A table that is not open passes too, since there
  // is nothing to check the code against.
  if (p.empty() || !t) return true;
  const int order = t->order();
  // 0 stands for "was at the end of the table"; the position is then not put back below.
  const std::uint32_t at = t->eof() ? 0 : t->recNo();
  (void)t->setOrder(1);
  bool found = false;
  // The soft seek stops at the first key not below the prefix. As keys ascend, the first row there
  // that is not deleted decides: for "37", a key "371" gives true and a key "401" gives false.
  // Deleted rows are stepped over, so that one of them alone does not make a code valid.
  for ((void)t->seek(Value::chr(p), table::SeekMode::Soft); !t->eof(); (void)t->skip(1)) {
    if (t->deleted()) continue;
    std::string key;
    (void)t->orderKey(&key);
    found = key.compare(0, p.size(), p) == 0;
    break;
  }
  (void)t->setOrder(order);
  // Goes after the order is restored, so that the caller finds both its order and its row again.
  if (at) (void)t->goTo(at);
  return found;
}

void showLog(ui::Toolkit& tk, const Extraction& x) {
  if (x.showLog && !x.log.empty()) (void)ui::viewFile(tk, x.log, kLogTitle, 120, 66);
}

// A window of a few lines and the button " Abandon ".
void warnWindow(ui::Toolkit& tk, std::vector<std::string> lines) {
  // With a single button there is nothing to choose, so the window's result is dropped.
  auto w = ui::newOptions(tk, "", std::nullopt, std::nullopt, std::string(""), Value::chr("POPUP"),
                          std::move(lines), {" Abandon "}, 1);
  (void)tk.popupWindow(w);
}

// "Selectie loturi de intrare/stoc": the lots with their receipt's state
// (filter "V": validated receipts), the group or, for cards per account,
// the account. Enter takes the lots that pass the browse's filters, in its
// order (warehouse, item); nullopt when abandoned.
std::optional<std::vector<std::uint32_t>> chooseLots(Runtime& rt, ui::Toolkit& tk, bool byAccount) {
  // The caller must have opened "lotm" and "tran": the lots table is dereferenced without a check.
  // The selected area and the lots' order are changed here and put back before the return, on the
  // abandoned path as well.
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  table::Table& lots = *area(rt, "lotm");
  table::Table* receipts = area(rt, "tran");
  const int order = lots.order();
  (void)lots.setOrder(2);
  (void)lots.goTop();
  // Reads from the lots' current row, so each column shows whatever row the browse stands on when
  // it draws.
  auto field = [&lots](const char* name) { return lots.get(lots.fieldPos(name)); };
  auto state = [&lots, receipts] { return receiptState(lots, receipts); };
  std::vector<ui::FColumn> cols = {
      ui::newFColumn("Gest", [field] { return field(col::GEST); }),
      byAccount ? ui::newFColumn("    Cont   ", [field] { return field(col::CONT); })
                : ui::newFColumn("Grupa ", [field] { return field(col::GRUPA); }),
      ui::newFColumn("Nr.rec", [field] { return field(col::NRTRAN); }),
      ui::newFColumn("St", state, "", "", ui::hFcar, "V"),
      ui::newFColumn("  Cod articol  ", [field] { return field(col::CODMAT); }),
      ui::newFColumn(
          "   Stoc   ",
          [&lots] {
            // What is left of the lot: the quantity received less the exits, rounded to the 3
            // decimals shown, so that binary remainders of the subtraction do not appear.
            return Value::num(roundDecimal(num(lots, col::STOCI) - num(lots, col::IESIRI), 3), 10,
                              3);
          },
          "999999.999"),
      ui::newFColumn(
          "Pret contab.", [field] { return field(col::PCONT); }, "999999999.99"),
      ui::newFColumn("Observatii          ", [field] { return field(col::OBS); })};
  areas.select(areas.areaOf("lotm"));
  auto w =
      ui::newFileWindow(tk, "", 3, std::nullopt, tk.maxRow() - 2, std::nullopt,
                        std::string("Selectie loturi de intrare/stoc"), Value(), cols, lots, 5);
  // Stays nullopt when the browse is abandoned. An accepted browse with no rows gives an empty
  // list instead, and the caller still goes on to extract.
  std::optional<std::vector<std::uint32_t>> chosen;
  if (pickedFrom(tk, w)) {
    chosen.emplace();
    // Must live through the loop: it applies the browse's filters to the table while the record
    // numbers are gathered. It ends with this block, before the order is restored.
    output::ListTableScope shown(rt, w.get(), true);
    for (; !lots.eof(); (void)lots.skip(1)) chosen->push_back(lots.recNo());
  }
  (void)lots.setOrder(order);
  areas.select(caller);
  return chosen;
}

}  // namespace

// Proposes a period and the last grouping, loops over the form until it is confirmed, then hands
// the criteria to extractByAccount. True means the cards were extracted; abandoning the form or
// the question gives false before the extraction is started.
bool lotfInc(Runtime& rt, int how) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk || !openCards(rt)) return false;
  std::vector<std::string> opened;
  std::vector<std::string> tables;
  // The catalogues behind the three code fields. One missing from the program is not opened, and
  // codeExists then accepts what is typed for it.
  for (const char* a : {"gest", "grm", "cont"})
    if (catalogued(rt, a)) tables.push_back(a);
  (void)openTables(rt, tables, &opened);
  // Closes the catalogues on every way out below, including the early returns when the form is
  // abandoned. It refers to `opened`, which is declared earlier and so outlives it.
  struct Close {
    Runtime& rt;
    std::vector<std::string>& opened;
    ~Close() { closeTables(rt, opened); }
  } close{rt, opened};
  // 1. The period and the previous grouping.
  const CardPeriod before = periodOfCards(rt);
  // The working month runs from day 1 of the month of DATAVELTO to its last day: any date in March
  // 2024 gives 01/03/2024 - 31/03/2024. For how 2 it is just the proposal when there are no
  // earlier cards; otherwise their own period is proposed again.
  Date start, end;
  const Date month = rundata::varDate(rt, "DATAVELTO");
  if (how == 1 || before.start.empty()) {
    start = month.empty() ? Date{} : Date::fromYmd(month.year(), month.month(), 1);
    end = h_Ldom(start);
  } else {
    start = before.start;
    end = before.end;
  }
  // The letters are those kept in the cards' keys: "DDDP" means per account, per warehouse, per
  // group, and by item and price.
  const Grouping g = Grouping::fromLetters(before.letters);
  // The form's fields are bound to these shared values, so what is typed is read here after the
  // form closes and is still there if the form has to be shown again.
  auto vStart = std::make_shared<Value>(Value::date(start));
  auto vEnd = std::make_shared<Value>(Value::date(end));
  // The blanks set the width of each field: 11 for the account, 4 for the warehouse, 6 for the
  // group, the same widths these codes have in a card's key.
  auto vAccount = std::make_shared<Value>(Value::chr(std::string(11, ' ')));
  auto vGest = std::make_shared<Value>(Value::chr(std::string(4, ' ')));
  auto vGroup = std::make_shared<Value>(Value::chr(std::string(6, ' ')));
  auto vByAccount = std::make_shared<Value>(Value::chr(g.account ? "D" : "N"));
  auto vByGest = std::make_shared<Value>(Value::chr(g.warehouse ? "D" : "N"));
  auto vByGroup = std::make_shared<Value>(Value::chr(g.group ? "D" : "N"));
  auto vItem = std::make_shared<Value>(Value::chr(std::string(1, g.item)));
  // A label starts in column 1 with 38 characters and a colon in column 39, so the fields line up
  // in column 40. Change this together with the width in `label`.
  constexpr int kAt = 40;
  std::vector<ui::FormItem> items = {ui::sayItem(0, 1, "Perioada:")};
  // The working month is plain text, not a field, so the user cannot move it; the chosen period
  // gets two date fields.
  if (how == 1) {
    items.push_back(ui::sayItem(0, 11, dtoc(start) + " - " + dtoc(end)));
  } else {
    items.push_back(ui::newGet("DATAINC", ui::bindValue(vStart), 0, 11));
    items.push_back(ui::sayItem(0, 22, "-"));
    items.push_back(ui::newGet("DATASF", ui::bindValue(vEnd), 0, 24));
  }
  auto yesNo = [](ui::Get& g, bool) {
    const std::string v = trimBlanks(g.bufferValue().str());
    return ui::hValid(v == "D" || v == "N", kYesNo);
  };
  // "@!" turns typed letters into capitals before the code is checked.
  auto gAccount = ui::newGet(col::CONT, ui::bindValue(vAccount), 2, kAt, "@!");
  gAccount->postValidate = [&rt](ui::Get& g, bool) {
    return ui::hValid(codeExists(rt, "cont", g.bufferValue().str()), kNoAccount);
  };
  auto gGest = ui::newGet(col::GEST, ui::bindValue(vGest), 3, kAt, "@!");
  gGest->postValidate = [&rt](ui::Get& g, bool) {
    return ui::hValid(codeExists(rt, "gest", g.bufferValue().str()), kNoWarehouse);
  };
  auto gGroup = ui::newGet(col::GRUPA, ui::bindValue(vGroup), 4, kAt, "@!");
  gGroup->postValidate = [&rt](ui::Get& g, bool) {
    return ui::hValid(codeExists(rt, "grm", g.bufferValue().str()), kNoGroup);
  };
  // The "!" picture makes a typed "d" into "D", which is why the check below needs to know
  // capitals only.
  auto gByAccount = ui::newGet("FCONT", ui::bindValue(vByAccount), 6, kAt, "!");
  auto gByGest = ui::newGet("FGEST", ui::bindValue(vByGest), 7, kAt, "!");
  auto gByGroup = ui::newGet("FGRUPA", ui::bindValue(vByGroup), 8, kAt, "!");
  for (const ui::GetRef& x : {gByAccount, gByGest, gByGroup}) x->postValidate = yesNo;
  auto gItem = ui::newGet("FART", ui::bindValue(vItem), 9, kAt, "!");
  gItem->postValidate = [](ui::Get& g, bool) {
    const std::string v = g.bufferValue().str();
    // The empty text is accepted beside the blank: both mean cards by item alone.
    return ui::hValid(v == " " || v == "P" || v == "L" || v.empty(), kItemLetter);
  };
  // The texts and the codes go in pairs by position: the second line, by lot, types "L". Keep both
  // lists in the same order.
  gItem->cargo.f1 =
      [&rt,
       help = entity::codesOffered(
           {" P - Fise pe articole si PU", " L - Fise pe articole si lot", "' '- Fise pe articole"},
           std::vector<std::string>{"P", "L", " "})](ui::Toolkit& k, ui::Get& g) {
        // The list opens on the row under the field, but no lower than six rows above the screen's
        // last, so that its lines have room.
        help(rt, std::min(g.row + 1, k.maxRow() - 6), g.col, k.maxRow() - 2);
      };
  auto label = [](int row, const char* text) {
    return ui::sayItem(row, 1, padRight(text, 38) + ":");
  };
  for (ui::FormItem it :
       {ui::sayItem(1, 1, "CRITERII DE SELECTARE:"), label(2, "    Cont"), label(3, "    Gestiune"),
        label(4, "    Grupa"), ui::sayItem(5, 1, "CRITERII DE GRUPARE:"),
        label(6, "    Fise pe conturi [D,N]"), label(7, "    Fise pe gestiuni [D,N]"),
        label(8, "    Fise pe grupe de articole [D,N]"),
        label(9, "    Fise pe articole/Pu/Lot [' ',P,L]")})
    items.push_back(it);
  // Every field starts with a valid value: Ctrl-W may accept the form as proposed.
  for (const ui::GetRef& x : {gAccount, gGest, gGroup, gByAccount, gByGest, gByGroup, gItem}) {
    x->cargo.status = ui::kGetValid;
    items.push_back(x);
  }
  // Also reaches the two date fields of a chosen period, which are held in `items` and have no
  // variable above.
  for (ui::FormItem& it : items)
    if (auto* g = std::get_if<ui::GetRef>(&it)) (*g)->cargo.status = ui::kGetValid;
  CardCriteria c;
  // An answer "N" builds the window again over the same fields, with what was typed; "D" leaves by
  // the break. Esc from the form, or from the question, returns false.
  for (;;) {
    auto w = ui::newGetWindow(*tk, "", 4, 6, 18, 74, std::string("EXTRAGERE"), Value(), items);
    const Value accepted = tk->popupWindow(w);
    if (!accepted.isLogical() || !accepted.logical()) return false;
    std::string answer;
    if (!tk->mesQry(kConfirm, "DN", answer)) return false;
    if (answer != "D") continue;
    // A value that is no longer a date falls back to the proposed one.
    c.start = vStart->isDate() ? vStart->date() : start;
    c.end = vEnd->isDate() ? vEnd->date() : end;
    // For the working month the computed dates are taken, whatever the bound values hold.
    if (how == 1) {
      c.start = start;
      c.end = end;
    }
    // The padding goes, since these are prefixes to select by and an empty one selects everything.
    c.account = trimBlanks(vAccount->str());
    c.warehouse = trimBlanks(vGest->str());
    c.group = trimBlanks(vGroup->str());
    c.grouping.account = vByAccount->str() != "N";
    c.grouping.warehouse = vByGest->str() != "N";
    c.grouping.group = vByGroup->str() != "N";
    const std::string item = vItem->str();
    // Anything but "P" or "L", the empty text included, becomes the blank that stands for cards by
    // item alone.
    c.grouping.item = item == "P" || item == "L" ? item[0] : ' ';
    break;
  }
  tk->mesHlp(msg::kWait);
  const Extraction x = extractByAccount(rt, c, ui::escapePoll(*tk));
  tk->showFrontLine();  // the window in front says what it takes
  // A failure without a text is not announced; the false returned is the sole sign of it.
  if (!x.done && !x.error.empty()) sayError(rt, x.error);
  showLog(*tk, x);
  return x.done;
}

// Asks twice, first for the grouping and then for the lots, and runs extractByLot over the record
// numbers chosen. False when either window is abandoned or the extraction fails.
bool lotfIncByLot(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk || !openCards(rt)) return false;
  // The grouping: the entries the table's fields allow; the second first.
  table::Table* cards = area(rt, "lotf");
  // Without the field GRUPA in the cards, the groupings that need it are not offered.
  const bool withGroup = cards && cards->fieldPos(col::GRUPA) != 0;
  std::vector<LotCardCode> codes;
  for (const LotCardCode& c : lotCardCodes())
    if (withGroup || !c.needsGroupField) codes.push_back(c);
  // Rows count from 1 and the vector from 0. The column keeps its own copy of `codes`, in the same
  // order as the one the chosen row is looked up in below; a row outside the list shows as empty.
  std::vector<ui::LColumn> cols{ui::newLColumn(Value::num(30), [codes](int n) {
    return Value::chr(n >= 1 && n <= static_cast<int>(codes.size())
                          ? padRight(codes[static_cast<std::size_t>(n - 1)].label, 30)
                          : std::string());
  })};
  // Every entry in view, the second chosen on the second row.
  const int rows = static_cast<int>(codes.size());
  // The height follows the entries, so none has to be scrolled to: nine of them make a window from
  // row 5 to row 17.
  ui::WindowRef w =
      ui::newListWindow(*tk, "", 5, 20, 5 + rows + 3, std::string("CRITERII DE GRUPARE"),
                        Value::chr("POPUP"), std::move(cols), rows, 2, 2);
  const Value chosen = tk->popupWindow(w);
  const std::optional<int> row = ui::listChoice(*w);
  // The row is checked against the list before it is used as an index.
  if (!chosen.isLogical() || !chosen.logical() || !row || *row < 1 || *row > rows) return false;
  const std::string code = codes[static_cast<std::size_t>(*row - 1)].code;
  std::vector<std::string> opened;
  if (!openTables(rt, {"lotm", "tran"}, &opened)) return false;
  // A "C" as the second character of the code means cards per account, so the browse shows the
  // account; a code such as "G L" shows the group.
  std::optional<std::vector<std::uint32_t>> lots = chooseLots(rt, *tk, code[1] == 'C');
  if (!lots) {
    closeTables(rt, opened);
    return false;
  }
  const Extraction x = extractByLot(rt, code, *lots, ui::escapePoll(*tk));
  // The tables are closed before a possible error message waits for the user.
  closeTables(rt, opened);
  if (!x.done && !x.error.empty()) sayError(rt, x.error);
  return x.done;
}

// First asks costingRefusal whether the cards can be costed, which also fills in their period,
// then asks for confirmation and runs costMonthly. True when the costing was done.
bool lotfCmpl(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return false;
  CardPeriod p;
  const CostingStop stop = costingRefusal(rt, &p);
  // This refusal needs several lines to say how to extract again, so it gets a window; the others
  // fit in one message.
  if (stop == CostingStop::Grouped) {
    warnWindow(*tk, {"", kGroupedBy, kGroupingHead, kItemGrouping});
    return false;
  }
  if (stop != CostingStop::None) {
    sayError(rt, costingRefusalText(stop));
    return false;
  }
  // The final 2 puts the cursor on " Nu ", so a plain Enter does not start the costing; Left has
  // to be pressed first.
  auto w = ui::newOptions(
      *tk, "", std::nullopt, std::nullopt, std::string("Calcul iesiri"), Value::chr("POPUP"),
      {"", "C.M.P.lunar se aplica pentru:", "-fisele extrase,",
       "-pentru loturile de iesire din luna: " + periodText(p.start, p.end), "", "Executati ?"},
      {" Da ", " Nu "}, 2);
  const Value v = tk->popupWindow(w);
  if (!v.isLogical() || !v.logical() || ui::optionsChoice(*w) != 1) return false;
  tk->mesHlp(msg::kWait);
  const Costing c = costMonthly(rt, p);
  tk->showFrontLine();
  if (!c.error.empty()) sayError(rt, c.error);
  // The log comes after the error text, and is offered even when the costing failed, if it asks to
  // be shown.
  showLog(*tk, c.extraction);
  return c.done;
}

// Needs lotf open and standing on a row; returns false at its end, as over an empty table.
bool lotfView(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* t = area(rt, "lotf");
  if (!tk || !t || t->eof()) return false;
  // Reads everything from the current row at each call, so the same function serves after a move
  // to the next or previous row.
  auto view = [&] {
    const std::string stamp = text(*t, col::EXTRASLA);
    std::string when;
    // The stamp holds the date in its first 8 characters, the time in the next 8 and the
    // workstation in the rest. A shorter stamp leaves the time of extraction blank.
    if (stamp.size() >= 16)
      when = stamp.substr(0, 4) + "/" + stamp.substr(4, 2) + "/" + stamp.substr(6, 2) + " " +
             stamp.substr(8, 8);
    const double ci = num(*t, col::CANTI), ce = num(*t, col::CANTE), pu = num(*t, col::PUSTOC);
    // Cards without value fields get quantity times price instead: 3.000 at 10.00 shows 30.00.
    const double vi = has(*t, col::VALI) ? num(*t, col::VALI) : roundDecimal(ci * pu, 2);
    const double ve = has(*t, col::VALE) ? num(*t, col::VALE) : roundDecimal(ce * pu, 2);
    // The widths 10, 14, 14 and 16 repeat those of the heading line; change them together. The
    // price is the row's own on all three lines, while the balance's value is entries less exits:
    // a total of 6.000 in for 60.00 and 1.500 out for 15.00 leaves 4.500 and 45.00.
    auto line = [&](const char* what, double q, double v) {
      return padRight(what, 10) + formatNumber(q, 14, 3) + formatNumber(pu, 14, 2) +
             formatNumber(v, 16, 2);
    };
    const Date d = date(*t, col::DATADOC);
    std::vector<std::string> lines = {
        "Extras la:       " + when,
        "Statia de lucru: " + (stamp.size() > 16 ? stamp.substr(16) : std::string()),
        "Numar receptie:  " + text(*t, col::NRTRAN),
        "Cod articol:     " + text(*t, col::CODMAT),
        "Cont :           " + text(*t, col::CONT),
        "Gestiune :       " + text(*t, col::GEST),
        "Grupa :          " + text(*t, col::GRUPA),
        "DOCUMENT: Tip: " + text(*t, col::CODDOC) + " Numar: " + text(*t, col::NRDOC) +
            " Data: " + (d.empty() ? std::string() : dtoc(d)),
        "",
        std::string(10, ' ') + padLeft("Cantitate", 14) + padLeft("Pret contab.", 14) +
            padLeft("Valoare", 16),
        line("INTRAT:", ci, vi),
        line("IESIT:", ce, ve),
        line("SOLD:", roundDecimal(ci - ce, 3), roundDecimal(vi - ve, 2))};
    return entity::RowView{"MISCARE", std::move(lines)};
  };
  return entity::stepRowView(*tk, *t, view, "PgDn       - Miscarea urmatoare",
                             "PgUp       - Miscarea anterioara");
}

void leaveCards(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* t = area(rt, "lotf");
  if (!tk || !t) return;
  std::string answer;
  // Esc counts as "N": the cards are emptied on a plain "D" and kept otherwise.
  if (!tk->mesQry(kEmptyQuestion, "DN", answer) || answer != "D") return;
  // Named so that it lives until the function returns: the emptying below has to happen while the
  // log pair is open.
  LogPair pair(rt, t, "lotf", "Fise de magazie", 'O', kEmptyLog);
  (void)emptyCards(rt);
}

}  // namespace qv::stock
