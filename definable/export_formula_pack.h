// The packed text of an export formula (cmpf.FCALC of an export): two lists
// of up to fifteen operand formulas, each operand in braces, list 2 after a
// ";" ("{a}{}{c};{x}", ";{x}" when list 1 is empty).
//
// Layer: definable (subsystem 13).
//
// Guarantees:
//   1. Packing then unpacking gives back every operand (right-trimmed).
//   2. A stored text that is not of the packed shape unpacks to empty lists
//      and says so (ExportLists::damaged); it never stops the program.
//   3. An operand that holds "}{" or "};{" is refused at entry
//      (operandError), so a packed text always unpacks as it was packed.
//
// Contents: kOperands, ExportLists, cmpe_GetOper, cmpe_PutOper, packExport,
// unpackExport, operandError, registerExportFormulaPack.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv::definable {

inline constexpr int kOperands = 15;
inline constexpr int kOperandWidth = 100;
using Operands = std::array<std::string, kOperands>;  // each 100 wide

struct ExportLists {
  Operands list1, list2;
  bool damaged = false;  // the text was not of the packed shape
};

// CMPE_GETOPER: list 1 or 2 of the packed text, 15 texts of 100 characters;
// nullopt when the text is not of the packed shape.
std::optional<Operands> cmpe_GetOper(const std::string& packed, int list = 1);
// CMPE_PUTOPER: one list packed ("" when every operand is empty).
std::string cmpe_PutOper(const Operands& texts);
// Both lists packed: list 1, then ";" and list 2 when list 2 is not empty.
std::string packExport(const Operands& list1, const Operands& list2);
// Both lists of a stored text (damaged: both empty).
ExportLists unpackExport(const std::string& packed);
// The refusal of an operand typed in the export form ("" accepted): one the
// packing could not give back, or one that does not compile.
std::string operandError(Runtime& rt, const std::string& operand);

// CMPE_GETOPER(cText [, nList]) (an array of 15 texts), CMPE_PUTOPER(aTexts).
void registerExportFormulaPack(Registry& reg);

}  // namespace qv::definable
