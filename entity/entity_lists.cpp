// The lists of an entity.
//
// Layer: entity. See entity_lists.h.
#include "entity/entity_lists.h"

#include <algorithm>
#include <memory>

#include "core/access.h"
#include "core/core_state.h"
#include "entity/list_kit.h"
#include "entity/record/buffer.h"
#include "entity/screen_parts.h"
#include "output/listdriver.h"
#include "output/listdriver_browse.h"
#include "output/printjob.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::entity {

// Turns the rows of an open table into print jobs and runs them through the list driver. A job
// pulls its data: column functions read the table's current record, nextRecord or skip moves it
// on, and atEnd stops the list at the end of the table. The row counter is a shared pointer held
// both by the function that advances and by the closing group, so they see the same number after
// the building function has returned. The jobs hold the table by pointer or reference, so it must
// stay open until the list has run.
output::PrintJob entityListJob(Runtime& rt, const EntityDef& def, int n, table::Table& t) {
  const ListDef& list = def.lists[static_cast<std::size_t>(n - 1)];
  std::vector<BrowseColumn> all = columnsOf(def, t);
  std::vector<int> wanted = list.columns;
  // A definition that names no columns gets all of them, in the order columnsOf gives.
  if (wanted.empty())
    for (int i = 0; i < static_cast<int>(all.size()); ++i) wanted.push_back(i);
  output::JobSpec spec;
  spec.code = list.code;
  spec.name = list.name;
  spec.header = {list.name};
  table::Table* tp = &t;
  // Both list.columns and list.under hold plain indexes into `all`, so each is tested here before
  // it is used as a subscript.
  auto present = [&all](int i) {
    if (i < 0 || i >= static_cast<int>(all.size())) return false;
    const BrowseColumn& c = all[static_cast<std::size_t>(i)];
    return !(c.optional && c.flags.find('N') != std::string::npos);  // the table lacks it
  };
  // The functions returned run after this call has ended, so they copy the table pointer, the
  // field position and the data function. A data function goes before a field; a position of 0
  // prints an empty Value.
  auto valueOf = [&rt, &t, tp](const BrowseColumn& c) {
    int pos = c.field.empty() ? 0 : t.fieldPos(c.field);
    return c.data ? output::ValueFn([&rt, tp, f = c.data] { return f(rt, *tp); })
                  : output::ValueFn([tp, pos] { return pos ? tp->get(pos) : Value(); });
  };
  auto picture = [](const BrowseColumn& c) {
    return c.picture.empty() ? std::nullopt : std::optional<std::string>(c.picture);
  };
  for (int i : wanted) {
    if (!present(i)) continue;
    auto isUnder = [i](const std::pair<int, int>& u) { return u.first == i; };
    auto hasUnder = [i](const std::pair<int, int>& u) { return u.second == i; };
    // The pairs in `under` read (lower, upper): with (4, 2), column 4 is never a column of its own
    // but the second line of column 2. It is skipped here even if 2 is not wanted, so a list must
    // name 2 for 4 to appear.
    if (std::any_of(list.under.begin(), list.under.end(), isUnder)) continue;
    const BrowseColumn& c = all[static_cast<std::size_t>(i)];
    auto u = std::find_if(list.under.begin(), list.under.end(), hasUnder);
    // When the lower column is absent from the table, the upper one falls through and is printed
    // as an ordinary column.
    if (u != list.under.end() && present(u->first)) {
      const BrowseColumn& d = all[static_cast<std::size_t>(u->first)];
      spec.columns.push_back(output::newColumnLines(
          {c.heading, d.heading}, {valueOf(c), valueOf(d)}, {picture(c), picture(d)}));
      continue;
    }
    output::Column column = output::newColumn(c.heading, valueOf(c), picture(c));
    // A heading "TipTVA / prec." is printed as two caption lines.
    std::vector<std::string> lines = headingLines(c.heading);
    // The width is worked out again from the split lines: captions of 6 and 5 characters give 6,
    // not the length of the whole heading.
    if (lines.size() > 1) {
      column.caption = std::move(lines);
      column.width = 0;
      for (const std::string& s : column.caption)
        column.width = std::max(column.width, static_cast<int>(s.size()));
    }
    spec.columns.push_back(std::move(column));
  }
  // The caption lines are printed as many as the first column has: with one
  // tall heading, every heading gets as many lines, the short ones at the
  // bottom.
  const bool tall = std::any_of(spec.columns.begin(), spec.columns.end(),
                                [](const output::Column& c) { return c.caption.size() > 1; });
  if (tall) {
    evenHeadings(spec.columns);
    for (output::Column& c : spec.columns) c.captionIsList = true;
  }
  // Must follow evenHeadings: captions are compared line by line, and the lines added there change
  // which texts stand side by side.
  separateColumns(spec.columns);
  auto rows = std::make_shared<long>(0);
  if (!list.total.empty()) {
    spec.before = [rows](output::PrintJob&) { *rows = 0; };
    spec.groups.push_back(countTotal(rows, list.total, list.totalWidth));
  }
  output::PrintJob job = output::newPrint(std::move(spec));
  // The rows of the table as the caller left it (the browse's order,
  // filters and first row), counted as they are printed.
  job.nextRecord = [tp, rows] {
    // The count rises as the job leaves a row, so it is still 0 while the first row is current.
    ++*rows;
    (void)tp->skip(1);
  };
  job.atEnd = [tp] { return tp->eof(); };
  return job;
}

