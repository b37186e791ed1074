// The spreading of a collection or payment. See spread_shares.h.
//
// Layer: cash.
#include "cash/spread_shares.h"

#include <algorithm>

#include "cash/row_arithmetic.h"
#include "core/columns/columns.h"
#include "core/rounding.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

using rundata::num;
using rundata::text;

bool hasFlag(const std::string& s, char c) {
  return s.find(c) != std::string::npos;
}
std::string flags(bool negative) {
  return negative ? "-" : "";
}

// ---- Invoices ----------------------------------------------------------------

OpenDocument invoiceOf(table::Table& fac) {
  // What is still open: 1000 in VALINC plus 20 in VALREV less 400 in VALPLA leaves 620. Rounding
  // drops binary residue, so 0.1 + 0.2 - 0.3 counts as 0 and not as a tiny open amount.
  return {text(fac, col::NRFAC), " ",
          roundDecimal(num(fac, col::VALINC) + num(fac, col::VALREV) - num(fac, col::VALPLA), 2),
          roundDecimal(num(fac, col::DOLINC) - num(fac, col::DOLPLA), 2)};
}

// Openness is judged on the lei amount even for an invoice in currency.
bool invoiceQualifies(table::Table& fac, const SpreadStart& s) {
  const std::string state = text(fac, col::STARE);
  return !fac.deleted() && (hasFlag(state, 'V') || hasFlag(state, 'P')) &&
         text(fac, col::NRJUR) == "MVF  " && hasFlag(text(fac, col::CODL), 'F') &&
         trimBlanks(text(fac, col::MONEDA)) == trimBlanks(s.currency) &&
         isOpenAmount(invoiceOf(fac).lei, flags(s.negative));
}

void invoices(Runtime& rt, const SpreadStart& s, std::vector<OpenDocument>& out) {
  entity::TableScope scope(rt, "fac", 5);
  table::Table* fac = scope.table();
  if (!fac) return;
  // Without the named invoice there is no starting point, so the list stays empty even if the
  // partner has other open invoices.
  if (!fac->seek(Value::chr("MVF  " + padRight(s.number, 6)), table::SeekMode::Exact).ok() ||
      !fac->found())
    return;
  // Added without invoiceQualifies, since the user's named document comes first whatever its
  // state.
  out.push_back(invoiceOf(*fac));
  // The record number carries the place over from order 5 to order 3, where the partner's invoices
  // lie together by date.
  const std::uint32_t named = fac->recNo();
  const std::string partner = padRight(s.partnerKind, 1) + "-" + padRight(s.partner, 7);
  (void)fac->setOrder(3);
  (void)fac->goTo(named);
  // Starts one past the named invoice, so it is not listed twice and the partner's earlier
  // invoices are not reached.
  for ((void)fac->skip(1); !fac->eof(); (void)fac->skip(1)) {
    // Order 3 groups by partner, so the first other partner ends the walk; an invoice that merely
    // fails to qualify does not.
    if (text(*fac, col::TIPBENEF) + "-" + text(*fac, col::CODBENEF) != partner) break;
    if (invoiceQualifies(*fac, s)) out.push_back(invoiceOf(*fac));
  }
}

// ---- Receptions ----------------------------------------------------------------

std::optional<OpenDocument> partOf(table::Table& tran, char part) {
  const std::string nr = text(tran, col::NRTRAN);
  switch (part) {
    case 'F':
      return OpenDocument{
          nr, "F",
          roundDecimal(num(tran, col::VAL) + num(tran, col::VALREV) - num(tran, col::PLA), 2),
          roundDecimal(num(tran, col::VALDOL) - num(tran, col::PLADOL), 2)};
    // Parts "V" and "C" carry lei only, so their currency amount is 0.
    case 'V':
      return OpenDocument{nr, "V",
                          roundDecimal(num(tran, col::VALVAMA) - num(tran, col::PLAVAMA), 2), 0};
    case 'C':
      return OpenDocument{nr, "C",
                          roundDecimal(num(tran, col::VALCHEL) - num(tran, col::PLACHEL), 2), 0};
    default:
      return std::nullopt;
  }
}

