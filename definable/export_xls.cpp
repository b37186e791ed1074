// The "XLS" form of the external export (see export_xls.h).
#include "definable/export_xls.h"

#include <algorithm>

#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

using sheet::HAlign;
using sheet::Style;
using sheet::VAlign;

constexpr std::uint32_t kGrey = 0xC0C0C0;  // colour 15 of the classic palette
constexpr std::size_t kMaxWidth = 255;

// The separator goes in front of each line but the first, so empty lines at the end keep their
// line feed: {"Sold", ""} gives "Sold" plus a line feed. An empty list gives an empty text.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

}  // namespace

// Zero and negative counts both give "0", so the cast to an unsigned size never sees a negative
// number; 3 gives "0.000".
std::string XlsSheet::numberFormat(int decimals) {
  return decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
}

// Fills rows 1 to 5 of the workbook in memory, and next_ then points at the sixth for row().
// widths_ takes its size from the member columns_, not from the moved parameter, which holds
// because the class declares columns_ before widths_.
XlsSheet::XlsSheet(const XlsHeadings& h, std::vector<XlsColumn> columns)
    : columns_(std::move(columns)), widths_(columns_.size(), 0) {
  // Without columns the subtraction would give -1; the merge then ends at column 0 instead.
  const int last = std::max(0, static_cast<int>(columns_.size()) - 1);
  std::vector<std::string> heading = h.heading;
  // Just one blank line is dropped from the end. If it was the sole line, the list is now empty
  // and the company name takes its place, so heading has at least one line from here on.
  if (!heading.empty() && trimBlanks(heading.back()).empty()) heading.pop_back();
  if (heading.empty()) heading.push_back(trimBlanks(h.company));
  wb_.merged(0, 0, last, joinLines(heading),
             Style{.bold = true, .wrap = true, .h = HAlign::Left, .v = VAlign::Center});
  wb_.rowHeight(0, sheet::Workbook::kRowPoints * static_cast<double>(heading.size()));
  wb_.merged(1, 0, last, h.stamp, Style{.bold = true, .h = HAlign::Left});
  const Style centred{.bold = true, .h = HAlign::Center, .v = VAlign::Bottom};
  wb_.merged(2, 0, last, h.title, centred);
  wb_.merged(3, 0, last, h.period, centred);
  // Row 5: the column titles, lines empty in every column dropped.
  std::size_t lines = 0;
  // lines ends as one more than the highest index holding text in any column: {"Cod", "client",
  // "", ""} gives 2. A blank line above that index stays.
  for (const XlsColumn& c : columns_)
    for (std::size_t i = 0; i < c.titles.size(); ++i)
      if (!trimBlanks(c.titles[i]).empty()) lines = std::max(lines, i + 1);
  const Style caption{.bold = true, .wrap = true, .v = VAlign::Center, .fill = kGrey};
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    std::vector<std::string> t;
    for (std::size_t i = 0; i < lines; ++i) {
      // A column with fewer titles is padded with empty lines, so every caption has the same
      // number of lines and the first titles stand level.
      t.push_back(i < columns_[k].titles.size() ? rtrimBlanks(columns_[k].titles[i]) : "");
      // Each line is measured by itself, as the joined text would count all lines as one width.
      fit(k, t.back());
    }
    wb_.text(4, static_cast<int>(k), joinLines(t), caption);
  }
  if (lines > 1) wb_.rowHeight(4, sheet::Workbook::kRowPoints * static_cast<double>(lines));
}

// A width only grows, up to kMaxWidth, and is counted in bytes. The merged rows 1 to 4 are not
// passed here, so a long title does not widen the first column.
void XlsSheet::fit(std::size_t col, const std::string& shown) {
  widths_[col] = std::min(kMaxWidth, std::max(widths_[col], shown.size()));
}

// Values beyond the columns are ignored, and columns without a value get no cell. The row counter
// advances in either case.
void XlsSheet::row(const std::vector<Value>& values) {
  for (std::size_t k = 0; k < columns_.size() && k < values.size(); ++k) {
    const XlsColumn& c = columns_[k];
    const Value& v = values[k];
    const int col = static_cast<int>(k);
    // The column's type and the value's own kind must both agree; a mismatch falls through to the
    // text branch.
    if (c.type == 'N' && v.isNum()) {
      wb_.number(next_, col, v.num(), {.numFormat = numberFormat(c.decimals)});
      fit(k, (v.num() < 0 ? "-" : "") + decimalText(v.num(), c.decimals));
    } else if (c.type == 'D' && v.isDate()) {
      const Style s{.numFormat = "dd/mm/yyyy"};
      // An empty date has no day to write, yet its cell keeps the date format.
      if (v.date().empty()) {
        wb_.blank(next_, col, s);
      } else {
        int y = 0, m = 0, d = 0;
        v.date().toYmd(y, m, d);
        wb_.date(next_, col, y, m, d, s);
      }
      fit(k, "dd/mm/yyyy");
    } else {
      // Stays empty for a value that is neither logical nor text, such as a number in a column of
      // another type.
      std::string text;
      if (v.isLogical())
        text = v.logical() ? "T" : "F";
      else if (v.isText())
        text = rtrimBlanks(v.str(), " \r\n\t");
      wb_.text(next_, col, text, {.numFormat = "@"});
      fit(k, text);
    }
  }
  ++next_;
}

// Call it once, after the last row(): the border goes into row next_, which is not advanced, so a
// later record would land on it.
Status XlsSheet::save(const std::string& path) {
  const Style border{.topBorder = true};
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    wb_.blank(next_, static_cast<int>(k), border);
    // Two characters of margin are added: ten characters give 12, and a column with no content
    // gives 3.
    wb_.columnWidth(static_cast<int>(k),
                    static_cast<double>(std::max<std::size_t>(widths_[k], 1) + 2));
  }
  wb_.select(0, 0);
  return wb_.save(path);
}

}  // namespace qv::definable
