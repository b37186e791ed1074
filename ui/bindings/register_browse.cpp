// The browse functions formulas and scripts call beyond building and running
// a browse: the stabiliser, filter-aware positioning, drawing, the column
// choice (HF_STABILIZE, HF_GOTOP, HF_GOBOTTOM, HF_SKIP, HF_BOF, HF_EOF,
// HF_FILTER, HF_HILITE, HF_DEHILITE, HF_PUTLINE, HF_REFRFILT, HF_NEXTCOL,
// HF_SAMECOL); the hot keys F4 and Shift-F4 (H_SUMCOL, H_CONTCOL); the filter
// help pages (H_HELP, H_HDOT, H_HCAR, H_HDATE, H_HNUM, H_HEQNE, H_HCODE,
// H_HNAME), the filter match H_FCAR with its leaf selection, and the pick
// lists that type their choice into the asking window (H_HLIST, H_HLOGIC).
//
// Layer: ui. The browse is the window object H_NEWFILEWINDOW made, or the
// active window when none is given; a window that is no browse beeps. After
// each call slot 13 of the window reads {alias, active column, highlight
// row (0: nothing to show), index order}, as after RUNFILEWINDOW.
#include <string>
#include <vector>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "ui/bindings/formula_args.h"
#include "ui/bindings/register_forms.h"
#include "ui/bindings/window_args.h"
#include "ui/browse/browse.h"
#include "ui/browse/filterhelp.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

using namespace args;

Value stabilizeFn(Runtime& rt, Args& a) {
  return onBrowse(rt, a, 0, "HF_STABILIZE", [&](Toolkit& tk, Window& w) {
    return Value::logical(hfStabilize(tk, w, truthy(a[1])));
  });
}

template <bool (*F)(Window&)>
Value positionFn(Runtime& rt, Args& a) {
  return onBrowse(rt, a, 0, "HF_", [](Toolkit&, Window& w) { return Value::logical(F(w)); });
}

Value skipFn(Runtime& rt, Args& a) {
  return onBrowse(rt, a, 1, "HF_SKIP", [&](Toolkit&, Window& w) {
    return Value::num(static_cast<double>(hfSkip(w, optInt(a[0]).value_or(1))));
  });
}

Value filterFn(Runtime& rt, Args& a) {
  return onBrowse(rt, a, 0, "HF_FILTER", [&](Toolkit& tk, Window& w) {
    return Value::logical(hfFilter(tk, w, truthy(a[1])));
  });
}

template <bool On>
Value hiliteFn(Runtime& rt, Args& a) {
  return onBrowse(rt, a, 0, "HF_HILITE", [](Toolkit& tk, Window& w) {
    hfHilite(tk, w, On);
    return Value();
  });
}

Value putLineFn(Runtime& rt, Args& a) {
  return onBrowse(rt, a, 0, "HF_PUTLINE", [&](Toolkit& tk, Window& w) {
    hfPutLine(tk, w, optInt(a[1]).value_or(browseInfo(w).highlight));
    return Value();
  });
}

Value refrFiltFn(Runtime& rt, Args& a) {
  return onBrowse(rt, a, 0, "HF_REFRFILT", [](Toolkit& tk, Window& w) {
    hfRefrFilt(tk, w);
    return Value();
  });
}

Value nextColFn(Runtime& rt, Args& a) {
  return onBrowse(rt, a, 1, "HF_NEXTCOL", [&](Toolkit& tk, Window& w) {
    hfNextCol(tk, w, optInt(a[0]).value_or(1));
    return Value::num(browseInfo(w).activeColumn);
  });
}

Value sameColFn(Runtime& rt, Args& a) {
  return onBrowse(rt, a, 0, "HF_SAMECOL", [](Toolkit& tk, Window& w) {
    hfSameCol(tk, w);
    return Value::num(browseInfo(w).activeColumn);
  });
}

