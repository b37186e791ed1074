// The lots of a receipt: window and record operations. See lot_window.h.
//
// Layer: stock.
#include "stock/lot_window.h"

#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/register_records.h"
#include "entity/record_window_kit.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/optools/row_popup.h"
#include "stock/lot_buffer.h"
#include "stock/lot_form.h"
#include "stock/receipt_data.h"
#include "stock/receipt_records.h"
#include "stock/texts.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::stock {
namespace {

// Lets the user view, edit, add and delete the lots of one receipt, from the keys of a browse or
// by direct call. Each operation opens its own scope, passes the access check and reads the
// receipt tran stands on. Apart from delete all, it then fills the lot buffer, shows the lot form
// over it and, unless it is a view, hands the result to a save. The current records of tran and
// lotm and the buffer variables are the shared state, so the buffer must be filled before the form
// opens. The receipt counter read by the form goes to the saves, except for an edit from a lot
// browse.
constexpr char kSaveQuestion[] = "Salvati ? [D/N] : ";

// One operation's run: X_OPER and the lot buffer private, lotm selected.
struct LotOperation : entity::RowOperationFrame {
  LotOperation(Runtime& rt, char op)
      : RowOperationFrame(rt, "LOTM_OP", op, "lotm", [&rt] { declareLotBuffer(rt); }) {}
};

// The counter of the receipt as its form read it.
double formCounter(Runtime& rt, const LotReceipt& r) {
  // Without a numeric TRAN_NB_UPD the receipt's own counter is returned; receiptUnchanged then
  // compares that counter with itself and passes for any receipt found.
  const Value v = rt.getVar("TRAN_NB_UPD");
  return v.isNum() ? v.num() : r.counter;
}

// The receipt still as its form read it.
bool receiptUnchanged(Runtime& rt, const LotReceipt& r) {
  // If the form read counter 5 and the record now holds 6, the receipt was saved in between and
  // the operation is refused.
  return r.found && r.counter == formCounter(rt, r);
}

using entity::FormScope;

// Null stands for both a closed lotm and one past its end, so callers need a single test. A
// deleted record is still returned; lotView tests for that itself.
table::Table* lots(Runtime& rt) {
  table::Table* t = area(rt, "lotm");
  return t && !t->eof() ? t : nullptr;
}

// ---- the window ------------------------------------------------------------------------

using entity::RowOffer;

// Which operations the window offers: an edited receipt not open any more
// keeps its lots editable.
RowOffer offerOf(Runtime& rt) {
  return entity::rowOffer(rt, lotReceipt(rt).open(), true);
}

// A field missing from the table gives an empty value, so the column stays blank.
Value columnValue(table::Table* t, const char* field) {
  const int pos = t->fieldPos(field);
  return pos ? t->get(pos) : Value();
}

}  // namespace

void viewLotItem(Runtime& rt) {
  ui::Toolkit& tk = *ui::uiOf(rt);
  table::Table* t = lots(rt);
  table::Table* items = area(rt, "nomm");
  bool found = false;
  if (t && items) {
    (void)items->setOrder(1);
    // The seek leaves nomm on the item, which OP_NOMM then opens for viewing. A missing lot, a
    // missing or deleted item and a failed call all end in the same beep.
    found = items->seek(Value::chr(text(*t, col::CODMAT)), table::SeekMode::Exact).ok() &&
            items->found() && !items->deleted();
  }
  if (!found || !callByName(rt, "OP_NOMM", {Value::chr("V")})) tk.beepErr();
}

void followLotReceipt(Runtime& rt) {
  table::Table* t = lots(rt);
  table::Table* tran = area(rt, "tran");
  if (!tran) return;
  const std::string number = t ? text(*t, col::NRTRAN) : std::string();
  // When tran already stands on the lot's receipt nothing moves, which spares a seek for each lot
  // paged to within one receipt.
  if (!tran->eof() && !tran->deleted() && text(*tran, col::NRTRAN) == number) return;
  // The seek needs order 1, so the caller's order is kept here and put back before tran is
  // positioned.
  const int order = tran->order();
  (void)tran->setOrder(1);
  const bool found = !number.empty() &&
                     tran->seek(Value::chr(number), table::SeekMode::Exact).ok() && tran->found();
  // The record number is taken while the seek's position still holds. With 0, going to the bottom
  // and skipping one leaves tran past its end, where lotView finds no receipt and refuses.
  const std::uint32_t at = found ? tran->recNo() : 0;
  (void)tran->setOrder(order);
  if (at) {
    (void)tran->goTo(at);
  } else {
    (void)tran->goBottom();
    (void)tran->skip(1);
  }
}

