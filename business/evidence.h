// Payment evidence numbers (H_VERIFNREVID, H_ESTENREVID) and two small text
// helpers of the documents' screens (BLD_PICT, H_PADI).
//
// Layer: business. Pure functions over byte texts.
// An evidence number is 23 digits: characters 8 to 11 the month and the
// two-digit year, characters 22 and 23 the control (the sum of the first 21
// digits modulo 100, as two digits).
//
// Contents: EvidenceCheck checkEvidenceNumber, looksLikeEvidenceNumber,
//           numericPicture, interleave.
#pragma once

#include <string>
#include <string_view>

namespace qv::business {

struct EvidenceCheck {
  bool ok = false;
  std::string period;   // "martie 2024"
  std::string control;  // "00" until computed
  std::string message;
};
EvidenceCheck checkEvidenceNumber(std::string_view number);
bool looksLikeEvidenceNumber(std::string_view text);

// BLD_PICT: "9999999.99" for 10, 2.
std::string numericPicture(int length, int decimals);
// H_PADI: "A B C" for "ABC" and " ".
std::string interleave(std::string_view text, std::string_view fill);

}  // namespace qv::business
