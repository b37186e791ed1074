// User groups of the definitions of the definable files: each operation,
// window and list definition (tfl) may name the groups admitted (GRUT_DA)
// and the groups refused (GRUT_NU); a user sees a definition only when one
// of his groups (H_GRUPEUTIL) is admitted.
//
// Layer: definable (subsystem 13).
//
// The gate belongs to one edition: it is off until the edition switches it
// on (setUserGroupsEdition); off, every definition is admitted and tfl's
// two columns are left as they are. The edition declares H_GRUPEUTIL at its
// start from the key "GrupeUtilizator" of the workstation's settings file
// ("GCMD_" + workstation + ".INI" in the temporary directory):
//   - key absent: "*", a group no definition names, so definitions without
//     group lists stay open and those admitting named groups stay closed;
//   - key present and empty: no groups, nothing is admitted.
// H_GRUPEUTIL only filters what the menus, browses and pick lists offer: it
// is not an access right (operations still pass X_ACCESTEST).
//
// Contents: tfl_IsGrupeUtil, userGroupsOn, setUserGroupsEdition,
// userGroupsFromSettings, declareUserGroups, admitted, admittedLists, firstFileWindow,
// PopupPlace, operationsPopupPlace,
// registerUserGroups.
#pragma once

#include <optional>
#include <string>

#include "definable/definition_row.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::definable {

// TFL_ISGRUPEUTIL: some group of the user (blanks ignored) is in the
// admitted list (or that list is empty) and not in the refused list. A user
// without groups is admitted to nothing.
bool tfl_IsGrupeUtil(const std::string& admitted, const std::string& refused,
                     const std::string& userGroups);

// Whether the run applies the gate (the edition that has user groups).
bool userGroupsOn(Runtime& rt);
void setUserGroupsEdition(Runtime& rt, bool on);

// H_GRUPEUTIL from the text of the settings file (nullopt: no file).
std::string userGroupsFromSettings(const std::optional<std::string>& settings);
// Declares H_GRUPEUTIL (public) from the workstation's settings file.
void declareUserGroups(Runtime& rt);

// The definition is offered to this user (always when the gate is off).
bool admitted(Runtime& rt, const Definition& d);
bool admittedLists(Runtime& rt, const std::string& admitted, const std::string& refused);

// The number of the file window a browse opens on: the first admitted
// window that is not a help window, 1 when the gate is off or none is.
int firstFileWindow(Runtime& rt);

// Where the file browse's pop-up of record operations (SALS_F10) stands:
// row 4, right column 72; in the edition with user groups row 4 (1 on a
// screen whose last row is below 16), right column MaxCol - 7 (MaxCol - 2
// when MaxCol is below 50).
struct PopupPlace {
  int top = 4, right = 72;
};
PopupPlace operationsPopupPlace(Runtime& rt, int maxRow, int maxCol);

// TFL_ISGRUPEUTIL(cDa, cNu).
void registerUserGroups(Registry& reg);

}  // namespace qv::definable
