// The rules of the row operations. See invoice_line_rules.h.
//
// Layer: invoicing.
#include "invoicing/invoice_line_rules.h"

#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::invoicing {

// Decides row operations from plain values passed in, keeping no state between calls. The frozen
// test looks for the letters anywhere in the state, so padding does not matter, and the refusal
// text builds on it. The edit gate and the group delete are independent of it.
bool rowsFrozen(const std::string& state) {
  return state.find('V') != std::string::npos || state.find('P') != std::string::npos;
}

std::string rowChangeRefusal(const std::string& state, char operation) {
  if (!rowsFrozen(state)) return "";
  switch (operation) {
    case 'A':
      return "Factura/doc.iesire validat ! Adaugare interzisa";
    case 'd':
    case 'D':
      return "Factura/doc.iesire validat ! Stergere interzisa";
    default:
      return "Factura/doc.iesire validat ! Modificare interzisa";
  }
}

// An empty archive date sets no limit; otherwise a document dated on the archive date itself is
// already closed.
bool mayEditRow(const std::string& flags, Date documentDate, Date archiveDate) {
  const bool centres = flags.find('c') != std::string::npos || flags.find('2') != std::string::npos;
  return centres && (archiveDate.empty() || documentDate > archiveDate);
}

std::vector<std::size_t> groupDelete(const std::vector<GroupRow>& rows, std::size_t current) {
  std::vector<std::size_t> out;
  if (current >= rows.size()) return out;
  const GroupRow& first = rows[current];
  const bool shop = trimBlanks(first.gestKind) == "MA";
  out.push_back(current);
  for (std::size_t i = current + 1; i < rows.size(); ++i) {
    const GroupRow& r = rows[i];
    // Stops at the first different row instead of skipping it, so for items A, B, A a delete at
    // the first A takes only that row.
    if (r.type != first.type || r.number != first.number || r.item != first.item ||
        r.warehouse != first.warehouse)
      break;
    if (shop && roundDecimal(r.sale, 2) != roundDecimal(first.sale, 2)) break;
    out.push_back(i);
  }
  return out;
}

}  // namespace qv::invoicing
