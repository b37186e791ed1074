// The generic table browse and its in-place row editor.
//
// Layer: ui. See tablebrowse.h.
#include "ui/browse/tablebrowse.h"

#include <algorithm>
#include <memory>

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/textutil.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/form/record_save.h"

namespace qv::ui {
// Builds the list entry by entry and stops at the first malformed one. Entries completed before it
// stay in `out`, so after false the caller must not use the list. Names are not checked against
// the table: an unknown field passes here and becomes a column without data.
bool completeColumns(const Value& given, const table::Table& t, std::vector<TableColumn>* out) {
  out->clear();
  if (!given.isArray()) {
    // Every field but the stored passwords: their scrambled bytes are never
    // shown (the scramble is reversible).
    for (const auto& f : t.fields())
      if (!isPasswordField(f.name)) out->push_back(TableColumn{f.name, f.name, 'V', Value()});
    return true;
  }
  for (const Value& e : given.arrayRef()->items) {
    TableColumn c;
    if (e.isText()) {
      c.field = upperTrimmed(e.str());
    } else if (e.isArray() && !e.arrayRef()->items.empty() && e.arrayRef()->items[0].isText()) {
      const auto& it = e.arrayRef()->items;
      c.field = upperTrimmed(it[0].str());
      // Only the name is required. Heading and mode may be nil or text, and items past the third
      // are ignored.
      for (std::size_t i = 1; i < 3 && i < it.size(); ++i)
        if (!it[i].isNil() && !it[i].isText()) return false;
      if (it.size() > 1 && it[1].isText() && !it[1].str().empty()) c.heading = it[1].str();
      // Only the first character counts, in upper case: "edit" gives 'E'. A blank mode keeps 'V',
      // and a letter other than 'E' or 'M' is accepted but leaves the column view only.
      if (it.size() > 2 && it[2].isText() && !trimBlanks(it[2].str()).empty())
        c.mode = upperAscii(trimBlanks(it[2].str())[0]);
    } else {
      return false;
    }
    if (c.heading.empty()) c.heading = c.field;
    out->push_back(std::move(c));
  }
  return true;
}

namespace {

// A memo as one cell: the first line of its text, or "<memo>" where no line
// of text stands for it (a sub-memo container, control bytes).
std::string memoCell(const std::string& m) {
  if (m.empty()) return "";
  if (m.rfind("HSUBMEMO", 0) == 0) return "<memo>";
  // Without a line break the search gives npos and the whole text is taken; "Prima linie\r\na
  // doua" gives "Prima linie".
  std::string first = m.substr(0, m.find_first_of("\r\n"));
  // Read as unsigned, so that letters above 127 are not negative and mistaken for control bytes.
  for (unsigned char ch : first)
    if (ch < 32 && ch != '\t') return "<memo>";
  return first;
}

}  // namespace

// The field position is looked up once, the value at each call, so a cell follows the table's
// current record. The closure keeps a reference to `t`, which must outlive the window using it.
std::function<Value()> columnData(table::Table& t, const std::string& field) {
  // Positions count from 1 and 0 means no such field, hence the minus one when indexing fields().
  int pos = t.fieldPos(field);
  if (pos && t.fields()[static_cast<std::size_t>(pos - 1)].type == 'M')
    return [&t, pos] { return Value::chr(memoCell(t.get(pos).str())); };
  return [&t, pos] { return pos ? t.get(pos) : Value(); };
}

GetRef buildRowGet(Toolkit& tk, int i, Window& browse, const TableColumn& col, Get::Accessor edit) {
  std::vector<FColumn>* fcols = browseColumns(browse);
  // `i` is 1-based; outside the browse's columns the field falls back to offset 0 and an empty
  // picture.
  const FColumn* fc = fcols && i >= 1 && i <= static_cast<int>(fcols->size())
                          ? &(*fcols)[static_cast<std::size_t>(i - 1)]
                          : nullptr;
  auto g = newGet("aCol[" + std::to_string(i) + ",4]", std::move(edit), 0, fc ? fc->offset : 0,
                  fc ? fc->picture : std::string());
  Value help = tk.getVar("H_MESF1ESC");
  g->cargo.help = help.isText() ? help.str() : std::string();
  g->cargo.status = kGetUnfilled;
  setGetStatus(tk, g.get(), col.editable() ? kGetValid : kGetLocked, true);
  return g;
}

// Copies the row into edit values, runs a form over them, and on acceptance hands the values to
// saveRecord with the lock and log of `path`. No lock is requested here before the form closes, so
// the counter read at the start is what reveals a save made meanwhile.
bool modifyRow(Toolkit& tk, Window& w, table::Table& t, std::vector<TableColumn>& cols,
               const RowEditPath& path) {
  BrowseInfo info = browseInfo(w);
  std::vector<FColumn>* fcols = browseColumns(w);
  // `cols` and the browse's columns are matched by index below, so their counts must agree.
  if (!info.record || !fcols || fcols->size() != cols.size()) return false;
  if (path.access && !path.access()) return false;
  if (!t.goTo(info.record).ok()) return false;
  // Must be read before the form runs; read afterwards it would already include another
  // workstation's save.
  int counterPos = t.fieldPos(col::NB_UPD);
  double counter = counterPos ? t.get(counterPos).num() : 0;

  // The highlight counts from 1: with data starting on row 5 and highlight 2, the form lies on row
  // 6.
  int row = info.dataTop + info.highlight - 1;
  int left = w.framed() ? w.left + 1 : w.left;
  int right = w.framed() ? w.right - 1 : w.right;
  std::vector<std::shared_ptr<Value>> edits;
  std::vector<FormItem> items;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    int pos = t.fieldPos(cols[i].field);
    cols[i].edit = pos ? t.get(pos) : Value();
    // The form edits this separate copy, so abandoning it leaves cols[i].edit as read from the
    // table.
    auto v = std::make_shared<Value>(cols[i].edit);
    edits.push_back(v);
    // Of a browse wider than its window only the columns wholly shown are
    // edited; the others keep their values.
    const FColumn& fc = (*fcols)[i];
    // The heading was padded to the full column width, so its size is that width. In a client area
    // 24 wide, offset 16 with width 10 ends at 26 and is skipped; a negative offset begins left of
    // the window.
    if (fc.offset < 0 || fc.offset + static_cast<int>(fc.heading.size()) > right - left + 1)
      continue;
    TableColumn shown = cols[i];
    if (!pos) shown.mode = 'V';  // a column without a field is only shown
    items.push_back(buildRowGet(tk, static_cast<int>(i) + 1, w, shown, bindValue(v)));
  }
  auto form = newGetWindow(tk, "", row, left, row, right, std::nullopt, Value::num(w.paletteNo),
                           std::move(items));
  form->frame = nullptr;
  Value ran = tk.popupWindow(form);
  if (ran.isLogical() && ran.logical()) {
    // Columns left out of the form get back the value read at the start, since their copies were
    // never bound to a field.
    for (std::size_t i = 0; i < cols.size(); ++i) cols[i].edit = *edits[i];
    RecordSave save;
    save.record = info.record;
    save.counterRead = counter;
    save.lock = path.lock;
    save.log = path.log;
    // Positions are looked up again in the table passed in. The first failing put ends the writing
    // with false.
    save.write = [&cols](table::Table& tt) {
      for (const auto& c : cols) {
        int pos = tt.fieldPos(c.field);
        if (pos && c.editable() && !tt.put(pos, c.edit).ok()) return false;
      }
      return true;
    };
    saveRecord(&tk, t, save);
  }
  hfRefrCurrent(tk, w);
  return true;
}

