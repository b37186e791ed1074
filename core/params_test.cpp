// Tests of the parameter reader, its getters and the sub-memo codec.
#include "core/params.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/fatal_catcher_test.h"
#include "core/submemo_port.h"
#include "platform/formula/runtime.h"

namespace qv {
namespace {

// Checks three layers: text lines parsed into name and value pairs, getters that look those pairs
// up with a default, and the container that holds several named texts in one memo. readOne wraps a
// single line in section "S", reads it with xparam_Ssct and looks up "A" with xparam_Gv. A missing
// pair comes back as "<absent>", so the tests can tell it from a pair whose value is empty. The
// getter tests go through StateText, whose memo can be swapped or reset between calls to change
// what the getters find.
Value readOne(const std::string& line, const ParamValueReader& reader = {}) {
  ParamPairs pairs;
  std::string section = "S";
  xparam_Ssct("[S]\r\n" + line + "\r\n", &section, pairs, reader);
  Value v;
  return xparam_Gv(pairs, "A", &v) ? v : Value::chr("<absent>");
}

TEST(ParamReader, SettingLinesTable) {
  Runtime rt;
  ParamValueReader formula = formulaParamReader(rt);
  struct Case {
    const char* line;
    const char* expect;  // the value as text; numbers as %g
  } cases[] = {
      {"A=100 // x", "100"},
      {"A = 1", "1"},
      {"A:=1", "1"},
      {"A=1", "1"},
      {"  A   :=   1   ", "1"},
      {"A=\"http://example.ro/x\"", "http://example.ro/x"},
      {"A='a//b' // comment", "a//b"},
      {"A=", ""},
      {"A=1 +", ""},  // does not compile
      {"A==1", ""},
      {"// A=5", "<absent>"},
      {"A 5", "<absent>"},
      {"=5", "<absent>"},
  };
  // Both readers must give the same result for every row, so a row cannot rely on something that
  // only the formula reader evaluates.
  for (const Case& c : cases) {
    // The null entry stands for a default-constructed reader, which is how the literal-only
    // reading is chosen.
    const ParamValueReader* readers[] = {&formula, nullptr};
    for (const ParamValueReader* r : readers) {
      Value v = readOne(c.line, r ? *r : ParamValueReader());
      // Numbers pass through long before they are compared, so rows with a numeric result must
      // expect whole numbers.
      std::string got = v.isNum() ? std::to_string(static_cast<long>(v.num())) : v.str();
      EXPECT_EQ(got, c.expect) << c.line << (r ? " (formula)" : " (literal)");
    }
  }
}

TEST(ParamReader, SectionsAndPairs) {
  const std::string text =
      "[X]\r\nA=9\r\n[CASEMARCAT]\r\nTDOC_03=\"BONC\"\r\n b = 2\r\nnot a line\r\n"
      "[NEXT]\r\nZ=1\r\n[CASEMARCAT]\r\nTDOC_07=\"NO\"\r\n";
  // The seeded pairs keep places 0 and 1; names that the text adds are appended after them, which
  // the indexes below depend on.
  ParamPairs pairs{{"B", Value::chr("dflt")}, {"TDOC_07", Value::chr("BONF")}};
  std::string s = "CASEMARCAT";
  xparam_Ssct(text, &s, pairs, {});
  // Two seeded pairs plus TDOC_03 and b make four: "not a line" adds nothing and [NEXT] ends the
  // section.
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0].value.str(), "dflt");  // "b" is another name, appended
  EXPECT_EQ(pairs[3].name, "b");
  EXPECT_EQ(pairs[1].value.str(), "BONF");  // the second header is never read
  EXPECT_EQ(pairs[2].name, "TDOC_03");
  ParamPairs fresh;
  xparam_Ssct(text, &s, fresh, {});
  // The section read holds TDOC_03 but not TDOC_07, and the TDOC_03 value still wins over the
  // default. Only an empty list gives the default back.
  EXPECT_EQ(paramFirstOf(fresh, "TDOC", "07", Value::chr("BONF")).str(), "BONC");
  EXPECT_EQ(paramFirstOf({}, "TDOC", "07", Value::chr("BONF")).str(), "BONF");
  std::string missing = "NONE";
  ParamPairs untouched{{"A", Value::num(1)}};
  xparam_Ssct(text, &missing, untouched, {});
  EXPECT_EQ(untouched.size(), 1u);
  ParamPairs whole;
  xparam_Ssct(text, nullptr, whole, {});
  EXPECT_TRUE(whole.empty());  // the whole text: its first line is a header, which ends it
  // With no section name, reading starts at the first line and stops at [S], so A and B are read
  // and C is not.
  xparam_Ssct("A=9\r\nB := 'x'\r\n[S]\r\nC=1", nullptr, whole, {});
  EXPECT_EQ(whole.size(), 2u);
}

TEST(ParamReader, LiteralsNeverRunCode) {
  // Calls and assignments are refused outright, so no value is returned for them.
  EXPECT_FALSE(paramLiteral("RUN(\"rm -rf /\")"));
  EXPECT_FALSE(paramLiteral("X := 1"));
  auto list = paramLiteral("{1, \"a\", .T., {2}}");
  ASSERT_TRUE(list && list->isArray());
  // The nested {2} counts as one item.
  EXPECT_EQ(list->arrayRef()->items.size(), 4u);
  auto d = paramLiteral("STOD(\"20240131\")");
  ASSERT_TRUE(d && d->isDate());
  EXPECT_EQ(paramLiteral("-1.25")->num(), -1.25);
  // Two literals side by side do not make one literal.
  EXPECT_FALSE(paramLiteral(".T. .F."));
}

