// The lists of a definable file (see list_print.h).
#include "definable/list_print.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/access.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/interaction.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "definable/descriptors.h"
#include "definable/document_list.h"
#include "definable/export_run.h"
#include "definable/extract_list.h"
#include "definable/field_codes.h"
#include "definable/fill.h"
#include "definable/list_columns.h"
#include "definable/picture.h"
#include "definable/record_browse.h"
#include "definable/registry.h"
#include "entity/record/buffer.h"
#include "output/listdriver.h"
#include "output/listdriver_browse.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::definable {
namespace {

using output::TotalCell;

// The single-line frame characters of code page 437.
constexpr char kVertical[] = "\xB3";
// A single char, unlike its neighbours, because captions repeat it to the width of their field.
constexpr char kHorizontal = '\xC4';
constexpr char kTopLeft[] = "\xDA";
constexpr char kTopTee[] = "\xC2";
constexpr char kLeftTee[] = "\xC3";
constexpr char kCross[] = "\xC5";
// XTRLASTC on the last frame column: the T-junctions become corners.
constexpr char kTees[] = "\xC2\xC5";
// Paired with kTees by position: C2 becomes BF and C5 becomes B4. The two strings must stay the
// same length and order.
constexpr char kCorners[] = "\xBF\xB4";
// A T field wider than this prints wrapped in a column of this width and is followed by two frame
// columns. The same width test stands in fieldColumn, addColumns and columnTotals, and the three
// must agree.
constexpr int kTextColumn = 50;
constexpr const char* kWrapAt = " .,;-";

std::string textOf(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

// List numbers have two digits: "5" becomes "05", while "12" and an empty text stay as they are.
std::string two(const std::string& n) {
  std::string t = trimBlanks(n);
  return t.size() == 1 ? "0" + t : t;
}

char typeOf(const Value& d) {
  const std::string t = dtext(d, dType);
  return t.empty() ? ' ' : t[0];
}

// List n reads the n-th character of the marks, counted from 1. Past the end it gives a blank,
// which listedFields takes as not shown.
char markAt(const Value& d, int n) {
  const std::string m = dtext(d, dListMarks);
  return n >= 1 && n <= static_cast<int>(m.size()) ? m[static_cast<std::size_t>(n - 1)] : ' ';
}

// Blank titles are dropped and later ones move up, so titles 1 and 3 give two lines. The four
// titles must occupy consecutive descriptor slots.
std::vector<std::string> titlesOf(const Value& d) {
  std::vector<std::string> out;
  for (int i = 0; i < 4; ++i) {
    const std::string s = trimBlanks(dtext(d, dListTitle1 + i));
    if (!s.empty()) out.push_back(s);
  }
  return out;
}

// The field id: the code without the file's two letters.
std::string idOf(const Value& d) {
  const std::string code = trimBlanks(dtext(d, dCode));
  return code.size() > 2 ? code.substr(2) : "";
}

// The width is a minimum: a longer number is not cut to it, but the text ends at 63 characters.
std::string numberText(double v, int width, int dec) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, dec, v);
  return buf;
}

std::string signatureLine(Runtime& rt, const std::string& layout, int width, int line) {
  const Value idnt = rt.hasVar("H_APPLIDNT") ? rt.getVar("H_APPLIDNT") : Value();
  std::string product, version;
  // The second and third items are read, so a shorter array leaves both texts empty.
  if (idnt.isArray() && idnt.arrayRef()->items.size() >= 3) {
    product = idnt.arrayRef()->items[1].str();
    version = idnt.arrayRef()->items[2].str();
  }
  return rtrimBlanks(x_Semnatura(rt, layout, width, line, product, version));
}

// Translates the answer of xTipTot; nil becomes no total at all, which is different from the empty
// text that means a common value.
std::optional<TotalCell::Kind> totalKind(const Value& k) {
  if (k.isNum()) return TotalCell::Number;
  if (k.isText()) return k.str() == "U" ? TotalCell::CommonNonEmpty : TotalCell::Common;
  return std::nullopt;
}

// One listed field.
struct Listed {
  Value d;
  char mark = ' ';
  std::string id;  // "02" (counts) or "Y2" (shows the count) for the row counter, else ""
  // The wider of the value's own width and its longest title.
  int width = 0;
  std::optional<TotalCell::Kind> total;
};