// Returns null when lotm or nomm can't be opened; the caller must test for it.
ui::WindowRef lotWindow(Runtime& rt, int firstRow) {
  ui::Toolkit& tk = *ui::uiOf(rt);
  if (!openTables(rt, {"lotm", "nomm"})) return nullptr;
  table::Table& t = *area(rt, "lotm");
  const LotReceipt r = lotReceipt(rt);
  table::Table* tp = &t;
  std::vector<ui::FColumn> cols;
  // The receipt's lots: a hidden column holding the index range of order 4.
  ui::FColumn scope = ui::fieldColumn(t, "Nr.rec", col::NRTRAN, ui::MatchFn(), 4, "N");
  // A prefix test: the index value may be longer than the filter, as long as it begins with it.
  scope.match = [](const Value& v, const std::string& f) {
    return v.isText() && v.str().compare(0, f.size(), f) == 0;
  };
  // Padding to 6 keeps numbers apart that begin alike: "12" becomes "12    ", which does not match
  // "123   ".
  scope.filter = padRight(r.number, 6);
  cols.push_back(scope);
  cols.push_back(ui::fieldColumn(t, "Gest", col::GEST));
  cols.push_back(ui::fieldColumn(t, "  Cod articol  ", col::CODMAT));
  // The price and quantity columns read through a copied table pointer each time they are drawn,
  // so lotm must stay open as long as the window lives.
  cols.push_back(ui::newFColumn(
      "   Intrat   ", [tp] { return columnValue(tp, col::STOCI); }, "99999999.999"));
  cols.push_back(ui::newFColumn(
      " Pret cump. ", [tp] { return columnValue(tp, col::PACH); }, "999999999.99"));
  cols.push_back(ui::newFColumn(
      "Pret contab.", [tp] { return columnValue(tp, col::PCONT); }, "999999999.99"));
  cols.push_back(ui::newFColumn(
      "Pret livrare", [tp] { return columnValue(tp, col::PLIV); }, "999999999.99"));
  auto w = entity::rowsWindow(tk, firstRow, "Loturi", std::move(cols), t, 2,
                              "Tab        - Salt la antet", "Shift Tab  - Salt la text liber");
  // The key handlers are stored on the window itself, so they hold its plain address and not a
  // WindowRef to their own owner.
  ui::Window* bw = w.get();

  // An operation on the window's lot; the window then stands on the lot
  // reached.
  auto operation = [&rt, bw](char op) {
    // The flag is true for V, E and D, which work on the lot under the cursor. Add and delete all
    // need no current lot, so they can also start from an empty window.
    return entity::rowOperation(
        rt, bw, "lotm", op != 'A' && op != 'd',
        [&rt] { return padRight(lotReceipt(rt).number, 6); },
        [&rt, bw, op]() -> std::uint32_t {
          // Case matters here: 'D' deletes the current lot, 'd' all lots of the receipt.
          if (op == 'V')
            (void)lotView(rt, bw);
          else if (op == 'E')
            (void)lotEdit(rt);
          else if (op == 'D')
            (void)lotDelete(rt);
          else if (op == 'd')
            (void)lotDeleteAll(rt);
          else
            return lotAdd(rt);
          // Add alone returns a record number, that of the last lot saved; 0 reports no new lot to
          // stand on.
          return 0;
        });
  };
  const RowOffer offer = offerOf(rt);
  tk.setFuncKey(bw, ui::Key{key::alt('V'), "Alt V      - Vizualizare rind", operation('V')});
  // Keys are added from the least to the most permissive offer, and each return stops at what the
  // receipt allows. A new key must go below the return that matches its right.
  if (offer == RowOffer::View) return w;
  tk.setFuncKey(bw, ui::Key{key::alt('M'), "Alt M      - Modificare rind", operation('E')});
  if (offer == RowOffer::ViewEdit) return w;
  tk.setFuncKey(bw, ui::Key{key::alt('A'), "Alt A      - Adaugare rind", operation('A')});
  tk.setFuncKey(bw, ui::Key{'A', "", operation('A')});
  tk.setFuncKey(bw, ui::Key{key::alt('S'), "Alt S      - Stergere rind", operation('D')});
  tk.setFuncKey(bw, ui::Key{key::F10, "F10        - Meniu de operatii",
                            [&rt, operation](ui::Toolkit& k, const ui::KeyCall& call) {
                              scripts::RowPopup m(rt, "lotm", k, call);
                              m.operation("Vizualizare", operation('V'), true);
                              m.operation("Modificare", operation('E'), true);
                              m.operation("Adaugare", operation('A'), false);
                              m.operation("Stergere", operation('D'), true);
                              m.operation("Stergere toate", operation('d'), true);
                              // The item's view joins the menu only when at least one operation
                              // was accepted, so it never makes up a menu alone.
                              if (!m.empty())
                                m.entry("Vizualizare articol", [&rt] { viewLotItem(rt); });
                              (void)m.show("Loturi");
                              return Value();
                            }});
  return w;
}

bool lotView(Runtime& rt, ui::Window* browse) {
  LotOperation scope(rt, 'V');
  if (!x_AccesTest(rt, "V")) return false;
  ui::Toolkit& tk = *ui::uiOf(rt);
  table::Table* t = lots(rt);
  for (;;) {
    // Read anew on each pass, because followLotReceipt may have moved tran to another receipt
    // after paging.
    const LotReceipt r = lotReceipt(rt);
    if (!t || t->deleted() || !r.found) {
      sayError(rt, msg::kViewNotAllowed);
      return false;
    }
    lotRead(rt, r);
    int key = 0;
    {
      // The inner block ends the form's scope before pageBrowse moves the browse beneath it.
      FormScope form(tk, lotForm(rt, r, {'V'}));
      tk.mesHlp(browse ? entity::kPagingHelp : ui::text::kAnyKey);
      key = tk.inkey(0);
    }
    const std::uint32_t now = entity::pageBrowse(tk, browse, key);
    // 0 means the key did not page to another lot, which ends the view normally.
    if (!now) return true;
    (void)t->goTo(now);
    followLotReceipt(rt);
  }
}

