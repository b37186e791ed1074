// The definable files in the operations program's main menu: one row per
// active file opening its pull-down (PULLDWNOP, by name), the widths of the
// pull-downs that carry them, and the separators.
//
// Layer: programs, over the registry of definable files (X_FISIERE) read
// as a formula variable; the definable-file subsystem is reached by name.
//
// Contents: definableRows, anyActive, calcWidth, xLine, pullDwnFisGen,
// codesOf.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "programs/operations/main_menu.h"

namespace qv::operations {

// One row of pad per active file among codes, in X_FISIERE order: its
// plural name, opening its pull-down; none without PULLDWNOP.
std::vector<MenuRow> definableRows(Runtime& rt, const std::string& pad,
                                   const std::vector<std::string>& codes);
// Whether any of the codes is an active file.
bool anyActive(Runtime& rt, const std::vector<std::string>& codes);
// CALC_WIDTH: the largest of nMin and the plural names of the active files
// among codes.
int calcWidth(Runtime& rt, const std::vector<std::string>& codes, int nMin);
// XLINE: n box-drawing horizontal lines.
std::string xLine(int n);
// PULLDWNFISGEN: {plural, "PullDwnOp (" + STR(n, 2) + ")"} appended to
// items for each active file among the codes.
void pullDwnFisGen(Runtime& rt, Value& items, const std::vector<std::string>& codes);
// The codes of a ";"-separated text, a single code or a list of codes.
std::vector<std::string> codesOf(const Value& v);

}  // namespace qv::operations
