// The functions of user commands and scripts as formulas and scripts call
// them, and the hooks through which lower layers reach the command store.
#include "scripts/bindings/register_scripts.h"
#include "scripts/bindings/register_script_parts.h"
#include "scripts/bindings/register_update.h"

#include "output/commands.h"

#include "core/error_handler.h"
#include "entity/command_hooks.h"
#include "platform/value/text.h"
#include "scripts/interpreter/interpreter.h"
#include "scripts/interpreter/script_messages.h"
#include "scripts/interpreter/script_syntax.h"
#include "scripts/optools/menu.h"
#include "scripts/store/command_pick.h"
#include "scripts/store/command_store.h"
#include "scripts/store/hooks.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

namespace {

// The store's command of the code run as a fixed-name hook.
output::CommandRun runStoreCommand(Runtime& r, const std::string& code) {
  // The outcome is copied field by field into the output layer's own type: whether a command ran,
  // whether it succeeded, and its end code. The printing layer's runner and the entity screens'
  // runCommand hook both use this function, so a change to the mapping reaches both.
  HookResult h = runHook(r, code);
  return output::CommandRun{h.ran(), h.ok(), h.endCode};
}

Value text(std::string s) {
  return Value::chr(std::move(s));
}
Value boolean(bool b) {
  return Value::logical(b);
}
Value number(double d) {
  return Value::num(d);
}

// Turns the arguments of GCMD_BEGIN into a request. Name, explanations and text are set only when
// the argument has the expected type, so an omitted or differently typed one leaves the member as
// BeginRequest builds it.
BeginRequest beginRequest(Args& a) {
  BeginRequest r;
  r.code = a[0].str();
  if (a[1].isText()) r.name = a[1].str();
  if (a[2].isArray()) {
    // There are four explanation lines whatever the caller passes: {'a', 'b'} gives "a", "b", "",
    // "", and elements after the fourth are ignored.
    std::array<std::string, 4> ex{};
    const auto& items = a[2].arrayRef()->items;
    for (std::size_t i = 0; i < 4 && i < items.size(); ++i) ex[i] = items[i].str();
    r.explanations = ex;
  }
  if (a[3].isText()) r.text = a[3].str();
  // Passed on as the raw value, so gcmdBegin still sees its type; the wait flag below is reduced
  // to a logical here.
  r.confirm = a[4];
  r.wait = a[5].logical();
  return r;
}

// The help-menu commands of H_PMESSAGES (DOCUTI, DOCOPE, DOCUM...).
void wireHelpCommands(Runtime& rt) {
  // With no toolkit attached there is nowhere to put the callbacks, so the call does nothing;
  // installScriptUiHooks repeats it once a toolkit exists.
  auto* tk = ui::uiOf(rt);
  if (!tk) return;
  // Both callbacks keep this bare pointer, so the Runtime must outlive any use the toolkit makes
  // of them.
  Runtime* r = &rt;
  tk->helpCommands = [r](std::string_view prefix) {
    std::vector<ui::Toolkit::HelpCommand> out;
    for (const auto& c : gcmdList(*r, std::string(prefix)))
      out.push_back({trimBlanks(c.code), trimBlanks(c.name)});
    return out;
  };
  tk->runHelpCommand = [r](const std::string& code) {
    // The whole list is searched for the exact code before the fallback below applies. If the list
    // holds DOCUTI and then DOC, asking for DOC runs DOC and not the first entry. Both sides are
    // trimmed, since the menu was given trimmed codes.
    for (const auto& c : gcmdList(*r, code)) {
      // An exact code runs that command; a family prefix its first command.
      if (trimBlanks(c.code) == trimBlanks(code)) return (void)runMenuCommand(*r, c);
    }
    // Reached only when no code matched exactly. An empty list means that no command has this
    // prefix, and nothing runs.
    auto list = gcmdList(*r, code);
    if (!list.empty()) (void)runMenuCommand(*r, list.front());
  };
}

}  // namespace

// Takes ScriptParts as built by default, so the defaults of its members decide whether the update
// and command editor functions are registered.
void registerScriptFunctions(Runtime& rt) {
  registerScriptFunctions(rt, ScriptParts{});
}