bool tableBrowse(Toolkit& tk, table::Table& t, std::vector<TableColumn> cols,
                 const RowEditPath& path, std::string flags, int top, std::optional<int> left,
                 std::optional<int> bottom, std::optional<std::string> title, Value palette) {
  // Shared because the key actions keep the list after this function's own vector is moved away,
  // and modifyRow stores edit values in it.
  auto shared = std::make_shared<std::vector<TableColumn>>(std::move(cols));
  std::vector<FColumn> fcols;
  bool editable = false;
  for (const auto& c : *shared) {
    int pos = t.fieldPos(c.field);
    int len = static_cast<int>(c.heading.size());
    // A field 6 wide under "Denumire" gets 8 columns; without a field the heading alone sets the
    // width.
    int width = pos ? std::max(t.fields()[static_cast<std::size_t>(pos - 1)].width, len) : len;
    fcols.push_back(newFColumn(h_PadC(c.heading, width), columnData(t, c.field)));
    editable = editable || c.editable();
  }
  auto w = newFileWindow(tk, std::move(flags), top, left, bottom, std::nullopt, std::move(title),
                         std::move(palette), std::move(fcols), t);
  if (editable) {
    KeyAction edit = [&t, shared, path](Toolkit& k, const KeyCall& call) {
      // Record 0 means there is no row to edit, as in an empty browse.
      if (call.window && browseInfo(*call.window).record)
        modifyRow(k, *call.window, t, *shared, path);
      return Value();
    };
    tk.setFuncKey(w.get(), Key{key::Enter, text::kEnterModify, edit});
    tk.setFuncKey(w.get(), Key{key::LeftDouble, text::kDblClickModify, edit});
  }
  tk.popupWindow(w);
  return true;
}

