// The recorded results of the classic xBase runtime for expressions users'
// stored formulas are made of (testdata/xbase-suite/cases.tsv), run as one
// table: every case gives its recorded result
// except the cases of kLeftAlone, which name the rule we keep on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/formula/error.h"
#include "platform/formula/runtime.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv {
namespace {

struct Case {
  int line = 0;
  std::string expr, expected, alt, settings, setup;
};

// The folder of the recorded cases, carried with the sources.
std::string suiteDir() {
  std::string p = std::string(QV_SOURCE_DIR) + "/testdata/xbase-suite";
  return std::filesystem::exists(p + "/cases.tsv") ? p : "";
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\t')
      out.emplace_back();
    else
      out.back() += c;
  }
  out.resize(5);
  return out;
}

// The recorded text with its escapes (\t \r \n \\ \xNN) read back.
std::string unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    if (c == 't') {
      out += '\t';
    } else if (c == 'r') {
      out += '\r';
    } else if (c == 'n') {
      out += '\n';
    } else if (c == 'x' && i + 2 < s.size() + 0) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// The file lost the quotes of a text literal that opened an expression: a
// reader took the opening quote for a quoted field, so "A"   <= "Z" reads
// A   <= "Z" and "   " - "B " reads    - "B ". The text before the first
// operator is put back in quotes when it is no variable, NIL or number (a
// number is taken for a lost text when a text follows the operator).
std::string restoreLeadingLiteral(Runtime& rt, const std::string& expr) {
  std::size_t op = expr.find_first_of("<>=!$-+");
  if (std::size_t logic = expr.find(" ."); logic != std::string::npos && logic < op) {
    // "1" .OR. .F. reads 1 .OR. .F.
    std::string rest = upperAscii(expr.substr(logic + 1, 5));
    if (rest.rfind(".OR.", 0) == 0 || rest.rfind(".AND.", 0) == 0) op = logic + 1;
  }
  if (op == std::string::npos || op == 0 || expr[op - 1] != ' ') return expr;
  std::string head = expr.substr(0, op);
  if (head.find_first_of("\"'()[]{}.,") != std::string::npos) return expr;
  std::string word = trimBlanks(head);
  std::size_t next = expr.find_first_not_of("<>=!$-+ ", op);
  bool textFollows = next != std::string::npos && expr[next] == '"';
  if (expr[op] == '.') textFollows = true;
  if (!word.empty()) {
    bool digits = word.find_first_not_of("0123456789") == std::string::npos;
    bool letters = std::all_of(word.begin(), word.end(),
                               [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    if (digits ? !textFollows : (!letters || upperAscii(word) == "NIL" || rt.hasVar(word)))
      return expr;
  }
  // The blank before the operator came after the closing quote.
  std::string text = word.empty() ? head.substr(0, head.empty() ? 0 : head.size() - 1)
                                  : head.substr(0, head.find_last_not_of(' ') + 1);
  return "\"" + text + "\"" + expr.substr(text.size());
}

void applySettings(Runtime& rt, const std::string& settings) {
  std::stringstream in(settings);
  std::string item;
  while (std::getline(in, item, ';')) {
    std::size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    std::string key = item.substr(0, eq), val = item.substr(eq + 1);
    RunSettings& s = rt.settings();
    if (key == "exact") s.exact = val == "1";
    if (key == "fixed") s.fixed = val == "1";
    if (key == "decimals") s.decimals = std::stoi(val);
    if (key == "epoch") s.epoch = std::stoi(val);
    if (key == "datefmt") s.dateFormat = lowerAscii(val);
  }
}

// The private variables every case may use, s- and m- alike.
void assignVariables(Runtime& rt) {
  const char* assignments[] = {
      "cString := \"HELLO\"",
      "cStringM := \"Hello\"",
      "cStringE := \"\"",
      "cStringZ := \"A\" + Chr(0) + \"B\"",
      "cStringW := Chr(13)+Chr(10)+Chr(141)+Chr(10)+Chr(9)",
      "nIntZ := 0",
      "nDoubleZ := 0.0",
      "nIntP := 10",
      "nIntP1 := 65",
      "nLongP := 100000",
      "nDoubleP := 10.567",
      "nIntN := -10",
      "nLongN := -100000",
      "nDoubleN := -10.567",
      "nDoubleI := 0",
      "dDate := SToD(\"19840325\")",
      "dDateE := SToD(\"\")",
      "lFalse := .F.",
      "lTrue := .T.",
      "uNIL := NIL",
      "bBlock := {|| NIL }",
      "bBlockC := {|| \"(string)\" }",
      "aArray := { 9898 }",
  };
  Error objectError;
  objectError.kind = ErrorKind::Unknown;
  for (const char* prefix : {"s", "m"}) {
    rt.setVar(std::string(prefix) + "oObject", errorValue(objectError));
    for (const char* a : assignments) rt.eval(std::string(prefix) + a);
    std::string p = prefix;
    rt.eval(p + "aAllTypes := { " + p + "cString, " + p + "cStringE, " + p + "cStringZ, " + p +
            "nIntZ, " + p + "nDoubleZ, " + p + "nIntP, " + p + "nLongP, " + p + "nDoubleP, " + p +
            "nIntN, " + p + "nLongN, " + p + "nDoubleN, " + p + "nDoubleI, " + p + "dDateE, " + p +
            "lFalse, " + p + "lTrue, " + p + "oObject, " + p + "uNIL, " + p + "bBlock, " + p +
            "bBlockC, " + p + "aArray }");
  }
  rt.eval("mcLongerNameThen10Chars := \"Long String Name!\"");
}

// The result as the file records it: "C:text", "N:12.50", "D:yyyymmdd", ...
std::string recorded(const Value& v) {
  switch (v.type()) {
    case Type::Nil:
      return "U:";
    case Type::Logical:
      return v.logical() ? "L:T" : "L:F";
    case Type::Numeric:
      return "N:" + trimBlanks(strDefault(v));
    case Type::Character:
    case Type::Memo:
      return "C:" + v.str();
    case Type::Date: {
      char b[8];
      v.date().toDtos(b);
      return "D:" + (v.date().empty() ? std::string() : std::string(b, 8));
    }
    case Type::Array:
      return "C:{.[" + std::to_string(v.arrayRef()->items.size()) + "].}";
    case Type::Block:
      return "C:{||...}";
    default:
      return std::string(1, v.typeLetter()) + ":";
  }
}

// What a case gives: its recorded form, "E:" for a run-time error.
std::string runCase(const Case& c) {
  Runtime rt;
  applySettings(rt, c.settings);
  assignVariables(rt);
  // RTSTR(n): the width of STR(n) and STR(n), the suite's own helper.
  rt.registry().add("RTSTR", [](Runtime&, Args& a) {
    std::string s = strDefault(a[0]);
    char w[8];
    std::snprintf(w, sizeof w, "%3d", static_cast<int>(s.size()));
    return Value::chr(std::string(w) + " " + s);
  });
  std::string setup = c.setup;
  for (std::size_t at = 0; !setup.empty();) {
    std::size_t sep = setup.find(";;", at);
    std::string stmt = setup.substr(at, sep == std::string::npos ? std::string::npos : sep - at);
    rt.protect([&] { rt.eval(stmt, Reach::Script); });
    if (sep == std::string::npos) break;
    at = sep + 2;
  }
  std::string expr = restoreLeadingLiteral(rt, c.expr);
  // MemoRead cases read the file the suite's own program wrote just before
  // with MemoWrit: it is written here with the recorded text, in a folder of
  // the test's own.
  const std::string memoFile = "\"$$MEMOFI.TMP\"";
  if (std::size_t at = expr.find(memoFile);
      at != std::string::npos && c.expected.rfind("C:", 0) == 0) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("qv_memofi_" + std::to_string(c.line) + ".tmp"))
            .string();
    rt.setVar("cMemoWritten", Value::chr(unescape(c.expected.substr(2))));
    rt.eval("MemoWrit(\"" + path + "\", cMemoWritten)");
    expr.replace(at, memoFile.size(), "\"" + path + "\"");
    auto out = rt.protect([&] { return rt.eval(expr, Reach::Script); });
    std::filesystem::remove(path);
    return out.ok ? recorded(out.value) : "E:";
  }
  auto out = rt.protect([&] { return rt.eval(expr, Reach::Script); });
  if (!out.ok) return out.error && out.error->kind == ErrorKind::Syntax ? "SYNTAX" : "E:";
  return recorded(out.value);
}

