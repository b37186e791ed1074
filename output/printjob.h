// The print job: the record every list and printed document is built in,
// with its columns, groups, totals, feed policy and printer sequences.
//
// Layer: output, over platform/value. Pure data and the small rules that go
// with it (list-code filter, word-wrap, text and number total cells); the
// engine that prints a job is printer.h.
//
// The job keeps the 41 numbered places of the system's print record as
// named members (the number of each place is given beside it), so callers
// written in C++ and the formula bindings (register_output.cpp) agree.
// Callbacks are C++ callables; an empty one is "none".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/date.h"
#include "platform/value/value.h"

namespace qv::output {

struct PrintJob;

// A value of one physical line of a column (given nothing).
using ValueFn = std::function<Value()>;
// A line of text, or nothing (the line is left out).
using TextFn = std::function<std::optional<std::string>()>;
// A group title line: given the first-time flag and the group's key value.
using GroupTitleFn = std::function<std::optional<std::string>(bool first, const Value& key)>;
// A group footer line: given the group's key value; nothing ends the footer.
using FooterFn = std::function<std::optional<std::string>(const Value& key)>;
using JobFn = std::function<void(PrintJob&)>;
using JobTestFn = std::function<bool(PrintJob&)>;
using KeyFn = std::function<Value()>;

// End of a page (place 24): a number of line feeds, blank lines up to the
// page length (Fill), or a form feed.
struct Feed {
  enum Kind { FormFeed, Fill, Lines } kind = FormFeed;
  int lines = 0;
};
struct FeedPolicy {
  std::vector<Feed> items;  // empty: none (a form feed)
  bool isList = false;      // a list is indexed by the page number
  static FeedPolicy none() { return {}; }
  static FeedPolicy formFeed() { return {{{Feed::FormFeed, 0}}, false}; }
  static FeedPolicy fill() { return {{{Feed::Fill, 0}}, false}; }
  static FeedPolicy lineFeeds(int n) { return {{{Feed::Lines, n}}, false}; }
  static FeedPolicy list(std::vector<Feed> items) { return {std::move(items), true}; }
  bool empty() const { return items.empty(); }
  // The feed that ends page `page` (a list: element page mod length, the
  // last one when the remainder is 0).
  Feed forPage(int page) const;
};

// A total cell of one column line of a group.
//   kind Number: sum; Common ("" kind): "A " + first value, "A1" when a
//   different one came; CommonNonEmpty ("U" kind): "B " + first non-empty
//   value, empties ignored, "B1" when a different non-empty one came.
struct TotalCell {
  enum Kind { Number, Common, CommonNonEmpty } kind = Number;
  double sum = 0;
  std::string text;   // with its two-character marker
  bool fresh = true;  // no value met yet (kind Common)
  void reset();
  // Adds a value; numbers are rounded to `decimals` after each addition.
  void add(const Value& v, int decimals);
  // What the footer prints: the number, or the text without its marker.
  Value result() const;
};

// Column record (H_NEWPCOLUMN).
struct Column {
  std::vector<std::string> caption;  // 1: one text per caption line
  bool captionIsList = false;
  std::vector<ValueFn> values;  // 2: one callback per physical line
  bool valuesIsList = false;
  std::vector<std::optional<std::string>> pictures;  // 3
  bool picturesIsList = false;
  int width = 0;                          // 4: the longest caption line
  int pos = 0;                            // 5: print position
  std::string formatted;                  // 6: formatted value of the current line
  std::string rest;                       // 7: rest of a word-wrapped value
  std::optional<std::string> separators;  // 8: word-wrap when given
  // A frame's bar: its first line's value stands on every further line of
  // a record (the lines another column wraps onto), and a group footer
  // that totals it prints it where the footer's label leaves room.
  bool everyLine = false;
};

// Group record (H_NEWGROUP).
struct Group {
  std::vector<GroupTitleFn> titles;  // 1
  bool titlesIsList = false;
  std::vector<FooterFn> footers;  // 2: one per footer line (empty entries skip the text)
  bool footersIsList = false;
  KeyFn key;                                           // 3
  bool eject = false;                                  // 4
  std::vector<std::optional<TotalCell::Kind>> totals;  // 5: per column, none = no total
  int blankLines = 1;                                  // 6
  Value keyValue;                                      // 7
  // Built by the report: per column, one cell per line of that column.
  std::vector<std::vector<TotalCell>> cells;
};

struct Emphasis {
  bool on = false;
  std::string onSeq, offSeq;
};

struct PrintJob {
  std::string flags;                               // 1: "D" disc list, "P" printer
  std::string code;                                // 2
  std::string name;                                // 3
  Date date;                                       // 4
  std::string time = "  :  ";                      // 5
  std::vector<std::string> header;                 // 6: first line, further lines
  std::vector<TextFn> titles;                      // 7 (empty entries allowed)
  JobFn monitor;                                   // 8
  std::vector<Column> columns;                     // 9
  int currentColumn = 0;                           // 10
  int linesPerRecord = 1;                          // 11
  int page = 0;                                    // 13
  int firstPage = 0;                               // 14
  int lastPage = 0;                                // 15: 0 no limit
  int lineWidth = 0;                               // 16
  int pageLength = 0;                              // 17
  int topMargin = 0;                               // 18
  int bottomMargin = 1;                            // 19
  int leftOdd = 10;                                // 20
  int leftEven = 10;                               // 21
  std::vector<Group> groups;                       // 22
  int level = 0;                                   // 23
  FeedPolicy feed;                                 // 24
  JobFn skip;                                      // 25: none = one record
  JobTestFn whileFn;                               // 26: none = not at end
  JobFn before;                                    // 27
  JobFn after;                                     // 28
  std::string printerType = std::string(10, ' ');  // 29
  std::string paperType = std::string(10, ' ');    // 30
  std::string initSeq;                             // 31
  std::string charTable;                           // 32: 128 characters or ""
  int font = 1;                                    // 33
  std::string fontSeq[4];
  int lpi = 6;  // 34
  std::string lpiSeq;
  int cpi = 10;  // 35
  std::string cpiSeq;
  Emphasis bold, italic, underline;  // 36, 37, 38
  int rightOdd = 0;                  // 39
  int rightEven = 0;                 // 40
  std::optional<bool> summary;       // 41

