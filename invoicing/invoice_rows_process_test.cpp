// Two workstations (two processes on one data directory) adding rows to the
// same document from the same lot at once: every row arrives, the header's
// and the rows' counters stay as a first write leaves them, and the stock
// the rows take moves only at validation, which refuses rather than take a
// lot below zero.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include "invoicing/invoice_line_append.h"
#include "invoicing/invoice_validation.h"
#include "invoicing/invoice_validation_testkit.h"

namespace qv::invoicing {
namespace {

using testing::Station;
using testing::Validations;

constexpr int kRowsEach = 4;
constexpr double kQuantity = 0.125;  // the demo lot 240003 holds 1: 2 x 4 x 0.125

class RowsByTwoStations : public Validations {
 protected:
  // Both stations add kRowsEach rows of kQuantity from lot 240003 to the
  // document `number`, each as its form would: against the header's counter
  // it read.
  void addFromTwoStations(const std::string& number) {
    ws.reset();
    std::vector<pid_t> children;
    for (int s = 0; s < 2; ++s) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        int code = 0;
        {
          Station w(path);
          if (!w.ok || !w.at("FTVA ", number)) code = 2;
          const double counter = w.rt.getVar("FAC_NB_UPD").num();
          for (int i = 0; code == 0 && i < kRowsEach; ++i) {
            const RowFields row = {
                {"CODMAT", Value::chr("CALC01")}, {"GEST", Value::chr("01")},
                {"NRTRAN", Value::chr("240003")}, {"CANT", Value::num(kQuantity)},
                {"PULIV", Value::num(100)},       {"PUVIN", Value::num(119)}};
            int added = 0;
            if (!addRowAllocating(w.rt, counter, row, &added).empty() || added != 1) code = 1;
          }
        }
        ::_exit(code);
      }
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ws = std::make_unique<Station>(path);
    ASSERT_TRUE(ws->ok);
  }
  // The document's live rows: their count and quantity; every row's counter
  // is that of a first write.
  std::pair<int, double> rowsOf(const std::string& number) {
    table::Table& r = ws->t("facr");
    (void)r.setOrder(1);
    int count = 0;
    double total = 0;
    for ((void)r.seek(Value::chr("FTVA " + number), table::SeekMode::Soft);
         !r.eof() &&
         ws->field("facr", "TIP").str() + ws->field("facr", "NRFAC").str() == "FTVA " + number;
         (void)r.skip(1)) {
      ++count;
      total += ws->field("facr", "CANT").num();
      EXPECT_EQ(ws->field("facr", "NB_UPD").num(), 0);
    }
    return {count, total};
  }
  double lotOut() {
    EXPECT_TRUE(ws->lot("240003"));
    return ws->field("lotm", "IESIRI").num();
  }
};

TEST_F(RowsByTwoStations, AddTheirRowsAndTheStockNeverGoesBelowZero) {
  addDoc({}, {});
  addDoc({.number = "000101"}, {});
  addFromTwoStations("000100");
  EXPECT_EQ(rowsOf("000100"), std::make_pair(2 * kRowsEach, 1.0));
  EXPECT_TRUE(ws->t("facr").verifyIndexes().ok());
  // Adding rows moved no stock and left the header's counter alone.
  EXPECT_EQ(lotOut(), 0);
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  EXPECT_EQ(ws->rt.getVar("FAC_NB_UPD").num(), 0);
  // The validation takes the lot's whole stock.
  ASSERT_TRUE(facValid(ws->rt, "V  ", false));
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  EXPECT_EQ(ws->field("fac", "STARE").str(), "V  ");
  EXPECT_NEAR(lotOut(), 1.0, 1e-9);

  // The same again on the second document: the lot has nothing left, so
  // its validation is refused and the lot stays as it was.
  addFromTwoStations("000101");
  EXPECT_EQ(rowsOf("000101"), std::make_pair(2 * kRowsEach, 1.0));
  ASSERT_TRUE(ws->at("FTVA ", "000101"));
  ws->messages.clear();
  (void)facValid(ws->rt, "V  ", false);
  ASSERT_TRUE(ws->at("FTVA ", "000101"));
  EXPECT_EQ(ws->field("fac", "STARE").str(), "   ");
  bool refused = false;
  for (const std::string& m : ws->messages) refused = refused || m.find("stoc negativ") != m.npos;
  EXPECT_TRUE(refused) << ::testing::PrintToString(ws->messages);
  const double out = lotOut();
  EXPECT_NEAR(out, 1.0, 1e-9);
  EXPECT_GE(ws->field("lotm", "STOCI").num() - out, -0.0009);
}

}  // namespace
}  // namespace qv::invoicing
