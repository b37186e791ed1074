// One rounding for money: over every half-cent amount from 0.005
// to 999.995 the stored N12.2 field, its index key, ROUND(x,2) and the report
// engine's printed column agree, all rounding half away from zero on the
// decimal value (1.005 is 1.01 everywhere, not 1.00 in some places).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "output/printjob.h"
#include "platform/formula/runtime.h"
#include "platform/table/key.h"
#include "platform/table/table.h"
#include "platform/table/test_util.h"
#include "platform/value/numfmt.h"

namespace qv {
namespace {

using table::testing::fld;

TEST(HalfCentGrid, FieldKeyRoundAndReportAgree) {
  table::testing::TempDir dir;
  const std::string path = dir.file("SUME.DBF");
  ASSERT_TRUE(table::Table::create(Env::posix(), path, {fld("SUMA", 'N', 12, 2)}).ok());
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(
      table::Table::open(Env::posix(), path, {true, false}, &table::fieldKeyCompiler(), &t).ok());
  ASSERT_TRUE(t->createIndex(dir.file("SUME.NTX"), "SUMA").ok());

  Runtime rt;
  FormulaRef round = rt.compile("ROUND(X,2)", Reach::Formula, nullptr);
  ASSERT_TRUE(round);

  constexpr int kAmounts = 100000;
  int failures = 0;
  auto agree = [&](const char* what, const std::string& got, const std::string& want,
                   double amount) {
    if (got == want) return;
    if (++failures <= 10)
      ADD_FAILURE() << what << " of " << amount << ": \"" << got << "\", want \"" << want << "\"";
  };
  for (int k = 0; k < kAmounts; ++k) {
    const double x = (2.0 * k + 1) / 200;  // the double nearest to k and a half cents
    const long cents = k + 1;              // half a cent rounds away from zero
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld.%02ld", cents / 100, cents % 100);
    const std::string text = buf;

    // The stored field, as bytes and as read back.
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(1, Value::num(x)).ok());
    const std::vector<char>& raw = t->rawRecord();
    agree("field", std::string(raw.begin() + 1, raw.begin() + 13),
          std::string(12 - text.size(), ' ') + text, x);
    Value stored = t->get(1);

    // The index key, from the amount as from the stored field.
    std::string key, storedKey;
    ASSERT_TRUE(table::keyBytes(Value::num(x, 12, 2), 12, 2, true, &key).ok());
    ASSERT_TRUE(table::keyBytes(stored, 12, 2, true, &storedKey).ok());
    agree("key", key, std::string(12 - text.size(), '0') + text, x);
    agree("stored key", storedKey, key, x);

    // ROUND(x,2) in a formula, the stored value and the report engine's column.
    rt.setVar("X", Value::num(x));
    Value r = round->run(rt);
    agree("ROUND", formatNumber(r.num(), 12, 2), std::string(12 - text.size(), ' ') + text, x);
    if (r.num() != stored.num()) agree("ROUND = field", "different", "equal", x);
    agree("report column", output::formatWithPicture(Value::num(x), "99999999.99"),
          std::string(11 - text.size(), ' ') + text, x);
  }
  EXPECT_EQ(failures, 0);
  ASSERT_TRUE(t->flush().ok());

  // The index finds each amount by its rounded value and by the amount itself.
  for (int k : {0, 1, 200, 4999, 12345, 99998, 99999}) {
    const double x = (2.0 * k + 1) / 200;
    ASSERT_TRUE(t->seek(Value::num(static_cast<double>(k + 1) / 100), table::SeekMode::Exact).ok());
    EXPECT_TRUE(t->found()) << k;
    EXPECT_EQ(t->recNo(), static_cast<std::uint32_t>(k + 1));
    ASSERT_TRUE(t->seek(Value::num(x), table::SeekMode::Exact).ok());
    EXPECT_TRUE(t->found()) << k;
    EXPECT_EQ(t->recNo(), static_cast<std::uint32_t>(k + 1));
  }
}

}  // namespace
}  // namespace qv