bool lotEdit(Runtime& rt, bool fromBrowse) {
  LotOperation scope(rt, 'E');
  if (!x_AccesTest(rt, "E")) return false;
  table::Table* t = lots(rt);
  const LotReceipt r = lotReceipt(rt);
  if (!t) return false;
  // An edit from a lot browse has no receipt form behind it, so there is no counter to compare;
  // the save below then gets nullopt in its place.
  if (!fromBrowse && !receiptUnchanged(rt, r)) {
    sayError(rt, msg::kEditNotAllowed);
    return false;
  }
  lotRead(rt, r);
  ui::Toolkit& tk = *ui::uiOf(rt);
  FormScope form(tk, lotForm(rt, r, {'E', fromBrowse}));
  if (!readLotForm(rt, *form.w) || !entity::askYes(tk, kSaveQuestion)) return false;
  // Success is taken from this flag, not from editLot's return value; it stays false unless the
  // save sets it.
  bool saved = false;
  // The lot's own counter travels beside the receipt's, so the save receives one for each record;
  // a value that is no number goes as 0.
  const Value counter = rt.getVar("LOTM_NB_UPD");
  (void)editLot(rt, fromBrowse ? std::nullopt : std::optional<double>(formCounter(rt, r)),
                counter.isNum() ? counter.num() : 0, lotFields(rt), &saved);
  return saved;
}

std::uint32_t lotAdd(Runtime& rt) {
  LotOperation scope(rt, 'A');
  if (!x_AccesTest(rt, "A")) return 0;
  ui::Toolkit& tk = *ui::uiOf(rt);
  table::Table* t = area(rt, "lotm");
  if (!t) return 0;
  std::uint32_t added = 0;
  for (;;) {
    const LotReceipt r = lotReceipt(rt);
    // Tested before every lot, not just the first, since the loop can stay open for long between
    // two saves.
    if (!receiptUnchanged(rt, r)) {
      sayError(rt, msg::kAddNotAllowed);
      break;
    }
    lotInit(rt, r);
    FormScope form(tk, lotForm(rt, r, {'A'}));
    if (!readLotForm(rt, *form.w) || !entity::askYes(tk, kSaveQuestion)) break;
    bool ok = false;
    (void)appendLot(rt, formCounter(rt, r), lotFields(rt), &ok);
    // A refused save keeps the earlier result. tran then goes back to the receipt, so that the
    // next pass reads the same one wherever the save left it.
    if (ok) added = t->recNo();
    (void)area(rt, "tran")->goTo(r.record);
  }
  // Puts lotm on the last lot saved, even when a later form was cancelled.
  if (added) (void)t->goTo(added);
  return added;
}

bool lotDelete(Runtime& rt) {
  LotOperation scope(rt, 'D');
  if (!x_AccesTest(rt, "D")) return false;
  table::Table* t = lots(rt);
  const LotReceipt r = lotReceipt(rt);
  if (!t) return false;
  if (!receiptUnchanged(rt, r)) {
    sayError(rt, msg::kDeleteNotAllowed);
    return false;
  }
  // Fills the buffer the form displays, so the user sees the lot before answering the delete
  // question.
  lotRead(rt, r);
  ui::Toolkit& tk = *ui::uiOf(rt);
  FormScope form(tk, lotForm(rt, r, {'D'}));
  if (!entity::askYes(tk, msg::kDeleteQuestion)) return false;
  bool deleted = false;
  const Value counter = rt.getVar("LOTM_NB_UPD");
  (void)deleteLot(rt, formCounter(rt, r), counter.isNum() ? counter.num() : 0, &deleted);
  return deleted;
}

int lotDeleteAll(Runtime& rt) {
  LotOperation scope(rt, 'D');
  if (!x_AccesTest(rt, "D")) return 0;
  const LotReceipt r = lotReceipt(rt);
  if (!r.found) return 0;
  ui::Toolkit& tk = *ui::uiOf(rt);
  ui::WindowRef q = ui::newOptions(
      tk, "OE", std::nullopt, std::nullopt, "Stergere toate", Value::chr("ERROR"),
      {"Stergeti toate randurile documentului de intrare ?"}, {" Stergere toate ", " Abandon "}, 2);
  const Value chosen = tk.popupWindow(q);
  // Deletion needs a confirmed popup and its first choice; leaving the popup or choosing " Abandon
  // " returns 0 with nothing touched.
  if (!chosen.isLogical() || !chosen.logical() || ui::optionsChoice(*q) != 1) return 0;
  int count = 0;
  (void)deleteAllLots(rt, formCounter(rt, r), &count);
  return count;
}

}  // namespace qv::stock