// The hooks are filled in a local object and handed over in one step, so the entity layer gets the
// complete set. The lambdas capture nothing and work on the Runtime they are passed.
void installEntityHooks(Runtime& rt) {
  entity::CommandHooks entityHooks;
  entityHooks.operationsMenu = [](Runtime& r, const std::string& ops) { (void)xF10(r, ops); };
  entityHooks.tableCommands = [](Runtime& r, const std::string& prefix, const std::string& table) {
    (void)xExecIeF10(r, prefix, table);
  };
  entityHooks.commandDefined = [](Runtime& r, std::string_view code) {
    return hookDefined(r, code);
  };
  entityHooks.runCommand = runStoreCommand;
  // The hook result is dropped here, unlike in runCommand: the screen that asks for the firm check
  // does not learn whether a command ran or how it ended.
  entityHooks.firmCheck = [](Runtime& r) { (void)runHook(r, kHookHcif); };
  entityHooks.abandon = [](Runtime& r, const std::string& flags, const std::string& code) {
    abandon(r, flags, code);
  };
  entity::setCommandHooks(rt, std::move(entityHooks));
}

// The two numbers after a handler are the least and the greatest count of arguments, so GCMD_BEGIN
// takes 1 to 6. Handlers index up to the greatest count even when fewer were passed. Functions
// marked scriptsOnly cannot be reached from plain formulas.
void registerScriptFunctions(Runtime& rt, const ScriptParts& parts) {
  if (parts.onlineUpdate) registerUpdateFunctions(rt);
  Registry& reg = rt.registry();
  reg.add(
      "GCMD_BEGIN", [](Runtime& r, Args& a) { return boolean(gcmdBegin(r, beginRequest(a))); }, 1,
      6);
  reg.add(
      "GCMD_RUN",
      [](Runtime& r, Args& a) {
        // The end code travels back through the second argument, passed by reference. It is
        // written after a failed run too, so the caller can look at it when the result is .F.;
        // GCMD_EXEC and PRG_EXEC follow the same pattern.
        std::string end;
        bool ok = gcmdRun(r, a[0].str(), &end);
        a.setRef(1, text(end));
        return boolean(ok);
      },
      0, 2);
  reg.add(
      "GCMD_END",
      [](Runtime& r, Args&) {
        gcmdEnd(r);
        return Value();
      },
      0, 0);
  reg.add(
      "GCMD_EXEC",
      [](Runtime& r, Args& a) {
        std::string end;
        bool ok = gcmdExec(r, a[0].str(), a[1].str(), &end);
        a.setRef(2, text(end));
        return boolean(ok);
      },
      1, 3);
  reg.add(
      "GCMD_EXSECT", [](Runtime& r, Args& a) { return boolean(gcmdExSect(r, a[0].str())); }, 0, 1);
  reg.add(
      "GCMD_GETSECTION",
      [](Runtime& r, Args& a) {
        // Starts at 0, so the caller's second argument receives 0 unless gcmdGetSection stores a
        // line.
        int line = 0;
        std::string s = gcmdGetSection(r, a[0].str(), &line);
        a.setRef(1, number(line));
        return text(s);
      },
      1, 2);
  reg.add(
      "GCMD_GETCMD", [](Runtime& r, Args& a) { return text(gcmdGetCmd(r, a[0])); }, 0, 1);
  reg.add(
      "GCMD_DESCR", [](Runtime& r, Args&) { return gcmdDescr(r); }, 0, 0);
  reg.add(
      "GCMD_ESC",
      [](Runtime& r, Args& a) {
        // The empty optional keeps a call without a logical argument apart from GCMD_ESC(.F.),
        // which a plain bool could not do.
        std::optional<bool> set;
        if (a[0].isLogical()) set = a[0].logical();
        return boolean(gcmdEsc(r, set));
      },
      0, 1);
  reg.add(
      "GCMD_LIST",
      [](Runtime& r, Args& a) {
        // No matching command gives an empty array, not NIL, so callers can loop over the result
        // without a test.
        std::vector<Value> out;
        for (const auto& c : gcmdList(r, a[0].str(), {a[1].str(), a[2].str(), a[3].str()}))
          out.push_back(c.toValue());
        return Value::array(std::move(out));
      },
      0, 4);
  reg.add(
      "VF_GCMD",
      [](Runtime& r, Args& a) {
        std::string name;
        long counter = 0;
        bool ok = vfGcmd(r, a[0].str(), &name, &counter);
        // Name and counter are written back only on success; after a failed look-up the caller's
        // variables keep their old contents, unlike the end code of GCMD_RUN.
        if (ok) {
          a.setRef(1, text(name));
          a.setRef(2, number(static_cast<double>(counter)));
        }
        return boolean(ok);
      },
      1, 3);
  reg.add(
      "HLP_GCMD",
      [](Runtime& r, Args& a) {
        PickRequest q;
        // A corner that is not a number is left as PickRequest sets it, so a caller can give some
        // positions and skip others.
        if (a[0].isNum()) q.top = static_cast<int>(a[0].num());
        if (a[1].isNum()) q.left = static_cast<int>(a[1].num());
        if (a[2].isNum()) q.bottom = static_cast<int>(a[2].num());
        q.prefix = a[3].str();
        // The block is called once, before the list opens, and the text of its result names the
        // field; any other type leaves the default.
        if (a[4].isBlock()) q.field = r.callBlock(a[4], {}).str();
        return boolean(hlpGcmd(r, q, a[5]));
      },
      0, 6);

  reg.add(
         "PRG_EXEC",
         [](Runtime& r, Args& a) {
           ScriptOrigin o;
           // The origin comes as {code, section, line}. A shorter array fills just its leading
           // members, so {'ABC'} sets the code and leaves section and line at their defaults.
           if (a[2].isArray()) {
             const auto& it = a[2].arrayRef()->items;
             if (it.size() > 0) o.code = it[0].str();
             if (it.size() > 1) o.section = it[1].str();
             if (it.size() > 2) o.sectionLine = static_cast<int>(it[2].num());
           }
           std::string end;
           bool ok = prgExec(r, a[0].str(), &end, o);
           a.setRef(1, text(end));
           return boolean(ok);
         },
         1, 3)
      .scriptsOnly();
  reg.add(
         "ABANDON",
         [](Runtime& r, Args& a) {
           // Without a text as second argument the run ends with the normal end code.
           abandon(r, a[0].str(), a[1].isText() ? a[1].str() : std::string(kEndNormal));
           return Value();
         },
         0, 2)
      .scriptsOnly();
  reg.add(
      "H_MB", [](Runtime& r, Args& a) { return hMb(r, a[0].str()); }, 1, 1);
  // This function and the next rebuild the run state from the value passed and use no Runtime, so
  // they describe that state and not whatever is running now.
  reg.add(
      "PRG_EXEC_POBJ_PLACE",
      [](Runtime&, Args& a) { return text(runPlace(RunState::fromValue(a[0]))); }, 1, 1);
  reg.add(
      "PRG_EXEC_POBJ_LINIA",
      [](Runtime&, Args& a) { return text(runLine(RunState::fromValue(a[0]))); }, 1, 1);
  // The text is taken from the second argument and the flag from the third. The first one is not
  // read, but callers must still pass it to keep the positions.
  reg.add(
         "PCOMANDA", [](Runtime& r, Args& a) { return pComanda(r, a[1].str(), a[2].logical()); }, 2,
         3)
      .scriptsOnly();
  reg.add(
      "INITMSG",
      [](Runtime& r, Args& a) {
        initMsg(r, a[0].str());
        return Value();
      },
      0, 1);
  reg.add(
      "NEWMSG",
      [](Runtime& r, Args&) {
        newMsg(r);
        return Value();
      },
      0, 0);
  reg.add(
      "PUTMSG",
      [](Runtime& r, Args& a) {
        putMsg(r, a[0].str());
        return Value();
      },
      0, 1);
  reg.add(
      "ENDMSG",
      [](Runtime& r, Args&) {
        endMsg(r);
        return Value();
      },
      0, 0);
  reg.add(
      "TDOC_VFPSINTAX", [](Runtime& r, Args& a) { return boolean(tdocVfpSintax(r, a[0].str())); },
      1, 1);

  if (parts.commandEditor) registerCommandEditorFunctions(rt);

  Runtime* self = &rt;
  // The position is asked for when an error is handled, not now, so it reflects the script running
  // at that moment.
  errorHandlerHooks(rt).scriptPosition = [self] { return currentScriptPosition(*self); };
  // The printing layer's fixed points (RUND, FN_PRN, the spool commands)
  // run the store's command of that code; a missing one is skipped.
  output::setCommandRunner(rt, runStoreCommand);
  installEntityHooks(rt);
  wireHelpCommands(rt);
  // Kept as the last step, so that whatever the runtime had cached is dropped once the new
  // functions and hooks are in place.
  rt.clearCache();
}

// Calling this after registerScriptFunctions has already wired a toolkit does no harm: the two
// callbacks are simply assigned again.
void installScriptUiHooks(Runtime& rt) {
  wireHelpCommands(rt);
}

}  // namespace qv::scripts
