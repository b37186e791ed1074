// A list over a browse window: see listdriver_browse.h.
//
// Layer: output.
#include "output/listdriver_browse.h"

#include "core/core_state.h"
#include "core/textutil.h"
#include "platform/table/table.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/toolkit/window.h"

namespace qv::output {

namespace {

// The work area of the browse's table: the alias its formula gave, else
// the selected area.
int browseArea(Runtime& rt, ui::Window* browse) {
  table::WorkAreas& areas = coreState(rt).areas;
  if (browse && browse->kindInOut.isArray() && !browse->kindInOut.arrayRef()->items.empty()) {
    const Value& a = browse->kindInOut.arrayRef()->items[0];
    if (a.isText() && !trimBlanks(a.str()).empty()) {
      // An alias that names no open table falls through to the selected area, as does a blank one.
      int n = areas.areaOf(trimBlanks(a.str()));
      if (n > 0 && areas.table(n)) return n;
    }
  }
  return areas.current();
}

}  // namespace

std::string selectionDescription(ui::Window& browse) {
  std::vector<ui::FColumn>* cols = ui::browseColumns(browse);
  if (!cols) return {};
  std::string out;
  for (const ui::FColumn& c : *cols) {
    std::string filter = trimBlanks(c.filter);
    if (!c.match || filter.empty()) continue;
    // Only the heading's text before its first ";" serves as caption; without one, find gives npos
    // and the whole heading is kept. With caption "Cod", filter "A" gives "Cod=A" and ">5" gives
    // "Cod>5".
    std::string caption = trimBlanks(c.heading.substr(0, c.heading.find(';')));
    bool sign = std::string_view("<>=#").find(filter[0]) != std::string_view::npos;
    if (!out.empty()) out += " si ";
    out += caption + (sign ? "" : "=") + filter;
  }
  return out;
}

void applySelection(PrintJob& job, const std::string& description) {
  if (description.empty()) return;
  // The inner trim drops a blank left at the cut: "LISTA 12" is cut to "LISTA " and becomes
  // "LISTA_S", while "ARTICOLE" becomes "ARTICO_S".
  job.code = trimBlanks(trimBlanks(job.code).substr(0, 6)) + "_S";
  std::string name = trimBlanks(job.name);
  if (!name.empty()) name[0] = lowerAscii(name[0]);
  job.name = "Sel. " + name;
  // When no title is empty, the selection shows only in the code and name.
  for (TextFn& t : job.titles)
    if (!t) {
      std::string title = "Selectie: " + description;
      t = [title] { return std::optional<std::string>(title); };
      break;
    }
}

ListTableScope::ListTableScope(Runtime& rt, ui::Window* browse, bool addFilter) : rt_(rt) {
  table::WorkAreas& areas = coreState(rt).areas;
  area_ = areas.current();
  listArea_ = browseArea(rt, browse);
  if (listArea_ != area_) areas.select(listArea_);
  t_ = areas.table(listArea_);
  // With no table the destructor still reselects the caller's area.
  if (!t_) return;
  record_ = t_->recNo();
  order_ = t_->order();
  savedText_ = t_->filterText();
  if (!browse || !ui::browseColumns(*browse)) return;
  int order = ui::browseInfo(*browse).order;
  if (order != t_->order()) (void)t_->setOrder(order);
  if (addFilter) {
    // The table's own filter stays part of the condition.
    savedFilter_ = t_->filter();
    // The filter holds raw pointers, so the browse and the table must outlive this scope; the
    // destructor takes the filter off again.
    ui::Window* w = browse;
    ui::Toolkit* tk = ui::uiOf(rt);
    table::Table* t = t_;
    std::function<bool()> outer = savedFilter_;
    printText_ = "hf_Filter (x_wFile) .AND. ! DELETED()";
    // A filter set without text still narrows the rows through outer; it just goes unmentioned
    // here.
    if (outer && !trimBlanks(savedText_).empty()) printText_ += " .AND. (" + savedText_ + ")";
    t_->setFilter(
        [w, tk, t, outer] {
          // Cheapest test first: deleted rows never reach the column filters. Without a toolkit
          // those filters are skipped.
          if (t->deleted() || (tk && !ui::hfFilter(*tk, *w, false))) return false;
          return !outer || outer();
        },
        printText_);
    filtered_ = true;
    selection_ = selectionDescription(*browse);
  } else {
    printText_ = savedText_;
  }
  (void)t_->goTop();  // the browse's first row; at end of file when it is empty
}

ListTableScope::~ListTableScope() {
  table::WorkAreas& areas = coreState(rt_).areas;
  // The list's body may have closed or replaced the table, so the pointer is compared with the
  // area's present table before it is used.
  if (t_ && areas.table(listArea_) == t_) {
    if (filtered_) {
      if (savedFilter_)
        t_->setFilter(savedFilter_, savedText_);
      else
        t_->clearFilter();
    }
    if (t_->order() != order_) (void)t_->setOrder(order_);
    // The record goes back last, after filter and order, so that neither change can move the row
    // again.
    if (record_ > 0) (void)t_->goTo(record_);
  }
  if (areas.current() != area_) areas.select(area_);
}

}  // namespace qv::output
