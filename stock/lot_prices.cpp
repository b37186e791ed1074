// The price build-up of a stock lot. See lot_prices.h.
//
// Layer: stock.
#include "stock/lot_prices.h"

#include "core/rounding.h"
#include "platform/value/numfmt.h"

namespace qv::stock {
namespace {

double r2(double v) {
  return roundDecimal(v, 2);
}

// The place of a typed value in the chain: a step recomputes when the value
// typed lies above it (a smaller rank).
int rank(Edit e) {
  switch (e) {
    case Edit::CurrencyPrice:
      return 0;
    case Edit::Purchase:
      return 1;
    case Edit::CustomsPct:
    case Edit::CustomsValue:
      return 2;
    case Edit::DutyPct:
      return 3;
    case Edit::ExcisePct:
      return 4;
    case Edit::TaxPct:
      return 5;
    case Edit::Expenses:
    case Edit::ExpensesPct:
      return 6;
    case Edit::Registration:
      return 7;
    case Edit::MarkupPct:
    case Edit::Markup:
      return 8;
    case Edit::Delivery:
      return 9;
    case Edit::Sale:
    case Edit::VatRate:
      return 10;
    case Edit::Quantity:
      return 11;
  }
  return 11;
}

bool costBased(char kind) {
  return kind == 'I' || kind == 'C';
}

// The base of the markup: the cost price (import, internal) or the
// registration price (production, services, whose margin is whole).
double markupBase(const LotPrices& p) {
  return costBased(p.kind) ? p.pini : p.pinr;
}
double markupPct(const LotPrices& p) {
  return costBased(p.kind) ? h_Div(p.padvin * 100, p.pini) : h_Div(p.padvin * 100, p.pinr, 0);
}

// Import: currency price, customs value, duty, excise, non-deductible VAT.
void importHead(LotPrices& p, Edit what, int at) {
  if (what == Edit::CurrencyPrice) p.pach = r2(p.pachdol * p.rate);
  if (what == Edit::Purchase && p.rate != 0)
    p.pachdol = roundDecimal(p.pach / p.rate, kCurrencyPriceDecimals);
  if (what == Edit::CustomsValue) {
    if (p.pach != 0 && p.pinvama != 0) p.customsPct = h_Div(p.pinvama * 100, p.pach, 2);
  } else if (at <= 2) {
    p.pinvama = r2(p.customsPct * p.pach / 100);
  }
  if (at <= 3) p.pvama = r2(p.pinvama * p.dutyRate / 100);
  if (at <= 4) p.paccr = r2(p.exciseRate * (p.pinvama + p.pvama) / 100);
  if (at <= 5) p.ptaxe = r2(p.taxPct * (p.pinvama + p.pvama + p.paccr) / 100);
}

// Internal: non-deductible VAT and expenses on the purchase price.
void internalHead(LotPrices& p, Edit what, int at) {
  if (at <= 5) p.ptaxe = r2(p.taxPct * p.pach / 100);
  if (!p.expenses) return;
  if (what == Edit::Expenses)
    p.expensesPct = h_Div(p.pchelt * 100, p.pach);
  else if (at <= 6)
    p.pchelt = r2(p.pach * p.expensesPct / 100);
}

// The delivery price and what follows it on the production and service
// side: the cost price and the excise included.
void followDelivery(LotPrices& p) {
  if (costBased(p.kind)) return;
  p.pini = p.pliv;
  if (p.kind == 'P') p.pacc = r2(h_Div(p.pliv * p.exciseRate, 100 + p.exciseRate));
}

void saleSide(LotPrices& p, Edit what) {
  const double rate = p.vatRate;
  if (what == Edit::Sale) {
    p.vat = r2(h_Div(p.pvin * rate, 100 + rate));
    p.pliv = r2(p.pvin - p.vat);
    p.padvin = r2(p.pliv - markupBase(p));
    p.markupPct = markupPct(p);
    followDelivery(p);
    return;
  }
  if (p.pvin == r2(p.pliv * (100 + rate) / 100))
    p.vat = r2(p.pvin - p.pliv);
  else
    p.vat = r2(p.pliv * rate / 100);
  p.pvin = r2(p.pliv + p.vat);
}

}  // namespace

void applyEdit(LotPrices& p, Edit what) {
  const int at = rank(what);
  if (at > 10) return;  // the quantity changes values, not prices
  if (at < 10) {
    if (p.kind == 'I') importHead(p, what, at);
    if (p.kind == 'C') internalHead(p, what, at);
    // Registration and cost price.
    if (at <= 7) {
      double sum = 0;
      switch (p.kind) {
        case 'I':
          sum = r2(p.pach + p.pvama + p.paccr + p.ptaxe + p.pchelt);
          break;
        case 'C':
          sum = r2(p.pach + p.ptaxe + p.pchelt);
          break;
        case 'P':
          sum = r2(p.pach + p.pchelt);
          break;
        default:
          sum = p.pach;
          break;
      }
      if (what != Edit::Registration) p.pinr = sum;
      if (costBased(p.kind)) p.pini = sum;
    }
    // Markup (or margin) and the delivery price.
    if (what == Edit::Markup)
      p.markupPct = markupPct(p);
    else if (what == Edit::Delivery)
      p.padvin = r2(p.pliv - markupBase(p)), p.markupPct = markupPct(p);
    else if (at <= 8)
      p.padvin = r2(markupBase(p) * p.markupPct / 100);
    if (at <= 8) p.pliv = r2(markupBase(p) + p.padvin);
    followDelivery(p);
  }
  saleSide(p, what);
}

void deriveOnRead(LotPrices& p) {
  if (p.kind == 'I') {
    p.customsPct = h_Div(p.pinvama * 100, p.pach, 2);
    p.dutyRate = h_Div(p.pvama * 100, p.pinvama, 2);
    p.exciseRate = h_Div(p.paccr * 100, p.pinvama + p.pvama, 2);
    p.taxPct = h_Div(p.ptaxe * 100, p.pinvama + p.pvama + p.paccr, 2);
  } else if (p.kind == 'C') {
    p.taxPct = h_Div(p.ptaxe * 100, p.pach, 2);
    p.expensesPct = h_Div(p.pchelt * 100, p.pach);
  }
  p.padvin = r2(p.pliv - markupBase(p));
  p.markupPct = markupPct(p);
  if (p.kind == 'P') p.pacc = r2(h_Div(p.pliv * p.exciseRate, 100 + p.exciseRate));
  p.vat = r2(p.pvin - p.pliv);
}

bool saleMismatch(double pliv, double pvin, double vatRate) {
  return pvin != r2(pliv * (100 + vatRate) / 100) &&
         pliv != r2(pvin - r2(h_Div(pvin * vatRate, 100 + vatRate)));
}

double lotValue(double quantity, double unitPrice) {
  return r2(quantity * unitPrice);
}

std::string kindLabel(const std::string& kind) {
  if (kind == "I") return "IMPORT      ";
  if (kind == "C") return "INTERN      ";
  if (kind == "P") return "PRODUCTIE   ";
  if (kind == "S") return "SERVICI     ";
  return std::string(12, ' ');
}

}  // namespace qv::stock
