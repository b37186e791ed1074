// The layout of a definable data file (see layout.h).
#include "definable/layout.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/schema_definable.h"
#include "core/status_text.h"
#include "definable/restructure.h"
#include "entity/record/table_scope.h"
#include "platform/value/text.h"

namespace qv::definable {

// Turns the field rows that cmps holds for a file code into a table structure, and from that
// creates the data file when it is missing. The rows are gathered in code order and handed to the
// schema's layout, and the new table gets its catalogued indexes while it is still empty. Creation
// runs in a spare work area, and the caller's area is selected again whether it succeeds or fails.
bool liveFieldDefs(Runtime& rt, const std::string& code, std::vector<schema::FieldDef>* out) {
  entity::TableScope s(rt, "cmps", 1);
  table::Table* t = s.table();
  if (!t) return false;
  const int comp = t->fieldPos(col::COMP), tip = t->fieldPos(col::TIP), lge = t->fieldPos(col::LGE),
            lgz = t->fieldPos(col::LGZ);
  if (!comp || !tip || !lge || !lgz) return false;
  const std::string prefix = upperAscii(trimBlanks(code));
  out->clear();
  (void)t->seek(Value::chr(prefix), table::SeekMode::Soft);
  // Code C3 takes the rows C3 and C303, and the walk ends at the first code without that prefix.
  // An empty code matches every row.
  for (; !t->eof() && t->get(comp).str().compare(0, prefix.size(), prefix) == 0; (void)t->skip(1)) {
    if (t->deleted()) continue;
    const std::string type = t->get(tip).str();
    out->push_back({t->get(comp).str(), type.empty() ? ' ' : type[0],
                    static_cast<int>(t->get(lge).num()), static_cast<int>(t->get(lgz).num())});
  }
  return true;
}

bool cmps_BldStr(Runtime& rt, const std::string& code, table::Structure* out) {
  std::vector<schema::FieldDef> defs;
  if (!liveFieldDefs(rt, code, &defs)) return false;
  *out = schema::definableLayout(std::move(defs));
  return true;
}

bool ensureDataFile(Runtime& rt, const std::string& code) {
  const int slot = slotOf(rt, lowerAscii(trimBlanks(code)));
  if (slot <= 0) return false;
  CoreState& s = coreState(rt);
  const CatalogueEntry e = s.registry[static_cast<std::size_t>(slot - 1)];
  Env& env = runEnv(rt);
  const std::string path = e.file + ".DBF";
  // A rebuild a crash interrupted is finished or undone before any use.
  if (!settleRebuild(rt, code)) return false;
  if (env.exists(path)) return true;
  table::Structure fields;
  if (!cmps_BldStr(rt, code, &fields)) return false;
  Status st = table::Table::create(env, path, fields);
  const int caller = s.areas.current();
  const int area = s.areas.firstFree(s.adHocBase());
  // The outcome travels in st, so the first failed step skips the later ones and still reaches the
  // close and the message.
  if (st.ok()) {
    s.areas.select(area);
    st = s.areas.use(path, "", {.exclusive = true, .readOnly = false});
    // At most 8 indexes are built; the first empty index name or blank key ends the list, so
    // entries after a gap are not reached.
    for (int i = 0; st.ok() && i < 8 && !e.indexes[static_cast<std::size_t>(i)].empty(); ++i) {
      const std::string key = e.indexKeys[static_cast<std::size_t>(i)];
      if (trimBlanks(key).empty()) break;
      st = s.areas.table()->createIndex(e.indexes[static_cast<std::size_t>(i)] + ".NTX", key);
    }
    (void)s.areas.close(area);
    s.areas.select(caller);
  }
  if (!st.ok()) {
    (void)env.remove(path);  // a half-made file would pass for an existing one
    showCoreMessage(rt, "Fisierul " + e.title + " nu poate fi creat: " + statusText(st));
    return false;
  }
  return true;
}

}  // namespace qv::definable
