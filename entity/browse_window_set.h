// What the documents' browses share (the cash register's rows, the invoices,
// the receipts): the makings of their window sets' columns (a field, a
// computed value, an amount 12 wide, a state cut to its width, a one-letter
// F1 list), the value a document's linked row holds, the captions of a
// journal's own commands, a "Listare" pull-down whose entries a program may
// lack, and the view of a table through one journal or family.
//
// Layer: entity, over the definition's columns and menus and the table
// layer; what differs (tables, fields, headings, entries) the documents give.
//
// Guarantees:
//  1. A pull-down offers only the entries whose registry name this program
//     has; separators and labels with nothing after them are left out.
//  2. linkedText and JournalView give the tables back on the record they
//     stood on (when they stood on one), and the view its filter and order.
//
// Contents: kAmountWidth, kAmountPicture, fieldColumn, computedColumn,
//           amountColumn, cutColumn, numberColumn, partnerColumn, letterHelp,
//           supplementarySet, setNeeding, currentRecord, linkedText,
//           dropWhileWide, journalCaptions, ListMenu, JournalView.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "entity/record/entity_def.h"
#include "platform/table/table.h"

namespace qv::entity {

// ---- Columns -----------------------------------------------------------------------

// An amount column: 12 wide, two decimals.
inline constexpr int kAmountWidth = 12;
inline constexpr char kAmountPicture[] = "999999999.99";

// A column showing field `name`, searched in index `order` (0 none).
BrowseColumn fieldColumn(const std::string& heading, const char* name, int order = 0);
// A column computed from the row; `contains` makes the typed filter match
// anywhere, case ignored.
BrowseColumn computedColumn(const std::string& heading,
                            std::function<Value(Runtime&, table::Table&)> data,
                            const std::string& picture = "", bool contains = false);
// An amount of the row under a heading set right in 12.
BrowseColumn amountColumn(const std::string& heading, std::function<double(table::Table&)> value);
// A character field padded and cut to `width`.
BrowseColumn cutColumn(const std::string& heading, const char* name, int width);
// A number field shown `width` wide with `decimals`.
BrowseColumn numberColumn(const std::string& heading, const char* name, int width, int decimals,
                          const std::string& picture);
// A partner as kind + "-" + code, searched in index `order`.
BrowseColumn partnerColumn(const std::string& heading, const char* kind, const char* code,
                           int order, const std::string& picture = "");

// F1 of a column of letters: the list `entries` titled `title`; the chosen
// entry's first letter is typed.
std::function<void(Runtime&, int, int, int)> letterHelp(std::string title,
                                                        std::vector<std::string> entries);

// ---- Window sets -------------------------------------------------------------------

// The set of the supplementary fields after `columns`; while they do not fit
// the screen, the columns at the positions `dropOrder` go, in that order.
Layout supplementarySet(const std::string& caption, std::vector<int> columns,
                        std::vector<int> dropOrder);
// A set offered only while the table has field `needs`.
Layout setNeeding(const std::string& caption, std::vector<int> columns, const std::string& needs);

// ---- Rows --------------------------------------------------------------------------

// The table of `alias` standing on a record, null at its end or when closed.
table::Table* currentRecord(Runtime& rt, const char* alias);
// Field `field` of the row of `alias` found by `key` in its index in use;
// "" when the table, the field or the row is not there (guarantee 2).
std::string linkedText(Runtime& rt, const char* alias, const std::string& key, const char* field);

// Takes `column` out of `columns` while `field` of `t` is wider than `width`.
void dropWhileWide(table::Table& t, const char* field, int width, std::vector<int>& columns,
                   int column);

// ---- The menu bar ------------------------------------------------------------------

// The captions of a journal's own commands: "Fereastra", "Vizualizare",
// "Modificare", "Adaugare" (one command), "Stergere", "Esc-revenire".
void journalCaptions(MenuCaptions& m);

// A pull-down whose entries run registry names or actions (guarantee 1).
class ListMenu {
 public:
  ListMenu(Runtime& rt, std::string caption);
  // An entry running `name` with `args`; false (nothing added) when this
  // program lacks it.
  bool add(const std::string& text, const char* name, std::vector<Value> args = {});
  void addAction(const std::string& text, std::function<void(Runtime&)> run);
  // A label or separator line: none at the top, and never the same twice
  // in a row.
  void label(const std::string& text);
  // A separator: one where two would meet (the later caption stays).
  void separator(const std::string& text);
  std::size_t size() const { return m_.entries.size(); }
  // Back to the first n entries.
  void truncate(std::size_t n);
  // The pull-down, without the labels left at its end.
  MenuEntry done();

 private:
  bool endsInLabel() const;
  Runtime& rt_;
  MenuEntry m_;
};

// ---- The view of a journal ---------------------------------------------------------

// The table seen through one journal or one family of journals (NRJUR
// beginning with `prefix`: a journal padded to 5, or a family's code) in
// index `order` for the life of the view (guarantee 2).
class JournalView {
 public:
  JournalView(table::Table& t, const std::string& prefix, int order);
  ~JournalView();
  JournalView(const JournalView&) = delete;
  JournalView& operator=(const JournalView&) = delete;

 private:
  table::Table& t_;
  std::function<bool()> filter_;
  std::string text_;
  int order_;
  std::uint32_t at_;
};

}  // namespace qv::entity
