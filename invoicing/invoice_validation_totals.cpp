// The totals form of a validation. See invoice_validation_totals.h.
//
// Layer: invoicing.
#include "invoicing/invoice_validation_totals.h"

#include <memory>
#include <string>
#include <vector>

#include "entity/record/run_vars.h"
#include "platform/value/numfmt.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::invoicing {
namespace {

// Builds five label-and-field lines, runs them as one popup, and copies the results back to the
// run's variables only when the popup is accepted. Until then the edits live in shared Value
// cells, which the fields, the locked text and the rate hook all point at. The three vectors
// lines, values and gets run in parallel, so one index means the same total in each.
constexpr const char* kPicture = "999999999.99";

struct Line {
  const char* label;
  std::string var;
  bool editable;
};

using rundata::varNum;

}  // namespace

bool facImplget(Runtime& rt, bool exportType) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return false;
  const bool vatDoc = rt.getVar("XF_FACTVA").isLogical() && rt.getVar("XF_FACTVA").logical();
  std::vector<Line> lines;
  if (exportType) {
    lines.push_back({"Total livrare in valuta:", "XF_TOTLIVVAL", true});
    lines.push_back({"Total livrare in lei:", "XF_TOTVINZ", false});
  } else {
    lines.push_back({"Total livrare:", "XF_TOTLIV", true});
  }
  lines.push_back({"Total accize:", vatDoc ? "XF_TOTACZ" : "XF_TOTACC", !exportType});
  lines.push_back(
      {vatDoc ? "Total TVA:" : "Total ICM:", vatDoc ? "XF_TOTTVA" : "XF_TOTICM", !exportType});
  if (!exportType) lines.push_back({"Total vinzare:", "XF_TOTVINZ", true});
  lines.push_back({"Total valoare contabila:", "XF_TOTCONT", true});

  std::vector<std::shared_ptr<Value>> values;
  std::vector<ui::FormItem> items;
  // Locked lines leave a null slot here, so gets[i] still belongs to lines[i].
  std::vector<ui::GetRef> gets(lines.size());
  std::shared_ptr<ui::SayItem> leiSay;
  // From the first client row: the window's rows 8-16 leave five, one per
  // line.
  int row = 0;
  for (std::size_t i = 0; i < lines.size(); ++i, ++row) {
    const Line& l = lines[i];
    auto v = std::make_shared<Value>(Value::num(varNum(rt, l.var), 12, 2));
    values.push_back(v);
    items.push_back(ui::sayItem(row, 1, l.label));
    if (l.editable) {
      gets[i] = ui::newGet(l.var, ui::bindValue(v), row, 27, kPicture);
      // The sections' totals stand as entered: Ctrl W saves from any field.
      gets[i]->cargo.status = ui::kGetValid;
      items.push_back(gets[i]);
    } else {
      auto s = std::make_shared<ui::SayItem>();
      s->row = row;
      s->col = 27;
      // The text is read from the cell at each call, so the locked lei total shows what the
      // currency field's hook last wrote.
      s->text = [v] { return *v; };
      s->picture = kPicture;
      if (l.var == "XF_TOTVINZ") leiSay = s;
      items.push_back(s);
    }
  }
  if (exportType && gets[0]) {
    // The places are fixed by the order of the pushes above: for export types 0 is the currency
    // total and 1 the lei total. The rate is read once, when the form is built: 100.50 at 4.90
    // gives 492.45.
    const double rate = varNum(rt, "XF_CURSSCH");
    auto lei = values[1];
    gets[0]->postValidate = [lei, rate](ui::Get& g, bool) {
      *lei = Value::num(roundDecimal(g.bufferValue().num() * rate, 2), 12, 2);
      return true;
    };
    if (leiSay)
      gets[0]->cargo.dependents.push_back([leiSay] { return ui::Dependent{leiSay, nullptr}; });
  }
  auto w = ui::newGetWindow(*tk, "", 8, 17, 16, 62, std::string(""), Value(), std::move(items), 1);
  Value accepted = tk->popupWindow(w);
  // Leaving here keeps the run's totals as they were, since nothing has been written yet.
  if (!accepted.isLogical() || !accepted.logical()) return false;
  for (std::size_t i = 0; i < lines.size(); ++i) rt.setVar(lines[i].var, *values[i]);
  return true;
}

}  // namespace qv::invoicing
