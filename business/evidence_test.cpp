// Payment evidence numbers and the small helpers of the screens.
#include "business/evidence.h"

#include "business/business_testkit.h"

namespace qv::business {
namespace {

// 21 digits, characters 8-11 "0324" (March 2024), then the control.
std::string number(const std::string& control) {
  return std::string("123456703241234567890") + control;
}

TEST(Evidence, NumbersAndTheirControl) {
  const std::string body = number("").substr(0, 21);
  // The digits add up to 28 + 9 + 45 = 82, so the control expected below is "82".
  int sum = 0;
  for (char c : body) sum += c - '0';
  const std::string right = {static_cast<char>('0' + sum % 100 / 10),
                             static_cast<char>('0' + sum % 10)};
  // The blanks around the number must be trimmed before its length is tested.
  EvidenceCheck c = checkEvidenceNumber(" " + number(right) + " ");
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.period, "martie 2024");
  EXPECT_EQ(c.control, right);
  EXPECT_EQ(c.message, "");
  c = checkEvidenceNumber(number("00"));
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.message, "Nr.evidenta a platii eronat: cifre control, corect:" + right);
  EXPECT_EQ(c.control, "00");
  // A wrong control other than "00" must not bring the right one into the message; the choice
  // keeps the sample wrong whatever the sum is.
  const std::string wrong = right == "99" ? "98" : "99";
  EXPECT_EQ(checkEvidenceNumber(number(wrong)).message,
            "Nr.evidenta a platii eronat: cifre control");
  // In turn: too short, 24 digits, month 13, and a letter among 23 characters.
  for (const std::string& bad :
       {std::string("123"), number(right) + "1", "1234567132412345678901" + right.substr(0, 1),
        "1234567A32412345678901" + right.substr(0, 1)})
    EXPECT_EQ(checkEvidenceNumber(bad).message, "Nr.evidenta a platii eronat") << bad;
  // The digit sum is now 83, so control "82" is wrong as well, but the month is tested first and
  // the message says nothing of the control.
  EXPECT_EQ(checkEvidenceNumber("123456713241234567890" + right).message,
            "Nr.evidenta a platii eronat");  // month 13
  // All 22 characters count here, three of them as the letter O. The refused texts have an inner
  // blank, only 20 digits, and 19 digits after six letters.
  EXPECT_TRUE(looksLikeEvidenceNumber("  OO345670324123456789o1  "));
  EXPECT_FALSE(looksLikeEvidenceNumber("1234567032 412345678901"));
  EXPECT_FALSE(looksLikeEvidenceNumber("12345670324123456789"));
  EXPECT_FALSE(looksLikeEvidenceNumber("ABCDEF7032412345678901234"));
}

using Helpers = testing::BusinessRun;

TEST_F(Helpers, SmallHelpersAsFormulasCallThem) {
  EXPECT_EQ(eval("H_PADI('ABC')").str(), "A B C");
  EXPECT_EQ(eval("H_PADI('ABC', '--')").str(), "A--B--C");
  // A fill that is not text falls back to one blank, while a first argument that is not text gives
  // an empty result.
  EXPECT_EQ(eval("H_PADI('ABC', 5)").str(), "A B C");
  EXPECT_EQ(eval("H_PADI(5)").str(), "");
  EXPECT_EQ(eval("H_PADI('')").str(), "");
  EXPECT_EQ(eval("BLD_PICT(10, 2)").str(), "9999999.99");
  EXPECT_EQ(eval("BLD_PICT(4, 0)").str(), "999.");
  rt.declarePublic("CPER", Value::chr(""));
  rt.declarePublic("CCTRL", Value::chr(""));
  rt.declarePublic("CMSG", Value::chr(""));
  // The same 21 digits followed by "00", so the message passed by reference must also offer the
  // right control.
  EXPECT_FALSE(eval("H_VERIFNREVID('12345670324123456789000', @CPER, @CCTRL, @CMSG)").logical());
  EXPECT_EQ(rt.getVar("CMSG").str().rfind("Nr.evidenta a platii eronat: cifre control, corect:", 0),
            0u);
  EXPECT_TRUE(eval("H_ESTENREVID('123456703241234567890')").logical());
}

}  // namespace
}  // namespace qv::business
