// The keys and lists of the header form. See invoice_form_keys.h.
//
// Layer: invoicing.
#include "invoicing/invoice_form_keys.h"

#include <algorithm>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "entity/screen_parts.h"
#include "invoicing/invoice_form.h"
#include "invoicing/invoice_header.h"
#include "invoicing/invoice_numbering.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/bindings/native_block.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/toolkit.h"

namespace qv::invoicing {
namespace {

// The two trailing blanks fill the 12-character rubric width; rubricOf compares the whole text, so
// they must stay.
constexpr char kOrderRubric[] = "Nr.comanda  ";
constexpr char kFreeNumbersTitle[] = "Numere libere";
// The most numbers the list of free ones holds.
constexpr std::size_t kFreeNumbersShown = 1000;

void beep(Runtime& rt) {
  if (ui::Toolkit* tk = entity::toolkitOf(rt)) tk->beepErr();
}

// The rubric's code length and case (length 0: no such rubric).
std::pair<int, bool> rubricOf(Runtime& rt, const std::string& rubric) {
  // A soft seek may stop at the next rubric when this one is missing, hence the comparison of the
  // text found.
  entity::TableScope scope(rt, "dict", 1);
  table::Table* t = scope.table();
  if (!t || !t->seek(Value::chr(rubric), table::SeekMode::Soft).ok() || t->eof() ||
      rundata::text(*t, col::RUB) != rubric)
    return {0, false};
  // The column may be absent from the table; the rubric then counts as not upper case.
  const int up = t->fieldPos(col::UPPER);
  return {static_cast<int>(rundata::num(*t, col::LUNG)),
          up && t->get(up).isLogical() && t->get(up).logical()};
}

// F1 over the rubric's terms: the term typed over the field (replace) or
// at the cursor (insert), followed by Enter unless inserted.
std::function<void(Runtime&, int, int, int)> termHelp(bool insert, bool trimmed) {
  // The block built here turns the chosen term into keystrokes. For a term "C12  ", insert gives
  // "C12", trimmed gives "C12" and Enter, and neither gives "C12  " with its blanks and Enter.
  return [insert, trimmed](Runtime& rt, int top, int, int bottom) {
    if (!rt.registry().find("HELP_DICT")) {
      beep(rt);
      return;
    }
    Value hand = ui::nativeBlock(
        [insert, trimmed](Runtime&, std::vector<Value>& x) {
          const Value t = ui::argOf(x, 0);
          std::string s = t.isText() ? t.str() : std::string();
          if (trimmed || insert) s = rtrimBlanks(s);
          // The carriage return acts as Enter and leaves the field. An inserted term goes without
          // it, so that further numbers can be added.
          return Value::chr(insert ? s : s + "\r");
        },
        "{|t| t}");
    std::vector<Value> pick{
        Value::array({Value::num(top), Value(), Value::num(bottom), hand, Value::chr(kOrderRubric),
                      Value(), Value::logical(!insert)})};
    (void)rt.callFunction("HELP_DICT", pick);
  };
}

// The unpaid invoices of a partner (HLP_FACNEIN), or a beep.
bool unpaidOf(Runtime& rt, const std::string& kind, const std::string& code) {
  // Returns false without opening anything when there is no screen, no code or no such function;
  // the beep is left to whoever called f2.
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk || trimBlanks(code).empty() || !rt.registry().find("HLP_FACNEIN")) return false;
  (void)callByNameRequired(rt, "HLP_FACNEIN",
                           {Value::num(5), Value::num(5), Value::num(tk->maxRow() - 3),
                            Value::chr(kind), Value::chr(code)});
  return true;
}

// F2 of the form: on the partner field its list; elsewhere the entered
// partner's unpaid invoices.
bool f2(Runtime& rt) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  ui::Get* active = tk ? ui::getActive(*tk) : nullptr;
  // An active field implies a toolkit, so tk can be used below without another test.
  if (active && active->name() == "FAC_CODBENEF") {
    // The partner chosen: its unpaid invoices, then its code typed back.
    const std::string kind = trimBlanks(bufferText(rt, col::TIPBENEF));
    // The block keeps its own copy of the kind, as it runs later, when a partner is picked in the
    // list.
    Value chosen = ui::nativeBlock(
        [kind](Runtime& r, std::vector<Value>& x) {
          const Value c = ui::argOf(x, 0);
          const std::string code = c.isText() ? c.str() : std::string();
          (void)unpaidOf(r, kind, code);
          // What the block returns is the code, whether or not the unpaid invoices could be shown.
          return Value::chr(code);
        },
        "{|c| c}");
    std::optional<Value> r = callByName(
        rt, "HLP_PART",
        {Value::num(5), Value(), Value::num(tk->maxRow() - 3), chosen, Value::chr(kind)});
    return r.has_value();
  }
  return unpaidOf(rt, trimBlanks(bufferText(rt, col::TIPBENEF)), bufferText(rt, col::CODBENEF));
}