  // Moves to the next record and tells the end of the data, when the
  // caller gave no skip/while callbacks (a table cursor, say).
  std::function<void()> nextRecord;
  std::function<bool()> atEnd;
  // A record of several lines that goes on past a page break: the line
  // printed first on the new page, at the first column (its name +
  // " (continuare)"); none or nothing: no such line.
  TextFn continued;
  // The file the list prints ("" none): a disc output that would be this
  // very file is refused, so a list never overwrites what it prints.
  std::string source;
};

// H_NEWPRINT: negative page length, top or bottom margin take the default.
struct JobSpec {
  std::string flags, code, name;
  std::vector<std::string> header;
  std::vector<TextFn> titles;
  JobFn monitor;
  std::vector<Column> columns;
  std::vector<Group> groups;
  int pageLength = 0, topMargin = 0, bottomMargin = 1;
  int leftOdd = 10, leftEven = 10;
  FeedPolicy feed;
  JobFn skip;
  JobTestFn whileFn;
  JobFn before, after;
  TextFn continued;
};
PrintJob newPrint(JobSpec spec);

// H_NEWPCOLUMN with a single caption/value/picture.
Column newColumn(std::string caption, ValueFn value, std::optional<std::string> picture = {},
                 std::optional<std::string> separators = {});
// A column of `width` blanks under a blank caption: the room between two
// columns, which the driver lays side by side.
Column blankColumn(int width);
// The same with one entry per caption line / physical line.
Column newColumnLines(std::vector<std::string> caption, std::vector<ValueFn> values,
                      std::vector<std::optional<std::string>> pictures = {},
                      std::optional<std::string> separators = {});

// H_NEWGROUP.
Group newGroup(std::vector<GroupTitleFn> titles, std::vector<FooterFn> footers, KeyFn key,
               bool eject, std::vector<std::optional<TotalCell::Kind>> totals, int blankLines = 1);

// The list-code filter: trimmed; every character that is not a letter, a
// digit or one of "$%'_@{}!#()&" becomes "_". The job keeps the first 8
// characters, upper-cased.
std::string filterListCode(std::string_view code);
// H_STRLINE: takes the next line (at most `width` characters) off `text`.
std::string strLine(std::string& text, int width, std::string_view separators = " .,;");
// Decimals of a picture's number part: count of 9 # * $ after the point.
int pictureDecimals(std::string_view picture);
// A value formatted with a picture; a function part with "," gives the
// decimal comma (point and comma swapped).
std::string formatWithPicture(const Value& v, std::string_view picture);
// Caption width and line width of the columns (places 4 and 16).
void computeWidths(PrintJob& job);

}  // namespace qv::output
