// The recorder's table (see schema_screens.h).
#include "core/schema_screens.h"

#include "core/columns/columns.h"
#include "core/schema_build.h"
#include "core/schema_fields.h"

namespace qv::schema {

// Built on the first call and kept for the whole run, so callers may hold the reference; the
// shared table list stores its own copy.
const TableSchema& demoScreensSchema() {
  // SCR holds 80 x 25 cells of two bytes each, hence 4000.
  static const TableSchema t = {
      .alias = "demo",
      .name = "DEMO",
      .title = "Ecrane demonstrative",
      .titleOne = "Ecran demonstrativ",
      .fields = {N("C_ROW", 3), N("C_COL", 3), N("C_TYPE", 2), C("SCR", 4000)}};
  return t;
}

Status addDemoScreens(Env& env, const std::string& dataDir) {
  const TableSchema& t = demoScreensSchema();
  // The table comes first, so a failed creation returns before the catalogue gains a row for it.
  QV_TRY(createTable(env, dataDir, t));
  return fillRows(env, dataDir, "file",
                  {{{col::ALIAS, Value::chr(t.alias)},
                    {col::NAME, Value::chr(t.name)},
                    {col::USER, Value::chr(t.title)},
                    {col::USER_SG, Value::chr(t.titleOne)}}});
}

}  // namespace qv::schema
