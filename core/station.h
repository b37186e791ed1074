// The workstation and the platform words: H_STATID, H_OS, H_STOS, H_DBEXT.
//
// Layer: core. H_STATID goes into temporary file names and commands, so it
// keeps only letters, digits and blanks of the environment variable STATION.
//
// Names: the h_Xxx functions keep the names of the formulas they are
// (h_DbExt is H_DBEXT); the registry holds those names as data.
#pragma once

#include <string>

namespace qv {

// "" when STATION is empty; else right-trimmed, padded to 2, or its last two.
std::string h_StatId();
// The word of environment H_OS (else OS), and of H_STOS; case "l" lower, "u" upper.
std::string h_Os(const std::string& cse = "");
std::string h_StOs(const std::string& cse = "");
inline std::string h_DbExt() {
  return ".DBF";
}

}  // namespace qv
