// The pick list of the document-number ranges. See range_pick.h.
//
// Layer: definable.
#include "definable/range_pick.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "definable/definition_row.h"
#include "definable/descriptors.h"
#include "definable/file_pick.h"
#include "definable/file_table.h"
#include "definable/record_window.h"
#include "definable/registry.h"
#include "entity/record/buffer.h"
#include "entity/record/def_builders.h"
#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::definable {
namespace {

// Lets the user pick a document-number range from the table of X2 and types its series into the
// calling field. The caller's array becomes a RangePickContext. A date in it switches on a row
// filter and a search by name for the starting row, and a browse window then runs over what the
// filter lets through. The table is shared with the caller, so its filter, order and record are
// noted before the first change and put back on the way out, after the chosen series has been
// read.
constexpr char kTitle[] = "Vizualizare plaja";
constexpr char kViewKey[] = "Alt V      - Vizualizare plaja";
constexpr char kF10Key[] = "F10        - Meniu de operatii";
constexpr char kKindRubric[] = "Tip plaja   ";

std::string text(table::Table& t, const char* field) {
  const int pos = t.fieldPos(field);
  return pos ? t.get(pos).str() : std::string();
}

// A missing field and a value that is not a date both give an empty Date, so validAt needs only
// one test for either.
Date date(table::Table& t, const char* field) {
  const int pos = t.fieldPos(field);
  const Value v = pos ? t.get(pos) : Value();
  return v.isDate() ? v.date() : Date{};
}

// The ranges of the journal valid at the date.
bool validAt(table::Table& t, const std::string& journal, Date day) {
  // Both sides lose their blanks first, so a padded field still matches an unpadded journal.
  if (trimBlanks(text(t, col::SX2B1)) != trimBlanks(journal)) return false;
  const Date from = date(t, col::SX2A1), to = date(t, col::SX2A2);
  // Both ends are inclusive. A row from 1 January with no end accepts 10 June, one that ended last
  // 31 December does not, and a row without a start date is never valid.
  return !from.empty() && from <= day && (to.empty() || day <= to);
}

// The range search of the business layer, x2 left on the range found.
bool searchRange(Runtime& rt, const RangePickContext& c) {
  std::vector<Value> a{Value::chr(""), Value::chr(c.journal), Value::date(c.date)};
  const char* name = "X2_1SRINT";
  // Six slots or more send seven arguments: the empty text, journal, date, type, series, special
  // and invoice. With fewer, five included, only four go out, ending in the series.
  if (c.slots >= 6) {
    name = "X2_2SRINT";
    for (const std::string* s : {&c.type, &c.series, &c.special, &c.invoice})
      a.push_back(Value::chr(*s));
  } else {
    a.push_back(Value::chr(c.series));
  }
  // A call that gives no value, or one that is not logical, counts as nothing found.
  const std::optional<Value> r = rundata::callWithRefs(rt, name, a);
  return r && r->isLogical() && r->logical();
}

std::vector<ui::FColumn> columns(Runtime& rt, table::Table& t, int width) {
  using entity::BrowseColumn;
  BrowseColumn kind = entity::columnOf("Tip", col::SX2C0);
  kind.helpRun = entity::dictionaryHelp(kKindRubric);
  std::vector<BrowseColumn> c = {
      kind, entity::columnOf("Ser", col::SX2D0), entity::columnOf("RegSpecial 1", col::SX2D1),
      entity::columnOf("NrFac1", col::SX2E1), entity::columnOf("NrFac2", col::SX2E2)};
  // The explanation takes what is left of the window, 50 at most.
  int used = 0;
  // Each column costs the larger of its field width and its heading, plus one for the gap.
  for (const BrowseColumn& b : c) {
    const int pos = t.fieldPos(b.field);
    const int w = pos ? t.fields()[static_cast<std::size_t>(pos - 1)].width : 0;
    used += std::max<int>(w, static_cast<int>(b.heading.size())) + 1;
  }
  // With a width of 80 and 30 used, room is 48 and the heading gets 38 blanks after its 10
  // letters. Below 10 the column is left out, since the count of blanks would be negative.
  const int room = std::min(50, width - used - 2);
  // A browse column is as wide as its heading: the heading takes the room.
  if (room >= 10)
    c.push_back(
        entity::columnOf("Explicatii" + std::string(static_cast<std::size_t>(room - 10), ' '),
                         col::SX2O, 0, "", false, "@S" + std::to_string(room)));
  std::vector<ui::FColumn> out;
  for (const BrowseColumn& b : c) out.push_back(entity::browseColumn(rt, t, b));
  return out;
}

// Alt V: the file's first record window that views.
void viewRange(Runtime& rt) {
  // No file is passed along: this relies on hlp_Nrrs having made X2 the current file and onRow
  // having moved the table to the row.
  for (const Definition& d : readDefinitions(rt, "3"))
    if (offered(d) && hasOption(d, 'V')) {
      (void)sal_View(rt, d.number, kTitle);
      return;
    }
  if (ui::Toolkit* tk = ui::uiOf(rt)) tk->beepErr();
}

}  // namespace

