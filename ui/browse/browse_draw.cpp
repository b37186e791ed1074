// Drawing browse windows: a record's row text, one row, every row (the
// screen filled around the current record), the filter line, and the
// drawing functions formulas call (hfHilite ... hfSameCol).
//
// Layer: ui. See browse_state.h.
#include <algorithm>

#include "ui/browse/browse_state.h"
#include "ui/toolkit/palette.h"

namespace qv::ui {
namespace browse_detail {

std::string rowText(BrowseState& s) {
  std::string line(static_cast<std::size_t>(std::max(s.lastCol - s.clientCol + 1, 0)), ' ');
  bool del = s.t->deleted();
  for (auto& c : s.cols) {
    if (!onScreen(c)) continue;
    // The mark column before every column but the first shown.
    if (c.offset > 0 && c.offset - 1 < static_cast<int>(line.size()))
      line[static_cast<std::size_t>(c.offset - 1)] = del ? '*' : ' ';
    const Value value = c.data ? c.data() : Value();
    std::string v = columnText(value, c.picture, c.heading.size());
    if (value.isNum()) {
      // A figure shows whole or not at all: cut at the frame it is left
      // out; wider than its column it loses its leading blanks, and is
      // starred when its digits still do not fit.
      if (cutAtEdge(s, c)) continue;
      const std::size_t width = c.heading.size();
      if (v.size() > width) {
        const std::size_t lead = std::min(v.find_first_not_of(' '), v.size());
        v = v.size() - lead <= width ? v.substr(v.size() - width) : std::string(width, '*');
      }
    }
    v.resize(c.heading.size(), ' ');
    for (std::size_t i = 0;
         i < v.size() && c.offset + static_cast<int>(i) < static_cast<int>(line.size()); ++i)
      line[static_cast<std::size_t>(c.offset) + i] = v[i];
  }
  return line;
}

void putLine(Toolkit& tk, BrowseState& s, int row, std::optional<bool> lit) {
  if (row < 1 || row > s.visible) return;
  auto& t = tk.term();
  int screen = s.dataTop + row - 1;
  bool hl = lit.value_or(row == s.hl);
  if (row <= static_cast<int>(s.texts.size()))
    t.sayAttr(screen, s.clientCol, s.texts[static_cast<std::size_t>(row - 1)],
              tk.attrOf(hl ? kSelected : kNormal));
  else
    t.sayAttr(screen, s.clientCol,
              std::string(static_cast<std::size_t>(s.lastCol - s.clientCol + 1), ' '),
              tk.attrOf(kNormal));
}

void refrAll(Toolkit& tk, BrowseState& s) {
  WaitNote note(s);  // "Asteptati !" while a sparse filter is searched
  Walker wk{s, &note};
  s.rows.clear();
  s.texts.clear();
  auto& t = tk.term();
  t.beginUpdate();
  struct EndUpdate {
    term::Terminal& t;
    ~EndUpdate() { t.endUpdate(); }
  } end{t};
  if (s.cur) {
    wk.go(s.cur);
    if (!wk.passes()) {
      s.cur = wk.first();
      s.hl = 1;
    }
  } else {
    // An empty view drawn again: the table may have rows by now (a run
    // that filled it from a command of the screen).
    s.cur = wk.first();
    s.hl = s.cur ? 1 : 0;
  }
  if (s.cur) {
    // The highlighted row stays where it was, within the rows the window
    // has now (a smaller window after a resize or a pick list).
    int back = 0;
    while (back < std::min(s.hl, s.visible) - 1 && wk.skipPass(-1)) ++back;
    do {
      s.rows.push_back(s.t->recNo());
      s.texts.push_back(rowText(s));
    } while (static_cast<int>(s.rows.size()) < s.visible && wk.skipPass(1));
    if (s.fillUp && static_cast<int>(s.rows.size()) < s.visible) {
      // A record near the end (one just added): the window is filled from
      // above rather than left with a few rows at its top.
      wk.go(s.rows.front());
      while (static_cast<int>(s.rows.size()) < s.visible && wk.skipPass(-1)) {
        s.rows.insert(s.rows.begin(), s.t->recNo());
        s.texts.insert(s.texts.begin(), rowText(s));
        ++back;
      }
    }
    s.fillUp = false;
    s.hl = back + 1;
    if (s.keepRow) s.hl = std::min(s.keepRow, static_cast<int>(s.rows.size()));
    s.keepRow = 0;
    s.cur = s.rows[static_cast<std::size_t>(s.hl - 1)];
    wk.go(s.cur);
  } else {
    s.hl = 0;
  }
  for (int r = 1; r <= s.visible; ++r) putLine(tk, s, r);
  s.dirty = false;
}

void refrFilter(Toolkit& tk, Window& w, BrowseState& s) {
  if (!s.filters) return;
  auto& t = tk.term();
  int row = w.bottom - 1, sep = w.bottom - 2;
  for (std::size_t i = 0; i < s.cols.size(); ++i) {
    auto& c = s.cols[i];
    if (!onScreen(c)) continue;
    std::string f = c.filter;
    f.resize(c.heading.size(), ' ');
    int at = s.clientCol + c.offset;
    t.sayAttr(row, at, clipped(f, at, s.lastCol), tk.attrOf(c.has('L') ? kLocked : kBright));
    std::string line(c.heading.size(), '\xC4');
    if (static_cast<int>(i) + 1 == s.idx) line[0] = tk.boxSD() ? '\xFB' : '\x1E';
    t.sayAttr(sep, at, clipped(line, at, s.lastCol), tk.attrOf(kBorder));
  }
  if (FColumn* a = activeColumn(s); a && onScreen(*a))
    t.setPos(row, std::min(s.lastCol,
                           s.clientCol + a->offset +
                               static_cast<int>(std::min(a->filter.size(), a->heading.size()))));
}

void hilite(Toolkit& tk, BrowseState& s, int oldRow) {
  putLine(tk, s, oldRow);
  putLine(tk, s, s.hl);
}

}  // namespace browse_detail

using namespace browse_detail;

// ---- Drawing ---------------------------------------------------------------------------

void hfHilite(Toolkit& tk, Window& w, bool on) {
  withState(w, [&](BrowseState& s) { putLine(tk, s, s.hl, on); });
}

void hfPutLine(Toolkit& tk, Window& w, int row) {
  withState(w, [&](BrowseState& s) {
    if (row < 1 || row > s.visible) return;
    // The row shows the table's current record.
    if (!s.t->eof()) {
      std::size_t i = static_cast<std::size_t>(row - 1);
      if (s.rows.size() < i + 1) {
        s.rows.resize(i + 1, 0);
        s.texts.resize(i + 1,
                       std::string(static_cast<std::size_t>(s.lastCol - s.clientCol + 1), ' '));
      }
      s.rows[i] = s.t->recNo();
      s.texts[i] = rowText(s);
    }
    putLine(tk, s, row);
  });
}

std::vector<ShownColumn> shownColumns(Window& w) {
  std::vector<ShownColumn> out;
  auto s = stateOf(&w);
  if (!s || !s->t) return out;
  for (const FColumn& c : s->cols)
    if (onScreen(c))
      out.push_back(
          {c.heading, s->clientCol + c.offset, static_cast<int>(c.heading.size()), false, {}});
  const std::uint32_t here = s->t->recNo();
  for (std::uint32_t r : s->rows) {
    s->t->goTo(r);
    std::size_t k = 0;
    for (const FColumn& c : s->cols) {
      if (!onScreen(c)) continue;
      const Value v = c.data ? c.data() : Value();
      out[k].number = out[k].number || v.isNum();
      out[k++].texts.push_back(columnText(v, c.picture, c.heading.size()));
    }
  }
  s->t->goTo(here);
  return out;
}

void hfRefrFilt(Toolkit& tk, Window& w) {
  withState(w, [&](BrowseState& s) { refrFilter(tk, w, s); });
}

void hfNextCol(Toolkit& tk, Window& w, int delta) {
  queued(tk, w, [&](BrowseState& s) {
    nextColumn(s, delta < 0 ? -1 : 1);
    if (chooseIndex(s)) queueJump(s, -1);
    refrFilter(tk, w, s);
  });
}

void hfSameCol(Toolkit& tk, Window& w) {
  queued(tk, w, [&](BrowseState& s) {
    if (FColumn* a = activeColumn(s); a && !usable(*a)) nextColumn(s, 1);
    if (chooseIndex(s)) queueJump(s, -1);
    refrFilter(tk, w, s);
  });
}

}  // namespace qv::ui
