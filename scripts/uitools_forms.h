// Small tools of record screens: the help-column list of a browse read from
// the settings.
//
// Layer: scripts, over the core's settings (S_PARAM sections).
#pragma once

#include <string>
#include <vector>

#include "platform/value/value.h"

namespace qv::scripts {

// The names of a help-column setting: the text elements of a list,
// normalised (lower case, no blanks); anything that is no list gives none.
std::vector<std::string> helpColumnsOf(const Value& setting);
// X_READ_HLPCOL(cSection, cName): the setting cName of section cSection
// (default an empty list) through helpColumnsOf.
std::vector<std::string> readHelpColumns(const std::string& section, const std::string& name);

}  // namespace qv::scripts
