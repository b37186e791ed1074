// The browse's frame and lines: the box with a tee wherever a line inside
// meets it (the heading separator, the filter separator, the title's line),
// and the junctions where the bars between columns meet those lines: a top
// tee on the frame (no title) or on the title's line, a bar in the heading
// row, a bottom tee on the heading separator; with filters a top tee on the
// filter separator, a bar in the filter row and a bottom tee on the bottom
// frame.
//
// Layer: ui. See browse_state.h. The border tees are drawn by the frame hook
// (so the frame redrawn at each activation keeps them), the lines inside by
// the post-draw hook. Nothing is drawn right of the frame's right column.
#include <algorithm>

#include "ui/browse/browse_state.h"
#include "ui/toolkit/frames.h"
#include "ui/toolkit/palette.h"

namespace qv::ui::browse_detail {
namespace {

constexpr char kTopTee = '\xC2', kBottomTee = '\xC1', kVBar = '\xB3';

int clientLeft(const Window& w) {
  return w.framed() ? w.left + 1 : w.left;
}
int clientRight(const Window& w) {
  return w.framed() ? w.right - 1 : w.right;
}
int headingRow(const Window& w) {
  return (w.framed() ? w.top + 1 : w.top) + (w.title ? (w.framed() ? 2 : 1) : 0);
}

}  // namespace

std::vector<int> columnBars(const BrowseState& s, const Window& w) {
  std::vector<int> out;
  for (const auto& c : s.cols) {
    if (!onScreen(c) || c.offset == 0) continue;  // no bar before the first shown
    int x = clientLeft(w) + c.offset - 1;
    if (x <= clientRight(w)) out.push_back(x);
  }
  return out;
}

void drawBorderTees(Toolkit& tk, Window& w, const BrowseState& s, std::string_view tees) {
  if (!w.framed() || tees.size() < 4) return;
  auto& t = tk.term();
  term::Attr a = t.attr();
  auto put = [&](int row, int col, char ch) { t.sayAttr(row, col, std::string(1, ch), a); };
  int sep = headingRow(w) + 1;
  put(sep, w.left, tees[3]);
  put(sep, w.right, tees[1]);
  if (s.filters) {
    put(w.bottom - 2, w.left, tees[3]);
    put(w.bottom - 2, w.right, tees[1]);
  }
  for (int x : columnBars(s, w)) {
    if (!w.title) put(w.top, x, tees[0]);
    if (s.filters) put(w.bottom, x, tees[2]);
  }
}

void drawInnerLines(Toolkit& tk, Window& w, const BrowseState& s) {
  auto& t = tk.term();
  term::Attr border = tk.attrOf(kBorder);
  int from = clientLeft(w), width = clientRight(w) - from + 1;
  if (width <= 0) return;
  std::vector<int> bars = columnBars(s, w);
  auto line = [&](char junction) {
    std::string l(static_cast<std::size_t>(width), frames::kHorizontal);
    for (int x : bars) l[static_cast<std::size_t>(x - from)] = junction;
    return l;
  };
  int head = headingRow(w);
  t.sayAttr(head + 1, from, line(kBottomTee), border);
  for (int x : bars) {
    t.sayAttr(head, x, std::string(1, kVBar), border);
    if (w.title && w.framed()) t.sayAttr(head - 1, x, std::string(1, kTopTee), border);
    if (s.filters) t.sayAttr(w.bottom - 1, x, std::string(1, kVBar), border);
  }
  if (s.filters) t.sayAttr(w.bottom - 2, from, line(kTopTee), border);
}

std::string clipped(const std::string& text, int col, int lastCol) {
  int room = lastCol - col + 1;
  if (room <= 0) return {};
  return text.substr(0, std::min(text.size(), static_cast<std::size_t>(room)));
}

}  // namespace qv::ui::browse_detail
