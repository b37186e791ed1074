// The import/export menu of a browse (see package_menu.h).
#include "scripts/packages/package_menu.h"

#include <algorithm>
#include <vector>

#include "core/by_name.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"
#include "scripts/store/command_store.h"
#include "scripts/store/hooks.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::packages {

namespace {

// The prefix must be exactly five characters long, because packageAction compares it with the
// first five of the code.
struct Code {
  const char* prefix;
  const char* function;
  bool journal;
};
constexpr Code kCodes[] = {
    {"INOMM", "NOMM_IMPORT", false}, {"ITRAN", "TRAN_JIMPORT", true},
    {"IFAC_", "FAC_IMPORT", false},  {"IINC_", "INC_JIMPORT", true},
    {"ENOMM", "NOMM_EXPORT", false}, {"ETRAN", "TRAN_EXPORT", true},
    {"EFAC_", "FAC_EXPORT", false},  {"EINC_", "INC_EXPORT", true},
    {"EFURF", "FURF_EXPORT", false}, {"EFACF", "FACF_EXPORT", false},
    {"ELOTF", "LOTF_EXPORT", false},
};

// Does nothing when the runtime has no user interface, as may be the case in a batch.
void beep(Runtime& rt) {
  if (ui::Toolkit* tk = ui::uiOf(rt)) tk->beepKey();
}

}  // namespace

// "ifac_12" is cut to "IFAC_" and gives FAC_IMPORT; a code shorter than five characters matches
// nothing and gives the empty action.
PackageAction packageAction(const std::string& code) {
  std::string c = upperAscii(code).substr(0, 5);
  for (const Code& k : kCodes)
    if (c == k.prefix) return {k.function, k.journal};
  return {};
}

bool runPackage(Runtime& rt, const std::string& code, const std::string& journal) {
  PackageAction a = packageAction(trimBlanks(code));
  // The registry is asked first so that a function this program lacks ends in a beep and false,
  // without reaching callByNameRequired.
  if (a.function.empty() || !rt.registry().find(a.function)) {
    beep(rt);
    return false;
  }
  std::vector<Value> args = {Value::chr(trimBlanks(code))};
  if (a.journal) args.push_back(Value::chr(journal));
  Value ok = callByNameRequired(rt, a.function, args);
  // An answer that is not a logical value counts as false.
  return ok.isLogical() && ok.logical();
}

// An odd remainder goes to the right: "Export" in 15 has a core of 8, so 3 dashes go before it and
// 4 after, "--- Export ----". A word that with its blanks fills the width is returned without
// dashes.
std::string groupHeading(const std::string& word, std::size_t width) {
  width = std::max<std::size_t>(width, 10);
  std::string core = " " + word + " ";
  if (core.size() >= width) return core;
  std::size_t left = (width - core.size()) / 2;
  return std::string(left, '-') + core + std::string(width - core.size() - left, '-');
}

std::optional<entity::MenuEntry> importExportMenu(Runtime& rt, const std::string& module,
                                                  const std::string& journal) {
  // A program without the packages (the operator edition) offers no menu.
  if (!rt.registry().find("PAC_EXPORT")) return std::nullopt;
  std::vector<scripts::ListedCommand> imports =
      scripts::gcmdList(rt, scripts::packagePrefix('I', module));
  std::vector<scripts::ListedCommand> exports =
      scripts::gcmdList(rt, scripts::packagePrefix('E', module));
  if (imports.empty() && exports.empty()) return std::nullopt;
  entity::MenuEntry m;
  m.caption = imports.empty() ? "Export" : exports.empty() ? "Import" : "ImpExp";
  // The longest name over both lists, trailing blanks left out, so that the two headings come out
  // equally wide.
  std::size_t width = 0;
  for (const auto* list : {&imports, &exports})
    for (const scripts::ListedCommand& c : *list)
      width = std::max(width, rtrimBlanks(c.name).size());
  const bool headed = !imports.empty() && !exports.empty();
  auto group = [&](const std::vector<scripts::ListedCommand>& list, const char* word) {
    if (headed) {
      m.entries.emplace_back(groupHeading(word, width), "");
      // The empty action keeps m.actions in step with m.entries, where a command's action sits at
      // the same index as its caption; an entry added without one would shift those after it.
      m.actions.emplace_back();
    }
    for (const scripts::ListedCommand& c : list) {
      m.entries.emplace_back(rtrimBlanks(c.name), "");
      std::string code = trimBlanks(c.code);
      // The code and the journal are captured by value, because the action runs after this
      // function has returned and its locals are gone.
      m.actions.push_back([code, journal](Runtime& r) {
        // Gives X_OPER a frame of its own for the one action, like the one runImport sets up.
        Runtime::Frame f(r, "IMPEXP");
        r.declarePrivate("X_OPER", Value::chr("O"));
        (void)runPackage(r, code, journal);
      });
    }
  };
  group(imports, "Import");
  group(exports, "Export");
  return m;
}

std::function<std::vector<entity::MenuEntry>(Runtime&)> importExportOnOpen(std::string module,
                                                                           std::string journal) {
  // The closure owns both strings, so it can be stored with the browse; the command lists are read
  // when it is called, not here.
  return [module = std::move(module), journal = std::move(journal)](Runtime& rt) {
    std::vector<entity::MenuEntry> v;
    // Without a menu the vector stays empty, which adds no entry to the browse.
    if (auto m = importExportMenu(rt, module, journal)) v.push_back(std::move(*m));
    return v;
  };
}

}  // namespace qv::packages
