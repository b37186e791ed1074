// F1 of a browse column of codes: the codes with their meanings in a list
// (under a title when given); the code chosen is typed as the column's
// filter (or into the form field whose F1 it is).
//
// Layer: entity, over the list windows of ui/.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::entity {

std::function<void(Runtime&, int, int, int)> codesOffered(std::vector<std::string> lines,
                                                          std::size_t codeWidth,
                                                          std::string title = "");

// The same list, typing back the code given for each line (codes[i] for
// lines[i]) where a line's code is not its first characters.
std::function<void(Runtime&, int, int, int)> codesOffered(std::vector<std::string> lines,
                                                          std::vector<std::string> codes,
                                                          std::string title = "");

}  // namespace qv::entity
