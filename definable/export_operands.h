// The operands of an export formula as cmpf.FCALC stores them: list 1 then,
// when list 2 has any operand, ";" and list 2; a list is its operands up to
// the last non-empty one, each enclosed in "{" and "}" ("{}" for an empty
// one inside the list); a row whose list 1 is empty begins with ";{".
//
// Layer: definable (subsystem 13), pure.
//
// Contents: unpackOperands, kDamagedOperands.
#pragma once

#include <string>
#include <vector>

namespace qv::definable {

// The operands of list 1 or 2 (right-trimmed; trailing empty ones dropped).
// A text not of the packed shape gives no operands and sets *damaged.
std::vector<std::string> unpackOperands(const std::string& packed, int list, bool* damaged);

inline constexpr const char* kDamagedOperands = "de structura in formula de export !";

}  // namespace qv::definable
