// The pick lists of the document and journal types.
//
// Layer: scripts/doctypes. See pick_lists.h.
#include "scripts/doctypes/pick_lists.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/textutil.h"
#include "entity/record/table_scope.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "scripts/doctypes/journals.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"

namespace qv::doctypes {
namespace {

constexpr char kEnter[] = "Enter      - Revenire cu selectie";
constexpr char kEsc[] = "Esc        - Revenire fara selectie";
constexpr char kNameHeading[] = "           Denumire           ";
constexpr char kSimpleHeading[] = " Tip jrn+tdoc ";

// While it lives the table shows only the records passing `keep`; its own
// filter comes back at the end.
class FilterScope {
 public:
  FilterScope(table::Table& t, std::function<bool()> keep, std::string text)
      : t_(t), kept_(t.filter()), keptText_(t.filterText()) {
    // The old filter and its text are already saved by the initializers above; setting the new one
    // earlier would lose them.
    t_.setFilter(std::move(keep), std::move(text));
  }
  ~FilterScope() {
    // An empty function means the table had no filter, so it is cleared rather than set to
    // something that cannot be called.
    if (kept_)
      t_.setFilter(kept_, keptText_);
    else
      t_.clearFilter();
  }
  // A copy would put the old filter back a second time, possibly over a newer one.
  FilterScope(const FilterScope&) = delete;
  FilterScope& operator=(const FilterScope&) = delete;

