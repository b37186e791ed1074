// The journal hierarchy and the look-ups by which the rest of the system
// finds the document type that applies to a journal.
//
// Layer: scripts/doctypes, over the entity template's table scope (tables
// opened by alias for a look-up when the caller has not opened them).
//
// A journal code is blank-padded to five characters; its prefixes are its
// ancestors ("MIC" is a child of "MI", a child of "M"). A journal is of the
// last level when no other journal code begins with its trimmed code.
//
// Guarantees:
//   1. findDocType (SR_TDOC) answers the nearest ancestor that is a journal
//      type and has the type: a tdoc row on a prefix that is no journal is
//      never found. Found, tdoc stays on the type; not found, tdoc and tjur
//      are back on the records they were on.
//   2. The look-ups change no work area, order or filter of the caller.
//
// Contents: padJournal, journalExists, journalApplies, applicationCode, applicationName,
//           kApplicationName, findDocType, typeVisible, lastLevel,
//           nearestAncestor, ancestorHasBank, ancestorHasAccount.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv::doctypes {

// Trimmed and blank-padded (or cut) to five characters.
std::string padJournal(const std::string& code);
// Whether tjur has the journal (exactly, padded).
bool journalExists(Runtime& rt, const std::string& code);
// Whether the journal exists and its APLIC lists `letter` ("" = the
// application's own code H_APPLCODE).
bool journalApplies(Runtime& rt, const std::string& code, const std::string& letter = "");
// The application's own code (H_APPLCODE), "M" when unset.
std::string applicationCode(Runtime& rt);
// The application's name (the product of H_APPLIDNT); the browses' column
// of the application is headed with the name it has in this system.
std::string applicationName(Runtime& rt);
inline constexpr char kApplicationName[] = "qVELTO";

// SR_TDOC: key = the five-character journal + the rest of the type key
// (code, and model when known). fromParent starts one character shorter.
// The record found (0 when none); tdoc stays on it when `stay`.
std::uint32_t findDocType(Runtime& rt, const std::string& key, bool fromParent = false,
                          bool stay = true);

// TDOC_VIZIBIL for the current tdoc record (nullopt = no flag).
bool typeVisible(Runtime& rt, const std::string& filter, std::optional<bool> nearest);

// TJUR_UNIVEL: no journal code other than `code` begins with its trimmed code.
bool lastLevel(Runtime& rt, const std::string& code);
// The nearest existing ancestor of `code` (one character shorter down to one
// character), padded; nullopt when none.
std::optional<std::string> nearestAncestor(Runtime& rt, const std::string& code);
// TJUR_FATHERC / TJUR_FATHERM: the nearest ancestor's bank account, or its
// account or currency, is filled.
bool ancestorHasBank(Runtime& rt, const std::string& code);
bool ancestorHasAccount(Runtime& rt, const std::string& code);

}  // namespace qv::doctypes
