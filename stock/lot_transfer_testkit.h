// Test support of the lot transfers: a workstation over the demo database
// with the account functions registered, and the demo's validated receipt
// 240003 set up as the source: its lot CALC01 in warehouse 01 with 10 in
// and 3 out; warehouse 02 on the same stock account (371), a warehouse 03
// on another (372).
//
// Layer: stock (test support; header only).
#pragma once

#include "accounting/register_stock_accounts.h"
#include "stock/lot_transfer.h"
#include "stock/lot_transfer_window.h"
#include "stock/stock_testkit.h"

namespace qv::stock::testing {

struct LotStation : Workstation {
  explicit LotStation(const std::string& dir) : Workstation(dir) {
    if (!ok) return;
    accounting::registerStockAccountFunctions(rt.registry());
    ok = openTransferTables(rt, nullptr);
  }
  // Positions lotm on the lot of a key; false when there is none.
  bool lot(const std::string& gest, const std::string& nrtran = kValidated) {
    table::Table& lots = t("lotm");
    (void)lots.setOrder(1);
    const std::string key = nrtran + "CALC01         " + gest + std::string(4 - gest.size(), ' ');
    if (!lots.seek(Value::chr(key), table::SeekMode::Exact).ok() || !lots.found()) return false;
    return !lots.deleted();
  }
  double lotNum(const std::string& gest, const char* field) {
    return lot(gest) ? field_(field) : -1;
  }
  // The whole transfer of the lot in `from`: target, quantity, save.
  bool transfer(const std::string& from, const std::string& to, double qty) {
    if (!lot(from)) return false;
    std::optional<LotTransfer> x = LotTransfer::fromCurrent(rt);
    return x && x->chooseTarget(to).empty() && x->chooseQuantity(qty).empty() && x->save();
  }

 private:
  double field_(const char* f) { return t("lotm").get(t("lotm").fieldPos(f)).num(); }
};

class LotTransfers : public Receipts {
 protected:
  void SetUp() override {
    Receipts::SetUp();
    ws->append("gest", {{"COD", Value::chr("03")}, {"DENUM", Value::chr("Atelier")}});
    auto accounts = [&](const char* gest, const char* account) {
      ws->append("cnts", {{"GEST", Value::chr(gest)},
                          {"GRUPA", Value::chr("")},
                          {"TIP", Value::chr("MF")},
                          {"CONT", Value::chr(account)}});
    };
    accounts("02", "371");
    accounts("03", "372");
    lotFigures(10, 3);
    station();
  }
  // The source lot's quantities in and out.
  void lotFigures(double in, double out) {
    ASSERT_TRUE(h_UseAlias(ws->rt, {"lotm"}));
    table::Table& lots = ws->t("lotm");
    (void)lots.setOrder(1);
    ASSERT_TRUE(lots.seek(Value::chr(std::string(kValidated) + "CALC01         01  "),
                          table::SeekMode::Exact)
                    .ok());
    ASSERT_TRUE(lots.found());
    ws->set("lotm", {{"STOCI", Value::num(in)}, {"IESIRI", Value::num(out)}});
  }
  // A new run over the directory as it now is.
  void station() {
    ws.reset();
    lots = std::make_unique<LotStation>(path);
    ASSERT_TRUE(lots->ok);
  }
  void TearDown() override {
    lots.reset();
    Receipts::TearDown();
  }
  std::unique_ptr<LotStation> lots;
};

}  // namespace qv::stock::testing
