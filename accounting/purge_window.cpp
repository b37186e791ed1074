// The purge's screens. See purge_window.h.
//
// Layer: accounting.
#include "accounting/purge_window.h"

#include <memory>
#include <variant>

#include "accounting/purge.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/record/run_tables.h"
#include "platform/term/terminal.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::accounting {
namespace {

// Each stage's rule, rows 5 to 10 of the window.
const std::vector<std::string>& stageRule(int stage) {
  // Index 0 is an empty placeholder, so that stages 1 to 5 index the table directly. The stage is
  // not range-checked, so a caller may pass only 0 to 5. The table is built once, at the first
  // call, and handed out by reference.
  static const std::vector<std::string> rules[6] = {
      {},
      {"Se sterg loturile de iesire ale facturilor/iesirilor nevalidate,",
       "mai vechi decit data data. Documentele raman, marcate cu 'X'.",
       "Documentele pe care s-a incasat ceva nu se ating."},
      {"Se sterg loturile de intrare/stoc epuizate, cele neiesite ale",
       "receptiilor nevalidate si cele cerute in optiuni, impreuna cu",
       "loturile de iesire ale lor, daca toate sunt mai vechi decit data data.",
       "Receptiile care pierd loturi se marcheaza cu 'X'."},
      {"Se sterg receptiile/intrarile achitate integral, fara loturi de",
       "intrare, impreuna cu platile lor, daca toate sunt mai vechi decit", "data data."},
      {"Se sterg facturile/iesirile incasate integral, fara loturi de",
       "iesire, impreuna cu incasarile si retururile lor, daca toate sunt",
       "mai vechi decit data data."},
      {"Se sterg incasarile/platile nevalidate, cele care nu sting nici un",
       "document si soldurile de fila, mai vechi decit data data."}};
  return rules[stage];
}

// Paints inside the window w, with every row and column counted from its client corner. It keeps
// the toolkit by reference and so must not outlive it. Rows 3 to 10 belong to the stage in
// progress, rows 11 to 17 to the progress panel.
class Screen {
 public:
  Screen(ui::Toolkit& tk, ui::WindowRef w) : tk_(tk), w_(std::move(w)) {}
  void say(int row, int col, const std::string& text) {
    tk_.term().say(w_->clientRow + row, w_->clientCol + col, text);
  }
  int width() const { return w_->right - w_->clientCol - 1; }
  void clear(int row) { say(row, 0, std::string(static_cast<std::size_t>(width()), ' ')); }
  // Draws the fixed part of the panel once. Kind k, 1 to 5, lives on row 12 + k, so kind 3 is on
  // row 15; current() and counters() use the same formula, and the label order here must follow
  // the numbering of the kinds.
  void panel() {
    for (int r = 11; r <= 17; ++r) clear(r);
    say(11, 0, "                     Inregistrarea curenta       Total sterse");
    say(12, 0, std::string(73, '\xc4'));
    const char* labels[] = {"Receptie/intrare   :", "Lot de intrare/stoc:", "Factura/doc.iesire :",
                            "Lot de iesire      :", "Incasare/plata     :"};
    for (int k = 1; k <= 5; ++k) say(12 + k, 1, labels[k - 1]);
    counters({});
  }
  void current(int kind, const std::string& text) {
    // The text is cut to 28 characters and then padded back to 28, so a short text wipes out a
    // longer one shown before it. It fills columns 29 to 56 and stays clear of the counters, which
    // start at column 61.
    say(12 + kind, 29, padRight(text.substr(0, std::min<std::size_t>(text.size(), 28)), 28));
  }
  void counters(const PurgeCounts& c) {
    // Right-aligned in six columns, so that growing totals overwrite each other in place. Element
    // 0 of the counts is not shown.
    for (int k = 1; k <= 5; ++k) say(12 + k, 61, padLeft(std::to_string(c[k]), 6));
  }
  // Wipes rows 3 to 10, which at the first stage still hold the form's explanations, then writes
  // the title on row 3 and the rule from row 5 down.
  bool stage(int s) {
    for (int r = 3; r <= 10; ++r) clear(r);
    say(3, 1, stageTitle(s));
    int row = 5;
    for (const std::string& l : stageRule(s)) say(row++, 1, l);
    // The answer starts as N, and the stage is confirmed only when the question returns true and
    // the answer is D; leaving the question counts as a refusal.
    std::string answer = "N";
    const bool asked = tk_.mesQry("Stergeti ? [D,N] :", "DN", answer);
    tk_.mesHlp("");
    return asked && answer == "D";
  }

 private:
  ui::Toolkit& tk_;
  ui::WindowRef w_;
};

// Only a logical false from X_ACCESTEST refuses. No result at all, or a result of another type,
// lets the user in.
bool accessAllowed(Runtime& rt) {
  std::optional<Value> ok = callByName(rt, "X_ACCESTEST", {Value::chr("O")});
  return !ok || !ok->isLogical() || ok->logical();
}

}  // namespace

