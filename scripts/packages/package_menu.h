// The import/export menu of a browse (BLDIEMENU) and the start of the
// importer or exporter a package command's code names (B_IMPORT, B_EXPORT;
// the batch runs the same actions).
//
// Layer: scripts/packages, over the command store and the entity template's
// menu entries. The importers and exporters live in their subsystems and are
// called by registry name: one this program lacks is simply not run.
//
// Menu: the import commands ("I" + module) and the export commands ("E" +
// module) usable by the application; when both kinds exist each group is
// headed by an inactive "- Import -" / "- Export -" centred and padded with
// "-" to the width of the longest name (at least 10). The entry is titled
// "ImpExp", "Import" or "Export" by what exists, and absent when nothing does.
//
// Contents: PackageAction, packageAction, runPackage, importExportMenu,
//           importExportOnOpen, groupHeading.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entity/record/entity_def.h"
#include "platform/formula/runtime.h"

namespace qv::packages {

// What a command code starts: the registered function and whether it takes
// the browse's journal.
struct PackageAction {
  std::string function;  // "" for a code of no action
  bool journal = false;
};
// By the first five characters of the (upper-case) code: INOMM ITRAN IFAC_
// IINC_ ENOMM ETRAN EFAC_ EINC_ EFURF EFACF ELOTF.
PackageAction packageAction(const std::string& code);

// B_IMPORT / B_EXPORT: runs the action of the code with the journal when it
// takes one; false (a beep) for a code of no action or a function this
// program lacks, else the action's answer.
bool runPackage(Runtime& rt, const std::string& code, const std::string& journal);

// "- Import -" centred in `width` (at least 10) with "-".
std::string groupHeading(const std::string& word, std::size_t width);

// BLDIEMENU: the browse's menu-bar entry, nullopt when no command exists.
std::optional<entity::MenuEntry> importExportMenu(Runtime& rt, const std::string& module,
                                                  const std::string& journal);

// The same entry as a browse's `openMenu`: read from the command store each
// time the browse opens, whatever path opens it.
std::function<std::vector<entity::MenuEntry>(Runtime&)> importExportOnOpen(
    std::string module, std::string journal = "");

}  // namespace qv::packages
