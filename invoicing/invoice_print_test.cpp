// The print of an outgoing document: the sections in the order the form
// gets them, the VAT rates of a document, the packaging texts and the
// refusal of an incomplete document.
#include "invoicing/invoice_print.h"

#include <gtest/gtest.h>

#include "invoicing/invoice_testkit.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using testing::addHeader;
using testing::Invoices;

// Two documents carry the tests: 000101 with three rows at the rates 19, 9 and 19, and 000102,
// whose state "X" makes it the incomplete one.
class InvoicePrint : public Invoices {
 protected:
  void SetUp() override {
    Invoices::SetUp();
    addHeader(*ws, "MV", "MVF", "000101");
    row("ART1", 19, 3);
    row("ART2", 9, 2);
    row("ART3", 19, 1);
    addHeader(*ws, "MV", "MVF", "000102", "", "X");
  }
  void row(const char* item, double vat, double quantity) {
    ws->append("facr", {{"TIP", Value::chr("MVF")},
                        {"NRFAC", Value::chr("000101")},
                        {"CODMAT", Value::chr(item)},
                        {"CANT", Value::num(quantity)},
                        {"ICM", Value::num(vat)},
                        {"TVAPOZ", Value::chr("TVA")}});
  }
  bool atInvoice(const char* number) {
    // Order 1 is keyed by the type padded to 5, then the number. The seek leaves fac on the
    // document, and that position is how renderInvoice, which takes no number, learns what to
    // print.
    table::Table& fac = ws->t("fac");
    (void)fac.setOrder(1);
    return fac.seek(Value::chr(padRight("MVF", 5) + number), table::SeekMode::Exact).ok() &&
           fac.found();
  }
};

TEST_F(InvoicePrint, TheFormGetsEachSectionInTurn) {
  // The form stands in: each section names itself and what it sees.
  ws->rt.registry().addCallable("TDOC_FRMPROCESS", [](Runtime& rt, Args& a) {
    const std::string section = a[1].arrayRef()->items[0].str();
    std::string line = section;
    if (section == "#RIND") line += " " + trimBlanks(rt.getVar("XF_CODM").str());
    if (section == "#SFIRSIT") line += rt.getVar("XF_SF").logical() ? " sf" : "";
    return Value::chr(line + "\n");
  });
  ASSERT_TRUE(atInvoice("000101"));
  bool rendered = false;
  const std::string text = renderInvoice(ws->rt, &rendered);
  EXPECT_TRUE(rendered);
  // Three rows give three groups, one each, although ART1 and ART3 share the rate 19. XF_SF is
  // true by the time the closing section is rendered.
  EXPECT_EQ(text,
            "#INCEPUT\n"
            "#INCEPUTGRUPA\n#RIND ART1\n#SFIRSITGRUPA\n"
            "#INCEPUTGRUPA\n#RIND ART2\n#SFIRSITGRUPA\n"
            "#INCEPUTGRUPA\n#RIND ART3\n#SFIRSITGRUPA\n"
            "#SFIRSIT sf\n");
  // The rates in the order of their first row; facr stays where it was.
  table::Table& facr = ws->t("facr");
  // Record 2 is neither the first nor the last row, so a walk over facr that failed to restore its
  // position would show. The second 19, on ART3, adds no rate.
  ASSERT_TRUE(facr.goTo(2).ok());
  EXPECT_EQ(vatRatesOf(ws->rt, padRight("MVF", 5), "000101"), (std::vector<double>{19, 9}));
  EXPECT_EQ(facr.recNo(), 2u);
  EXPECT_TRUE(vatRatesOf(ws->rt, padRight("MVF", 5), "000999").empty());
}

TEST_F(InvoicePrint, AnIncompleteDocumentIsNotPrinted) {
  ASSERT_TRUE(atInvoice("000102"));
  // The refusal is seen through its message, since FAC_MODEL still returns true; fac must also
  // stay on this record.
  const std::uint32_t record = ws->t("fac").recNo();
  EXPECT_TRUE(eval("FAC_MODEL('E')").logical());
  EXPECT_TRUE(ws->heard("Factura/doc.iesire incomplet. Nu poate fi listat !"));
  EXPECT_EQ(ws->t("fac").recNo(), record);
}

TEST(InvoicePackaging, WholePackagesAndTheRest) {
  // Packages are cut toward zero and the rest keeps the sign: -25 by 12 gives -2 and -1. Less than
  // one whole package, or a factor of 0, gives an empty text. With the fractional factor 2.5 the
  // count is written with three decimals and no rest.
  struct Case {
    double quantity, factor;
    const char* want;
  } cases[] = {{25, 12, "2 BAX + 1"}, {5, 12, ""}, {24, 12, "2 BAX"},    {-25, 12, "-2 BAX + -1"},
               {-5, 12, ""},          {10, 0, ""}, {5, 2.5, "2.000 BAX"}};
  for (const Case& c : cases)
    EXPECT_EQ(packagingQuantity(c.quantity, c.factor, "BAX"), c.want)
        << c.quantity << "/" << c.factor;
}

// A band's limit belongs to the band: 150 and 200 both fall under the limit 200 and give 2. A
// value above the last limit gives 0.
TEST_F(Invoices, TheRateBandOfAValue) {
  EXPECT_EQ(eval("XF_FCTINT(150, {{100, 1}, {200, 2}, {300, 3}})").num(), 2);
  EXPECT_EQ(eval("XF_FCTINT(200, {{100, 1}, {200, 2}})").num(), 2);
  EXPECT_EQ(eval("XF_FCTINT(500, {{100, 1}, {200, 2}})").num(), 0);
}

}  // namespace
}  // namespace qv::invoicing