 private:
  // Held by reference: the table must outlive the scope, and nested scopes on one table must end
  // in reverse order.
  table::Table& t_;
  std::function<bool()> kept_;
  std::string keptText_;
};

// While it lives the table shows only the records of `rows`.
class OnlyRows : public FilterScope {
 public:
  // The row numbers move into a set owned by the filter itself, so the caller's vector need not
  // live as long as the window.
  OnlyRows(table::Table& t, std::vector<std::uint32_t> rows)
      : FilterScope(
            t,
            [&t, set = std::set<std::uint32_t>(rows.begin(), rows.end())] {
              return set.count(t.recNo()) > 0;
            },
            "LISTA") {}
};

// The value comes with its padding, so comparisons need full-width text such as "FILA ", and
// callers trim where blanks matter.
std::string field(table::Table& t, const char* name) {
  return t.get(t.fieldPos(name)).str();
}

// A browse of the table standing on `start` (or its first row) under
// `title`; Enter chooses, Esc leaves. The record chosen, 0 for none.
std::uint32_t runList(Runtime& rt, table::Table& t, const std::string& title,
                      std::vector<ui::FColumn> cols, int top, std::optional<int> left,
                      std::optional<int> bottom, std::uint32_t start) {
  // Without a toolkit there is no window to open, and the answer is the same 0 as for a list left
  // with Esc.
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return 0;
  if (start)
    (void)t.goTo(start);
  else
    (void)t.goTop();
  auto w = ui::newFileWindow(*tk, "O", top, left, bottom, std::nullopt, title,
                             Value::chr(col::HELP), std::move(cols), t, 1, 4);
  // The two exit keys differ in their answer, true for Enter and false for Esc; the test after the
  // window closes relies on it.
  tk->setExitKey(w.get(), ui::Key{key::Enter, kEnter, [](ui::Toolkit& k, const ui::KeyCall& c) {
                                    if (c.window) ui::hfRefrCurrent(k, *c.window);
                                    return Value::logical(true);
                                  }});
  tk->setExitKey(w.get(), ui::Key{key::Esc, kEsc, [](ui::Toolkit&, const ui::KeyCall&) {
                                    return Value::logical(false);
                                  }});
  Value ran = tk->popupWindow(w);
  std::uint32_t chosen = ui::browseInfo(*w).record;
  // A record counts as chosen when the window ended with true, the browse names one, and the table
  // can be moved to it. The move matters: callers read the chosen row's fields straight from the
  // table.
  return ran.isLogical() && ran.logical() && chosen && t.goTo(chosen).ok() ? chosen : 0;
}

std::vector<ui::FColumn> typeColumns(table::Table& t) {
  return {ui::fieldColumn(t, "Jurn.", col::NRJUR), ui::fieldColumn(t, " Tip ", col::COD),
          ui::fieldColumn(t, "Model", col::MODEL), ui::fieldColumn(t, kNameHeading, col::DENUM)};
}

// The journal + type code of the current tdoc record: what the
// workstation's list of document types names.
std::string journalAndType(table::Table& t) {
  // Both fields keep their padding, so journal "MV" with type "FAC" gives "MV   FAC  ".
  return field(t, col::NRJUR) + field(t, col::COD);
}

// The rows of the table passing `keep` (live rows only), in record order;
// the table is left where it was.
std::vector<std::uint32_t> rowsWhere(table::Table& t, const std::function<bool()>& keep) {
  std::vector<std::uint32_t> rows;
  // Zero stands for a table at its end, where there is no record to return to. The predicate may
  // look elsewhere but must leave the table on the row it was asked about, because skip goes on
  // from there.
  const std::uint32_t at = t.eof() ? 0 : t.recNo();
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
    if (!t.deleted() && keep()) rows.push_back(t.recNo());
  (void)t.goTo(at);
  return rows;
}

bool among(const std::vector<std::uint32_t>& rows, std::uint32_t r) {
  // Zero means no record in these look-ups, so it is refused before the search.
  return r && std::find(rows.begin(), rows.end(), r) != rows.end();
}

void typeOut(ui::Toolkit& tk, const std::vector<std::string>& parts, bool enter) {
  // With enter set, each part but the last is followed by Enter, and the last one only if
  // readConfirm says so. For "MV", "FAC", "A" that is two sure Enters and a conditional third.
  // Without enter, none is sent.
  for (std::size_t i = 0; i < parts.size(); ++i)
    ui::handBack(tk, parts[i], enter && (i + 1 < parts.size() || ui::readConfirm()));
}

}  // namespace

std::vector<std::uint32_t> visibleTypes(Runtime& rt, const std::string& filter,
                                        std::optional<bool> nearest) {
  entity::TableScope ts(rt, "tdoc", 1);
  table::Table* t = ts.table();
  if (!t) return {};
  // typeVisible seeks in the same table during this walk; its own scope brings tdoc back to the
  // row before the next skip.
  return rowsWhere(*t, [&] { return typeVisible(rt, filter, nearest); });
}

bool hlpTdoc(Runtime& rt, const TypePick& p) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return false;
  // The journal decides the mode: given, the list shows the nearest definitions; blank, it shows
  // the types up and down the hierarchy from the filter. When both are given, the filter still
  // selects the rows, while the journal is where the search for the starting type begins.
  const bool forJournal = !trimBlanks(p.journal).empty();
  const std::string journal = forJournal ? p.journal : p.filter;
  std::vector<std::uint32_t> rows =
      visibleTypes(rt, p.filter.empty() ? p.journal : p.filter,
                   forJournal ? std::optional<bool>(true) : std::optional<bool>(false));
  // Simple invoicing (the edition's X_FSIMPL, by name): only the types the
  // workstation may use (H_TDOCALLOWED, by name), under a first column of
  // their journal + type code.
  const bool simple = callByNameTrue(rt, "X_FSIMPL");
  if (simple) {
    entity::TableScope ts(rt, "tdoc", 1);
    if (table::Table* t = ts.table())
      std::erase_if(rows, [&](std::uint32_t r) {
        // A row that cannot be reached stays listed, and so does one for which the call gives no
        // logical answer; a plain false is what removes it.
        if (!t->goTo(r).ok()) return false;
        std::optional<Value> allowed =
            callByName(rt, "H_TDOCALLOWED", {Value::chr(journalAndType(*t))});
        return allowed && allowed->isLogical() && !allowed->logical();
      });
  }
  // F1 from a field or column holding a type code: its nearest definition.
  std::uint32_t start = 0;
  const std::string code = entity::pickStartValue(*tk);
  if (!trimBlanks(code).empty() && !trimBlanks(journal).empty()) {
    // Only the record number is wanted, so tdoc is not kept on it. A definition outside the list
    // is ignored and the window opens on its first row.
    std::uint32_t found = findDocType(rt, padJournal(journal) + code, false, false);
    if (among(rows, found)) start = found;
  }
  entity::TableScope ts(rt, "tdoc", 1);
  table::Table* t = ts.table();
  if (!t) return false;
  std::uint32_t chosen = 0;
  {
    // The filter lives for this block alone, so the chosen row's fields are read with the table's
    // own filter back in place.
    OnlyRows only(*t, rows);
    std::vector<ui::FColumn> cols = typeColumns(*t);
    if (simple)
      cols.insert(cols.begin(),
                  ui::newFColumn(kSimpleHeading, [t] { return Value::chr(journalAndType(*t)); }));
    chosen =
        runList(rt, *t, "Tipuri de documente", std::move(cols), p.top, p.left, p.bottom, start);
  }
  if (!chosen) return false;
  std::vector<std::string> parts;
  // The parts go out in the order journal, code, model, to match the fields that receive them.
  // Journal and code are trimmed; the model is handed over as stored.
  if (p.withJournal) parts.push_back(rtrimBlanks(field(*t, col::NRJUR)));
  parts.push_back(rtrimBlanks(field(*t, col::COD)));
  if (p.withModel) parts.push_back(field(*t, col::MODEL));
  typeOut(*tk, parts, p.enter);
  return true;
}

