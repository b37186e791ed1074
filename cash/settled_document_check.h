// The document a register row settles, checked from the form (INC_VALFAC):
// a sales invoice of "MVF  " for a collection, a reception's supplier,
// customs or expenses part for a payment. A valid document fills the
// buffer INC_ with its partner, first explanation and account (which the
// form then locks: INC_DOCFIX), its open amounts and VAT not yet due, and
// by default the row's amounts; an empty number clears them.
//
// Layer: cash, over the buffer INC_ and the tables fac and tran.
//
// Guarantees:
//  1. A refusal changes no buffer variable and hands its text back.
//  2. The tables keep their orders and records.
//
// Contents: ValFacMode, incValFac.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::cash {

struct ValFacMode {
  bool generated = false;   // a generated spreading row: the partner must match
  bool keepAmount = false;  // the row's amounts stay as typed
};

// INC_VALFAC(cMode, @cMessage, lKeepAmount): true when the document may be
// settled (or none is named); *message receives the refusal.
bool incValFac(Runtime& rt, const ValFacMode& mode, std::string* message);

// The name of an account of the chart (VF_CONT), "" for a blank or unknown
// one: what the form shows after "CONT CORESPONDENT:".
std::string accountName(Runtime& rt, const std::string& account);

}  // namespace qv::cash
