// The record windows of a definable file (see record_window.h).
#include "definable/record_window.h"

#include <optional>

#include "core/access.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/shutdown.h"
#include "definable/calc.h"
#include "definable/definition_row.h"
#include "definable/descriptors.h"
#include "definable/field_vars.h"
#include "definable/fill.h"
#include "definable/heritage_files.h"
#include "definable/operation_filter.h"
#include "definable/record_browse.h"
#include "definable/record_window_form.h"
#include "definable/record_window_memo.h"
#include "definable/record_window_save.h"
#include "definable/registry.h"
#include "entity/record/texts.h"
#include "entity/record_window_kit.h"
#include "entity/screen_parts.h"
#include "platform/term/keys.h"
#include "platform/value/compare.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/toolkit/texts.h"

namespace qv::definable {
namespace {

// The window's memory variables, its definition and its file, for the
// window's lifetime.
class WindowRun {
 public:
  // Sets up everything a record window needs and relies on the destructor to undo it. The private
  // variables are declared before the definition is read, and the X_FIL area is selected before
  // currentFileTable looks for the table.
  WindowRun(Runtime& rt, const char* proc, char oper, const std::string& number,
            const std::string& title)
      : rt_(rt), vars_(rt, proc), areas_(coreState(rt).areas), caller_(areas_.current()) {
    rt.declarePrivate("X_OPER", Value::chr(std::string(1, oper)));
    rt.declarePrivate("X_SUBOPER", Value::chr(""));
    rt.declarePrivate("X_MESERR", Value::chr(""));
    rt.declarePrivate("NRORD", Value::num(1));
    // NRFER is created blank when no caller has made it, so there is always a value to save here
    // and put back in the destructor.
    if (!rt.hasVar("NRFER")) rt.declarePublic("NRFER", Value::chr("  "));
    savedNrfer_ = rt.getVar("NRFER");
    rt.setVar("NRFER", Value::chr(number));
    areas_.select(static_cast<int>(rt.getVar("X_FIL").num()));
    def_ = readDefinition(rt, "3", number);
    // An unknown window number ends the run through h_End, which is why def() can dereference def_
    // without a test.
    if (!def_) h_End(rt, 1, "fereastra de articol nedefinita: " + number);
    title_ = title.empty() ? def_->name : title;
    table_ = currentFileTable(rt);
  }
  // Runs on every way out of a window. A message left in X_MESERR is shown first, while vars_
  // still exists, then NRFER and the caller's work area come back.
  ~WindowRun() {
    const Value err = rt_.getVar("X_MESERR");
    if (err.isText() && !trimBlanks(err.str()).empty()) say(trimBlanks(err.str()));
    rt_.setVar("NRFER", savedNrfer_);
    areas_.select(caller_);
  }
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  // Must be tested before table() is used, since table_ is null when the current file has no
  // table.
  bool ok() const { return vars_.ok() && table_; }
  const Definition& def() const { return *def_; }
  const std::string& title() const { return title_; }
  table::Table& table() { return *table_; }
  ui::Toolkit* tk() { return entity::toolkitOf(rt_); }

  // Access for the mode ("SV" for windows with formula-text fields or
  // option "N"), then the general command of the window when it exists.
  bool open(const std::string& op) {
    // One formula-text field (type "F") is enough to ask for "SV". A view never asks for it,
    // whatever its fields are.
    bool sv = false;
    for (const Value& d : windowFields(rt_, def_->number))
      if (dtext(d, dType) == "F") sv = true;
    if (hasOption(*def_, 'N')) sv = true;
    if (!x_AccesTest(rt_, op, op != "V" && sv ? "SV" : "")) return false;
    std::string cmd = currentCode(rt_) + "A" + def_->number;
    // Centres the command in six places: four characters get one blank on each side, five get a
    // single blank at the end. The min keeps the unsigned subtraction from wrapping when the text
    // is longer than six.
    const std::size_t left = (6 - std::min<std::size_t>(6, cmd.size())) / 2;
    cmd = padRight(std::string(left, ' ') + cmd, 6);
    // Both functions must be registered, and VF_GCMD must answer a logical true, before the
    // command is run.
    if (rt_.registry().find("VF_GCMD") && rt_.registry().find("GCMD_EXEC")) {
      std::vector<Value> a{Value::chr(cmd)};
      const Value exists = rt_.callFunction("VF_GCMD", a);
      if (exists.isLogical() && exists.logical()) {
        std::vector<Value> b{Value::chr(cmd), Value::chr("")};
        (void)rt_.callFunction("GCMD_EXEC", b);
      }
      // The calls may leave another work area selected, so the file's own area is selected again
      // even when the command did not exist.
      areas_.select(static_cast<int>(rt_.getVar("X_FIL").num()));
    }
    return true;
  }
  FormSpec spec(char mode) const {
    return FormSpec{def_->number, mode, title_, def_->listKind.find('m') != std::string::npos};
  }
  void say(const std::string& text) {
    if (ui::Toolkit* k = tk())
      k->mesErr(text, 0);
    else
      showCoreMessage(rt_, text);
  }
  // The window's field filter holds for the current record.
  bool inFilter() { return filterHolds(rt_, *table_, def_->filc, def_->filv); }

