// The rows of the stock cards (the work table lotf) as the extractions
// build them in memory, their keys, the settings of section FISE_MAGAZIE,
// and the write of a whole extraction into lotf.
//
// Layer: stock, over the tables by alias and the parameter sections.
//
// A card is every row whose CHEIE begins with the same 52 characters: the
// card key (account, warehouse, group as grouped, the item, then the price
// STR(p, 12, 2) or the receipt by the fourth letter, padded to 48) and the
// four grouping letters. Then DTOS(date) and the row kind, whose byte order
// "B3+" < "C1+" < "C1-" < "D2 " puts the opening first and the total last,
// and "X" when the extraction had no selection criteria.
//
// Guarantees:
//  1. writeCards leaves lotf holding exactly the rows given, in CHEIE order
//     (rows of one key keep the order given); on failure lotf is empty.
//  2. Values are rounded as the fields keep them (3 decimals quantities, 2
//     values and prices), so what a caller computed from a row equals what a
//     later reader of lotf computes.
//
// Contents: Grouping, CardRow, costedCard, cardOrder, cardKey, rowKey, setRowKey, CardSettings,
//           readCardSettings, FieldsAt, writeCards, readCards, emptyCards, stampNow.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "platform/value/date.h"
#include "platform/value/text.h"
#include "stock/short_text.h"

namespace qv::stock {

inline constexpr std::size_t kCardKeyWidth = 48;
inline constexpr const char* kOpening = "B3+";
inline constexpr const char* kEntry = "C1+";
inline constexpr const char* kExit = "C1-";
inline constexpr const char* kTotal = "D2 ";
inline constexpr const char* kCmpl = "CMPL";
// A walk over a big table lets go of the records it mapped in after this
// many (Table::forgetWalkedRecords), so its file is never all resident.
inline constexpr std::uint32_t kWalkRun = 16384;

// The four grouping letters: per account, per warehouse, per item group
// ("D"/"N") and per item (' '), item and price ('P') or item and lot ('L').
struct Grouping {
  bool account = true, warehouse = true, group = true;
  char item = ' ';
  std::string letters() const;
  // From the letters as stored (positions 49 to 52 of CHEIE); empty or
  // short text gives "D" for the first three and ' '.
  static Grouping fromLetters(std::string_view letters);
};

// A row of lotf. An extraction holds one per lot and exit line: the texts
// are kept in place at about the widths lotf gives them (longer ones still
// whole, see short_text.h), so a row takes under 300 bytes and no heap.
struct CardRow {
  ShortText<64> cheie;
  ShortText<23> extrasla;  // the stamp: 16 + the workstation
  ShortText<15> cont, codmat;
  ShortText<7> gest, grupa, nrtran, metstoc, nrjur, coddoc, nrdoc, trsf, tip;
  ShortText<20> obs;
  Date datadoc;
  double canti = 0, cante = 0, vali = 0, vale = 0, pustoc = 0, pumed = 0;
  // The card: the first 52 bytes of CHEIE.
  std::string_view cardView() const { return cheie.view().substr(0, kCardKeyWidth + 4); }
  std::string card() const { return std::string(cardView()); }
};

// Whether a row's METSTOC, blanks aside, is CMPL: its card is costed monthly.
inline bool costedCard(std::string_view metstoc) {
  return trimView(metstoc) == kCmpl;
}

// The places of the rows in CHEIE order (rows of one key as given), the
// order writeCards puts them in lotf.
std::vector<std::uint32_t> cardOrder(const std::vector<CardRow>& rows);

// LOTF_CHEIE: the card key (52) of an account, warehouse, group, item, price
// and receipt under the grouping.
std::string cardKey(const Grouping& g, std::string_view account, std::string_view warehouse,
                    std::string_view group, std::string_view item, double price,
                    std::string_view receipt);
// CHEIE: card key + DTOS(date) + kind + "X" when there were no criteria.
std::string rowKey(std::string_view card, Date date, std::string_view tip, bool noCriteria);
// The same key put in r.cheie, without a text in between.
void setRowKey(CardRow& r, std::string_view card, Date date, std::string_view tip, bool noCriteria);

// Section FISE_MAGAZIE of S_PARAM.
struct CardSettings {
  // CRIT_CMPL: a constant, or a formula text run for every lot.
  bool cmplConstant = false;
  std::string cmplFormula;
  double tolerance = 0.10;        // DIF_NESEMN
  double balanceTolerance = 0.0;  // DIF_NESEMNBA (absolute value)
};
CardSettings readCardSettings(Runtime& rt);
// CRIT_CMPL for the current lot (and its receipt).
bool costedMonthly(Runtime& rt, const CardSettings& s);

// The stamp of an extraction: "aaaallzz" + "hh:mm:ss" + workstation.
std::string stampNow();

// The positions of some fields of a table, found once for a walk over it
// (a read by name looks the name up every time).
class FieldsAt {
 public:
  FieldsAt(table::Table& t, std::initializer_list<const char*> names);
  std::string text(int i) const;  // "" for a field the table lacks
  // The same text as a view of the record's bytes (a character field) or of
  // a copy kept here: valid until the table moves or this field is read again.
  std::string_view chars(int i) const;
  double num(int i) const;  // 0 for a field the table lacks
  Date date(int i) const;
  int pos(int i) const { return pos_[static_cast<std::size_t>(i)]; }

 private:
  table::Table& t_;
  std::vector<int> pos_;
  mutable std::vector<std::string> kept_;  // chars() of fields not read in place
};

// Opens lotf exclusively (when not open yet); false when it cannot be had.
bool openCards(Runtime& rt);
// Empties lotf and writes the rows sorted by CHEIE (guarantee 1).
bool writeCards(Runtime& rt, const std::vector<CardRow>& rows);
// The rows of lotf in CHEIE order.
std::vector<CardRow> readCards(Runtime& rt);
// Empties lotf.
bool emptyCards(Runtime& rt);

}  // namespace qv::stock
