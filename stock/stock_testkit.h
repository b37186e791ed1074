// Test support of the receipts: the demo database of March 2024 (its receipt
// types and receipts 240001 internal open, 240002 import open, 240003
// validated), a run over it with the document types and the receipts
// registered, the messages caught instead of shown, and the record bytes of
// a table for before/after comparisons. Another workstation is a forked
// process with a run of its own.
//
// Layer: stock (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/access.h"
#include "core/core_test_util.h"
#include "core/journal.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/submemo_port.h"
#include "core/tables.h"
#include "core/testing/other_station.h"
#include "platform/formula/registry.h"
#include "platform/os/textfile.h"
#include "platform/table/bytes.h"
#include "platform/table/dbf_format.h"
#include "reference/register_reference.h"
#include "scripts/bindings/register_scripts.h"
#include "scripts/doctypes/register_doctypes.h"
#include "stock/register_stock.h"

namespace qv::stock::testing {

using namespace coretest;

// A golden text of stock/testdata.
inline std::string golden(const char* name) {
  std::string text;
  (void)readWholeFile(Env::posix(), std::string(QV_SOURCE_DIR) + "/stock/testdata/" + name, &text);
  return text;
}

inline constexpr const char* kInternal = "240001";
inline constexpr const char* kImport = "240002";
inline constexpr const char* kValidated = "240003";

// A DBF file's bytes, its header read: the records start at `header`, each
// `size` long, `count` of them counted. False when it cannot be read.
struct DbfBytes {
  std::string all;
  std::size_t header = 0, count = 0, size = 0;
};
inline bool readDbf(const std::string& file, DbfBytes* d) {
  if (!readWholeFile(Env::posix(), file, &d->all).ok() || d->all.size() < table::dbf::kHeaderSize)
    return false;
  const auto* h = reinterpret_cast<const unsigned char*>(d->all.data());
  d->header = std::min<std::size_t>(table::get16(h + table::dbf::kHeaderLength), d->all.size());
  d->count = table::get32(h + table::dbf::kRecordCount);
  d->size = table::get16(h + table::dbf::kRecordLength);
  return true;
}

// The records of a DBF file (after its header), as on the disk; empty when
// it cannot be read.
inline std::string dbfRecords(const std::string& file) {
  DbfBytes d;
  return readDbf(file, &d) ? d.all.substr(d.header) : std::string();
}

// The live records of a DBF file: the counted ones not marked deleted (an
// append killed before its count was written leaves bytes past the counted
// records, which the next append overwrites; an append rolled back stays as
// a deleted record).
inline std::string dbfLiveRecords(const std::string& file) {
  DbfBytes d;
  std::string live;
  if (!readDbf(file, &d)) return live;
  for (std::size_t i = 0, at = d.header; i < d.count && at + d.size <= d.all.size();
       ++i, at += d.size)
    if (d.all[at] != '*') live += d.all.substr(at, d.size);
  return live;
}

// One workstation over the demo directory.
struct Workstation {
  explicit Workstation(const std::string& dir) {
    ok = beginRun(rt, catcher, dir, "M").empty();
    if (!ok) return;
    // No passwords: every access check lets the tests through.
    resetAccessState(rt);
    AccessHooks ah;
    ah.passwords = [](const std::string&) {
      return std::optional<StoredPasswords>(StoredPasswords{});
    };
    setAccessHooks(rt, ah);
    doctypes::registerDocTypeFunctions(rt.registry());
    // The template's hooks into the command store (ABANDON of a nested run).
    scripts::installEntityHooks(rt);
    reference::registerReferenceFunctions(rt.registry());
    registerStockFunctions(rt.registry());
    for (const char* name : {"H_MESERR", "H_MESWAR"})
      rt.registry().addCallable(name, [this](Runtime&, Args& a) {
        messages.push_back(a[0].str());
        return Value::chr("");
      });
    rt.setVar("DATAVELTO", Value::date(Date::fromYmd(2024, 3, 1)));
    rt.setVar("DATACURENTA", Value::date(Date::fromYmd(2024, 3, 15)));
    rt.setVar("DATAARHIVA", Value::date(Date::fromYmd(2024, 2, 29)));
    runLog(rt).state(true);
    ok = h_UseAlias(rt, {"lotm", "tran"});
  }
  table::Table& t(const char* alias) {
    return *coreState(rt).areas.table(coreState(rt).areas.areaOf(alias));
  }
  // Positions tran on a receipt and takes its state and counter as a form
  // would read them.
  bool at(const std::string& number) {
    table::Table& tran = t("tran");
    (void)tran.setOrder(1);
    if (!tran.seek(Value::chr(number), table::SeekMode::Exact).ok() || !tran.found()) return false;
    rt.setVar("TRAN_STARE", tran.get(tran.fieldPos("STARE")));
    rt.setVar("TRAN_NB_UPD", tran.get(tran.fieldPos("NB_UPD")));
    coreState(rt).areas.select(coreState(rt).areas.areaOf("tran"));
    return true;
  }
  Value field(const char* alias, const char* name) { return t(alias).get(t(alias).fieldPos(name)); }
  // Writes fields of the current record of a table.
  void set(const char* alias, std::vector<std::pair<const char*, Value>> values) {
    table::Table& x = t(alias);
    ASSERT_TRUE(x.lockRecord().ok());
    for (const auto& [f, v] : values) ASSERT_TRUE(x.put(x.fieldPos(f), v).ok()) << f;
    ASSERT_TRUE(x.flush().ok());
    ASSERT_TRUE(x.unlockAll().ok());
  }
  // Appends a row to a table (opened when needed).
  void append(const char* alias, std::vector<std::pair<const char*, Value>> values) {
    ASSERT_TRUE(h_UseAlias(rt, {alias}));
    table::Table& x = t(alias);
    ASSERT_TRUE(x.append().ok());
    for (const auto& [f, v] : values) ASSERT_TRUE(x.put(x.fieldPos(f), v).ok()) << f;
    ASSERT_TRUE(x.flush().ok());
    ASSERT_TRUE(x.unlockAll().ok());
  }
  // Whether some record of the operations log holds the text.
  bool logged(const std::string& text) {
    EXPECT_TRUE(h_UseAlias(rt, {"hlog"}));
    table::Table& log = t("hlog");
    for ((void)log.goTop(); !log.eof(); (void)log.skip(1))
      for (int i = 1; i <= log.fieldCount(); ++i)
        if (log.get(i).isText() && log.get(i).str().find(text) != std::string::npos) return true;
    return false;
  }
  bool heard(const std::string& prefix) const {
    for (const std::string& m : messages)
      if (m.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }

  Runtime rt;
  EndCatcher catcher{rt};
  Runtime::Frame frame{rt, "TEST"};
  std::vector<std::string> messages;
  bool ok = false;
};

class Receipts : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override { ws.reset(); }
  // A new demo directory and a workstation on it (a table of cases starts
  // each case afresh).
  void fresh() {
    ws.reset();
    dirs.push_back(std::make_unique<TempDir>());
    path = dirs.back()->path;
    ASSERT_TRUE(schema::buildDemoDatabase(path, {.month = Date::fromYmd(2024, 3, 1)}).ok());
    ws = std::make_unique<Workstation>(path);
    ASSERT_TRUE(ws->ok);
  }
  // Changes a section of the internal type's document type.
  void setSection(const char* name, const std::string& text) {
    ASSERT_TRUE(h_UseAlias(ws->rt, {"tdoc"}));
    table::Table& tdoc = ws->t("tdoc");
    (void)tdoc.setOrder(1);
    ASSERT_TRUE(tdoc.seek(Value::chr("MR   NIRC A"), table::SeekMode::Exact).ok() && tdoc.found());
    std::string descr = tdoc.get(tdoc.fieldPos("DESCR")).str();
    ASSERT_TRUE(subMemoPut(descr, name, text));
    ws->set("tdoc", {{"DESCR", Value::memo(descr)}});
  }
  // The records of a table file of the data directory, as on the disk.
  std::string records(const char* file) { return dbfRecords(path + "/" + file); }

  std::vector<std::unique_ptr<TempDir>> dirs;
  std::string path;
  std::unique_ptr<Workstation> ws;
};

// The next start after a killed worker: the transaction it left is rolled
// back, and the indexes of tran and lotm agree with their tables.
inline void recoverAfterKill(Workstation& w, int run) {
  ASSERT_TRUE(w.ok);
  Journal& j = runJournal(w.rt);
  TransactionInfo info;
  if (j.exists(kTransactionName, &info).value_or(false)) {
    ASSERT_TRUE(j.rollback().value_or(false)) << "run " << run;
  }
  for (const char* alias : {"tran", "lotm"})
    EXPECT_TRUE(w.t(alias).verifyIndexes().ok()) << alias << " run " << run;
}

}  // namespace qv::stock::testing
