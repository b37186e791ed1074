// The print job record and its small rules: see printjob.h.
//
// Layer: output.
#include "output/printjob.h"

#include <algorithm>
#include <cctype>

#include "core/textutil.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::output {

namespace {}  // namespace

// An empty policy falls back to a form feed, and a policy that is not a list gives its first item
// for any page. In a list of three, page 4 gives item 0, page 5 item 1 and page 6, with remainder
// 0, the last.
Feed FeedPolicy::forPage(int page) const {
  if (items.empty()) return {Feed::FormFeed, 0};
  if (!isList) return items.front();
  int n = static_cast<int>(items.size());
  int r = page % n;
  return r == 0 ? items.back() : items[static_cast<std::size_t>(r - 1)];
}

// Text kinds restart with a bare two-character marker, which add() and result() rely on when they
// cut the value out with substr(2).
void TotalCell::reset() {
  sum = 0;
  text = kind == Common ? "A " : kind == CommonNonEmpty ? "B " : "";
  fresh = true;
}

void TotalCell::add(const Value& v, int decimals) {
  if (kind == Number) {
    // Values that are not numbers leave the sum alone. Rounding after every addition keeps binary
    // fractions from piling up over a long list.
    if (v.isNum()) sum = roundDecimal(sum + v.num(), decimals);
    return;
  }
  std::string t = v.isText() ? v.str() : v.isNil() ? std::string() : transform(v, "");
  if (kind == Common) {
    // The flag is needed because an empty first value leaves "A ", the same text as after reset().
    // So "" followed by "X" counts as a difference and ends as "A1", which then stays until the
    // next reset(). A real value "1" is held as "A 1" and cannot be mistaken for it.
    if (fresh) {
      text = "A " + t;
      fresh = false;
    } else if (text != "A1" && text.substr(2) != t) {
      text = "A1";
    }
    return;
  }
  // Blank values are dropped here, so a bare "B " can only mean that no value has come yet, and
  // the fresh flag is not consulted.
  if (trimBlanks(t).empty()) return;
  if (text == "B ") {
    text = "B " + t;
  } else if (text != "B1" && text.substr(2) != t) {
    text = "B1";
  }
}

Value TotalCell::result() const {
  if (kind == Number) return Value::num(sum);
  // Differing values and no value both print as empty text.
  if (text.size() < 2 || text == "A1" || text == "B1") return Value::chr("");
  return Value::chr(text.substr(2));
}

PrintJob newPrint(JobSpec spec) {
  PrintJob j;
  j.flags = std::move(spec.flags);
  j.code = filterListCode(spec.code);
  j.name = std::move(spec.name);
  j.header = std::move(spec.header);
  j.titles = std::move(spec.titles);
  j.monitor = std::move(spec.monitor);
  j.columns = std::move(spec.columns);
  j.groups = std::move(spec.groups);
  j.pageLength = spec.pageLength < 0 ? 0 : spec.pageLength;
  j.topMargin = spec.topMargin < 0 ? 0 : spec.topMargin;
  j.bottomMargin = spec.bottomMargin < 0 ? 1 : spec.bottomMargin;
  j.leftOdd = spec.leftOdd;
  j.leftEven = spec.leftEven;
  j.feed = std::move(spec.feed);
  j.skip = std::move(spec.skip);
  j.whileFn = std::move(spec.whileFn);
  j.before = std::move(spec.before);
  j.after = std::move(spec.after);
  j.continued = std::move(spec.continued);
  // Widths must be known before the loop below adds them up. With an even margin of 10 and widths
  // 5 and 8, the columns start at 10 and 15.
  computeWidths(j);
  int pos = j.leftEven;
  for (Column& c : j.columns) {
    c.pos = pos;
    pos += c.width;
  }
  return j;
}

Column blankColumn(int width) {
  // The width travels as a caption of blanks, since computeWidths() later derives it from the
  // caption again.
  return newColumn(std::string(static_cast<std::size_t>(std::max(width, 0)), ' '),
                   [] { return Value::chr(""); });
}

Column newColumn(std::string caption, ValueFn value, std::optional<std::string> picture,
                 std::optional<std::string> separators) {
  Column c;
  c.caption = {std::move(caption)};
  c.values = {std::move(value)};
  c.pictures = {picture.value_or("")};
  c.separators = std::move(separators);
  c.width = static_cast<int>(c.caption.front().size());
  return c;
}

Column newColumnLines(std::vector<std::string> caption, std::vector<ValueFn> values,
                      std::vector<std::optional<std::string>> pictures,
                      std::optional<std::string> separators) {
  Column c;
  c.caption = std::move(caption);
  c.captionIsList = true;
  c.values = std::move(values);
  c.valuesIsList = true;
  c.pictures = std::move(pictures);
  c.picturesIsList = true;
  c.separators = std::move(separators);
  for (const std::string& s : c.caption) c.width = std::max(c.width, static_cast<int>(s.size()));
  return c;
}

