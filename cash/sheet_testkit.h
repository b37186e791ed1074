// Test support of the sheets: a workstation over the demo database of March
// 2024 with inc open and the sheet functions registered, rows of inc and
// revaluation rates written directly.
//
// Layer: cash (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cash/register_sheets.h"
#include "stock/stock_testkit.h"

namespace qv::cash::testing {

using namespace coretest;
using stock::testing::dbfLiveRecords;

struct Station : stock::testing::Workstation {
  explicit Station(const std::string& dir) : Workstation(dir) {
    if (!ok) return;
    registerSheetFunctions(rt.registry());
    ok = h_UseAlias(rt, {"csch", "inc"});
  }
  // The live row of inc with key journal + sheet + kind (order 1), or 0.
  std::uint32_t row(const std::string& key) {
    table::Table& inc = t("inc");
    (void)inc.setOrder(1);
    (void)inc.seek(Value::chr(key), table::SeekMode::Soft);
    std::string k;
    for (; !inc.eof(); (void)inc.skip(1)) {
      if (!inc.orderKey(&k).ok() || k.compare(0, key.size(), key) != 0) return 0;
      if (!inc.deleted()) return inc.recNo();
    }
    return 0;
  }
  std::string str(const char* field) { return field_("inc", field).str(); }
  double num(const char* field) { return field_("inc", field).num(); }
  Value field_(const char* alias, const char* name) { return field(alias, name); }
};

// A row of inc.
struct Row {
  std::string journal = "MIC  ", sheet = "240001", kind = "I", type = "CHIT ";
  int day = 10;  // of March 2024 (a negative one: of April)
  double currency = 0, lei = 0;
  std::string money = "   ", state = "V  ";
};

class Sheets : public ::testing::Test {
 public:
  void SetUp() override { fresh(); }
  void TearDown() override { ws.reset(); }
  void fresh() {
    ws.reset();
    dirs.push_back(std::make_unique<TempDir>());
    path = dirs.back()->path;
    ASSERT_TRUE(schema::buildDemoDatabase(path, {.month = Date::fromYmd(2024, 3, 1)}).ok());
    ws = std::make_unique<Station>(path);
    ASSERT_TRUE(ws->ok);
    clearRegister();
  }
  // The demo opens its journals with balance rows; these tests write their
  // own, so the register starts empty.
  void clearRegister() {
    table::Table& inc = ws->t("inc");
    ASSERT_TRUE(inc.goTop().ok());
    for (; !inc.eof(); (void)inc.skip(1)) {
      if (inc.deleted()) continue;
      ASSERT_TRUE(inc.lockRecord().ok());
      ASSERT_TRUE(inc.deleteRecord().ok());
      ASSERT_TRUE(inc.unlockRecord(inc.recNo()).ok());
    }
    ASSERT_TRUE(inc.flush().ok());
  }
  static Date dayOf(int d) {
    return d > 0 ? Date::fromYmd(2024, 3, d) : Date::fromYmd(2024, 4, -d);
  }
  void add(const Row& r) {
    ws->append("inc", {{"NRJUR", Value::chr(r.journal)},
                       {"NRFILA", Value::chr(r.sheet)},
                       {"DATA", Value::date(dayOf(r.day))},
                       {"TIPIP", Value::chr(r.kind)},
                       {"TIPDOC", Value::chr(r.type)},
                       {"NRDOC", Value::chr(r.type + r.sheet)},
                       {"DATADOC", Value::date(dayOf(r.day))},
                       {"SUMAVAL", Value::num(r.currency)},
                       {"MONEDA", Value::chr(r.money)},
                       {"SUMA", Value::num(r.lei)},
                       {"SUMAFAC", Value::num(r.kind == "S" ? 0 : r.lei)},
                       {"STARE", Value::chr(r.kind == "S" ? "   " : r.state)},
                       {"NB_UPD", Value::num(0)}});
  }
  // A revaluation rate of EUR.
  void rate(int day, double v) {
    ws->append("csch", {{"MONEDA", Value::chr("EUR")},
                        {"DATAC", Value::date(dayOf(day))},
                        {"ORD", Value::chr("  2")},
                        {"CURSREV", Value::num(v)},
                        {"NB_UPD", Value::num(0)}});
  }
  // The EUR journal "MIB  ": opened at 0, sheet 240001 with 1000.00 EUR
  // collected for `lei`, its revaluation row on the 31st, the rate 4.975.
  void euroSheet(double lei) {
    add({.journal = "MIB  ",
         .sheet = "240000",
         .kind = "S",
         .type = "SOLD ",
         .day = 1,
         .money = "EUR"});
    add({.journal = "MIB  ", .currency = 1000, .lei = lei, .money = "EUR"});
    add({.journal = "MIB  ", .type = "REEV ", .day = 31, .currency = 7, .lei = 3, .money = "EUR"});
    rate(29, 4.975);
  }
  std::string incRecords() { return dbfLiveRecords(path + "/INC.DBF"); }

  std::vector<std::unique_ptr<TempDir>> dirs;
  std::string path;
  std::unique_ptr<Station> ws;
};

}  // namespace qv::cash::testing
