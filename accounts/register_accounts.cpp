// The accounts' functions for formulas. See register_accounts.h.
//
// Layer: accounts.
#include "accounts/register_accounts.h"

#include "accounts/card_browse.h"
#include "accounts/card_lists.h"
#include "accounts/card_row_lists.h"
#include "accounts/card_rows.h"
#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"

namespace qv::accounts {
namespace {

std::string textArg(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

// The key values of the current row of the side's table (empty when none).
KeyValues currentKey(Runtime& rt, Side s) {
  table::Table* t = rundata::area(rt, cardAlias(s));
  if (!t || t->eof()) return {};
  using rundata::text;
  return {text(*t, col::CONT),    text(*t, col::MONEDA),   text(*t, col::NRCMD),
          text(*t, col::TIPPART), text(*t, col::PARTENER), text(*t, col::DENUMIRE),
          text(*t, col::NR),      text(*t, col::TIPFACT)};
}

template <Side S>
Value keyFn(Runtime& rt, Args& a) {
  return Value::chr(groupKey(Levels::parse(textArg(a[0])), currentKey(rt, S)));
}
// The fields a level's label is made of, joined as the label joins them.
std::string levelFields(char level, bool withName) {
  switch (level) {
    case 'A':
      return col::CONT;
    case 'B':
      return col::MONEDA;
    case 'C':
      return col::NRCMD;
    case 'D':
      return withName ? "TIPPART-PARTENER DENUMIRE" : "TIPPART-PARTENER";
    case 'E':
      return "TIPPART-PARTENER DENUMIRE";
    case 'F':
      return "NR-TIPFACT";
    default:
      return "";
  }
}

// A label from a list of level fields (GRC_CHEIE0's), over the current row:
// each field's value trimmed at the right (the partner type whole), the
// separators kept, the levels joined by "/".
std::string labelOfFields(Runtime& rt, Side s, const Value& list) {
  table::Table* t = rundata::area(rt, cardAlias(s));
  if (!t || t->eof() || !list.isArray()) return "";
  std::string label;
  for (const Value& item : list.arrayRef()->items) {
    const std::string spec = textArg(item);
    std::string part, name;
    auto flush = [&] {
      if (name.empty()) return;
      const std::string v = t->fieldPos(name) ? rundata::text(*t, name) : "";
      part += name == col::TIPPART ? v : rtrimBlanks(v);
      name.clear();
    };
    for (char c : spec) {
      if (c == '-' || c == ' ') {
        flush();
        part += c;
      } else {
        name += c;
      }
    }
    flush();
    label += (label.empty() ? "" : "/") + part;
  }
  return label;
}

template <Side S>
Value labelFn(Runtime& rt, Args& a) {
  if (a[0].isArray()) return Value::chr(labelOfFields(rt, S, a[0]));
  return Value::chr(cardLabel(Levels::parse(textArg(a[0])), currentKey(rt, S)));
}
// GRC_CHEIE0(cCriteria, lName, @cHeading, @aFields): the cards' heading
// ("Cont/Moneda/Comanda/Partener/Factura", suppliers "Receptie") and the
// fields of each level's label, which GRC_CHEIE turns into the label of a
// row; with lName a partner level carries the name too.
template <Side S>
Value headingFn(Runtime&, Args& a) {
  const Levels l = Levels::parse(textArg(a[0]));
  const bool withName = a[1].isLogical() && a[1].logical();
  Value fields = Value::array();
  for (char c : l.at)
    if (const std::string f = levelFields(c, withName); !f.empty())
      fields.arrayRef()->items.push_back(Value::chr(f));
  a.setRef(2, Value::chr(cardHeading(l, S)));
  a.setRef(3, fields);
  return Value::logical(true);
}
template <Side S>
Value methodFn(Runtime& rt, Args& a) {
  return Value::chr(revaluationMethod(rt, S, a[0].isLogical() && a[0].logical()));
}

}  // namespace

void registerAccountsFunctions(Registry& reg) {
  registerCardBrowse(reg);
  registerCardLists(reg);
  registerCardRowLists(reg);
  reg.add(
      "FACF_SELECTIE",
      +[](Runtime& rt, Args&) {
        // The customers' cards, or the suppliers' when those are the ones open.
        table::Table* t = rundata::area(rt, "facf");
        if (!t || t->eof()) t = rundata::area(rt, "furf");
        if (!t || t->eof()) return Value::chr("");
        return Value::chr(selectionText(Selection::parse(rundata::text(*t, col::FILTRU))));
      },
      0, 0);
  reg.add(
      "PE_MULTIPLU",
      +[](Runtime&, Args& a) { return Value::logical(levelsValid(Levels::parse(textArg(a[0])))); },
      1, 1);
  reg.add("FLDC_CHEIE", &keyFn<Side::Customers>, 1, 1);
  reg.add("FLDF_CHEIE", &keyFn<Side::Suppliers>, 1, 1);
  reg.add("GRC_CHEIE0", &headingFn<Side::Customers>, 1, 4);
  reg.add("GRF_CHEIE0", &headingFn<Side::Suppliers>, 1, 4);
  reg.add("GRC_CHEIE", &labelFn<Side::Customers>, 1, 1);
  reg.add("GRF_CHEIE", &labelFn<Side::Suppliers>, 1, 1);
  reg.add("XF_REEVTIP", &methodFn<Side::Customers>, 0, 1);
  reg.add("XR_REEVTIP", &methodFn<Side::Suppliers>, 0, 1);
}

}  // namespace qv::accounts
