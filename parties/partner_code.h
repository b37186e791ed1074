// The typed partner code that every document names its partner by: a type
// letter ("F" firm, "P" person, "G" warehouse, "S" section), an optional
// "-", then the entity code taken as 7 characters; and its four shared
// operations: look-up (VF_PART), input picture (PICT_PART), browse filter
// (FLT_PART), pick list (HLP_PART, register_parties.cpp).
//
// Layer: parties, over the entity template's look-ups.
// Guarantees:
//   1. A code whose 7 characters run past the entity's width (a person's 5,
//      a warehouse's or section's 4) names nobody, and no table is read.
//   2. vfPart opens each table it reads for the call and closes it again;
//      a table the caller has open stays open, on the partner's row, and the
//      caller's work area comes back.
//   3. Every output is blank (of its width) or 0 when the partner is not found.
//
// Contents: PartnerCode parsePartnerCode entityWidth, pictPart, partnerFilter,
//           CountyAs Partner vfPart.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/formula/runtime.h"

namespace qv::parties {

struct PartnerCode {
  char type = 0;
  std::string code;  // the entity's own width ("1234 " for a person)
};
// The entity code's width of a type letter: F 7, P 5, G and S 4, else 0.
int entityWidth(char type);
// nullopt: an unknown letter, or characters past the entity's width.
std::optional<PartnerCode> parsePartnerCode(std::string_view typed);

// PICT_PART: the picture of the entity code of a type; the code is cut to
// the entity's width and padded back to its own width.
std::string pictPart(char type, std::string* code);

// FLT_PART: whether a row's value passes the typed filter of a partner
// column, and the column's picture for it. beep: the filter is refused.
bool partnerFilter(const std::string& value, const std::string& typed, std::string* picture,
                   bool* beep);

// How the caller wants the county of the partner's locality.
enum class CountyAs { None, Code, Name };

// VF_PART's outputs, in their order after the code.
struct Partner {
  bool found = false;
  Value name = Value::chr(std::string(30, ' '));
  double counter = 0;
  std::string kind = std::string(11, ' ');
  std::string postal = std::string(7, ' ');
  std::string locality = std::string(20, ' ');
  std::string adr1 = std::string(40, ' '), adr2 = std::string(40, ' ');
  std::string county;
  std::string bank = std::string(35, ' ');
  std::string account = std::string(20, ' ');
  std::string fiscal = std::string(15, ' '), reg = std::string(15, ' ');
  std::string contDb = std::string(11, ' '), contCr = std::string(11, ' ');
};
// wholeType: the kind of a firm is "F" + all of TIP (the caller passed 11
// characters), else "F" + its first two.
Partner vfPart(Runtime& rt, std::string_view typed, bool wholeType, CountyAs county);

}  // namespace qv::parties