 private:
  Runtime& rt_;
  FieldVars vars_;
  table::WorkAreas& areas_;
  // Initialised from areas_, so it has to stay declared after it.
  int caller_;
  Value savedNrfer_;
  std::optional<Definition> def_;
  std::string title_;
  table::Table* table_ = nullptr;
};

// Shows a form while the scope lasts.
struct FormScope {
  // The window reference is declared before the scope, which is built from it and is therefore
  // destroyed first.
  ui::WindowRef w;
  ui::WindowScope scope;
  FormScope(ui::Toolkit& tk, ui::WindowRef form) : w(std::move(form)), scope(tk, w) {}
};

// A view logged when view logging is on (a refused form too).
void logView(Runtime& rt, const std::string& title) {
  OpLog& log = runLog(rt);
  if (!log.vpState()) return;
  // X_OPER holds "V" while the context is built and the entry written, then takes back the mode's
  // own letter. The change handed to the log does nothing, so only the entry results.
  const Value was = rt.getVar("X_OPER");
  rt.setVar("X_OPER", Value::chr("V"));
  OpContext ctx = logContext(rt);
  ctx.text = title;
  (void)loggedChange(log, ctx, [] { return true; });
  rt.setVar("X_OPER", was);
}

// X_READ: the form read until its record has no error left; false when
// refused.
bool xRead(Runtime& rt, ui::Toolkit& tk, ui::Window& form) {
  // Each pass reads the form again with the values entered so far. Messages come separated by ";":
  // with "**A;B", A is shown as an error and B as a warning, and the form is read again; with "B"
  // alone the warning is shown and the form accepted. Esc on an error message refuses the form.
  for (;;) {
    const std::vector<Value>* all = descriptors(rt);
    (void)sal_FldNoFrm(rt, "INIT", all ? static_cast<int>(all->size()) : 0);
    const Value v = ui::readForm(tk, form);
    if (!v.isLogical() || !v.logical()) return false;
    const std::string messages = mesajEroare(rt, true);
    if (messages.empty()) return true;
    bool errors = false;
    for (const std::string& m : splitAt(messages, ';')) {
      if (m.rfind("**", 0) == 0) {
        errors = true;
        if (tk.mesErr(m, 0) == std::string(1, static_cast<char>(key::Esc))) return false;
      } else {
        (void)tk.mesWar(m, 0);
      }
    }
    if (!errors) return true;
  }
}

// The form read and confirmed (edit and add): true to save.
bool readAndConfirm(Runtime& rt, ui::Toolkit& tk, WindowRun& run, char mode) {
  // The form and the memo stay on screen until the function returns, so the save question is asked
  // over them.
  FormScope form(tk, sal_Gets(rt, tk, run.spec(mode)));
  MemoPane memo(rt, tk, run.def().number, mode);
  if (!xRead(rt, tk, *form.w)) return false;
  // Ctrl-W saves from the fields as from the memo; leaving the last field
  // goes on into the memo. Esc there keeps the memo as it was, the form's
  // values stay.
  if (form.w->lastKey != key::ctrl('W')) (void)memo.run();
  // Option "#" saves without asking.
  if (hasOption(run.def(), '#')) return true;
  return entity::ask(rt, entity::text::kSaveQuestion, "D");
}

// An empty formula gives nil and is not evaluated.
Value evalText(Runtime& rt, const std::string& formula) {
  if (formula.empty()) return Value();
  return rt.eval(formula);
}

// The next record of the browse order for a cycle: in the window's filter
// and with the same cycle key; false at the end.
bool nextInCycle(Runtime& rt, WindowRun& run, const std::optional<Value>& key) {
  // Deleted, invisible and filtered-out records are passed over, but the first one with another
  // key ends the cycle. With keys 7, 7, 8, 7 the last 7 is not reached, so the browse order has to
  // keep equal keys together.
  table::Table& t = run.table();
  for (;;) {
    if (!t.skip(1).ok() || t.eof()) return false;
    if (t.deleted() || !t.visible() || !run.inFilter()) continue;
    if (!key) return true;
    // The record is read before its key is evaluated, so that the formula works on this record's
    // values and not on those of the one just edited.
    if (!sal_Read(rt, t)) return false;
    return sameValue(evalText(rt, run.def().filt), *key);
  }
}

void showOutcome(Runtime& rt, WindowRun& run, SaveOutcome o, char mode) {
  const std::string m = saveMessage(rt, o, mode);
  if (!m.empty()) run.say(m);
}

}  // namespace

bool sal_View(Runtime& rt, const std::string& number, const std::string& title) {
  WindowRun run(rt, "SAL_VIEW", 'V', number, title);
  ui::Toolkit* tkp = run.tk();
  if (!run.ok() || !tkp || !run.open("V")) return true;
  ui::Toolkit& tk = *tkp;
  rt.declarePrivate("H_DOCOPEL", Value::chr("wget"));
  table::Table& t = run.table();
  ui::Window* browse = browseWindow(rt);
  OpLog& log = runLog(rt);
  OpContext ctx = logContext(rt);
  ctx.text = run.title();
  // Taken once, so the closing entry is written exactly when the opening one was, even if the
  // setting changes meanwhile.
  const bool logged = log.vpState();
  if (logged) {
    // With logging on, a view that cannot be logged is not shown. The lock is held only while the
    // entry is written, not while the user reads.
    if (!log.lock(ctx)) return true;
    const bool opened = log.log('<', ctx, std::nullopt, run.title());
    log.unlock();
    if (!opened) return true;
  }
  for (;;) {
    if (t.eof() || !sal_Read(rt, t)) break;
    int key = 0;
    {
      // The inner block takes the form and memo off the screen before the browse is paged.
      FormScope form(tk, sal_Gets(rt, tk, run.spec('V')));
      MemoPane memo(rt, tk, number, 'V');
      if (memo.present()) {
        (void)memo.run(browse != nullptr);
        key = memo.pagingKey();
      } else {
        tk.mesHlp(browse ? kPagingHint : ui::text::kAnyKey);
        key = tk.inkey(0);
      }
    }
    // The next record of the browse that the window's filter takes.
    bool moved = false;
    // The same key is applied until a record passes the filter. From record 5, with 6 outside the
    // filter and 7 inside, one key press shows 7. When the browse cannot move further, moved stays
    // false and the view ends.
    for (;;) {
      const std::uint32_t now = entity::pageBrowse(tk, browse, key);
      if (!now) break;
      (void)t.goTo(now);
      if (run.inFilter()) {
        moved = true;
        break;
      }
    }
    if (!moved) break;
  }
  if (logged && log.lock(ctx, true)) {
    (void)log.log('>', ctx);
    log.unlock();
  }
  return true;
}

bool sal_Edit(Runtime& rt, bool cycle, const std::string& number, const std::string& title) {
  WindowRun run(rt, "SAL_EDIT", 'E', number, title);
  ui::Toolkit* tkp = run.tk();
  if (!run.ok() || !tkp || !run.open("E")) return true;
  table::Table& t = run.table();
  if (t.eof() || !sal_Read(rt, t)) return true;
  std::optional<Value> key;
  // Taken from the first record before its form is shown, so editing the key fields does not
  // change what the cycle compares with. Without a key formula the cycle takes each record inside
  // the window's filter.
  if (!run.def().filt.empty()) key = evalText(rt, run.def().filt);
  for (;;) {
    // Refusing one record ends the whole cycle; those saved before it stay saved.
    if (!readAndConfirm(rt, *tkp, run, 'E')) {
      logView(rt, run.title());
      break;
    }
    showOutcome(rt, run, saveEdit(rt, t, {run.def().oper[0], run.title()}), 'E');
    if (!cycle || !nextInCycle(rt, run, key)) break;
    if (!sal_Read(rt, t)) break;
  }
  return true;
}

bool sal_Add(Runtime& rt, bool cycle, const std::string& number, const std::string& title) {
  WindowRun run(rt, "SAL_ADD", 'A', number, title);
  ui::Toolkit* tkp = run.tk();
  if (!run.ok() || !tkp || !run.open("A")) return true;
  table::Table& t = run.table();
  // The table's filter and its text are kept before clearFilter and set again after the last add.
  const std::function<bool()> filter = t.filter();
  const std::string filterText = t.filterText();
  t.clearFilter();
  // Zero means nothing was saved. In a cycle it holds the last record saved, so abandoning a later
  // form still leads to that one.
  std::uint32_t added = 0;
  for (bool first = true;; first = false) {
    // The "C" fields of the previous record come along in a cycle.
    std::vector<std::pair<std::string, Value>> copied;
    // Values are collected before sal_Init resets the variables. Window "04" looks at the fourth
    // character of the field's form marks, and a "C" there carries the value over.
    if (!first)
      for (const Value& d : windowFields(rt, number)) {
        const std::string marks = dtext(d, dFormMarks);
        const int n = std::atoi(number.c_str());
        if (n >= 1 && n <= static_cast<int>(marks.size()) &&
            marks[static_cast<std::size_t>(n - 1)] == 'C')
          copied.emplace_back(varName(d), rt.getVar(varName(d)));
      }
    sal_Init(rt);
    for (const auto& [var, v] : copied) rt.setVar(var, v);
    const Definition& def = run.def();
    // Set after the copied values, so the window's filter value wins when the same field is also
    // carried over.
    if (!trimBlanks(def.filc).empty() && !def.filv.empty()) {
      const std::string var = trimBlanks(upperAscii(def.filc));
      Value v = evalText(rt, def.filv);
      if (const std::vector<Value>* all = descriptors(rt))
        for (const Value& d : *all)
          if (varName(d) == var && v.isText() && (dtext(d, dType) == "C" || dtext(d, dType) == "T"))
            v = Value::chr(padRight(v.str(), static_cast<std::size_t>(dnum(d, dWidth))));
      if (rt.hasVar(var)) rt.setVar(var, v);
    }
    if (!readAndConfirm(rt, *tkp, run, 'A')) break;
    const SaveOutcome o = saveAdd(rt, t, {def.oper[0], run.title()});
    showOutcome(rt, run, o, 'A');
    if (o == SaveOutcome::Saved) added = t.recNo();
    if (!cycle) break;
  }
  if (filter) t.setFilter(filter, filterText);
  // A record added takes the browse to its last line; an add abandoned
  // leaves it on the record it stood on.
  if (!added) return true;
  if (ui::Window* browse = browseWindow(rt))
    ui::hfEnd(*tkp, *browse);
  else
    (void)t.goTo(added);
  return true;
}

bool sal_Delete(Runtime& rt, const std::string& number, const std::string& title) {
  WindowRun run(rt, "SAL_DELETE", 'D', number, title);
  ui::Toolkit* tkp = run.tk();
  if (!run.ok() || !tkp || !run.open("D")) return true;
  table::Table& t = run.table();
  if (t.eof() || !sal_Read(rt, t)) return true;
  bool yes = false;
  {
    FormScope form(*tkp, sal_Gets(rt, *tkp, run.spec('D')));
    MemoPane memo(rt, *tkp, number, 'D');
    (void)memo.run();
    // Asked inside the block so the record is still on screen; the answer outlives the form.
    yes = entity::ask(rt, entity::text::kDeleteQuestion, "D");
  }
  // A heritage file's record another file refers to stays.
  if (!yes || !val_Del(rt)) {
    logView(rt, run.title());
    return true;
  }
  showOutcome(rt, run, saveDelete(rt, t, {run.def().oper[0], run.title()}), 'D');
  return true;
}

}  // namespace qv::definable
