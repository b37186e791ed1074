// The window "TRANSFER LOT". See lot_transfer_window.h.
//
// Layer: stock.
#include "stock/lot_transfer_window.h"

#include <memory>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/lot_texts.h"
#include "stock/lot_transfer.h"
#include "stock/receipt_data.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::stock {
namespace {

// Twelve characters with three decimals, right-aligned: 6 becomes seven blanks and "6.000", so the
// figures of both lots line up.
std::string qtyText(double v) {
  return formatNumber(v, 12, 3);
}

// A field of the row a table is positioned on by its key (order 1), "".
std::string fieldOf(Runtime& rt, const char* alias, const std::string& key, const char* field) {
  // A table that isn't open, a key not found and an unknown field all give "", so the window still
  // opens with that text blank.
  table::Table* t = area(rt, alias);
  if (!t) return "";
  // The order is put back at the end but the record position is not: after a hit the table stays
  // on the row found.
  const int order = t->order();
  (void)t->setOrder(1);
  std::string v;
  if (t->seek(Value::chr(key), table::SeekMode::Exact).ok() && t->found()) {
    const int p = t->fieldPos(field);
    // Dates go through dtoc to become text; other fields are taken as stored, padding included.
    if (p) v = t->get(p).isDate() ? dtoc(t->get(p).date()) : t->get(p).str();
  }
  (void)t->setOrder(order);
  return v;
}

// X_ACCESTEST runs with lotm as the current area, and the caller's area is selected again
// afterwards. Only a logical false refuses; no answer, or one that isn't logical, lets the
// transfer go on.
bool allowed(Runtime& rt) {
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  areas.select(areas.areaOf("lotm"));
  std::optional<Value> ok = callByName(rt, "X_ACCESTEST", {Value::chr("A")});
  areas.select(caller);
  return !ok || !ok->isLogical() || ok->logical();
}

}  // namespace

// lotm is not in the list: lotmTransf needs it open beforehand. facr is added only where the
// catalogue has it.
bool openTransferTables(Runtime& rt, std::vector<std::string>* opened) {
  std::vector<std::string> tables = {"tran", "gest", "nomm"};
  if (catalogued(rt, "facr")) tables.push_back("facr");
  return openTables(rt, tables, opened);
}

bool lotmTransf(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* lots = area(rt, "lotm");
  if (!tk || !lots) return false;
  // 1. The access check of an add; a refusal ends silently.
  if (!allowed(rt)) return false;
  // The filter and its text are copied before clearFilter, as Restore needs both to set it again.
  std::function<bool()> filter = lots->filter();
  const std::string filterText = lots->filterText();
  lots->clearFilter();
  std::vector<std::string> opened;
  // Runs on every way out from here, exceptions included. `opened` is a reference because the
  // names are added after this object is built.
  struct Restore {
    Runtime& rt;
    table::Table* lots;
    std::function<bool()> filter;
    std::string text;
    std::vector<std::string>& opened;
    ~Restore() {
      if (filter) lots->setFilter(filter, text);
      closeTables(rt, opened);
    }
  } restore{rt, lots, filter, filterText, opened};
  if (!openTransferTables(rt, &opened)) return false;
  std::optional<LotTransfer> t = LotTransfer::fromCurrent(rt);
  if (!t) return false;
  // A reference into t, which must therefore stay in place until the window closes.
  const SourceLot& src = t->source();
  auto vTarget = std::make_shared<Value>(Value::chr("    "));
  auto vQty = std::make_shared<Value>(Value::num(0, 12, 3));
  auto label = [](int row, int col, std::function<std::string()> f) {
    auto s = std::make_shared<ui::SayItem>();
    s->row = row;
    s->col = col;
    s->text = [f] { return Value::chr(f()); };
    return s;
  };
  // Both labels ask t at each display. With 6 in the source, 4 in the target and a quantity of 2,
  // they show 4.000 and 6.000.
  auto sourceIn = label(5, 24, [&] { return "      Intrari:" + qtyText(t->sourceInAfter()); });
  auto targetIn = label(7, 24, [&] { return "      Intrari:" + qtyText(t->targetInAfter()); });
  auto gTarget = ui::newGet("GESTLA", ui::bindValue(vTarget), 7, 18, "@!");
  auto gQty = ui::newGet("CANTTR", ui::bindValue(vQty), 9, 18, "99999999.999");
  // Both labels depend on both fields, since a new warehouse or quantity can change either figure.
  for (const auto& s : {sourceIn, targetIn})
    for (const ui::GetRef& g : {gTarget, gQty})
      g->cargo.dependents.push_back([s] { return ui::Dependent{s, nullptr}; });
  bool targetOk = false, qtyOk = false;
  gTarget->postValidate = [&](ui::Get& g, bool) {
    const std::string why = t->chooseTarget(g.bufferValue().str());
    targetOk = why.empty();
    // An accepted warehouse voids the quantity accepted before it: the field returns to 0 and must
    // be validated again against the new target.
    if (targetOk) {
      qtyOk = false;
      gQty->varPut(Value::num(0, 12, 3));
      gQty->display(tk->term());
    }
    return ui::hValid(targetOk, why);
  };
  gQty->postValidate = [&](ui::Get& g, bool) {
    const std::string why = t->chooseQuantity(g.bufferValue().num());
    qtyOk = why.empty();
    return ui::hValid(qtyOk, why);
  };
  const std::string item = fieldOf(rt, "nomm", src.codmat, col::DENUM);
  const std::string unit = fieldOf(rt, "nomm", src.codmat, col::UM);
  const std::string day = fieldOf(rt, "tran", src.nrtran, col::DATAINT);
  // The closing condition reads the flags set by the two validations, so the window can't be
  // accepted with either one missing.
  auto w = ui::newGetWindow(
      *tk, "", 5, 4, 19, 75, std::string("TRANSFER LOT"), Value(),
      {ui::sayItem(1, 1, "Articol: " + src.codmat + " " + item), ui::sayItem(2, 1, "UM: " + unit),
       ui::sayItem(3, 1, "Nr.recep.: " + src.nrtran + " din " + day),
       ui::sayItem(5, 1, "DE LA Gestiunea: " + src.gest), sourceIn,
       ui::sayItem(6, 24, "       Iesiri:" + qtyText(src.out) + "  Stoc:" + qtyText(src.stock())),
       ui::sayItem(7, 1, "LA    Gestiunea:"), gTarget, targetIn,
       ui::sayItem(9, 1, "SE TRANSFERA :"), gQty},
      1, [&](ui::Toolkit&, ui::Window&) { return targetOk && qtyOk; });
  Value accepted = tk->popupWindow(w);
  if (!accepted.isLogical() || !accepted.logical() || !targetOk || !qtyOk) return false;
  // 4. The question, then the save.
  std::string answer;
  if (!tk->mesQry(lotmsg::kSaveQuestion, "DN", answer) || answer != "D") return false;
  // The filter is still off during the save; Restore sets it again once the result is known.
  return t->save();
}

}  // namespace qv::stock
