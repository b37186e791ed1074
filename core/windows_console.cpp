// The Windows console seen from formulas and from the start of a run (see
// windows_console.h).
#include "core/windows_console.h"

#include "core/core_state.h"
#include "core/windows_rules.h"
#include "platform/formula/registry.h"
#include "platform/os/env.h"
#include "platform/term/console_window.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// Fractions are cut toward zero, 7.9 to 7, and a value that is no number counts as 0.
int whole(const Value& v) {
  return v.isNum() ? static_cast<int>(v.num()) : 0;
}

Value setTitle(Runtime&, Args& a) {
  if (a[0].isText()) term::setConsoleTitle(a[0].str());
  return Value();
}

Value delCloseMenu(Runtime&, Args&) {
  term::removeCloseItem();
  return Value();
}

// {columns, rows} of the visible window.
Value readConsoleSize(Runtime&, Args&) {
  int cols = 0, rows = 0;
  // A failed query gives an empty Value instead of an array, so callers must test the answer
  // before indexing it.
  if (!term::visibleConsoleSize(&cols, &rows)) return Value();
  return Value::array({Value::num(cols), Value::num(rows)});
}

// {font index, {width, height}, family, weight, face name}.
Value getConsoleFont(Runtime&, Args&) {
  term::ConsoleFont f;
  if (!term::currentConsoleFont(&f)) return Value();
  return Value::array({Value::num(f.index),
                       Value::array({Value::num(f.width), Value::num(f.height)}),
                       Value::num(f.family), Value::num(f.weight), Value::chr(f.face)});
}

// Takes the same layout that getConsoleFont answers, so a font read earlier can be handed back to
// restore it. A list of fewer than five items changes nothing, and the answer is an empty Value on
// every path.
Value setConsoleFont(Runtime&, Args& a) {
  const ArrayRef& list = a[0].arrayRef();
  if (!list || list->items.size() < 5) return Value();
  const std::vector<Value>& item = list->items;
  term::ConsoleFont f;
  f.index = whole(item[0]);
  // Without a proper size pair, width and height keep the defaults of ConsoleFont.
  if (const ArrayRef& size = item[1].arrayRef(); size && size->items.size() >= 2) {
    f.width = whole(size->items[0]);
    f.height = whole(size->items[1]);
  }
  f.family = whole(item[2]);
  f.weight = whole(item[3]);
  f.face = consoleFaceName(item[4].isText() ? item[4].str() : std::string());
  term::setConsoleFont(f);
  return Value();
}

}  // namespace

void consoleSetUp(Runtime& rt, const std::optional<std::string>& dataPath) {
  Env& env = runEnv(rt);
  int major = 0, minor = 0;
  // The version must be read first: consoleSetUpApplies judges the numbers windowsVersion fills
  // in. If either says no, neither title nor menu is touched.
  if (!windowsVersion(env.systemName(), &major, &minor) || !consoleSetUpApplies(major, minor))
    return;
  if (rt.hasVar("H_APPLIDNT")) {
    // Held in a local because id may refer into it and is used below.
    const Value identity = rt.getVar("H_APPLIDNT");
    const ArrayRef& id = identity.arrayRef();
    const std::string product = id && id->items.size() > 1 ? id->items[1].str() : std::string();
    // The current directory as the system gives it: "C:\DIR\SUB".
    const std::string cwd = env.currentDir();
    // "C:\DIR\SUB" splits into drive C and "\DIR\SUB"; a path without a drive letter is passed
    // whole, with C as the drive.
    const char drive = cwd.size() > 1 && cwd[1] == ':' ? cwd[0] : 'C';
    const std::string dir = cwd.size() > 1 && cwd[1] == ':' ? cwd.substr(2) : cwd;
    term::setConsoleTitle(
        consoleTitle(product, dataPath ? trimBlanks(*dataPath) : std::string(), drive, dir));
  }
  // Independent of the title: it applies even when H_APPLIDNT is not set.
  if (closeMenuOff(env.variable("H_CLOSEMENU"))) term::removeCloseItem();
}

// The functions above are local to this file, so formulas reach them only through the names added
// here.
void registerConsoleFunctions(Registry& reg) {
  reg.add("SETCONSOLETITLE", &setTitle, 0, 1);
  reg.add("DELCLOSEMENU", &delCloseMenu, 0, 0);
  reg.add("H_READCONSOLESIZE", &readConsoleSize, 0, 0);
  reg.add("GETCONSOLEFONT", &getConsoleFont, 0, 0);
  reg.add("SETCONSOLEFONT", &setConsoleFont, 0, 1);
}

}  // namespace qv
