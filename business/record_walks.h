// Walks over documents' tables that the screens share: the receipts of one
// supplier document (GET_TRANDOC), a grid's n-th record passing a condition
// (XGRID_SETPOS) and whether none passes (XGRID_EMPTY).
//
// Layer: business, over core's tables by alias (entity::TableScope).
// Guarantees:
//   1. GET_TRANDOC gives the caller's work area, tran's order and record back;
//      a tran the catalogue does not list gives no receipts.
//   2. XGRID_SETPOS leaves the grid's table on the record it found and the
//      caller's work area current; a position it cannot reach is reported to
//      the caller (the binding ends the run).
//
// Contents: receiptsOfDocument, gridSetPos, gridEmpty.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::business {

std::vector<std::string> receiptsOfDocument(Runtime& rt, const std::string& kind,
                                            const std::string& nrDoc, const Value& date,
                                            const std::string& partner);

// The test is called with the grid's table selected.
bool gridSetPos(Runtime& rt, int n, const std::string& alias, const std::function<bool()>& test);
bool gridEmpty(Runtime& rt, const std::string& alias, const std::function<bool()>& test);
inline constexpr char kBadGridPosition[] = "xgrid_setpos() -parametru eronat!";

}  // namespace qv::business
