// The identifier checks against the published algorithms: real-shaped codes
// known valid, their one-digit-off twins, and every step's own message.
#include "parties/validators.h"

#include <gtest/gtest.h>

namespace qv::parties {
namespace {

// The last digit moved by one: a typo the control digit must catch.
std::string twin(std::string s) {
  char& c = s.back();
  c = c == '9' ? '0' : static_cast<char>(c + 1);
  return s;
}

TEST(ValCif, KnownCodesPassAndTheirTwinsFail) {
  for (const char* code : {"RO18547290", "18547290", "RO14399840", "1590082", "RO11201891",
                           "13548146", "361579", "19", "1234567897"}) {
    CifCheck ok = valCif(code);
    EXPECT_TRUE(ok.ok()) << code << ": " << ok.message;
    EXPECT_EQ(valCif(twin(code)).message, "CIF: cifra de control eronata") << code;
  }
  CifCheck ro = valCif("RO18547290");
  EXPECT_EQ(ro.attribute, "RO");
  EXPECT_EQ(ro.digits, "18547290");
  EXPECT_EQ(valCif(" RO 18547290 ").attribute, "RO");
}

TEST(ValCif, EachStepHasItsMessage) {
  struct Case {
    const char *in, *message, *attribute;
  } cases[] = {
      {"", "CIF: absent", ""},
      {"RO", "CIF: absent", "RO"},
      {"0", "", ""},
      {"RO0", "", "RO"},
      {"00", "CIF: eronat", ""},
      {"0123", "CIF: eronat", ""},
      {"5", "CIF: lungime  1", ""},
      {"RO5", "CIF: lungime  1", "RO"},
      {"12345678901", "CIF: lungime 11", ""},
      {"12A4", "CIF: eronat", ""},
      {"RO12", "CIF: cifra de control eronata", "RO"},
  };
  for (const Case& c : cases) {
    CifCheck r = valCif(c.in);
    EXPECT_EQ(r.message, c.message) << c.in;
    EXPECT_EQ(r.attribute, c.attribute) << c.in;
  }
}

TEST(ValCnp, KnownNumbersPassAndTheirTwinsFail) {
  for (const char* cnp :
       {"1800101221144", "2960228400017", "5001231400021", "7791231400031", "9000000000015"}) {
    EXPECT_EQ(valCnp(cnp), "") << cnp;
    EXPECT_EQ(valCnp(twin(cnp)), "CNP: cifra de control eronata") << cnp;
  }
}

TEST(ValCnp, EachTestHasItsMessage) {
  struct Case {
    const char *in, *sex;
    Date birth;
    const char *county, *message;
  } cases[] = {
      {"1800101221145", "", {}, "", "CNP: cifra de control eronata"},
      {"1800101221144", "F", {}, "", "CNP: cifra sex incorecta 1"},
      {"1800101221144", "X", {}, "", "CNP: cifra sex incorecta 1"},
      {"1800101221144", "M", Date::fromYmd(1980, 1, 1), "22", ""},
      {"1800101221144", "", Date::fromYmd(1980, 1, 2), "", "CNP: data eronata 800101"},
      {"1800101221144", "", {}, "40", "CNP: judet 22"},
      {"1800230221140", "", {}, "", "CNP: data eronata 800230"},
      {"180010122114", "", {}, "", "CNP: lungime 12"},
      {"18001012211A4", "", {}, "", "CNP: nu este cifra A"},
      // 9 and four zeros: no date to test unless one is asked for.
      {"9000000000015", "M", {}, "", ""},
      {"9000000000015", "", Date::fromYmd(2000, 1, 1), "", "CNP: data eronata 000000"},
      // 0 belongs to no century, with or without a sex asked.
      {"0800101221144", "", {}, "", "CNP: cifra sex incorecta 0"},
      {"0800101221144", "M", {}, "", "CNP: cifra sex incorecta 0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(valCnp(c.in, c.sex, c.birth, c.county), c.message) << c.in << " " << c.sex;
}

TEST(ValCifByCountry, TheCountryDecides) {
  const std::optional<std::string> ro = "RO ", de = "D  ", none;
  struct Case {
    const char* in;
    std::optional<std::string> country;
    const char *message, *attribute;
  } cases[] = {
      {"RO18547290", ro, "", "RO"},
      {"RO18547290", none, "", "RO"},  // the locality is not asked
      {"ROX18547290", ro, "ROX - atribut fiscal eronat", "ROX"},
      {"RO18547291", ro, "CIF: cifra de control eronata", "RO"},
      {"DE123", none, "", "DE"},
      {"18547290", ro, "", ""},
      {"18547291", ro, "CIF: cifra de control eronata", ""},
      {"x18547290", ro, "x - atribut fiscal eronat", "x"},
      {"1800101221144", ro, "", " "},
      {"1800101221145", ro, "CNP: cifra de control eronata", " "},
      {"18547291", de, "", " "},
      {"", de, "", " "},
      {"", ro, "CIF: absent", ""},
      {"18547290", none, "Bucuresti - localitate inexistenta", " "},
  };
  for (const Case& c : cases) {
    CifCheck r = valCifByCountry(c.in, c.country, "Bucuresti           ");
    EXPECT_EQ(r.message, c.message) << c.in;
    EXPECT_EQ(r.attribute, c.attribute) << c.in;
  }
  EXPECT_EQ(valCifByCountry("DE 123", de, "").digits, "123");
}

TEST(VerifyIban, TheStandardsExamplesPassAndTheirTwinsFail) {
  for (const char* iban :
       {"RO49AAAA1B31007593840000", "RO66BACX0000001234567890", "GB82WEST12345698765432",
        "DE89370400440532013000", "FR1420041010050500013M02606", "NO9386011117947",
        "BE68539007547034", "MT84MALT011000012345MTLCAST001S"}) {
    EXPECT_EQ(verifyIban(iban), "") << iban;
    EXPECT_EQ(verifyIban(twin(iban)), "Cifra de control eronata") << iban;
  }
  EXPECT_EQ(verifyIban("RO49 AAAA 1B31 0075 9384 0000"), "");
}

TEST(VerifyIban, LengthsAndCharacters) {
  struct Case {
    const char *in, *message;
  } cases[] = {
      {"ro49AAAA1B31007593840000", "Nu este cifra sau litera: r"},
      {"RO49AAAA1B3100759384000", "Lungime 23#24"},
      {"RO49AAAA1B310075938400000", "Lungime 25#24"},
      // A foreign IBAN has its country's length.
      {"DE8937040044053201300", "Lungime 21#22"},
      {"GB82WEST1234569876543", "Lungime 21#22"},
      {"XX49AAAA1B3100759384000", "Lungime 23#24"},  // not in the registry
      {"", "Lungime  0#24"},
      {"RO49AAAA1B31-07593840000", "Nu este cifra sau litera: -"},
  };
  for (const Case& c : cases) EXPECT_EQ(verifyIban(c.in), c.message) << c.in;
  EXPECT_EQ(ibanLength("RO"), 24);
  EXPECT_EQ(ibanLength("NO"), 15);
  EXPECT_EQ(ibanLength("ZZ"), 0);
}

TEST(ExtCrc, TheFormAndItsMessages) {
  CrcCheck ok = extCrc("J40/1234/2005");
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.county, "J40");
  EXPECT_EQ(ok.number, 1234);
  EXPECT_EQ(ok.year, 2005);
  EXPECT_TRUE(extCrc("J40/12345/2005  ").ok());
  struct Case {
    const char *in, *message;
  } cases[] = {
      {"140/1/2005", "CRC: nu incepe cu litera"},
      {"", "CRC: nu incepe cu litera"},
      {"JA0/1/2005", "CRC: cod judet eronat JA0"},
      {"J40-1/2005", "CRC: '/' absent dupa cod judet"},
      {"J40/123456/2005", "CRC: cod reg.lung (max.5 car.)"},
      {"J40//2005", "CRC: cod reg. absent"},
      {"J40/12-2005", "CRC: cod reg.eronat"},
      {"J40/12345-2005", "CRC: '/' absent dupa cod reg."},
      {"J40/1234/0999", "CRC: an eronat"},
      {"J40/1234/ 999", "CRC: an eronat"},
      {"J40/1234/05", "CRC: an eronat"},
      {"J40/1234/20051", "CRC: an eronat"},
  };
  for (const Case& c : cases) {
    CrcCheck r = extCrc(c.in);
    EXPECT_EQ(r.message, c.message) << c.in;
    EXPECT_EQ(r.county, "") << c.in;
    EXPECT_EQ(r.number, 0) << c.in;
  }
}

}  // namespace
}  // namespace qv::parties
