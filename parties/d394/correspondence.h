// The VAT correspondence table of the declaration 394 (p1): the operation
// codes of a purchase or a sale (D394T_OPA, D394T_OPL) and the admissible
// document types (D394T_VDOCA, D394T_HDOCA); and the key comparison with
// "~" for any character (H_CMPCHEI) the correspondence rows are matched by.
//
// Layer: parties (subsystem 6), over core's tables by alias.
// Guarantees:
//   1. p1 is read only; a p1 the caller has open gets its record position
//      back, one opened here is closed again; the work area comes back.
//   2. The four operation results pass through as the table holds them.
//
// Contents: cmpChei, OperationCodes, Direction, operationCodes,
//           documentTypeValid, DocumentType documentTypes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::parties::d394 {

// H_CMPCHEI: a shorter value padded with blanks to the pattern's length; a
// different length fails; "~" in the pattern matches any character.
bool cmpChei(const std::string& value, const std::string& pattern);

enum class Direction { Purchase, Sale };
struct OperationCodes {
  std::string results[4] = {" ", "    ", " ", " "};
  std::string message;
  bool ok = false;
};
// D394T_OPA (Purchase), D394T_OPL (Sale), arguments checked.
OperationCodes operationCodes(Runtime& rt, Direction d, const std::string& operation,
                              const std::string& partnerType, const std::string& key2,
                              const std::string& key3, const std::string& documentType);

// D394T_VDOCA: whether a "DA" row has exactly the three keys; nullopt when
// p1 cannot be opened.
std::optional<bool> documentTypeValid(Runtime& rt, const std::string& partnerType,
                                      const std::string& person, const std::string& code);

struct DocumentType {
  std::string code, text1, text2, sortKey;
};
// D394T_HDOCA: a filter left empty (nullopt) takes every row; nullopt when
// p1 cannot be opened.
std::optional<std::vector<DocumentType>> documentTypes(Runtime& rt,
                                                       const std::optional<std::string>& type,
                                                       const std::optional<std::string>& person);

inline constexpr char kNoCorrespondences[] = "Eroare deschidere fisier Corespondente TVA!";

}  // namespace qv::parties::d394
