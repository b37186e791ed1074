// The windows of a receipt as one multi-window. See receipt_panes.h.
//
// Layer: stock.
#include "stock/receipt_panes.h"

#include <algorithm>
#include <memory>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/shutdown.h"
#include "entity/record/record_protocol.h"
#include "entity/record/table_scope.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "entity/text_pane.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "stock/receipt_checks.h"
#include "stock/receipt_data.h"
#include "stock/receipt_form.h"
#include "stock/receipt_letters.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::stock {
namespace {

using entity::FormMode;

// The lot window's rows at the least: its title, headings, filter row and
// frame take eight, three lots show (it covers the bottom of the header on a
// small screen; the pane entered comes to the front).
constexpr int kLotRows = 11;
// Below a free text on a small screen: one lot.
constexpr int kLotRowsBelowText = 9;
constexpr char kNoTextField[] = "Eroare de structura in fisierul tran";

using Dialog = entity::PaneDialog;

// The warnings of a form left, 5 seconds each.
void leaveWarnings(Runtime& rt) {
  const std::string flags = tranText(rt, "FL");
  LeaveFacts f{tranDate(rt, col::DATAINT), tranDate(rt, col::DATADOC), tranDate(rt, col::DATACHEL),
               flags.find('H') != std::string::npos};
  Value vat = rt.getVar("TRAN_TVA");
  f.unregisteredWithVat = vat.isNum() && vat.num() != 0 && supplierUnregistered(rt);
  // The letters of the parts the form shows.
  for (int i = 0; i < 3; ++i) {
    if ((i == 1 && (flags.empty() || flags[0] != 'I')) ||
        (i == 2 && flags.find('H') == std::string::npos))
      continue;
    std::string w = notRecommended(rt, kLetterParts[i]);
    if (!w.empty()) f.notRecommended.push_back(w);
  }
  for (const std::string& w : stock::leaveWarnings(f)) sayWarning(rt, w, 5);
}

// TRAN_RECOP: the buffer saved. The add's first save turns the dialog into
// an edit of the new receipt.
entity::Outcome save(Dialog& d, ui::Window* form) {
  entity::Result r = d.op == 'A' ? entity::saveAdd(d.rt, d.def) : entity::saveEdit(d.rt, d.def);
  splitDocuments(d.rt);
  entity::tell(d.rt, r);
  if (!r.ok()) return r.outcome;
  table::Table* t = area(d.rt, "tran");
  d.out.saved = true;
  d.out.record = t ? t->recNo() : 0;
  if (d.op == 'A') {
    d.op = 'E';
    d.rt.setVar("X_OPER", Value::chr("E"));
    const std::string gest = tranText(d.rt, col::GEST);
    d.rt.setVar("TRAN_ADDRIND", Value::logical(!(gest.size() == 4 && gest[0] == 'X' &&
                                                 trimBlanks(gest).size() == 4)));
    if (form) entity::lockField(*form, "TRAN_NRTRAN");
  }
  leaveWarnings(d.rt);
  return entity::Outcome::Saved;
}

// The free text's rows: at most 6, a third of the screen.
int textRows(const ui::Toolkit& tk) {
  return std::min(6, (tk.maxRow() + 1) / 3);
}

// The header form: read, saved when left by any key but Esc.
ui::WindowRef headerPane(const std::shared_ptr<Dialog>& d) {
  entity::HeaderSteps steps;
  steps.save = [d](ui::Window& form) { return save(*d, &form); };
  return entity::headerPane(d, std::move(steps));
}

// The record of a creditor viewed (firm, person, section, warehouse).
void viewPartner(Runtime& rt, const std::string& kind, const std::string& code) {
  const char* alias = kind == "F"   ? "firm"
                      : kind == "P" ? "per"
                      : kind == "S" ? "sect"
                      : kind == "G" ? "gest"
                                    : nullptr;
  ui::Toolkit* tk = entity::toolkitOf(rt);
  bool shown = false;
  if (alias) {
    entity::TableScope scope(rt, alias, 1);
    table::Table* t = scope.table();
    if (t && t->seek(Value::chr(code), table::SeekMode::Exact).ok() && t->found() && !t->deleted())
      shown = callByName(rt, "OP_" + upperAscii(alias), {Value::chr("V")}).has_value();
  }
  if (!shown && tk) tk->beepErr();
}

// F10 of the free text: the supplier, customs and expenses creditors.
void viewCreditors(Runtime& rt) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return;
  struct Entry {
    std::string kind, code;
  };
  std::vector<Entry> entries;
  ui::PullDownSpec spec;
  spec.title = "Vizualizare";
  auto add = [&](const char* label, std::string kind, const char* field) {
    const std::string code = trimBlanks(tranText(rt, field));
    if (code.empty()) return;
    kind = trimBlanks(kind);
    spec.items.push_back({std::string(label) + kind + "-" + code, 0});
    entries.push_back({kind, code});
  };
  add("Furnizor   ", tranText(rt, col::TIPFURN), col::FURNIZOR);
  add("Vama       ", "F", col::FURVAMA);
  add("Cheltuieli ", "F", col::FURCHEL);
  if (entries.empty()) {
    tk->beepErr();
    return;
  }
  const int choice = tk->pullDown(spec);
  if (choice > 0) {
    const Entry& e = entries[static_cast<std::size_t>(choice - 1)];
    viewPartner(rt, e.kind, e.code);
  }
}