bool hlpTjur(Runtime& rt, const entity::EntityDef& def, const JournalList& l) {
  entity::TableScope ts(rt, "tjur", -1);
  table::Table* t = ts.table();
  if (!t) return false;
  // Works on a copy, so the changed columns below do not reach the caller's definition.
  entity::EntityDef list = def;
  Value block = l.firstColumn;
  std::string heading;
  // The first column comes either as a bare block or as an array of heading and block. The heading
  // is read first, because the next assignment replaces the array.
  if (block.isArray() && block.arrayRef()->items.size() >= 2) {
    heading = block.arrayRef()->items[0].str();
    block = block.arrayRef()->items[1];
  }
  if (block.isBlock()) {
    list.pickColumnsOf = [block, heading, cols = def.columns](Runtime& r, table::Table& tb,
                                                              const Value&, int) {
      entity::BrowseColumn first{.heading = heading, .data = [block](Runtime& rr, table::Table&) {
                                   return rr.callBlock(block, {});
                                 }};
      // A block giving five characters is headed by five blanks; an empty table or an empty value
      // still gets one.
      if (first.heading.empty()) {
        // Headed by blanks as wide as the block's value where the list starts.
        std::string shown = tb.eof() ? "" : r.callBlock(block, {}).str();
        first.heading.assign(std::max<std::size_t>(1, shown.size()), ' ');
      }
      // The block's column is followed by the definition's first two, so the definition must have
      // at least that many.
      return std::vector<entity::BrowseColumn>{first, cols[0], cols[1]};
    };
  }
  const std::string appl = trimBlanks(l.application);
  // Optional, so that without an application the table keeps its own filter; when set, it has to
  // last until the list below returns.
  std::optional<FilterScope> only;
  if (!appl.empty())
    only.emplace(
        *t,
        [t, appl, before = t->filter()] {
          // The earlier filter is asked first and still holds. The application is sought as one
          // piece: in "MCOQ", "C" and "CO" are found, "MO" is not.
          return (!before || before()) && field(*t, col::APLIC).find(appl) != std::string::npos;
        },
        col::APLIC);
  return entity::hlpEntity(rt, list, l.top, l.left, l.bottom, l.enter);
}

bool hlpTdocAdd(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
                const std::string& family) {
  const std::string f = rtrimBlanks(family);
  entity::TableScope ts(rt, "tdoc", 1);
  table::Table* t = ts.table();
  if (!t) return false;
  // Offered are types whose journal begins with the family and exists, with DESCH true and a code
  // other than "FILA ". A blank family lets through the types of all existing journals.
  std::vector<std::uint32_t> rows = rowsWhere(*t, [&] {
    return field(*t, col::NRJUR).starts_with(f) && t->get(t->fieldPos(col::DESCH)).logical() &&
           field(*t, col::COD) != "FILA " && typeVisible(rt, f, std::nullopt);
  });
  std::uint32_t chosen = 0;
  {
    // It starts on the type the table stood on when that is one offered.
    const std::uint32_t start = among(rows, ts.start()) ? ts.start() : 0;
    OnlyRows only(*t, rows);
    chosen = runList(rt, *t, "Adaugare document", typeColumns(*t), top, left, bottom, start);
  }
  // Nothing is typed out here: the choice is handed over by leaving tdoc on it. After Esc the
  // scope returns the table to where it stood.
  if (chosen) ts.keep();
  return chosen != 0;
}

