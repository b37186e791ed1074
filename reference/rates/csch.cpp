// The exchange rates over the entity template: the definition and its
// look-ups.
//
// Layer: reference. See csch.h.
#include "reference/rates/csch.h"

#include <cmath>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/params.h"
#include "entity/record/buffer.h"
#include "platform/value/text.h"
#include "reference/lookups.h"

namespace qv::reference {
namespace {

// Builds the definition of the exchange rate entity and the checks its forms and saves depend on.
// ratesEntity picks its columns by their position in the list columns() returns, so the two must
// change together. Its hooks work on the CSCH_ runtime variables: keyTaken passes them to
// pairTaken, which seeks with the key made by rateKey, and prepare fills one of them from vfDict.
// The rubric literal is padded to 12 characters because dictionary keys are compared at that
// width.
constexpr char kMoneyRubric[] = "Moneda      ";

std::vector<entity::BrowseColumn> columns() {
  entity::BrowseColumn date;
  date.heading = "   Data   ";
  date.data = [](Runtime&, table::Table& t) {
    return Value::chr(h_Dtoc(t.get(t.fieldPos(col::DATAC)).date(), "aaaa.ll.zz"));
  };
  date.order = 2;
  date.help = "H_CALENDAR";
  entity::BrowseColumn money{"Moneda", "MONEDA", {}, "", 1, "HLP_DICT"};
  entity::BrowseColumn op{"Curs operatie", "CURS", {}, "9999.999999"};
  entity::BrowseColumn rev{"Curs reevaluare", "CURSREV", {}, "@Z 99999.999999"};
  entity::BrowseColumn opShort{"Curs oper", "CURS", {}, "99.999999"};
  entity::BrowseColumn revShort{"Curs reev", "CURSREV", {}, "@Z 99.999999"};
  return {date, money, op, rev, opShort, revShort};
}

}  // namespace

// The difference is measured against the new rate, so direction matters: 4 to 5 gives 20 and 5 to
// 4 gives 25. A zero on either side passes.
bool jumpTooLarge(double previous, double now) {
  return previous != 0 && now != 0 && std::fabs(previous - now) / now * 100 >= 10;
}

// Works on the csch table already open under its alias and answers false when there is none or the
// date is empty. Order and record are noted first and set back at the end, so a form can call it
// while editing.
bool pairTaken(Runtime& rt, const std::string& currency, Date day, std::uint32_t self) {
  auto& areas = coreState(rt).areas;
  table::Table* t = areas.table(areas.areaOf("csch"));
  if (!t || day.empty()) return false;
  const std::uint32_t keep = t->eof() ? 0 : t->recNo();
  const int order = t->order();
  const std::string key = rateKey(rt, currency, day);
  int mon = t->fieldPos(col::MONEDA), datac = t->fieldPos(col::DATAC);
  bool taken = false;
  (void)t->setOrder(1);
  (void)t->seek(Value::chr(key), table::SeekMode::Exact);
  // Rows sharing the key are walked one by one, because a deleted row or the record `self` may
  // come before a live duplicate.
  for (; !taken && t->found() && !t->eof() && t->get(mon).str() == key.substr(0, 3) &&
         t->get(datac).date() == day;
       (void)t->skip(1))
    taken = !t->deleted() && t->recNo() != self;
  (void)t->setOrder(order);
  (void)t->goTo(keep);
  return taken;
}

std::vector<std::string> currencyCodes(Runtime& rt) {
  std::vector<std::string> out;
  for (const RubricTerm& t : rubricTerms(rt, kMoneyRubric)) out.push_back(t.term);
  return out;
}

std::vector<BankPage> bankPages(Runtime& rt) {
  std::vector<BankPage> out;
  ParamPairs pairs;
  if (!xparam_Sct(rt, kParamSubMemo, "CURS_SCHIMB", pairs)) return out;
  for (const ParamPair& p : paramsWithPrefix(pairs, "BANCA")) {
    if (!p.value.isArray()) continue;
    const auto& items = p.value.arrayRef()->items;
    // An entry counts only when it is an array starting with two texts; others are skipped without
    // an error.
    if (items.size() >= 2 && items[0].isText() && items[1].isText())
      out.push_back({items[0].str(), items[1].str()});
  }
  return out;
}

entity::EntityRef ratesEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "csch";
  d->title = "Cursuri de schimb";
  d->prefix = "CSCH";
  d->keyField = col::MONEDA;  // what the pick list hands back
  d->keyOrder = 1;
  d->nameField = col::CURS;
  d->formTitle = "CURS DE SCHIMB";
  d->noun = "curs de schimb";
  d->opens = {"dict"};
  d->columns = columns();
  // These numbers index columns(): the table shows date, currency and both full-width rates, while
  // the pick list shows currency, date and the short operation rate.
  d->layouts = {{"", {0, 1, 2, 3}}};
  d->pickColumns = {1, 0, 4};
  d->noSaveQuestion = true;
  d->continuousAdd = true;
  d->checkUnderLog = true;
  // A variable that holds no date becomes an empty date, for which pairTaken answers false.
  d->keyTaken = [](Runtime& rt, table::Table&, std::uint32_t self) {
    Value day = rt.getVar("CSCH_DATAC");
    return pairTaken(rt, rt.getVar("CSCH_MONEDA").str(), day.isDate() ? day.date() : Date(), self);
  };
  // The currency's sort key is copied from the dictionary at each save.
  d->prepare = [](Runtime& rt, char op) {
    // A delete needs no sort key. For other operations, a currency missing from an open dictionary
    // gets three blanks.
    if (op != 'D')
      rt.setVar(
          "CSCH_ORD",
          Value::chr(vfDict(rt, kMoneyRubric + rt.getVar("CSCH_MONEDA").str()).order.substr(0, 3)));
    return std::string();
  };
  return d;
}

}  // namespace qv::reference
