// The overdue list's date and kind.
//
// Layer: business. See dialogs.h.
#include <memory>

#include "business/dialogs.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "entity/record/table_scope.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/desk/calendar.h"
#include "ui/form/form.h"

namespace qv::business {
namespace {

// Asks for the closing date and the type of an overdue list, and refuses type 2 when that date is
// before the latest one on record. lastListDate finds the latest date by walking the tables
// backwards, listKindError turns the rule into a message, and listKindDialog applies it to the
// type field and to the window as a whole. The caller's date and type change only on acceptance.
Date dateField(table::Table& t, const char* name) {
  int pos = t.fieldPos(name);
  Value v = pos ? t.get(pos) : Value();
  return v.isDate() ? v.date() : Date();
}

// A missing field and one that is not text both read as an empty string, so callers can compare
// without checking first.
std::string textField(table::Table& t, const char* name) {
  int pos = t.fieldPos(name);
  Value v = pos ? t.get(pos) : Value();
  return v.isText() ? v.str() : std::string();
}

// The date of the last record of `alias` in `order` that `pick` accepts,
// walking back from the end; the table, its order and record come back.
template <class Pick>
Date lastDate(Runtime& rt, const char* alias, int order, const char* field, Pick pick) {
  if (slotOf(rt, alias) <= 0) return Date();
  entity::TableScope scope(rt, alias, order);
  table::Table* t = scope.table();
  if (!t) return Date();
  // The first record accepted from the end wins, so the result is the latest date only as far as
  // the chosen order follows the dates.
  for (Status s = t->goBottom(); s.ok() && !t->eof() && !t->bof(); s = t->skip(-1)) {
    // An accepted record ends the search even when its date field is missing or holds no date; the
    // result is then an empty date.
    if (!t->deleted() && pick(*t)) return dateField(*t, field);
    if (t->recNo() == 0) break;
  }
  return Date();
}

}  // namespace

Date lastListDate(Runtime& rt, const std::string& kind) {
  // Kind "R" looks for "P" records in inc, and any other kind for "I" records.
  const std::string wanted = kind == "R" ? "P" : "I";
  Date paid = lastDate(rt, "inc", 5, col::DATA, [&](table::Table& t) {
    // STARE may hold other letters beside the V, whereas TIPIP must equal the wanted letter once
    // its trailing blanks are gone.
    return textField(t, col::STARE).find('V') != std::string::npos &&
           rtrimBlanks(textField(t, col::TIPIP)) == wanted;
  });
  Date doc = kind == "R" ? lastDate(rt, "tran", 2, col::DATAINT, [](table::Table&) { return true; })
                         : lastDate(rt, "fac", 2, col::DATAFAC, [](table::Table&) { return true; });
  // The later of the two counts: a payment on 5 March and a document on 10 March give 10 March.
  return std::max(paid, doc);
}

std::string listKindError(const std::string& kind, const std::string& type, Date date, Date last) {
  // The type is tested before the date, so an empty one is refused whatever the date is.
  if (type != "1" && type != "2") return text::kBadListKind;
  // With the last record on 10 March, type 2 is refused for 9 March and admitted for 10 March
  // itself; type 1 has no such limit.
  if (type == "2" && date < last)
    return std::string("Tip lista 2 admis pt.o data >= data ultimei ") +
           (kind == "R" ? "receptie/plata" : "factura/incasare") + " (" +
           h_Dtoc(last, "zz/ll/aaaa") + ")";
  return "";
}

bool listKindDialog(Runtime& rt, ui::Toolkit& tk, const std::string& kind, const std::string& title,
                    Date& date, std::string& type) {
  const Date last = lastListDate(rt, kind);
  auto vDate = std::make_shared<Value>(Value::date(date));
  // Type 2 is proposed only when the starting date already admits it, so the opening values agree
  // with the check below.
  auto vType = std::make_shared<Value>(Value::chr(last <= date ? "2" : "1"));
  auto gDate = ui::newGet(col::DATA, ui::bindValue(vDate), 1, 16, "@D");
  auto gType = ui::newGet(col::TIPL, ui::bindValue(vType), 3, 16, "!");
  // The values come as arguments because the type's hook must test its edit buffer, while the
  // window's check tests the stored variables.
  auto check = [kind, last, vDate, vType](const Value& d, const Value& t) {
    std::string why = listKindError(kind, t.isText() ? trimBlanks(t.str()) : "",
                                    d.isDate() ? d.date() : Date(), last);
    return ui::hValid(why.empty(), why);
  };
  gDate->cargo.status = gType->cargo.status = ui::kGetValid;
  // Only a missing date is refused here; the comparison with the last record needs the type too
  // and is left to check.
  gDate->postValidate = [](ui::Get& g, bool) {
    Value v = g.bufferValue();
    return ui::hValid(v.isDate() && !v.date().empty(), ui::text::kBadDate);
  };
  gDate->cargo.f1 = [](ui::Toolkit& t, ui::Get&) {
    if (auto chosen = ui::calendar(t)) ui::handBack(t, dtoc(*chosen), false);
  };
  gType->postValidate = [check, vDate](ui::Get& g, bool) { return check(*vDate, g.bufferValue()); };
  const bool suppliers = kind == "R";
  // The kinds' lines keep the same two blanks on the right as on the left.
  const int top = tk.wTop(11), left = tk.wLeft(61);
  auto w = ui::newGetWindow(
      tk, "", top, left, top + 10, left + 60, title, Value::chr("GET"),
      {ui::sayItem(1, 2, "Pina la data:"), gDate, ui::sayItem(1, 28, "(inclusiv)"),
       ui::sayItem(3, 2, "Tip lista:"), gType,
       ui::sayItem(5, 2,
                   suppliers ? "1 - lista pe baza de receptii si plati"
                             : "1 - lista pe baza de facturi si incasari"),
       ui::sayItem(6, 2,
                   suppliers ? "2 - lista rapida pe baza sumelor neplatite din receptii"
                             : "2 - lista rapida pe baza sumelor neincasate din facturi")},
      1,
      // Leaving the date other than towards the kind: the same check.
      [check, vDate, vType](ui::Toolkit&, ui::Window&) { return check(*vDate, *vType); });
  Value accepted = tk.popupWindow(w);
  // Returning before the assignments leaves the caller's date and type as they were.
  if (!accepted.isLogical() || !accepted.logical()) return false;
  date = vDate->date();
  type = trimBlanks(vType->str());
  return true;
}

}  // namespace qv::business
