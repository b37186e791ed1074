// The registry of definable files held by the run: the memory variable
// X_FISIERE (one record per file, in the edition's order), the current file
// (X_INDEX, X_FIL) and the cached field descriptors of each file.
//
// Layer: definable (subsystem 13), over the core's catalogue and tables by
// alias.
//
// Entry slots (1-based, as formulas index them):
//   1 code (2 characters, upper case; "" = disabled)   2 plural   3 singular
//   4 field descriptors (nil = not loaded)   5 period column position
//   6 codes opened writable beside the file   8 codes opened beside the file
//   10 level (SAL_READNIVC)
//
// Guarantees:
//   1. A disabled entry (blank code) gives X_FIL 0 and is skipped by every
//      loop over the registry.
//   2. resetDescriptors is the one way cached descriptors are dropped; every
//      change of field definitions calls it.
//
// Contents: slots, X_SETFIS, SAL_FINDEX, GET_XFISOBJ, SAL_GETNAMEXFIS,
// SAL_READNIVC, resetDescriptors, registeredCode.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::definable {

enum EntrySlot {
  kCode = 1,
  kPlural = 2,
  kSingular = 3,
  kDescriptors = 4,
  kPeriodColumn = 5,
  kWritable = 6,
  kCompanions = 8,
  kLevel = 10,
};

// Number of entries of X_FISIERE (0 when the variable is not a list).
int entryCount(Runtime& rt);
// A slot of entry n (1-based); nil past the record's end.
Value entrySlot(Runtime& rt, int n, int slot);
// Sets a slot, growing the record when it is shorter.
void setEntrySlot(Runtime& rt, int n, int slot, Value v);
// The code of entry n ("" when disabled or out of range).
std::string entryCode(Runtime& rt, int n);
// X_INDEX and its code.
int currentIndex(Runtime& rt);
std::string currentCode(Runtime& rt);

// X_SETFIS: makes entry n current; X_FIL (the catalogue handle of its alias,
// 0 when unavailable).
int x_SetFis(Runtime& rt, int n);
// SAL_FINDEX: the entry with exactly this code, 0 when none.
int sal_FIndex(Runtime& rt, const std::string& code);
// GET_XFISOBJ: a slot of the first entry whose code begins with code; "".
Value get_XFisObj(Runtime& rt, const std::string& code, int slot);
// SAL_GETNAMEXFIS: plural and singular names from the catalogue; false
// when the catalogue cannot be read. accept (may be empty) sees each entry.
// Declares PERIOADA (public, empty) when the run has not.
bool sal_GetNameXFis(Runtime& rt, const std::function<bool(const Value& entry)>& accept);
// SAL_READNIVC: the largest level of slot 10 over the entries, at least 1.
int sal_ReadNivC(Runtime& rt);
// Drops the cached descriptors of the file with this code, or of every
// file when code is empty.
void resetDescriptors(Runtime& rt, const std::string& code = "");
// Whether the two characters are the code of a registered (enabled) file;
// compared upper-cased.
bool registeredCode(Runtime& rt, std::string_view two);

// RAII: makes another entry current for a while; the previous X_INDEX and
// X_FIL come back at the end.
class CurrentFile {
 public:
  CurrentFile(Runtime& rt, int n);
  ~CurrentFile();
  CurrentFile(const CurrentFile&) = delete;
  CurrentFile& operator=(const CurrentFile&) = delete;
  int fil() const { return fil_; }

 private:
  Runtime& rt_;
  Value index_, fil0_;
  int fil_ = 0;
};

}  // namespace qv::definable
