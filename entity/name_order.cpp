// The Ins key of a browse's name column: its index order on and off.
//
// Layer: entity. See screens.h.
#include "core/core_state.h"
#include "core/textutil.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "ui/browse/browse.h"
#include "ui/browse/filter_match.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::entity {
namespace {

constexpr char kInsHelp[] = "Ins        - Ordonare DA/NU pt.filtru vid";

}  // namespace

bool nameOrderToggle(Runtime& rt, ui::Window& w, int column, const NameOrder& name) {
  ui::Toolkit* tk = ui::uiOf(rt);
  std::vector<ui::FColumn>* cols = ui::browseColumns(w);
  table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf(name.alias));
  // Columns count from 1 here and from 0 in the vector. A false return leaves the browse as it
  // was.
  if (!tk || !cols || !t || column < 1 || column > static_cast<int>(cols->size())) return false;
  ui::FColumn& c = (*cols)[static_cast<std::size_t>(column - 1)];
  // The heading may be centred with blanks, so it is trimmed before its beginning is compared. A
  // column with a filter typed in is refused.
  if (trimBlanks(c.heading).rfind(name.heading, 0) != 0 || !c.filter.empty()) return false;
  // The order and the match function change together: off is 0 with hFname, on is the name's order
  // with hFcar.
  if (c.order == name.order) {
    c.order = 0;
    c.match = ui::hFname;
  } else {
    // A table with too few orders refuses before the column is touched.
    if (t->orderCount() < name.order) return false;
    c.order = name.order;
    c.match = ui::hFcar;
  }
  ui::hfSameCol(*tk, w);
  ui::hfRefrAll(*tk, w);
  return true;
}

BrowseKey nameOrderKey(NameOrder name, bool inPickList) {
  return {key::Ins, kInsHelp,
          [name](Runtime& rt, ui::Window& w) {
            if (name.when && !name.when(rt)) return false;
            return nameOrderToggle(rt, w, ui::browseInfo(w).activeColumn, name);
          },
          inPickList};
}

}  // namespace qv::entity
