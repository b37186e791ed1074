// The command store: table gcmd, the active command and its stack, GCMD_*.
#include "scripts/store/command_store.h"

#include <algorithm>
#include <memory>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/exit_hook.h"
#include "core/interaction.h"
#include "platform/os/env.h"
#include "platform/table/table.h"
#include "platform/value/text.h"
#include "scripts/interpreter/interpreter.h"
#include "scripts/interpreter/script_messages.h"
#include "scripts/store/sections.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

namespace {

constexpr std::size_t kCodeWidth = 6;

struct StoreHooksHolder {
  CommandStoreHooks hooks;
};

// The slot counts from 1, hence the n - 1 below. An unknown slot, a removed entry or an entry
// without a file name all give "", which the callers read as "no command table".
std::string tableFile(Runtime& rt) {
  int n = slotOf(rt, "gcmd");
  auto& reg = coreState(rt).registry;
  if (n <= 0 || static_cast<std::size_t>(n) > reg.size()) return "";
  const auto& e = reg[static_cast<std::size_t>(n - 1)];
  if (e.removed || e.file.empty()) return "";
  return e.file + ".DBF";
}

// Answers true when the run may go on. Mode "E" with four blank explanation lines passes without a
// question, just as mode "" does; "D" asks even when there is nothing to explain.
bool ask(Runtime& rt, const ActiveCommand& a) {
  bool hasExpl = std::any_of(a.explanations.begin(), a.explanations.end(),
                             [](const std::string& l) { return !trimBlanks(l).empty(); });
  if (a.confirm != "D" && !(a.confirm == "E" && hasExpl)) return true;
  std::vector<std::string> lines;
  for (const auto& l : a.explanations)
    if (!trimBlanks(l).empty()) lines.push_back(rtrimBlanks(l));
  // An empty line sets the question apart from the explanations; with no explanations it comes
  // first.
  lines.emplace_back();
  lines.emplace_back(kConfirmQuestion);
  std::string title = trimBlanks(a.name);
  auto& h = commandStoreHooks(rt);
  if (h.confirm) return h.confirm(title, lines);
  auto* tk = ui::uiOf(rt);
  if (!tk) return true;
  auto w = ui::newOptions(*tk, "", std::nullopt, std::nullopt,
                          title.empty() ? std::nullopt : std::optional<std::string>(title),
                          Value::chr("POPUP"), lines, {" Da ", " Nu "}, 2);
  Value v = tk->popupWindow(w);
  // Both tests are needed: the window must have been closed with a true result, and the choice
  // must be 1, the place of " Da " in the button list.
  return v.logical() && ui::optionsChoice(*w) == 1;
}

void keyWatch(Runtime& rt, std::string_view state) {
  auto& h = commandStoreHooks(rt);
  if (h.keyWatch)
    h.keyWatch(state);
  else if (auto* tk = ui::uiOf(rt))
    (void)tk->watchKey(state);
}

void waitMessage(Runtime& rt, bool on) {
  auto& h = commandStoreHooks(rt);
  if (h.waitMessage) return h.waitMessage(on);
  if (!on) return;
  if (auto* tk = ui::uiOf(rt)) tk->mesHlp(ui::text::kWait);
}

// The enclosing command is moved to the stack before its place is overwritten. Each call must be
// matched by one gcmdEnd, or the enclosing command never comes back. The interrupt flag is not
// part of what is stacked: it is cleared here and gcmdEnd leaves it as it stands.
void activate(Runtime& rt, ActiveCommand a) {
  auto& s = commandState(rt);
  if (s.active) s.stack.push_back(std::move(*s.active));
  s.active = std::move(a);
  s.interrupt = false;
}

// Section, confirmation and wait settings stay at their defaults. gcmdBegin fills the last two
// from its request; gcmdList leaves them, so its WHEN sections run without a question.
ActiveCommand fromRecord(const GcmdRecord& r) {
  ActiveCommand a;
  a.code = padCode(r.code);
  a.name = r.name;
  a.explanations = r.explanations;
  a.text = r.text;
  return a;
}

// Reduces the caller's value to the three modes that ask() knows: .T. gives "D", " e " gives "E",
// and .F., NIL or another text such as "X" gives "".
std::string confirmMode(const Value& v) {
  if (v.isLogical()) return v.logical() ? "D" : "";
  if (v.isText()) {
    std::string m = upperTrimmed(v.str());
    if (m == "D" || m == "E") return m;
  }
  return "";
}

}  // namespace

