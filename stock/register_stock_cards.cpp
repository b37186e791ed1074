// The stock cards' functions for formulas. See register_stock_cards.h.
//
// Layer: stock.
#include "stock/register_stock_cards.h"

#include "core/columns/columns.h"
#include "core/rounding.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"
#include "stock/stock_card_browse.h"
#include "stock/stock_card_extract.h"
#include "stock/stock_card_lists.h"

namespace qv::stock {
namespace {

std::string cardTextArg(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

// A row of the per-account cards: its key carries the grouping letters
// "D"/"N" where the per-lot cards carry their code.
bool perAccount(table::Table& t) {
  const std::string key = text(t, col::CHEIE);
  return key.size() > kCardKeyWidth && (key[kCardKeyWidth] == 'D' || key[kCardKeyWidth] == 'N');
}

}  // namespace

double lotfVali(Runtime& rt) {
  table::Table* t = area(rt, "lotf");
  if (!t || t->eof()) return 0;
  return roundDecimal(num(*t, col::CANTI) * num(*t, col::PUSTOC), 2);
}

double lotfVale(Runtime& rt) {
  table::Table* t = area(rt, "lotf");
  if (!t || t->eof()) return 0;
  // A value-only correction: a journal "MVI..." row with no quantity out.
  if (perAccount(*t) && text(*t, col::NRJUR).compare(0, 3, "MVI") == 0 && num(*t, col::CANTE) == 0)
    return roundDecimal(-num(*t, col::PUSTOC), 2);
  return roundDecimal(num(*t, col::CANTE) * num(*t, col::PUSTOC), 2);
}

void registerStockCardFunctions(Registry& reg) {
  registerCardBrowse(reg);
  registerCardLists(reg);
  // LOTF_CHEIE(account, warehouse, group, item, price, receipt, letters);
  // without arguments the card key of the current row.
  reg.add(
      "LOTF_CHEIE",
      +[](Runtime& rt, Args& a) {
        if (a.count() == 0 || a[3].isNil()) {
          table::Table* t = area(rt, "lotf");
          return Value::chr(t && !t->eof() ? text(*t, col::CHEIE).substr(0, kCardKeyWidth + 4)
                                           : "");
        }
        return Value::chr(cardKey(Grouping::fromLetters(cardTextArg(a[6])), cardTextArg(a[0]),
                                  cardTextArg(a[1]), cardTextArg(a[2]), cardTextArg(a[3]),
                                  a[4].isNum() ? a[4].num() : 0, cardTextArg(a[5])));
      },
      0, 7);
  // LOTF_PER([@oneMonth]): the text of the extracted period.
  reg.add(
      "LOTF_PER",
      +[](Runtime& rt, Args& a) {
        if (!openCards(rt)) return Value::chr("");
        const CardPeriod p = periodOfCards(rt);
        bool one = false;
        const std::string s = periodText(p.start, p.end, &one);
        if (a.count() > 0) a.setRef(0, Value::num(one ? 1 : 0));
        return Value::chr(s);
      },
      0, 1);
  reg.add(
      "LOTF_VALI", +[](Runtime& rt, Args&) { return Value::num(lotfVali(rt), 14, 2); }, 0, 0);
  reg.add(
      "LOTF_VALE", +[](Runtime& rt, Args&) { return Value::num(lotfVale(rt), 14, 2); }, 0, 0);
}

}  // namespace qv::stock
