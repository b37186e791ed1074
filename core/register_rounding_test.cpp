/*
 * Calls the rounding functions by name through formulas, checking that the names are registered
 * and that sample results arrive unchanged.
 */
#include "core/register_rounding.h"

#include <gtest/gtest.h>

#include "platform/formula/runtime.h"

namespace qv {
namespace {

TEST(RoundingBindingTest, EveryFunctionIsRegisteredAndCallsTheCore) {
  Runtime rt;
  registerRoundingFunctions(rt.registry());
  for (const char* n :
       {"H_DIV", "DROUND", "UROUND", "TROUND", "OROUND", "H_REPARTN", "STR0", "H_TRANSFORM"})
    EXPECT_NE(rt.registry().find(n), nullptr) << n;
  Value parts = rt.eval("H_REPARTN(100, {1, 1, 1}, 33.3333, 2)");
  ASSERT_TRUE(parts.isArray());
  ASSERT_EQ(parts.arrayRef()->items.size(), 3u);
  // Each share is 33.33, which adds up to 99.99; the missing 0.01 goes to the first part.
  EXPECT_DOUBLE_EQ(parts.arrayRef()->items[0].num(), 33.34);
  EXPECT_DOUBLE_EQ(parts.arrayRef()->items[1].num(), 33.33);
  EXPECT_DOUBLE_EQ(parts.arrayRef()->items[2].num(), 33.33);
  EXPECT_DOUBLE_EQ(rt.eval("DROUND(2.34, 2)").num(), 2.34);
  // The binary sum is slightly above 0.3, and must not be rounded up to 0.31.
  EXPECT_DOUBLE_EQ(rt.eval("UROUND(0.1 + 0.2, 2)").num(), 0.30);
  EXPECT_EQ(rt.eval("STR0(42, 5)").str(), "00042");
}

}  // namespace
}  // namespace qv
