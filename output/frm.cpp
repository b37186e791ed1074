// User list reports from report-form files: see frm.h.
//
// Layer: output.
#include "output/frm.h"

#include <algorithm>
#include <cstdint>

#include "core/paths.h"
#include "platform/os/textfile.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::output {

namespace {

// Decodes a fixed-layout report form and builds a print job from it. Bytes pass through parseFrm,
// which fills a local FrmForm and hands it over once every check has passed; frmLoad then turns
// that form into titles, columns, groups and row callbacks. The callbacks own copies of the texts
// and callables they need, because they run later, while the report prints. Captions are framed
// before the column widths are computed. The pick list runs each matching file of a directory
// through the same parser.
constexpr std::size_t kLengths = 4;
constexpr std::size_t kOffsets = 114;
constexpr std::size_t kPool = 224;
constexpr std::size_t kPoolSize = 1440;
constexpr std::size_t kColumns = 1664;
constexpr std::size_t kParams = 1964;
constexpr std::size_t kEndMark = 1988;
// The sections adjoin: 55 words from 4 end at 114, 55 more end at 224, and the pool's 1440 bytes
// end at 1664.
constexpr int kExprCount = 55;
constexpr int kMaxColumns = 24;
// An absent expression; expression() tests it before the range check, which would otherwise refuse
// the form.
constexpr std::uint16_t kNone = 65535;

// Code page 852 box characters.
constexpr char kVert = '\xB3', kHoriz = '\xC4';
constexpr char kBoxTopLeft = '\xDA', kBoxTopRight = '\xBF', kBoxTopTee = '\xC2';
constexpr char kBoxBottomLeft = '\xC0', kBoxBottomRight = '\xD9', kBoxBottomTee = '\xC1';

// The bytes go through unsigned char because a signed char of 0x80 or more would spread its sign
// over the high byte. There is no bounds check here: the caller guarantees at + 1 is inside the
// data.
std::uint16_t word(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Expression n of the pool; false when its number, length or offset points
// outside the file.
bool expression(std::string_view b, std::uint16_t n, std::string* out) {
  // Cleared first, so an absent or zero-length expression succeeds with an empty text.
  out->clear();
  if (n == kNone) return true;
  if (n >= kExprCount) return false;
  std::size_t len = word(b, kLengths + 2u * n);
  std::size_t off = word(b, kOffsets + 2u * n);
  if (len == 0) return true;
  // The offset is tested first so that the subtraction cannot wrap; len is at least 1 here, so len
  // - 1 cannot either. A length of 2000 fails as 1999 > 1440, and offset 1439 leaves room for one
  // character.
  if (off >= kPoolSize || len - 1 > kPoolSize - off) return false;
  std::string_view text = b.substr(kPool + off, len - 1);
  // A zero inside the stated length ends the text early.
  std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  *out = std::string(text);
  return true;
}

// Heading pieces: a piece of 60 "X" is an absent line; an empty last piece
// is dropped.
std::vector<std::string> headingLines(const std::string& heading) {
  std::vector<std::string> pieces = splitAt(heading, ';');
  // At most one empty piece is dropped; the other empty pieces stay and print as blank title
  // lines.
  if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
  std::vector<std::string> lines;
  for (std::string& p : pieces)
    if (p != std::string(60, 'X')) lines.push_back(std::move(p));
  return lines;
}

// Builds the picture to exactly `width` characters: 10 with 2 decimals gives seven digits, a point
// and two digits. With decimals, width must be at least decimals + 1, or the count wraps to a huge
// size; parseFrm enforces this.
std::string picture(int width, int decimals, bool totalled) {
  char d = totalled ? '9' : '#';
  if (decimals <= 0) return std::string(static_cast<std::size_t>(width), d);
  return std::string(static_cast<std::size_t>(width - decimals - 1), d) + "." +
         std::string(static_cast<std::size_t>(decimals), d);
}

TextFn fixedText(std::string s) {
  // The closure holds its own copy of the text, so it outlives the form.
  return [s] { return std::optional<std::string>(s); };
}

}  // namespace

bool parseFrm(std::string_view b, FrmForm* out, std::string* why) {
  auto fail = [&] {
    if (why) *why = kFrmDamaged;
    return false;
  };
  // Must come first: the fixed offsets read below all lie within these 1990 bytes. Bytes beyond
  // them are ignored.
  if (b.size() < kFrmSize) return fail();
  if (word(b, 0) != 2 || word(b, kEndMark) != 2) return fail();
  FrmForm f;
  std::size_t p = kParams;
  if (!expression(b, word(b, p + 0), &f.pageHeading) ||
      !expression(b, word(b, p + 2), &f.groupExpr) ||
      !expression(b, word(b, p + 4), &f.subgroupExpr) ||
      !expression(b, word(b, p + 6), &f.groupHeader) ||
      !expression(b, word(b, p + 8), &f.subgroupHeader))
    return fail();
  // Words are unsigned, so these fields cannot be negative and only upper limits need checking
  // below.
  f.pageWidth = word(b, p + 10);
  f.linesPerPage = word(b, p + 12);
  f.leftMargin = word(b, p + 14);
  f.rightMargin = word(b, p + 16);
  int count = word(b, p + 18);
  f.doubleSpacing = b[p + 20] == 'Y';
  f.summaryOnly = b[p + 21] == 'Y';
  f.ejectAfterGroup = b[p + 22] == 'Y';
  // With at most 24 columns the last descriptor starts at 1664 + 288 = 1952 and ends at 1963, just
  // before the parameters.
  if (count > kMaxColumns || f.pageWidth > 999 || f.linesPerPage > 9999 || f.leftMargin > 999 ||
      f.rightMargin > 999)
    return fail();
  for (int i = 1; i <= count; ++i) {
    std::size_t d = kColumns + 12u * static_cast<std::size_t>(i);
    FrmColumn c;
    c.width = word(b, d);
    c.totalled = b[d + 5] == 'Y';
    c.decimals = word(b, d + 6);
    // Keeps picture() within its precondition: one position is needed for the point besides the
    // decimals.
    if (c.width > 999 || (c.decimals > 0 && c.decimals + 1 > c.width)) return fail();
    if (!expression(b, word(b, d + 8), &c.contents) || !expression(b, word(b, d + 10), &c.header))
      return fail();
    f.columns.push_back(std::move(c));
  }
  *out = std::move(f);
  return true;
}

std::string frmDescription(const FrmForm& form, int width) {
  for (const std::string& line : headingLines(form.pageHeading)) {
    std::string t = trimBlanks(line);
    // A negative width becomes 0; cast directly it would turn into a huge count and nothing would
    // be cut. frmFamily can pass one for a narrow screen.
    if (!t.empty()) return t.substr(0, static_cast<std::size_t>(std::max(width, 0)));
  }
  return "???";
}

std::string xtr(const Value& v) {
  switch (v.type()) {
    case Type::Character:
    case Type::Memo:
      return rtrimBlanks(v.str());
    case Type::Numeric:
      return trimBlanks(strDefault(v));
    case Type::Date: {
      // Day number 0 is the empty date: its text keeps the ten positions of a full date.
      if (v.date().day == 0) return "    .  .  ";
      int y = 0, m = 0, d = 0;
      v.date().toYmd(y, m, d);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", y % 10000, m, d);
      return buf;
    }
    case Type::Logical:
      return v.logical() ? "DA" : "NU";
    default:
      return "";
  }
}

std::string loaderCallFor(std::string_view alias) {
  std::string a = upperNoBlanks(alias);
  if (a == "FAC" || a == "FACR") return "XF_VARIABILE()";
  if (a == "TRAN" || a == "LOTM") return "XR_VARIABILE()";
  if (a == "INC") return "XI_VARIABILE()";
  return "";
}

// Compares expr with the call plus its comma, skipping blanks and ignoring case in expr; `call`
// itself must be upper case without blanks. The expression changes only after a complete match, so
// "XF_VARIABILE()+1" is refused at the "+" and left whole.
bool stripLoaderCall(std::string& expr, std::string_view call) {
  if (call.empty()) return false;
  std::string want = std::string(call) + ",";
  std::size_t i = 0, k = 0;
  while (i < expr.size() && k < want.size()) {
    char ch = expr[i];
    if (ch == ' ') {
      ++i;
      continue;
    }
    char up = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    if (up != want[k]) return false;
    ++i;
    ++k;
  }
  if (k < want.size()) return false;
  // i counts the characters consumed, blanks included, so the cut falls right after the comma;
  // blanks after it stay.
  expr.erase(0, i);
  return true;
}

void frameCaptions(std::vector<Column>& columns) {
  // Height of the tallest caption; shorter ones are filled with blank lines below to reach it.
  std::size_t n = 0;
  for (const Column& c : columns) n = std::max(n, c.caption.size());
  for (Column& c : columns) {
    c.captionIsList = true;
    // With no caption anywhere each column gets one blank line, with one position more for the
    // place of the vertical line.
    if (n == 0) c.caption = {std::string(static_cast<std::size_t>(c.width) + 1, ' ')};
  }
  if (n == 0) return;
  std::string joined;
  for (Column& c : columns) {
    c.caption.resize(n, std::string(static_cast<std::size_t>(c.width), ' '));
    // First and last lines are gathered before the vertical lines are added, so the rule test
    // below sees the caption text alone.
    joined += c.caption.front();
    if (n > 1) joined += c.caption.back();
    for (std::string& line : c.caption) line += kVert;
  }
  // The outer lines count as a rule only when all columns together have nothing but "-" or nothing
  // but "=" there. "Nume" over "====" fails, and so does a blank line in a column that has width.
  bool rule = n > 1 && !joined.empty() &&
              (joined.find_first_not_of('-') == std::string::npos ||
               joined.find_first_not_of('=') == std::string::npos);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    Column& c = columns[i];
    bool first = i == 0, last = i + 1 == columns.size();
    std::string top(static_cast<std::size_t>(c.width), kHoriz);
    // Each corner or tee closes its column on the right, in line with the vertical line. The
    // first, zero-width column of a job therefore consists of the left corner alone.
    top += first ? kBoxTopLeft : last ? kBoxTopRight : kBoxTopTee;
    std::string bottom(static_cast<std::size_t>(c.width), kHoriz);
    bottom += first ? kBoxBottomLeft : last ? kBoxBottomRight : kBoxBottomTee;
    // Rule lines are replaced and the height stays n; otherwise the frame adds two lines.
    if (rule) {
      c.caption.front() = top;
      c.caption.back() = bottom;
    } else {
      c.caption.insert(c.caption.begin(), top);
      c.caption.push_back(bottom);
    }
  }
}

