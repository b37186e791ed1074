// What the lists of the account cards are made of alike. See
// card_list_parts.h.
//
// Layer: accounts.
#include "accounts/card_list_parts.h"

#include "accounts/card_figures.h"
#include "core/columns/columns.h"
#include "core/params.h"
#include "entity/record/run_tables.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::accounts {

using output::TotalCell;

Value money(double v) {
  return Value::num(roundDecimal(v, 2), 14, 2);
}

std::vector<std::string> levelKeys(const Levels& l, const CardRow& r) {
  std::vector<std::string> keys;
  Levels upTo;
  for (int i = 0; i < 4; ++i) {
    // The levels are copied one at a time, so each key covers its own level and all those before
    // it, and a change in an outer level changes the inner keys too. Blank levels add no key, so a
    // position in the result can be lower than the level's index.
    upTo.at[i] = l.at[i];
    if (l.at[i] != ' ') keys.push_back(std::string(1, l.at[i]) + groupKey(upTo, keyValuesOf(r)));
  }
  return keys;
}

std::string levelValue(char letter, const CardRow& r) {
  switch (letter) {
    case 'A':
      return rtrimBlanks(r.cont);
    case 'B':
      return rtrimBlanks(r.moneda);
    case 'C':
      return rtrimBlanks(r.nrcmd);
    case 'D':
      return padRight(r.tippart, 1) + "-" + rtrimBlanks(r.partener);
    case 'E':
      return padRight(r.tippart, 1) + "-" + rtrimBlanks(r.partener) + " " + rtrimBlanks(r.denumire);
    // Any letter not listed above, "F" included, shows the invoice number and its type.
    default:
      return rtrimBlanks(r.nr) + "-" + rtrimBlanks(r.tipfact);
  }
}

output::Column cardColumn(std::vector<std::string> caption, output::ValueFn v,
                          const std::string& picture, std::size_t width) {
  return entity::listColumn(std::move(caption), {std::move(v)}, picture, width);
}

const char* levelTotalText(char letter) {
  return letter == 'A'   ? " Total cont: "
         : letter == 'B' ? " Total moneda: "
         : letter == 'C' ? " Total comanda: "
         : letter == 'F' ? " Total factura: "
                         : " Total partener: ";
}

void levelGroups(Runtime& rt, output::JobSpec& spec, const RowFn& row, const Levels& l, int upTo,
                 const std::vector<std::optional<TotalCell::Kind>>& sums,
                 const std::shared_ptr<const int>& width, const LevelFooter& footer) {
  // The grand total goes in first, with an empty key function, ahead of the groups of the levels.
  spec.groups.push_back(
      output::newGroup({}, entity::closingFooters(rt, " TOTAL:", 0, width), {}, false, sums));
  // A blank level is skipped but still counted in i, so a custom footer receives the position in
  // Levels and not the number of the printed group.
  for (int i = 0; i < upTo && i < 4; ++i) {
    const char letter = l.at[i];
    if (letter == ' ') continue;
    const char* title = letter == 'A'   ? " Cont: "
                        : letter == 'B' ? " Moneda: "
                        : letter == 'C' ? " Numar Comanda: "
                        : letter == 'F' ? " Factura: "
                                        : " Partener: ";
    const char* total = levelTotalText(letter);
    const std::string upToLetters(l.at, static_cast<std::size_t>(i) + 1);
    // The key: the group key, the heading's value, the footer's (the
    // partner without the name, so the footer leaves the totals room).
    auto key = [row, upToLetters, letter] {
      // The row is fetched each time the key is asked for, so the key follows the list as it
      // moves. The lambdas capture by value because the job keeps them after this function has
      // returned.
      const CardRow& r = row();
      return Value::chr(groupKey(Levels::parse(upToLetters), keyValuesOf(r)) + "|" +
                        levelValue(letter, r) + "|" + levelValue(letter == 'E' ? 'D' : letter, r));
    };
    auto part = [](const Value& k, int which) {
      // The split runs from the right, since the group key in front may itself contain "|"; the
      // two values behind it must not. "K|V1|V2" gives "K" for 0, "V1" for 1 and "V2" for anything
      // else.
      const std::string s = k.str();
      const std::size_t b = s.rfind('|');
      const std::size_t a = s.rfind('|', b - 1);
      return which == 0   ? s.substr(0, a)
             : which == 1 ? s.substr(a + 1, b - a - 1)
                          : s.substr(b + 1);
    };
    output::FooterFn foot = [total, part](const Value& k) -> std::optional<std::string> {
      return std::string(total) + part(k, 2);
    };
    // A caller's footer replaces the standard one and gets the bare group key, by which it can
    // look up its own figures for the group.
    if (footer)
      foot = [footer, i, part](const Value& k) { return footer(i, part(k, 0), part(k, 2)); };
    spec.groups.push_back(
        output::newGroup({[title, part](bool first, const Value& k) -> std::optional<std::string> {
                           return std::string(title) + part(k, 1) + (first ? "" : " (continuare)");
                         }},
                         {foot}, key, false, sums));
  }
}

bool vatListFlag(const Value& v) {
  // Text is compared without its surrounding blanks; a value that is neither text nor a number
  // counts as not set.
  return (v.isText() && trimBlanks(v.str()) == "T") || (v.isNum() && v.num() == 1);
}