// A formula over the file's field codes (their columns).
FormulaRef overColumns(Runtime& rt, const std::string& text) {
  const std::string t = cmps_Expr(rt, text, [](const std::string& c) { return cmps_Fld(c); });
  if (trimBlanks(t).empty()) return nullptr;
  FormulaRef f = rt.compile(t);
  // A text that does not compile is still passed to eval, whose result is dropped. If eval
  // returns, the caller gets null and sal_Print adds no filter.
  if (!f) (void)rt.eval(t);
  return f;
}

// Gives values a form that sorts as text. Dates go year first, and numbers are right-aligned with
// 8 decimals, so 9 comes before 10 because a blank sorts before a digit.
std::string keyText(const Value& v) {
  if (v.isText()) return v.str();
  if (v.isDate()) return h_Dtoc(v.date(), "aaaallzz");
  if (v.isNum()) return numberText(v.num(), 30, 8);
  if (v.isLogical()) return v.logical() ? "T" : "F";
  return "";
}

}  // namespace

// Each piece between semicolons is a formula giving one header line. The company data goes in
// front of the first line, so an empty definition, which returns early, prints no company data
// either.
std::vector<std::string> sal_BldAntet(Runtime& rt, const std::string& oper1) {
  std::vector<std::string> out;
  if (trimBlanks(oper1).empty()) return out;
  std::vector<std::string> pieces = splitAt(oper1, ';');
  // A closing semicolon ends the last line and does not open another: "a;b;" gives two lines.
  if (!pieces.empty() && trimBlanks(pieces.back()).empty() && oper1.find(';') != std::string::npos)
    pieces.pop_back();
  for (const std::string& p : pieces) {
    // A blank piece inside the text is kept as an empty line, so the lines after it hold their
    // place.
    if (trimBlanks(p).empty()) {
      out.emplace_back();
      continue;
    }
    const Value v = rt.eval(p);
    out.push_back(v.isText() ? v.str() : "");
  }
  if (!out.empty()) out[0] = trimBlanks(x_SocData(rt)) + out[0];
  return out;
}

// Looks up the last character of each string in last and puts the character at the same position
// of replacements in its stead. Characters not found, such as the vertical bars of a frame
// caption, stay, as do those with no counterpart.
std::vector<std::string> xtrLastC(std::vector<std::string> strings, const std::string& last,
                                  const std::string& replacements) {
  for (std::string& s : strings) {
    if (s.empty()) continue;
    const std::size_t at = last.find(s.back());
    if (at != std::string::npos && at < replacements.size()) s.back() = replacements[at];
  }
  return strings;
}

// Fixes the printing order before the list starts. The key joins the group fields, outer first,
// with the expression of index order 2, so records of one group stand together. It is evaluated on
// the current record of t, which must therefore be the selected work area.
std::shared_ptr<ListRows> listRows(Runtime& rt, table::Table& t, const Definition& def) {
  auto rows = std::make_shared<ListRows>();
  std::string key;
  for (const std::string& g : def.groups)
    if (!g.empty()) key += (key.empty() ? "" : "+") + sal_IFld(rt, g);
  if (t.orderCount() >= 2) key += (key.empty() ? "" : "+") + t.indexKey(2);
  // Without a key, or with one that does not compile, the records keep the order of the walk.
  const FormulaRef f = key.empty() ? nullptr : rt.compile(key);
  std::vector<std::pair<std::string, std::uint32_t>> keyed;
  for (Status s = t.goTop(); s.ok() && !t.eof(); s = t.skip(1)) {
    if (t.deleted()) continue;
    if (f)
      keyed.emplace_back(keyText(f->run(rt)), t.recNo());
    else
      rows->recnos.push_back(t.recNo());
  }
  if (f) {
    // Stable, so records with equal keys keep the order in which the walk met them.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [k, r] : keyed) rows->recnos.push_back(r);
  }
  return rows;
}

