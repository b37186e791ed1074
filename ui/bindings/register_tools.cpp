// The functions of the menus, memo editor, sub-memo container, text viewer,
// text files, calculator and calendar as formulas and scripts call them.
//
// Layer: ui. registerToolFunctions() is called from registerUiFunctions().
// The text-file functions keep their one input and one output file on the
// runtime; a failed file operation ends the program through the core's
// fatal door. "@var" arguments receive secondary results.
#include "ui/bindings/register_tools.h"
#include "ui/bindings/formula_args.h"

#include "core/core_state.h"
#include "core/exit_hook.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "ui/bindings/register_windows.h"
#include "ui/desk/calculator.h"
#include "ui/desk/calendar.h"
#include "ui/memo/memoedit.h"
#include "ui/memo/submemo.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/viewer/textio.h"
#include "ui/viewer/textview.h"

namespace qv::ui {
namespace {

// Exposes sub-memos, text files, the viewer and editor, the calculator and the calendar to
// formulas under H_ names. Each wrapper unpacks its Value arguments, calls one helper and wraps
// the result again. The text-file wrappers share one TextFiles object per Runtime, fetched through
// filesOf, so a file opened by one call is the one later calls read, write or close. The wrappers
// that draw ask uiOf for the toolkit first and return false, 0 or Nil when none is attached.
struct TextFilesExt {
  std::unique_ptr<TextFiles> files;
};
// Creates the object on first use and keeps it in the runtime's extension slot, so the open files
// and the line count last from call to call.
TextFiles& filesOf(Runtime& rt) {
  std::unique_ptr<TextFiles>& f = rt.ext<TextFilesExt>().files;
  if (!f)
    f = std::make_unique<TextFiles>(
        [](int level, const std::string& text) { fatalExit(level, text); }, runEnv(rt));
  return *f;
}

using args::optText;
// Anything but a number gives d. A fraction is cut toward zero, so 66.9 becomes 66.
int intOr(const Value& v, int d) {
  return v.isNum() ? static_cast<int>(v.num()) : d;
}

Value getSubmemoFn(Runtime&, Args& a) {
  auto t = getSubmemo(a[0].str(), a[1].str());
  // The dereference below relies on fatalExit not returning.
  if (!t) fatalExit(1, kSubmemoDamaged);
  return Value::memo(*t);
}

Value putSubmemoFn(Runtime&, Args& a) {
  // putSubmemo edits this copy. The caller's variable is replaced only after Ok, so a refused
  // change leaves it as it was.
  std::string c = a[0].str();
  auto r = putSubmemo(c, a[1].str(), a[2].str());
  if (r == SubmemoResult::Damaged) fatalExit(1, kSubmemoDamaged);
  if (r != SubmemoResult::Ok) return Value::logical(false);
  a.setRef(0, Value::memo(c));
  return Value::logical(true);
}

Value getLineFn(Runtime& rt, Args& a) {
  std::string line, end;
  bool got = filesOf(rt).getLine(line, end);
  // Both variables are written even when got is false, so a script must test the result rather
  // than the text.
  a.setRef(0, Value::chr(line));
  a.setRef(1, Value::chr(end));
  return Value::logical(got);
}

Value editFileFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return Value::logical(false);
  return Value::logical(
      editFile(*tk, a[0].str(), a[1].str(), intOr(a[2], 0), intOr(a[3], 66), optText(a[4])));
}

Value viewFileFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return Value::logical(false);
  return viewFile(*tk, a[0].str(), a[1].str(), intOr(a[2], 1024), intOr(a[3], 66), optText(a[4]));
}

Value calculatorFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return Value::num(0);
  // An absent or non-numeric argument goes on as nullopt, which keeps it distinct from an explicit
  // 0.
  return Value::num(
      calculator(*tk, a[0].isNum() ? std::optional<double>(a[0].num()) : std::nullopt));
}

