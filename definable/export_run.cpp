// The exports of a definable file run from formulas (see export_run.h).
#include "definable/export_run.h"

#include "core/core_state.h"
#include "core/interaction.h"
#include "definable/descriptors.h"
#include "definable/export_central.h"
#include "definable/export_extern.h"
#include "definable/export_pass.h"
#include "definable/field_codes.h"
#include "definable/file_entry.h"
#include "definable/fill.h"
#include "definable/operation_filter.h"
#include "definable/registry.h"
#include "entity/record/buffer.h"
#include "output/commands.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// Runs the stages of an export in order: filling the export file, centralising it and writing it
// out. opExportSel performs the stages whose arguments are text, each only while the earlier ones
// succeeded, and shares the CODEXPORT group of variables with the formulas. sal_PrintX uses it for
// the last stage alone and then starts RUND, and registerExports makes these calls available to
// formulas.
constexpr const char* kExportVars[] = {"CODEXPORT", "FISSURSA", "CODCIMP", "DENUMIRECIMP"};

std::string numberArg(const Value& v) {
  std::string n = v.isText()  ? trimBlanks(v.str())
                  : v.isNum() ? std::to_string(static_cast<int>(v.num()))
                              : "";
  // A single character gets a leading zero, so 7 and "7" both become "07".
  if (n.size() == 1) n = "0" + n;
  return n;
}

// BLD_FILTCB: the record filter of an external export as formula text.
std::string filterText(Runtime& rt, const std::string& listFilter) {
  std::string out = ".T.";
  if (const std::optional<OpFilter>& f = currentOperationFilter(rt); f && f->column) {
    char b[16];
    std::snprintf(b, sizeof b, "%4d", f->column);
    // Column 12 with formula X gives "( FIELDGET(  12)=X)"; without an operation filter the text
    // stays ".T.", so the list's own filter can be joined with .AND. in either case.
    out = "( FIELDGET(" + std::string(b) + ")=" + f->formula + ")";
  }
  const std::string own =
      cmps_Expr(rt, listFilter, [](const std::string& c) { return cmps_Fld(c); });
  if (!trimBlanks(own).empty()) out += ".AND.(" + own + ")";
  return out;
}

}  // namespace

bool opExportSel(Runtime& rt, const Value& exportCode, const Value& selection,
                 const Value& summaryList, const Value& format, const Value& fileName,
                 const Value& list) {
  Runtime::Frame frame(rt, "OPEXPORTSEL");
  // Declared only when absent, so variables of an outer caller are used as they are, and then
  // reset at the end.
  for (const char* v : kExportVars)
    if (!rt.hasVar(v)) rt.declarePrivate(v, Value::chr(""));
  rt.setVar("CODEXPORT", exportCode.isText() ? exportCode : Value::chr(""));
  entity::AreaScope caller(rt, coreState(rt).areas.current());
  bool ok = true;
  {
    // The filter built here belongs to this block; x_Export consults the operation filter for each
    // record, so it must be built before the stages run.
    OpFilterScope keep(rt);
    if (const std::optional<Definition>& def = runningDefinition(rt))
      buildOperationFilter(rt, def->filc, def->filv);
    // A break or an error in a stage ends up in the outcome, so the variables below are reset and
    // the result is false.
    const Runtime::Outcome o = rt.protect([&] {
      if (ok && exportCode.isText()) ok = x_Export(rt, selection);
      if (ok && summaryList.isText()) ok = x_Centralizare(rt, currentCode(rt), summaryList.str());
      if (ok && format.isText()) ok = x_Extern(rt, format.str(), fileName, list);
    });
    if (!o.ok) ok = false;
  }
  rt.setVar("CODEXPORT", Value::chr(""));
  rt.setVar("FISSURSA", Value::chr("  "));
  rt.setVar("CODCIMP", Value::chr(""));
  rt.setVar("DENUMIRECIMP", Value::chr(""));
  if (table::Table* t = currentFileTable(rt)) (void)t->goTop();
  return ok;
}

bool sal_PrintX(Runtime& rt, const std::string& number) {
  const std::string code = currentCode(rt);
  const int slot = slotOf(rt, lowerAscii(code) + "x");
  const auto& reg = coreState(rt).registry;
  // Slots count from 1 while the registry vector counts from 0, hence the upper bound and the
  // subtraction.
  if (code.empty() || slot <= 0 || slot > static_cast<int>(reg.size()) ||
      reg[static_cast<std::size_t>(slot - 1)].removed) {
    showCoreMessage(rt, code + "x -nedefinit in Catalogul fisierelor!");
    return false;
  }
  const std::string name = reg[static_cast<std::size_t>(slot - 1)].file + ".XML";
  // Nil in the first three places leaves out filling and centralising, so the records already in
  // the file are written as XLSXML.
  if (!opExportSel(rt, Value(), Value(), Value(), Value::chr("XLSXML"), Value(),
                   Value::chr(number)))
    return false;
  if (!rt.hasVar("X_1")) rt.declarePublic("X_1");
  rt.setVar("X_1", Value::chr(name));
  (void)output::runCommand(rt, "RUND");
  return true;
}

void registerExports(Registry& reg) {
  registerExportPass(reg);
  registerCentralisation(reg);
  reg.add(
      "OPEXPORTSEL",
      +[](Runtime& rt, Args& a) {
        return Value::logical(opExportSel(rt, a[0], a[1], a[2], a[3], a[4], a[5]));
      },
      0, 6);
  reg.add(
      "OPEXPORT",
      +[](Runtime& rt, Args& a) {
        // The same call without a selection: the arguments after the export code move up by one
        // place.
        return Value::logical(opExportSel(rt, a[0], Value(), a[1], a[2], a[3], a[4]));
      },
      0, 5);
  reg.add(
      "X_EXTERN",
      +[](Runtime& rt, Args& a) {
        return Value::logical(x_Extern(rt, a[0].isText() ? a[0].str() : "", a[1], a[2]));
      },
      1, 3);
  reg.add(
      "INELIST",
      +[](Runtime&, Args& a) {
        return Value::logical(inEList(a[0], a[1].isNum() ? static_cast<int>(a[1].num()) : 0));
      },
      1, 2);
  reg.add(
      "BLD_FILTCB",
      +[](Runtime& rt, Args& a) {
        // Wrapped in "{|| }", the text evaluates to a code block, so the filter itself is not
        // evaluated here.
        return rt.eval("{|| " + filterText(rt, a[0].isText() ? a[0].str() : "") + "}");
      },
      0, 1);
  reg.add(
      "DEXTEXP", +[](Runtime& rt) { return dExtExp(rt); });
  reg.add(
      "SPERIOADA", +[](Runtime& rt) { return sPerioada(rt); });
  reg.add(
      "SAL_PRINTX",
      +[](Runtime& rt, Args& a) { return Value::logical(sal_PrintX(rt, numberArg(a[0]))); }, 1, 1);
}

}  // namespace qv::definable