namespace {

// The fields list n shows, in code order, with their widths and totals;
// `titleLines` the most title lines of any.
std::vector<Listed> listedFields(const Definition& def, const std::vector<Value>* all, int n,
                                 int& titleLines) {
  std::vector<Listed> fields;
  if (!all) return fields;
  for (const Value& d : *all) {
    // A field without a column in the table has no value to read, so it is left out even when it
    // is marked.
    if (!dslot(d, dOpen).logical() || dnum(d, dColumn) <= 0) continue;
    char mark = markAt(d, n);
    if (mark == ' ') continue;
    const char type = typeOf(d);
    // xTipTot makes the same change for totals; it is repeated here because fieldColumn looks at
    // the mark too, for instance to choose the date form.
    if (mark == 'U' && type != 'C' && type != 'T') mark = 'T';
    // The row counter is a number field of id "02" (or "Y2"); a text or
    // date field that has the id holds data and prints it.
    const std::string id = idOf(d);
    Listed f{d, mark, type == 'N' && (id == "02" || id == "Y2") ? id : "", 0, std::nullopt};
    // The counter needs 4 places for its picture 9999 and a date 10 for zz/ll/aaaa. A long text
    // stops at kTextColumn, and other fields get at least 1.
    const int own = f.id == "02" || f.id == "Y2" ? 4
                    : type == 'D'                ? 10
                    : type == 'T'                ? std::min(dnum(d, dWidth), kTextColumn)
                                                 : std::max(1, dnum(d, dWidth));
    f.width = own;
    // A title of 9 characters over a field of width 4 makes the column 9 wide.
    for (const std::string& s : titlesOf(d)) f.width = std::max<int>(f.width, s.size());
    if (f.id != "02" && f.id != "Y2")
      f.total = totalKind(xTipTot(def.listKind, std::string(1, mark), d));
    // Keeps the largest count so far; captions with fewer titles are later filled with blank lines
    // up to it.
    titleLines = std::max<int>(titleLines, titlesOf(d).size());
    fields.push_back(std::move(f));
  }
  return fields;
}

// A frame column: `top` over the title rows' bars, `bottom` under them.
output::Column frameColumn(int titleLines, const char* top, const char* bottom) {
  // Yields titleLines + 2 lines, the same height as a field's caption, so that rules and bars meet
  // across the columns.
  std::vector<std::string> lines{top};
  for (int i = 0; i < titleLines; ++i) lines.emplace_back(kVertical);
  lines.emplace_back(bottom);
  output::Column c = output::newColumnLines(lines, {[] { return Value::chr(kVertical); }});
  c.everyLine = true;  // also beside a wrapped value and on a summary line
  return c;
}

// The column of one listed field: its caption between rules, its value as
// the field's type and mark want it.
output::Column fieldColumn(Runtime& rt, table::Table* tp, const Listed& f, int titleLines,
                           bool summary, const std::shared_ptr<int>& counter) {
  const Value d = f.d;
  const char type = typeOf(d);
  // The table position is captured by value in the closures below, which run during printing, long
  // after this function has returned.
  const int pos = dnum(d, dColumn);
  std::vector<std::string> caption{std::string(static_cast<std::size_t>(f.width), kHorizontal)};
  std::vector<std::string> titles = titlesOf(d);
  for (int i = 0; i < titleLines; ++i)
    caption.push_back(
        padRight(i < static_cast<int>(titles.size()) ? titles[static_cast<std::size_t>(i)] : "",
                 static_cast<std::size_t>(f.width)));
  caption.push_back(std::string(static_cast<std::size_t>(f.width), kHorizontal));
  output::ValueFn value;
  std::optional<std::string> picture;
  std::optional<std::string> wrap;
  if (f.id == "02") {
    // Evaluating this function is what advances the count, so it must run once per printed row.
    // From a counter of 0 the first row shows 1.
    value = [counter] { return Value::num(++*counter); };
    picture = "9999";
  } else if (f.id == "Y2") {
    value = [counter] { return Value::num(*counter); };
    picture = "9999";
  } else if (summary && type == 'N' && f.mark == 'X') {
    // The number is turned into text because this column combines as a common value and is not
    // summed.
    const int w = dnum(d, dWidth), dec = dnum(d, dDec);
    value = [tp, pos, w, dec] { return Value::chr(numberText(tp->get(pos).num(), w, dec)); };
  } else if (type == 'D' && (summary || f.mark == 'T')) {
    value = [tp, pos] { return Value::chr(h_Dtoc(tp->get(pos).date(), "zz/ll/aaaa")); };
  } else if (type == 'M' || (type == 'T' && dnum(d, dWidth) > kTextColumn)) {
    // Trailing blanks are cut before wrapping, so the padding of a fixed-width field does not
    // count as text to wrap.
    value = [tp, pos] {
      const Value v = tp->get(pos);
      return Value::chr(v.isText() ? rtrimBlanks(v.str()) : "");
    };
    wrap = kWrapAt;
  } else {
    value = [tp, pos] { return tp->get(pos); };
    picture = sal_Picture(rt, d, "5", 0);
  }
  output::Column c = output::newColumnLines(caption, {value}, {picture}, wrap);
  c.valuesIsList = c.picturesIsList = false;  // one value, wrapped when it is long
  return c;
}

// What the columns laid out tell the totals.
struct ColumnsLaid {
  bool anyTotal = false;
  int room = 0;       // the room before the first totalled column
  int lineWidth = 0;  // the width of a list line
};

// The columns: a frame, then each field and a frame after it (two after a
// long text); the last frame's caption closes the corners.
ColumnsLaid addColumns(Runtime& rt, table::Table& t, const std::vector<Listed>& fields,
                       int titleLines, bool summary, const std::shared_ptr<int>& counter,
                       output::JobSpec& spec) {
  // widthSum counts each field with the frame after it, and the left frame is added at the end.
  // Widths 4 and 10 give 5, then 16, and a line of 17. If the second of them is the first to
  // total, the room before it is 5 + 1 = 6.
  ColumnsLaid laid;
  int widthSum = 0;
  spec.columns.push_back(frameColumn(titleLines, kTopLeft, kLeftTee));
  for (const Listed& f : fields) {
    spec.columns.push_back(fieldColumn(rt, &t, f, titleLines, summary, counter));
    if (f.total && !laid.anyTotal) {
      laid.anyTotal = true;
      laid.room = widthSum + 1;
    }
    widthSum += f.width + 1;
    spec.columns.push_back(frameColumn(titleLines, kTopTee, kCross));
    if (typeOf(f.d) == 'T' && dnum(f.d, dWidth) > kTextColumn) {
      spec.columns.push_back(frameColumn(titleLines, kTopTee, kCross));
      widthSum += 1;
    }
  }
  // There is at least the left frame, so back() is valid. After a long text it is the outer of the
  // two frames that gets the corners.
  output::Column& last = spec.columns.back();
  last.caption = xtrLastC(last.caption, kTees, kCorners);
  laid.lineWidth = widthSum + 1;
  return laid;
}

using Totals = std::vector<std::optional<TotalCell::Kind>>;

// The totals of every group: per column its kind (frames none).
Totals columnTotals(const std::vector<Listed>& fields) {
  // Must run in step with addColumns: entry i belongs to spec.columns[i]. The first empty entry
  // stands for the left frame, and a long text adds one more for its second frame.
  Totals totals{std::nullopt};
  for (const Listed& f : fields) {
    totals.push_back(f.total);
    totals.push_back(std::nullopt);
    if (typeOf(f.d) == 'T' && dnum(f.d, dWidth) > kTextColumn) totals.push_back(std::nullopt);
  }
  return totals;
}

// The whole list's group: " TOTAL:" when a column totals, the signature lines.
void addWholeList(Runtime& rt, const ColumnsLaid& laid, const Totals& totals,
                  output::JobSpec& spec) {
  // The closures run while the list prints, so they hold a pointer to the runtime, which must
  // outlive the job.
  Runtime* r = &rt;
  const int lineWidth = laid.lineWidth;
  std::vector<output::FooterFn> closing;
  if (laid.anyTotal) {
    closing.push_back([](const Value&) { return std::optional<std::string>(" TOTAL:"); });
    // " TOTAL:" takes 7 characters; with a room of 8 or less before the first totalled column, an
    // empty footer line follows it.
    if (laid.room <= 8)
      closing.push_back([](const Value&) { return std::optional<std::string>(""); });
  }
  closing.push_back([](const Value&) { return std::optional<std::string>(""); });
  for (int line : {1, 2})
    closing.push_back([r, lineWidth, line](const Value&) {
      return std::optional<std::string>(signatureLine(*r, "IV", lineWidth, line));
    });
  // The key is true on every record and so does not change, which makes the whole list one group.
  spec.groups.push_back(output::newGroup(
      {}, closing, [] { return Value::logical(true); }, false, totals, 0));
}

// The groups of the definition whose field is among the descriptors, outer
// first; the innermost restarts the row counter. A summary list prints its
// innermost group as one line, which keeps the records' frames: there the
// frames' bars are their common value.
void addDefinitionGroups(Runtime& rt, const Definition& def, const std::vector<Value>& all,
                         const std::vector<Listed>& fields, bool summary, bool anyTotal,
                         const std::shared_ptr<int>& counter, const Totals& totals,
                         output::JobSpec& spec) {
  Runtime* r = &rt;
  Totals framed = totals;
  for (std::size_t i = 0; i < framed.size() && i < spec.columns.size(); ++i)
    if (spec.columns[i].everyLine) framed[i] = TotalCell::Common;
  // Holds positions in def.groups, not codes, because def.breaks is read with the same position
  // further down.
  std::vector<int> groupFields;
  for (std::size_t g = 0; g < def.groups.size(); ++g) {
    const std::string gc = padRight(upperAscii(def.groups[g]), 6);
    if (def.groups[g].empty()) continue;
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const Value& d) { return dtext(d, dCode) == gc; });
    if (found != all.end()) groupFields.push_back(static_cast<int>(g));
  }
  // Needs at least one listed field; salListSpec returns earlier when there is none.
  const std::string firstField = dtext(fields.front().d, dCode);
  const bool secondTotalled = fields.size() > 1 && fields[1].total.has_value();
  for (std::size_t i = 0; i < groupFields.size(); ++i) {
    const int g = groupFields[i];
    const std::string gcode = def.groups[static_cast<std::size_t>(g)];
    const bool innermost = i + 1 == groupFields.size();
    // The codes were matched against the same descriptors above, so a descriptor is found for each
    // group that gets here.
    const Value gd = [&] {
      for (const Value& d : all)
        if (dtext(d, dCode) == padRight(upperAscii(gcode), 6)) return d;
      return Value();
    }();
    const std::string label = trimBlanks(dtext(gd, dFormLabel));
    const FormulaRef key = rt.compile(sal_IFld(rt, gcode));
    output::KeyFn keyFn = [r, key] { return key ? key->run(*r) : Value::chr(""); };
    const bool summaryLine = summary && innermost;
    // True when the group's field is also the first listed column. A summary line then gets no
    // title above it.
    const bool leading = dtext(gd, dCode) == firstField;
    std::vector<output::GroupTitleFn> titles;
    if (!(summaryLine && leading))
      titles.push_back([label, counter, innermost](bool first, const Value& k) {
        // A title repeated as "(continuare)" leaves the counter alone, so the numbering runs on
        // within the group.
        if (first && innermost) *counter = 0;
        return std::optional<std::string>(" " + label + ": " + rtrimBlanks(k.str()) +
                                          (first ? "" : " (continuare)"));
      });
    std::vector<output::FooterFn> footers;
    if (summaryLine) {
      // The group's value is written as the line's label when its field leads the list and the
      // second column has no total; otherwise the footer text is empty.
      const bool named = leading && !secondTotalled;
      footers.push_back([named](const Value& k) {
        return std::optional<std::string>(named ? " " + rtrimBlanks(k.str()) + ":" : "");
      });
    } else if (anyTotal) {
      footers.push_back([](const Value& k) {
        return std::optional<std::string>(" Total " + rtrimBlanks(k.str()) + ":");
      });
    }
    spec.groups.push_back(output::newGroup(std::move(titles), std::move(footers), keyFn,
                                           def.breaks[static_cast<std::size_t>(g)],
                                           summaryLine ? framed : totals, summaryLine ? 0 : 1));
  }
}

