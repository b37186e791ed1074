// The pieces of the business lists. See list_kit.h.
//
// Layer: entity.
#include "entity/list_kit.h"

#include <algorithm>
#include <memory>

#include "core/access.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "entity/record/run_tables.h"
#include "output/listdriver.h"
#include "output/listdriver_browse.h"
#include "platform/value/text.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::entity {

using output::Column;
using output::ValueFn;

// ---- The frame ---------------------------------------------------------------

bool listOverBrowse(Runtime& rt, const char* name, const std::string& alias,
                    const std::function<bool(BrowseList&)>& body) {
  Runtime::Frame frame(rt, name);
  rt.declarePrivate("X_OPER", Value::chr("P"));
  ui::Toolkit* tk = ui::uiOf(rt);
  auto& areas = coreState(rt).areas;
  const int at = areas.areaOf(alias);
  // All refusals come before another area is selected, so there is nothing to give back yet. Area
  // 0 means the alias is not open.
  if (!tk || !at || !x_AccesTest(rt, "P")) return false;
  ui::WindowRef browse = ui::windowOf(rt.getVar("X_WFILE"));
  const int caller = areas.current();
  areas.select(at);
  bool printed = false;
  {
    // The scope ends with this block, while the listed table's area is still the current one.
    // Selecting the caller's area inside the block would change the area under its restoring step.
    output::ListTableScope rows(rt, browse.get(), true);
    table::Table* t = areas.table(at);
    if (t) {
      std::string filter = browse ? output::selectionDescription(*browse) : "";
      // The destination holds the runtime by reference and the toolkit by pointer, so a body may
      // call it during the run but must not keep it for later.
      BrowseList c{rt, *t, filter, [&rt, tk](output::PrintJob& job) {
                     output::OutputHost host = output::hostFromRuntime(rt);
                     return output::runList(*tk, host, job).printed;
                   }};
      printed = body(c);
    }
  }
  areas.select(caller);
  return printed;
}

// ---- Columns, titles, footers ---------------------------------------------------

Column listColumn(std::vector<std::string> caption, std::vector<ValueFn> values,
                  const std::string& picture, std::size_t width) {
  // The width only grows: the largest of the width asked for, the picture and the caption lines.
  // Caption "Valoare" over picture "999.99" gives 7, so the caption becomes "Valoare " and the
  // picture " 999.99", whose last digit stands under the last letter.
  width = std::max(width, picture.size());
  for (const std::string& c : caption) width = std::max(width, c.size());
  for (std::string& c : caption)
    c = picture.empty() ? padRight(c, width + 1) : padLeft(c, width) + " ";
  std::vector<std::optional<std::string>> pictures;
  // One picture entry goes with each value. Text values get an empty optional instead of a
  // picture.
  if (!picture.empty())
    for (std::size_t i = 0; i < values.size(); ++i)
      pictures.push_back(std::string(width - picture.size(), ' ') + picture);
  else
    for (std::size_t i = 0; i < values.size(); ++i) pictures.push_back(std::nullopt);
  return output::newColumnLines(std::move(caption), std::move(values), std::move(pictures));
}

Value listDate(Date d) {
  // The eight blanks are as wide as a printed date, so an empty date keeps the columns after it in
  // place.
  return Value::chr(d.empty() ? std::string(8, ' ') : h_Dtoc(d, "zz/ll/aa"));
}

std::vector<std::string> headingLines(const std::string& heading) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    // Only a slash with a blank on both sides splits: "Numar / factura" gives two lines, "U/M"
    // stays one. An empty heading gives one empty line, so the result has at least one entry.
    const std::size_t at = heading.find(" / ", from);
    out.push_back(heading.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + 3;
  }
}

void evenHeadings(std::vector<Column>& columns) {
  std::size_t lines = 0;
  for (const Column& c : columns) lines = std::max(lines, c.caption.size());
  // The blank lines copy the width of the column's first caption line, so each column must come
  // with at least one line.
  for (Column& c : columns)
    while (c.caption.size() < lines)
      c.caption.insert(c.caption.begin(), std::string(c.caption.front().size(), ' '));
}

std::string centred(const std::string& s, std::size_t width) {
  if (s.size() >= width) return s.substr(0, width);
  // An odd blank goes to the right: "abc" in 8 gets 2 blanks before and 3 after.
  const std::size_t left = (width - s.size()) / 2;
  return std::string(left, ' ') + s + std::string(width - s.size() - left, ' ');
}

