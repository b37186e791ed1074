// What the documents' browses share. See browse_window_set.h.
//
// Layer: entity.
#include "entity/browse_window_set.h"

#include <optional>
#include <utility>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/interaction.h"
#include "entity/record/def_builders.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"

namespace qv::entity {

using rundata::area;
using rundata::text;

// Builds the columns, window sets and pull-downs that browses are put together from, and reads or
// narrows tables for them. The column builders meet in columnOf, directly or through
// computedColumn, whose stored closure gets the table and reads the row it stands on. Those
// closures keep field names as bare pointers, so the strings must outlive the columns, as literals
// do. ListMenu gathers entries until done hands them out, while JournalView changes a table's
// filter and order and undoes both when destroyed.
BrowseColumn fieldColumn(const std::string& heading, const char* name, int order) {
  return columnOf(heading, name, order);
}

// The column gets an empty field name and index order 0, so its value comes from `data` alone; a
// caller that wants a searchable column sets the order afterwards, as partnerColumn does.
BrowseColumn computedColumn(const std::string& heading,
                            std::function<Value(Runtime&, table::Table&)> data,
                            const std::string& picture, bool contains) {
  BrowseColumn c = columnOf(heading, "", 0, "", contains, picture);
  c.data = std::move(data);
  return c;
}

BrowseColumn amountColumn(const std::string& heading, std::function<double(table::Table&)> value) {
  return computedColumn(
      padLeft(heading, static_cast<std::size_t>(kAmountWidth)),
      [value = std::move(value)](Runtime&, table::Table& t) {
        return Value::num(value(t), kAmountWidth, 2);
      },
      kAmountPicture);
}

BrowseColumn cutColumn(const std::string& heading, const char* name, int width) {
  const auto w = static_cast<std::size_t>(width);
  return computedColumn(heading, [name, w](Runtime&, table::Table& t) {
    // Padding comes before the cut so that the result has exactly w characters: with w = 5, "AB"
    // becomes "AB" and three spaces, and "ABCDEFG" becomes "ABCDE".
    return Value::chr(padRight(text(t, name), w).substr(0, w));
  });
}

BrowseColumn numberColumn(const std::string& heading, const char* name, int width, int decimals,
                          const std::string& picture) {
  return computedColumn(
      heading,
      [name, width, decimals](Runtime&, table::Table& t) {
        return Value::num(rundata::num(t, name), width, decimals);
      },
      picture);
}

BrowseColumn partnerColumn(const std::string& heading, const char* kind, const char* code,
                           int order, const std::string& picture) {
  BrowseColumn c = computedColumn(
      heading,
      [kind, code](Runtime&, table::Table& t) {
        return Value::chr(text(t, kind) + "-" + text(t, code));
      },
      picture);
  c.order = order;
  return c;
}

Layout supplementarySet(const std::string& caption, std::vector<int> columns,
                        std::vector<int> dropOrder) {
  Layout l;
  l.caption = caption;
  l.columns = std::move(columns);
  l.supplementary = true;
  l.dropOrder = std::move(dropOrder);
  return l;
}

Layout setNeeding(const std::string& caption, std::vector<int> columns, const std::string& needs) {
  Layout l;
  l.caption = caption;
  l.columns = std::move(columns);
  l.needs = needs;
  return l;
}

std::function<void(Runtime&, int, int, int)> letterHelp(std::string title,
                                                        std::vector<std::string> entries) {
  return [title = std::move(title), entries = std::move(entries)](Runtime& rt, int top, int left,
                                                                  int) {
    ChooserRequest req;
    req.row = top;
    req.col = left;
    req.title = title;
    req.palette = col::HELP;
    req.entries = entries;
    req.keyHelp = {"Enter      - Selectare optiune"};
    const CoreUiHooks& h = coreUiHooks(rt);
    // Without a chooser installed, F1 does nothing.
    if (!h.choose) return;
    const std::optional<int> chosen = h.choose(req);
    // The choice counts from 1, so 2 takes entries[1]; no choice, or a number outside the list,
    // types nothing.
    if (!chosen || *chosen < 1 || *chosen > static_cast<int>(req.entries.size())) return;
    h_Keyboard(rt, Value::chr(req.entries[static_cast<std::size_t>(*chosen - 1)].substr(0, 1)));
  };
}

table::Table* currentRecord(Runtime& rt, const char* alias) {
  table::Table* t = area(rt, alias);
  return t && !t->eof() ? t : nullptr;
}

// Seeks in whatever index is in use, so the caller must have set the order that `key` belongs to.
// A failed seek and a missing row both give "".
std::string linkedText(Runtime& rt, const char* alias, const std::string& key, const char* field) {
  std::string out;
  table::Table* t = area(rt, alias);
  if (t && t->fieldPos(field)) {
    // Record 0 means the table stood at its end; there is then no record to go back to, and it
    // stays where the seek left it.
    const std::uint32_t at = t->eof() ? 0 : t->recNo();
    if (t->seek(Value::chr(key), table::SeekMode::Exact).ok() && t->found()) out = text(*t, field);
    if (at) (void)t->goTo(at);
  }
  return out;
}

void dropWhileWide(table::Table& t, const char* field, int width, std::vector<int>& columns,
                   int column) {
  // fieldPos counts from 1 and gives 0 for a missing field, hence the test of p before indexing
  // with p - 1. A field exactly `width` wide keeps its column.
  if (const int p = t.fieldPos(field);
      p && t.fields()[static_cast<std::size_t>(p - 1)].width > width)
    std::erase(columns, column);
}

void journalCaptions(MenuCaptions& m) {
  m.layouts = "Fereastra";
  m.view = "Vizualizare";
  m.edit = "Modificare";
  m.add = "Adaugare";
  m.create = "";
  m.copy = "";
  m.remove = "Stergere";
  m.back = "Esc-revenire";
}

// ---- ListMenu ----------------------------------------------------------------------

ListMenu::ListMenu(Runtime& rt, std::string caption) : rt_(rt) {
  m_.caption = std::move(caption);
}

bool ListMenu::add(const std::string& text, const char* name, std::vector<Value> args) {
  // The name is looked up when the menu is built, so the false result lets the caller react, and
  // callByNameRequired later runs a name known to have been registered.
  if (!rt_.registry().find(name)) return false;
  m_.entries.emplace_back(text, name);
  // Entries and actions are parallel lists: actions[i] belongs to entries[i], so whatever grows or
  // shrinks one must do the same to the other.
  m_.actions.push_back(
      [name, args = std::move(args)](Runtime& r) { (void)callByNameRequired(r, name, args); });
  return true;
}

void ListMenu::addAction(const std::string& text, std::function<void(Runtime&)> run) {
  m_.entries.emplace_back(text, "");
  m_.actions.push_back(std::move(run));
}

void ListMenu::label(const std::string& text) {
  if (m_.entries.empty()) return;
  if (endsInLabel() && m_.entries.back().first == text) return;
  m_.entries.emplace_back(text, "");
  // The empty function keeps the lists in step and, with the empty name, is what endsInLabel
  // recognises as a label.
  m_.actions.emplace_back();
}

void ListMenu::separator(const std::string& text) {
  // Any label at the end is overwritten, not only an earlier separator; its empty action already
  // fits.
  if (endsInLabel()) {
    m_.entries.back().first = text;
    return;
  }
  m_.entries.emplace_back(text, "");
  m_.actions.emplace_back();
}

// Taking size() before adding a group and passing it here drops that group again; an n at or past
// the end changes nothing.
void ListMenu::truncate(std::size_t n) {
  if (n >= m_.entries.size()) return;
  m_.entries.resize(n);
  m_.actions.resize(n);
}

MenuEntry ListMenu::done() {
  // A loop, since different labels can stand one after another at the end. The trimming is done on
  // the menu itself, and the caller gets a copy.
  while (endsInLabel()) {
    m_.entries.pop_back();
    m_.actions.pop_back();
  }
  return m_;
}

bool ListMenu::endsInLabel() const {
  // An addAction entry has an empty name too, so only its action tells it from a label.
  return !m_.entries.empty() && m_.entries.back().second.empty() && !m_.actions.back();
}

// ---- JournalView -------------------------------------------------------------------

JournalView::JournalView(table::Table& t, const std::string& prefix, int order)
    : t_(t),
      filter_(t.filter()),
      text_(t.filterText()),
      order_(t.order()),
      at_(t.eof() ? 0 : t.recNo()) {
  const int pos = t.fieldPos(col::NRJUR);
  t.setFilter(
      [&t, pos, prefix] { return pos && t.get(pos).str().compare(0, prefix.size(), prefix) == 0; },
      "NRJUR='" + prefix + "'");
  (void)t.setOrder(order);
}

JournalView::~JournalView() {
  if (filter_)
    t_.setFilter(filter_, text_);
  else
    t_.clearFilter();
  (void)t_.setOrder(order_);
  // The record is restored last, once the old filter and order are back, so that neither call can
  // move the table off it.
  if (at_) (void)t_.goTo(at_);
}

}  // namespace qv::entity