Value ListedCommand::toValue() const {
  // The text decides the shape of the array. Rows read from the table never carry one and give
  // four elements; a built-in default with a text gives three, and one with an empty text falls
  // back to four.
  if (!text.empty()) return Value::array({Value::chr(code), Value::chr(name), Value::chr(text)});
  std::vector<Value> ex;
  for (const auto& l : explanations) ex.push_back(Value::chr(l));
  return Value::array(
      {Value::chr(code), Value::chr(name), Value::array(std::move(ex)), Value::chr(kind)});
}

CommandState& commandState(Runtime& rt) {
  return rt.ext<CommandState>();
}

CommandStoreHooks& commandStoreHooks(Runtime& rt) {
  return rt.ext<StoreHooksHolder>().hooks;
}

std::string padCode(std::string_view code) {
  std::string c = upperAscii(code);
  // The size test matters because resize would also shorten: "ab1" becomes "AB1   ", while a code
  // of eight characters keeps all eight.
  if (c.size() < kCodeWidth) c.resize(kCodeWidth, ' ');
  return c;
}

bool commandTableDefined(Runtime& rt) {
  return !tableFile(rt).empty();
}

std::vector<GcmdRecord> readCommands(Runtime& rt) {
  std::vector<GcmdRecord> out;
  std::string path = tableFile(rt);
  if (path.empty()) return out;
  std::unique_ptr<table::Table> t;
  table::OpenMode mode;
  mode.readOnly = true;
  if (!table::Table::open(runEnv(rt), path, mode, nullptr, &t).ok()) return out;
  int pCod = t->fieldPos(col::COD), pNume = t->fieldPos(col::NUME),
      pAplic = t->fieldPos(col::APLIC), pDesch = t->fieldPos(col::DESCH),
      pCmd = t->fieldPos(col::CMD), pUpd = t->fieldPos(col::NB_UPD);
  // Every column but COD is optional: a position of 0 or less leaves the record's default. Without
  // DESCH the row therefore stays closed, and without COD no row is read at all.
  int pExpl[4] = {t->fieldPos(col::EXPL1), t->fieldPos(col::EXPL2), t->fieldPos(col::EXPL3),
                  t->fieldPos(col::EXPL4)};
  if (pCod > 0) {
    // A failing move ends the loop like the end of the table does, so the rows read up to then are
    // still returned.
    for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1)) {
      if (t->deleted()) continue;
      GcmdRecord r;
      r.code = t->get(pCod).str();
      if (pNume > 0) r.name = t->get(pNume).str();
      if (pAplic > 0) r.applications = t->get(pAplic).str();
      for (int i = 0; i < 4; ++i)
        if (pExpl[i] > 0) r.explanations[static_cast<std::size_t>(i)] = t->get(pExpl[i]).str();
      if (pDesch > 0) r.open = t->get(pDesch).logical();
      if (pCmd > 0) r.text = t->get(pCmd).str();
      if (pUpd > 0) r.updates = static_cast<long>(t->get(pUpd).num());
      out.push_back(std::move(r));
    }
  }
  (void)t->close();
  // The sort is stable so that rows with the same code keep the order in which they were read;
  // findUsableCommand and vfGcmd take the first match and depend on it.
  std::stable_sort(out.begin(), out.end(),
                   [](const GcmdRecord& a, const GcmdRecord& b) { return a.code < b.code; });
  return out;
}

bool usable(Runtime& rt, const GcmdRecord& r) {
  if (!r.open) return false;
  std::string apps = trimBlanks(r.applications);
  if (apps.empty()) return true;
  std::string me = trimBlanks(rt.getVar("H_APPLCODE").str());
  // The application code is searched for inside APLIC, so one row can name several: "AB,CD" admits
  // "CD". An empty application code is refused first, because find would report an empty text as
  // present in any list.
  return !me.empty() && apps.find(me) != std::string::npos;
}

