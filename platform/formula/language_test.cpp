// The language test: every line of testdata/language.txt is a formula and
// the value it must give, run in order on one runtime.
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

TEST(Language, TableOfCases) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/platform/formula/testdata/language.txt");
  ASSERT_TRUE(in) << "testdata/language.txt not found";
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
    ASSERT_NE(sep, std::string::npos) << "line " << lineNo;
    std::string text = line.substr(0, sep);
    text = rtrimBlanks(text);
    std::string want = line.substr(sep + 3);
    want.erase(0, want.find_first_not_of(' '));
    auto out = rt.protect([&] { return rt.eval(text); });
    std::string got = out.ok
                          ? testing::show(out.value)
                          : (out.error ? std::string("ERR:") + kindName(out.error->kind) : "BREAK");
    EXPECT_EQ(got, want) << "line " << lineNo << ": " << text;
    ++cases;
  }
  EXPECT_GT(cases, 150);
}

}  // namespace
}  // namespace qv
