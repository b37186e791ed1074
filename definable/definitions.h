// Operation, window, list and export definitions of a definable file (table
// tfl): the kinds and their number ranges, the option letters, the look-up
// VF_TFL, the refresh of the computed counts (TFL_REFR) and the marks of a
// definition in the field definitions (CMPS_OPER).
//
// Layer: definable (subsystem 13), over the core's tables and locks.
//
// Kinds (ORD, TIP, numbers compared as two-character text):
//   " " INC./SF. 01-02   "0" INITIAL 01-03   "1" OPERATIE 01-99
//   "2" FISIER 01-20     "3" ARTICOL 01-20   "5" LISTA 01-99
//   "7" EXPORT 01-09, 0A-0J
//
// Guarantees:
//   1. Window and list numbers (kinds "2", "3", "5") take two digits only:
//      "1A" would take mark position 1 and rewrite window 01's marks.
//      Operations keep their text range ("1A" is an operation number).
//   2. TFL_REFR writes only NCOL and LAT, under the file lock of tfl; the
//      rows' update counters stay as they are (they guard the editors).
//   3. CMPS_OPER touches mark positions only (lists 16-99 have none), raises
//      the counter of each field row it rewrites, under the file lock of
//      cmps, and drops the file's cached descriptors.
//
// Contents: kindName, numberRangeRefusal, tfl_Vero, operationOptionsError,
// windowOptionsError, vf_Tfl, tfl_Refr, cmps_Oper, read_HlpDefinitions.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::definable {

// The kind name (TIP) of a kind digit, padded to 8; "" for an unknown kind.
std::string kindName(const std::string& kind);
// The refusal of a number outside its kind's range ("" when accepted).
std::string numberRangeRefusal(const std::string& kind, const std::string& number);
// TFL_VERO: every non-blank letter allowed, none repeated.
bool tfl_Vero(const std::string& letters, const std::string& allowed);
// The refusal of an operation's options (kind "1"), "" when accepted.
std::string operationOptionsError(const std::string& letters);
// The refusal of a record window's options (kind "3"), "" when accepted.
std::string windowOptionsError(const std::string& letters);

struct TflFound {
  bool found = false;
  std::string name;  // DENUM, blanks when not found
  int counter = 0;
};
// VF_TFL: the definition FIS+ORD+NR (or a prefix); a damaged index ends the run.
TflFound vf_Tfl(Runtime& rt, const std::string& key);
// TFL_REFR: NCOL and LAT of every definition of the current file.
bool tfl_Refr(Runtime& rt);
// CMPS_OPER: "M"ove, "C"opy or "G"empty the mark position of definition
// number src (to dst) in every field of the current file.
bool cmps_Oper(Runtime& rt, const std::string& op, const std::string& kind, const std::string& src,
               const std::string& dst);

// READ_HLP_DEFINITIONS: {lower-case code padded to 4, window number} for
// each registered file with a main help window (a file window whose
// options begin "H"); built once, rebuilt after a reset with "-".
Value read_HlpDefinitions(Runtime& rt, const std::string& mode);

}  // namespace qv::definable