std::optional<GcmdRecord> findUsableCommand(Runtime& rt, std::string_view code) {
  // COD holds 6 characters: a longer code is compared on those.
  std::string want = padCode(code).substr(0, kCodeWidth);
  // A row with the right code that is closed or meant for another application does not end the
  // search; a later row with the same code can still be taken.
  for (auto& r : readCommands(rt))
    if (padCode(r.code) == want && usable(rt, r)) return std::move(r);
  return std::nullopt;
}

bool gcmdBegin(Runtime& rt, const BeginRequest& req) {
  ActiveCommand a;
  // The request's name, explanations and text count only when there is no table. With a table they
  // are ignored, and an unknown code fails before activate(), so the stack is untouched.
  if (!commandTableDefined(rt)) {
    a.code = padCode(req.code);
    a.name = req.name.value_or("");
    if (req.explanations) a.explanations = *req.explanations;
    a.text = req.text.value_or("");
  } else {
    auto r = findUsableCommand(rt, req.code);
    if (!r) return false;
    a = fromRecord(*r);
  }
  a.confirm = confirmMode(req.confirm);
  a.waitMessage = req.wait;
  activate(rt, std::move(a));
  return true;
}

bool gcmdRun(Runtime& rt, const std::string& section, std::string* endCode) {
  auto& s = commandState(rt);
  // Set before the early returns, so that a run with no active command or one the user refused
  // still leaves a defined end code.
  if (endCode) *endCode = std::string(kEndOther);
  if (!s.active) return false;
  if (!ask(rt, *s.active)) return false;
  if (s.active->waitMessage) waitMessage(rt, true);
  std::string name = upperTrimmed(section);
  // The section is extracted again only when its name changes. This holds because the text of an
  // active command is not altered while it is active; code that changes it must also reset the
  // section.
  if (!name.empty() && name != s.active->section) {
    Section sec = extractSection(s.active->text, name);
    s.active->section = name;
    s.active->sectionText = sec.text;
    s.active->sectionLine = sec.line;
  }
  // The run may begin and end other commands: work on copies.
  std::string text = name.empty() ? s.active->text : s.active->sectionText;
  ScriptOrigin origin{trimBlanks(s.active->code), name, name.empty() ? 0 : s.active->sectionLine};
  initMsg(rt, trimBlanks(s.active->name));
  // The closing "|" is sent from a destructor so that it also follows when the script leaves by an
  // exception, keeping each "+" paired.
  struct Watch {
    Runtime& rt;
    ~Watch() { keyWatch(rt, "|"); }
  } watch{rt};
  keyWatch(rt, "+");
  return prgExec(rt, text, endCode, origin);
}

void gcmdEnd(Runtime& rt) {
  auto& s = commandState(rt);
  // With nothing stacked the active command is simply cleared, which also makes a call with no
  // active command harmless to the state.
  if (s.stack.empty()) {
    s.active.reset();
    return;
  }
  s.active = std::move(s.stack.back());
  s.stack.pop_back();
}

void tellMissingCommand(Runtime& rt, const std::string& code) {
  std::string text = upperTrimmed(code) + std::string(kMissingCommand);
  auto& h = commandStoreHooks(rt);
  if (h.message)
    h.message(text);
  else if (auto* tk = ui::uiOf(rt))
    tk->mesErr(text, 0);
  else
    showCoreMessage(rt, text);
}

bool gcmdExec(Runtime& rt, const std::string& code, const std::string& section,
              std::string* endCode) {
  BeginRequest req;
  req.code = code;
  if (!gcmdBegin(rt, req)) {
    tellMissingCommand(rt, code);
    if (endCode) *endCode = std::string(kEndOther);
    return false;
  }
  // The guard is created only after a successful begin. Ending after a failed one would pop the
  // enclosing command instead.
  ActiveGuard guard(rt, true);
  return gcmdRun(rt, section, endCode);
}

bool gcmdExSect(Runtime& rt, const std::string& section) {
  std::string name = upperTrimmed(section);
  if (name.empty()) return true;
  auto& s = commandState(rt);
  if (!s.active) return false;
  Section sec = extractSection(s.active->text, name);
  // A section whose header is there but whose text is empty counts as absent here, while gcmdList
  // looks at found alone.
  return sec.found && !sec.text.empty();
}