// F3: the firm's status at the document's date.
bool f3(Runtime& rt) {
  // The status exists for firms alone; for other kinds false makes the key beep.
  if (trimBlanks(bufferText(rt, col::TIPBENEF)) != "F") return false;
  const Value d = rt.getVar("FAC_DATAFAC");
  return entity::firmStatus(rt, bufferText(rt, col::CODBENEF), d.isDate() ? d.date() : Date{});
}

}  // namespace

// Tells from the widths how the order field is used. With a rubric length of 5, width 5 is one
// number; widths 11 and 12 are several, each followed by a separator that the last may lack; width
// 8 fits neither and stays plain. Upper case applies to the first two cases.
OrderNumber orderNumberOf(int width, int rubricLength, bool rubricUpper) {
  OrderNumber o;
  // Also keeps the divisions below away from a missing rubric, whose length is 0.
  if (rubricLength <= 0 || width < rubricLength) return o;
  o.upper = rubricUpper;
  if (width == rubricLength)
    o.kind = OrderNumber::One;
  else if (width % (rubricLength + 1) == 0 || (width + 1) % (rubricLength + 1) == 0)
    o.kind = OrderNumber::Several;
  else
    o.upper = false;
  return o;
}

int orderNumberWidth(Runtime& rt) {
  table::Table* fac = rundata::area(rt, "fac");
  const int p = fac ? fac->fieldPos(col::NRCMD) : 0;
  // fieldPos counts from 1, and 0 means no such column. Without the table or the column a width of
  // 12 is used.
  return p ? fac->fields()[static_cast<std::size_t>(p - 1)].width : 12;
}

// Needs f.col, so the field must already be placed on its row.
void orderNumberField(Runtime& rt, entity::FormField& f) {
  const int width = orderNumberWidth(rt);
  const auto [length, upper] = rubricOf(rt, kOrderRubric);
  const OrderNumber o = orderNumberOf(width, length, upper);
  ui::Toolkit* tk = entity::toolkitOf(rt);
  // The space left on the line after the label "Nr.cmd:" and its blank, 8 characters, but at least
  // 8. With a last column of 79 and the field at column 20, this gives 49.
  const int room = tk ? std::max(8, tk->maxCol() - 2 - f.col - 8) : width;
  std::string picture = o.upper ? "@!" : "";
  // A field wider than its room scrolls within it: "@S49", or "@!S49" when upper case is also
  // wanted.
  if (width > room) picture = (picture.empty() ? "@S" : "@!S") + std::to_string(room);
  f.picture = picture;
  switch (o.kind) {
    case OrderNumber::One:
      f.helpRun = termHelp(false, false);
      break;
    case OrderNumber::Several:
      f.helpRun = termHelp(true, false);
      break;
    case OrderNumber::Plain:
      f.helpRun = termHelp(false, true);
      break;
  }
}

std::function<void(Runtime&, int, int, int)> seriesHelp() {
  return [](Runtime& rt, int, int, int) {
    if (!callByName(rt, "CALL_HLP_NRRS")) beep(rt);
  };
}

std::function<void(Runtime&, int, int, int)> numberHelp() {
  return [](Runtime& rt, int top, int left, int bottom) {
    ui::Toolkit* tk = entity::toolkitOf(rt);
    if (!tk) return;
    // Read each time the help is opened, so numbers used in the meantime are gone from the list.
    const std::vector<std::string> numbers = freeNumbers(rt, kFreeNumbersShown);
    if (numbers.empty()) {
      tk->beepErr();
      return;
    }
    const int rows = static_cast<int>(numbers.size());
    // Padded to six to compare equal with the entries of the list.
    const std::string typed = padRight(bufferText(rt, col::NRFAC), 6);
    const auto at = std::find(numbers.begin(), numbers.end(), typed);
    // The cursor starts on the number already typed, or on the last free one if that is not in the
    // list. Positions count from 1.
    const int current = at != numbers.end() ? static_cast<int>(at - numbers.begin()) + 1 : rows;
    // A frame, the title and its rule around the rows.
    const int last = std::min(std::max(bottom, top + 4), tk->maxRow() - 1);
    // Shrinks the window to its content: 3 rows from top 5 end at row 11, unless the limit above
    // comes first.
    const int high = std::min(last, top + rows + 3);
    // The title sets the width; the one taken off is the string's terminating zero.
    const int width = static_cast<int>(sizeof kFreeNumbersTitle) - 1;
    // The inner max keeps the upper bound from falling below 0 on a narrow screen, since clamp
    // needs its bounds in order.
    const int col = std::clamp(left, 0, std::max(tk->maxCol() - width - 1, 0));
    // The column owns a copy of the numbers and answers an empty text for a row outside them.
    std::vector<ui::LColumn> columns{ui::newLColumn(Value::num(width), [numbers](int n) {
      return Value::chr(n >= 1 && n <= static_cast<int>(numbers.size())
                            ? numbers[static_cast<std::size_t>(n - 1)]
                            : std::string());
    })};
    ui::WindowRef w = ui::newListWindow(*tk, "", top, col, high, std::string(kFreeNumbersTitle),
                                        Value::chr(col::HELP), std::move(columns), rows, current,
                                        std::min(current, std::max(high - top - 3, 1)));
    const Value chosen = tk->popupWindow(w);
    // The row counts only if the window was also closed with a logical true; leaving it otherwise
    // types nothing into the field.
    const std::optional<int> row = ui::listChoice(*w);
    if (chosen.isLogical() && chosen.logical() && row && *row >= 1 && *row <= rows)
      ui::handBack(*tk, numbers[static_cast<std::size_t>(*row - 1)], ui::readConfirm());
  };
}