// The list's code, name, header and title, and its walk over the rows in
// their listing order.
void addHeadAndWalk(Runtime& rt, const Definition& def, const std::string& code, table::Table& t,
                    std::shared_ptr<ListRows> rows, output::JobSpec& spec) {
  table::Table* tp = &t;
  const std::string plural = trimBlanks(textOf(get_XFisObj(rt, code, kPlural)));
  spec.code = code + def.number;
  spec.name = plural;
  spec.header = sal_BldAntet(rt, def.oper[0]);
  const Value period = rt.hasVar("NUMEPERIOADA") ? rt.getVar("NUMEPERIOADA") : Value();
  const std::string titleLine =
      trimBlanks(def.name) + " - " + (period.isText() ? trimBlanks(period.str()) : "");
  spec.titles = {[titleLine] { return std::optional<std::string>(titleLine); }};
  spec.leftOdd = spec.leftEven = 10;
  // Resets the position and goes to the first row, so the walk starts from the top whenever the
  // job begins.
  spec.before = [rows, tp](output::PrintJob&) {
    rows->at = 0;
    if (!rows->recnos.empty()) (void)tp->goTo(rows->recnos.front());
  };
  spec.skip = [rows, tp](output::PrintJob&) {
    // The position moves past the last row while the table stays on it. The end of the list is
    // therefore read from rows->at, as atEnd in sal_Print does, and not from the table.
    if (++rows->at < rows->recnos.size()) (void)tp->goTo(rows->recnos[rows->at]);
  };
}

}  // namespace

