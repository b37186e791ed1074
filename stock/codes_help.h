// F1 of a browse column of codes: the codes with their meanings in a list
// (under a title when given); the code chosen is typed as the column's
// filter.
//
// Layer: stock, over the list windows of ui/.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::stock {

std::function<void(Runtime&, int, int, int)> codesOffered(std::vector<std::string> lines,
                                                          std::size_t codeWidth,
                                                          std::string title = "");

}  // namespace qv::stock
