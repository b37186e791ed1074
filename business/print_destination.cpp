// The print destination of an invoice.
//
// Layer: business. See dialogs.h.
#include <memory>

#include "business/dialogs.h"
#include "core/columns/columns.h"
#include "entity/record/run_vars.h"
#include "output/jobvalue.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/menu/menu.h"

namespace qv::business {
namespace {

using rundata::varText;

// F1 of the destination: a pull-down of the two destinations four rows
// below and 27 columns right of the form's corner; the choice typed in.
void destinationHelp(ui::Toolkit& tk, ui::Get&) {
  ui::WindowRef form = tk.activeWindow();
  const int top = form ? form->top + 4 : 4, left = form ? form->left + 27 : 27;
  auto pd = ui::newPullDown(tk, "", top, left, std::nullopt, std::nullopt, std::nullopt,
                            Value::chr("*"), {ui::newPCmd("IMPRIMANTA"), ui::newPCmd("ECRAN")});
  tk.setExitKey(pd.get(),
                ui::Key{key::Enter, ui::text::kEnterBrowse,
                        [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
  tk.setExitKey(pd.get(),
                ui::Key{key::Esc, ui::text::kEscBrowse,
                        [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(false); }});
  Value chosen = ui::pullDownWindow(tk, pd);
  if (!chosen.isLogical() || !chosen.logical()) return;
  ui::handBack(tk, ui::pullDownItem(*pd) == 1 ? "IMPRIMANTA" : "ECRAN", false);
}

}  // namespace

std::string printDestination(Runtime& rt, ui::Toolkit& tk) {
  if (auto* job = output::jobOf(rt.getVar("X_OPRINT"));
      job && job->job().flags.find('P') != std::string::npos)
    return "IMPRIMANTA";
  auto dest = std::make_shared<Value>(Value::chr(std::string(10, ' ')));
  auto g = ui::newGet(col::DEST, ui::bindValue(dest), 1, 14, "@!");
  g->postValidate = [](ui::Get& get, bool) {
    const std::string d = trimBlanks(get.bufferValue().str());
    return ui::hValid(d == "IMPRIMANTA" || d == "ECRAN", text::kBadDestination);
  };
  g->cargo.f1 = destinationHelp;
  const std::string title =
      " Listare Factura/iesire: " + varText(rt, "XF_TIPFAC") + " " + varText(rt, "XF_NRFAC") + " ";
  const int top = tk.wTop(7), left = tk.wLeft(40);
  auto w = ui::newGetWindow(tk, "", top, left, top + 6, left + 39, title, Value(),
                            {ui::sayItem(1, 2, "Destinatie: "), g});
  tk.term().stuff(key::F1);  // the destinations offered as the form opens
  Value accepted = tk.popupWindow(w);
  if (!accepted.isLogical() || !accepted.logical()) return "";
  return padRight(trimBlanks(dest->str()), 10);
}

}  // namespace qv::business
