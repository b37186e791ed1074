// The term picker of N8 (see heritage_terms.h).
#include "definable/heritage_terms.h"

#include <cctype>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "definable/descriptors.h"
#include "definable/file_pick.h"
#include "definable/layout.h"
#include "definable/record_browse_columns.h"
#include "definable/registry.h"
#include "entity/record/table_scope.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::definable {
namespace {

constexpr const char* kTermsEnterPick = "Enter      - Revenire cu selectie";
constexpr const char* kTermsEscPick = "Esc        - Revenire fara selectie";
constexpr const char* kTermsRubric = "DU-Grupa    ";

}  // namespace

bool termCh(char c) {
  // The cast matters: isalnum is undefined for negative values, which characters above 127 have
  // where char is signed.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/' || c == ':';
}

// Works in two steps: moves left to a term character, then widens both ways. In "ab, cd" with pos
// 3 it steps over the blank and the comma to the "b" at 1, widens to 0..1 and returns "ab".
std::string termAt(const std::string& text, int pos) {
  // A position past the end is pulled back to the last character. An empty text gives -1, which
  // skips the loops and returns "".
  int at = std::min(pos, static_cast<int>(text.size()) - 1);
  while (at >= 0 && !termCh(text[static_cast<std::size_t>(at)])) --at;
  if (at < 0) return "";
  int from = at, to = at;
  while (from > 0 && termCh(text[static_cast<std::size_t>(from - 1)])) --from;
  // to ends on the last term character, not behind it, hence the + 1 in the length below.
  while (to + 1 < static_cast<int>(text.size()) && termCh(text[static_cast<std::size_t>(to + 1)]))
    ++to;
  return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from + 1));
}

