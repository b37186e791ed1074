// The table catalogue: reading FILES.DBF rows into the table registry, the
// local catalogue that overrides it, and the registration of aliases at run
// time (H_NEWALIAS).
//
// Layer: core, over the work areas (core_state.h holds the registry).
//
// Rules of a catalogue read:
//   1. Only undeleted rows whose OPEN is empty or holds the application
//      code count; they are read in physical order.
//   2. The first row of an alias wins; a row with empty NAME and PATH is
//      skipped (in the local catalogue it removes the entry).
//   3. PATH goes through the path conversion and is taken relative to the
//      catalogue's directory unless absolute; index names relative to the
//      entry's directory; the first empty INDF ends the list.
//   4. "prn" aliases keep a PATH not beginning with "../" as written, with
//      NAME as the file name.
//
// Names: the h_Xxx functions keep the names of the formulas they are
// (h_NewAlias is H_NEWALIAS); the registry holds those names as data.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv {

struct CatalogueRow {
  std::string alias;  // lower case, trimmed
  std::string name, path, user, open;
  std::array<std::string, 8> indf{}, indk{};
};

// The counting rows of an open catalogue (rule 1), in physical order.
std::vector<CatalogueRow> readCatalogueRows(table::Table& t, const std::string& applCode);

// Registers a main-catalogue row (rules 2-4); false when skipped. Sets
// *printer when the row is a "prn" entry to be made absolute later.
bool registerRow(Runtime& rt, const CatalogueRow& row, const std::string& baseDir, bool* printer);
// Applies a local-catalogue row: remove, replace in place, or add.
void applyLocalRow(Runtime& rt, const CatalogueRow& row, const std::string& mainDir,
                   const std::string& localDir, bool* printer);

// H_NEWALIAS. Misuse ends the run (level 1).
struct NewAliasRequest {
  std::string alias, path, name;
  std::optional<std::string> title, mode;
  std::optional<std::vector<std::string>> indexes;
  std::string key;
  Value logKey;  // NIL: the key
};
void h_NewAlias(Runtime& rt, const NewAliasRequest& r);

}  // namespace qv
