// The field descriptors of a definable file (CMPS_DESCR), built from its
// cmps rows and cmpf formulas and cached in slot 4 of its registry entry.
//
// Layer: definable (subsystem 13), over the core's tables by alias.
//
// Descriptor slots (1-based, 43):
//   1 code  2 type  3 width  4 decimals  5 condition field  6 reference kind
//   ("D" rubric, "N" nomenclature, " ")  7 rubric or alias  8 validation
//   block  9 join marker  10 initialisation block  11 file-window marks
//   12 file-window title  13 record-window marks  14 record-window label
//   15 list marks  16-19 list titles  20 {condition value, block} pairs
//   21 column position  22 first order whose key begins with the field
//   23 open flag  24 name  25-33 export conditions E1..E9  34-43 EA..EJ
//   (nil when the column is absent from cmps)
//
// Guarantees:
//   1. A load that cannot open cmps or cmpf caches nothing: slot 4 stays
//      nil, the open's message was shown, and the caller refuses its read,
//      write or operation (a replace would otherwise write fieldless records).
//   2. Every descriptor of the file, open or closed, in field-code order.
//
// Contents: DescriptorSlot, cmps_BldCmpList, descriptors, h_ModCimp,
// vf_Cmps, slot helpers.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::definable {

enum DescriptorSlot {
  dCode = 1,
  dType = 2,
  dWidth = 3,
  dDec = 4,
  dCond = 5,
  dRefKind = 6,
  dRef = 7,
  dValid = 8,
  dJoin = 9,
  dInit = 10,
  dFileMarks = 11,
  dFileTitle = 12,
  dFormMarks = 13,
  dFormLabel = 14,
  dListMarks = 15,
  dListTitle1 = 16,
  dFormulas = 20,
  dColumn = 21,
  dOrder = 22,
  dOpen = 23,
  dName = 24,
  dExport1 = 25,
  kDescriptorSlots = 43,
};

// A slot of a descriptor (nil out of range).
const Value& dslot(const Value& descriptor, int slot);
std::string dtext(const Value& descriptor, int slot);
int dnum(const Value& descriptor, int slot);

// CMPS_BLDCMPLIST: makes sure the current file's descriptors are loaded;
// false when they could not be (guarantee 1) or no file is current.
bool cmps_BldCmpList(Runtime& rt);
// The loaded descriptors of the current file (loading them); null when
// they cannot be loaded.
const std::vector<Value>* descriptors(Runtime& rt);
// H_MODCIMP: the current file has an open field with this code whose
// record-window marks contain "M".
bool h_ModCimp(Runtime& rt, const std::string& code);

struct CmpsFound {
  bool found = false;
  std::string name;  // DENUM, blanks when not found
  int counter = 0;   // NB_UPD
};
// VF_CMPS: key look-up in cmps (order 1); a damaged index ends the run.
CmpsFound vf_Cmps(Runtime& rt, const std::string& code);

}  // namespace qv::definable
