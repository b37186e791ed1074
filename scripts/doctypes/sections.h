// The named sections of a document type (the sub-memo container in tdoc's
// DESCR), the page format and the model rule.
//
// Layer: scripts/doctypes, over the core's sub-memo port.
//
// Sections and the models that keep them:
//   MACHETA TXTLIBER VALIDARE   "A"
//   INITIALIZARE                every model
//   MODEL FORMULE PgDescr:      "A" to "Z"
//   CONTARE                     " " and "A"
// OK flags (1-based positions of tdoc.OK): 2 VALIDARE, 3 FORMULE, 4 MODEL,
// 5 CONTARE, 6 INITIALIZARE; " " passed, "X" failed.
//
// Page format PgDescr:: eleven right-aligned numbers of three positions
// (page length, page width, text length, text width, top, bottom, left odd,
// left even, right odd, right even, copies); 33 characters give all, 30 the
// first ten and one copy, anything else the defaults.
//
// Contents: section names, flagPosition, PageFormat, readPageFormat,
//           pageFormatText, kPageVars, loadPageFormat, storePageFormat,
//           applyModelRule, threePos, sectionOf, physicalLines, putSection.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::doctypes {

inline constexpr char kMacheta[] = "MACHETA";
inline constexpr char kFreeText[] = "TXTLIBER";
inline constexpr char kInit[] = "INITIALIZARE";
inline constexpr char kValidation[] = "VALIDARE";
inline constexpr char kForm[] = "MODEL";
inline constexpr char kFields[] = "FORMULE";
inline constexpr char kPosting[] = "CONTARE";
inline constexpr char kPageDescr[] = "PgDescr:";

// The position (1-based) of a section's flag in OK; 0 for unchecked sections.
int flagPosition(const std::string& section);
// OK with the flag of `section` set to " " (passed) or "X".
std::string withFlag(std::string ok, const std::string& section, bool passed);
// Whether the section's flag is set.
bool flagged(const std::string& ok, const std::string& section);

using PageFormat = std::array<int, 11>;
inline constexpr PageFormat kDefaultPage = {62, 96, 56, 78, 2, 4, 12, 12, 6, 6, 1};
PageFormat readPageFormat(const std::string& text);
std::string pageFormatText(const PageFormat& p);
// TDOC_LUPG TDOC_LAPG TDOC_LUTXT TDOC_LATXT TDOC_MSUS TDOC_MJOS TDOC_MSTI
// TDOC_MSTP TDOC_MDRI TDOC_MDRP TDOC_NREX, in the order above.
extern const std::array<const char*, 11> kPageVars;
void loadPageFormat(Runtime& rt, const PageFormat& p);
PageFormat storedPageFormat(Runtime& rt);

// A number in three positions, right-aligned (the positions of the checks' messages).
std::string threePos(int n);

// The section's text; "" when missing (or the container damaged).
std::string sectionOf(const std::string& container, const std::string& name);
// The physical lines of a section text (split at LF, a CR before it
// dropped), without an empty one after a last line break.
std::vector<std::string> physicalLines(const std::string& text);
// Replaces a section; false when the container cannot hold it (unchanged).
bool putSection(std::string& container, const std::string& name, const std::string& text);
// The container after the model rule: the sections the model does not keep
// emptied, and for every model but " " the page format written.
std::string applyModelRule(std::string container, char model, const PageFormat& page);

}  // namespace qv::doctypes
