// The small screens of the cash and bank register. See row_screens.h.
//
// Layer: cash.
#include "cash/row_screens.h"

#include <algorithm>

#include <memory>

#include "cash/row_arithmetic.h"
#include "cash/sheet_numbers.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/interaction.h"
#include "entity/browse_window_set.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/toolkit/optionbox.h"

namespace qv::cash {
namespace {

using rundata::area;
using rundata::date;
using rundata::num;
using rundata::text;

// Both fields come at full width, as in "MIC  240001", so equal keys mean the same sheet of the
// same journal.
std::string sheetKey(table::Table& inc) {
  return text(inc, col::NRJUR) + text(inc, col::NRFILA);
}

std::string amountShown(double v) {
  return trimBlanks(formatNumber(v, 16, 2));
}

// The pick list's columns over inc.
std::vector<ui::FColumn> sheetColumns(table::Table& inc) {
  // This local name hides the namespace col only in plain calls; before "::" variables are
  // ignored, so col::NRFILA still names the field. Each cell reads inc's current row when it is
  // evaluated, so inc must outlive the window.
  auto col = [&inc](std::string heading, std::function<std::string()> f) {
    return ui::newFColumn(std::move(heading), [f] { return Value::chr(f()); });
  };
  std::vector<ui::FColumn> c;
  c.push_back(col(" ", [&inc] { return std::string(firstOfSheet(inc) ? "*" : " "); }));
  c.push_back(col("Nr.fil", [&inc] { return text(inc, col::NRFILA); }));
  c.push_back(col(" Data fil ", [&inc] { return dtocFormat(date(inc, col::DATA), "yyyy.mm.dd"); }));
  c.push_back(col("/", [&inc] { return text(inc, col::TIPIP); }));
  c.push_back(col("T.doc", [&inc] { return text(inc, col::TIPDOC); }));
  // Padded and then cut, so that the cell is 18 characters wide whatever the number's length.
  c.push_back(col("    Nr.document   ",
                  [&inc] { return padRight(text(inc, col::NRDOC), 18).substr(0, 18); }));
  c.push_back(col("  Suma lei  ", [&inc] { return formatNumber(num(inc, col::SUMA), 12, 2); }));
  return c;
}

}  // namespace

// Steps back one row and compares sheets, so it depends on order 1 keeping a sheet's rows
// together. Rows of sheets 240000, 240001, 240001, 240002 give true, true, false, true. At the top
// there is no row before, which bof() catches; the record is restored because the browse calls
// this while drawing.
bool firstOfSheet(table::Table& inc) {
  if (inc.eof()) return false;
  const std::uint32_t at = inc.recNo();
  const std::string key = sheetKey(inc);
  (void)inc.skip(-1);
  const bool first = inc.bof() || sheetKey(inc) != key;
  (void)inc.goTo(at);
  return first;
}

// False covers a missing toolkit or table as well as Esc; nothing is handed back to the field
// then.
bool pickSheet(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
               const std::string& journal, bool enter) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return false;
  entity::TableScope scope(rt, "inc", 1);
  table::Table* inc = scope.table();
  if (!inc) return false;
  // The journal is padded to 5 so that the start value falls where the sheet begins in the key:
  // "MIC" and "24" seek "MIC  24".
  const std::string code = padRight(trimBlanks(journal), 5);
  const std::string start = trimBlanks(entity::pickStartValue(*tk));
  entity::JournalView view(*inc, code, 1);
  (void)inc->seek(Value::chr(code + start), table::SeekMode::Soft);
  // Without a start value, or with one past the end, the list opens on the last row.
  if (start.empty() || inc->eof()) (void)inc->goBottom();
  auto w = ui::newFileWindow(*tk, "O", top, left, bottom, std::nullopt,
                             std::string("File ") + trimBlanks(journal), Value::chr(col::HELP),
                             sheetColumns(*inc), *inc, 2, 4);
  // Enter ends the window with true and Esc with false, which is how the test after popupWindow
  // tells a choice from an abandon.
  tk->setExitKey(w.get(),
                 ui::Key{key::Enter, ui::text::kEnterBrowse,
                         [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
  tk->setExitKey(w.get(),
                 ui::Key{key::Esc, ui::text::kEscBrowse,
                         [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(false); }});
  const Value ran = tk->popupWindow(w);
  // A record of 0 means that no row was chosen. inc is moved to the chosen record before the sheet
  // is read from it.
  const std::uint32_t chosen = ui::browseInfo(*w).record;
  if (!ran.isLogical() || !ran.logical() || !chosen || !inc->goTo(chosen).ok()) return false;
  const std::string sheet = trimBlanks(text(*inc, col::NRFILA));
  // The field gets an Enter after the sheet only when the caller asks for it and ui::readConfirm()
  // is on.
  const bool withEnter = enter && ui::readConfirm();
  ui::handBack(*tk, sheet, withEnter);
  return true;
}

// The sheet comes back padded to 6 characters. A blank field accepted with Enter counts as
// abandoned, so callers never get an empty sheet.
std::optional<std::string> askSheet(Runtime& rt, const std::string& title,
                                    const std::string& sheet) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return std::nullopt;
  // The field edits this shared value, which is read again after the window closes. The start text
  // is brought to exactly 6 characters, which sets the room for typing.
  auto v = std::make_shared<Value>(Value::chr(padRight(sheet, 6).substr(0, 6)));
  ui::GetRef get = ui::newGet(col::NRFILA, ui::bindValue(v), 0, 8, "@!");
  // The list is reached by name and hands its choice back to this field. On 80 columns and 25 rows
  // it opens at row 7, column 19, down to row 22; the last argument asks for the closing Enter.
  get->cargo.f1 = [&rt](ui::Toolkit& k, ui::Get&) {
    const Value jur = rt.getVar("X_JUR");
    (void)callByName(rt, "HLP_INC",
                     {Value::num(7), Value::num(k.maxCol() / 4), Value::num(k.maxRow() - 2),
                      Value::chr(jur.isText() ? jur.str() : ""), Value::logical(true)});
  };
  // Wide enough for its title, tall enough for the title, its rule and the
  // field (the field was drawn under the frame).
  const int width = std::max(24, static_cast<int>(title.size()) + 6);
  // On 80 columns a title of 14 characters gives width 24 and left 28; one of 25 gives width 31
  // and left 24. A title wider than the screen starts at column 0.
  const int left = std::max(0, (tk->maxCol() + 1 - width) / 2);
  auto w = ui::newGetWindow(*tk, "", 9, left, 13, left + width - 1, title, Value(),
                            {ui::sayItem(0, 2, "Fila:"), get});
  const Value ok = tk->popupWindow(w);
  if (!ok.isLogical() || !ok.logical() || !v->isText() || trimBlanks(v->str()).empty())
    return std::nullopt;
  return padRight(trimBlanks(v->str()), 6);
}

// A number without a sub-row ending shows nothing and returns false.
bool showSubRowSum(Runtime& rt) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  table::Table* inc = area(rt, "inc");
  if (!tk || !inc || inc->eof()) return false;
  const std::optional<std::string> base = subRowBase(text(*inc, col::NRDOC));
  if (!base) return false;
  // The dates are passed along with the number: 240005/01 with 600.00 and 240005/02 with 300.00
  // show 900.00, while a 240005/03 of another date stays out.
  const SubRowSum s =
      subRowSum(*inc, text(*inc, col::NRJUR), text(*inc, col::NRFILA), text(*inc, col::TIPIP),
                text(*inc, col::TIPDOC), *base, date(*inc, col::DATA), date(*inc, col::DATADOC));
  const std::string currency = text(*inc, col::MONEDA);
  std::string total = "Suma totala   : ";
  // The currency part is shown only when the current row names a currency; the lei total is always
  // there.
  if (!trimBlanks(currency).empty())
    total += amountShown(s.currency) + " " + trimBlanks(currency) + " / ";
  total += amountShown(s.lei) + " lei";
  auto w = ui::newOptions(*tk, "", std::nullopt, std::nullopt, std::nullopt, Value::chr("POPUP"),
                          {total, "in documentele: " + *base + "/.."}, {" Revenire "}, 1);
  (void)tk->popupWindow(w);
  return true;
}

// The letter is typed into the keyboard and not returned, so the field waiting for input receives
// it. Without a chooser hook, or when the list is left, nothing is typed.
bool pickPartLetter(Runtime& rt, int top, int left) {
  ChooserRequest req;
  req.row = top;
  req.col = left;
  req.title = "Tipuri de factura";
  req.palette = col::HELP;
  req.entries = {" F -Factura", " V -Vama", " C -Cheltuieli"};
  req.keyHelp = {"Enter      - Selectare optiune"};
  const CoreUiHooks& h = coreUiHooks(rt);
  if (!h.choose) return false;
  const std::optional<int> chosen = h.choose(req);
  if (!chosen || *chosen < 1 || *chosen > static_cast<int>(req.entries.size())) return false;
  // The letter is the second character of its entry: choice 2 takes " V -Vama" and types "V". New
  // entries must keep that layout.
  h_Keyboard(rt, Value::chr(req.entries[static_cast<std::size_t>(*chosen - 1)].substr(1, 1)));
  return true;
}

// The soft seek may land on another rubric, so the loop compares the whole field; a rubric shorter
// than the field would never match. Deleted terms are passed over and the first live one gives
// width and case. With none, exists stays false.
ExplanationList rubricOf(Runtime& rt, const std::string& rubric) {
  ExplanationList out;
  entity::TableScope scope(rt, "dict", 1);
  table::Table* dict = scope.table();
  if (!dict) return out;
  if (!dict->seek(Value::chr(rubric), table::SeekMode::Soft).ok()) return out;
  for (; !dict->eof() && text(*dict, col::RUB) == rubric; (void)dict->skip(1)) {
    if (dict->deleted()) continue;
    out.exists = true;
    out.length = static_cast<int>(num(*dict, col::LUNG));
    // A dictionary without this field, or with a value that is not logical, counts as not upper
    // case.
    const int upper = dict->fieldPos(col::UPPER);
    out.upper = upper && dict->get(upper).isLogical() && dict->get(upper).logical();
    break;
  }
  return out;
}

// Any kind other than "I" takes the payment list, so callers must rule out other kinds themselves.
ExplanationList explanationList(Runtime& rt, const std::string& kind) {
  return rubricOf(rt, kind == "I" ? "Tip incasare" : "Tip plata   ");
}

// Reads the row being edited from the INC_ variables, not from the table. The kind is checked
// first because explanationList would give an opening balance the payment list.
std::string explanationRubric(Runtime& rt) {
  const Value kind = rt.getVar("INC_TIPIP");
  const std::string k = kind.isText() ? kind.str() : "";
  if (k != "I" && k != "P") return "";
  const Value journal = rt.getVar("INC_NRJUR"), type = rt.getVar("INC_TIPDOC");
  const std::string flags = rundata::typeFlags(rt, journal.isText() ? journal.str() : "",
                                               type.isText() ? type.str() : "");
  // The flag is tested first, so the dictionary is searched only for types that use it.
  if (flags.find('c') == std::string::npos || !explanationList(rt, k).exists) return "";
  return k == "I" ? "Tip incasare" : "Tip plata   ";
}

}  // namespace qv::cash
