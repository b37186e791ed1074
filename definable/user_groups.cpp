// User groups of the definitions (see user_groups.h).
#include "definable/user_groups.h"

#include <sstream>

#include "core/core_state.h"
#include "core/station.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// The edition's switch, one per Runtime; a run that never sets it has the gate off.
struct UserGroupsRun {
  bool on = false;
};

bool holds(const std::string& list, char g) {
  return list.find(g) != std::string::npos;
}

std::string settingsFile(Runtime& rt) {
  // The first catalogue entry for "tmp" that is not removed and has a directory decides. Without
  // one the name is empty, which declareUserGroups treats as no settings file.
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == "tmp" && !e.dir.empty())
      return e.dir + (e.dir.back() == '/' ? "" : "/") + "GCMD_" + trimBlanks(h_StatId()) + ".INI";
  return "";
}

}  // namespace

bool tfl_IsGrupeUtil(const std::string& admitted, const std::string& refused,
                     const std::string& userGroups) {
  // Trimmed first, so that a column holding only blanks counts as an empty list.
  const std::string da = trimBlanks(admitted), nu = trimBlanks(refused);
  // Each character is one group and a single passing group is enough: with "AB" admitted and "B"
  // refused, user "AB" fails on B but passes on A.
  for (char g : userGroups)
    if (g != ' ' && (da.empty() || holds(da, g)) && !holds(nu, g)) return true;
  return false;
}

bool userGroupsOn(Runtime& rt) {
  const UserGroupsRun* r = rt.findExt<UserGroupsRun>();
  // Looks without creating the state; a run that has none is off.
  return r && r->on;
}

void setUserGroupsEdition(Runtime& rt, bool on) {
  rt.ext<UserGroupsRun>().on = on;
}

std::string userGroupsFromSettings(const std::optional<std::string>& settings) {
  if (!settings) return "*";
  std::istringstream in(*settings);
  std::string line;
  while (std::getline(in, line)) {
    // Files with CR LF line ends leave the CR on the line; it is dropped here so that it cannot
    // end up in the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || trimBlanks(line).rfind("//", 0) == 0) continue;
    // The first matching key wins, whatever its case or the blanks around it: "grupeutilizator =
    // AB " gives "AB".
    if (lowerAscii(trimBlanks(line.substr(0, eq))) == "grupeutilizator")
      return trimBlanks(line.substr(eq + 1));
  }
  return "*";
}

void declareUserGroups(Runtime& rt) {
  const std::string file = settingsFile(rt);
  std::optional<std::string> text;
  std::string bytes;
  // A file that cannot be read leaves `text` unset and so gives "*", unlike a file with an empty
  // key, which gives "".
  if (!file.empty() && readWholeFile(runEnv(rt), file, &bytes).ok()) text = bytes;
  // Declared only once, so a later call just replaces the value.
  if (!rt.hasVar("H_GRUPEUTIL")) rt.declarePublic("H_GRUPEUTIL");
  rt.setVar("H_GRUPEUTIL", Value::chr(userGroupsFromSettings(text)));
}

bool admittedLists(Runtime& rt, const std::string& admitted, const std::string& refused) {
  if (!userGroupsOn(rt)) return true;
  // A value that is not text counts as no groups, which admits nothing while the gate is on.
  const Value groups = rt.getVar("H_GRUPEUTIL");
  return tfl_IsGrupeUtil(admitted, refused, groups.isText() ? groups.str() : "");
}

bool admitted(Runtime& rt, const Definition& d) {
  return admittedLists(rt, d.grutDa, d.grutNu);
}

int firstFileWindow(Runtime& rt) {
  if (!userGroupsOn(rt)) return 1;
  for (const Definition& d : readDefinitions(rt, "2"))
    if (d.options.empty() || (d.options[0] != 'H' && d.options[0] != 'h'))
      return std::max(1, std::atoi(d.number.c_str()));
  return 1;
}

PopupPlace operationsPopupPlace(Runtime& rt, int maxRow, int maxCol) {
  if (!userGroupsOn(rt)) return {};
  // Last column 79 gives 72 and 49 gives 47; last row 15 moves the top from 4 to 1.
  return {maxRow < 16 ? 1 : 4, maxCol < 50 ? maxCol - 2 : maxCol - 7};
}

void registerUserGroups(Registry& reg) {
  reg.add(
      "TFL_ISGRUPEUTIL",
      +[](Runtime& rt, Args& a) {
        // Answers from the user's groups even when the gate is off, since it does not go through
        // admittedLists.
        const Value groups = rt.getVar("H_GRUPEUTIL");
        auto text = [](const Value& v) { return v.isText() ? v.str() : std::string(); };
        return Value::logical(tfl_IsGrupeUtil(text(a[0]), text(a[1]), text(groups)));
      },
      2, 2);
}

}  // namespace qv::definable