// The callbacks look up the work area when called, not now, and hold `rt` by reference, so the run
// must outlive the path.
RowEditPath runEditPath(Runtime& rt) {
  RowEditPath p;
  p.access = [&rt] { return x_AccesTest(rt, "E"); };
  p.lock = [&rt] { return h_RecLock(rt); };
  p.log = [&rt](char what) {
    CoreState& s = coreState(rt);
    OpContext ctx;
    ctx.oper = 'E';
    ctx.table = s.areas.table();
    ctx.alias = lowerTrimmed(s.areas.alias());
    ctx.title = "?";
    // The search does not stop at a match: among live entries with this alias the last one gives
    // the title, which stays "?" if there is none.
    for (const auto& e : s.registry) {
      if (e.removed || e.alias != ctx.alias) continue;
      ctx.title = e.title;
      // The key expression is copied into the closure, which therefore does not depend on the
      // registry entry, and is evaluated only when called.
      if (!e.key.empty()) ctx.key = [&rt, key = e.key] { return rt.eval(key).str(); };
    }
    OpLog& log = runLog(rt);
    bool ok = log.lock(ctx, what == '>');
    // A log failure counts as failure for '<', but '>' comes after the change is made and so still
    // reports success.
    if (!ok) return what == '>';
    ok = log.log(what, ctx);
    log.unlock();
    return ok || what == '>';
  };
  return p;
}

bool fBrowse(Runtime& rt, Toolkit& tk, std::string flags, int top, std::optional<int> left,
             std::optional<int> bottom, std::optional<std::string> title, Value palette,
             const Value& columns) {
  CoreState& s = coreState(rt);
  table::Table* t = s.areas.table();
  if (!t) {
    tk.mesErr(text::kNoTableOpen, 0);
    return false;
  }
  std::vector<TableColumn> cols;
  if (!completeColumns(columns, *t, &cols)) {
    tk.mesErr(text::kBadColumns, 0);
    return false;
  }
  // Releases the locks on each way out from here, an exception included. It is declared after the
  // checks, so a refused call releases nothing.
  struct Unlock {
    table::Table* t;
    ~Unlock() { t->unlockAll(); }
  } unlock{t};
  return tableBrowse(tk, *t, std::move(cols), runEditPath(rt), std::move(flags), top, left, bottom,
                     std::move(title), std::move(palette));
}

bool dbfBrowse(Runtime& rt, Toolkit& tk, int top, std::optional<int> left,
               std::optional<int> bottom, const Value& columns) {
  return fBrowse(rt, tk, "-O", top, left, bottom, std::nullopt, Value::chr("*"), columns);
}

}  // namespace qv::ui
