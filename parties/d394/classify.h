// A partner as the informative declaration 394 groups it (TIP_PART394):
// type "1" to "4", legal or natural person, fiscal code, country, county,
// locality and address, from the firm or person and its locality, the
// local VAT-on-receipt register and the fiscal-code checks; and the user
// command "TXP394" that may override it for every partner or for listed
// ones.
//
// Layer: parties (subsystem 6), over the parties' tables by alias, the
// validators, the register (parties/vatstatus) and the command store.
//
// The 18 slots (Slots, the public array T_PART394 handed to "TXP394"):
//   1 partner code, 2 optional number (0 blanks a foreign type), 3 date,
//   4 name "", 5 type " ", 6 VAT on receipt " ", 7 "J"/"F" " ", 8 fiscal
//   code "", 9 attribute "  ", 10 digits " ", 11 country code "  ",
//   12 country name "", 13 county code "  ", 14 county numeric code "  ",
//   15 county name "", 16 locality "", 17 address "", 18 message "".
// Guarantees:
//   1. The caller's work area and the record positions (and orders) of
//      firm, loc, jud, tari and per come back, whatever the outcome.
//   2. Nothing is written; a failure is the message slot and false, the
//      slots filled before it keep their values.
//   3. The override applies only after a preparation (prepareOverride) set
//      a list: a text for every partner, or the codes listed, compared
//      whole (kind letter and "-" included).
//
// Contents: kSlots, Slots startSlots, classifyPartner, prepareOverride,
//           D394Run d394Run.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::parties::d394 {

inline constexpr int kSlots = 18;
// Slot n (1-based) at index n - 1.
using Slots = std::vector<Value>;
// The inputs (code, number, date) and the start values of slots 4 to 18.
Slots startSlots(const Value& code, const Value& number, const Value& date);

// The run's state of the declaration functions.
struct D394Run {
  Value override;  // NIL: none; a text; or an array of texts
  std::vector<std::pair<std::string, std::string>> models;  // H_SPLITNRFAC's
  bool modelsRead = false;
};
D394Run& d394Run(Runtime& rt);

// TIP_PART394 with arguments: fills slots 4 to 18; true when the partner is
// classified (slot 18 empty).
bool classifyPartner(Runtime& rt, Slots& slots);
// TIP_PART394 without arguments: the override list from "TXP394".
bool prepareOverride(Runtime& rt);

}  // namespace qv::parties::d394
