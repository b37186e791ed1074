// Test support of the packages: a workstation over a demo database with the
// functions a package command calls, messages caught, commands added to the
// command store, package files and table files read whole.
//
// Layer: scripts/packages (test support; header only). Used by the tests of
// the importers and exporters of every subsystem.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/journal.h"
#include "core/register_core.h"
#include "core/register_dates.h"
#include "core/register_records.h"
#include "platform/os/textfile.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/table/table.h"
#include "platform/table/test_util.h"
#include "platform/value/text.h"
#include "reference/reference_testkit.h"
#include "scripts/bindings/register_scripts.h"
#include "scripts/packages/package_import.h"
#include "scripts/packages/register_packages.h"
#include "ui/bindings/register_ui.h"

namespace qv::packages::testing {

using reference::testing::Workstation;

// The functions of a package command and the tellings caught.
inline void preparePackages(Runtime& rt, std::vector<std::string>* told) {
  registerCoreFunctions(rt.registry());
  registerDateFunctions(rt.registry());
  table::registerTableFunctions(rt.registry());
  ui::registerUiFunctions(rt.registry());
  scripts::registerScriptFunctions(rt);
  registerPackageFunctions(rt.registry());
  setRecordsUiHooks(rt, {});
  packageHooks(rt).tell = [told](const std::string& t) { told->push_back(t); };
}

// The file of a catalogued table.
inline std::string tableFile(Runtime& rt, const std::string& alias) {
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == alias) return e.file + ".DBF";
  return "";
}

// Adds (or replaces the text of) a command of the store.
inline void putCommand(Runtime& rt, const std::string& code, const std::string& text) {
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(
      table::Table::open(Env::posix(), tableFile(rt, "gcmd"), {true, false}, nullptr, &t).ok());
  std::string padded = code;
  padded.resize(6, ' ');
  bool found = false;
  for ((void)t->goTop(); !t->eof() && !found; (void)t->skip(1))
    found = !t->deleted() && t->get(t->fieldPos("COD")).str() == padded;
  if (found) {
    (void)t->skip(-1);
  } else {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(t->fieldPos("COD"), Value::chr(code)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("NUME"), Value::chr("Pachet " + code)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("DESCH"), Value::logical(true)).ok());
  }
  ASSERT_TRUE(t->put(t->fieldPos("CMD"), Value::memo(text)).ok());
  ASSERT_TRUE(t->flush().ok());
  ASSERT_TRUE(t->close().ok());
}

inline std::string readBytes(const std::string& path) {
  std::string bytes;
  (void)readWholeFile(Env::posix(), path, &bytes);
  return bytes;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(writeWholeFile(Env::posix(), path, bytes).ok()) << path;
}

// The operations log: an import records its start and end there whatever
// becomes of its documents.
inline const std::vector<std::string> kOperationsLog = {"HLOG.DBF"};

// Every DBF, NTX and DBT under dir (names relative to it), read whole, but
// those named in `skip` (upper case, relative): what a refused document must
// leave byte for byte.
inline std::map<std::string, std::string> tableFiles(const std::string& dir,
                                                     const std::vector<std::string>& skip = {}) {
  std::map<std::string, std::string> out;
  for (auto& [file, bytes] : table::testing::folderFiles(Env::posix(), dir)) {
    const std::string name = upperAscii(file);
    const std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
    if (ext != ".DBF" && ext != ".NTX" && ext != ".DBT") continue;
    if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
    out[name] = std::move(bytes);
  }
  return out;
}

// The names of the files that differ between two tableFiles() (or are in
// one only), joined: "" when every byte is the same.
inline std::string differingFiles(const std::map<std::string, std::string>& a,
                                  const std::map<std::string, std::string>& b) {
  std::string out;
  for (const auto& [name, bytes] : a) {
    auto it = b.find(name);
    if (it == b.end() || it->second != bytes) out += name + " ";
  }
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) out += name + " ";
  return out;
}

// A workstation ready for packages over a fresh demo database.
class PackageTest : public reference::testing::DemoDatabase {
 protected:
  void SetUp() override {
    DemoDatabase::SetUp();
    preparePackages(rt(), &told);
    rt().declarePublic("X_PACDIR", Value::chr(d.path + "/"));
  }
  std::string pac(const std::string& name) const { return d.path + "/" + name; }
  // Whether a journal of JURVELTO is left in the data directory tree.
  bool journalLeft() const {
    std::string jdir = runJournal(const_cast<PackageTest*>(this)->rt()).journalPath("JURVELTO");
    return Env::posix().exists(jdir);
  }
  std::vector<std::string> told;
};

}  // namespace qv::packages::testing