// Assembles the job of a columnar or summary list. Columns come first, because the totals and
// groups are laid over them by position, then the whole-list group, then the definition's groups
// from outer to inner. With no field to show the spec comes back without columns, which sal_Print
// takes as nothing to print. The spec's closures keep a plain pointer to t, so the table must stay
// open while the job is in use.
output::JobSpec salListSpec(Runtime& rt, const Definition& def, table::Table& t,
                            std::shared_ptr<ListRows> rows) {
  output::JobSpec spec;
  const int n = std::atoi(def.number.c_str());
  const bool summary = def.listKind == "C";
  const std::string code = currentCode(rt);
  const std::vector<Value>* all = descriptors(rt);
  int titleLines = 1;
  const std::vector<Listed> fields = listedFields(def, all, n, titleLines);
  if (fields.empty()) return spec;
  // The row counter ("02" advances it, "Y2" shows it), again from 1 in
  // every new group.
  auto counter = std::make_shared<int>(0);
  // The frames and the closing widths are known after this call, so the group steps must follow
  // it.
  const ColumnsLaid laid = addColumns(rt, t, fields, titleLines, summary, counter, spec);
  const Totals totals = columnTotals(fields);
  addWholeList(rt, laid, totals, spec);
  if (all)
    addDefinitionGroups(rt, def, *all, fields, summary, laid.anyTotal, counter, totals, spec);
  addHeadAndWalk(rt, def, code, t, std::move(rows), spec);
  return spec;
}

