// User list reports: see userreports.h.
//
// Layer: output.
#include "output/userreports.h"

#include <algorithm>
#include <memory>

#include "core/core_state.h"
#include "core/textutil.h"
#include "output/frm.h"
#include "output/listdriver.h"
#include "output/listdriver_browse.h"
#include "platform/formula/runtime.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::output {

namespace {

// Finds the report forms of one family, lets the user pick one in a popup list, and prints the
// pick through the list driver. The directory comes from the registry slot of "frm", and
// frmFamily() turns its files into rows. The chosen file is parsed into an FrmForm, and frmLoad()
// fills a PrintJob from it with callbacks that reach back into the Runtime. Those callbacks act on
// whatever table is selected, so the browse's table scope must be in place before the job is
// loaded and run.
constexpr FrmFamilyInfo kFamilies[] = {
    {"nomm", "NOMMU", "Nomenclator(lista utilizator)"},
    {"tran", "TRANU", "Receptii (utilizator)"},
    {"lotm", "LOTMU", "Loturi (utilizator)"},
    {"lotf", "LOTFU", "Fise magazie (utilizator)"},
    {"fac", "FACU", "Iesiri (utilizator)"},
    {"facr", "FACRU", "Loturi iesire (uti.)"},
    {"inc", "INCU", "Incasari/Plati (uti)"},
    {"facf", "FACFU", "Fise clienti (utilizator)"},
    {"furf", "FURFU", "Fise furnizor (utilizator)"},
};

Value call(Runtime& rt, std::string_view name) {
  std::vector<Value> none;
  return rt.callFunction(name, none);
}

}  // namespace

// The match is exact, so case and blanks count; an unknown prefix gives null. The result points
// into a constant table and must not be freed.
const FrmFamilyInfo* frmFamilyInfo(std::string_view prefix) {
  for (const FrmFamilyInfo& f : kFamilies)
    if (prefix == f.prefix) return &f;
  return nullptr;
}

bool xRepo(ui::Toolkit& tk, Runtime& rt, const std::string& prefix, const std::string& code,
           const std::string& name) {
  int slot = slotOf(rt, "frm");
  auto& reg = coreState(rt).registry;
  // Slots count from 1 while the registry counts from 0, hence the slot - 1 below. A missing slot
  // ends quietly with true.
  if (slot <= 0 || static_cast<std::size_t>(slot) > reg.size()) return true;
  std::string dir = reg[static_cast<std::size_t>(slot - 1)].dir;
  std::vector<std::string> messages;
  std::vector<FrmChoice> forms = frmFamily(runEnv(rt), dir, prefix, tk.maxCol() + 1, &messages);
  for (const std::string& m : messages) tk.mesErr(m, 0);
  if (forms.empty()) return true;
  // The rows are shared because the column's callback below keeps its own hold on them while the
  // window is drawn.
  auto rows = std::make_shared<std::vector<FrmChoice>>(std::move(forms));
  int count = static_cast<int>(rows->size());
  // With maxRow() 24 and 3 forms the height is 8, top is (25 - 8) / 2 = 8 and the last row is 15.
  int height = std::min(count + 5, tk.maxRow() - 4);
  int top = (tk.maxRow() + 1 - height) / 2;
  // The rows have no heading: the column is as wide as the widest row.
  std::size_t wide = 0;
  for (const FrmChoice& c : *rows) wide = std::max(wide, c.row.size());
  std::vector<ui::LColumn> cols = {
      ui::newLColumn(Value::num(static_cast<double>(wide)), [rows](int r) {
        if (r < 1 || r > static_cast<int>(rows->size())) return Value::chr("");
        return Value::chr((*rows)[static_cast<std::size_t>(r - 1)].row);
      })};
  auto w = ui::newListWindow(tk, "", top, std::nullopt, top + height - 1,
                             std::string("Liste utilizator"), Value::chr("*"), cols, count);
  tk.setExitKey(w.get(),
                ui::Key{key::Enter, "Enter      - Selectie",
                        [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
  if (!tk.popupWindow(w).logical()) return true;
  auto chosen = ui::listChoice(*w);
  if (!chosen) return true;
  const std::string path = (*rows)[static_cast<std::size_t>(*chosen - 1)].path;
  // The form is read again: it may have changed since the list was made.
  std::string bytes;
  bool read = readWholeFile(runEnv(rt), path, &bytes).ok();
  FrmForm form;
  std::string why;
  if (!read || bytes.empty() || !parseFrm(bytes, &form, &why)) {
    tk.mesErr(bytes.empty() ? std::string("Eroare la citire fisier .FRM") : why, 0);
    return true;
  }
  // The list runs over the browse being shown (X_WFILE): its table, order,
  // filters and first row; X_OPRINT is the list's own.
  Runtime::Frame frame(rt, "X_REPO");
  rt.declarePrivate("X_OPRINT");
  ui::WindowRef browse = ui::windowOf(rt.getVar("X_WFILE"));
  ListTableScope scope(rt, browse.get(), true);
  Runtime* r = &rt;
  FrmLoadOptions opt;
  Value alias = call(rt, "ALIAS");
  opt.tableAlias = alias.isText() ? lowerTrimmed(alias.str()) : std::string();
  // Nothing is evaluated while the form loads: the returned function keeps a copy of the
  // expression and evaluates it afresh at each call, against the record current at that time.
  opt.compile = [r](const std::string& expr) -> ValueFn {
    return [r, expr] { return r->eval(expr, Reach::Script); };
  };
  opt.skip = [r] { call(*r, "DBSKIP"); };
  // A result that is not logical counts as the end, so a loop over the records stops rather than
  // running on.
  opt.notAtEnd = [r] {
    Value v = call(*r, "EOF");
    return v.isLogical() && !v.logical();
  };
  std::string loader = loaderCallFor(opt.tableAlias);
  // Only the name before "(" is kept, and the loader is hooked up only if the registry knows that
  // function.
  if (!loader.empty()) {
    std::string fn = loader.substr(0, loader.find('('));
    if (rt.registry().find(fn)) opt.loadVariables = [r, fn] { call(*r, fn); };
  }
  PrintJob job;
  job.code = code;
  job.name = name;
  if (!frmLoad(job, form, opt)) {
    tk.mesErr(kFrmDamaged, 0);
    return true;
  }
  applySelection(job, scope.selection());
  OutputHost host = hostFromRuntime(rt);
  if (!browse) call(rt, "DBGOTOP");
  runList(tk, host, job);
  return true;
}

}  // namespace qv::output
