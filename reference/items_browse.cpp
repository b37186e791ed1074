// What the item catalogue's browse and pick list do beyond the template.
//
// Layer: reference. See items_browse.h.
#include "reference/items_browse.h"

#include <algorithm>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/params.h"
#include "core/textutil.h"
#include "entity/record/def_builders.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "platform/term/keys.h"
#include "scripts/optools/menu.h"
#include "scripts/store/command_store.h"
#include "scripts/uitools/forms.h"
#include "ui/bindings/native_block.h"
#include "ui/bindings/window_args.h"
#include "ui/browse/browse.h"
#include "ui/browse/filter_match.h"
#include "ui/toolkit/frames.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::reference {
namespace {

using entity::columnOf;

constexpr char kItemsSection[] = "NOMENCLATOR_ARTICOLE";
constexpr char kF3Help[] = "F3         - Stocuri echivalente";
constexpr int kItemsNameOrder = 2;

// Each heading counts its bytes plus one for the separator after it, so "Grupa " takes 7. The left
// frame is not included; itemPickColumns adds it.
int widthOf(const std::vector<entity::BrowseColumn>& cols) {
  int w = 0;
  for (const entity::BrowseColumn& c : cols) w += static_cast<int>(c.heading.size()) + 1;
  return w;
}

// The name column: "Denumire" in the layouts, order 2 its index.
entity::NameOrder itemNames() {
  return {"nomm", "Denumire", kItemsNameOrder, {}};
}

}  // namespace

// The toggle and the key of nameOrderKey both take their column and order from itemNames, so the
// two cannot drift apart.
bool nameOrderToggle(Runtime& rt, ui::Window& w, int column) {
  return entity::nameOrderToggle(rt, w, column, itemNames());
}

entity::BrowseKey nameOrderKey() {
  return entity::nameOrderKey(itemNames(), true);
}

bool xRun(Runtime& rt, const std::string& target) {
  std::string lower = lowerAscii(trimBlanks(target));
  for (const char* web : {"www.", "http://", "ftp://"})
    if (lower.rfind(web, 0) == 0) return scripts::xWwwRund(rt, trimBlanks(target));
  // X_1 has to be set before RUND runs, as the target is not passed in the call. It holds the
  // target untrimmed.
  rt.setVar("X_1", Value::chr(target));
  (void)scripts::gcmdExec(rt, "RUND");
  return true;
}

// A CATALOG parameter counts only if its value is an array whose first two items are text, the
// caption and the target; others are skipped. With no link left the result is empty, without even
// the rule line.
std::vector<std::pair<std::string, std::function<void(Runtime&)>>> catalogueLinks(Runtime& rt) {
  std::vector<std::pair<std::string, std::string>> links;
  for (const ParamPair& p : xparam_List(rt, kItemsSection, "CATALOG")) {
    if (!p.value.isArray()) continue;
    const auto& items = p.value.arrayRef()->items;
    if (items.size() >= 2 && items[0].isText() && items[1].isText())
      links.emplace_back(items[0].str(), items[1].str());
  }
  std::vector<std::pair<std::string, std::function<void(Runtime&)>>> out;
  if (links.empty()) return out;
  // The rule spans the widest caption, at least 30, plus the 3 blanks put before each caption:
  // captions up to 30 bytes give 33, one of 40 gives 43. Its function is empty, so a caller must
  // test it before calling.
  std::size_t width = 30;
  for (const auto& [caption, target] : links) width = std::max(width, caption.size());
  out.emplace_back(std::string(width + 3, ui::frames::kHorizontal), nullptr);
  // Each block holds its own copy of the target, because links is gone once this returns.
  for (const auto& [caption, target] : links)
    out.emplace_back("   " + caption, [target = target](Runtime& rt) { (void)xRun(rt, target); });
  return out;
}

