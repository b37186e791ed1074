// Extracts of a definable file (see extract_list.h).
#include "definable/extract_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/company.h"
#include "core/dates.h"
#include "definable/descriptors.h"
#include "definable/fill.h"
#include "definable/list_columns.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// The side is a string because it is joined to others, while the horizontal is a char repeated by
// rule() to fill the width.
constexpr char kV[] = "\xB3";
constexpr char kH = '\xC4';
constexpr int kLabel = 20;
// A page length from this value up, or of zero or less, is treated as endless paper; the same
// number is then given as the blocks per page.
constexpr int kContinuous = 9999;

char typeOf(const Value& d) {
  const std::string t = dtext(d, dType);
  // A descriptor without a type gives a blank, which matches none of the type tests and so is
  // handled as text.
  return t.empty() ? ' ' : t[0];
}

// Cuts or pads to exactly `width` bytes: "abc" at 5 gains two blanks, "abcdef" at 4 becomes
// "abcd". A width of zero or less gives an empty string.
std::string fit(const std::string& s, int width) {
  if (width <= 0) return "";
  std::string out = s.substr(0, static_cast<std::size_t>(width));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

std::string rule(const char* left, int width, const char* right) {
  // The two corners count in the width: 10 gives eight fill characters between them.
  return left + std::string(static_cast<std::size_t>(std::max(0, width - 2)), kH) + right;
}

// "label: value" of a field of a group, `width` wide.
std::string item(const ExtractGroup& g, table::Table& t, const Value& d, int width) {
  // The label's 20 characters and the ": " make the 22 that the width sums add to a group's value
  // width.
  return fit(fit(trimBlanks(dtext(d, dFormLabel)), kLabel) + ": " + g.value(t, d), width);
}

int groupWidth(const ExtractGroup& g, int frame) {
  // A group without fields has width 0, not just its frame; extractLayout() tells by this whether
  // the group exists.
  return g.fields.empty() ? 0 : frame + g.valueWidth();
}

}  // namespace

int ExtractGroup::valueWidth() const {
  // `decimals` starts at -1, and the point is counted only when there are decimals: 6 whole places
  // and 2 decimals take 9, 6 and none take 6.
  const int numbers = intWidth + (decimals > 0 ? decimals + 1 : 0);
  return std::max(textWidth, numbers);
}

std::string ExtractGroup::value(table::Table& t, const Value& d) const {
  const int pos = dnum(d, dColumn);
  const Value v = t.get(pos);
  const char type = typeOf(d);
  if (type == 'N') {
    const int dec = dnum(d, dDec);
    char buf[64];
    // Rounded to the field's own decimals, not the group's; the padding below is what lines it up
    // with the others.
    std::snprintf(buf, sizeof buf, "%.*f", dec, v.num());
    std::string s = buf;
    const std::size_t dot = s.find('.');
    std::string whole = dot == std::string::npos ? s : s.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : s.substr(dot);
    // The whole part is padded on the left and the fraction on the right, which puts every point
    // in one column. With 6 whole places and 2 decimals, 12.5 at one decimal becomes four blanks,
    // "12.5" and a blank; a 7 without decimals becomes five blanks, "7" and three blanks.
    whole =
        std::string(
            static_cast<std::size_t>(std::max(0, intWidth - static_cast<int>(whole.size()))), ' ') +
        whole;
    if (decimals > 0) frac = fit(frac, decimals + 1);
    return fit(whole + frac, valueWidth());
  }
  if (type == 'D') return fit(h_Dtoc(v.date(), "zz/ll/aaaa"), valueWidth());
  // A value that is not text prints as blanks here, so the line still has its full width.
  return fit(v.isText() ? rtrimBlanks(v.str()) : "", valueWidth());
}