TEST(ParamReader, IniFilesAreLiteralOnly) {
  char dir[] = "/tmp/qv_params_XXXXXX";
  ASSERT_TRUE(::mkdtemp(dir));
  std::string path = std::string(dir) + "/GCMD_07";
  std::ofstream(path + ".INI") << "[ED]\nCMD=\"vi\"\nEVIL=MEMOWRIT(\"/tmp/x\",\"y\")\n";
  ParamPairs pairs;
  // The path is passed without ".INI"; the file is found all the same, and its lines may end in a
  // bare line feed.
  EXPECT_TRUE(xparam_Isct(Env::posix(), "", "ED", pairs, path));
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].value.str(), "vi");
  // A value that is not a literal keeps its pair but becomes empty, so the name still counts in
  // the size above.
  EXPECT_EQ(pairs[1].value.str(), "");
  EXPECT_FALSE(xparam_Isct(Env::posix(), "", "ED", pairs, path + "_absent"));
  std::filesystem::remove_all(dir);
}

// The callback captures this and reads memo on each call, so a test may assign st.memo after
// construction. The object must therefore stay at its address while rt is in use. An empty
// optional plays a state table that cannot be read.
struct StateText {
  Runtime rt;
  std::optional<std::string> memo;
  StateText() {
    setParamContext(rt, {[this] { return memo; }, {}});
  }
};

TEST(ParamGetters, StateTableAndFailures) {
  StateText st;
  std::string container;
  ASSERT_TRUE(subMemoPut(container, "S_PARAM",
                         "[JURNAL_OPERATII]\r\nJRN_VIEWPRINT=\"da\"\r\nOFF=\"NU\"\r\n"));
  st.memo = container;
  // The stored "da" counts as yes in lower case and wins over the "NU" default.
  EXPECT_TRUE(xparam_Gdanu(st.rt, "JURNAL_OPERATII", "JRN_VIEWPRINT", "NU"));
  EXPECT_FALSE(xparam_Gdanu(st.rt, "JURNAL_OPERATII", "OFF"));
  EXPECT_FALSE(xparam_Gdanu(st.rt, "JURNAL_OPERATII", "ABSENT", "nu"));
  // For a missing name the default decides: "nu" above gives false, while "xx" gives true.
  EXPECT_TRUE(xparam_Gdanu(st.rt, "JURNAL_OPERATII", "ABSENT", "xx"));
  EXPECT_EQ(xparam_V(st.rt, "JURNAL_OPERATII", "OFF", Value::chr("DA")).str(), "NU");
  EXPECT_EQ(xparam_List(st.rt, "JURNAL_OPERATII", "JRN").size(), 1u);

  st.memo.reset();  // the state table cannot be read
  // With no memo to read, the default decides in both directions, although "da" was stored before.
  EXPECT_FALSE(xparam_Gdanu(st.rt, "JURNAL_OPERATII", "JRN_VIEWPRINT", "NU"));
  EXPECT_TRUE(xparam_Gdanu(st.rt, "JURNAL_OPERATII", "JRN_VIEWPRINT", "DA"));
  ParamPairs keep{{"A", Value::num(1)}};
  EXPECT_FALSE(xparam_Sct(st.rt, "S_PARAM", "JURNAL_OPERATII", keep));
  // Unlike xparam_Gdanu, xparam_V ends the run when the table is unreadable, even with a default
  // given.
  EXPECT_EQ(testing::fatalText([&st] { xparam_V(st.rt, "IESIRI", "X", Value::num(0)); }),
            "parametru IESIRI/X");
}

TEST(SubMemo, PutGetAndLayout) {
  std::string c;
  ASSERT_TRUE(subMemoPut(c, "A", "aa"));
  ASSERT_TRUE(subMemoPut(c, "B", "bbb"));
  // The start column is 1-based: the 10-byte header and two 20-byte entries take 50 bytes, so A
  // starts at 51, and B at 51 + 2 = 53.
  EXPECT_EQ(c, "HSUBMEMO\r\nA          51    0\r\nB          53    0\r\naabbb");
  // A longer A shifts the start of B, so B's entry has to be rewritten too.
  ASSERT_TRUE(subMemoPut(c, "A", "longer"));
  EXPECT_EQ(*subMemoGet(c, "B"), "bbb");
  EXPECT_EQ(*subMemoGet(c, "A"), "longer");
  // An absent name gives an empty string, whereas text that is no container gives no value at all.
  EXPECT_EQ(*subMemoGet(c, "ABSENT"), "");
  EXPECT_EQ(*subMemoGet(c, "A_LONGNAME1"), "");
  ASSERT_TRUE(subMemoPut(c, "A", ""));
  ASSERT_TRUE(subMemoPut(c, "B", ""));
  // Removing the last text also drops the header, leaving an empty memo.
  EXPECT_EQ(c, "");
  EXPECT_FALSE(subMemoGet("garbage", "A"));
  std::string big;
  EXPECT_FALSE(subMemoPut(big, "A", std::string(kSubMemoMax, 'x')));
  // A refused put leaves the container as it was.
  EXPECT_EQ(big, "");
  std::string legacy = "PgDescr:" + std::string(30, 'p') + "\r\n";
  // Text without the HSUBMEMO header is still read under this name, without its prefix and line
  // end.
  EXPECT_EQ(*subMemoGet(legacy, "PgDescr:"), std::string(30, 'p'));
}

}  // namespace
}  // namespace qv