output::JobSpec errorJob(output::JobSpec spec) {
  spec.titles.push_back([] { return std::optional<std::string>(kStructureError); });
  // The condition is false from the start, so no row is printed and the message added to the
  // titles is what remains.
  spec.whileFn = [](output::PrintJob&) { return false; };
  return spec;
}

std::string placedLine(const std::string& label, const std::vector<output::Column>& cols,
                       const std::vector<std::pair<std::size_t, Value>>& values) {
  std::string line = label;
  for (const auto& [index, value] : values) {
    // An index beyond the list's columns is passed over, so a caller may name a column that this
    // layout leaves out.
    if (index >= cols.size()) continue;
    // A column starts where the one before it ends; the first starts at 0, so a value placed there
    // replaces the label.
    const std::size_t at = index == 0 ? 0 : entity::columnEnd(cols, index - 1);
    const output::Column& c = cols[index];
    const std::string picture =
        c.pictures.empty() || !c.pictures.front() ? "" : *c.pictures.front();
    const std::string text = output::formatWithPicture(value, picture);
    if (line.size() < at) line.resize(at, ' ');
    // The line is cut or padded to exactly the column's start. A label of 20 characters before a
    // column at 15 loses its last 5, and values must come in rising column order, as a lower index
    // would cut off those already placed.
    line = line.substr(0, at) + text;
  }
  return line;
}

namespace {

bool a4Setting(Runtime& rt, Side side) {
  return cardSetting(rt, side, "LATIME_A4", "DA") == "DA";
}

// The browse's columns whose typed filter stays during a list: the invoice
// number (with "F"), the partner (with "D" or "E") and "#0".
bool keptFilter(const std::string& heading, const Levels& l) {
  const std::string h = trimBlanks(heading);
  if (h == "#0") return true;
  if (h == "Partener") return l.has('D') || l.has('E');
  if (h == "Nr.fac" || h == "Nr.rec") return l.has('F');
  return false;
}

// The typed filters of the browse cleared (but the kept ones) while it
// lives, and put back as they were.
class ClearedFilters {
 public:
  ClearedFilters(Runtime& rt, const Levels& l) {
    ui::WindowRef w = ui::windowOf(rt.getVar("X_WFILE"));
    cols_ = w ? ui::browseColumns(*w) : nullptr;
    // Without a browse window there is nothing to clear, and the null pointer tells the destructor
    // to do nothing either.
    if (!cols_) return;
    browse_ = w;
    for (ui::FColumn& c : *cols_) {
      // The filter of every column is saved, kept ones too, so that saved_ and the columns match
      // by position when they are put back.
      saved_.push_back(c.filter);
      if (!keptFilter(c.heading, l)) c.filter.clear();
    }
  }
  ~ClearedFilters() {
    if (!cols_) return;
    // Both sizes bound the loop, in case the number of columns changed while the list ran.
    for (std::size_t i = 0; i < cols_->size() && i < saved_.size(); ++i)
      (*cols_)[i].filter = saved_[i];
  }
  ClearedFilters(const ClearedFilters&) = delete;
  ClearedFilters& operator=(const ClearedFilters&) = delete;

 private:
  ui::WindowRef browse_;  // kept alive while the filters are out
  std::vector<ui::FColumn>* cols_ = nullptr;
  std::vector<std::string> saved_;
};

Levels storedLevels(Runtime& rt, Side side) {
  table::Table* t = rundata::area(rt, cardAlias(side));
  if (!t) return {};
  // Reading the first record moves the table the browse stands on, so its position is noted and
  // restored. 0 marks a table at its end, where there is no record to return to.
  const std::uint32_t at = t->eof() ? 0 : t->recNo();
  (void)t->goTop();
  const Levels l = t->eof() ? Levels{} : Levels::parse(rundata::text(*t, col::GRUPARE));
  if (at) (void)t->goTo(at);
  return l;
}

}  // namespace

std::optional<ListRun> listRun(entity::BrowseList& b, Side side, bool byInvoice) {
  Runtime& rt = b.rt;
  ListRun l;
  l.side = side;
  l.rows = readCards(rt, side);
  // This must come before the calls to front() below, which need at least one row.
  if (l.rows.empty()) return std::nullopt;
  // The criteria and levels are stored with the rows themselves, and the first row speaks for the
  // whole extraction.
  l.selection = Selection::parse(l.rows.front().filtru);
  l.levels = Levels::parse(l.rows.front().grupare);
  if (byInvoice && l.levels.last() != 'F') {
    rundata::sayError(rt, kLastLevel);
    return std::nullopt;
  }
  l.a4 = a4Setting(rt, side);
  const Value screen = rt.getVar("X_FLGECRAN");
  // A numeric screen flag decides alone, even against the stored currency kind; the selection is
  // consulted only when the flag is not a number.
  l.currency = screen.isNum() ? screen.num() == 3 : l.selection.currency == 'V';
  l.selectionText = selectionText(l.selection);
  l.filter = b.filter;
  return l;
}

void runCardList(Runtime& rt, const std::string& name, Side side,
                 const std::function<bool(entity::BrowseList&)>& body) {
  // The stored levels are read first because they decide which filters stay. The object must have
  // a name: a temporary would put the filters back before the list starts. As a local it restores
  // them after the list, also when the body throws.
  ClearedFilters cleared(rt, storedLevels(rt, side));
  (void)entity::listOverBrowse(rt, name.c_str(), cardAlias(side), body);
}

}  // namespace qv::accounts