ExtractLayout extractLayout(Runtime& rt, int n) {
  ExtractLayout l;
  const std::vector<Value>* all = descriptors(rt);
  // Without descriptors the width stays 0, which the callers read as nothing to print.
  if (!all) return l;
  for (const Value& d : *all) {
    if (!dslot(d, dOpen).logical() || dnum(d, dColumn) <= 0 || typeOf(d) == 'M') continue;
    const std::string marks = dtext(d, dListMarks);
    // Lists count from 1 and each has one character in the marks: with "X 12", list 1 reads X,
    // list 2 a blank, list 3 the 1 and list 4 the 2. A number outside the text reads as a blank
    // and leaves the field out.
    const char mark = n >= 1 && n <= static_cast<int>(marks.size())
                          ? marks[static_cast<std::size_t>(n - 1)]
                          : ' ';
    ExtractGroup* g = mark == 'X' ? &l.x : mark == '1' ? &l.left : mark == '2' ? &l.right : nullptr;
    if (!g) continue;
    g->fields.push_back(d);
    if (typeOf(d) == 'N') {
      const int dec = dnum(d, dDec);
      // A numeric width includes the point and the decimals, so width 9 with 2 decimals leaves 6
      // whole places. The two maxima may come from different fields, making the group wider than
      // each of them.
      g->intWidth = std::max(g->intWidth, dnum(d, dWidth) - (dec > 0 ? dec + 1 : 0));
      g->decimals = std::max(g->decimals, dec);
    } else {
      // A date takes 10 places whatever its description says, the length of the pattern used in
      // value().
      g->textWidth = std::max(g->textWidth, typeOf(d) == 'D' ? 10 : dnum(d, dWidth));
    }
  }
  // 26 is the 22 of label and colon plus 4 for the frame. The paired groups take 22 each because
  // their frame is added once, in the next sum.
  const int wx = groupWidth(l.x, 26);
  const int w1 = groupWidth(l.left, 22), w2 = groupWidth(l.right, 22);
  const int filled = (w1 > 0) + (w2 > 0);
  // Two groups of 32 and 30 give 32 + 30 + 4 + 2 = 68, that is the frame and two blanks between
  // them; a single group of 32 gives 32 + 2 + 2 = 36, the frame alone.
  const int w12 = w1 + w2 + 2 * filled + (filled ? 2 : 0);
  l.width = std::max(wx, w12);
  return l;
}

std::vector<std::string> extractBlock(const ExtractLayout& l, table::Table& t,
                                      const std::string& company, const std::string& period) {
  std::vector<std::string> out;
  const int w = l.width;
  // The side and one blank at each end take 4. Callers turn back on a width of 0 first, which
  // would make this negative.
  const int inner = w - 4;
  auto framed = [&](const std::string& s) {
    return kV + std::string(" ") + fit(s, inner) + " " + kV;
  };
  out.push_back(rule("\xDA", w, "\xBF"));
  const int spaces = inner - static_cast<int>(company.size()) - static_cast<int>(period.size());
  // The names share a line only if at least one blank is left between them; otherwise the block
  // grows by a line. This depends on the names and not on the record, so the blocks of one run are
  // equally high.
  if (spaces >= 1) {
    out.push_back(framed(company + std::string(static_cast<std::size_t>(spaces), ' ') + period));
  } else {
    out.push_back(framed(company));
    // Cut to the inner width first, so the subtraction below, which is unsigned, cannot go under
    // zero.
    const std::string p = fit(period, inner);
    const std::string right = rtrimBlanks(p);
    out.push_back(framed(std::string(static_cast<std::size_t>(inner) - right.size(), ' ') + right));
  }
  for (const Value& d : l.x.fields) out.push_back(framed(item(l.x, t, d, inner)));
  if (!l.left.fields.empty() || !l.right.fields.empty()) {
    out.push_back(rule("\xC3", w, "\xB4"));
    const int w1 = groupWidth(l.left, 22), w2 = groupWidth(l.right, 22);
    const std::size_t lines = std::max(l.left.fields.size(), l.right.fields.size());
    for (std::size_t i = 0; i < lines; ++i) {
      const std::string a =
          i < l.left.fields.size() ? item(l.left, t, l.left.fields[i], w1) : fit("", w1);
      const std::string b =
          i < l.right.fields.size() ? item(l.right, t, l.right.fields[i], w2) : fit("", w2);
      // When the X lines make the block wider than the pair needs, the surplus goes here and the
      // right group stays against the right side.
      const int gap = std::max(0, inner - w1 - w2);
      out.push_back(framed(a + std::string(static_cast<std::size_t>(gap), ' ') + b));
    }
  }
  out.push_back(rule("\xC0", w, "\xD9"));
  return out;
}

