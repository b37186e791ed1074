// The main road's postings through the real document families over the
// demo's document types: a receipt of 10 units at 80.00 lei + 19 % VAT, the
// sale of 4 of them at 100.00 lei and its collection in the till post to
// the cent, beside the demo's own validated receipt.
#include <gtest/gtest.h>

#include <algorithm>

#include "accounting/posting_run.h"
#include "accounting/register_postings.h"
#include "cash/register_cash.h"
#include "core/tables.h"
#include "entity/record/run_tables.h"
#include "invoicing/register_invoicing.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"
#include "stock/stock_testkit.h"

namespace qv::accounting {
namespace {

// The run finds each family's step by registry name, so these functions must be registered before
// runPosting is called. The base station is built first because its registry is the one being
// filled.
struct RoadStation : stock::testing::Workstation {
  explicit RoadStation(const std::string& dir) : Workstation(dir) {
    invoicing::registerInvoicingFunctions(rt.registry());
    cash::registerCashFunctions(rt.registry());
    registerPostingFunctions(rt.registry());
  }
};

class MainRoad : public stock::testing::Receipts {
 protected:
  void SetUp() override {
    Receipts::SetUp();
    // The base SetUp has already opened a station on the same directory. Without this reset it
    // would still be alive while RoadStation is built, because the assignment frees the old one
    // only after the new one exists.
    ws.reset();
    ws = std::make_unique<RoadStation>(path);
    ASSERT_TRUE(ws->ok);
  }
};

Date march(int day) {
  return Date::fromYmd(2024, 3, day);
}

// The three documents lie on 4, 5 and 6 March, inside the run's period, and are tied by shared
// keys: the sale line names receipt 240010, the collection names invoice 000100. A changed number
// in one of them therefore has to be changed in the others as well.
TEST_F(MainRoad, AReceiptItsSaleAndItsCollectionPostToTheCent) {
  // VAL holds the total with VAT: 10 x 80 = 800, plus 19 % = 152, gives 952. The expected entries
  // split it again into 371=401 800.00 and 4426=401 152.00.
  ws->append("tran", {{"NRJUR", Value::chr("MR")},
                      {"NRTRAN", Value::chr("240010")},
                      {"GEST", Value::chr("01")},
                      {"TIPDCM", Value::chr("NIRC")},
                      {"MODEL", Value::chr("A")},
                      {"DATAINT", Value::date(march(4))},
                      {"TIPFURN", Value::chr("F")},
                      {"FURNIZOR", Value::chr("0001")},
                      {"VAL", Value::num(952)},
                      {"TVA", Value::num(152)},
                      {"CONT", Value::chr("401")},
                      {"CODL", Value::chr("F1")},
                      {"OPTVA", Value::chr("Ix")},
                      {"STARE", Value::chr("V")}});
  // The lot agrees with the sale below: 4 of the 10 units are already counted out in IESIRI. Its
  // account 371 is the one the cost entry credits.
  ws->append("lotm", {{"NRTRAN", Value::chr("240010")},
                      {"CODMAT", Value::chr("CALC01")},
                      {"GEST", Value::chr("01")},
                      {"TIP", Value::chr("C")},
                      {"TIPGEST", Value::chr("MR")},
                      {"GRUPA", Value::chr("MARF")},
                      {"PACH", Value::num(80)},
                      {"PINR", Value::num(80)},
                      {"PCONT", Value::num(80)},
                      {"CONT", Value::chr("371")},
                      {"STOCI", Value::num(10)},
                      {"IESIRI", Value::num(4)}});
  // VALINC is the price with VAT, 400 + 76 = 476, and VALINR the cost of the goods, 4 x 80 = 320.
  ws->append("fac", {{"NRJUR", Value::chr("MVF")},
                     {"TIP", Value::chr("FACT")},
                     {"MODEL", Value::chr("A")},
                     {"NRFAC", Value::chr("000100")},
                     {"DATAFAC", Value::date(march(5))},
                     {"TIPBENEF", Value::chr("F")},
                     {"CODBENEF", Value::chr("0002")},
                     {"STARE", Value::chr("V")},
                     {"CODL", Value::chr("F1")},
                     {"FACTVA", Value::logical(true)},
                     {"VALINC", Value::num(476)},
                     {"VALINR", Value::num(320)},
                     {"VALPLA", Value::num(476)},
                     {"CONT", Value::chr("4111")}});
  // CODMAT and NRTRAN lead back to the lot above. The prices agree with the sums: 100 x 1.19 = 119
  // a unit, 4 x 100 = 400 net, and 19 % of that is 76.
  ws->append("facr", {{"TIP", Value::chr("FACT")},
                      {"NRFAC", Value::chr("000100")},
                      {"GRUPA", Value::chr("MARF")},
                      {"CODMAT", Value::chr("CALC01")},
                      {"GEST", Value::chr("01")},
                      {"NRTRAN", Value::chr("240010")},
                      {"CANT", Value::num(4)},
                      {"PUCONT", Value::num(80)},
                      {"PUINI", Value::num(80)},
                      {"PULIV", Value::num(100)},
                      {"PUVIN", Value::num(119)},
                      {"VBAZA", Value::num(400)},
                      {"VTVA", Value::num(76)},
                      {"TVAN", Value::num(19)},
                      {"ICM", Value::num(19)},
                      {"TVAPOZ", Value::chr("19 ")}});
  // The amount covers the whole invoice, 476. The entry expected for it carries NRDOC "1" as its
  // number, not NRFILA.
  ws->append("inc", {{"NRJUR", Value::chr("MIC")},
                     {"NRFILA", Value::chr("240001")},
                     {"DATA", Value::date(march(6))},
                     {"TIPIP", Value::chr("I")},
                     {"TIPDOC", Value::chr("CHIT")},
                     {"MODEL", Value::chr("A")},
                     {"NRDOC", Value::chr("1")},
                     {"DATADOC", Value::date(march(6))},
                     {"STARE", Value::chr("V")},
                     {"TIPPART", Value::chr("F")},
                     {"PARTENER", Value::chr("0002")},
                     {"NRFAC", Value::chr("000100")},
                     {"TIPFACT", Value::chr(" ")},
                     {"SUMA", Value::num(476)},
                     {"SUMAFAC", Value::num(476)},
                     {"CONTCR", Value::chr("4111")}});
  // The run refuses to start when cexp is not open, and it empties the table, hence the exclusive
  // mode.
  ASSERT_TRUE(h_UseAlias(ws->rt, {"cexp"}, nullptr, "E", 0));
  // With no journal prefix all three families are candidates, so one run covers receipt, invoice
  // and collection.
  const PostingOutcome o = runPosting(ws->rt, {march(1), march(31)});
  std::string log;
  (void)readWholeFile(Env::posix(), o.log, &log);
  ASSERT_TRUE(o.done) << o.error << log;
  EXPECT_EQ(log.find("***"), std::string::npos) << log;
  std::vector<std::string> got;
  table::Table& cexp = ws->t("cexp");
  (void)cexp.setOrder(0);
  for ((void)cexp.goTop(); !cexp.eof(); (void)cexp.skip(1)) {
    char v[32];
    std::snprintf(v, sizeof v, "%.2f", rundata::num(cexp, "VAL"));
    got.push_back(trimBlanks(rundata::text(cexp, "NRDOC")) + " " +
                  trimBlanks(rundata::text(cexp, "CONTDB")) + "=" +
                  trimBlanks(rundata::text(cexp, "CONTCR")) + " " + v);
  }
  // Sorting as text makes the comparison independent of the order in which the entries were
  // written.
  std::sort(got.begin(), got.end());
  // Account 4111 balances: 400 + 76 debited by the invoice, 476 credited by the collection. The
  // 240003 pair comes from the demo's own receipt.
  EXPECT_EQ(got, (std::vector<std::string>{"000100 4111=4427 76.00", "000100 4111=707 400.00",
                                           "000100 607=371 320.00", "1 5311=4111 476.00",
                                           "240003 371=401 2000.00", "240003 4426=401 380.00",
                                           "240010 371=401 800.00", "240010 4426=401 152.00"}))
      << log;
}

}  // namespace
}  // namespace qv::accounting
