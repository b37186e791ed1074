// The lot pickers: HLP_LOTME lists the lots with stock of validated
// receipts for the item and its equivalent items, non-negative stocks
// first and largest first (stocks 5, 0.004, -2, 12 list 12, 5, 0.004, -2),
// picks with Enter, and leaves no temporary table or index behind.
#include "stock/lot_pickers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"
#include "stock/lot_transfer_testkit.h"

namespace qv::stock {
namespace {

using testing::kValidated;
using testing::LotTransfers;

class LotPickers : public LotTransfers {
 protected:
  // Lots of CALC01 in 01 on validated receipts with the stocks 5, 0.004,
  // -2 and 12, one at 0, and a lot of an equivalent item CALC02 in 02.
  void lotsWithStocks() {
    ASSERT_TRUE(lots->lot("01"));
    lots->set("lotm", {{"STOCI", Value::num(5)}, {"IESIRI", Value::num(0)}});
    struct {
      const char* nrtran;
      const char* item;
      const char* gest;
      double in, out;
    } rows[] = {{"240004", "CALC01", "01", 0.004, 0},
                {"240005", "CALC01", "01", 1, 3},
                {"240006", "CALC01", "01", 12, 0},
                {"240007", "CALC01", "01", 4, 4},
                {"240007", "CALC02", "02", 7, 0}};
    for (const auto& r : rows) {
      lots->append("tran", {{"NRJUR", Value::chr("MR")},
                            {"NRTRAN", Value::chr(r.nrtran)},
                            {"STARE", Value::chr("V")}});
      lots->append("lotm", {{"NRTRAN", Value::chr(r.nrtran)},
                            {"CODMAT", Value::chr(r.item)},
                            {"GEST", Value::chr(r.gest)},
                            {"STOCI", Value::num(r.in)},
                            {"IESIRI", Value::num(r.out)},
                            {"PLIV", Value::num(10)}});
    }
    lots->append("nomm", {{"COD", Value::chr("CALC02")},
                          {"DENUM", Value::chr("Calculator 2")},
                          {"COD_ECH", Value::chr("PORT")}});
    ASSERT_TRUE(lots->t("nomm").setOrder(1).ok());
    ASSERT_TRUE(lots->t("nomm").seek(Value::chr("CALC01"), table::SeekMode::Exact).ok());
    lots->set("nomm", {{"COD_ECH", Value::chr("PORT")}});
  }
  // The stock column of the rows shown, top to bottom.
  static std::vector<std::string> stocks(const std::string& screen) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = screen.find("CALC0", at)) != std::string::npos) {
      const std::size_t eol = screen.find('\n', at);
      const std::string row = screen.substr(at, eol - at);
      const std::size_t dot = row.find('.');  // the stock is the first number
      if (dot != std::string::npos && dot >= 9) out.push_back(trimBlanks(row.substr(dot - 9, 13)));
      at = eol;
    }
    return out;
  }
  // The receipts of the rows shown, top to bottom.
  static std::vector<std::string> receiptsShown(const std::string& screen) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = screen.find("CALC01", at)) != std::string::npos) {
      const std::size_t eol = screen.find('\n', at);
      const std::size_t nr = screen.find("2400", at);
      if (nr < eol) out.push_back(screen.substr(nr, 6));
      at = eol;
    }
    return out;
  }
  bool leftovers() {
    std::vector<std::string> names;
    EXPECT_TRUE(Env::posix().listDir(path + "/TMP", &names).ok());
    for (const std::string& n : names)
      if (n.rfind("LOTECH", 0) == 0 || n.rfind("LOTE1", 0) == 0 || n.rfind("LOTE2", 0) == 0)
        return true;
    return false;
  }
};

TEST_F(LotPickers, EquivalentLotsNonNegativeStocksFirstLargestFirst) {
  lotsWithStocks();
  scripts::testing::RecordingScreen screen(lots->rt);
  screen.vb->keys({key::Esc});
  EXPECT_FALSE(hlpLotme(lots->rt, 3, 2, 20, "CALC01", "01", false));
  ASSERT_FALSE(screen.screens.empty());
  const std::string shown = screen.screens.back();
  EXPECT_NE(shown.find("Articole echivalente cu CALC01"), std::string::npos) << shown;
  // Warehouse order: 01 first, then the equivalent item's lot in 02.
  EXPECT_EQ(stocks(shown),
            (std::vector<std::string>{"12.000", "5.000", "0.004", "-2.000", "7.000"}))
      << shown;
  EXPECT_FALSE(leftovers());
}

TEST_F(LotPickers, EnterPicksTheLotAndKeysInTheItem) {
  lotsWithStocks();
  scripts::testing::RecordingScreen screen(lots->rt);
  screen.vb->keys({key::Enter});
  std::optional<EquivalentPick> pick = hlpLotme(lots->rt, 3, 2, 20, "CALC01", "", true);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->nrtran, "240006");  // the largest stock first
  EXPECT_EQ(pick->gest, "01  ");
  EXPECT_EQ(trimBlanks(pick->item), "CALC01");
  EXPECT_FALSE(leftovers());
}

TEST_F(LotPickers, TheInvoiceLinePickerShowsTheAvailableLotsOfValidatedReceipts) {
  lotsWithStocks();
  // An open lot (a production report's): available whatever went out.
  lots->append(
      "tran",
      {{"NRJUR", Value::chr("MR")}, {"NRTRAN", Value::chr("240008")}, {"STARE", Value::chr("V")}});
  lots->append("lotm", {{"NRTRAN", Value::chr("240008")},
                        {"CODMAT", Value::chr("CALC01")},
                        {"GEST", Value::chr("01")},
                        {"STOCI", Value::num(0)},
                        {"IESIRI", Value::num(3)}});
  struct Case {
    const char* filter;  // xF_FiltLot2, "" undefined
    std::vector<std::string> shown;
  } cases[] = {{"", {"240003", "240004", "240006", "240008"}},
               {"lotm->STOCI-lotm->IESIRI>=1", {"240003", "240006"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    if (*c.filter) lots->rt.setVar("xF_FiltLot2", Value::chr(c.filter));
    scripts::testing::RecordingScreen screen(lots->rt);
    screen.vb->keys({key::Esc});
    EXPECT_FALSE(hlpLotmf(lots->rt, 3, 2, 20, "CALC01", "L"));
    ASSERT_FALSE(screen.screens.empty());
    EXPECT_EQ(receiptsShown(screen.screens.back()), c.shown) << screen.screens.back();
    EXPECT_NE(screen.screens.back().find("Pret livrare"), std::string::npos);
  }
  // Enter with the full code hands the lot back.
  scripts::testing::RecordingScreen screen(lots->rt);
  screen.vb->keys({key::Enter});
  std::optional<EquivalentPick> pick = hlpLotmf(lots->rt, 3, 2, 20, "CALC01         ", "v");
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->nrtran, "240003");
  EXPECT_NE(screen.screens.back().find("Pret vanzare"), std::string::npos);
}

}  // namespace
}  // namespace qv::stock
