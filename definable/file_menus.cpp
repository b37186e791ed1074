// The menus of the definable files (see file_menus.h).
#include "definable/file_menus.h"

#include "core/exit_hook.h"
#include "definable/definition_row.h"
#include "definable/registry.h"
#include "platform/formula/registry.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::definable {
namespace {

// The reference points into the structure's own array, so the caller must keep the structure alive
// while it uses the rows. Anything but an array reads as an empty list.
const std::vector<Value>& rowsOf(const Value& structure) {
  static const std::vector<Value> none;
  return structure.isArray() ? structure.arrayRef()->items : none;
}

// i counts from 1, as in the formulas, and must not be 0. A row too short for slot i answers nil,
// which lets short headings such as {"M", label} go through the same code as full ones.
const Value& slot(const Value& row, std::size_t i) {
  static const Value nil;
  if (!row.isArray() || row.arrayRef()->items.size() < i) return nil;
  return row.arrayRef()->items[i - 1];
}

std::string kindOf(const Value& row) {
  const Value& k = slot(row, 1);
  return k.isText() ? upperAscii(trimBlanks(k.str())) : "";
}

// A block is called afresh at each test, so an item can come and go between two builds of the
// menu. A result that is not logical counts as false.
bool flagHolds(Runtime& rt, const Value& flag) {
  if (flag.isBlock()) {
    const Value v = rt.callBlock(flag, {});
    return v.isLogical() && v.logical();
  }
  return flag.isLogical() && flag.logical();
}

// The registry entry of an open file with this code whose name is not
// closed; 0 otherwise.
int openFile(Runtime& rt, const Value& code) {
  if (!code.isText()) return 0;
  const int n = sal_FIndex(rt, upperAscii(trimBlanks(code.str())));
  if (n <= 0) return 0;
  // A file whose plural is written <Contracte> is in the registry but closed, and counts as not
  // open here.
  const Value plural = entrySlot(rt, n, kPlural);
  return plural.isText() && !sal_MenuClosed(plural.str()) ? n : 0;
}

// The items of the "M" entry at index i (0-based) of the rows.
std::vector<Value> itemsOf(Runtime& rt, const std::vector<Value>& rows, std::size_t i) {
  std::vector<Value> items;
  // The items run from the row after the heading to the next "M" or the end of the rows. Files not
  // open and commands whose flag is false are left out; a kind other than "2" or "C", an empty one
  // included, ends the run.
  for (std::size_t j = i + 1; j < rows.size() && kindOf(rows[j]) != "M"; ++j) {
    const std::string kind = kindOf(rows[j]);
    if (kind == "2") {
      if (const int n = openFile(rt, slot(rows[j], 2)))
        items.push_back(Value::array({Value::chr(trimBlanks(entrySlot(rt, n, kPlural).str())),
                                      Value::chr("PullDwnOp (" + std::to_string(n) + ")")}));
    } else if (kind == "C") {
      if (flagHolds(rt, slot(rows[j], 3)))
        items.push_back(Value::array({slot(rows[j], 2), slot(rows[j], 4)}));
    } else {
      fatalExit(1, kBadMenu);
    }
  }
  return items;
}

bool direct(Runtime& rt, const Value& row) {
  return row.isArray() && row.arrayRef()->items.size() >= 4 && flagHolds(rt, slot(row, 3));
}

}  // namespace

int popupChoice(ui::Toolkit& tk, const std::string& title, const std::vector<std::string>& items,
                const std::string& enterHelp, int start, std::optional<int> top,
                std::optional<int> right) {
  std::vector<ui::PCmd> cmds;
  for (const std::string& i : items) cmds.push_back(ui::newPCmd(i));
  auto pd = ui::newPullDown(tk, "", top, std::nullopt, std::nullopt, right,
                            title.empty() ? std::nullopt : std::optional<std::string>(title),
                            Value::chr("MENU"), cmds, start);
  tk.setExitKey(pd.get(), ui::Key{key::Enter, enterHelp, [](ui::Toolkit&, const ui::KeyCall&) {
                                    return Value::logical(true);
                                  }});
  if (!ui::pullDownWindow(tk, pd).logical()) return 0;
  const int chosen = ui::pullDownItem(*pd);
  return chosen >= 1 && chosen <= static_cast<int>(items.size()) ? chosen : 0;
}