Group newGroup(std::vector<GroupTitleFn> titles, std::vector<FooterFn> footers, KeyFn key,
               bool eject, std::vector<std::optional<TotalCell::Kind>> totals, int blankLines) {
  Group g;
  // The count has to be read before the vector is moved away. No titles at all also counts as a
  // list.
  g.titlesIsList = titles.size() != 1;
  g.titles = std::move(titles);
  g.footersIsList = footers.size() != 1;
  g.footers = std::move(footers);
  g.key = std::move(key);
  g.eject = eject;
  g.totals = std::move(totals);
  g.blankLines = blankLines < 0 ? 1 : blankLines;
  return g;
}

std::string filterListCode(std::string_view code) {
  static constexpr std::string_view kKept = "$%'_@{}!#()&";
  std::string t = trimBlanks(code);
  for (char& ch : t) {
    unsigned char u = static_cast<unsigned char>(ch);
    // The cast keeps negative char values out of isalnum, and the bound turns letters beyond ASCII
    // into "_" whatever the locale.
    if (std::isalnum(u) && u < 128) {
      ch = upperAscii(ch);
    } else if (kKept.find(ch) == std::string_view::npos) {
      ch = '_';
    }
  }
  // Cutting comes after trimming, so leading blanks use up none of the 8 places: " ab.cd 123"
  // becomes "AB_CD_12".
  if (t.size() > 8) t.resize(8);
  return t;
}

std::string strLine(std::string& text, int width, std::string_view separators) {
  // At least one character must fit, or a caller looping until the text is empty would never
  // finish.
  if (width < 1) width = 1;
  std::size_t w = static_cast<std::size_t>(width);
  std::size_t crlf = text.find("\r\n");
  // A break right after a full line still belongs to it, so no empty line follows.
  if (crlf != std::string::npos && crlf <= w) {
    std::string line = text.substr(0, crlf);
    text.erase(0, crlf + 2);
    return line;
  }
  std::size_t cr = text.find('\r');
  if (cr != std::string::npos && cr <= w) {
    std::string line = text.substr(0, cr);
    text.erase(0, cr + 1);
    return line;
  }
  if (text.size() > w) {
    std::size_t cut = w;
    // Searches back for the last separator within the width and cuts after it, so it stays on this
    // line: "one two three" at width 9 gives "one two " and leaves "three". With no separator the
    // word is split at the width.
    for (std::size_t i = w; i > 0; --i) {
      if (separators.find(text[i - 1]) != std::string_view::npos) {
        cut = i;
        break;
      }
    }
    std::string line = text.substr(0, cut);
    text.erase(0, cut);
    return line;
  }
  std::string line = std::move(text);
  text.clear();
  return line;
}

int pictureDecimals(std::string_view picture) {
  // The function part ends at the first blank and is skipped, so "@E 999.99" gives 2 and a
  // function alone gives 0.
  if (!picture.empty() && picture.front() == '@') {
    std::size_t sp = picture.find(' ');
    picture = sp == std::string_view::npos ? std::string_view() : picture.substr(sp + 1);
  }
  std::size_t dot = picture.find('.');
  if (dot == std::string_view::npos) return 0;
  int n = 0;
  for (char ch : picture.substr(dot + 1))
    if (ch == '9' || ch == '#' || ch == '*' || ch == '$') ++n;
  return n;
}

std::string formatWithPicture(const Value& v, std::string_view picture) {
  if (!picture.empty() && picture.front() == '@') {
    std::size_t sp = picture.find(' ');
    std::string_view fn = picture.substr(0, sp);
    if (fn.find(',') != std::string_view::npos) {
      // The comma is this function's own sign and is removed before transform() sees the picture;
      // a lone "@" left over becomes no picture.
      std::string clean;
      for (char ch : fn)
        if (ch != ',') clean += ch;
      if (sp != std::string_view::npos) clean += std::string(picture.substr(sp));
      if (clean == "@") clean.clear();
      std::string out = transform(v, clean);
      // Both signs are swapped in one pass, as two successive replacements would merge them:
      // "1,234.50" becomes "1.234,50".
      for (char& ch : out) ch = ch == '.' ? ',' : ch == ',' ? '.' : ch;
      return out;
    }
  }
  if (v.isNil()) return {};
  return transform(v, picture);
}

void computeWidths(PrintJob& job) {
  int total = 0;
  for (Column& c : job.columns) {
    int w = 0;
    for (const std::string& s : c.caption) w = std::max(w, static_cast<int>(s.size()));
    // Any width set by hand is overwritten by the longest caption line.
    c.width = w;
    total += w;
  }
  // A job without columns keeps the line width it already has.
  if (!job.columns.empty()) job.lineWidth = total;
  int lines = 1;
  for (const Column& c : job.columns)
    if (c.valuesIsList) lines = std::max(lines, static_cast<int>(c.values.size()));
  job.linesPerRecord = lines;
}

}  // namespace qv::output
