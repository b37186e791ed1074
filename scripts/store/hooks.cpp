// The fixed-name hooks and the menu run of a user command.
#include "scripts/store/hooks.h"

#include "core/core_state.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "platform/table/workareas.h"
#include "platform/value/text.h"
#include "scripts/interpreter/interpreter.h"
#include "scripts/store/sections.h"

namespace qv::scripts {

namespace {

// Cuts to at most width characters but never pads: a shorter name stays short, and exportPrefix
// has to fill it itself.
std::string tableTag(std::string_view table, std::size_t width) {
  std::string t(table.substr(0, width));
  for (char& c : t) {
    c = upperAscii(c);
    if (c == ' ') c = '_';
  }
  return t;
}

}  // namespace

std::string facroCode(int digit) {
  return "FACRO" + std::to_string(digit);
}

std::string exportPrefix(std::string_view table) {
  std::string t = tableTag(table, 4);
  // A short name is filled up, "fac" to "FAC_", so the prefix is always five characters long with
  // its "X".
  t.resize(4, '_');
  return "X" + t;
}

std::string browseMenuPrefix(char letter, std::string_view table) {
  return std::string(1, letter) + tableTag(table, table.size());
}

std::string packagePrefix(char letter, std::string_view module) {
  return std::string(1, letter) + tableTag(module, module.size());
}

bool hookDefined(Runtime& rt, std::string_view code, std::string_view section) {
  auto r = findUsableCommand(rt, code);
  if (!r) return false;
  if (section.empty()) return true;
  Section s = extractSection(r->text, section);
  // A header with nothing before its closing marker counts as not defined, so runHook skips it.
  return s.found && !s.text.empty();
}

HookResult runHook(Runtime& rt, std::string_view code, std::string_view section,
                   const std::vector<std::pair<std::string, Value>>& inputs) {
  HookResult out;
  // Checked before the inputs are set, so a hook skipped here leaves the caller's variables as
  // they were.
  if (!commandTableDefined(rt) || !hookDefined(rt, code, section)) return out;
  for (const auto& [name, value] : inputs) rt.setVar(name, value);
  BeginRequest req;
  req.code = std::string(code);
  if (!gcmdBegin(rt, req)) return out;
  // Made only once gcmdBegin has succeeded, since before that there is no activation of ours to
  // end.
  ActiveGuard guard(rt, true);
  bool ok = gcmdRun(rt, std::string(section), &out.endCode);
  out.outcome = ok ? HookOutcome::Succeeded : HookOutcome::Failed;
  return out;
}

bool runMenuCommand(Runtime& rt, const ListedCommand& cmd) {
  Runtime::Frame frame(rt, "F10_EXEC");
  rt.declarePrivate("X_OPER", Value::chr("O"));
  BeginRequest req;
  req.code = cmd.code;
  req.name = cmd.name;
  req.text = cmd.text;
  req.confirm = Value::chr("E");
  if (!gcmdBegin(rt, req)) {
    tellMissingCommand(rt, cmd.code);
    return false;
  }
  ActiveGuard guard(rt, true);
  OpLog& log = runLog(rt);
  OpContext ctx;
  ctx.oper = 'O';
  std::string code = trimBlanks(padCode(cmd.code));
  // Without its opening record the command does not run: a failed lock or a failed write returns
  // false before gcmdRun.
  if (!log.lock(ctx)) return false;
  bool opened = log.log('<', ctx, false, std::string(kMenuLogText) + code);
  log.unlock();
  if (!opened) return false;
  bool ok;
  {
    // The command works in tables of its own: whatever it selects, opens or
    // closes, the screen it was run from gets its tables back.
    table::AreasHeld held(coreState(rt).areas);
    // An empty section name means the whole text; for kind "w" that would take in the WHEN section
    // too, so EXECUTE is named.
    ok = gcmdRun(rt, cmd.kind == "w" ? std::string(kSectExecute) : std::string());
  }
  // The closing record is written whether the run succeeded or not, and a failed lock here does
  // not change the result.
  if (log.lock(ctx, true)) {
    log.log('>', ctx);
    log.unlock();
  }
  return ok;
}

}  // namespace qv::scripts