bool matches(const std::string& got, const std::string& want) {
  if (want.rfind("E:", 0) == 0) return got == "E:";
  if (want.rfind("A:", 0) == 0 || want.rfind("O:", 0) == 0)
    return got.substr(0, 2) == want.substr(0, 2);
  if (want.rfind("B:", 0) == 0) return got == "C:{||...}";
  return got == unescape(want);
}

// The cases kept apart on purpose: the expression (blanks left out) and why.
struct LeftAlone {
  const char* expr;
  const char* reason;
  const char* settings = "";  // a part of the case's settings, when it alone is kept apart
};
const char* const kZeroDivisor = "a zero divisor gives 0, the system's rule";
const char* const kIdentity = "identity comparison of blocks and objects";
const char* const kLimit = "the old runtime's 64 KB limits (4,096 elements)";
const char* const kPointsDropDigits =
    "a second decimal point in a number's picture: the old runtime drops a digit for it, so "
    "the number printed is not the number";
const char* const kMinusMoved =
    "a minus written before the digits of a positive number's picture: the old runtime moves "
    "it onto the comma beside it";
const char* const kPastTheText =
    "\"@E\" over a text shorter than the date's first two fields: the old runtime reads past "
    "the text's end (a NUL in the result)";
const char* const kPadded =
    "a text shorter than its picture is padded to the picture (the old runtime cuts it): "
    "form fields and printed columns keep their width";
