// A list over a browse window: see listdriver_browse.h.
//
// Layer: output.
#include "output/listdriver_browse.h"

#include <cctype>

#include "core/core_state.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/table/table.h"
#include "ui/browse.h"
#include "ui/window.h"

namespace qv::output {

namespace {

std::string trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// The work area of the browse's table: the alias its formula gave, else
// the selected area.
int browseArea(Runtime& rt, ui::Window* browse) {
  table::WorkAreas& areas = coreState(rt).areas;
  if (browse && browse->kindInOut.isArray() && !browse->kindInOut.arrayRef()->items.empty()) {
    const Value& a = browse->kindInOut.arrayRef()->items[0];
    if (a.isText() && !trim(a.str()).empty()) {
      int n = areas.areaOf(trim(a.str()));
      if (n > 0 && areas.table(n)) return n;
    }
  }
  return areas.current();
}

}  // namespace

bool browseFilterPasses(ui::Window& browse) {
  std::vector<ui::FColumn>* cols = ui::browseColumns(browse);
  if (!cols) return true;
  for (ui::FColumn& c : *cols)
    if (c.match && !c.filter.empty() && c.data && !c.match(c.data(), c.filter)) return false;
  return true;
}

std::string selectionDescription(ui::Window& browse) {
  std::vector<ui::FColumn>* cols = ui::browseColumns(browse);
  if (!cols) return {};
  std::string out;
  for (const ui::FColumn& c : *cols) {
    std::string filter = trim(c.filter);
    if (!c.match || filter.empty()) continue;
    std::string caption = trim(c.heading.substr(0, c.heading.find(';')));
    bool sign = std::string_view("<>=#").find(filter[0]) != std::string_view::npos;
    if (!out.empty()) out += " si ";
    out += caption + (sign ? "" : "=") + filter;
  }
  return out;
}

void applySelection(PrintJob& job, const std::string& description) {
  if (description.empty()) return;
  job.code = trim(trim(job.code).substr(0, 6)) + "_S";
  std::string name = trim(job.name);
  if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  job.name = "Sel. " + name;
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
  if (!t_) return;
  record_ = t_->recNo();
  order_ = t_->order();
  savedText_ = t_->filterText();
  if (!browse || !ui::browseColumns(*browse)) return;
  int order = ui::browseInfo(*browse).order;
  if (order != t_->order()) (void)t_->setOrder(order);
  if (addFilter) {
    // The table's own filter stays part of the condition: it is compiled
    // again from its text, as the work area keeps no other form of it.
    std::unique_ptr<table::KeyExpr> old;
    if (table::TableBinding* b = table::TableBinding::of(rt); b && !trim(savedText_).empty())
      if (!b->compile(*t_, savedText_, &old).ok()) old.reset();
    savedFilter_ = std::move(old);
    ui::Window* w = browse;
    table::Table* t = t_;
    std::shared_ptr<table::KeyExpr> outer = savedFilter_;
    printText_ = "hf_Filter (x_wFile) .AND. ! DELETED()";
    if (outer) printText_ += " .AND. (" + savedText_ + ")";
    t_->setFilter(
        [w, t, outer] {
          if (t->deleted() || !browseFilterPasses(*w)) return false;
          if (!outer) return true;
          Value v;
          return outer->eval(&v).ok() && v.isLogical() && v.logical();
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
  if (t_ && areas.table(listArea_) == t_) {
    if (filtered_) {
      if (savedFilter_) {
        std::shared_ptr<table::KeyExpr> outer = savedFilter_;
        t_->setFilter(
            [outer] {
              Value v;
              return outer->eval(&v).ok() && v.isLogical() && v.logical();
            },
            savedText_);
      } else {
        t_->clearFilter();
      }
    }
    if (t_->order() != order_) (void)t_->setOrder(order_);
    if (record_ > 0) (void)t_->goTo(record_);
  }
  if (areas.current() != area_) areas.select(area_);
}

}  // namespace qv::output
