// The field form's checks: every message of type, width and decimals.
#include "definable/field_checks.h"

#include <gtest/gtest.h>

namespace qv::definable {
namespace {

// Runs the width and decimals checks over a table of shapes, then follows one shape through three
// type changes. Each row goes through both checks on its own, so a row with a refused width still
// states what the decimals check answers. The table compares refusals only, which is why the
// warning for a width of 16 is tested after the loop.
TEST(CmpsChecks, EveryWidthAndDecimalsMessage) {
  struct Case {
    const char* type;
    int width, dec, term;
    const char* width_message;
    const char* dec_message;
  } cases[] = {
      {"N", 0, 0, 0, "Latime eronata, latime numere [1-15] cifre !", ""},
      {"N", 12, 10, 0, "", ""},
      {"N", 12, 11, 0, "", "Numar zecimale eronat !"},
      {"N", 1, 1, 0, "", "Numar zecimale eronat !"},  // width 1: only 0 decimals
      {"T", 1000, 0, 0, "Latime eronata, latime text [1-999] caractere !", ""},
      {"T", 5, 0, 8, "Latime cimp trebuie sa fie cf. dictionarului (>=  8) !", ""},
      {"T", 9, 1, 8, "", "Numar zecimale eronat !"},
      {"F", 999, 0, 0, "", ""},
      {"F", 1000, 0, 0, "Latime eronata, latime text [1-999] caractere !", ""},
      {"C", 51, 0, 0, "Latime eronata, latime cod [1-50] caractere !", ""},
      {"C", 6, 0, 5, "Latime cimp trebuie sa fie cf. dictionarului (=  5) !", ""},
      {"D", 8, 0, 0, "Latime eronata, latime data calendaristica 10 caractere !", ""},
      {"M", 5000, 2, 0, "", "Eroare lungime fereastra text !"},
      {"M", 78, 3, 0, "", ""},
  };
  for (const Case& c : cases) {
    FieldShape f{c.type, c.width, c.dec, c.term, false};
    EXPECT_EQ(cmps_VerLat(f).message, c.width_message) << c.type << c.width;
    EXPECT_EQ(val_Lgz(f).message, c.dec_message) << c.type << c.width << "." << c.dec;
  }
  EXPECT_EQ(cmps_VerLat({"N", 16, 0, 0, false}).warning, "Latime numar > 15 caractere !");
  EXPECT_TRUE(cmps_VerLat({"N", 16, 0, 0, false}).ok());
  EXPECT_EQ(val_Tip("X").message, "Tastati: N-numar, D-Data, C-cod, T-text, F-formula, M-memo !");
  EXPECT_TRUE(val_Tip("F").ok());
}

TEST(CmpsChecks, ATypeChangeStartsTheNewTypesShape) {
  FieldShape f{"N", 40, 0, 0, false};
  typeChanged("C", &f);
  // Width and decimals are packed into one number, 12 * 100 + 0, so one comparison covers both.
  // The 40 set at the start is gone, since N brings its own width.
  EXPECT_EQ(f.width * 100 + f.dec, 1200);
  f.type = "M";
  typeChanged("N", &f);
  EXPECT_EQ(f.width * 100 + f.dec, 7810);
  f.type = "D";
  typeChanged("M", &f);
  // D sets width 10 and clears the 10 decimals left by the memo; had they stayed, the sum would be
  // 1010.
  EXPECT_EQ(f.width * 100 + f.dec, 1000);
}

}  // namespace
}  // namespace qv::definable