const LeftAlone kLeftAlone[] = {
    {"1%0", kZeroDivisor},
    {"Str(Mod(3,0))", kZeroDivisor},
    {"sbBlock==sbBlock", kIdentity},
    {"soObject!=soObject", kIdentity},
    {"ASize({1},5000)", kLimit},
    {"Transform(123.123456,\"***.**.**.**\")", kPointsDropDigits},
    {"Transform(123.345678912,\"@E999.99.99,99.99.\")", kPointsDropDigits},
    {"Transform(1234.56789,\"@D\")", kPointsDropDigits, "datefmt=YYYY.MM.DD;"},
    {"Transform(1234,\"@D9999\")", kPointsDropDigits, "datefmt=yy.mm.dd;"},
    {"Transform(12345,\"@E-,999,999\")", kMinusMoved},
    {"Transform(12345,\"@E^-,|999,999\")", kMinusMoved},
    {"Transform(12345,\"@E-,|999,999\")", kMinusMoved},
    {"Transform(\".\",\"@E\")", kPastTheText},
    {"Transform(\"..\",\"@E\")", kPastTheText},
    {"Transform(\"JKL\",\"@ER,\")", kPastTheText},
    {"Transform(\"Hall\",\"ZQA9!\")", kPadded},
};

// Cases of SET FIXED, which nothing in the system sets: left apart too.
bool underFixed(const std::string& settings) {
  return settings.find("fixed=1") != std::string::npos;
}

std::string noBlanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// Cases that call helpers of the suite's own test program that we do not
// rebuild (they test array helpers through its printing).
bool usesSuiteHelper(const std::string& expr) {
  std::string up = upperAscii(expr);
  for (const char* h : {"TANEW(", "TARNG(", "TARRV(", "TASTR(", "XTOSTRX("})
    if (up.find(h) != std::string::npos) return true;
  return false;
}

TEST(XbaseSuite, RecordedResults) {
  std::string dir = suiteDir();
  ASSERT_FALSE(dir.empty()) << "testdata/xbase-suite/cases.tsv is missing";
  std::ifstream in(dir + "/cases.tsv");
  std::string line;
  std::getline(in, line);  // the header
  auto keptApart = [](const std::string& key, const std::string& settings) {
    return std::any_of(std::begin(kLeftAlone), std::end(kLeftAlone), [&](const LeftAlone& l) {
      return key == l.expr && settings.find(l.settings) != std::string::npos;
    });
  };
  std::map<std::string, int> seen;
  int lineNo = 1, run = 0, passed = 0, kept = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    auto f = splitTabs(line);
    Case c{lineNo, f[0], f[1], f[2], f[3], f[4]};
    if (c.expr.empty() || usesSuiteHelper(c.expr)) continue;
    ++run;
    std::string got = runCase(c);
    bool ok = matches(got, c.expected) || (!c.alt.empty() && matches(got, c.alt));
    std::string key = noBlanks(c.expr);
    if (keptApart(key, c.settings) || underFixed(c.settings)) {
      ++kept;
      ++seen[key];
      continue;
    }
    if (ok) {
      ++passed;
      continue;
    }
    ADD_FAILURE() << "line " << lineNo << ": " << c.expr << "   [" << c.settings << "]\n  want "
                  << c.expected << (c.alt.empty() ? "" : "  or " + c.alt) << "\n  got  " << got;
  }
  std::printf("xbase suite: %d run, %d passed, %d kept apart on purpose\n", run, passed, kept);
  // Every case kept apart is in the file: the table names no case that is not.
  for (const LeftAlone& l : kLeftAlone) EXPECT_TRUE(seen.count(l.expr)) << l.expr;
}

}  // namespace
}  // namespace qv
