// Formula bindings of the package framework (see register_packages.h).
#include "scripts/packages/register_packages.h"

#include "scripts/packages/package_export.h"
#include "scripts/packages/package_menu.h"
#include "scripts/packages/package_record.h"
#include "scripts/packages/package_sections.h"
#include "scripts/store/command_store.h"

namespace qv::packages {

namespace {

// A field name that is not text writes nothing, and the answer is NIL either way, so a script
// cannot tell from the result whether the write took place.
Value writeFld(Runtime& rt, Args& a) {
  if (a[0].isText()) writeField(rt, a[0].str(), a[1]);
  return Value::nil();
}

Value readFld(Runtime& rt, Args& a) {
  return a[0].isText() ? readField(rt, a[0].str()) : Value::nil();
}

// GCMDRUN(cSection, @cEndCode): inside a package run a failed section
// abandons the run.
Value gcmdRunFn(Runtime& rt, Args& a) {
  std::string code;
  // A section argument that is not text becomes "", which gcmdRun takes as the whole command text.
  std::string section = a[0].isText() ? a[0].str() : std::string();
  bool ok = scripts::gcmdRun(rt, section, &code);
  // The end code is handed back before the failure test, so the second argument is already set
  // when the abandon is thrown. Outside a package run nothing is thrown and the caller gets .F. to
  // handle itself.
  a.setRef(1, Value::chr(code));
  if (!ok && hasRecord(rt)) throw PackageAbandon(section, rollbackFor(code));
  return Value::logical(ok);
}

Value exportFn(Runtime& rt, Args& a) {
  return Value::logical(pacExport(rt, a[0].str(), a[1].isText() ? a[1].str() : "").ok);
}

// BLDIEMENU(cModule, cArgument): {caption, {entry texts}}, NIL when the
// browse has no package command.
Value menuFn(Runtime& rt, Args& a) {
  std::optional<entity::MenuEntry> m =
      importExportMenu(rt, a[0].str(), a[1].isText() ? a[1].str() : "");
  if (!m) return Value::nil();
  std::vector<Value> texts;
  for (const auto& e : m->entries) texts.push_back(Value::chr(e.first));
  return Value::array({Value::chr(m->caption), Value::array(std::move(texts))});
}

// One function serves both B_IMPORT and B_EXPORT: runPackage receives only the two arguments,
// never which of the two names was called. A second argument that is not text goes on as "".
Value startFn(Runtime& rt, Args& a) {
  return Value::logical(runPackage(rt, a[0].str(), a[1].isText() ? a[1].str() : ""));
}

}  // namespace

void registerPackageFunctions(Registry& reg) {
  reg.add("PAC_WRITEFLD", &writeFld, 2, 2);
  reg.add("PAC_READFLD", &readFld, 1, 1);
  reg.add("GCMDRUN", &gcmdRunFn, 1, 2).scriptsOnly();
  reg.add("PAC_EXPORT", &exportFn, 1, 2).scriptsOnly();
  reg.add("BLDIEMENU", &menuFn, 1, 2);
  reg.add("B_IMPORT", &startFn, 1, 2).scriptsOnly();
  reg.add("B_EXPORT", &startFn, 1, 2).scriptsOnly();
  // The unary plus turns the lambda into a plain function pointer, the form the other
  // registrations pass with &. Only the ok member of the export result reaches the script.
  reg.add(
         "FURF_EXPORT", +[](Runtime& rt, std::string code) { return furfExport(rt, code).ok; })
      .scriptsOnly();
  reg.add(
         "FACF_EXPORT", +[](Runtime& rt, std::string code) { return facfExport(rt, code).ok; })
      .scriptsOnly();
  reg.add(
         "LOTF_EXPORT", +[](Runtime& rt, std::string code) { return lotfExport(rt, code).ok; })
      .scriptsOnly();
}

}  // namespace qv::packages