// Expects a form that has passed parseFrm, since the pictures rely on its width limits.
bool frmLoad(PrintJob& job, const FrmForm& form, const FrmLoadOptions& opt) {
  std::string call = loaderCallFor(opt.tableAlias);
  bool needsLoader = false;
  // Strips the loader call from a copy and remembers that one was found. Every expression must go
  // through here before needsLoader is tested near the end.
  auto prepare = [&](std::string expr) {
    if (stripLoaderCall(expr, call)) needsLoader = true;
    return expr;
  };
  auto compile = [&](const std::string& expr) -> ValueFn {
    if (!opt.compile) return [] { return Value(); };
    return opt.compile(expr);
  };

  job.lineWidth = form.pageWidth;
  job.pageLength = form.linesPerPage;
  job.leftOdd = job.leftEven = form.leftMargin;
  job.rightOdd = job.rightEven = form.rightMargin;
  job.summary = form.summaryOnly;

  job.titles.clear();
  if (!form.pageHeading.empty()) {
    job.titles.push_back(fixedText(""));
    for (const std::string& line : headingLines(form.pageHeading))
      job.titles.push_back(fixedText(line));
    job.titles.push_back(fixedText(""));
  } else {
    job.titles.push_back(fixedText(""));
  }

  job.columns.clear();
  Column frame;
  frame.captionIsList = true;
  frame.valuesIsList = true;
  frame.values = {[] { return Value::chr(""); }};
  // The second, empty value gives the blank line of a double-spaced record, matching
  // linesPerRecord = 2 below.
  if (form.doubleSpacing) frame.values.push_back([] { return Value::chr(""); });
  frame.pictures = {std::string()};
  job.columns.push_back(std::move(frame));
  bool anyTotal = false;
  // Runs parallel to job.columns, so it starts with an empty entry for the frame column.
  std::vector<std::optional<TotalCell::Kind>> totals{std::nullopt};
  for (const FrmColumn& fc : form.columns) {
    Column c;
    std::vector<std::string> lines;
    if (fc.header.find_first_not_of(';') != std::string::npos) lines = splitAt(fc.header, ';');
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // A header longer than the form's width widens the column but not its picture: width 5 under
    // "Denumire lunga" gives a column of 14 and a picture of 5.
    int width = fc.width;
    for (const std::string& l : lines) width = std::max(width, static_cast<int>(l.size()));
    for (std::string& l : lines) l.resize(static_cast<std::size_t>(width), ' ');
    c.caption = std::move(lines);
    c.captionIsList = true;
    c.values = {compile(prepare(fc.contents))};
    c.pictures = {picture(fc.width, fc.decimals, fc.totalled)};
    c.width = width;
    totals.push_back(fc.totalled ? std::optional(TotalCell::Number) : std::nullopt);
    anyTotal = anyTotal || fc.totalled;
    job.columns.push_back(std::move(c));
  }
  // Framing takes c.width as the text width without the vertical line, so it has to run before
  // computeWidths.
  frameCaptions(job.columns);
  computeWidths(job);
  if (form.doubleSpacing) job.linesPerRecord = 2;

  auto footer = [](const char* text) {
    // Keeps the bare pointer, so `text` must be a string literal or live as long as the job.
    return FooterFn([text](const Value&) { return std::optional<std::string>(text); });
  };
  job.groups.clear();
  auto notAtEnd = opt.notAtEnd;
  // The whole-report group: its key stays true while there are rows and turns false at the end,
  // which brings the grand total.
  job.groups.push_back(newGroup(
      {}, anyTotal ? std::vector<FooterFn>{footer("Total:")} : std::vector<FooterFn>{},
      [notAtEnd] { return Value::logical(notAtEnd ? notAtEnd() : false); }, false, totals));
  auto addGroup = [&](const std::string& expr, const std::string& header, const char* foot,
                      bool eject) {
    std::string h = header;
    GroupTitleFn title = [h](bool, const Value& key) {
      return std::optional<std::string>(h + " " + xtr(key));
    };
    job.groups.push_back(
        newGroup({title}, anyTotal ? std::vector<FooterFn>{footer(foot)} : std::vector<FooterFn>{},
                 compile(prepare(expr)), eject, totals));
  };
  if (!form.groupExpr.empty())
    addGroup(form.groupExpr, form.groupHeader, "Subtotal:", form.ejectAfterGroup);
  // The subgroup feeds a page only when it is the outermost group of the form.
  if (!form.subgroupExpr.empty())
    addGroup(form.subgroupExpr, form.subgroupHeader,
             "Subsubtotal:", form.ejectAfterGroup && form.groupExpr.empty());

  auto skip = opt.skip;
  auto load = opt.loadVariables;
  // The loader was cut out of the expressions, so it runs once before the first row and again
  // after each move; it must follow the skip to load the new row's values.
  if (needsLoader) {
    job.before = [load](PrintJob&) {
      if (load) load();
    };
    job.skip = [skip, load](PrintJob&) {
      if (skip) skip();
      if (load) load();
    };
  } else {
    job.before = nullptr;
    job.skip = [skip](PrintJob&) {
      if (skip) skip();
    };
  }
  // Without a notAtEnd callback the job counts as being at its end at once.
  job.atEnd = [notAtEnd] { return !(notAtEnd && notAtEnd()); };
  return true;
}