void spanCaption(std::vector<Column>& columns, std::size_t first, std::size_t last,
                 std::size_t line, const std::string& text) {
  // Columns without this caption line are skipped here and again when the text is cut up, so both
  // passes agree on the total width.
  std::size_t span = 0;
  for (std::size_t i = first; i <= last && i < columns.size(); ++i)
    if (line < columns[i].caption.size()) span += columns[i].caption[line].size();
  // Without this return, span - 1 would wrap round to a huge width.
  if (span == 0) return;
  // The last position stays blank to part the span from the next column. "Total" over widths 6 and
  // 5 is centred in 10, and the columns receive "  Tota" and "l    ".
  const std::string all = centred(text, span - 1) + " ";
  std::size_t at = 0;
  for (std::size_t i = first; i <= last && i < columns.size(); ++i) {
    if (line >= columns[i].caption.size()) continue;
    const std::size_t w = columns[i].caption[line].size();
    columns[i].caption[line] = all.substr(at, w);
    at += w;
  }
}

// The widest caption line counts as the column's width. An index past the last column gives the
// width of the whole list.
std::size_t columnEnd(const std::vector<Column>& columns, std::size_t index) {
  std::size_t end = 0;
  for (std::size_t i = 0; i <= index && i < columns.size(); ++i) {
    std::size_t w = 0;
    for (const std::string& s : columns[i].caption) w = std::max(w, s.size());
    end += w;
  }
  return end;
}

std::string signatureLine(Runtime& rt, const std::string& layout, int width, int line) {
  // The product and version of the signature: the running application's.
  const Value idnt = rt.getVar("H_APPLIDNT");
  std::string product, version;
  // Items count from 0, so the product is the second and the version the third. With a shorter
  // array or another type both stay empty.
  if (idnt.isArray() && idnt.arrayRef()->items.size() >= 3) {
    product = idnt.arrayRef()->items[1].str();
    version = idnt.arrayRef()->items[2].str();
  }
  return rtrimBlanks(x_Semnatura(rt, layout, width, line, product, version));
}

std::vector<output::TextFn> listTitles(Runtime& rt, std::vector<std::string> lines,
                                       const std::string& filter,
                                       std::shared_ptr<const int> width) {
  std::vector<output::TextFn> titles;
  for (std::string& l : lines) titles.push_back([l] { return std::optional<std::string>(l); });
  if (!filter.empty()) titles.push_back([filter] { return std::optional<std::string>(filter); });
  Runtime* r = &rt;
  // The width is read through the shared pointer when the title is printed, not here, so the
  // caller can set it after building the titles. The runtime must outlive them.
  titles.push_back([r, width]() -> std::optional<std::string> {
    std::string s = signatureLine(*r, "I", *width, 0);
    if (s.empty()) return std::nullopt;
    return s;
  });
  return titles;
}

std::vector<output::FooterFn> closingFooters(Runtime& rt, std::string label, int extra,
                                             std::shared_ptr<const int> width) {
  std::vector<output::FooterFn> f;
  f.push_back([label](const Value&) { return std::optional<std::string>(label); });
  for (int i = 0; i < extra; ++i)
    f.push_back([](const Value&) { return std::optional<std::string>(""); });
  Runtime* r = &rt;
  // A blank line parts the signature from what precedes it. The result has extra + 4 footers, so 6
  // when extra is 2.
  f.push_back([](const Value&) { return std::optional<std::string>(""); });
  for (int line : {1, 2})
    f.push_back([r, width, line](const Value&) {
      return std::optional<std::string>(signatureLine(*r, "IV", *width, line));
    });
  return f;
}

PartnerInfo partnerOf(Runtime& rt, const std::string& typedCode) {
  PartnerInfo p;
  if (trimBlanks(typedCode.size() > 1 ? typedCode.substr(1) : "").empty()) return p;
  std::vector<Value> args{Value::chr(typedCode)};
  // VF_PART gets twelve arguments, the code and eleven texts passed by reference. The results are
  // read back from positions 1, 5 and 11, so the count and order must stay as they are.
  for (int i = 1; i < 12; ++i) args.push_back(Value::chr(""));
  std::optional<Value> r = rundata::callWithRefs(rt, "VF_PART", args);
  if (!r || !r->isLogical() || !r->logical()) return p;
  p.found = true;
  p.name = args[1].isText() ? trimBlanks(args[1].str()) : "";
  p.locality = args[5].isText() ? trimBlanks(args[5].str()) : "";
  p.fiscal = args[11].isText() ? trimBlanks(args[11].str()) : "";
  return p;
}

}  // namespace qv::entity
