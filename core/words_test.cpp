#include "core/words.h"

#include <gtest/gtest.h>

#include <random>

#include "core/fatal_catcher_test.h"

namespace qv {
namespace {

using testing::fatalText;

std::string nr(double n, int width = 0, std::string_view gender = "") {
  return h_NrLitere(Value::num(n), width, gender);
}

TEST(NrLitereTest, Words) {
  struct Case {
    double n;
    const char* gender;
    const char* want;
  } cases[] = {
      {0, "", "zero"},
      {1, "", "unu"},
      {1, "F", "una"},
      {1, "N", "unu"},
      {2, "", "doi"},
      {2, "F", "doua"},
      {2, "N", "doua"},
      {10, "", "zece"},
      {11, "", "unsprezece"},
      {12, "", "doisprezece"},
      {16, "", "saisprezece"},
      {20, "", "douazeci"},
      {21, "", "douazecisiunu"},
      {21, "F", "douazecisiuna"},
      {60, "", "saizeci"},
      {100, "", "unasuta"},
      {200, "", "douasute"},
      {999, "", "nouasutenouazecisinoua"},
      {1000, "", "unamie"},
      {1234, "", "unamiedouasutetreizecisipatru"},
      {2000, "", "douamii"},
      {21000, "", "douazecisiunamii"},
      {1000000, "", "unmilion"},
      {2001000, "", "douamilioaneunamie"},
      {1000000001, "", "unmiliardunu"},
      {2000000000, "", "douamiliarde"},
      {999999999999, "",
       "nouasutenouazecisinouamiliardenouasutenouazecisinouamilioane"
       "nouasutenouazecisinouamiinouasutenouazecisinoua"},
      {1000000000000, "", "***"},
  };
  for (const Case& c : cases) EXPECT_EQ(nr(c.n, 0, c.gender), c.want) << c.n;
  EXPECT_EQ(h_NrLitere(Value::chr("1234")), "unamiedouasutetreizecisipatru");
  EXPECT_EQ(nr(1e12, 40), std::string(40, '*'));
}

// A negative number or one with decimals is put into words, not ended on.
TEST(NrLitereTest, SignAndDecimalsDoNotEndTheRun) {
  EXPECT_EQ(nr(-21.75), "minus douazecisiunu");
  EXPECT_EQ(nr(21.75), "douazecisiunu");
  EXPECT_EQ(nr(-0.5), "zero");
  EXPECT_EQ(h_NrLitere(Value::chr(" -1234.50 ")), "minus unamiedouasutetreizecisipatru");
  EXPECT_EQ(h_NrLitere(Value::chr("0012")), "doisprezece");
  for (Value bad :
       {Value::chr("12a"), Value::chr(""), Value::chr("-"), Value::date(Date{1}), Value()}) {
    EXPECT_EQ(fatalText([&] { h_NrLitere(bad); }), "parametru h_NrLitere");
  }
}

TEST(NrLitereTest, LineWidthKeepsGroupsWhole) {
  // 35 columns: "douasutedouazecisidouamiliarde" (30) then the millions
  // group does not fit and starts on the next line.
  std::string s = nr(222222000000, 35);
  EXPECT_EQ(s, "douasutedouazecisidouamiliarde-----douasutedouazecisidouamilioane");
  EXPECT_EQ(nr(1234, 20), "unamiedouasutetreizecisipatru");  // a width below 35 is ignored
}

TEST(MonLitereTest, Amounts) {
  EXPECT_EQ(h_MonLitere(1), "Un leu 00 bani");
  EXPECT_EQ(h_MonLitere(21.5), "Douazecisiunu lei 50 bani");
  EXPECT_EQ(h_MonLitere(0.07), "Zero lei 07 bani");
  EXPECT_EQ(h_MonLitere(2.999), "Trei lei 00 bani");
  EXPECT_EQ(h_MonLitere(1234.56), "Unamiedouasutetreizecisipatru lei 56 bani");
  EXPECT_EQ(h_MonLitere(-21.5), "Minus douazecisiunu lei 50 bani");
  EXPECT_EQ(h_MonLitere(-1), "Minus un leu 00 bani");
  EXPECT_EQ(h_MonLitere(21.5, "EUR"), "Douazecisiunu EUR 50");
  EXPECT_EQ(h_MonLitere(1, "EUR"), "Unu EUR 00");
  EXPECT_EQ(h_MonLitere(1e13), "*** lei");
  EXPECT_EQ(h_LeiLitere(21.5), "Douazecisiunu lei 50 bani");
}

// Twelve is "doi"-sprezece wherever the words are masculine (the
// units of lei and of H_NRLITERE without a gender) and "doua"-sprezece where
// they are feminine (thousands) or neuter (millions, billions).
TEST(MonLitereTest, TwelveByGender) {
  struct Case {
    double amount;
    const char* lei;
  } cases[] = {
      {12, "Doisprezece lei 00 bani"},
      {112, "Unasutadoisprezece lei 00 bani"},
      {12.12, "Doisprezece lei 12 bani"},
      {12000, "Douasprezecemii lei 00 bani"},
      {12012, "Douasprezecemiidoisprezece lei 00 bani"},
      {112000, "Unasutadouasprezecemii lei 00 bani"},
      {12000012, "Douasprezecemilioanedoisprezece lei 00 bani"},
      {12012012012,
       "Douasprezecemiliardedouasprezecemilioanedouasprezecemiidoisprezece lei 00 bani"},
      {-12, "Minus doisprezece lei 00 bani"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(h_MonLitere(c.amount), c.lei) << c.amount;
    EXPECT_EQ(h_LeiLitere(c.amount), c.lei) << c.amount;
  }
  EXPECT_EQ(h_MonLitere(12, "EUR"), "Doisprezece EUR 00");
  struct Gendered {
    double n;
    const char* gender;
    const char* want;
  } gendered[] = {
      {12, "", "doisprezece"},
      {12, "F", "douasprezece"},
      {12, "N", "douasprezece"},
      {112, "", "unasutadoisprezece"},
      {112, "F", "unasutadouasprezece"},
      {12000, "", "douasprezecemii"},
      {12000000, "F", "douasprezecemilioane"},
      {12000012, "", "douasprezecemilioanedoisprezece"},
      {11, "", "unsprezece"},
      {22, "", "douazecisidoi"},
      {22, "F", "douazecisidoua"},
  };
  for (const Gendered& c : gendered) EXPECT_EQ(nr(c.n, 0, c.gender), c.want) << c.n << c.gender;
}

// "minus " counts on the first line, so at every width a line is
// whole groups of words followed by "-" fill; a width below 35 is ignored.
TEST(NrLitereTest, NegativeAmountWrapsWithoutSplittingAWord) {
  const std::vector<std::string> nrTokens = {"minus ", "patrusutedouazecisiunumiliarde",
                                             "douasutenouazecimilioane",
                                             "nouasutecincizecisioptmii", "nouasutesase"};
  std::vector<std::string> leiTokens = nrTokens;
  leiTokens[0] = "Minus ";
  leiTokens.insert(leiTokens.end(), {" lei", " 75 bani"});
  // Each line (the whole text below 35 columns): a run of the next tokens (a
  // token's leading blank may have become the fill of the line before), then
  // "-" only.
  auto wholeTokens = [](const std::string& text, int width,
                        const std::vector<std::string>& tokens) {
    std::size_t lineWidth = width >= 35 ? static_cast<std::size_t>(width) : text.size();
    std::size_t next = 0;
    for (std::size_t at = 0; at < text.size(); at += lineWidth) {
      std::string_view line = std::string_view(text).substr(at, lineWidth);
      std::string_view words = line.substr(0, line.find_last_not_of('-') + 1);
      for (bool first = true; !words.empty() && next < tokens.size(); first = false, ++next) {
        std::string_view t = tokens[next];
        if (first && t[0] == ' ') t.remove_prefix(1);
        if (words.substr(0, t.size()) != t) return false;
        words.remove_prefix(t.size());
      }
      if (!words.empty()) return false;
    }
    return next == tokens.size();
  };
  const std::string flat =
      "minus patrusutedouazecisiunumiliardedouasutenouazecimilioane"
      "nouasutecincizecisioptmiinouasutesase";
  for (int width = 20; width <= 80; ++width) {
    std::string w = nr(-421290958906, width);
    EXPECT_TRUE(wholeTokens(w, width, nrTokens)) << width << ": " << w;
    if (width < 35) {
      EXPECT_EQ(w, flat);
    }
    std::string lei = h_LeiLitere(-421290958906.75, width);
    EXPECT_TRUE(wholeTokens(lei, width, leiTokens)) << width << ": " << lei;
    if (width >= 35) {
      EXPECT_EQ(lei.size() % width, 0u) << width;
    }
  }
  // The case that split "nouasutecincizecisioptmii" when the sign was added
  // after the lines were measured.
  EXPECT_EQ(nr(-421290958906, 40),
            "minus patrusutedouazecisiunumiliarde----douasutenouazecimilioane----------------"
            "nouasutecincizecisioptmiinouasutesase");
  // Words that end exactly at a line end: the unit starts the next line
  // without a blank.
  EXPECT_EQ(h_LeiLitere(-421290958906.75, 37),
            "Minus patrusutedouazecisiunumiliarde-douasutenouazecimilioane-------------"
            "nouasutecincizecisioptmiinouasutesaselei 75 bani--------------------------");
}

TEST(MonLitereTest, LineWidth) {
  // Fits on one line: padded with "-" to the full line.
  std::string s = h_MonLitere(21.5, "", 40);
  EXPECT_EQ(s, "Douazecisiunu lei 50 bani---------------");
  // The second line holds 30 characters of words, leaving 5: the unit fits
  // after a blank, the decimals do not (fewer than 8 left) and go on the next
  // line after the fill.
  s = h_MonLitere(222222000000.5, "", 35);
  EXPECT_EQ(s,
            "Douasutedouazecisidouamiliarde-----douasutedouazecisidouamilioane lei-"
            "50 bani----------------------------");
  EXPECT_EQ(s.size() % 35, 0u);
}

// ---- Reading the words back -------------------------------------------------

// A small reader of the words this module writes: returns -1 when the text
// is not well formed.
long long readWords(std::string_view s) {
  if (s == "zero") return 0;
  auto eat = [&](std::string_view w) {
    if (s.substr(0, w.size()) == w) {
      s.remove_prefix(w.size());
      return true;
    }
    return false;
  };
  static const char* const digitsM[] = {"unu",  "doi",   "trei", "patru", "cinci",
                                        "sase", "sapte", "opt",  "noua"};
  static const char* const digitsF[] = {"una", "doua"};
  static const char* const stems[] = {"un",  "doua",  "trei", "patru", "cinci",
                                      "sai", "sapte", "opt",  "noua"};
  auto digit = [&]() -> int {
    for (int d = 9; d >= 1; --d)
      if (eat(digitsM[d - 1])) return d;
    if (eat(digitsF[0])) return 1;
    if (eat(digitsF[1])) return 2;
    return 0;
  };
  // One group 1..999, or 0 when nothing of a group is there.
  auto group = [&]() -> int {
    int v = 0;
    if (eat("unasuta")) {
      v = 100;
    } else if (eat("douasute")) {
      v = 200;
    } else {
      std::string_view save = s;
      int d = digit();
      if (d >= 3 && eat("sute")) {
        v = d * 100;
      } else {
        s = save;
      }
    }
    if (eat("zece")) return v + 10;
    if (eat("doisprezece")) return v + 12;
    for (int d = 9; d >= 1; --d) {
      std::string_view save = s;
      if (eat(stems[d - 1])) {
        if (eat("sprezece")) return v + 10 + d;
        if (d >= 2 && eat("zeci")) {
          v += d * 10;
          if (eat("si")) {
            int u = digit();
            if (!u) return -1;
            v += u;
          }
          return v;
        }
        s = save;
      }
    }
    std::string_view save = s;
    int u = digit();
    // A unit digit only when no multiplier word follows a lone "un"/"una".
    if (u) return v + u;
    s = save;
    return v;
  };
  long long total = 0;
  struct Scale {
    const char* one;
    const char* many;
    long long value;
  } scales[] = {{"unmiliard", "miliarde", 1000000000LL},
                {"unmilion", "milioane", 1000000LL},
                {"unamie", "mii", 1000LL}};
  for (const Scale& sc : scales) {
    if (eat(sc.one)) {
      total += sc.value;
      continue;
    }
    std::string_view save = s;
    int g = group();
    if (g > 1 && eat(sc.many)) {
      total += g * sc.value;
    } else {
      s = save;
    }
  }
  int g = group();
  if (g < 0) return -1;
  total += g;
  return s.empty() && total > 0 ? total : -1;
}

TEST(NrLitereTest, WordsReadBackProperty) {
  std::mt19937_64 rng(112);
  std::uniform_int_distribution<long long> any(1, 1000000000LL);
  std::uniform_int_distribution<long long> small(1, 2999);
  for (int i = 0; i < 20000; ++i) {
    long long n = i < 3000 ? i + 1 : (i % 2 ? any(rng) : small(rng) * 1000 + small(rng) % 3);
    std::string w = nr(static_cast<double>(n));
    ASSERT_EQ(readWords(w), n) << w;
  }
  ASSERT_EQ(readWords(nr(1000000000)), 1000000000);
}

}  // namespace
}  // namespace qv