std::vector<FrmChoice> frmFamily(Env& env, const std::string& dir, std::string_view prefix,
                                 int screenWidth, std::vector<std::string>* messages) {
  std::string want = upperNoBlanks(prefix);
  // "fac" becomes "FAC_", which keeps facrB.FRM out of the fac family.
  want.resize(std::max<std::size_t>(want.size(), 4), '_');
  std::vector<std::string> files, names;
  if (dir.empty() || !env.listDir(dir, &names).ok()) names.clear();
  for (const std::string& name : names) {
    std::string up = upperAscii(name);
    // The length test comes first: it keeps the extension's start from wrapping and stops prefix
    // and extension from overlapping.
    if (up.size() >= want.size() + 4 && up.compare(0, want.size(), want) == 0 &&
        up.compare(up.size() - 4, 4, ".FRM") == 0)
      files.push_back(h_AddPath(name, dir));
  }
  std::sort(files.begin(), files.end());
  std::vector<FrmChoice> out;
  std::vector<std::string> descriptions;
  for (const std::string& path : files) {
    std::string bytes;
    bool read = readWholeFile(env, path, &bytes).ok();
    std::string name = h_FileName(path);
    if (!read || bytes.empty()) {
      if (messages) messages->push_back("Eroare la citire fisier " + name);
      continue;
    }
    FrmChoice c;
    if (!parseFrm(bytes, &c.form, nullptr)) continue;
    c.path = path;
    // Pushed together with `out`, after the last `continue`, so both vectors share one index.
    descriptions.push_back(frmDescription(c.form, screenWidth - 18));
    out.push_back(std::move(c));
  }
  std::size_t longest = 0;
  for (const std::string& d : descriptions) longest = std::max(longest, d.size());
  // A longest description of 15 characters gives 16, that is one trailing blank.
  std::size_t width = std::max<std::size_t>(longest + 1, 16);
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::string stem = h_FileFName(out[i].path);
    std::string row = " " + stem;
    row.resize(std::max<std::size_t>(row.size(), 9), ' ');
    std::string d = descriptions[i];
    d.resize(std::max(d.size(), width), ' ');
    out[i].row = row + "-" + d;
  }
  return out;
}

}  // namespace qv::output