std::vector<MenuItem> pullDwnOpItems(Runtime& rt, int n) {
  std::vector<MenuItem> out;
  // readDefinitions is given no file code, so entry n has to be current before the definitions are
  // read.
  CurrentFile file(rt, n);
  const std::string code = entryCode(rt, n);
  if (code.empty()) return out;
  // The text is run later, by another function, so it selects the file itself: for n = 3,
  // operation 02 becomes X_SETFIS(3), OP_SAL('O','02').
  const std::string select = "X_SETFIS(" + std::to_string(n) + "), ";
  out.push_back({trimBlanks(entrySlot(rt, n, kPlural).str()), select + "OP_SAL()"});
  const std::string line(44, '\xC4');
  out.push_back({line, ""});
  for (const Definition& d : readDefinitions(rt, "1"))
    if (offered(d) && !hasOption(d, 'A'))
      out.push_back({std::string(11, ' ') + d.number + " " + d.name,
                     select + "OP_SAL('O','" + d.number + "')"});
  const bool fields = rt.registry().find("OP_CMPS") != nullptr;
  const bool definitions = rt.registry().find("OP_TFL") != nullptr;
  if (fields || definitions) out.push_back({line, ""});
  if (fields) out.push_back({"Descriere: cimpuri", select + "OP_CMPS()"});
  if (definitions) out.push_back({"           operatii/ferestre/liste", select + "OP_TFL()"});
  return out;
}

bool pullDwnOp(Runtime& rt, int n) {
  Runtime::Frame frame(rt, "PULLDWNOP");
  const std::string code = entryCode(rt, n);
  if (code.empty()) return false;
  if (!rt.hasVar("H_DOCUTIL")) rt.declarePublic("H_DOCUTIL");
  rt.setVar("H_DOCUTIL", Value::chr(lowerAscii(code)));
  const std::vector<MenuItem> items = pullDwnOpItems(rt, n);
  // Separators have an empty action and are not counted. The browse entry is present whenever the
  // file has a code, so a count of 1 means that it stands alone; it then runs even without a
  // toolkit.
  std::size_t runnable = 0;
  for (const MenuItem& i : items) runnable += i.action.empty() ? 0 : 1;
  if (runnable == 1) {
    for (const MenuItem& i : items)
      if (!i.action.empty()) (void)rt.eval(i.action);
    return true;
  }
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return false;
  std::vector<std::string> captions;
  for (const MenuItem& i : items) captions.push_back(i.caption);
  const std::string title = trimBlanks(entrySlot(rt, n, kPlural).str());
  // The chosen line becomes the next start, so the list comes back with the same entry lit; a
  // separator just shows it again. The entries were built before the loop, so definitions changed
  // by an action appear at the next call.
  for (int start = 1;;) {
    start = popupChoice(*tk, title, captions, "Enter      - Selectare operatie", start);
    if (!start) break;
    const std::string& action = items[static_cast<std::size_t>(start - 1)].action;
    if (!action.empty()) (void)rt.eval(action);
  }
  return true;
}

Value bldMenu(Runtime& rt, const Value& structure) {
  const std::vector<Value>& rows = rowsOf(structure);
  if (rows.empty() || kindOf(rows.front()) != "M") fatalExit(1, kBadMenu);
  std::vector<Value> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows of other kinds are read by itemsOf under their heading. Those under a direct command
    // are passed over, so their kinds are not checked.
    if (kindOf(rows[i]) != "M") continue;
    if (direct(rt, rows[i])) {
      out.push_back(Value::array({slot(rows[i], 2), slot(rows[i], 4)}));
      continue;
    }
    std::vector<Value> items = itemsOf(rt, rows, i);
    if (!items.empty())
      out.push_back(Value::array({slot(rows[i], 2), Value::array(std::move(items))}));
  }
  return Value::array(std::move(out));
}

// Applies the same tests as bldMenu, so a heading counts as active when bldMenu would put it in
// the menu. A row outside the list, or one that is not an "M", is inactive.
bool sal_MenuActiv(Runtime& rt, int row, const Value& structure) {
  const std::vector<Value>& rows = rowsOf(structure);
  if (row < 1 || row > static_cast<int>(rows.size())) return false;
  const std::size_t i = static_cast<std::size_t>(row - 1);
  if (kindOf(rows[i]) != "M") return false;
  return direct(rt, rows[i]) || !itemsOf(rt, rows, i).empty();
}

int sal_MenuCalcWidth(Runtime& rt, const Value& codes, int width) {
  for (const Value& c : rowsOf(codes))
    if (const int n = openFile(rt, c))
      width = std::max(width, static_cast<int>(trimBlanks(entrySlot(rt, n, kPlural).str()).size()));
  return width;
}

int sal_XfsCount(Runtime& rt, const Value& codes) {
  int count = 0;
  for (const Value& c : rowsOf(codes))
    if (openFile(rt, c) && ++count >= 2) break;
  return count;
}

bool sal_MenuClosed(const std::string& name) {
  const std::string t = trimBlanks(name);
  // The size test comes first because front and back need a non-empty text.
  return t.size() >= 2 && t.front() == '<' && t.back() == '>';
}

}  // namespace qv::definable