// A context that is not an array leaves slots at 0 and the date empty, which hlp_Nrrs shows as an
// unfiltered list from the top.
RangePickContext rangePickContext(const Value& context) {
  RangePickContext c;
  if (!context.isArray()) return c;
  const auto& items = context.arrayRef()->items;
  c.slots = static_cast<int>(items.size());
  // A slot that is absent or not a text reads as empty, though slots still counts it if it was
  // given.
  auto slot = [&items](std::size_t i) {
    return i < items.size() && items[i].isText() ? items[i].str() : std::string();
  };
  c.journal = slot(0);
  if (items.size() > 1 && items[1].isDate()) c.date = items[1].date();
  c.type = slot(2);
  c.series = slot(3);
  c.special = slot(4);
  c.invoice = slot(5);
  return c;
}

bool hlp_Nrrs(Runtime& rt, const RangePickContext& c, bool enter) {
  ui::Toolkit* tk = ui::uiOf(rt);
  const int entry = sal_FIndex(rt, "X2");
  if (!tk || entry <= 0 || !rundata::openTables(rt, {"tfl"})) {
    if (tk) tk->beepErr();
    return false;
  }
  table::WorkAreas& areas = coreState(rt).areas;
  entity::AreaScope caller(rt, areas.current());
  CurrentFile cf(rt, entry);
  if (!cf.fil() || !cmps_BldCmpList(rt)) return false;
  FileTable file(rt, "X2");
  table::Table* t = file.table();
  if (!t) {
    tk->beepErr();
    return false;
  }
  areas.select(file.area());
  Runtime::Frame frame(rt, "HLP_NRRS");
  // Declared after file and caller, so its destructor runs before theirs, while the table
  // reference is still good. The record is put back last, once filter and order are the caller's
  // again; 0 stands for a table that was at its end and is not repositioned.
  struct Back {
    table::Table& t;
    std::uint32_t record;
    int order;
    std::function<bool()> filter;
    std::string filterText;
    ~Back() {
      if (filter)
        t.setFilter(filter, filterText);
      else
        t.clearFilter();
      (void)t.setOrder(order);
      if (record) (void)t.goTo(record);
    }
  } back{*t, t->eof() ? 0u : t->recNo(), t->order(), t->filter(), t->filterText()};

  std::uint32_t start = 0;
  if (!c.date.empty()) {
    const std::string journal = c.journal;
    const Date day = c.date;
    t->setFilter([t, journal, day] { return validAt(*t, journal, day); }, "HLP_NRRS");
    // The filter is already on when the search runs. The place found is kept as a record number,
    // because the change of order below would not keep it otherwise.
    if (searchRange(rt, c) && !t->eof()) start = t->recNo();
  }
  (void)t->setOrder(1);
  if (start)
    (void)t->goTo(start);
  else
    (void)t->goTop();

  auto w = ui::newFileWindow(*tk, "O", 5, std::nullopt, tk->maxRow() - 3, std::nullopt,
                             std::string(kTitle), Value::chr(col::HELP),
                             columns(rt, *t, tk->maxCol() + 1), *t, 1, 4);
  ui::Window* bw = w.get();
  // The value given here comes back from popupWindow, where only a logical true counts as a
  // choice.
  auto leave = [](bool v) {
    return [v](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(v); };
  };
  tk->setExitKey(bw, ui::Key{key::Enter, ui::text::kEnterBrowse, leave(true)});
  tk->setExitKey(bw, ui::Key{key::Esc, ui::text::kEscBrowse, leave(false)});
  // The table is moved to the row the browse stands on before the action runs, as the actions work
  // on the current record. An empty list has record 0 and beeps.
  auto onRow = [&rt, bw, t](std::function<void()> run) {
    return [&rt, bw, t, run](ui::Toolkit& k, const ui::KeyCall&) {
      const std::uint32_t rec = ui::browseInfo(*bw).record;
      if (!rec || !t->goTo(rec).ok()) {
        k.beepErr();
        return Value();
      }
      run();
      ui::hfRefrPos(k, *bw, rec);
      return Value();
    };
  };
  tk->setFuncKey(bw, ui::Key{key::alt('V'), kViewKey, onRow([&rt] { viewRange(rt); })});
  tk->setFuncKey(bw, ui::Key{key::F10, kF10Key, onRow([&rt] { (void)sal_X_F10(rt, "V"); })});
  const Value ran = tk->popupWindow(w);
  const std::uint32_t chosen = ui::browseInfo(*w).record;
  if (!(ran.isLogical() && ran.logical()) || !chosen || !t->goTo(chosen).ok()) return false;
  // Trailing blanks are cut, so a padded series is typed without them. The last argument is true
  // only if the caller asked for Enter and readConfirm agrees.
  ui::handBack(*tk, rtrimBlanks(text(*t, col::SX2D0)), enter && ui::readConfirm());
  return true;
}

void registerRangePick(Registry& reg) {
  reg.addCallable("HLP_NRRS", [](Runtime& rt, Args& a) {
    // Enter is on unless the caller passes an explicit false; a missing or non-logical argument
    // counts as true.
    const bool enter = !a[1].isLogical() || a[1].logical();
    return Value::logical(hlp_Nrrs(rt, rangePickContext(a[0]), enter));
  });
}

}  // namespace qv::definable
