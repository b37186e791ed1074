// The columns of a definable file's browse and their helps (see
// record_browse_columns.h).
#include "definable/record_browse_columns.h"

#include "core/core_state.h"
#include "core/dates.h"
#include "core/interaction.h"
#include "core/tables.h"
#include "definable/definition_row.h"
#include "definable/descriptors.h"
#include "definable/field_codes.h"
#include "definable/file_menus.h"
#include "definable/file_pick.h"
#include "definable/nomenclature_aliases.h"
#include "definable/picture.h"
#include "definable/registry.h"
#include "definable/user_groups.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/filter_match.h"
#include "ui/browse/filterhelp.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::definable {
namespace {

// Turns field descriptors into browse columns and connects them with their help. sal_BldColo takes
// the definition of a file window, puts its filter column first if it has one, adds the columns
// marked for that window and leaves the table on a fitting record. salColumn makes one column by
// the field's type, with its data, its filter matching and its F1, which for most types leads to
// sal_HlpF. The lists cols and extraHelp must grow together, as the browse finds a column's help
// windows by position.
constexpr const char* kDatePicture = "aaaa.ll.zz";

// An odd blank goes to the right: "Tip" in a width of 6 gets one blank before and two after. A
// title longer than the width is kept whole.
std::string centred(const std::string& title, int width) {
  const int w = std::max(width, static_cast<int>(title.size()));
  const int left = (w - static_cast<int>(title.size())) / 2;
  return std::string(static_cast<std::size_t>(left), ' ') + title +
         std::string(static_cast<std::size_t>(w - left - static_cast<int>(title.size())), ' ');
}

// Marks are counted from 1, one character per file window: "X X" marks windows 1 and 3. A window
// beyond the end of the text is unmarked.
bool marked(const Value& d, int n) {
  const std::string m = dtext(d, dFileMarks);
  return n >= 1 && static_cast<int>(m.size()) >= n && m[static_cast<std::size_t>(n - 1)] == 'X';
}

// An error field: a "C" or "T" field titled "?" whose id is Z0..Z9.
bool errorColumn(const Value& d) {
  // Code "X2Z3" qualifies if its type and title do; "X2Z31" does not, since only blanks may follow
  // the digit.
  const std::string type = dtext(d, dType), code = dtext(d, dCode);
  return (type == "C" || type == "T") && trimBlanks(dtext(d, dFileTitle)) == "?" &&
         code.size() >= 4 && code[2] == 'Z' && code[3] >= '0' && code[3] <= '9' &&
         trimBlanks(code.substr(4)).empty();
}

int shownWidth(const Value& d) {
  const std::string type = dtext(d, dType);
  if (type == "D") return 10;
  return std::max(1, dnum(d, dWidth));
}

// The filter text of a value: texts as they are, dates "aaaa.ll.zz",
// numbers in their shortest form.
std::string filterText(const Value& v) {
  if (v.isText()) return rtrimBlanks(v.str());
  if (v.isDate()) return h_Dtoc(v.date(), kDatePicture);
  if (v.isNum()) {
    // to_string writes six decimals: 12.5 gives "12.500000" and is cut to "12.5", while 100
    // becomes "100." and then "100". The decimal point keeps the zeros of a whole number from
    // being cut.
    std::string s = std::to_string(v.num());
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  return "";
}

// F1 "Stare articol" of an error column: "?" or " " typed into the filter.
void stateHelp(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return;
  const int chosen =
      popupChoice(*tk, "Stare articol", {"?   - eronat", "' ' - corect"}, ui::text::kEnterSelect);
  if (!chosen) return;
  // These are the same two texts an error column displays, so the filter compares like with like.
  ui::handBack(*tk, chosen == 1 ? "?" : " ", false);
}

}  // namespace

// The column's functions hold a reference to t and the column number, so the table must outlive
// the column. The descriptor is copied where F1 needs it.
ui::FColumn salColumn(Runtime& rt, table::Table& t, const Value& d) {
  const int pos = dnum(d, dColumn);
  const std::string type = dtext(d, dType);
  const std::string heading = centred(dtext(d, dFileTitle), shownWidth(d));
  const int order = dnum(d, dOrder);
  if (errorColumn(d)) {
    // Any non-blank content shows as "?", so the stored text itself never appears.
    ui::FColumn c = ui::newFColumn(
        centred("?", 1),
        [&t, pos] {
          const Value v = t.get(pos);
          return Value::chr(v.isText() && !trimBlanks(v.str()).empty() ? "?" : " ");
        },
        "", "", ui::MatchFn(ui::hFcar));
    c.f1 = [&rt](ui::Toolkit&, ui::FColumn&) { stateHelp(rt); };
    return c;
  }
  auto data = [&t, pos] { return t.get(pos); };
  auto f1 = [&rt, d](ui::Toolkit& tk, ui::FColumn&) {
    sal_HlpF(rt, d, 7, tk.maxCol() / 4, tk.maxRow() - 2);
  };
  // Dates are displayed and matched as text with the year first, so typing "2024.05" narrows the
  // list to one month.
  if (type == "D") {
    ui::FColumn c = ui::newFColumn(
        heading, [&t, pos] { return Value::chr(h_Dtoc(t.get(pos).date(), kDatePicture)); }, "", "",
        ui::MatchFn(ui::hFcar), "", order);
    c.f1 = [&rt](ui::Toolkit& tk, ui::FColumn&) {
      if (!rt.registry().find("H_HCALENDAR")) return tk.beepErr();
      std::vector<Value> args{Value(), Value(), Value::chr(""), Value::chr(kDatePicture)};
      (void)rt.callFunction("H_HCALENDAR", args);
    };
    return c;
  }
  // This type gets its heading and data only: no picture, order, filter function or F1.
  if (type == "M") return ui::newFColumn(heading, data);
  const std::string picture = sal_Picture(rt, d, "2", 0);
  if (type == "N") {
    ui::FColumn c = ui::newFColumn(heading, data, picture, "", ui::MatchFn(ui::hFnum), "", order);
    c.f1 = f1;
    return c;
  }
  // "C": prefix filter in its order; "T", "F": anywhere without an order.
  const bool anywhere = type != "C" && order == 0;
  ui::FColumn c = ui::newFColumn(heading, data, picture, "",
                                 anywhere ? ui::MatchFn(ui::hFname) : ui::MatchFn(ui::hFcar), "",
                                 type == "C" || !anywhere ? order : 0);
  c.f1 = f1;
  // In the edition with user groups the texts U3A21.., U4A21.., U5A21.. are
  // searched in their file's description: the filter text contained in it.
  if (type == "T" && userGroupsOn(rt)) {
    static const std::pair<const char*, const char*> kSearched[] = {
        {"U3A21", "SU3M"}, {"U4A21", "SU4A2"}, {"U5A21", "SU5A2"}};
    const std::string code = dtext(d, dCode);
    // The new match is set only if the code begins with the prefix and t has the description
    // column. It ignores the column's own value and reads the description from the current record,
    // without regard to case; an empty filter lets every record through.
    for (const auto& [prefix, column] : kSearched)
      if (const int at = t.fieldPos(column); code.rfind(prefix, 0) == 0 && at > 0)
        c.match = [&t, at](const Value&, const std::string& filter) {
          const Value v = t.get(at);
          const std::string f = upperAscii(trimBlanks(filter));
          return f.empty() || (v.isText() && upperAscii(v.str()).find(f) != std::string::npos);
        };
  }
  return c;
}

// Gives the first descriptor that has this code, is open and has a column in the table, or nil. "
// x2d0" is looked up as "X2D0" with two blanks.
Value salOpenField(Runtime& rt, const std::string& code) {
  const std::vector<Value>* all = descriptors(rt);
  const std::string padded = padRight(upperAscii(trimBlanks(code)), 6);
  if (all)
    for (const Value& d : *all)
      if (dtext(d, dCode) == padded && dslot(d, dOpen).logical() && dnum(d, dColumn) > 0) return d;
  return Value();
}

BrowseColumns sal_BldColo(Runtime& rt, table::Table& t, int n) {
  BrowseColumns out;
  const std::vector<Value>* all = descriptors(rt);
  // Without descriptors the result has no columns and the table is not touched.
  if (!all) return out;
  char nr[3];
  std::snprintf(nr, sizeof nr, "%02d", n);
  const std::optional<Definition> def = readDefinition(rt, "2", nr);
  int lead = 0;
  if (def && !trimBlanks(def->filc).empty() && !def->filv.empty()) {
    const Value d = salOpenField(rt, def->filc);
    // A window whose filter field cannot be used is refused rather than shown unfiltered. sal_All
    // then answers false, and a change of window keeps the old columns.
    if (d.isNil()) {
      showCoreMessage(rt, "Cimpul:" + trimBlanks(def->filc) + " absent sau inchis");
      out.ok = false;
      return out;
    }
    // The filter value is a formula, evaluated once each time the columns are built.
    const Value value = rt.eval(def->filv);
    ui::FColumn c = salColumn(rt, t, d);
    c.filter = dtext(d, dType) == "C" || dtext(d, dType) == "T" || dtext(d, dType) == "F"
                   ? upperAscii(filterText(value))
                   : filterText(value);
    c.flags += "L";
    out.cols.push_back(std::move(c));
    // An empty entry keeps extraHelp in step with cols.
    out.extraHelp.emplace_back();
    out.filter = WindowFilter{dtext(d, dCode), def->filv};
    lead = 1;
    // Onto a record inside the filter: a seek in the field's order, or the top.
    const int order = dnum(d, dOrder);
    const Value have = t.eof() ? Value() : t.get(dnum(d, dColumn));
    const std::string want = filterText(value);
    // Compared as a prefix: for the filter "QV" a record with "QVA" is already inside and the
    // table stays where it is.
    if (t.eof() || filterText(have).compare(0, want.size(), want) != 0) {
      if (order > 0) {
        (void)t.setOrder(order);
        (void)t.seek(value, table::SeekMode::Soft);
      } else {
        (void)t.goTop();
      }
    }
    out.order = order > 0 ? order : 1;
  }
  int firstOrdered = 0;
  for (const Value& d : *all) {
    // A closed field, or one without a column in the table, is left out even if it is marked.
    if (!dslot(d, dOpen).logical() || dnum(d, dColumn) <= 0 || !marked(d, n)) continue;
    out.cols.push_back(salColumn(rt, t, d));
    const std::string fisn = dtext(d, dRefKind) == "N" ? trimBlanks(dtext(d, dRef)) : "";
    // One help window leaves nothing to choose, so F2 is offered from two on, the same limit as in
    // sal_HlpFme.
    if (!fisn.empty() && helpWindows(rt, sal_FIndex(rt, upperAscii(fisn))).size() > 1)
      out.extraHelp.push_back([&rt, d] { (void)sal_HlpFm(rt, d); });
    else
      out.extraHelp.emplace_back();
    // The position counts the filter column too. Only the first column with an order sets the
    // order of the table, and only when no filter has fixed it.
    if (!firstOrdered && dnum(d, dOrder) > 0) {
      firstOrdered = static_cast<int>(out.cols.size());
      if (!out.filter) out.order = dnum(d, dOrder);
    }
  }
  out.current = 1;
  if (!out.filter && firstOrdered) out.current = firstOrdered;
  // The definition's own starting column wins if it exists. It does not count the filter column,
  // hence lead: 2 becomes 3 in a filtered window, and is ignored if there are only two columns.
  if (def && def->nflut > 0 && def->nflut + lead <= static_cast<int>(out.cols.size()))
    out.current = def->nflut + lead;
  // A filtered window was positioned above, and going to the top here would lose that record. An
  // order the table does not have is replaced by 0.
  if (!out.filter) {
    (void)t.setOrder(out.order <= t.orderCount() ? out.order : 0);
    (void)t.goTop();
  }
  return out;
}

// The reference kind decides: "D" opens a dictionary help, "N" the list of another file, and a
// field bound to neither gets the help page of its filter.
void sal_HlpF(Runtime& rt, const Value& d, int top, int left, int bottom) {
  ui::Toolkit* tk = ui::uiOf(rt);
  const std::string kind = dtext(d, dRefKind), ref = trimBlanks(dtext(d, dRef));
  if (kind == "D" && !ref.empty()) {
    entity::dictionaryHelp(ref)(rt, top, left, bottom);
    return;
  }
  if (kind != "N" || ref.empty()) {
    // Unbound: the filter's own help page ("C" in an index order: code or
    // name; "T", "F": name; "N": number), a beep for the rest.
    const std::string type = dtext(d, dType);
    std::optional<ui::FilterHelp> page;
    if (type == "C" && dnum(d, dOrder) > 0) page = ui::FilterHelp::Code;
    if (type == "T" || type == "F") page = ui::FilterHelp::Name;
    if (type == "N") page = ui::FilterHelp::Num;
    if (tk && page)
      ui::showHelp(*tk, 5, 10, ui::filterHelpTitle(*page), ui::filterHelpLines(*page));
    else if (tk)
      tk->beepErr();
    return;
  }
  const std::string alias = lowerAscii(ref);
  const bool readOnlyRun = completeMode(rt, "").find('R') != std::string::npos;
  // In a mode containing R, a file without a slot beeps here and aliasHelp is not called.
  if (readOnlyRun && slotOf(rt, alias) <= 0) {
    if (tk) tk->beepErr();
    return;
  }
  (void)aliasHelp(rt, alias, dnum(d, dWidth), top, left, bottom, true);
}

std::vector<std::pair<std::string, std::string>> helpWindows(Runtime& rt, int entry) {
  std::vector<std::pair<std::string, std::string>> out;
  if (entry <= 0 || entryCode(rt, entry).empty()) return out;
  // readDefinitions takes no file, so the entry is made current for the length of this function.
  CurrentFile file(rt, entry);
  for (const Definition& d : readDefinitions(rt, "2"))
    if (!d.options.empty() && (d.options[0] == 'H' || d.options[0] == 'h'))
      out.emplace_back(d.number, d.name);
  return out;
}

bool sal_HlpFm(Runtime& rt, const Value& d) {
  if (dtext(d, dRefKind) != "N") return false;
  return sal_HlpFme(rt, upperAscii(trimBlanks(dtext(d, dRef))));
}

bool sal_HlpFme(Runtime& rt, const std::string& code) {
  const int entry = sal_FIndex(rt, upperAscii(trimBlanks(code)));
  const auto windows = helpWindows(rt, entry);
  ui::Toolkit* tk = ui::uiOf(rt);
  // False means that no list was shown. Once it has been shown the answer is true, even if the
  // user leaves it without choosing.
  if (windows.size() < 2 || !tk) return false;
  std::vector<std::string> items;
  for (const auto& [nr, name] : windows) items.push_back(nr + " " + name);
  // The choice counts from 1, so the second item passes the number held in windows[1].
  const int chosen =
      popupChoice(*tk, "Ferestre de ajutor", items, "Enter      - Lansare fereastra de ajutor");
  if (!chosen) return true;
  (void)hlp_Sal(rt, entryCode(rt, entry), 7, std::nullopt, tk->maxRow() - 2, false,
                Value::chr(windows[static_cast<std::size_t>(chosen - 1)].first));
  return true;
}

}  // namespace qv::definable
