// The printer-type and paper-type look-ups and pick lists.
//
// Layer: ui. See pickers.h.
#include "ui/pickers/pickers.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

// Selects the area of an alias for a scope and gives the caller's back.
struct AreaScope {
  table::WorkAreas& areas;
  int saved;
  // The old area is read in the initialiser list, before the body selects the new one. The
  // destructor selects it again on every way out of the caller, early returns included.
  AreaScope(table::WorkAreas& a, int area) : areas(a), saved(a.current()) { areas.select(area); }
  ~AreaScope() { areas.select(saved); }
};

// Removed registry entries are passed over. With no live entry the alias itself serves, in
// capitals: "prts" gives "PRTS".
std::string titleOf(Runtime& rt, const std::string& alias) {
  for (const auto& e : coreState(rt).registry)
    if (!e.removed && e.alias == alias) return e.title;
  return upperAscii(alias);
}

}  // namespace

CodeFound lookupCode(table::Table& t, const std::string& code, bool softSeek) {
  CodeFound r;
  int codePos = t.fieldPos(col::CODE), namePos = t.fieldPos(col::NAME),
      updPos = t.fieldPos(col::NB_UPD);
  // Without a CODE field the answer is "not found", and the table has not been moved yet.
  if (!codePos) return r;
  std::uint32_t record = t.eof() ? 0 : t.recNo();
  int order = t.order();
  // Trailing blanks are ignored on both sides, but a prefix is not enough here: on MATR, the code
  // "MA" goes on to the scan below.
  if (!t.eof() && !t.deleted() && rtrimBlanks(t.get(codePos).str()) == rtrimBlanks(code)) {
    r.found = true;
  } else {
    // Order 0 makes the scan run by record number, so the first match does not depend on the index
    // in use.
    t.setOrder(0);
    for (t.goTop(); !t.eof(); t.skip(1)) {
      // The comparison covers the length of `code`, so "LA" meets LASR. An empty code meets the
      // first record that is not deleted.
      if (!t.deleted() && t.get(codePos).str().compare(0, code.size(), code) == 0) {
        r.found = true;
        break;
      }
    }
  }
  if (r.found || softSeek) {
    if (namePos) r.name = t.get(namePos).str();
    if (updPos) r.nbUpd = t.get(updPos).num();
  } else {
    t.goTo(record);  // 0: back at the end
    // Field positions count from 1 and fields() from 0, hence the -1.
    if (namePos)
      r.name.assign(
          static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(namePos - 1)].width), ' ');
  }
  // The position is noted before the order changes and set again under the restored order. At the
  // end of the file there is no record to return to.
  std::uint32_t reached = t.eof() ? 0 : t.recNo();
  t.setOrder(order);
  if (reached) t.goTo(reached);
  return r;
}

CodeFound vfCode(Runtime& rt, const std::string& alias, const std::string& code) {
  auto& areas = coreState(rt).areas;
  int area = areas.areaOf(alias);
  if (!area) return {};
  AreaScope scope(areas, area);
  CodeFound r = lookupCode(*areas.table(), code, false);
  if (alias == "paps") r.name.clear();
  return r;
}

bool hlpCode(Runtime& rt, Toolkit& tk, const std::string& alias, int top, std::optional<int> left,
             std::optional<int> bottom, bool enter, const std::optional<std::string>& start) {
  auto& areas = coreState(rt).areas;
  int area = areas.areaOf(alias);
  if (!area) return false;
  AreaScope scope(areas, area);
  table::Table& t = *areas.table();
  std::uint32_t record = t.eof() ? 0 : t.recNo();
  // The result is ignored because the lookup is made for the position it leaves. Trimming lets a
  // padded field value work as a prefix: "EP  " starts the list on EPSN.
  if (start && !rtrimBlanks(*start).empty()) lookupCode(t, rtrimBlanks(*start), true);
  std::vector<FColumn> cols{fieldColumn(t, "   Cod    ", col::CODE),
                            fieldColumn(t, "        Denumire         ", col::NAME, {}, 0, "C")};
  auto w = newFileWindow(tk, "O", top, left, bottom, std::nullopt, titleOf(rt, alias),
                         Value::chr(col::HELP), std::move(cols), t, 1, 4);
  tk.setExitKey(w.get(), Key{key::Enter, text::kEnterBrowse, [](Toolkit& k, const KeyCall& c) {
                               if (c.window) hfRefrCurrent(k, *c.window);
                               return Value::logical(true);
                             }});
  tk.setExitKey(w.get(), Key{key::Esc, text::kEscBrowse,
                             [](Toolkit&, const KeyCall&) { return Value::logical(false); }});
  // X_WFILE holds the browse while it runs, for the callbacks of its columns
  // and keys; the previous value comes back after.
  bool had = tk.hasVar("X_WFILE");
  Value old = tk.getVar("X_WFILE");
  tk.setVar("X_WFILE", windowValue(w));
  Value ran = tk.popupWindow(w);
  // A variable that did not exist before is left as nil.
  tk.setVar("X_WFILE", had ? old : Value());
  // The record is 0 when the view is empty, and then nothing is handed back even after Enter.
  std::uint32_t chosen = browseInfo(*w).record;
  bool handed = false;
  if (ran.isLogical() && ran.logical() && chosen && t.goTo(chosen).ok()) {
    handBack(tk, rtrimBlanks(t.get(t.fieldPos(col::CODE)).str()), enter && readConfirm(tk));
    handed = true;
  }
  // The table returns to its entry record after a choice too, so the choice reaches the caller
  // through the keyboard and not through the table position.
  t.goTo(record);
  return handed;
}

}  // namespace qv::ui
