// The list of receipts over the demo's receipts: three lines per receipt
// (supplier, customs, expenses), the lei totals of each line and the count
// of receipts, against its golden file; the browse's order and record come
// back after it.
#include "stock/receipt_lists.h"

#include <gtest/gtest.h>

#include "stock/receipt_data.h"
#include "stock/receipt_lists_testkit.h"

namespace qv::stock {
namespace {

using testing::ReceiptLists;

TEST_F(ReceiptLists, TheListOfReceiptsMatchesItsGoldenFile) {
  ListContext c = context(1, "Gest=01");
  output::PrintJob job = output::newPrint(receiptListJob(c));
  job.atEnd = [&c] { return c.tran.eof(); };
  ASSERT_TRUE(c.print(job));
  matches("receipts_list.lst");
}

TEST_F(ReceiptLists, ItsLeiTotalsAreTheSumsOfTheLinesPrinted) {
  ListContext c = context(1);
  output::PrintJob job = output::newPrint(receiptListJob(c));
  job.atEnd = [&c] { return c.tran.eof(); };
  ASSERT_TRUE(c.print(job));
  table::Table& t = ws->t("tran");
  double lei = 0, customs = 0, expenses = 0;
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) {
    lei += num(t, "VAL") + num(t, "VALREV");
    customs += num(t, "VALVAMA");
    expenses += num(t, "VALCHEL");
  }
  for (double v : {lei, customs, expenses}) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    EXPECT_NE(printed.find(b), std::string::npos) << b << "\n" << printed;
  }
  EXPECT_NE(printed.find(" TOTAL:   3"), std::string::npos) << printed;
}

}  // namespace
}  // namespace qv::stock
