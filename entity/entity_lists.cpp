// The lists of an entity.
//
// Layer: entity. See entity_lists.h.
#include "entity/entity_lists.h"

#include "core/access.h"
#include "entity/record/buffer.h"
#include "entity/screen_parts.h"
#include "output/listdriver.h"
#include "output/listdriver_browse.h"
#include "output/printjob.h"

namespace qv::entity {

bool printEntity(Runtime& rt, const EntityDef& def, int n, ui::Window* browse) {
  if (n < 1 || n > static_cast<int>(def.lists.size())) return false;
  OperationScope op(rt, def, 'P');
  if (!x_AccesTest("P")) return false;
  table::Table* t = entityTable(rt, def);
  ui::Toolkit* tk = toolkitOf(rt);
  if (!t || !tk) return false;
  const ListDef& list = def.lists[static_cast<std::size_t>(n - 1)];
  std::vector<BrowseColumn> all = columnsOf(def, *t);
  std::vector<int> wanted = list.columns;
  if (wanted.empty())
    for (int i = 0; i < static_cast<int>(all.size()); ++i) wanted.push_back(i);
  output::ListTableScope scope(rt, browse, true);
  output::JobSpec spec;
  spec.code = list.code;
  spec.name = list.name;
  spec.header = {list.name};
  for (int i : wanted) {
    if (i < 0 || i >= static_cast<int>(all.size())) continue;
    const BrowseColumn& c = all[static_cast<std::size_t>(i)];
    if (c.optional && c.flags.find('N') != std::string::npos) continue;  // the table lacks it
    int pos = c.field.empty() ? 0 : t->fieldPos(c.field);
    output::ValueFn value = c.data
                                ? output::ValueFn([&rt, t, f = c.data] { return f(rt, *t); })
                                : output::ValueFn([t, pos] { return pos ? t->get(pos) : Value(); });
    spec.columns.push_back(output::newColumn(
        c.heading, value,
        c.picture.empty() ? std::nullopt : std::optional<std::string>(c.picture)));
  }
  output::PrintJob job = output::newPrint(std::move(spec));
  // The rows of the table as the scope left it (the browse's order, filters
  // and first row).
  job.nextRecord = [t] { (void)t->skip(1); };
  job.atEnd = [t] { return t->eof(); };
  output::applySelection(job, scope.selection());
  output::OutputHost host = output::hostFromRuntime(rt);
  return output::runList(*tk, host, job).printed;
}

}  // namespace qv::entity