// ---- F4 and Shift-F4 ---------------------------------------------------------------

// The key goes to the active browse or menu bar through the keyboard
// buffer; anywhere else a beep.
template <int Key>
Value stuffIntoBrowse(Runtime& rt, Args&) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return Value::logical(false);
  WindowRef w = tk->activeWindow();
  if (!w || !(w->has('f') || w->has('b'))) {
    tk->beepKey();
    return Value::logical(false);
  }
  tk->term().stuff(Key);
  return Value::logical(true);
}

// ---- Help pages --------------------------------------------------------------------

std::vector<std::string> linesOf(const Value& v) {
  std::vector<std::string> out;
  for (const auto& l : itemsOf(v)) out.push_back(textOf(l));
  return out;
}

Value helpFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "H_HELP");
  showHelp(*tk, optInt(a[0]).value_or(5), optInt(a[1]).value_or(10), textOf(a[2]), linesOf(a[3]));
  return Value();
}

// The pages take the column record (the F1 callback's argument).
template <FilterHelp Kind>
Value filterPageFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "H_H");
  std::vector<std::string> lines = filterHelpLines(Kind);
  if (Kind == FilterHelp::Car && truthy(a[1])) lines.insert(lines.end() - 2, text::kLeafLine);
  showHelp(*tk, 5, 10, filterHelpTitle(Kind), lines);
  return Value();
}

// ---- Pick lists ----------------------------------------------------------------------

std::string typedText(const Value& v) {
  if (v.isText()) return v.str();
  if (v.isNum()) return strDefault(v);
  if (v.isLogical()) return v.logical() ? "D" : "N";
  return {};
}

// The chosen value typed into the window that asked: a browse gets Ctrl-Y
// and the value (its filter), a form Ctrl-Y, the value and Enter.
void typeIntoAsker(Toolkit& tk, const WindowRef& asker, const Value& value) {
  if (!asker) return;
  if (asker->has('f'))
    handBack(tk, typedText(value), false);
  else if (asker->has('g'))
    handBack(tk, typedText(value), true);
}

int shortcutOf(const Value& v) {
  if (v.isNum()) return static_cast<int>(v.num());
  if (v.isText() && !v.str().empty()) return static_cast<unsigned char>(v.str()[0]);
  return 0;
}

// The pick list's title: the given one, or the column heading + " ?".
std::string pickTitle(const Value& title, const Value& column, const char* otherwise) {
  if (auto t = optText(title)) return *t;
  std::string head = textOf(at(column, 0));
  head.erase(head.find_last_not_of(' ') + 1);
  head.erase(0, head.find_first_not_of(' ') == std::string::npos ? head.size()
                                                                 : head.find_first_not_of(' '));
  return head.empty() ? std::string(otherwise) : head + " ?";
}

// Runs the pull-down; the chosen item's value (nothing when abandoned).
int pick(Toolkit& tk, Args& a, std::string title, const std::vector<PullDownItem>& items) {
  PullDownSpec spec;
  spec.title = std::move(title);
  spec.palette = col::HELP;
  spec.items = items;
  spec.top = optInt(a[0]);
  spec.left = optInt(a[1]);
  return tk.pullDown(spec);
}

// H_HLIST(nTop, nLeft, xColumn, cTitle, aItems, @nChoice): items
// {text, value, spare, shortcut}.
Value hListFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "H_HLIST");
  WindowRef asker = tk->activeWindow();
  const auto& items = itemsOf(a[4]);
  std::vector<PullDownItem> list;
  for (const auto& it : items) list.push_back({textOf(at(it, 0)), shortcutOf(at(it, 3))});
  int choice = pick(*tk, a, pickTitle(a[3], a[2], ""), list);
  a.setRef(5, Value::num(choice));
  if (choice < 1 || choice > static_cast<int>(items.size())) return Value::logical(false);
  typeIntoAsker(*tk, asker, at(items[static_cast<std::size_t>(choice - 1)], 1));
  return Value::logical(true);
}

