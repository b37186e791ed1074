// LOTM_PRET: a value over the lots of an item in a warehouse, for package
// scripts and formulas (the largest, the smallest, the sum, the first or the
// last lot's value of an expression).
//
// Layer: stock, over the lot and receipt tables by alias.
//
// Rules: the lots are read in warehouse + item order from the first whose
// GEST + CODMAT begins with the key; a lot counts when its receipt is
// validated ("V" in its STARE) and the filter expression (default ".T.") is
// true with lotm selected. Flags: "M" the largest value, "m" the smallest
// (the first lot's value the starting point), "S" the sum, "t" the first
// counted lot's value, anything else the last's. No lot counted gives 0.
//
// Guarantees: lotm keeps its order and record, the selected area comes back;
// a key that is no text ends the program with "cheia incorecta/netransmisa in
// lotmPvin()", a filter or value that does not compile with "de sintaxa in
// parametrul valoare din lotmPvin()" (level 1).
//
// Contents: lotPrice, kLotPriceKey, kLotPriceSyntax.
#pragma once

#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/value.h"

namespace qv::stock {

inline constexpr char kLotPriceKey[] = "cheia incorecta/netransmisa in lotmPvin()";
inline constexpr char kLotPriceSyntax[] = "de sintaxa in parametrul valoare din lotmPvin()";

Value lotPrice(Runtime& rt, const Value& key, const Value& filter, const std::string& flags,
               const Value& value);

}  // namespace qv::stock