bool printEntity(Runtime& rt, const EntityDef& def, int n, ui::Window* browse) {
  // entityListJob subtracts 1 from n and indexes the lists without a test of its own, so n is
  // checked here.
  if (n < 1 || n > static_cast<int>(def.lists.size())) return false;
  OperationScope op(rt, def, 'P');
  if (!x_AccesTest(rt, "P")) return false;
  table::Table* t = entityTable(rt, def);
  ui::Toolkit* tk = toolkitOf(rt);
  if (!t || !tk) return false;
  // Built before the job, whose rows start where the table then stands, and kept until runList has
  // returned.
  output::ListTableScope scope(rt, browse, true);
  output::PrintJob job = entityListJob(rt, def, n, *t);
  output::applySelection(job, scope.selection());
  output::OutputHost host = output::hostFromRuntime(rt);
  return output::runList(*tk, host, job).printed;
}

void separateColumns(std::vector<output::Column>& columns) {
  // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
  // vector.
  for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
    output::Column& left = columns[i];
    const output::Column& right = columns[i + 1];
    const std::size_t width = static_cast<std::size_t>(left.width);
    bool touch = false;
    for (std::size_t k = 0; k < left.caption.size() && k < right.caption.size(); ++k) {
      const std::string& l = left.caption[k];
      const std::string& r = right.caption[k];
      if (l.size() >= width && !l.empty() && l.back() != ' ' && !r.empty() && r.front() != ' ')
        touch = true;
    }
    if (!touch) continue;
    // All caption lines of the left column take the new width, so "Cod postal" at width 10 becomes
    // 11 characters with a blank last. A line longer than the new width would be cut by the
    // resize.
    for (std::string& s : left.caption) s.resize(width + 1, ' ');
    ++left.width;
  }
}

// Replaces the before and skip functions already in the spec and adds the total after its present
// groups. The pointer returned is the live counter, which can be handed to dashesEvery. The table
// is held by reference and must outlive the job.
std::shared_ptr<long> countRowsPrinted(output::JobSpec& spec, table::Table& t, std::string label,
                                       int width) {
  auto rows = std::make_shared<long>(0);
  spec.before = [rows](output::PrintJob&) { *rows = 0; };
  spec.skip = [rows, &t](output::PrintJob&) {
    ++*rows;
    (void)t.skip(1);
  };
  spec.groups.push_back(countTotal(rows, std::move(label), width));
  return rows;
}

// The group's key is a constant, so no row changes it and the total comes once, at the end.
output::Group countTotal(std::shared_ptr<long> rows, std::string label, int width) {
  return output::newGroup(
      {}, {[rows, label = std::move(label), width](const Value&) -> std::optional<std::string> {
        std::string count = std::to_string(*rows);
        // 12 rows in a width of 6 give four blanks and "12"; a count longer than the width is
        // printed whole.
        if (static_cast<int>(count.size()) < width)
          count.insert(0, static_cast<std::size_t>(width) - count.size(), ' ');
        return label + count;
      }},
      [] { return Value::logical(true); }, false, {});
}

// The line's width adds up each column's longest caption plus one: captions of 6 and 10 give 7 +
// 11 = 18, filled by nine pairs of blank and dash. The key is the whole quotient of the count by
// n: with n = 5 it is 0 for counts 0 to 4 and 1 from 5 on, and that change breaks the group. n
// must not be 0.
output::Group dashesEvery(const std::vector<output::Column>& columns, std::shared_ptr<long> rows,
                          int n) {
  int width = 0;
  for (const output::Column& c : columns) {
    int w = 0;
    for (const std::string& line : c.caption) w = std::max<int>(w, static_cast<int>(line.size()));
    width += w + 1;
  }
  std::string line;
  while (static_cast<int>(line.size()) + 2 <= width) line += " \xC4";
  return output::newGroup(
      {}, {[line](const Value&) -> std::optional<std::string> { return line; }},
      [rows, n] { return Value::num(static_cast<double>(*rows / n)); }, false, {}, 0);
}

bool printOverBrowse(Runtime& rt, const std::string& alias, const std::string& name,
                     const std::function<output::JobSpec(table::Table&)>& make) {
  Runtime::Frame frame(rt, name);
  // Declared inside the frame just opened, so the "P" belongs to this call and ends with it on
  // each return path.
  rt.declarePrivate("X_OPER", Value::chr("P"));
  ui::Toolkit* tk = toolkitOf(rt);
  auto& areas = coreState(rt).areas;
  int area = areas.areaOf(alias);
  if (!tk || !area || !x_AccesTest(rt, "P")) return false;
  ui::WindowRef browse = ui::windowOf(rt.getVar("X_WFILE"));
  AreaScope scope(rt, area);
  output::ListTableScope rows(rt, browse.get(), true);
  table::Table& t = *areas.table(area);
  // `make` runs with the table's area selected and the browse's rows in force, so it meets the
  // table as the list will.
  output::PrintJob job = output::newPrint(make(t));
  // The end test is set here, but moving to the next row is not: the spec from `make` has to bring
  // it, for instance through countRowsPrinted.
  job.atEnd = [&t] { return t.eof(); };
  output::applySelection(job, rows.selection());
  output::OutputHost host = output::hostFromRuntime(rt);
  return output::runList(*tk, host, job).printed;
}

}  // namespace qv::entity
