// Field codes in formula texts: the join marker, the key-order map, the
// translations and the storage types, over a registry of C3 and X3.
#include "definable/field_codes.h"

#include "definable/definable_testkit.h"
#include "definable/registry.h"

namespace qv::definable {
namespace {

using testing::DefinableRun;

// Checks the functions that find and translate field codes, partly on plain texts and partly over
// a registry. The fixture catalogues C3 and X3, which the tests expect as entries 1 and 2, each
// with a key ending in its bare file column. Tests that translate another file's fields first make
// C3 the current file, because the result depends on which file is current. The last test changes
// registry entries and reads them back through formula functions.
class Codes : public DefinableRun {
 protected:
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC301+SC3"}});
    testing::catalogueFile(d.path, {"x3", "X3", "Extrase", "Extras", {"SX301+SX3"}});
  }
};

TEST(JoinMarker, OnlyWholeMarkersJoin) {
  struct Case {
    const char* text;
    const char* formula;
    const char* marker;
  } cases[] = {
      {".and. C301>0", " C301>0", ".AND.~"},
      {".OR.C302='A'", "C302='A'", ".OR.~"},
      {"C301>0 .OR.", "C301>0 ", "~.OR."},
      {"C301>0 .and.", "C301>0 ", "~.AND."},
      {"C301>0", "", ""},
      {"", "", ""},
      // A lost character: "AND." without its dot is no join form.
      {"C301>0AND.", "", ""},
  };
  for (const Case& c : cases) {
    JoinedFormula j = bldFVal(c.text);
    EXPECT_EQ(j.formula, c.formula) << c.text;
    EXPECT_EQ(j.marker, c.marker) << c.text;
  }
}

TEST_F(Codes, KeyOrderMapTakesTheLeadingField) {
  std::vector<std::string> got =
      bldIndOrd(rt, "C3",
                {"SC301+SC302", "DESCEND(SC302)", "H_DTOC(SC305,'AAAA.LL.ZZ')", "SC3", "SX301",
                 "STR(SC301)"});
  EXPECT_EQ(got[0], "C301  ");
  EXPECT_EQ(got[1], "C302  ");
  EXPECT_EQ(got[2], "C305  ");
  EXPECT_EQ(got[3], "C3    ");  // the row-type field
  // SX301 belongs to X3, so it does not begin with the SC3 looked for.
  EXPECT_EQ(got[4], "");
  // STR( is not among the wrappers removed, so the key does not start with a column.
  EXPECT_EQ(got[5], "");
  EXPECT_EQ(got[6], "");
}

TEST_F(Codes, TranslationsOfFieldReferences) {
  // With C3 current, cvImpI leaves C3 codes alone and turns X3 codes into ImpI reads built on X3's
  // key.
  x_SetFis(rt, sal_FIndex(rt, "C3"));
  auto cv = [&](const std::string& t) {
    return cmps_Expr(rt, t, [&](const std::string& c) { return cvImpI(rt, c); });
  };
  EXPECT_EQ(cv("C301+C302"), "C301+C302");
  EXPECT_EQ(cv("X305*2"), "ImpI('X3','C301+\"T\"','SX305')*2");
  EXPECT_EQ(cv("c301+1"), "c301+1");
  // Eight characters are too long for a field code, although the run starts with C3.
  EXPECT_EQ(cv("C3ABCDEF"), "C3ABCDEF");
  EXPECT_EQ(cv("  'Cod X3' "), "'Cod ImpI('X3','C301+\"T\"','SX3')'");  // no quoting
  EXPECT_EQ(cmps_Expr(rt, "C301>0.AND.Q101<>C3", [](const std::string& c) { return cmps_Fld(c); }),
            "SC301>0.AND.Q101<>SC3");  // Q1 is not registered
  EXPECT_EQ(eval("CMPS_EXPR('C302=X3', 'CMPS_FLD')").str(), "SC302=SX3");
  EXPECT_EQ(sal_TrsfAlias("SX301 + SX302+SX3", "X3", "C3"), "C301+C302+\"T\"");
  EXPECT_EQ(cmps_ExprC("SC301+SC3", "C3", "X3"), "SX301+SX3");
  // The alias matches in lower case, and the bare column SC302 loses its S as well.
  EXPECT_EQ(sal_F2Expr("C3", "c3->SC301+SC302*LEN(x)"), "C301+C302*LEN(x)");
  // abc is lower case and ZZ is not a registered file, so X301 is the first field code.
  EXPECT_EQ(cmps_Id(rt, "abc+ZZ1+X301>C3"), "X301");
  EXPECT_EQ(cmps_Fld("C3    "), "SC3");
  EXPECT_EQ(cmps_Fld("      "), "");
}

TEST(StorageType, ValueModeStoresMemosAsText) {
  struct Case {
    const char* type;
    const char* mode;
    const char* storage;
  } cases[] = {{"T", "", "C"},  {"F", "", "C"},  {"M", "", "M"},  {"N", "", "N"},
               {"T", "D", "C"}, {"M", "D", "C"}, {"D", "D", "D"}, {"M", "d", "M"}};
  for (const Case& c : cases)
    EXPECT_EQ(cmpTip_CliTip(c.type, c.mode), c.storage) << c.type << c.mode;
}

TEST_F(Codes, RegistryEntriesAndNames) {
  EXPECT_EQ(eval("SAL_FINDEX('X3')").num(), 2);
  EXPECT_EQ(eval("SAL_FINDEX('X')").num(), 0);
  // The single letter X finds no index through SAL_FINDEX, yet GET_XFISOBJ answers X3's plural for
  // it.
  EXPECT_EQ(eval("GET_XFISOBJ('X', 3)").str(), "Extras");
  EXPECT_EQ(eval("GET_XFISOBJ('C3', 2)").str(), "Contracte test");
  EXPECT_EQ(eval("GET_XFISOBJ('Q1', 2)").str(), "");
  EXPECT_EQ(eval("SAL_READNIVC()").num(), 1);
  // Raising the level of entry 2 alone is enough to move SAL_READNIVC from 1 to 3.
  setEntrySlot(rt, 2, kLevel, Value::num(3));
  EXPECT_EQ(eval("SAL_READNIVC()").num(), 3);
  EXPECT_GT(eval("X_SETFIS(1)").num(), 0);
  EXPECT_EQ(eval("X_INDEX").num(), 1);
  // A disabled entry has no work area.
  eval("X_FISIERE[1][1] := ''");
  EXPECT_EQ(eval("X_SETFIS(1)").num(), 0);
  EXPECT_EQ(eval("X_FIL").num(), 0);
  EXPECT_EQ(eval("VER_SALLIB()").str(), "3.1");
}

}  // namespace
}  // namespace qv::definable