bool delVeltoM(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return true;
  // Set before accessAllowed runs, with the same letter that is passed to X_ACCESTEST. It is not
  // put back on return.
  rt.setVar("X_OPER", Value::chr("O"));
  // The three fields are bound to these shared values, which are read again after the popup closes
  // to fill the purge's options.
  auto vDate = std::make_shared<Value>(Value::date(Date{}));
  auto vExpense = std::make_shared<Value>(Value::chr("N"));
  auto vRetail = std::make_shared<Value>(Value::chr("N"));
  auto gDate = ui::newGet(col::DATA, ui::bindValue(vDate), 1, 44, "@D");
  gDate->postValidate = [](ui::Get& g, bool) {
    const Value v = g.bufferValue();
    // The date starts empty, so the field fails this check until a real date is entered.
    return ui::hValid(v.isDate() && !v.date().empty(), "Data incorecta !");
  };
  auto yesNo = [](ui::Get& g, bool) {
    const std::string v = trimBlanks(g.bufferValue().str());
    return ui::hValid(v == "D" || v == "N", "Valoare eronata, tastati: D sau N");
  };
  auto gExpense = ui::newGet("OPTC", ui::bindValue(vExpense), 14, 56, "!");
  auto gRetail = ui::newGet("OPTMA", ui::bindValue(vRetail), 15, 56, "!");
  gExpense->postValidate = yesNo;
  gRetail->postValidate = yesNo;
  std::vector<ui::FormItem> items = {
      ui::sayItem(1, 8, "Sterge documentele mai vechi decit:"),
      ui::sayItem(1, 55, "(exclusiv)"),
      ui::sayItem(3, 1, "EXPLICATII:"),
      ui::sayItem(4, 3, "Se sterg selectiv documentele cu data mai veche decit data data,"),
      ui::sayItem(5, 3, "pastrind coerenta bazei de date: un document se sterge numai"),
      ui::sayItem(6, 3, "impreuna cu tot ce se refera la el, daca este achitat/incasat"),
      ui::sayItem(7, 3, "integral si toate documentele legate sunt mai vechi decit data."),
      ui::sayItem(8, 3, "Salvati datele inainte de aceasta operatie !"),
      ui::sayItem(9, 3, "Stergerea are 5 etape, fiecare confirmata separat."),
      ui::sayItem(11, 1, "OPTIUNI:"),
      ui::sayItem(13, 1, "Stergeti loturile de intrare"),
      ui::sayItem(14, 3, "- de tip C (cheltuieli)                    [D,N]:"),
      ui::sayItem(15, 3, "- de tip MA (marfuri cu amanuntul)         [D,N]:")};
  // Both options already hold a legal N, so they are marked valid from the start; the date is not,
  // since it begins empty.
  gExpense->cargo.status = ui::kGetValid;
  gRetail->cargo.status = ui::kGetValid;
  for (const ui::GetRef& g : {gDate, gExpense, gRetail}) items.push_back(g);
  // Tested before the form is shown, so a refused user never gets to enter a date.
  if (!accessAllowed(rt)) return true;
  auto form = ui::newGetWindow(*tk, "", 1, 0, tk->maxRow() - 1, tk->maxCol(),
                               std::string("STERGERI DOCUMENTE"), Value(), items);
  const Value accepted = tk->popupWindow(form);
  // Anything but a logical true from the popup ends here, before a purge window is opened or a
  // record is touched.
  if (!accepted.isLogical() || !accepted.logical()) return true;
  auto w =
      tk->newWindow("mO", 1, 0, tk->maxRow() - 1, tk->maxCol(), std::string("STERGERI DOCUMENTE"));
  ui::WindowScope scope(*tk, w);
  // The progress window has the form's frame, so the captions of rows 1 to 10 are painted again at
  // the same places. Rows 11 and below are left out because the panel takes them over. The input
  // fields are not SayItems and are passed over; the date is written separately below, at its
  // field's position.
  for (const ui::FormItem& it : items)
    if (auto* s = std::get_if<std::shared_ptr<ui::SayItem>>(&it); s && (*s)->row <= 10)
      tk->term().say(w->clientRow + (*s)->row, w->clientCol + (*s)->col, (*s)->text().str());
  tk->term().say(w->clientRow + 1, w->clientCol + 44,
                 dtoc(vDate->isDate() ? vDate->date() : Date{}));
  PurgeOptions o;
  o.cutoff = vDate->isDate() ? vDate->date() : Date{};
  o.expenseLots = trimBlanks(vExpense->str()) == "D";
  o.retailLots = trimBlanks(vRetail->str()) == "D";
  // The callbacks below hold this object by reference, so it has to live until runPurge returns.
  Screen screen(*tk, w);
  screen.panel();
  PurgeUi ui;
  ui.confirm = [&screen](int s) { return screen.stage(s); };
  ui.current = [&screen](int kind, const std::string& text) { screen.current(kind, text); };
  ui.counters = [&screen](const PurgeCounts& c) { screen.counters(c); };
  ui.error = [&rt](const std::string& m) { rundata::sayError(rt, m); };
  const PurgeResult r = runPurge(rt, o, ui);
  // The result's own error is shown only for a purge that did not start.
  if (!r.started && !r.error.empty()) rundata::sayError(rt, r.error);
  if (r.started) {
    // Holds the final counters on the screen until a key is pressed.
    tk->mesHlp(ui::text::kAnyKey);
    (void)tk->inkey(0);
    tk->mesHlp("");
  }
  return true;
}

}  // namespace qv::accounting
