// The checks of the identifiers partners and accounts carry: the Romanian
// fiscal code (CIF) and its fiscal attribute, the personal numeric code
// (CNP), a fiscal identifier judged by the country of the partner's
// locality, the IBAN and the trade-register number.
//
// Layer: parties (subsystem 6). Pure functions of their arguments: they read
// no table and change nothing; the look-ups by firm and locality that some
// callers need live in partner_checks.h. The message of a check is "" when
// the identifier is valid, else the system's own text for the first step
// that failed; the texts are frozen: forms, document validation and user
// formulas compare and show them.
//
// Contents: CifCheck valCif, valCnp, valCifByCountry, ibanLength verifyIban,
//           CrcCheck extCrc.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/value/date.h"

namespace qv::parties {

// ---- Fiscal code (H_VALCIF) -------------------------------------------------------
// Weights 7 5 3 2 1 7 5 3 2 over the code padded to 10 digits; the control
// digit is (sum x 10) mod 11, 10 counting as 0. "0" is valid (no code).
struct CifCheck {
  std::string attribute;  // the text without its digit part, trimmed ("RO")
  std::string digits;     // the digit part
  std::string message;    // "" = valid
  bool ok() const { return message.empty(); }
};
CifCheck valCif(std::string_view value);

// ---- Personal numeric code (H_VALCNP) ---------------------------------------------
// Weights 2 7 9 1 4 6 3 5 8 2 7 9; the control digit is the sum mod 11, 10
// counting as 1. An empty sex, an empty date or an empty county skips that
// test. The first digit 0 belongs to no century and fails as a sex digit.
std::string valCnp(std::string_view value, std::string_view sex = "", Date birth = Date(),
                   std::string_view county = "");

// ---- Fiscal identifier by country (H_VALCIFCIF) -------------------------------------
// country: the country code of the partner's locality, nullopt when the
// locality is unknown (locality is its name, for that message). "RO..." is
// a fiscal code whose attribute must be "RO"; two upper-case letters first
// make a foreign identifier; otherwise a Romanian locality checks a 13-
// character value as a CNP and any other as a fiscal code without attribute,
// and a locality of another country accepts anything.
CifCheck valCifByCountry(std::string_view value, const std::optional<std::string>& country,
                         std::string_view locality);

// ---- IBAN (H_VERIFIBAN) ------------------------------------------------------------
// The length an IBAN of a country must have (ISO 13616 registry), 0 for a
// country the registry does not list.
int ibanLength(std::string_view country);
// Blanks removed; "RO" and any prefix the registry lacks must have 24
// characters, other countries their registry length; then the mod-97 check
// with the first four characters moved to the end.
std::string verifyIban(std::string_view value);

// ---- Trade-register number (EXT_CRC) ------------------------------------------------
// A letter, a 2-digit county code, "/", 1 to 5 digits, "/", a 4-digit year.
struct CrcCheck {
  std::string county;  // the first 3 characters ("J40"); "" when invalid
  double number = 0;
  double year = 0;
  std::string message;
  bool ok() const { return message.empty(); }
};
CrcCheck extCrc(std::string_view value);

}  // namespace qv::parties
