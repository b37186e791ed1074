// The parties' functions as formulas call them, over the demo database:
// the validators' outputs by reference and their ends, the typed partner
// code, the fiscal identifier judged by the locality, ORACUR's clock.
#include "parties/register_parties.h"

#include "core/register_records.h"
#include "parties/parties_testkit.h"
#include "parties/places.h"
#include "platform/os/env_wrapper.h"
#include "platform/value/text.h"

namespace qv::parties {
namespace {

using namespace coretest;

using testing::Parties;

// Covers both ways a check can fail: a bad value gives false and a message by reference, while an
// argument of the wrong type ends the run, which the catcher turns into text.
TEST_F(Parties, ValidatorsHandTheirOutputsBack) {
  EXPECT_TRUE(eval("H_VALCIF('RO18547290', @A, @D, @M)").logical());
  EXPECT_EQ(eval("A").str(), "RO");
  EXPECT_EQ(eval("D").str(), "18547290");
  EXPECT_EQ(eval("M").str(), "");
  EXPECT_FALSE(eval("H_VALCIF('5', @A, @D, @M)").logical());
  // Two blanks stand before the 1 because lengths are right-aligned in two characters.
  EXPECT_EQ(eval("M").str(), "CIF: lungime  1");
  EXPECT_TRUE(eval("H_VALCIF(18547290, @A, @D, @M)").logical());  // a number: its digits
  // The birth date is skipped by the empty slot, and '22' is compared with the eighth and ninth
  // digits.
  EXPECT_TRUE(eval("H_VALCNP(1800101221144, 'M', , '22', @M)").logical());
  // The same number passes its control digit; only the sex differs, since a leading 1 belongs to
  // M.
  EXPECT_FALSE(eval("H_VALCNP('1800101221144', 'F', , , @M)").logical());
  EXPECT_EQ(eval("M").str(), "CNP: cifra sex incorecta 1");
  // Lower-case "ro" is no listed country, so the default length of 24 applies and the value passes
  // it; the first character refused is the "r", once the first four have moved to the end.
  EXPECT_FALSE(eval("H_VERIFIBAN(@M, 'ro49AAAA1B31007593840000')").logical());
  EXPECT_EQ(eval("M").str(), "Nu este cifra sau litera: r");
  // Without its blanks this has 22 characters, the length listed for DE.
  EXPECT_TRUE(eval("H_VERIFIBAN(@M, 'DE89 3704 0044 0532 0130 00')").logical());
  EXPECT_TRUE(eval("EXT_CRC('J40/1234/2005', @J, @N, @Y, @M)").logical());
  EXPECT_EQ(eval("J + '/' + STR(N, 4) + '/' + STR(Y, 4)").str(), "J40/1234/2005");
  // Five digits fill the number completely, so the missing slash gets its own message; fewer
  // digits before the dash would give "CRC: cod reg.eronat".
  EXPECT_FALSE(eval("EXT_CRC('J40/12345-2005', @J, @N, @Y, @M)").logical());
  EXPECT_EQ(eval("M").str(), "CRC: '/' absent dupa cod reg.");
  // The county was already read as J40 when the slash turned out missing, and the failure clears
  // it again.
  EXPECT_EQ(eval("J").str(), "");
  EXPECT_EQ(catcher.end([&] { eval("H_VALCIF(.T., @A, @D, @M)"); }),
            "1: EROARE: parametru in h_ValCIF()");
  EXPECT_EQ(catcher.end([&] { eval("EXT_CRC(12, @J, @N, @Y, @M)"); }),
            "1: EROARE: parametru cod de inmatriculare in registrul comertului in cit_CRC()");
}

TEST_F(Parties, TheLocalityDecidesAFiscalIdentifier) {
  struct Case {
    const char *value, *locality, *message;
  } cases[] = {
      {"18547290", "Bucuresti", ""},
      {"18547291", "Bucuresti", "CIF: cifra de control eronata"},
      {"18547291", "Berlin", ""},  // a foreign locality accepts anything
      {"", "Berlin", ""},
      {"1800101221145", "Iasi", "CNP: cifra de control eronata"},
      {"ROX18547290", "Bucuresti", "ROX - atribut fiscal eronat"},
      {"DE123", "Bucuresti", ""},
      {"18547290", "Atlantida", "Atlantida - localitate inexistenta"},
  };
  for (const Case& c : cases) {
    rt.setVar("V", Value::chr(c.value));
    rt.setVar("L", Value::chr(c.locality));
    // The logical result is ignored and only the message compared, an empty one meaning accepted.
    // DE123 passes in Bucuresti because a foreign prefix settles the matter before the locality is
    // looked at, and the 13 digits in Iasi are judged as a personal code.
    eval("H_VALCIFCIF(V, L, @A, @D, @M)");
    EXPECT_EQ(eval("M").str(), c.message) << c.value << " " << c.locality;
  }
  EXPECT_TRUE(eval("H_VALCIFEXT('0003', @A, @D, @M)").logical());
  EXPECT_EQ(eval("A").str(), "DE");
  EXPECT_FALSE(eval("H_VALCIFEXT('0099', @A, @D, @M)").logical());
  EXPECT_EQ(eval("M").str(), "0099 - firma inexistenta !");
  EXPECT_TRUE(eval("FIRM_VALCIF('0002', @M)").logical());
  ASSERT_TRUE(h_UseAlias(rt, {"firm"}));
  table::Table& firm = table("firm");
  ASSERT_TRUE(firm.seek(Value::chr("0002"), table::SeekMode::Exact).ok());
  // The record is locked before the change and flushed after it, so that the next evaluation
  // judges the stored code. The sum for 14399841 is 154, a multiple of 11, which asks for control
  // digit 0 and not 1.
  ASSERT_TRUE(firm.lockRecord().ok());
  ASSERT_TRUE(firm.put(firm.fieldPos("COD1"), Value::chr("14399841")).ok());
  ASSERT_TRUE(firm.flush().ok());
  // Blanks after the firm's code do not hinder the search, and the message shows the code without
  // them.
  EXPECT_FALSE(eval("FIRM_VALCIF('0002   ', @M)").logical());
  EXPECT_EQ(eval("M").str(), "Firma: 0002 CIF: cifra de control eronata");
}

TEST_F(Parties, ThePartnerCodeNamesItsTable) {
  // Person "1234 " beside the demo's.
  ASSERT_TRUE(h_UseAlias(rt, {"per"}));
  table::Table& per = table("per");
  ASSERT_TRUE(per.append().ok());
  ASSERT_TRUE(per.put(per.fieldPos("MARCA"), Value::chr("1234")).ok());
  ASSERT_TRUE(per.put(per.fieldPos("NUME"), Value::chr("IONESCU MARIA")).ok());
  ASSERT_TRUE(per.put(per.fieldPos("LOCALITATE"), Value::chr("Iasi")).ok());
  ASSERT_TRUE(per.flush().ok());
  (void)per.unlockAll();
  h_CloseAlias(rt, nullptr, nullptr);
  // Leaves no area open from the preparation, so VF_PART has to find the table by itself and the
  // later areaOf check means something.
  coreState(rt).areas.closeAll();

  EXPECT_TRUE(eval("VF_PART('P-1234   ', @N, @U, @K)").logical());
  EXPECT_EQ(eval("N").str().substr(0, 13), "IONESCU MARIA");
  EXPECT_EQ(eval("K").str(), "P  ");
  EXPECT_TRUE(eval("VF_PART('P1234', @N)").logical());
  // Characters past the person's five: nobody, and no table read.
  EXPECT_FALSE(eval("VF_PART('P-123456 ', @N, @U)").logical());
  // A code that finds nobody still hands back a name of full width and a zero counter, so the
  // caller's fields keep their shape.
  EXPECT_EQ(eval("LEN(N)").num(), 30);
  EXPECT_EQ(eval("U").num(), 0);
  EXPECT_EQ(coreState(rt).areas.areaOf("per"), 0);
  EXPECT_FALSE(eval("VF_PART('X-0001', @N)").logical());

  // A firm: the kind by the caller's length, the county as code or name.
  rt.setVar("K", Value::chr(std::string(11, ' ')));
  rt.setVar("J", Value::chr(std::string(15, ' ')));
  EXPECT_TRUE(
      eval("VF_PART('F-0001', @N, @U, @K, @P, @L, @A1, @A2, @J, @B, @C, @F, @R)").logical());
  // K went in with 11 characters and J with 15, which selects the whole kind and the county's
  // name.
  EXPECT_EQ(eval("K").str(), "FCF        ");
  EXPECT_EQ(eval("J").str(), "Bucuresti      ");
  EXPECT_EQ(eval("F").str().substr(0, 10), "RO18547290");
  EXPECT_EQ(eval("C").str().substr(0, 24), "RO49AAAA1B31007593840000");
  // The shorter variables now ask for the three-character kind and the two-character county code.
  rt.setVar("K", Value::chr("   "));
  rt.setVar("J", Value::chr("  "));
  EXPECT_TRUE(eval("VF_PART('F0002', @N, @U, @K, @P, @L, @A1, @A2, @J)").logical());
  EXPECT_EQ(eval("K").str(), "FF ");  // "F" and the first two letters of "F         "
  EXPECT_EQ(eval("J").str(), "CJ");
  EXPECT_TRUE(eval("VF_PART('G-01', @N, @U, @K, @P, @L, @A1, @A2, @J)").logical());
  EXPECT_EQ(eval("K").str(), "G  ");
  // J went in as "CJ" and comes back with 15 characters: for a store the length passed does not
  // set the length returned.
  EXPECT_EQ(eval("LEN(J)").num(), 15);

  EXPECT_EQ(eval("PICT_PART('P', @X)").str(), "!XX!X");
  rt.setVar("X", Value::chr("1234567"));
  EXPECT_EQ(eval("PICT_PART('G', @X)").str(), "!!!!");
  // The store's code keeps four characters and the rest become blanks, so the variable stays 7
  // long.
  EXPECT_EQ(eval("X").str(), "1234   ");
  rt.setVar("COL", Value::array({Value::chr("Partener"), Value(), Value::chr("")}));
  EXPECT_TRUE(eval("FLT_PART('F-0001  ', 'F', COL)").logical());
  EXPECT_EQ(eval("COL[3]").str(), "!-XXXXXXX");
  EXPECT_TRUE(eval("FLT_PART('P-00001 ', 'P-0', COL)").logical());
  EXPECT_EQ(eval("COL[3]").str(), "!-!XX!X");
  EXPECT_FALSE(eval("FLT_PART('F-0001  ', 'P-0', COL)").logical());
  // False covers both a row that does not match and a typed text that is refused, so the result
  // alone does not tell them apart.
  EXPECT_FALSE(eval("FLT_PART('F-0001  ', 'X-0', COL)").logical());
}

// A clock that stands at a chosen local time of today.
class StoppedClock : public EnvWrapper {
 public:
  StoppedClock(int hour, int minute) : EnvWrapper(Env::posix()) {
    // Today's local date is kept and only the time replaced, so mktime gives the epoch seconds
    // that read as hour:minute in whatever zone the test runs.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = 0;
    at_ = std::mktime(&tm);
  }
  std::int64_t nowSeconds() override { return at_; }

 private:
  std::int64_t at_ = 0;
};

TEST_F(Parties, OracurWrapsTheHour) {
  // 90 minutes is 1:30, and 1 - 3 = -2 wraps to 22.
  EXPECT_EQ(oraCur(-3, 90), "22:30");
  EXPECT_EQ(oraCur(2, 23 * 60 + 10), " 1:10");
  EXPECT_EQ(oraCur(0, 0), " 0:00");
  // 23 + 1 = 24 wraps to 0, shown with a blank in front.
  EXPECT_EQ(oraCur(23, 60), " 0:00");
  StoppedClock clock(1, 30);
  useEnv(rt, clock);
  EXPECT_EQ(eval("ORACUR(-3)").str(), "22:30");
  StoppedClock late(23, 10);
  useEnv(rt, late);
  EXPECT_EQ(eval("ORACUR(2)").str(), " 1:10");
}

}  // namespace
}  // namespace qv::parties
