// The item catalogue's packages: items created in bulk from a package file
// (NOMM_IMPORT) and the catalogue written to one (NOMM_EXPORT), through the
// package framework.
//
// Layer: reference, over scripts/packages and the item entity.
//
// An imported row is checked whole before anything is written:
//   COD      upper case, blank-padded; empty gives "Cod vid !"; an existing
//            code "Articol existent: " + code;
//   GRUPA    empty or a group, exactly ("Grupa inexistenta: " + group);
//   UM       a unit, exactly ("Unitate de masura inexistenta: " + unit);
//   TVAPOZ   a VAT type with a current row that is no chapter ("Pozitia TVA
//            inexistenta: " + type), its rate into TVA;
//   ACZPOZ   empty or an excise position, exactly ("Pozitie acciz
//            inexistenta: " + position), its rate into ACZ;
//   PUVIN    the delivery price in lei (PVIN); the sale price stays 0;
//   DENUM, VAMAPOZ, VAMA copied.
// Every value must fit its field ("Valoare incorecta in campul " + field +
// " !"); the item's other fields take the form's defaults.
//
// Contents: itemFields, nommImport, nommExport.
#pragma once

#include <string>
#include <vector>

#include "scripts/packages/package_export.h"
#include "scripts/packages/package_import.h"

namespace qv::reference {

// The item importer's own fields of the package record.
const std::vector<std::string>& itemFields();
packages::ImportOutcome nommImport(Runtime& rt, const std::string& command);
packages::ExportOutcome nommExport(Runtime& rt, const std::string& command);

}  // namespace qv::reference
