// The change handlers over the row buffer: a handler recomputes only when
// its own field changed since the field was entered, FACR_CALCUL always.
#include "invoicing/invoice_line_prices.h"

#include <gtest/gtest.h>

#include "invoicing/invoice_validation_testkit.h"

namespace qv::invoicing {
namespace {

using testing::Validations;

TEST_F(Validations, ChangeHandlersRecomputeOnlyWhenTheirFieldChanged) {
  Runtime& rt = ws->rt;
  rt.declarePrivate("FAC_FL", Value::chr("al"));
  for (const char* n :
       {"FACR_CANT", "FACR_ICM", "FACR_PUINI", "FACR_PULIV", "FACR_PUVIN", "FACR_ADLIV",
        "FACR_PUADLIV", "FACR_ADVIN", "FACR_PUICM", "FACR_VLIV", "FACR_VVIN"})
    rt.declarePrivate(n, Value::num(0));
  rt.setVar("FACR_CANT", Value::num(2));
  rt.setVar("FACR_ICM", Value::num(19));
  rt.setVar("FACR_PUINI", Value::num(80));
  rt.setVar("FACR_ADLIV", Value::num(25));
  // Entering the markup field, leaving it unchanged: nothing recomputed.
  EXPECT_TRUE(rt.eval("SCHTADAOS(.T.)").logical());
  EXPECT_TRUE(rt.eval("SCHTADAOS()").logical());
  EXPECT_EQ(rt.getVar("FACR_PULIV").num(), 0);
  // Changed: the chain of the VAT-line model.
  EXPECT_TRUE(rt.eval("SCHTADAOS(.T.)").logical());
  rt.setVar("FACR_ADLIV", Value::num(25.5));
  rt.setVar("FACR_ADLIV", Value::num(25));
  EXPECT_TRUE(rt.eval("SCHTADAOS()").logical());
  EXPECT_EQ(rt.getVar("FACR_PULIV").num(), 0) << "back to what it was: no change";
  rt.setVar("FACR_ADLIV", Value::num(30));
  EXPECT_TRUE(rt.eval("SCHTADAOS()").logical());
  EXPECT_EQ(rt.getVar("FACR_PULIV").num(), 104);
  EXPECT_EQ(rt.getVar("FACR_PUVIN").num(), 123.76);
  EXPECT_EQ(rt.getVar("FACR_VVIN").num(), 247.52);
  // A typed sale price: delivery back from it.
  EXPECT_TRUE(rt.eval("SCHTVIN(.T.)").logical());
  rt.setVar("FACR_PUVIN", Value::num(119));
  EXPECT_TRUE(rt.eval("SCHTVIN()").logical());
  EXPECT_EQ(rt.getVar("FACR_PULIV").num(), 100);
  EXPECT_EQ(rt.getVar("FACR_ADLIV").num(), 25);
  // FACR_CALCUL: the values from the prices as they are.
  rt.setVar("FACR_CANT", Value::num(3));
  EXPECT_TRUE(rt.eval("FACR_CALCUL()").logical());
  EXPECT_EQ(rt.getVar("FACR_VLIV").num(), 300);
  EXPECT_EQ(rt.getVar("FACR_VVIN").num(), 357);
}

}  // namespace
}  // namespace qv::invoicing