// H_HLOGIC(nTop, nLeft, xColumn, cTitle): "D - da" or "N - nu".
Value hLogicFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return noUi(rt, "H_HLOGIC");
  WindowRef asker = tk->activeWindow();
  int choice = pick(*tk, a, pickTitle(a[3], a[2], text::kYesNoTitle),
                    {{text::kYesItem, 'd'}, {text::kNoItem, 'n'}});
  if (choice < 1) return Value::logical(false);
  typeIntoAsker(*tk, asker, Value::chr(choice == 1 ? "D" : "N"));
  return Value::logical(true);
}

// H_FCAR(value, filter, bKey, nOrder): with bKey given, "~" first in the
// filter keeps the leaf codes of the current work area in order nOrder (the
// table's order when not given); bKey gives the record's key, else the value
// stands for it.
Value fcarFn(Runtime& rt, Args& a) {
  std::string filter = textOf(a[1]);
  if (a[2].isNil()) return Value::logical(hFcar(a[0], filter));
  table::Table* t = coreState(rt).areas.table();
  if (!t || filter.empty() || filter[0] != '~') return Value::logical(hFcar(a[0], filter));
  Value own = a[2].isBlock() ? rt.callBlock(a[2], {}) : a[0];
  int order = optInt(a[3]).value_or(t->order());
  return Value::logical(hFcarLeaf(a[0], filter, own.isText() ? own.str() : "", *t, order));
}

}  // namespace

void registerBrowseFunctions(Registry& reg) {
  reg.add("H_FCAR", &fcarFn, 2, 4);
  reg.add("HF_STABILIZE", &stabilizeFn, 0, 2);
  reg.add("HF_GOTOP", &positionFn<&hfGoTop>, 0, 2);
  reg.add("HF_GOBOTTOM", &positionFn<&hfGoBottom>, 0, 2);
  reg.add("HF_BOF", &positionFn<&hfBof>, 0, 2);
  reg.add("HF_EOF", &positionFn<&hfEof>, 0, 2);
  reg.add("HF_SKIP", &skipFn, 0, 3);
  reg.add("HF_FILTER", &filterFn, 0, 2);
  reg.add("HF_HILITE", &hiliteFn<true>, 0, 2);
  reg.add("HF_DEHILITE", &hiliteFn<false>, 0, 2);
  reg.add("HF_PUTLINE", &putLineFn, 0, 3);
  reg.add("HF_REFRFILT", &refrFiltFn, 0, 2);
  reg.add("HF_NEXTCOL", &nextColFn, 0, 3);
  reg.add("HF_SAMECOL", &sameColFn, 0, 2);
  reg.add("H_SUMCOL", &stuffIntoBrowse<key::ctrl('T')>, 0, 0);
  reg.add("H_CONTCOL", &stuffIntoBrowse<key::alt('T')>, 0, 0);
  reg.add("H_HELP", &helpFn, 0, 4);
  reg.add("H_HDOT", &filterPageFn<FilterHelp::Dot>, 0, 1);
  reg.add("H_HCAR", &filterPageFn<FilterHelp::Car>, 0, 2);
  reg.add("H_HDATE", &filterPageFn<FilterHelp::Date>, 0, 1);
  reg.add("H_HNUM", &filterPageFn<FilterHelp::Num>, 0, 1);
  reg.add("H_HEQNE", &filterPageFn<FilterHelp::EqNe>, 0, 1);
  reg.add("H_HCODE", &filterPageFn<FilterHelp::Code>, 0, 1);
  reg.add("H_HNAME", &filterPageFn<FilterHelp::Name>, 0, 1);
  reg.add("H_HLIST", &hListFn, 0, 6);
  reg.add("H_HLOGIC", &hLogicFn, 0, 4);
}

}  // namespace qv::ui
