// The printed sheet of a cash or bank journal: the cash register
// (INC_PRINTREG, "Fila tip registru  ") and the borderou (INC_PRINTBOR,
// "Fila tip borderou  ") of one closed sheet.
//
// Layer: cash, over inc (order 1) and the print jobs of output/; partners'
// names by VF_PART.
//
// A sheet is printed only when it has collections or payments ("Nu exista
// incasari/plati pentru fila aleasa !"), is closed ("Fila nu este inchisa
// !") and the row before it is the previous sheet's balance ("Fila
// precedenta nu este inchisa !"): its balances open the register.
//
// The register: "SOLD  FILA: " + previous sheet + "    DATA : " + its date
// with the opening balances; per row its number ("9999."), its date ("ll.zz",
// left out when the sheet has one date), the document (type + number, the
// document date after it), the explanation ("F-"/"R-" + the settled number,
// explanation 1 and the partner's name), the amounts (a currency journal:
// currency collected and paid, the rate |lei / currency|, lei collected and
// paid); then "-------->> RULAJ FILA: " with the sums and "-------->> SOLD
// FILA: " with the closing balances.
// The borderou: per row its number, date, "type-number-document date", the
// settled document and the partner (one column in a currency journal), the
// amounts (blank when 0), and " TOTAL:".
//
// Guarantees:
//   1. Every sum and balance is to the cent: the rows' amounts are added at
//      2 decimals, the closing balance is the opening one plus the sums.
//   2. inc comes back on its order and record.
//
// Contents: SheetRow, SheetPrint, loadSheet, registerLines, borderouLines,
//           registerCashLists.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv {
class Registry;
}

namespace qv::cash {

struct SheetRow {
  std::string kind, type, number, settled, part, explanation, partnerKind, partner, partnerName;
  Date day, documentDay;
  double lei = 0, currency = 0;
};

struct SheetPrint {
  std::string journal, journalName, sheet, previous;
  Date previousDay, closingDay;
  bool foreign = false;
  double openLei = 0, openCurrency = 0;
  std::vector<SheetRow> rows;
  // The dates of the rows: first and last.
  Date first() const;
  Date last() const;
};

// The sheet's rows and balances; the refusal ("" when printable).
std::string loadSheet(Runtime& rt, const std::string& journal, const std::string& sheet,
                      SheetPrint* out);

std::vector<std::string> registerTitles(const SheetPrint& s);
std::vector<std::string> registerLines(const SheetPrint& s);
std::vector<std::string> borderouTitles(const SheetPrint& s);
std::vector<std::string> borderouLines(const SheetPrint& s);

// INC_PRINTREG, INC_PRINTBOR.
void registerCashLists(Registry& reg);

}  // namespace qv::cash