std::string gcmdGetSection(Runtime& rt, const std::string& section, int* line) {
  auto& s = commandState(rt);
  if (line) *line = 0;
  if (!s.active) return "";
  Section sec = extractSection(s.active->text, upperTrimmed(section));
  if (line) *line = sec.line;
  return sec.text;
}

std::string gcmdGetCmd(Runtime& rt, const Value& code) {
  // The code below relies on fatalExit not returning: the value is read as text and the record is
  // dereferenced without further tests.
  if (!code.isText()) fatalExit(1, kGetCmdParam);
  auto r = findUsableCommand(rt, code.str());
  if (!r) fatalExit(1, upperTrimmed(code.str()) + std::string(kMissingCommand));
  return r->text;
}

Value gcmdDescr(Runtime& rt) {
  auto& s = commandState(rt);
  if (!s.active) return Value();
  return Value::array(
      {Value::chr(s.active->code), Value::chr(s.active->name), Value::chr(s.active->section)});
}

bool gcmdEsc(Runtime& rt, std::optional<bool> set) {
  auto& s = commandState(rt);
  // The answer is the flag as it was before the call, so a caller can set it and later put the old
  // value back.
  bool old = s.interrupt;
  if (set) s.interrupt = *set;
  return old;
}

std::vector<ListedCommand> gcmdList(Runtime& rt, const std::string& prefix,
                                    const ListDefaults& defaults) {
  std::vector<ListedCommand> out;
  std::string want = upperAscii(prefix);
  if (!commandTableDefined(rt)) {
    std::string code = padCode(defaults.code);
    if (!defaults.code.empty() && code.rfind(want, 0) == 0)
      out.push_back({code, defaults.name, {}, "e", defaults.text});
    return out;
  }
  // The frame bounds the private variable's life to this listing, so a variable of the same name
  // belonging to the caller is not overwritten.
  Runtime::Frame frame(rt, "GCMD_LIST");
  rt.declarePrivate("GCMD_OF10_WHEN", Value::logical(true));
  for (const auto& r : readCommands(rt)) {
    if (padCode(r.code).rfind(want, 0) != 0 || !usable(rt, r)) continue;
    ListedCommand c{padCode(r.code), r.name, {}, "e"};
    for (std::size_t i = 0; i < 4; ++i) c.explanations[i] = rtrimBlanks(r.explanations[i]);
    if (extractSection(r.text, "WHEN").found) {
      // A WHEN section promises an EXECUTE section to run later; a command with WHEN alone is left
      // out of the list before its WHEN is run.
      if (!extractSection(r.text, "EXECUTE").found) continue;
      // Set to true again for each row, so that a WHEN which does not touch the variable lists its
      // command, whatever the row before it left there.
      rt.setVar("GCMD_OF10_WHEN", Value::logical(true));
      ActiveCommand a = fromRecord(r);
      activate(rt, std::move(a));
      bool ran;
      {
        // The inner block ends the command before the result is examined, so the enclosing command
        // is active again on every path that follows, the skip of the row included.
        ActiveGuard guard(rt, true);
        ran = gcmdRun(rt, "WHEN");
      }
      Value when = rt.getVar("GCMD_OF10_WHEN");
      if (!when.isLogical()) fatalExit(2, kWhenNotLogical);
      if (!ran || !when.logical()) continue;
      c.kind = "w";
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Matches on the code alone, without the usable() test, so closed commands are found too. The
// first match in code order wins: "ab" finds "AB1   " before "AB2   ", and an empty code finds the
// first row. When nothing matches, name and counter keep their values.
bool vfGcmd(Runtime& rt, const std::string& code, std::string* name, long* counter) {
  std::string want = upperAscii(code);
  for (const auto& r : readCommands(rt)) {
    if (upperAscii(r.code).rfind(want, 0) != 0) continue;
    if (name) *name = r.name;
    if (counter) *counter = r.updates;
    return true;
  }
  return false;
}

}  // namespace qv::scripts
