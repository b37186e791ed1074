// The declaration 394's functions over the demo database with firms of
// every kind: the partner classification and its override by "TXP394",
// the VAT correspondences of p1, the key comparison, the invoice-number
// split by models and the special-regime numbers of the definable file x2
// (built here with the fields read).
#include "parties/d394/classify.h"

#include "core/schema_build.h"
#include "parties/parties_testkit.h"

namespace qv::parties {
namespace {

using schema::txt;

Value day(int y, int m, int d) {
  return Value::date(Date::fromYmd(y, m, d));
}

// The two address parts are joined in the expected slot 17: "Str. A nr. 1 " keeps its trailing
// blank so that "et. 2" follows as "Str. A nr. 1 et. 2".
schema::Row firm(const char* code, const char* fiscal, const char* locality) {
  return {{"COD", txt(code)},
          {"INITIALE", txt("FIRMA TEST")},
          {"COD1", txt(fiscal)},
          {"LOCALITATE", txt(locality)},
          {"ADRS1", txt("Str. A nr. 1 ")},
          {"ADRS2", txt("et. 2")},
          {"NB_UPD", Value::num(0)}};
}

// Builds the rows the tests rely on and offers classify, which runs TIP_PART394 through the
// formula runtime as a user formula would. Changing a fixture row changes the expected strings in
// the tests below.
class Declaration : public testing::Parties {
 protected:
  void fixtures() override {
    Env& env = Env::posix();
    // Some rows exist to fail: 0016 and 0018 differ from 0010 and 0014 only in the last digit,
    // 0017 names a locality that is not found, and 0020 has no fiscal code. Code 0099 is left out
    // on purpose, for the case of a firm that is not found.
    ASSERT_TRUE(schema::fillRows(
                    env, d.path, "firm",
                    {firm("0010", "RO18547290", ""), firm("0011", "12345674", "Iasi"),
                     firm("0012", "DE811907980", "Berlin"), firm("0013", "23456783", "Cluj-Napoca"),
                     firm("0014", "1800101221144", "Iasi"), firm("0015", "0", "Iasi"),
                     firm("0016", "RO18547291", ""), firm("0017", "34567892", "Atlantida"),
                     firm("0018", "1800101221145", "Iasi"), firm("0019", "MD1003600", "Chisinau"),
                     firm("0020", "", "Iasi")})
                    .ok());
    // The row carries the fiscal code of firm 0011, which is therefore expected as type 1 although
    // its code lacks "RO". Firm 0013, also without "RO" but not listed here, is expected as type
    // 2.
    ASSERT_TRUE(schema::fillRows(env, d.path, "p2",
                                 {{{"SP2A2", txt("12345674")},
                                   {"SP2F0", day(2099, 1, 1)},
                                   {"SP2F21", day(2023, 1, 1)},
                                   {"SP2F4", txt("I")}}})
                    .ok());
    // "TXP394": the preparation lists F-0001 only; the classification then
    // leaves something that is not an array.
    ASSERT_TRUE(schema::fillRows(env, d.path, "gcmd",
                                 {{{"COD", txt("TXP394")},
                                   {"NUME", txt("Date parteneri 394")},
                                   {"DESCH", Value::logical(true)},
                                   {"CMD", Value::memo("#IF LEN(T_PART394) == 0\r\n"
                                                       "T_PART394 := {{\"F-0001\"}}\r\n"
                                                       "#ELSE\r\n"
                                                       "T_PART394 := \"gresit\"\r\n"
                                                       "#ENDIF\r\n")},
                                   {"NB_UPD", Value::num(0)}}})
                    .ok());
    // The row order matters, because transformNumber takes the first row that fits. The first row
    // has no end date and would give 'NU' if it were taken; the second covers 000001 to 000100.
    // "ERR" has a formula that yields a number and "SYN" one that is incomplete.
    testing::addFixture(d.path, {"x2",
                                 "X2",
                                 {{"SX2A1", 'D', 8, 0, 0},
                                  {"SX2A2", 'D', 8, 0, 0},
                                  {"SX2B1", 'C', 5, 0, 0},
                                  {"SX2D0", 'C', 3, 0, 0},
                                  {"SX2E1", 'C', 6, 0, 0},
                                  {"SX2E2", 'C', 6, 0, 0},
                                  {"SX2F1", 'C', 60, 0, 0},
                                  {"SX2F2", 'C', 60, 0, 0}},
                                 {{{"SX2A1", day(2024, 1, 1)},
                                   {"SX2B1", txt("V")},
                                   {"SX2D0", txt("ABC")},
                                   {"SX2E1", txt("1")},
                                   {"SX2F1", txt("'NU'")}},
                                  {{"SX2A1", day(2024, 1, 1)},
                                   {"SX2A2", day(2024, 12, 31)},
                                   {"SX2B1", txt("V")},
                                   {"SX2D0", txt("ABC")},
                                   {"SX2E1", txt("000001")},
                                   {"SX2E2", txt("000100")},
                                   {"SX2F1", txt("'S' + TRIM(xF_NrRegSp)")}},
                                  {{"SX2A1", day(2024, 1, 1)},
                                   {"SX2A2", day(2024, 12, 31)},
                                   {"SX2B1", txt("V")},
                                   {"SX2D0", txt("ERR")},
                                   {"SX2F1", txt("1 + 1")}},
                                  {{"SX2A1", day(2024, 1, 1)},
                                   {"SX2A2", day(2024, 12, 31)},
                                   {"SX2B1", txt("V")},
                                   {"SX2D0", txt("SYN")},
                                   {"SX2F2", txt("xF_NrFac +")}}},
                                 {}});
  }
  // TIP_PART394 over `code` (nNumber given when number is not NIL); the slots as "|"-joined text.
  std::string classify(const std::string& code, Value number = Value()) {
    // The arguments go in as variables so that a NIL number can be passed like any other value.
    // The date is fixed at 15 January 2024, which the validity dates in the fixtures must suit.
    rt.setVar("C", Value::chr(code));
    rt.setVar("K", number);
    rt.setVar("T", day(2024, 1, 15));
    std::string f = "TIP_PART394(C, K, T";
    // Slots 4 to 18 are passed by reference as S4 to S18, so the formula ends in ", @S4, ...
    // @S18)".
    for (int i = 4; i <= 18; ++i) f += ", @S" + std::to_string(i);
    ok = eval(f + ")").logical();
    std::string out;
    // Read only after the call above has filled the variables. Fifteen values give fourteen bars,
    // and blanks inside a slot are kept, so "  " and "" remain distinct in the expected text.
    for (int i = 4; i <= 18; ++i) out += (i > 4 ? "|" : "") + eval("S" + std::to_string(i)).str();
    return out;
  }
  // The result of the latest classify call; a test has to check it before it calls classify again.
  bool ok = false;
};

// Each expected string shows both the slots that were filled and those left at their start values.
// In the failing cases the name and fiscal code remain beside the message, which proves that
// earlier slots are not wiped.
TEST_F(Declaration, EachKindOfPartnerHasItsType) {
  struct Case {
    const char* code;
    // NIL leaves the optional second argument unset; 0 asks for the type of a foreign partner to
    // be blanked.
    Value number;
    bool ok;
    const char* slots;  // 4 name ... 18 message
  } cases[] = {
      // "RO" and digits: no locality needed.
      {"F0010", Value(), true, "FIRMA TEST|1|D|J|RO18547290|RO|18547290|  ||  |  ||||"},
      // Listed as applying VAT on receipt, without "RO".
      {"F0011", Value(), true, "FIRMA TEST|1|D|J|12345674||12345674|  ||  |  ||Iasi||"},
      {"F0012", Value(), true,
       "FIRMA TEST|3| |J|DE811907980|DE|811907980|DE |Germania|  |  ||Berlin||"},
      // A foreign EU firm with slot 2 = 0: no type, country and code kept.
      {"F-0012", Value::num(0), true,
       "FIRMA TEST| | | |DE811907980|DE|811907980|DE |Germania|  |  ||Berlin||"},
      {"F0019", Value(), true,
       "FIRMA TEST|4| |J|MD1003600|MD|1003600|MD |Republica Moldova|  |  ||Chisinau||"},
      {"F0013", Value(), true,
       "FIRMA TEST|2| |J|23456783|  | |RO |Romania|CJ|12|Cluj|Cluj-Napoca|Str. A nr. 1 et. 2|"},
      {"F0014", Value(), true,
       "FIRMA TEST|2| |F|1800101221144|  | |RO |Romania|IS|22|Iasi|Iasi|Str. A nr. 1 et. 2|"},
      {"F0015", Value(), true,
       "FIRMA TEST|2| |F|0|  | |RO |Romania|IS|22|Iasi|Iasi|Str. A nr. 1 et. 2|"},
      {"F0016", Value(), false, "FIRMA TEST| | | |RO18547291|  | |  ||  |  ||||CIF incorect"},
      {"F0017", Value(), false,
       "FIRMA TEST| | | |34567892|  | |  ||  |  ||Atlantida||Localit. Atlantida abs. din "
       "Localitati"},
      {"F0018", Value(), false,
       "FIRMA TEST| | | |1800101221145|  | |  ||  |  ||Iasi||CNP incorect"},
      {"F0020", Value(), false,
       "FIRMA TEST| | | ||  | |  ||  |  ||Iasi||Firma 0020 CIF necompletat"},
      {"F0099", Value(), false, "| | | ||  | |  ||  |  ||||Firma 0099 negasita in Firme"},
      {"P00001", Value(), true, "POPESCU ION|2| |F||  | |RO |Romania|B |40|Bucuresti|Bucuresti||"},
      {"G01", Value(), true, "Magazin central               | | | ||  | |  ||  |  ||||"},
  };
  for (const Case& c : cases) {
    // classify must run before ok is checked, since it sets that member.
    EXPECT_EQ(classify(c.code, c.number), c.slots) << c.code;
    EXPECT_EQ(ok, c.ok) << c.code;
  }
  // "F-0001" and "F0001" name one firm.
  EXPECT_EQ(classify("F-0001"), classify("F0001"));
  // The order in which the two calls above run is not fixed by the language, so ok belongs to
  // either of them; both have to succeed.
  EXPECT_TRUE(ok);
  // A text in place of the date makes the arguments invalid. The call leaves out the number, and
  // only the message in S18 is compared.
  rt.setVar("T", Value::chr("x"));
  EXPECT_FALSE(eval("TIP_PART394('F0001', , T, @S4, @S5, @S6, @S7, @S8, @S9, @S10, @S11, @S12, "
                    "@S13, @S14, @S15, @S16, @S17, @S18)")
                   .logical());
  EXPECT_EQ(eval("S18").str(), "Functia tip_part394() parametri incorecti");
}

// The preparation starts with an empty T_PART394, so the script lists "F-0001". When that code is
// classified the array is no longer empty, and the script leaves a text instead, which must be
// reported as a wrong run.
TEST_F(Declaration, TheOverrideAppliesToTheListedCodeAsWritten) {
  ASSERT_TRUE(h_UseAlias(rt, {"firm"}));
  table::Table& t = table("firm");
  // Record 2 rather than 1, so that a position merely reset to the top would be noticed by the
  // last check.
  ASSERT_TRUE(t.goTo(2).ok());
  // Has to come before the classifications, because the override applies only once a list has been
  // prepared.
  EXPECT_TRUE(eval("TIP_PART394()").logical());
  EXPECT_EQ(classify("F-0001"), "| | | ||  | |  ||  |  ||||Script TXP394 rulare incorecta!");
  EXPECT_FALSE(ok);
  // "F0001" names the same firm, but the list is compared as written, so the script is not applied
  // and the normal classification succeeds.
  classify("F0001");  // not listed in this form
  EXPECT_TRUE(ok);
  EXPECT_EQ(t.recNo(), 2u);  // the caller's firm row is kept
}

// Covers both passes of operationCodes, then the document types, then the key comparison on its
// own.
TEST_F(Declaration, CorrespondencesAndDocumentTypes) {
  EXPECT_TRUE(eval("D394T_OPA('A19', '1', 'X', 'Y', 'FA', @R1, @R2, @R3, @R4, @M)").logical());
  EXPECT_EQ(eval("R1 + '|' + R2 + '|' + M").str(), "A    |19   |");
  EXPECT_FALSE(eval("D394T_OPA('Z99', '1', 'X', 'Y', 'FA', @R1, @R2, @R3, @R4, @M)").logical());
  EXPECT_EQ(eval("M").str(), "OpTVA:Z99,P1,TipDoc:FA corespondenta eronata");
  // Four blanks, not the "19   " of the earlier success: a failed call overwrites the results with
  // their start values.
  EXPECT_EQ(eval("R2").str(), "    ");
  // The operation is the one that succeeded above, so its key is found; the partner type "2" is
  // what no row accepts.
  EXPECT_FALSE(eval("D394T_OPA('A19', '2', 'X', 'Y', 'FA', @R1, @R2, @R3, @R4, @M)").logical());
  // An empty operation is refused as a wrong argument, with a message different from that of a
  // missing correspondence.
  EXPECT_FALSE(eval("D394T_OPL('', '1', 'X', 'Y', 'FA', @R1, @R2, @R3, @R4, @M)").logical());
  EXPECT_EQ(eval("M").str(), "Functia d394t_opL() parametri incorecti!");
  EXPECT_TRUE(eval("D394T_VDOCA('1', 'J', 'FA')").logical());
  EXPECT_FALSE(eval("D394T_VDOCA('1', 'F', 'FA')").logical());
  // With the filter '1' one entry is left and with '2' none: an empty list is a valid answer.
  EXPECT_EQ(eval("LEN(D394T_HDOCA('1'))").num(), 1);
  EXPECT_EQ(eval("D394T_HDOCA()[1][3]").str(), "Factura fiscala                         ");
  EXPECT_EQ(eval("LEN(D394T_HDOCA('2'))").num(), 0);
  // "FA" fits "FA~" because it is padded to "FA " and "~" accepts the blank; in the same way ""
  // becomes three blanks for "~~~". "FAXY" is longer than its pattern and fails.
  struct Case {
    const char *value, *pattern;
    bool match;
  } keys[] = {{"FAX", "FA~", true},  {"FA", "FA~", true}, {"FAXY", "FA~", false},
              {"FBX", "FA~", false}, {"", "~~~", true},   {"A", "A ", true}};
  for (const Case& k : keys) {
    rt.setVar("V", Value::chr(k.value));
    rt.setVar("P", Value::chr(k.pattern));
    EXPECT_EQ(eval("H_CMPCHEI(V, P)").logical(), k.match) << k.value << " " << k.pattern;
  }
}

TEST_F(Declaration, InvoiceNumbersAreSplitByTheModels) {
  // Without models: at the last non-digit.
  EXPECT_TRUE(eval("H_SPLITNRFAC('   ', 'AB/0012', @S, @N)").logical());
  // The number is padded on the left to the width of the whole input: "AB/0012" has seven
  // characters, so "0012" comes back with three blanks before it.
  EXPECT_EQ(eval("S + '|' + N").str(), "AB/|   0012");
  EXPECT_TRUE(eval("H_SPLITNRFAC('   ', '123456', @S, @N)").logical());
  EXPECT_EQ(eval("S + '|' + N").str(), "|123456");
  EXPECT_TRUE(eval("H_SPLITNRFAC('   ', '12345X', @S, @N)").logical());
  // Nothing follows the last non-digit, so the number becomes "0", padded to six characters.
  EXPECT_EQ(eval("S + '|' + N").str(), "12345X|     0");
  // The number is one accepted above, so the series of two characters is the reason for the
  // refusal. In the next call the series has three, and the number of five characters is refused.
  EXPECT_FALSE(eval("H_SPLITNRFAC('AB', '123456', @S, @N)").logical());
  EXPECT_FALSE(eval("H_SPLITNRFAC('ABC', '12345', @S, @N)").logical());
  // With models of the run.
  d394::D394Run& run = d394::d394Run(rt);
  // "FAX" fits both patterns and the first one wins. "##_" keeps "FA" and drops "X", and "##"
  // moves "12" to the series, which leaves "3456" as the number.
  run.models = {{"FA~", "##_-##"}, {"~~~", "___-"}};
  EXPECT_TRUE(eval("H_SPLITNRFAC('FAX', '123456', @S, @N)").logical());
  EXPECT_EQ(eval("S + '|' + N").str(), "FA-12|  3456");
  // "___" keeps nothing of the series and six "#" move the whole number, so no "-" is written and
  // the number falls back to "0".
  run.models = {{"X~~", "___-######"}, {"~~~", "___-"}};
  EXPECT_TRUE(eval("H_SPLITNRFAC('XAB', '123456', @S, @N)").logical());
  EXPECT_EQ(eval("S + '|' + N").str(), "123456|     0");
}

// The cases vary one condition at a time: date, journal, upper limit, formula result and argument
// length. When no row fits the call still succeeds, with an empty first result and the number
// padded to six.
TEST_F(Declaration, SpecialRegimeNumbersTakeTheFormulasOfTheirRange) {
  // "500" misses the range because limits are compared as text, and "500" sorts after "000100". A
  // number as the formula's result, as in "1 + 1", counts as an error just like a formula that
  // cannot be evaluated.
  struct Case {
    const char *formula, *result;
    bool ok;
  } cases[] = {
      // An open-ended range never matches; the next one gives its formula.
      {"H_TRSFNRFAC('V01', STOD('20240615'), , 'ABC123', '000005', @R1, @R2, @M)",
       "SABC123|000005|", true},
      {"H_TRSFNRFAC('V01', STOD('20250615'), , 'ABC123', '5', @R1, @R2, @M)", "|5     |", true},
      {"H_TRSFNRFAC('X01', STOD('20240615'), , 'ABC123', '5', @R1, @R2, @M)", "|5     |", true},
      {"H_TRSFNRFAC('V01', STOD('20240615'), , 'ABC123', '500', @R1, @R2, @M)", "|500   |", true},
      {"H_TRSFNRFAC('V01', STOD('20240615'), , 'ERR', '5', @R1, @R2, @M)",
       "||Eroare formule in Numerotare documente!", false},
      {"H_TRSFNRFAC('V01', STOD('20240615'), , 'SYN', '5', @R1, @R2, @M)",
       "||Eroare formule in Numerotare documente!", false},
      {"H_TRSFNRFAC('V01', STOD('20240615'), , 'ABC', '1234567', @R1, @R2, @M)",
       "||Functia h_TrsfNrFac parametri incorecti!", false},
  };
  for (const Case& c : cases) {
    // The formula has to run first, since it fills R1, R2 and M for the comparison below.
    EXPECT_EQ(eval(c.formula).logical(), c.ok) << c.formula;
    EXPECT_EQ(eval("R1 + '|' + R2 + '|' + M").str(), c.result) << c.formula;
  }
}

}  // namespace
}  // namespace qv::parties
