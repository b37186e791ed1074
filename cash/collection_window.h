// H_INCMREPS: a received amount spread over a firm's unpaid invoices,
// oldest first, in a list window where the user may change the shares.
//
// Layer: cash, over fac and firm (opened when needed), the list window and
// the one-value dialog of ui.
//
// Candidates, fac in date order (order 2) up to the date: lei invoices whose
// list code holds "F", state "V" or "P", open amount VALINC + VALREV -
// VALPLA above 0, partner a firm: every firm of the given firm's fiscal
// code (COD1 not empty and not beginning "0 "), else the given firm only.
// The window: narrow screens (40 columns or fewer) a mark ("X" when
// allocated), number, date, "Neincasat", "Repartiz" under "Suma:" + amount
// + " Ramas:" + left (8.2); wide ones also the partner and the type, under
// "Client:" + firm + " Suma:" + amount + " Ramas:" + left (15.2). Enter (or
// a double click) edits the share, Space toggles it (collection_spread.h),
// Esc closes. Without a screen the greedy spread is handed back as it is.
//
// Contents: spreadCandidates, incMRepS, registerCollectionSpread.
#pragma once

#include <string>
#include <vector>

#include "cash/collection_spread.h"
#include "platform/formula/registry.h"

namespace qv::cash {

// The candidates of the firm (all firms when blank) up to the date, fac and
// firm open; *why the refusal ("Firma negasita " + code + " in firme").
std::vector<SpreadInvoice> spreadCandidates(Runtime& rt, const std::string& firm, Date upTo,
                                            std::string* why);

// The spread with its window; false with *message when the parameters are
// wrong or the tables cannot be used.
bool incMRepS(Runtime& rt, const Value& firm, const Value& amount, const Value& day,
              std::vector<SpreadInvoice>* invoices, double* left, std::string* message);

// H_INCMREPS(firm, amount, date, @aAllocations, @nLeft, @cMessage).
void registerCollectionSpread(Registry& reg);

}  // namespace qv::cash
