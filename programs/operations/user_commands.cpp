// The start and end commands of a run (see user_commands.h).
#include "programs/operations/user_commands.h"

#include <algorithm>
#include <memory>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "platform/os/env.h"
#include "platform/table/table.h"
#include "platform/value/text.h"
#include "programs/operations/declarations.h"

namespace qv::operations {
namespace {

// Finds the start and end commands of a run and carries them out. When the command store's
// functions are registered the work goes through them by name; otherwise the gcmd table is read
// directly and only declarations are evaluated. Code lists come from commandCodes, which both run
// loops walk in the order given.
struct StoredCommand {
  std::string code, text;
};

// The usable commands of table gcmd whose code begins with prefix (exact
// code when `exact`), read-only, in code order.
std::vector<StoredCommand> readCommands(Runtime& rt, const std::string& prefix, bool exact) {
  std::vector<StoredCommand> out;
  int n = slotOf(rt, "gcmd");
  if (n <= 0) return out;
  // Slots count from one and the registry from zero, so slot 1 is registry entry 0.
  std::string path = coreState(rt).registry[static_cast<std::size_t>(n - 1)].file + ".DBF";
  std::unique_ptr<table::Table> t;
  table::OpenMode m;
  m.readOnly = true;
  if (!table::Table::open(runEnv(rt), path, m, nullptr, &t).ok()) return out;
  // A position of zero or less means the column is absent. Without code or command text nothing is
  // read; the other two columns are optional filters.
  int pCod = t->fieldPos(col::COD), pCmd = t->fieldPos(col::CMD), pOpen = t->fieldPos(col::DESCH),
      pAplic = t->fieldPos(col::APLIC);
  std::string appl = rt.hasVar("H_APPLCODE") ? trimBlanks(rt.getVar("H_APPLCODE").str()) : "";
  if (pCod > 0 && pCmd > 0)
    for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1)) {
      if (t->deleted()) continue;
      std::string cod = trimBlanks(t->get(pCod).str());
      // The prefix must stand at the start: "1_" accepts "1_A" but not "A1_".
      if (exact ? cod != prefix : cod.rfind(prefix, 0) != 0) continue;
      if (pOpen > 0 && !t->get(pOpen).logical()) continue;
      std::string aplic = pAplic > 0 ? trimBlanks(t->get(pAplic).str()) : "";
      // An empty application list admits every application. Otherwise the code must occur in it:
      // "MO" admits "O" but not "R", and an unset application code admits none.
      if (!aplic.empty() && (appl.empty() || aplic.find(appl) == std::string::npos)) continue;
      out.push_back({cod, t->get(pCmd).str()});
    }
  (void)t->close();
  // Records arrive in table order, so code order has to be made here.
  std::sort(out.begin(), out.end(),
            [](const StoredCommand& a, const StoredCommand& b) { return a.code < b.code; });
  return out;
}

// All three functions are required, because runStartCommand calls them as one begin, read and end
// sequence.
bool storeRegistered(Runtime& rt) {
  for (const char* f : {"GCMD_BEGIN", "GCMD_GETSECTION", "GCMD_END"})
    if (!isRegistered(rt, f)) return false;
  return true;
}

}  // namespace

std::vector<std::string> commandCodes(Runtime& rt, const std::string& prefix) {
  std::vector<std::string> codes;
  if (auto list = callByName(rt, "GCMD_LIST", {Value::chr(prefix)})) {
    // An answer that is not an array gives an empty list; the table is not consulted once
    // GCMD_LIST has answered.
    if (list->isArray())
      for (const Value& rec : list->arrayRef()->items) {
        if (rec.isArray() && !rec.arrayRef()->items.empty())
          codes.push_back(trimBlanks(rec.arrayRef()->items[0].str()));
        else if (rec.isText())
          codes.push_back(trimBlanks(rec.str()));
      }
    return codes;
  }
  for (const StoredCommand& c : readCommands(rt, prefix, false)) codes.push_back(c.code);
  return codes;
}

bool runStartCommand(Runtime& rt, const std::string& code) {
  if (!storeRegistered(rt)) {
    auto found = readCommands(rt, code, true);
    if (found.empty()) return false;
    runDeclarations(rt, commandSection(found.front().text, "DECLARATII"));
    return true;  // the INITIALIZARI script waits for the interpreter
  }
  // This result and that of GCMD_GETSECTION are dereferenced untested, relying on storeRegistered
  // having found both names.
  Value active = *callByName(rt, "GCMD_BEGIN", {Value::chr(code)});
  if (!active.isLogical() || !active.logical()) return false;
  Value decl = *callByName(rt, "GCMD_GETSECTION", {Value::chr("DECLARATII")});
  if (decl.isText()) runDeclarations(rt, decl.str());
  auto has = callByName(rt, "GCMD_EXSECT", {Value::chr("INITIALIZARI")});
  // Only a definite non-true logical answer is trusted to mean no section; with no GCMD_EXSECT the
  // run is attempted.
  if (!has || (has->isLogical() && has->logical()))
    callByName(rt, "GCMD_RUN", {Value::chr("INITIALIZARI")});
  callByName(rt, "GCMD_END");
  return true;
}

void runStartCommands(Runtime& rt) {
  for (const std::string& code : commandCodes(rt, "1_")) runStartCommand(rt, code);
}

int runEndCommands(Runtime& rt) {
  // There is no table fallback here: without GCMD_EXEC no end command is run.
  if (!isRegistered(rt, "GCMD_EXEC")) return 0;
  int n = 0;
  for (const std::string& code : commandCodes(rt, "9_")) {
    callByName(rt, "GCMD_EXEC", {Value::chr(code)});
    ++n;
  }
  return n;
}

}  // namespace qv::operations