Spacing blockSpacing(int pageWidth, int pageLength, int blockWidth, int blockHeight) {
  Spacing s;
  // A page 132 wide with blocks of 40 takes 132 / 42 = 3 across. That leaves 12: the gap is 12 / 8
  // = 1 and the margin (12 - 6) / 2 = 3. A page narrower than a block still gets one.
  s.across = std::max(1, pageWidth / (blockWidth + 2));
  const int left = std::max(0, pageWidth - s.across * blockWidth);
  s.gap = std::max(1, left / (2 * s.across + 2));
  s.margin = std::max(0, (left - 2 * s.across * s.gap) / 2);
  if (pageLength >= kContinuous || pageLength <= 0) {
    s.down = kContinuous;
    s.top = 1;
    s.vgap = 1;
    return s;
  }
  s.down = std::max(1, pageLength / (blockHeight + 2));
  // A single block per page starts on the first line, with no top margin.
  if (s.down == 1) {
    s.top = 0;
    s.vgap = 1;
    return s;
  }
  // With 66 lines and blocks of 10, 66 / 12 = 5 go down; the 16 lines left over 12 shares give a
  // unit of 1, so the top margin is 1 and the space between rows 2.
  const int unit = std::max(0, pageLength - s.down * blockHeight) / (2 * s.down + 2);
  s.top = unit;
  s.vgap = std::max(1, 2 * unit);
  return s;
}

std::vector<std::vector<std::uint32_t>> extractRows(Runtime& rt, table::Table& t,
                                                    const Definition& def,
                                                    const std::vector<std::uint32_t>& recnos,
                                                    int across) {
  std::vector<FormulaRef> breaks;
  for (std::size_t g = 0; g < 2; ++g)
    if (def.breaks[g] && !def.groups[g].empty())
      if (FormulaRef f = rt.compile(sal_IFld(rt, def.groups[g]))) breaks.push_back(f);
  // Reads the current record, so it must be called after the move to that record.
  auto keyOf = [&] {
    std::string k;
    for (const FormulaRef& f : breaks) {
      const Value v = f->run(rt);
      // The separator keeps values apart: "AB" with "C" and "A" with "BC" give different keys.
      k += (v.isText() ? v.str() : std::string()) + '\x01';
    }
    return k;
  };
  std::vector<std::vector<std::uint32_t>> rows;
  std::string rowKey;
  for (std::uint32_t r : recnos) {
    (void)t.goTo(r);
    const std::string k = keyOf();
    // Only neighbouring records are compared, so the given order is kept: with 3 across, the keys
    // A A A A B make rows of 3, 1 and 1.
    if (rows.empty() || static_cast<int>(rows.back().size()) >= across || k != rowKey) {
      rows.emplace_back();
      rowKey = k;
    }
    rows.back().push_back(r);
  }
  return rows;
}