Value calendarFn(Runtime& rt, Args& a) {
  Toolkit* tk = uiOf(rt);
  if (!tk) return Value();
  // The two numbers and the date are optional independently of each other. No date chosen comes
  // back as Nil.
  auto d = calendar(*tk, a[0].isNum() ? std::optional<int>(intOr(a[0], 0)) : std::nullopt,
                    a[1].isNum() ? std::optional<int>(intOr(a[1], 0)) : std::nullopt,
                    a[2].isDate() ? std::optional<Date>(a[2].date()) : std::nullopt);
  return d ? Value::date(*d) : Value();
}

}  // namespace

int inputLinesRead(Runtime& rt) {
  return filesOf(rt).linesRead();
}

void registerToolFunctions(Registry& reg) {
  // The two numbers after the function are the least and most arguments accepted. Wrappers index
  // optional arguments without testing the count.
  reg.add("H_GETSUBMEMO", &getSubmemoFn, 2, 2);
  reg.add("H_PUTSUBMEMO", &putSubmemoFn, 2, 3);
  reg.add(
      "H_MEMOCHKSUM", +[](Runtime&, Args& a) { return Value::chr(memoChecksum(a[0].str())); }, 0,
      1);
  reg.add(
      "H_OPENINP",
      +[](Runtime& rt, Args& a) { return Value::logical(filesOf(rt).openInp(a[0].str())); }, 1, 1);
  reg.add("H_GETLINE", &getLineFn, 0, 2);
  reg.add(
      "H_GETCHAR",
      +[](Runtime& rt, Args&) {
        // The string is built with an explicit length of one, so a zero byte still comes back as
        // one character and not as an empty string.
        return Value::chr(std::string(1, static_cast<char>(filesOf(rt).getChar())));
      },
      0, 0);
  reg.add(
      "H_CLOSEINP", +[](Runtime& rt, Args&) { return Value::logical(filesOf(rt).closeInp()); }, 0,
      0);
  reg.add(
      "H_OPENOUT",
      +[](Runtime& rt, Args& a) {
        return Value::logical(filesOf(rt).openOut(a[0].str(), a[1].logical()));
      },
      1, 2);
  reg.add(
      "H_PUTLINE",
      +[](Runtime& rt, Args& a) {
        // A missing terminator selects the one-argument putLine and its own default. An explicit
        // empty string is still passed on as given.
        auto end = optText(a[1]);
        return Value::logical(end ? filesOf(rt).putLine(a[0].str(), *end)
                                  : filesOf(rt).putLine(a[0].str()));
      },
      1, 2);
  reg.add(
      "H_CLOSEOUT",
      +[](Runtime& rt, Args& a) {
        auto trailer = optText(a[0]);
        return Value::logical(trailer ? filesOf(rt).closeOut(*trailer) : filesOf(rt).closeOut());
      },
      0, 1);
  // Every operation of the text-file layer already ends the program when it
  // fails, so a script that reaches H_FILEERR finds the last one succeeded.
  reg.add(
      "H_FILEERR",
      +[](Runtime& rt, Args& a) { return Value::logical(filesOf(rt).fileErr({}, a[0].str())); }, 0,
      1);
  reg.add(
      "H_MEMOREAD",
      +[](Runtime& rt, Args& a) { return Value::memo(filesOf(rt).memoRead(a[0].str())); }, 1, 1);
  reg.add(
         "H_MEMOWRIT",
         +[](Runtime& rt, Args& a) {
           return Value::logical(filesOf(rt).memoWrite(a[0].str(), a[1].str()));
         },
         2, 2)
      .scriptsOnly();
  reg.add("H_EDITFILE", &editFileFn, 1, 5).scriptsOnly();
  reg.add("H_VIEWFILE", &viewFileFn, 1, 5);
  // Any number of arguments is accepted, but calculatorFn reads only the first.
  reg.add("H_CALCULATOR", &calculatorFn, 0, Registry::kVariadic);
  reg.add("H_CALENDAR", &calendarFn, 0, 3);
  registerWindowFunctions(reg);
}

}  // namespace qv::ui
