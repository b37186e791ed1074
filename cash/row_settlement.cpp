// The settlement of a document by a row of the cash and bank register. See
// row_settlement.h.
//
// Layer: cash.
#include "cash/row_settlement.h"

#include "cash/row_arithmetic.h"
#include "platform/value/numfmt.h"

namespace qv::cash {
namespace {

bool has(const std::string& s, char c) {
  return s.find(c) != std::string::npos;
}

// The VAT share of a validation over the lei (or currency) amounts given;
// an invalidation takes back the stored share.
void vatPart(const SettlingRow& row, const SettledDoc& doc, double total, double paid,
             double amount, Settlement& s) {
  if (!row.validate) {
    s.vatDue = -row.storedVat;
    return;
  }
  double share = 0;
  if (has(row.flags, 'T')) {
    share = row.typedVat;
    if (exceedsTotal(doc.vatDue + share, doc.vatTotal)) {
      s.vatExceeded = true;
      return;
    }
  } else if (!doc.pastVatDueDate) {
    share = vatShare({.state = row.state,
                      .operation = doc.operation,
                      .flag = true,
                      .total = total,
                      .paid = paid,
                      .vatTotal = doc.vatTotal,
                      .vatDue = doc.vatDue,
                      .amount = amount});
  }
  s.vatDue = share;
  s.rowVat = share;
}

}  // namespace

Settlement settle(const SettlingRow& row, const SettledDoc& doc) {
  const bool revaluation = has(row.flags, 'R'), provision = has(row.flags, 'O');
  double a = 0, l = 0, r = 0, p = 0;
  if (row.validate) {
    a = row.currencyAmount;
    l = revaluation || provision ? 0 : row.lei;
    r = revaluation ? row.lei : 0;
    p = provision ? row.lei : 0;
  } else {
    a = -row.storedCurrency;
    l = -row.storedSettled;
    r = -row.storedRevaluation;
    p = -row.storedProvision;
  }
  Settlement s;
  // A VAT-only row keeps its typed share; any other row's share is the one
  // its validation made due.
  s.rowVat = has(row.flags, 'T') ? (row.validate ? row.typedVat : row.storedVat) : 0;
  switch (doc.kind) {
    case DocKind::None:
      break;
    case DocKind::CustomsPart:
    case DocKind::ExpensesPart:
      s.paid = l;
      break;
    case DocKind::Invoice:
    case DocKind::SupplierPart:
      if (provision) {
        if (doc.kind == DocKind::Invoice) s.provisioned = p;
      } else if (!row.currency) {
        vatPart(row, doc, doc.total, doc.paid, row.lei, s);
        s.paid = l;
      } else if (revaluation) {
        s.revalued = r;
      } else {
        if (row.validate) {
          const double openCurrency = doc.currencyTotal - doc.currencyPaid;
          const double openLei = roundDecimal(doc.total + doc.revalued - doc.paid, 2);
          l = currencySettled(a, openCurrency, openLei, doc.kind == DocKind::Invoice ? 0.005 : 0.5);
        }
        vatPart(row, doc, doc.currencyTotal, doc.currencyPaid, a, s);
        s.paid = l;
        s.currencyPaid = a;
      }
      break;
  }
  if (s.vatExceeded) return Settlement{.vatExceeded = true};
  if (row.validate) {
    s.settled = l;
    s.revaluation = r;
    s.provision = p;
  }
  return s;
}

}  // namespace qv::cash
