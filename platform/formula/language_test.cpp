// The language tests: every line of testdata/language.txt and of
// testdata/xbase_rules.txt is a formula and the value it must give, run in
// order on one runtime per file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/formula/test_support.h"
#include "platform/value/text.h"

namespace qv {
namespace {

const char* kindName(ErrorKind k) {
  switch (k) {
    case ErrorKind::Argument:
      return "Argument";
    case ErrorKind::Bound:
      return "Bound";
    case ErrorKind::ZeroDiv:
      return "ZeroDiv";
    case ErrorKind::Syntax:
      return "Syntax";
    case ErrorKind::NoFunction:
      return "NoFunction";
    case ErrorKind::NoVariable:
      return "NoVariable";
    case ErrorKind::NoAlias:
      return "NoAlias";
    case ErrorKind::NoField:
      return "NoField";
    case ErrorKind::ReadOnly:
      return "ReadOnly";
    default:
      return "Other";
  }
}

// Runs every case of testdata/<file> on one runtime; the number of cases run.
int runCases(const std::string& file) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/platform/formula/testdata/" + file);
  EXPECT_TRUE(in) << file << " not found";
  Runtime rt;
  rt.setVar("QTY", Value::num(2.5, 0, 1));
  rt.setVar("PRICE", Value::num(10.1, 0, 1));
  rt.setVar("TVA", Value::num(19, 0, 0));
  rt.setVar("COD", Value::chr("A"));
  rt.setVar("DATA", Value::date(Date::fromYmd(2024, 3, 5)));
  rt.setVar("NUME", Value::chr("Popescu Ion SRL"));
  rt.setVar("A", Value::array(
                     {Value::num(1), Value::num(2), Value::num(3), Value::num(4), Value::num(5)}));
  rt.setVar("S", Value::num(0));
  std::string line;
  int lineNo = 0, cases = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::size_t sep = line.find("==>");
    if (sep == std::string::npos) {
      ADD_FAILURE() << file << " line " << lineNo << ": no ==>";
      continue;
    }
    std::string text = line.substr(0, sep);
    text = rtrimBlanks(text);
    std::string want = line.substr(sep + 3);
    want.erase(0, want.find_first_not_of(' '));
    auto out = rt.protect([&] { return rt.eval(text); });
    std::string got = out.ok
                          ? testing::show(out.value)
                          : (out.error ? std::string("ERR:") + kindName(out.error->kind) : "BREAK");
    EXPECT_EQ(got, want) << file << " line " << lineNo << ": " << text;
    ++cases;
  }
  return cases;
}

TEST(Language, TableOfCases) {
  EXPECT_GT(runCases("language.txt"), 150);
}

// The xBase family's layout of numbers and dates and its built-ins' answers.
TEST(Language, XbaseRules) {
  EXPECT_GT(runCases("xbase_rules.txt"), 50);
}

}  // namespace
}  // namespace qv
