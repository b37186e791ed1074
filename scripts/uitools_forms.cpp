// Small tools of record screens (see uitools_forms.h).
#include "scripts/uitools_forms.h"

#include "core/params.h"
#include "core/textutil.h"

namespace qv::scripts {

std::vector<std::string> helpColumnsOf(const Value& setting) {
  std::vector<std::string> out;
  if (!setting.isArray()) return out;
  // Order and duplicates are kept and elements that are not text are skipped: {"DEN", 5, "COD"}
  // gives den and cod. An empty list, the default below, gives an empty result.
  for (const Value& v : setting.arrayRef()->items)
    if (v.isText()) out.push_back(h_UCars(v.str()));
  return out;
}

std::vector<std::string> readHelpColumns(const std::string& section, const std::string& name) {
  return helpColumnsOf(xparam_V(section, name, Value::array()));
}

}  // namespace qv::scripts
