// The adds of exit lots: the spreading of a type with "S" over the lots of
// the demo with exact rows, the walk that takes no lot, the plain append,
// and refusals on frozen or changed headers.
#include "invoicing/invoice_line_append.h"

#include <gtest/gtest.h>

#include "invoicing/invoice_validation_testkit.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using testing::Doc;
using testing::Validations;

class RowAdds : public Validations {
 protected:
  // receipt:quantity of the live rows of a document, in record order.
  std::vector<std::string> rowsOf(const std::string& number) {
    std::vector<std::string> out;
    table::Table& r = ws->t("facr");
    (void)r.setOrder(0);
    for ((void)r.goTop(); !r.eof(); (void)r.skip(1))
      if (!r.deleted() && r.get(r.fieldPos("NRFAC")).str() == number)
        out.push_back(r.get(r.fieldPos("NRTRAN")).str() + ":" +
                      trimBlanks(formatNumber(r.get(r.fieldPos("CANT")).num(), 12, 3)));
    return out;
  }
  RowFields row(const char* nrtran, double quantity) {
    return {{"CODMAT", Value::chr("CALC01")}, {"GEST", Value::chr("01")},
            {"NRTRAN", Value::chr(nrtran)},   {"CANT", Value::num(quantity)},
            {"PULIV", Value::num(100)},       {"PUVIN", Value::num(119)},
            {"PUINI", Value::num(70)},        {"PUCONT", Value::num(70)}};
  }
  // Every receipt of the demo validated (the allocation takes validated
  // receipts only).
  void validateReceipts() {
    ASSERT_TRUE(h_UseAlias(ws->rt, {"tran"}));
    table::Table& t = ws->t("tran");
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) ws->set("tran", {{"STARE", Value::chr("V")}});
  }
};

TEST_F(RowAdds, SAllocationSpreadsOverTheLotsInOrder) {
  // Free stock: 240001 2, 240002 1, 240003 1 (lotm order 3 by receipt).
  validateReceipts();
  addDoc({}, {});
  const struct {
    const char* name;
    double quantity;
    std::vector<std::string> rows;
    const char* warning;
  } cases[] = {
      {"within the chosen lot", 1.5, {"240001:1.500"}, ""},
      {"over three lots", 3.5, {"240001:2.000", "240002:1.000", "240003:0.500"}, ""},
      {"more than all of them: the rest on the last",
       6,
       {"240001:2.000", "240002:1.000", "240003:3.000"},
       "Ultimul lot are        1.000 si ar trebui        3.000"},
  };
  for (const auto& c : cases) {
    fresh();
    validateReceipts();
    addDoc({}, {});
    ASSERT_TRUE(ws->at("FTVA ", "000100"));
    int added = 0;
    EXPECT_EQ(addRowAllocating(ws->rt, 0, row("240001", c.quantity), &added), "") << c.name;
    EXPECT_EQ(rowsOf("000100"), c.rows) << c.name;
    if (*c.warning) {
      EXPECT_TRUE(ws->heard(c.warning)) << c.name << ::testing::PrintToString(ws->messages);
    }
  }
}

TEST_F(RowAdds, UnvalidatedReceiptsAreSkippedAndNothingIsLost) {
  // Only 240003 is validated in the demo: from 240001 nothing can be
  // taken, so the whole quantity stays on the chosen lot.
  addDoc({}, {});
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  int added = 0;
  EXPECT_EQ(addRowAllocating(ws->rt, 0, row("240001", 5), &added), "");
  EXPECT_EQ(rowsOf("000100"), (std::vector<std::string>{"240003:5.000"}))
      << "the validated lot takes it all, the rest on it";
}

TEST_F(RowAdds, FrozenOrChangedHeadersGetNoRow) {
  addDoc({.state = "V  "}, {});
  addDoc({.number = "000101"}, {});
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  int added = 0;
  EXPECT_EQ(appendRows(ws->rt, 0, {row("240003", 1)}, &added),
            "Factura/doc.iesire validat ! Adaugare interzisa");
  ASSERT_TRUE(ws->at("FTVA ", "000101"));
  EXPECT_EQ(appendRows(ws->rt, 3, {row("240003", 1)}, &added),
            "Modificari de alt Utilizator. ADAUGARE NEPERMISA !");
  EXPECT_TRUE(rowsOf("000100").empty());
  EXPECT_TRUE(rowsOf("000101").empty());
  // FACR_APPEND from the buffer.
  ws->rt.declarePrivate("FACR_CODMAT", Value::chr("CALC01"));
  ws->rt.declarePrivate("FACR_GEST", Value::chr("01"));
  ws->rt.declarePrivate("FACR_NRTRAN", Value::chr("240003"));
  ws->rt.declarePrivate("FACR_CANT", Value::num(2));
  ws->rt.setVar("FAC_NB_UPD", Value::num(0));
  ASSERT_TRUE(ws->at("FTVA ", "000101"));
  EXPECT_TRUE(ws->rt.eval("FACR_APPEND()").logical());
  EXPECT_EQ(rowsOf("000101"), (std::vector<std::string>{"240003:2.000"}));
}

}  // namespace
}  // namespace qv::invoicing
