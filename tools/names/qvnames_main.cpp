// qvnames [NAME...]
//
// Where a registry name is registered: for each name given (any case), or for
// every name when none is, one line "NAME  file:line" with the source file
// (from the top of the tree) and line of the registration, as QBRANI and
// QBRANU register them (programs/operations, programs/utility). A name that
// is not registered gets "NAME  -" and the exit level 1. A name registered
// by a helper (an entity's OP_<E>, a table of rows) names the helper's file.
//
// A developer's look-up: `qvnames SR_TDOC` in place of a grep.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formula/registry.h"
#include "platform/term/virtual_backend.h"
#include "platform/value/text.h"
#include "programs/operations/month_dialog.h"
#include "programs/operations/operations_program.h"
#include "programs/operations/register_month.h"
#include "programs/operations/register_periods.h"
#include "programs/startup/program_shell.h"
#include "programs/utility/register_corrections.h"
#include "programs/utility/register_utility.h"

using namespace qv;

namespace {

// The file below the top of the tree (QV_SOURCE_DIR, given by the build).
std::string fromTop(std::string_view file) {
  constexpr std::string_view top = QV_SOURCE_DIR;
  if (file.starts_with(top)) file.remove_prefix(top.size());
  return std::string(file);
}

std::string where(const Registry::Entry& e) {
  return fromTop(e.file) + ":" + std::to_string(e.line);
}

}  // namespace

int main(int argc, char** argv) {
  static operations::EditionHooks edition;
  auto [rt, tk] = operations::openProgram(edition, std::make_unique<term::VirtualBackend>());
  operations::registerOperationsProgram(rt, edition);
  utility::registerUtilityFunctions(rt, tk);
  utility::registerCorrectionFunctions(rt.registry());
  // What a run registers as it starts: the working month's and the periods'
  // dialogs (their hosts are never called here).
  static operations::MonthDialogHost month;
  operations::registerMonthFunctions(rt, month);
  operations::registerPeriodFunctions(rt, tk);
  const Registry& reg = rt.registry();

  if (argc < 2) {
    std::vector<const Registry::Entry*> all;
    reg.forEach([&](const Registry::Entry& e) { all.push_back(&e); });
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (const Registry::Entry* e : all)
      std::printf("%s  %s\n", e->name.c_str(), where(*e).c_str());
    return 0;
  }
  int level = 0;
  for (int i = 1; i < argc; ++i) {
    const Registry::Entry* e = reg.find(argv[i]);
    if (!e) level = 1;
    std::printf("%s  %s\n", upperAscii(argv[i]).c_str(), e ? where(*e).c_str() : "-");
  }
  return level;
}