// Runs in order: read the term from the active field, make N8 current, open its table, build the
// columns, run the window, type the choice back. Each failing precondition returns false before a
// window is shown.
bool hlp_N8(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
            const Value& enter) {
  const int entry = sal_FIndex(rt, "N8");
  ui::Toolkit* tk = ui::uiOf(rt);
  if (entry <= 0 || !tk) return false;
  std::string term;
  // Without an active field the term stays empty and the list opens at its top.
  if (ui::Get* g = ui::getActive(*tk)) term = termAt(g->buffer(), g->pos());
  CurrentFile cf(rt, entry);
  if (!cf.fil() || !cmps_BldCmpList(rt) || !ensureDataFile(rt, "N8")) return false;
  // Order 1 is used for the browse, and the first column is tied to the same order below.
  entity::TableScope scope(rt, "n8", 1);
  table::Table* t = scope.table();
  const int termPos = t ? t->fieldPos("SN8B1") : 0;
  if (!termPos) return false;
  // Starts on the first term beginning with the one under the cursor.
  bool placed = false;
  if (!trimBlanks(term).empty()) {
    (void)t->setOrder(0);
    for (Status s = t->goTop(); s.ok() && !t->eof() && !placed; s = s.ok() ? t->skip(1) : s)
      placed = !t->deleted() && t->get(termPos).str().compare(0, term.size(), term) == 0;
    const std::uint32_t at = placed ? t->recNo() : 0;
    (void)t->setOrder(1);
    if (at) (void)t->goTo(at);
  }
  // With nothing to look for, or nothing found, the list starts at the first row of the order in
  // force.
  if (!placed) (void)t->goTop();
  std::vector<ui::FColumn> cols;
  for (const char* code : {"N8A2", "N8A23", "N8B1", "N8B31"}) {
    const Value d = salOpenField(rt, code);
    // A code for which salOpenField gives no descriptor is left out, so the window may have fewer
    // than four columns.
    if (d.isNil()) continue;
    ui::FColumn c = salColumn(rt, *t, d);
    const std::string k = code;
    if (k == "N8A2") {
      c.flags += "N";
      c.order = 1;
    } else if (k == "N8A23") {
      // F1 in this column opens the dictionary help of one rubric, from row 5 down to two rows
      // above the last screen row.
      c.f1 = [&rt](ui::Toolkit& kt, ui::FColumn&) {
        entity::dictionaryHelp(kTermsRubric)(rt, 5, 10, kt.maxRow() - 2);
      };
    } else if (k == "N8B1") {
      c.flags += "C";
    } else {
      // "$" makes the column search for contained text, as in the built-in layout of G_.
      c.filter = "$";
    }
    cols.push_back(std::move(c));
  }
  // A window without columns would have nothing to show, so the help counts as not chosen.
  if (cols.empty()) return false;
  const int slot = slotOf(rt, "n8");
  // Slots count from 1 and the registry vector from 0, hence slot - 1; an uncatalogued alias
  // leaves this part of the title empty.
  const std::string catalogueTitle =
      slot > 0 ? trimBlanks(coreState(rt).registry[static_cast<std::size_t>(slot - 1)].title) : "";
  const std::string title =
      catalogueTitle + " / " + trimBlanks(get_XFisObj(rt, "N8", kPlural).str());
  auto w = ui::newFileWindow(*tk, "O", top, left, bottom, std::nullopt, title,
                             Value::chr(col::HELP), std::move(cols), *t, 2, 4);
  ui::Window* bw = w.get();
  // The two exit keys differ in the logical they return, and that value is tested after
  // popupWindow: true for Enter, false for Esc.
  tk->setExitKey(bw,
                 ui::Key{key::Enter, kTermsEnterPick, [](ui::Toolkit& k, const ui::KeyCall& kc) {
                           if (kc.window) ui::hfRefrCurrent(k, *kc.window);
                           return Value::logical(true);
                         }});
  tk->setExitKey(bw, ui::Key{key::Esc, kTermsEscPick, [](ui::Toolkit&, const ui::KeyCall&) {
                               return Value::logical(false);
                             }});
  // The table is first placed on the browse's highlighted record, since the view works on the
  // table's position. No record, a failed move or a refused view gives a beep.
  tk->setFuncKey(bw, ui::Key{key::F10, "F10        - Vizualizare",
                             [&rt, bw, t](ui::Toolkit& k, const ui::KeyCall&) {
                               const std::uint32_t rec = ui::browseInfo(*bw).record;
                               if (!rec || !t->goTo(rec).ok() || !sal_X_F10(rt, "V")) k.beepErr();
                               return Value();
                             }});
  const Value ran = tk->popupWindow(w);
  const std::uint32_t chosen = ui::browseInfo(*w).record;
  // Three things must hold before typing anything: the window ended with true, the browse has a
  // record, and the table can be moved to it.
  if (!(ran.isLogical() && ran.logical()) || !chosen || !t->goTo(chosen).ok()) return false;
  // The column's padding is cut and a single blank added, so typing can go on right after the
  // term.
  const std::string value = rtrimBlanks(t->get(termPos).str()) + " ";
  // A logical chooses handBack with its Enter flag; any other value, nil included, goes the plain
  // keyboard way.
  if (enter.isLogical())
    ui::handBack(*tk, value, enter.logical());
  else
    h_Keyboard(rt, Value::chr(value));
  return true;
}

void registerHeritageTerms(Registry& reg) {
  reg.add(
      "TERMCH",
      +[](Runtime&, Args& a) {
        // Looks at the first character alone; an empty text or another kind of value gives false.
        return Value::logical(a[0].isText() && !a[0].str().empty() && termCh(a[0].str()[0]));
      },
      1, 1);
  reg.add(
      "HLP_N8",
      +[](Runtime& rt, Args& a) {
        auto opt = [](const Value& v) {
          return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
        };
        // The top row defaults to 5, and a left or bottom that isn't numeric stays unset.
        return Value::logical(hlp_N8(rt, a[0].isNum() ? static_cast<int>(a[0].num()) : 5, opt(a[1]),
                                     opt(a[2]), a[3]));
      },
      0, 4);
}

}  // namespace qv::definable
