// The small screens of the cash and bank register: the sheet pick list, the
// sheet form, the cumulated sum of a spread document, and the dictionary
// lists of the second explanation.
//
// Layer: cash, over the toolkit; inc is read through its work area and
// left on its order and record.
//
//   HLP_INC(top, left, bottom, cJournal, lEnter)   the rows of the journal
//       in order 1, the first row of each sheet marked "*" (XFIRST); Enter
//       hands the chosen row's sheet back to the field.
//   INC_GETFILA(cTitle, @cSheet)   the form "Fila:" (F1 the sheet pick list
//       of X_JUR); true when accepted with a sheet.
//   INC_SUM   F2 of the browse: for a row numbered base + "/" + 2 digits,
//       "Suma totala   : " [currency amount + " " + currency + " / "] + lei
//       + " lei" and "in documentele: " + base + "/..", " Revenire "; any
//       other row beeps.
//   INC_LOBSFAC(cKind, @nLength, @lUpper)   whether the dictionary rubric
//       "Tip incasare" (kind "I") or "Tip plata   " (kind "P") has terms,
//       with the width and case of its first term.
//
// Contents: firstOfSheet, pickSheet, pickPartLetter, askSheet, showSubRowSum,
//           ExplanationList explanationList explanationRubric rubricOf.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::cash {

// XFIRST: whether the current row of inc (order 1) is the first of its sheet.
bool firstOfSheet(table::Table& inc);

// HLP_INC; true when a sheet was handed back.
bool pickSheet(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
               const std::string& journal, bool enter);

// INC_GETFILA: the sheet typed, nullopt when abandoned.
std::optional<std::string> askSheet(Runtime& rt, const std::string& title,
                                    const std::string& sheet);

// INC_SUM over the current row of inc; false (a beep) when it is no sub-row.
bool showSubRowSum(Runtime& rt);

// HLP_TIPFACT: the list "Tipuri de factura" (" F -Factura", " V -Vama",
// " C -Cheltuieli"); the letter chosen is typed.
bool pickPartLetter(Runtime& rt, int top, int left);

// INC_LOBSFAC: the dictionary list of the second explanation of a kind.
struct ExplanationList {
  bool exists = false;
  int length = 0;
  bool upper = false;
};
ExplanationList explanationList(Runtime& rt, const std::string& kind);
// The rubric of the second explanation of the buffer's row: "Tip incasare"
// or "Tip plata   " when its type has the flag "c" and the list exists;
// "" otherwise.
std::string explanationRubric(Runtime& rt);
// The same of any rubric (12 characters) of the dictionary.
ExplanationList rubricOf(Runtime& rt, const std::string& rubric);

}  // namespace qv::cash