bool hlpTdocModel(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
                  bool enter, const std::string& journal, const std::string& code,
                  const std::string& model) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return false;
  // Cut or padded to five characters, since the code is joined to the journal in a fixed-width
  // key.
  std::string typeCode = code.substr(0, std::min<std::size_t>(code.size(), 5));
  typeCode.resize(5, ' ');
  const std::uint32_t found = findDocType(rt, padJournal(journal) + typeCode, false, false);
  if (!found) {
    tk->beepErr();
    return false;
  }
  entity::TableScope ts(rt, "tdoc", 1);
  table::Table* t = ts.table();
  if (!t || !t->goTo(found).ok()) return false;
  // The key is taken from the row found, not from the arguments, because the type may belong to an
  // ancestor: asked for "MIC", the search can end on "M", and the models listed are then those of
  // "M".
  const std::string key = field(*t, col::NRJUR) + field(*t, col::COD);
  std::vector<std::uint32_t> rows =
      rowsWhere(*t, [&] { return field(*t, col::NRJUR) + field(*t, col::COD) == key; });
  std::uint32_t start = 0;
  // Starts on the model passed in, by its first character, with an empty one read as a blank. If
  // no row has it, start stays 0 and the list opens on its first row.
  for (std::uint32_t r : rows)
    if (t->goTo(r).ok() && field(*t, col::MODEL) == (model.empty() ? " " : model.substr(0, 1)))
      start = r;
  std::uint32_t chosen = 0;
  {
    OnlyRows only(*t, rows);
    chosen = runList(
        rt, *t, "Modele",
        {ui::fieldColumn(*t, "Model", col::MODEL), ui::fieldColumn(*t, kNameHeading, col::DENUM)},
        top, left, bottom, start);
  }
  if (!chosen) return false;
  typeOut(*tk, {field(*t, col::MODEL)}, enter);
  return true;
}

JournalPick hlpTjurSel(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
                       const std::string& family, const std::string& journal) {
  entity::TableScope ts(rt, "tjur", 1);
  table::Table* t = ts.table();
  if (!t) return {};
  std::vector<std::uint32_t> rows = rowsWhere(*t, [] { return true; });
  // Positioned on the journal, or else the family.
  std::uint32_t start = 0;
  // The journal comes first; the family is tried only when the journal is blank or not found.
  for (const std::string& code : {journal, family}) {
    if (start || trimBlanks(code).empty()) continue;
    (void)t->seek(Value::chr(padJournal(code)), table::SeekMode::Exact);
    if (t->found() && !t->eof() && !t->deleted()) start = t->recNo();
  }
  // The levels are known before the window opens: the look-up seeks in
  // the table the window shows.
  std::map<std::string, bool> last;
  // The codes are gathered first and their levels worked out in a second loop, one look-up for
  // each distinct code. The column then holds its own copy of the map and seeks nothing while the
  // window is drawn.
  for (std::uint32_t r : rows)
    if (t->goTo(r).ok()) last[field(*t, col::NRJUR)] = false;
  for (auto& [code, isLast] : last) isLast = lastLevel(rt, code);
  std::vector<ui::FColumn> cols{
      ui::fieldColumn(*t, "Jurn.", col::NRJUR), ui::fieldColumn(*t, kNameHeading, col::DENUM),
      ui::newFColumn("Nivel jurnal", [t, last] {
        auto it = last.find(field(*t, col::NRJUR));
        return Value::chr(it != last.end() && it->second ? "Jurnal" : "Familie");
      })};
  std::uint32_t chosen = 0;
  {
    OnlyRows only(*t, rows);
    chosen = runList(rt, *t, "Selectare jurnal/familie de jurnale", std::move(cols), top, left,
                     bottom, start);
  }
  if (!chosen) return {};
  // Leaves tjur on the chosen journal. After Esc the function has already returned and the scope
  // puts the table back.
  ts.keep();
  const std::string code = field(*t, col::NRJUR);
  return {true, rtrimBlanks(code), lastLevel(rt, code)};
}

}  // namespace qv::doctypes