// The free text's field: its width when it is a character field (0: a memo).
int textWidth(Runtime& rt) {
  return entity::freeTextWidth(rt, "tran", col::TXTLIBER, kNoTextField);
}

ui::WindowRef textPane(const std::shared_ptr<Dialog>& d, int top, int rows, bool editable) {
  Runtime& rt = d->rt;
  // The text variable, its width, editable, the Tab, Shift Tab and F10 helps,
  // F10, the save.
  return entity::textPane(rt, top, rows,
                          {"TRAN_TXTLIBER", textWidth(rt), editable, "Tab        - Salt la loturi",
                           "Shift Tab  - Salt la antet", "F10        - Vizualizare parteneri",
                           [&rt] { viewCreditors(rt); }, [d] { return save(*d, nullptr); }});
}

// The lot window below the others; a new receipt's first entry adds a lot.
ui::WindowRef lotPane(Runtime& rt, int top, int least) {
  return entity::rowsPane(rt, "LOTM_WFILE", top, least, [&rt](ui::Toolkit& k, ui::Window& w) {
    // The receipt's lots: a new receipt has its number once saved.
    if (auto* cols = ui::browseColumns(w); cols && !cols->empty()) {
      (*cols)[0].filter = padRight(tranText(rt, col::NRTRAN), 6);
      ui::hfRefrAll(k, w);
    }
    Value adding = rt.getVar("TRAN_ADDRIND");
    if (adding.isLogical() && adding.logical()) {
      k.term().stuff('A');
      rt.setVar("TRAN_ADDRIND", Value::logical(false));
    }
  });
}

}  // namespace

bool freeTextShown(Runtime& rt, char op) {
  if (tranText(rt, "FL").find('x') != std::string::npos) return true;
  return op != 'A' && !trimBlanks(tranText(rt, col::TXTLIBER)).empty();
}

PanesRun runReceiptPanes(Runtime& rt, const entity::EntityDef& def, char op) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return {};
  auto d = std::make_shared<Dialog>(Dialog{rt, def, op, {}});
  std::vector<ui::WindowRef> panes{headerPane(d)};
  // The header as high as the free text and the lot window below it need.
  const bool text = freeTextShown(rt, op);
  ui::Window& header = *panes.front();
  const int below = kLotRows + (text ? textRows(*tk) : 0);
  if (const int over = header.bottom + below - (tk->maxRow() - 1); over > 0)
    entity::shiftUp(header, std::min(over, header.top - 1));
  int next = header.bottom + 1;
  if (text) {
    const bool editable = op == 'A' || trimBlanks(tranText(rt, col::STARE)).empty();
    // What is left after the lot window's rows, four at the least.
    const int rows = std::clamp(tk->maxRow() - next - kLotRows, 5, textRows(*tk));
    panes.push_back(textPane(d, next, rows, editable));
    next = panes.back()->bottom + 1;
  }
  if (ui::WindowRef lots = lotPane(rt, next, text ? kLotRowsBelowText : kLotRows))
    panes.push_back(lots);
  (void)tk->multiWindow(panes);
  return d->out;
}

}  // namespace qv::stock