output::PrintJob extractJob(Runtime& rt, const Definition& def) {
  output::JobSpec spec;
  const std::string code = currentCode(rt);
  spec.code = code + def.number;
  spec.name = trimBlanks(textOf(get_XFisObj(rt, code, kPlural)));
  spec.leftOdd = spec.leftEven = 0;
  output::PrintJob job = output::newPrint(std::move(spec));
  const ExtractLayout l = extractLayout(rt, std::atoi(def.number.c_str()));
  // Extracts stand side by side, each with 2 extra places: 3 extracts of width 30 need (30 + 2) *
  // 3 = 96. A width of 0 tells sal_Print there is nothing to print.
  job.lineWidth = def.nflut >= 1 && l.width > 0 ? (l.width + 2) * def.nflut : 0;
  if (!def.oper[1].empty() && def.oper[1][0] == '8') job.lpi = 8;
  return job;
}

// Runs one list from its definition: access check, definition, choice of kind, filter, row order,
// printing. Kind P is handed on before any work area is touched; the others run inside body, so
// that the same code serves with and without the log. A refused access answers true, a missing
// definition or table false.
Value sal_Print(Runtime& rt, const std::string& number, ListAs as) {
  Runtime::Frame frame(rt, "SAL_PRINT");
  rt.declarePrivate("X_OPER", Value::chr("P"));
  if (!x_AccesTest(rt, "P")) return Value::logical(true);
  std::optional<Definition> def = readDefinition(rt, "5", two(number));
  if (!def) {
    showCoreMessage(rt, kMissingDefinition);
    return Value::logical(false);
  }
  // Extracts replaces whatever kind is defined, while Columns keeps a summary list as it is and
  // turns the other kinds into L.
  if (as == ListAs::Extracts) def->listKind = "E";
  if (as == ListAs::Columns && def->listKind != "C") def->listKind = "L";
  if (def->listKind == "P") return sal_PrintP(rt, def->number);
  ui::Toolkit* tk = ui::uiOf(rt);
  table::WorkAreas& areas = coreState(rt).areas;
  // Created before the select below, so that it holds the area the caller was in.
  entity::AreaScope caller(rt, areas.current());
  areas.select(static_cast<int>(rt.getVar("X_FIL").num()));
  table::Table* t = currentFileTable(rt);
  if (!tk || !t) return Value::logical(false);
  output::ListTableScope scope(rt, browseWindow(rt), true);
  if (const FormulaRef own = overColumns(rt, def->filt)) {
    // The filter already on the table stays in force and is asked first, so the list's own formula
    // is not run on records it hides. A result that is not logical hides the record.
    const std::function<bool()> base = t->filter();
    t->setFilter(
        [base, own, &rt] {
          if (base && !base()) return false;
          const Value v = own->run(rt);
          return v.isLogical() && v.logical();
        },
        "(" + t->filterText() + ").AND.(" + def->filt + ")");
  }
  auto body = [&] {
    // A spreadsheet of the list's fields.
    if (def->listKind == "X") return sal_PrintX(rt, def->number);
    // The rows are gathered after the filter is set and are shared with the closures that walk
    // them.
    std::shared_ptr<ListRows> rows = listRows(rt, *t, *def);
    if (def->listKind == "D") return sal_PrintD(rt, *def, *t, rows->recnos);
    if (def->listKind == "E") {
      output::PrintJob job = extractJob(rt, *def);
      if (job.lineWidth <= 0) return true;
      output::OutputHost host = output::hostFromRuntime(rt);
      (void)output::runList(*tk, host, job, [&](output::Printer& p, output::PrintJob& j) {
        return printExtracts(rt, p, j, *def, *t, rows->recnos);
      });
      return true;
    }
    output::PrintJob job = output::newPrint(salListSpec(rt, *def, *t, rows));
    if (job.columns.empty()) return true;
    job.atEnd = [rows] { return rows->at >= rows->recnos.size(); };
    if (def->listKind == "C") job.summary = true;
    if (!def->oper[1].empty() && def->oper[1][0] == '8') job.lpi = 8;
    output::applySelection(job, scope.selection());
    output::OutputHost host = output::hostFromRuntime(rt);
    (void)output::runList(*tk, host, job);
    return true;
  };
  OpLog& log = runLog(rt);
  // With the log on, the list runs as a logged operation that carries the definition's name.
  if (log.vpState()) {
    OpContext ctx = logContext(rt);
    ctx.text = def->name;
    (void)loggedChange(log, ctx, body);
  } else {
    (void)body();
  }
  // What body answers is dropped: once the list has been started the result is true.
  return Value::logical(true);
}

// Hands the list over to a general command, whose name is built from the file code and the list
// number.
Value sal_PrintP(Runtime& rt, const std::string& number) {
  // A private is declared just when no NRLIST is visible; an existing one is overwritten by the
  // next line.
  if (!rt.hasVar("NRLIST")) rt.declarePrivate("NRLIST", Value::chr(number));
  rt.setVar("NRLIST", Value::chr(number));
  // Code C3 with number 05 gives C3L05. A shorter name is padded to 5 and its blanks become
  // underscores, so C3L5 would be C3L5_.
  std::string cmd = padRight(currentCode(rt) + "L" + number, 5);
  std::replace(cmd.begin(), cmd.end(), ' ', '_');
  // Both the gcmd file and the GCMD_EXEC function must be present, since the call below has no
  // other fallback.
  if (slotOf(rt, "gcmd") <= 0 || !rt.registry().find("GCMD_EXEC")) {
    showCoreMessage(rt, "Comenzi generale nedefinite !");
    return Value::logical(false);
  }
  std::vector<Value> args{Value::chr(cmd), Value::chr("")};
  return rt.callFunction("GCMD_EXEC", args);
}

}  // namespace qv::definable
