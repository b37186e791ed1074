// The windows of an outgoing document as one multi-window. See
// invoice_panes.h.
//
// Layer: invoicing.
#include "invoicing/invoice_panes.h"

#include <algorithm>
#include <memory>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/shutdown.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "entity/text_pane.h"
#include "invoicing/invoice_form.h"
#include "invoicing/invoice_form_keys.h"
#include "invoicing/invoice_header.h"
#include "invoicing/invoice_records.h"
#include "invoicing/invoice_rules.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::invoicing {
namespace {

// The rows window's least height: title, headings, filter row, frame and
// three rows.
constexpr int kRowRows = 11;
constexpr char kNoTextField[] = "Eroare de structura in fisierul fac";

using Dialog = entity::PaneDialog;
using entity::lockField;

// FAC_RECOP: the buffer saved; the add's first save makes the dialog an
// edit of the new document.
entity::Outcome save(Dialog& d, ui::Window* form) {
  const entity::Result r = saveHeader(d.rt, d.def);
  entity::tell(d.rt, r);
  if (!r.ok()) return r.outcome;
  table::Table* t = rundata::area(d.rt, "fac");
  d.out.saved = true;
  d.out.record = t ? t->recNo() : 0;
  if (d.op == 'A') {
    d.op = 'E';
    if (form) {
      lockField(*form, "FAC_NRFAC");
      const Value vat = d.rt.getVar("FAC_FACTVA");
      if (vat.isLogical() && vat.logical()) {
        lockField(*form, "FAC_INTRS");
        lockField(*form, "FAC_NRRS");
      }
      lockField(*form, "FAC_NRSEC");
    }
  }
  return entity::Outcome::Saved;
}

ui::WindowRef headerPane(const std::shared_ptr<Dialog>& d) {
  Runtime& rt = d->rt;
  entity::HeaderSteps steps;
  steps.install = [&rt](ui::Window& form) { installFormKeys(rt, form); };
  steps.enter = [&rt](ui::Window& form) { setNumbersForm(rt, &form); };
  steps.leave = [&rt] { setNumbersForm(rt, nullptr); };
  steps.beforeSave = [&rt] { partnerClassWarning(rt); };
  steps.save = [d](ui::Window& form) { return save(*d, &form); };
  return entity::headerPane(d, std::move(steps));
}

// The free text's window: its keys, F10 the partner's card, `save` the
// header saved with the new text.
ui::WindowRef freeText(Runtime& rt, int top, int rows, bool editable,
                       std::function<entity::Outcome()> save) {
  // The text variable, its width, editable, the Tab, Shift Tab and F10 helps,
  // F10, the save.
  return entity::textPane(
      rt, top, rows,
      {"FAC_TXTLIB", textWidth(rt), editable, "Tab        - Salt la rinduri de factura",
       "Shift Tab  - Salt la antet factura", "F10        - Vizualizare client",
       [&rt] { (void)viewPartner(rt); }, std::move(save)});
}

// Its height below row `top`: the smaller of 6 and a third of the rows left
// (those the rows window needs kept), at least 3.
int freeTextRows(Runtime& rt, int top, int keep) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  const int left = (tk ? tk->maxRow() : 24) - top - keep;
  return std::clamp(std::min(6, left / 3 > 0 ? left / 3 : left), 3, 6);
}

bool textEditable(Runtime& rt, char op) {
  return op == 'A' || !hasLetter(bufferText(rt, col::STARE), 'V');
}

// The rows window below the others; a new document's first entry adds a row.
ui::WindowRef rowsPane(Runtime& rt, int top) {
  return entity::rowsPane(rt, "FACR_WFILE", top, kRowRows, [&rt](ui::Toolkit& k, ui::Window&) {
    const Value adding = rt.getVar("FAC_ADDRIND");
    if (adding.isLogical() && adding.logical() && !trimBlanks(bufferText(rt, col::NRFAC)).empty()) {
      k.term().stuff('A');
      rt.setVar("FAC_ADDRIND", Value::logical(false));
    }
  });
}

}  // namespace

bool viewPartner(Runtime& rt) {
  const std::string kind = trimBlanks(bufferText(rt, col::TIPBENEF));
  const char* alias = kind == "F" ? "firm" : kind == "P" ? "per" : nullptr;
  bool shown = false;
  if (alias) {
    entity::TableScope scope(rt, alias, 1);
    table::Table* t = scope.table();
    if (t && t->seek(Value::chr(bufferText(rt, col::CODBENEF)), table::SeekMode::Exact).ok() &&
        t->found() && !t->deleted()) {
      // The firm's card checks its status (F3) at the document's date.
      Runtime::Frame frame(rt, "FAC_CUMP");
      if (kind == "F") {
        rt.declarePrivate("HCIF_CIF", Value::chr(""));
        rt.declarePrivate("HCIF_DATA", rt.getVar("FAC_DATAFAC"));
      }
      shown = callByName(rt, std::string("OP_") + upperAscii(alias), {Value::chr("V")}).has_value();
    }
  }
  if (!shown)
    if (ui::Toolkit* tk = entity::toolkitOf(rt)) tk->beepErr();
  return shown;
}

bool freeTextShown(Runtime& rt, char op) {
  if (hasLetter(bufferText(rt, "FL"), 'x')) return true;
  return op != 'A' && !trimBlanks(bufferText(rt, col::TXTLIB)).empty();
}

int textWidth(Runtime& rt) {
  return entity::freeTextWidth(rt, "fac", col::TXTLIB, kNoTextField);
}

ui::WindowRef freeTextWindow(Runtime& rt, int top) {
  if (!entity::toolkitOf(rt)) return nullptr;
  const Value op = rt.getVar("X_OPER");
  const char o = op.isText() && !op.str().empty() ? op.str()[0] : 'V';
  const bool editable = (o == 'A' || o == 'E') && textEditable(rt, o);
  return freeText(rt, top, freeTextRows(rt, top, 0), editable, [&rt] {
    const std::optional<Value> saved = callByName(rt, "X_NEWRUNMEMO");
    return saved && saved->isLogical() && saved->logical() ? entity::Outcome::Saved
                                                           : entity::Outcome::Refused;
  });
}

InvoicePanes runInvoicePanes(Runtime& rt, const entity::EntityDef& def, char op) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return {};
  auto d = std::make_shared<Dialog>(Dialog{rt, def, op, {}});
  std::vector<ui::WindowRef> panes{headerPane(d)};
  ui::Window& header = *panes.front();
  const bool text = freeTextShown(rt, op);
  const bool rows = rt.registry().find("FACR_WFILE") != nullptr;
  // The header as high as the text and the rows below it need.
  const int below = (rows ? kRowRows : 0) + (text ? 4 : 0);
  if (const int over = header.bottom + below - (tk->maxRow() - 1); over > 0) {
    entity::shiftUp(header, std::min(over, header.top - 1));
  }
  int next = header.bottom + 1;
  if (text) {
    panes.push_back(freeText(rt, next, freeTextRows(rt, next, rows ? kRowRows : 0),
                             textEditable(rt, op), [d] { return save(*d, nullptr); }));
    next = panes.back()->bottom + 1;
  }
  if (ui::WindowRef r = rowsPane(rt, next)) panes.push_back(r);
  (void)tk->multiWindow(panes);
  return d->out;
}

}  // namespace qv::invoicing
