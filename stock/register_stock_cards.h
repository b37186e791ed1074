// The stock cards' functions for formulas and reports: LOTF_CHEIE (the card
// key), LOTF_PER (the period's text), LOTF_VALI and LOTF_VALE (the values
// of the current row of lotf), and the cards' screens OP_LOTF1, OP_LOTF0,
// LOTF_INC, LOTF_CMPL, LOTF1_VIEW, LOTF0_VIEW.
//
// Layer: stock. Called from registerStockFunctions.
#pragma once

#include "platform/formula/registry.h"

namespace qv::stock {

void registerStockCardFunctions(Registry& reg);

// LOTF_VALI / LOTF_VALE of the current row of lotf.
double lotfVali(Runtime& rt);
double lotfVale(Runtime& rt);

}  // namespace qv::stock