bool printExtracts(Runtime& rt, output::Printer& p, output::PrintJob& job, const Definition& def,
                   table::Table& t, const std::vector<std::uint32_t>& recnos) {
  const ExtractLayout l = extractLayout(rt, std::atoi(def.number.c_str()));
  // Nothing to print counts as success, so only work that exists reaches the printer.
  if (def.nflut < 1 || l.width <= 0 || recnos.empty()) return true;
  const std::string company = trimBlanks(x_SocData(rt));
  const Value pv = rt.hasVar("NUMEPERIOADA") ? rt.getVar("NUMEPERIOADA") : Value();
  const std::string period = pv.isText() ? trimBlanks(pv.str()) : "";
  (void)t.goTo(recnos.front());
  // Measured on the first record and used for all, since the number of lines comes from the layout
  // and the two names alone.
  const int height = static_cast<int>(extractBlock(l, t, company, period).size());
  // Without a line width the page is taken just wide enough for the blocks asked for, with a blank
  // on both sides of each: 3 blocks of 40 give 126.
  const int pageWidth = job.lineWidth > 0 ? job.lineWidth : (l.width + 2) * def.nflut;
  const Spacing s = blockSpacing(pageWidth, job.pageLength, l.width, height);
  const int across = std::min(def.nflut, s.across);
  bool first = true;
  for (const std::vector<std::uint32_t>& row : extractRows(rt, t, def, recnos, across)) {
    std::vector<std::vector<std::string>> blocks;
    for (std::uint32_t r : row) {
      (void)t.goTo(r);
      blocks.push_back(extractBlock(l, t, company, period));
    }
    int base = 0;
    // `first` is tested before the call, so the opening row starts its page through the inner call
    // alone; later rows ask for room for the space above them and the whole block, which keeps a
    // block from being split.
    if (first || p.newPage(job, s.vgap + height, false, "")) {
      if (first) (void)p.newPage(job, 0, false, "");
      base = p.row() + s.top;
    } else {
      // The printer's row is the last line used: after row 12 with a space of 2 the next block
      // starts at 15.
      base = p.row() + 1 + s.vgap;
    }
    first = false;
    for (int line = 0; line < height; ++line) {
      std::string text(static_cast<std::size_t>(s.margin), ' ');
      for (const auto& b : blocks) {
        const std::string& piece = line < static_cast<int>(b.size())
                                       ? b[static_cast<std::size_t>(line)]
                                       : fit("", l.width);
        text += std::string(static_cast<std::size_t>(s.gap), ' ') + piece +
                std::string(static_cast<std::size_t>(s.gap), ' ');
      }
      p.devPos(base + line, output::Printer::pageOffset(job));
      p.devOut(rtrimBlanks(text));
    }
  }
  return true;
}

void registerExtractParts(Registry& reg) {
  reg.addCallable("SAL_EF_PRINTF", [](Runtime& rt, Args& a) {
    std::vector<Value> out;
    // The list number may come as a number or as text; another type gives 0, which selects no
    // field and so returns an empty array.
    const ExtractLayout l = extractLayout(rt, a[0].isNum()    ? static_cast<int>(a[0].num())
                                              : a[0].isText() ? std::atoi(a[0].str().c_str())
                                                              : 0);
    table::Table* t = currentFileTable(rt);
    if (!t || l.width <= 0 || t->eof()) return Value::array(std::move(out));
    const Value pv = rt.hasVar("NUMEPERIOADA") ? rt.getVar("NUMEPERIOADA") : Value();
    for (const std::string& line :
         extractBlock(l, *t, trimBlanks(x_SocData(rt)), pv.isText() ? trimBlanks(pv.str()) : ""))
      out.push_back(Value::chr(line));
    return Value::array(std::move(out));
  });
  reg.addCallable("DIST_INTR_FLUT", [](Runtime&, Args& a) {
    // An argument that is not a number counts as 0, and a page length of 0 means endless paper.
    auto n = [&a](int i) { return a[i].isNum() ? static_cast<int>(a[i].num()) : 0; };
    const Spacing s = blockSpacing(n(0), n(1), n(2), n(3));
    std::vector<Value> out;
    for (int v : {s.across, s.gap, s.margin, s.down, s.top, s.vgap}) out.push_back(Value::num(v));
    return Value::array(std::move(out));
  });
}

}  // namespace qv::definable