// One reception can add up to three documents, in the order F, V, C, each tested for its own
// creditor and open amount.
void receptionParts(table::Table& tran, const SpreadStart& s, std::vector<OpenDocument>& out) {
  if (tran.deleted() || !hasFlag(text(tran, col::STARE), 'V') ||
      !hasFlag(text(tran, col::CODL), 'F'))
    return;
  const bool lei = trimBlanks(s.currency).empty();
  const std::string partner = trimBlanks(s.partner);
  auto open = [&](const OpenDocument& d) { return isOpenAmount(d.lei, flags(s.negative)); };
  if (trimBlanks(text(tran, col::TIPFURN)) == trimBlanks(s.partnerKind) &&
      trimBlanks(text(tran, col::FURNIZOR)) == partner &&
      trimBlanks(text(tran, col::MONEDA)) == trimBlanks(s.currency))
    if (auto d = partOf(tran, 'F'); d && open(*d)) out.push_back(*d);
  // The other two parts are owed in lei and matched by code alone, so they are considered only for
  // a lei row and partner kind "F".
  if (!lei || trimBlanks(s.partnerKind) != "F") return;
  if (trimBlanks(text(tran, col::FURVAMA)) == partner)
    if (auto d = partOf(tran, 'V'); d && open(*d)) out.push_back(*d);
  if (trimBlanks(text(tran, col::FURCHEL)) == partner)
    if (auto d = partOf(tran, 'C'); d && open(*d)) out.push_back(*d);
}

void receptions(Runtime& rt, const SpreadStart& s, std::vector<OpenDocument>& out) {
  entity::TableScope scope(rt, "tran", 1);
  table::Table* tran = scope.table();
  if (!tran) return;
  if (!tran->seek(Value::chr(padRight(s.number, 6)), table::SeekMode::Exact).ok() || !tran->found())
    return;
  // A blank or empty part means "F"; padding first guarantees a character to read. An unknown
  // letter makes partOf return nothing, and the named part is then left out.
  const char part = padRight(s.part, 1)[0] == ' ' ? 'F' : padRight(s.part, 1)[0];
  if (auto d = partOf(*tran, part)) out.push_back(*d);
  // The named reception's other parts come after it.
  std::vector<OpenDocument> rest;
  receptionParts(*tran, s, rest);
  // The named part is already in the list, so it is filtered here. If "V" was named, the order
  // becomes V, F, C.
  for (const OpenDocument& d : rest)
    if (d.part != std::string(1, part)) out.push_back(d);
  const std::uint32_t named = tran->recNo();
  (void)tran->setOrder(2);
  (void)tran->goTo(named);
  // Order 2 runs by entry date and not by partner, so the walk goes to the end of the table and
  // receptionParts picks out the partner's rows.
  for ((void)tran->skip(1); !tran->eof(); (void)tran->skip(1)) receptionParts(*tran, s, out);
}

}  // namespace

std::vector<OpenDocument> spreadDocuments(Runtime& rt, const SpreadStart& s) {
  std::vector<OpenDocument> out;
  if (trimBlanks(s.number).empty()) return out;
  if (s.collection)
    invoices(rt, s, out);
  else
    receptions(rt, s, out);
  return out;
}

// Both limits are floored at 0, so a used-up rest or a negative open amount gives an empty share.
Share shareOf(double restLei, double restCurrency, const OpenDocument& d, double rate,
              bool foreign) {
  Share s;
  if (foreign) {
    s.currency = roundDecimal(std::max(0.0, std::min(restCurrency, d.currency)), 2);
    // Lei follows from the rounded currency, and restLei is not consulted: a rest of 500 against
    // 300 open at rate 4.98 gives 300 and 1494.00 lei.
    s.lei = roundDecimal(s.currency * rate, 2);
  } else {
    s.lei = roundDecimal(std::max(0.0, std::min(restLei, d.lei)), 2);
  }
  return s;
}

}  // namespace qv::cash