std::vector<entity::BrowseColumn> itemPickColumns(Runtime& rt, table::Table& t,
                                                  const std::vector<entity::BrowseColumn>& all,
                                                  const Value& prices, int left) {
  // Headings are compared with their padding blanks, so they must match the layouts exactly; an
  // unknown one gives a default column rather than an error.
  auto byHeading = [&all](const std::string& heading) {
    for (const entity::BrowseColumn& c : all)
      if (c.heading == heading) return c;
    return entity::BrowseColumn{};
  };
  // Read without ending the run: a state table that cannot be read leaves
  // the list its usual columns.
  std::vector<std::string> named;
  // If several HLP_COL entries exist, the last one wins; with none, the group and supplementary
  // columns stay out.
  for (const ParamPair& p : xparam_List(rt, kItemsSection, "HLP_COL"))
    if (p.name == "HLP_COL") named = scripts::helpColumnsOf(p.value);
  auto names = [&named](const std::string& s) {
    return std::find(named.begin(), named.end(), h_UCars(s)) != named.end();
  };
  std::vector<entity::BrowseColumn> cols{byHeading("      Cod      "),
                                         byHeading("Denumire                      ")};
  if (names("grupa")) cols.push_back(byHeading("Grupa "));
  ui::Toolkit* tk = ui::uiOf(rt);
  // maxCol is the last column's index, hence the + 1.
  const int screen = tk ? tk->maxCol() + 1 : 80;
  std::string letters = prices.isText() ? lowerAscii(prices.str()) : "";
  // The order of the letters is the order of the price columns, and other letters are passed over.
  // The first price that does not fit ends the loop. On 80 columns with left 0, a 12-character
  // heading fits while the columns before it take at most 66: 0 + 1 + 66 + 12 + 1 = 80.
  for (char l : letters) {
    entity::BrowseColumn c;
    if (l == 'l')
      c = columnOf(" Pu.livrare ", col::PVIN, 0, "", false, "999999999.99");
    else if (l == 'v')
      c = columnOf(" Pu.vanzare ", col::PVINA, 0, "", false, "999999999.99");
    else
      continue;
    // The left frame, then each column and its separator.
    if (left + 1 + widthOf(cols) + static_cast<int>(c.heading.size()) + 1 > screen) break;
    cols.push_back(c);
  }
  // These follow the prices and are not measured against the screen; either the field or the
  // heading may name them.
  for (const entity::BrowseColumn& c : entity::supplementaryColumns(t))
    if (names(c.field) || names(c.heading)) cols.push_back(c);
  return cols;
}

// A code such as "12A" gives 2 and "A12" gives 1. At end of file, without a COD field or with an
// empty code the result is 1 too; eof is tested before the field is read.
int itemPickStart(Runtime&, table::Table& t) {
  int cod = t.fieldPos(col::COD);
  std::string code = t.eof() || !cod ? "" : t.get(cod).str();
  return !code.empty() && code[0] >= '0' && code[0] <= '9' ? 2 : 1;
}

std::vector<entity::BrowseKey> itemPickKeys() {
  // Both conditions are tested at each key press, so lotm may be opened after the keys were built.
  // False means the list was not called.
  return {{key::F3, kF3Help, [](Runtime& rt, ui::Window&) {
             if (!coreState(rt).areas.areaOf("lotm") || !rt.registry().find("HLP_LOTME"))
               return false;
             std::vector<Value> none;
             (void)rt.callFunction("HLP_LOTME", none);
             return true;
           }}};
}

void registerItemBrowse(Registry& reg) {
  reg.addCallable("NOMM_INS", [](Runtime& rt, Args& a) {
    ui::Toolkit* tk = ui::uiOf(rt);
    ui::Window* w = tk ? ui::args::windowArg(*tk, a[0]) : nullptr;
    // A column that is not a number becomes 0, and a missing toolkit or window counts as not done.
    // The beep needs only the toolkit.
    int column = a[1].isNum() ? static_cast<int>(a[1].num()) : 0;
    bool done = w && nameOrderToggle(rt, *w, column);
    if (!done && tk) tk->beepErr();
    return Value::logical(done);
  });
  reg.addCallable("XRUN",
                  [](Runtime& rt, Args& a) { return Value::logical(xRun(rt, a[0].str())); });
  // B_CBRUNCAT(target): the block a catalogue link runs.
  reg.addCallable("B_CBRUNCAT", [](Runtime&, Args& a) {
    // The target is copied out here so that the block can run after this call's arguments are
    // gone.
    std::string target = a[0].str();
    return ui::nativeBlock(
        [target](Runtime& r, std::vector<Value>&) { return Value::logical(xRun(r, target)); },
        "{|| XRUN(\"" + target + "\")}");
  });
}

}  // namespace qv::reference
