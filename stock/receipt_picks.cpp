// The receipts' pick lists. See receipt_picks.h.
//
// Layer: stock.
#include "stock/receipt_picks.h"

#include <cstdio>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/record/def_builders.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "entity/table_pick.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/optools/menu.h"
#include "stock/receipt_browse.h"
#include "stock/receipt_data.h"
#include "stock/receipt_rules.h"
#include "ui/bindings/native_block.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"

namespace qv::stock {
namespace {

using namespace rcol;
using entity::BrowseColumn;

// Builds a column that carries only a heading from columnOf; its cells come from data, which reads
// the record the table stands on at the time of the call.
BrowseColumn computed(const std::string& heading,
                      std::function<Value(Runtime&, table::Table&)> data,
                      const std::string& filter = "") {
  BrowseColumn c = entity::columnOf(heading, "", 0, "", false, "");
  c.data = std::move(data);
  c.filter = filter;
  return c;
}

// The lambda keeps the pointer and not a copy of the name, so field must outlive the list: pass a
// constant, not the buffer of a local string.
BrowseColumn dateOf(const std::string& heading, const char* field) {
  return computed(heading,
                  [field](Runtime&, table::Table& t) { return Value::date(date(t, field)); });
}

BrowseColumn filtered(BrowseColumn c, const std::string& filter) {
  c.filter = filter;
  return c;
}

// A rest to pay: the lei value with its revaluation, or the currency value.
BrowseColumn restOf(const char* value, const char* paid, const char* creditor, bool revaluation) {
  // The supplier, customs and expenses lists share this heading and the filter on amounts above
  // zero; they differ in the fields read and in the creditor letter handed to restToPay.
  return computed(
      "    De plata",
      [=](Runtime&, table::Table& t) {
        // With VAL 1000, VALREV 50 and PLA 400, restToPay gets 1050 and 400. The currency, customs
        // and expenses lists pass revaluation as false, which leaves VALREV out of their amount.
        const double v = num(t, value) + (revaluation ? num(t, col::VALREV) : 0);
        return Value::num(restToPay(t, v, num(t, paid), creditor), 12, 2);
      },
      ">0");
}

std::string dtos(Date d) {
  // Eight digits and the terminator fit in 16 bytes. The zero padding makes text order equal date
  // order: 5 March 2024 gives 20240305, which sorts before 20240312.
  char b[16];
  std::snprintf(b, sizeof b, "%04d%02d%02d", d.year(), d.month(), d.dayOfMonth());
  return b;
}

// The list over tran: its columns (a computed column whose filter compares,
// "> 0" say, compares numbers), the rows `keep` lets through and the start
// `position` chooses (else the value under the cursor).
bool run(Runtime& rt, const entity::EntityDef& def, const PickArgs& a,
         const std::vector<BrowseColumn>& cols, std::function<bool(table::Table&)> keep,
         std::function<void(Runtime&, table::Table&)> position) {
  // The three public pickers end here, so the alias, the title, the operations and the returned
  // field are set once. Of PickArgs only the window's place and the Enter mode are read; the
  // caller has already turned kind, currency and partner into cols and keep.
  entity::TablePick p;
  p.alias = "tran";
  p.frame = "HLP_TRAN";
  p.title = "Receptii/Intrari";
  p.operations = "{|o,a| OP_TRAN(o,a)}";
  p.viewText = "Alt V      - Vizualizare receptie";
  p.code = col::NRTRAN;
  p.top = a.top;
  p.left = a.left;
  p.bottom = a.bottom;
  p.enter = a.enter;
  p.columns = cols;
  p.keep = std::move(keep);
  p.position = std::move(position);
  return entity::pickFromTable(rt, def, p);
}

// The latest entry date first.
void latest(Runtime&, table::Table& t) {
  (void)t.setOrder(2);
  (void)t.goBottom();
}

// The partner asked for, as kind letter and code.
std::pair<std::string, std::string> partnerOf(const std::string& p) {
  // Both spellings give the same pair: "F-00012" and "F00012" become F and 00012. A lone "F" gives
  // an empty code, which pickReceipt treats as no partner asked.
  const std::string s = trimBlanks(p);
  if (s.empty()) return {"", ""};
  // The size test comes first so that s[1] is read only when a second character exists.
  const std::size_t from = s.size() > 1 && s[1] == '-' ? 2 : 1;
  return {s.substr(0, 1), trimBlanks(s.substr(from))};
}

}  // namespace

// Works in three steps: the kind chooses the columns, partner and currency build the row test, and
// the kind again decides where the list starts.
bool pickReceipt(Runtime& rt, const entity::EntityDef& def, const PickArgs& a) {
  // The columns are taken by their position in the definition, so def must be the one the k
  // constants index; another definition, or a changed column order, would show the wrong fields
  // here.
  const std::vector<BrowseColumn>& c = def.columns;
  const std::string kind = trimBlanks(a.kind);
  const std::string currency = trimBlanks(a.currency);
  std::vector<BrowseColumn> cols;
  if (kind == "F") {
    cols = {c[kNr], c[kDate], c[kSupplier], c[kDocNumber]};
    // The date goes in before the rest to pay, so that column and the state stay the last two
    // whether or not all is set.
    if (a.all) cols.push_back(dateOf("Data fur", col::DATADOC));
    // Without a currency the rest is VAL with its revaluation against PLA; with one it is VALDOL
    // against PLADOL. The row test below then keeps that single currency, so amounts of different
    // currencies do not mix in the column.
    cols.push_back(currency.empty() ? restOf(col::VAL, col::PLA, "", true)
                                    : restOf(col::VALDOL, col::PLADOL, "", false));
  } else if (kind == "V") {
    cols = {c[kNr],
            c[kDate],
            c[kCustomsCreditor],
            c[kCustomsDoc],
            dateOf("Data vam", col::DATAVAMA),
            restOf(col::VALVAMA, col::PLAVAMA, "V", false)};
  } else if (kind == "C") {
    cols = {c[kNr],
            c[kDate],
            c[kExpCreditor],
            c[kExpDoc],
            dateOf("Data che", col::DATACHEL),
            restOf(col::VALCHEL, col::PLACHEL, "C", false)};
  } else {
    // Reached for the empty kind and also for a letter other than F, V or C.
    cols = {
        c[kGest],
        c[kType],
        computed(
            "Cod lista",
            [](Runtime&, table::Table& t) { return Value::chr(padRight(text(t, col::CODL), 9)); },
            "F"),
        c[kNr],
        c[kDate],
        c[kSupplier],
        computed("Valoare lei",
                 [](Runtime&, table::Table& t) { return Value::num(num(t, col::VAL), 12, 2); })};
  }
  cols.push_back(c[kState]);
  const auto [partnerKind, code] = partnerOf(a.partner);
  // Stays empty when neither a partner code nor a currency is asked, and run then passes on a list
  // without a row test.
  std::function<bool(table::Table&)> keep;
  if (!code.empty() || !currency.empty())
    keep = [kind, partnerKind, code, currency](table::Table& t) {
      // The currency is compared for every kind, customs and expenses included, and before the
      // partner, so a row must pass both tests when both are given.
      if (!currency.empty() && trimBlanks(text(t, col::MONEDA)) != currency) return false;
      if (code.empty()) return true;
      // The customs and expenses creditors are matched by code alone; the kind letter of the
      // partner counts only in the supplier comparison below, where TIPFURN and FURNIZOR must both
      // agree.
      if (kind == "V") return trimBlanks(text(t, col::FURVAMA)) == code;
      if (kind == "C") return trimBlanks(text(t, col::FURCHEL)) == code;
      return trimBlanks(text(t, col::TIPFURN)) == partnerKind &&
             trimBlanks(text(t, col::FURNIZOR)) == code;
    };
  // An empty position leaves the start to the value under the cursor, which only the empty kind
  // wants.
  return run(rt, def, a, cols, std::move(keep),
             kind.empty() ? std::function<void(Runtime&, table::Table&)>() : latest);
}

bool pickTransport(Runtime& rt, const entity::EntityDef& def, const PickArgs& a) {
  const std::vector<BrowseColumn>& c = def.columns;
  // The type's F1 offers the document types of the invoices ("MV").
  BrowseColumn type = c[kType];
  // Set on the local copy of the column, so the help of the type column in the definition itself
  // is left alone.
  type.helpRun = [](Runtime& r, int top, int left, int bottom) {
    (void)callByName(r, "HLP_TDOC",
                     {Value::num(top), Value::num(left), Value::num(bottom), Value::logical(false),
                      Value::chr("MV")});
  };
  std::vector<BrowseColumn> cols = {type,
                                    c[kNr],
                                    c[kDate],
                                    c[kSupplier],
                                    c[kEtMass],
                                    c[kEtValue],
                                    c[kEtType],
                                    c[kEtPhase],
                                    c[kEtState],
                                    computed("RecSt", [](Runtime&, table::Table& t) {
                                      return Value::chr(padRight(text(t, col::STARE), 5));
                                    })};
  // An e-transport type of blanks counts as none, hence the trim before the test.
  auto keep = [](table::Table& t) { return !trimBlanks(text(t, col::ET_TIP)).empty(); };
  // From the working day backwards.
  auto position = [](Runtime& r, table::Table& t) {
    // Read each time the list is positioned and not when it is built, so a change of the working
    // day in between is followed.
    const Value day = r.getVar("DATACURENTA");
    (void)t.setOrder(2);
    // Without a usable working day the list starts at the last entry date, as latest does.
    if (!day.isDate() || day.date().empty()) {
      (void)t.goBottom();
      return;
    }
    (void)t.seek(Value::chr(dtos(day.date()) + "\x7f"), table::SeekMode::Soft);
    // The sought key, 20240315 and a 7F byte for 15 March 2024, sorts after the ordinary keys of
    // that day. The soft seek therefore stops on the first later receipt, and one step back gives
    // the last receipt of the day or of an earlier one. At the end of the file there is no later
    // receipt, so the bottom is the answer.
    if (t.eof())
      (void)t.goBottom();
    else
      (void)t.skip(-1);
  };
  return run(rt, def, a, cols, keep, position);
}

bool pickVatOnPayment(Runtime& rt, const entity::EntityDef& def, const PickArgs& a) {
  const std::vector<BrowseColumn>& c = def.columns;
  // No row test is given: the choice of receipts rests on the filters of the last three columns,
  // so dropping one of these columns would also widen the list.
  std::vector<BrowseColumn> cols = {c[kNr],
                                    c[kDate],
                                    c[kSupplier],
                                    c[kDocNumber],
                                    dateOf("Data fur", col::DATADOC),
                                    filtered(c[kOpTva], "Iz"),
                                    filtered(c[kVatPending], "#0"),
                                    filtered(c[kState], "V")};
  return run(rt, def, a, cols, nullptr, latest);
}

}  // namespace qv::stock
