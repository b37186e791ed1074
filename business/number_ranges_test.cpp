// Document-number ranges over the definable file x2 laid out with the fields
// read: an open range ending below the next one, the flags and their
// messages, and overlapping ranges refused instead of ending the run.
#include "business/number_ranges.h"

#include "business/business_testkit.h"

namespace qv::business {
namespace {

using namespace coretest;

Value dayValue(int y, int m, int d) {
  return Value::date(Date::fromYmd(y, m, d));
}

// A range of journal `j` from `from` (to `to` when given) with the series,
// the special-regime numbers and the invoice numbers.
Row range(const char* j, Value from, Value to, const char* kind, const char* series, const char* d1,
          const char* d2, const char* e1, const char* e2) {
  return {{"SX2A1", from},
          {"SX2A2", to},
          {"SX2B1", Value::chr(j)},
          {"SX2C0", Value::chr(kind)},
          {"SX2D0", Value::chr(series)},
          {"SX2D1", Value::chr(d1)},
          {"SX2D2", Value::chr(d2)},
          {"SX2E1", Value::chr(e1)},
          {"SX2E2", Value::chr(e2)},
          {"SX2EPI", Value::chr(" ")}};
}

class Ranges : public testing::BusinessRun {
 protected:
  void fixtures() override {
    const Value open = Value::date(Date());
    testing::addFixture(
        d.path,
        {"x2",
         "X2",
         {fld("SX2A1", 'D', 8), fld("SX2A2", 'D', 8), fld("SX2B1", 'C', 4), fld("SX2C0", 'C', 2),
          fld("SX2D0", 'C', 3), fld("SX2D1", 'C', 6), fld("SX2D2", 'C', 6), fld("SX2E1", 'C', 6),
          fld("SX2E2", 'C', 6), fld("SX2EPI", 'C', 1), fld("SX2O", 'C', 50)},
         {range("MVF", dayValue(2024, 1, 1), open, "  ", "ABC", "0001", "", "0001", ""),
          range("MVF", dayValue(2024, 6, 1), open, "  ", "ABC", "0500", "0999", "0500", "0999"),
          range("MVF", dayValue(2024, 1, 1), dayValue(2024, 2, 29), "  ", "XYZ", "1000", "1999",
                "1000", "1999"),
          // A data-entry slip: " 700" sorts before "0500" but lies above it.
          range("MVR", dayValue(2024, 1, 1), open, "FA", "RET", "", "", " 700", ""),
          range("MVR", dayValue(2024, 1, 1), open, "FA", "RET", "", "", "0500", "0600"),
          // Two open ranges of one series starting at the same number, the
          // lowest one of the width among them.
          range("MVT", dayValue(2024, 1, 1), open, "  ", "ZER", "F000", "", "", ""),
          range("MVT", dayValue(2024, 1, 1), open, "  ", "ZER", "F000", "", "", ""),
          range("MVT", dayValue(2024, 1, 1), open, "  ", "TWO", "F100", "", "", ""),
          range("MVT", dayValue(2024, 1, 1), open, "  ", "TWO", "F100", "", "", "")},
         {"SX2B1+STR(YEAR(SX2A1),4)", "SX2B1", "SX2B1+SX2D0+SX2D1", "SX2B1+SX2E1"}});
  }
  void SetUp() override {
    testing::BusinessRun::SetUp();
    rt.declarePublic("CFLAGS", Value::chr(""));
  }
  // X2_2SRINT for a document of MVF on the date: "flags" or "flags: message".
  std::string check(const char* date, const char* series, const char* special, const char* invoice,
                    const char* journal = "MVF") {
    const std::string call = std::string("X2_2SRINT(@CFLAGS, '") + journal + "', STOD('" + date +
                             "'), 'F', '" + series + "', '" + special + "', '" + invoice + "')";
    if (eval(call).logical()) return rt.getVar("CFLAGS").str();
    return rt.getVar("CFLAGS").str() + ": " +
           eval(std::string("X2_MESERR_NRDOC(CFLAGS, STOD('") + date + "'), '" + series + "')")
               .str();
  }
};

TEST_F(Ranges, AnOpenRangeEndsBelowTheNextOne) {
  EXPECT_TRUE(eval("X2_1SRINT(@CFLAGS, 'MVF', STOD('20240310'), 'AB')").logical());
  EXPECT_EQ(rt.getVar("CFLAGS").str(), "sd");
  EXPECT_EQ(eval("x2->SX2E1").str(), "0001  ");
  EXPECT_EQ(eval("X2_MAXNRRS()").str(), "0499");
  EXPECT_EQ(eval("X2_MAXNRDOC()").str(), "0499");
  EXPECT_EQ(eval("x2->SX2E1").str(), "0001  ");  // the table is given back
  // The range of June has its own last numbers; nines past every range.
  EXPECT_TRUE(eval("X2_1SRINT(@CFLAGS, 'MVF', STOD('20240610'), 'ABC')").logical());
  EXPECT_EQ(eval("X2_MAXNRDOC()").str(), "0499");  // still the first range, valid in June
  EXPECT_EQ(eval("X2_1SRINT(@CFLAGS, 'MVF', STOD('20250110'), 'ABC')").logical(), false);
  EXPECT_EQ(rt.getVar("CFLAGS").str(), "");
}

TEST_F(Ranges, FlagsAndTheirMessages) {
  struct Case {
    const char *date, *series, *special, *invoice, *answer;
  } cases[] = {
      {"20240310", "ABC", "0300", "0300", "sdr"},
      {"20240310", "ABC", "0499", "0499", "sdr"},
      {"20240310", "ABC", "0300", "0500", "sdr: Nr.fac.in afara intervalului!"},
      {"20240310", "ABC", "0500", "0300", "sd: Nr.regim sp.in afara intervalului!"},
      {"20240610", "ABC", "0600", "0700", "sdr"},
      {"20240310", "XYZ", "1000", "1000",
       "s: Nu exista interval declarat pt.nr.serie regim sp. XYZ/10.03.2024!"},
      {"20240310", "QQQ", "1000", "1000",
       ": Nu exista interval declarat pt.nr.serie regim sp. QQQ/10.03.2024!"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(check(c.date, c.series, c.special, c.invoice), c.answer) << c.series << c.special;
}

TEST_F(Ranges, OverlappingRangesRefuseTheNumberAndTheRunGoesOn) {
  screen();
  EXPECT_EQ(check("20240310", "RET", "", "0800", "MVR"), "sdr: Nr.fac.in afara intervalului!");
  EXPECT_NE(messageLine().find("incoerenta in fisierul Numerotare dcumente"), std::string::npos)
      << messageLine();
  EXPECT_TRUE(eval("X2_1SRINT(@CFLAGS, 'MVR', STOD('20240310'), 'RET')").logical());
  EXPECT_EQ(eval("X2_MAXNRDOC()").str(), "");
}

// A next range starting at the range's own first number leaves the range no
// number: refused with the message, never "" in silence nor a number below
// the range's first.
TEST_F(Ranges, ARangeFollowedByOneStartingAtItsFirstNumberIsRefused) {
  for (const char* series : {"ZER", "TWO"}) {
    screen();
    ASSERT_TRUE(eval(std::string("X2_1SRINT(@CFLAGS, 'MVT', STOD('20240310'), '") + series + "')")
                    .logical())
        << series;
    EXPECT_EQ(eval("X2_MAXNRRS()").str(), "") << series;
    EXPECT_NE(messageLine().find("incoerenta in fisierul Numerotare dcumente"), std::string::npos)
        << series << ": " << messageLine();
  }
}

}  // namespace
}  // namespace qv::business