// The key handlers hold the runtime by reference, so it has to outlive the form.
void installFormKeys(Runtime& rt, ui::Window& form) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return;
  tk->setFuncKey(&form, {key::F2, "F2         - Facturi neincasate",
                         [&rt](ui::Toolkit& k, const ui::KeyCall&) {
                           if (!f2(rt)) k.beepErr();
                           return Value();
                         }});
  tk->setFuncKey(&form, {key::F3, "F3         - Consultare stare firma",
                         [&rt](ui::Toolkit& k, const ui::KeyCall&) {
                           if (!f3(rt)) k.beepErr();
                           return Value();
                         }});
}

void registerInvoiceFormKeys(Registry& reg) {
  // CALL_HLP_NRRS(): the ranges of journal "MV" at the document's date; with
  // a series, the document's type, series, special number and number too.
  reg.add(
      "CALL_HLP_NRRS",
      +[](Runtime& rt, Args&) {
        if (!rt.registry().find("HLP_NRRS")) return Value::logical(false);
        // Starts with two items; a document with a series adds four more, in the order listed
        // below, which the receiver gets by position.
        Value context = Value::array({Value::chr("MV"), rt.getVar("FAC_DATAFAC")});
        if (!trimBlanks(bufferText(rt, "INTRS")).empty())
          for (const char* f : {"TIP", "INTRS", "NRRS", "NRFAC"})
            context.arrayRef()->items.push_back(Value::chr(bufferText(rt, f)));
        (void)callByNameRequired(rt, "HLP_NRRS", {context});
        return Value::logical(true);
      },
      0, 0);
  reg.add(
      "F2_FACNEIN",
      +[](Runtime& rt, Args&) {
        // The result is true even after a beep, so it does not tell whether a list was shown.
        if (!f2(rt)) beep(rt);
        return Value::logical(true);
      },
      0, 0);
  // FAC_F3(window), FACR_F3(window): the firm's status, from the header
  // and from the rows (the document's partner either way).
  for (const char* name : {"FAC_F3", "FACR_F3"})
    reg.add(
        name,
        +[](Runtime& rt, Args&) {
          if (!f3(rt)) beep(rt);
          return Value::logical(true);
        },
        0, 1);
  // FIRM_FLGCR(@cCode, cKind): the code of the current row of the partner
  // table of the kind ("F" firms, "P" persons, "G" warehouses, "S"
  // sections); false, the code untouched, for another kind or no row.
  reg.add(
      "FIRM_FLGCR",
      +[](Runtime& rt, Args& a) {
        const std::string kind = a[1].isText() ? trimBlanks(a[1].str()) : "";
        // The order must match the letters in "FPGS" below, as the position of the letter picks
        // the pair: "G" is at 2 and gives "gest".
        const std::pair<const char*, const char*> tables[] = {
            {"firm", "COD"}, {"per", "MARCA"}, {"gest", "COD"}, {"sect", "COD"}};
        const std::size_t at = std::string("FPGS").find(kind);
        // The length test is needed because find also succeeds for an empty text and for "FP",
        // both at position 0.
        if (kind.size() != 1 || at == std::string::npos) return Value::logical(false);
        const auto [alias, field] = tables[at];
        table::Table* t = rundata::area(rt, alias);
        // Reads the row the table stands on and moves nothing, so the table must already be open
        // and positioned.
        if (!t || t->eof() || !t->fieldPos(field)) return Value::logical(false);
        a.setRef(0, Value::chr(rundata::text(*t, field)));
        return Value::logical(true);
      },
      1, 2);
  reg.add(
      "FAC_NRREFRESH",
      +[](Runtime& rt, Args&) {
        refreshNumbers(rt);
        return Value::logical(true);
      },
      0, 0);
}

}  // namespace qv::invoicing
