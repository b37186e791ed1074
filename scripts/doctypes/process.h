// The template engine's entry points for the document subsystems: find the
// type by its key (the nearest journal that has it), refuse a flagged
// section, compile (through the caller's cache) and run a block.
//
// Layer: scripts/doctypes.
//
// Caches (formula arrays owned by the caller, one per run or print job):
//   CONTARE  entries {type key, compiled section}; a new entry is appended,
//            but when six are held it goes first and the list is cut to five
//   INITIALIZARE, VALIDARE   compiled afresh on every call
//
// A missing type shows "Tip document inexistent:" + key and answers: INI
// true, VAL false, CNT 0 rows (FRM ""). A missing block of an existing type
// is silent. A flagged section, or a structure error met while compiling,
// ends the run with level 1.
//
// Contents: TypeRecord, readType, compiledSection, iniProcess, valProcess,
//           cntProcess, blockExists, tell.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "scripts/doctypes/formula_section.h"

namespace qv::doctypes {

struct TypeRecord {
  std::string ok, descr;
};
// The type that applies to `key` (journal + code [+ model]); nullopt when none.
std::optional<TypeRecord> readType(Runtime& rt, const std::string& key);

// A message the user must see.
void tell(Runtime& rt, const std::string& text);

// The compiled section of the type (through `cache` for CONTARE); null when
// the type is missing (told). Ends the run on a flagged section or a
// structure error.
std::shared_ptr<CompiledSection> compiledSection(Runtime& rt, const std::string& key,
                                                 SectionKind kind, const Value& cache);

bool iniProcess(Runtime& rt, const std::string& key, const Value& cache);
bool valProcess(Runtime& rt, const std::string& key, const std::string& block, const Value& cache);
int cntProcess(Runtime& rt, const std::string& key, const std::string& block, const Value& cache);
// TDOC_VALEXISTS / TDOC_CNTEXISTS: whether the block exists; *rows its rows.
bool blockExists(Runtime& rt, const std::string& key, SectionKind kind, const std::string& block,
                 const Value& cache, int* rows);

}  // namespace qv::doctypes

namespace qv::doctypes {

// TDOC_FRMPROCESS: the rendered text of a form section (with its footer and
// header sections, "" none) of the type `key` (journal + code + model),
// through the one-entry cache {key, form}; "" when the type is missing
// (told) or the section does not exist.
std::string frmProcess(Runtime& rt, const std::string& key, const std::string& section,
                       const std::string& footer, const std::string& header, const Value& cache);
// TDOC_FRMEXISTS: whether the section exists; its rows and lines needed,
// and the form state (FCALL's record).
bool frmExists(Runtime& rt, const std::string& key, const std::string& section, const Value& cache,
               int* rows, Value* state, int* need);

}  // namespace qv::doctypes
