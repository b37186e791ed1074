// The identifier checks.
//
// Layer: parties. See validators.h.
#include "parties/validators.h"

#include <cstdint>

#include "core/dates.h"
#include "platform/value/text.h"

namespace qv::parties {
namespace {

// Compares plain ASCII ranges, so the result depends neither on the locale nor on the sign of
// char.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool allDigits(std::string_view s) {
  // An empty text counts as all digits, so callers have to check the length first, as valCif and
  // extCrc do.
  for (char c : s)
    if (!isDigit(c)) return false;
  return true;
}

// A length right-aligned in two characters, as the messages show it.
std::string len2(std::size_t n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? " " + s : s;
}

// Every occurrence of `part` removed from `s`.
std::string without(std::string s, const std::string& part) {
  // find would report an empty part at every turn while erase removed nothing, and the loop below
  // would not end.
  if (part.empty()) return s;
  for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at))
    s.erase(at, part.size());
  return s;
}

// ISO 13616 IBAN registry: country code and IBAN length.
struct IbanCountry {
  // Two letters and the terminating zero, which lets ibanLength compare the code as a C string.
  char code[3];
  int length;
};
constexpr IbanCountry kIbanRegistry[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22},
    {"BH", 22}, {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24},
    {"DE", 22}, {"DJ", 27}, {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18},
    {"FK", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27},
    {"GT", 28}, {"HN", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26},
    {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20},
    {"LU", 20}, {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MN", 20},
    {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23}, {"PK", 24},
    {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"RU", 33}, {"SA", 24},
    {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"SO", 23}, {"ST", 25},
    {"SV", 28}, {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20},
    {"YE", 30},
};
// What the check always asked of a Romanian IBAN, and of a prefix the
// registry does not list.
constexpr int kDefaultIbanLength = 24;

}  // namespace

// ---- Fiscal code ------------------------------------------------------------------

CifCheck valCif(std::string_view value) {
  static const char kWeights[] = "753217532";
  CifCheck r;
  std::string text = trimBlanks(value);
  std::size_t first = 0;
  while (first < text.size() && !isDigit(text[first])) ++first;
  // Everything from the first digit to the end belongs to the code, letters included, so
  // "18547290X" fails as a whole later on.
  std::string part = trimBlanks(std::string_view(text).substr(first));
  r.digits = part;
  // "RO18547290" splits into attribute "RO" and digits "18547290"; with no digit at all the whole
  // text is the attribute.
  r.attribute = part.empty() ? text : trimBlanks(without(text, part));
  if (part.empty()) {
    r.message = "CIF: absent";
  } else if (part == "0") {
    // no fiscal code
  } else if (part[0] == '0') {
    // A lone "0" was accepted by the branch before, so only longer codes with a leading zero, such
    // as "012", are refused here, ahead of the length check.
    r.message = "CIF: eronat";
  } else if (part.size() < 2 || part.size() > 10) {
    r.message = "CIF: lungime " + len2(part.size());
  } else if (!allDigits(part)) {
    r.message = "CIF: eronat";
  } else {
    // Zeros in front bring the code to ten places so that each weight meets its digit; the length
    // check above keeps 10 - size from going below zero.
    std::string padded = std::string(10 - part.size(), '0') + part;
    int s = 0;
    for (int i = 0; i < 9; ++i) s += (padded[i] - '0') * (kWeights[i] - '0');
    // For 18547290 the sum is 111 and 1110 % 11 is 10, which is folded to 0 and equals the last
    // digit.
    int c = s * 10 % 11;
    if (c == 10) c = 0;
    if (c != padded[9] - '0') r.message = "CIF: cifra de control eronata";
  }
  return r;
}

// ---- Personal numeric code --------------------------------------------------------

std::string valCnp(std::string_view value, std::string_view sex, Date birth,
                   std::string_view county) {
  static const char kWeights[] = "279146358279";
  // The value is not trimmed, so surrounding blanks count toward the 13. The fixed positions used
  // below depend on this check.
  if (value.size() != 13) return "CNP: lungime " + len2(value.size());
  for (char c : value)
    if (!isDigit(c)) return "CNP: nu este cifra " + std::string(1, c);
  const char s = value[0];
  std::string sexLetter = trimBlanks(sex);
  // 0 names no century: it is refused whatever the sex asked.
  bool sexOk = s != '0';
  if (sexOk && s != '9' && !sexLetter.empty()) {
    // Odd first digits are M and even ones F; a sex that is neither letter gives an empty list and
    // so refuses the number. A leading 9 skips this comparison.
    std::string_view wanted = sexLetter == "M" ? "1357" : sexLetter == "F" ? "2468" : "";
    sexOk = wanted.find(s) != std::string_view::npos;
  }
  if (!sexOk) return "CNP: cifra sex incorecta " + std::string(1, s);
  std::string_view ymd = value.substr(1, 6);
  // The date is passed over only for a leading 9 whose first four date digits are zero, and only
  // when the caller gave no birth date to compare.
  if (!(s == '9' && value.substr(1, 4) == "0000" && birth.empty())) {
    Date d;
    if (s <= '6') {
      // 1 and 2 mean the 1900s, 3 and 4 the 1800s, 5 and 6 the 2000s, so 1800101... is read as
      // 19800101. From 7 up the digit gives no century and the year goes to h_Ctod with two
      // digits.
      const char* century = s <= '2' ? "19" : s <= '4' ? "18" : "20";
      d = h_Ctod(std::string(century) + std::string(ymd), "aaaallzz");
    } else {
      d = h_Ctod(ymd, "aallzz");
    }
    if (d.empty() || (!birth.empty() && d != birth)) return "CNP: data eronata " + std::string(ymd);
  }
  std::string wantedCounty = trimBlanks(county);
  if (!wantedCounty.empty() && value.substr(7, 2) != wantedCounty)
    return "CNP: judet " + std::string(value.substr(7, 2));
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (value[i] - '0') * (kWeights[i] - '0');
  // For 1800101221144 the sum is 136 and 136 % 11 = 4, the last digit. A remainder of 10 is
  // written as 1 here, not 0 as in valCif.
  int r = sum % 11;
  if (r == 10) r = 1;
  if (r != value[12] - '0') return "CNP: cifra de control eronata";
  return "";
}

// ---- Fiscal identifier by country ---------------------------------------------------

CifCheck valCifByCountry(std::string_view value, const std::optional<std::string>& country,
                         std::string_view locality) {
  std::string v = trimBlanks(value);
  CifCheck r;
  r.attribute = " ";
  // A prefix in the value outranks the locality: with RO or another pair of capitals the country
  // is not consulted, so even an unknown locality raises no message.
  if (v.compare(0, 2, "RO") == 0) {
    r = valCif(v);
    // Replaces whatever valCif said, so "ROX18547290" complains about ROX even though its digits
    // are right.
    if (r.attribute != "RO") r.message = r.attribute + " - atribut fiscal eronat";
    return r;
  }
  if (v.size() >= 2 && isUpper(v[0]) && isUpper(v[1])) {
    r.attribute = v.substr(0, 2);
    r.digits = trimBlanks(std::string_view(v).substr(2));
    return r;
  }
  // Reached only without a prefix; an empty optional means that the locality was not found.
  if (!country) {
    r.message = rtrimBlanks(locality) + " - localitate inexistenta";
    return r;
  }
  if (country->compare(0, 2, "RO") != 0) return r;  // another country: anything goes
  if (v.size() == 13) {
    r.digits = v;
    r.message = valCnp(v);
    return r;
  }
  r = valCif(v);
  // RO was dealt with above, so any attribute left here is wrong, lower-case "ro" included. An
  // empty value has no attribute and keeps "CIF: absent".
  if (!r.attribute.empty()) r.message = r.attribute + " - atribut fiscal eronat";
  return r;
}

// ---- IBAN --------------------------------------------------------------------------

int ibanLength(std::string_view country) {
  for (const IbanCountry& c : kIbanRegistry)
    if (country == c.code) return c.length;
  return 0;
}

std::string verifyIban(std::string_view value) {
  std::string v;
  for (char c : value)
    if (c != ' ') v += c;
  // RO and prefixes missing from the registry both give 0 and fall back to the default length.
  int want = v.size() >= 2 && v.compare(0, 2, "RO") != 0 ? ibanLength(v.substr(0, 2)) : 0;
  if (want == 0) want = kDefaultIbanLength;
  if (static_cast<int>(v.size()) != want)
    return "Lungime " + len2(v.size()) + "#" + std::to_string(want);
  // substr(4) throws on a text shorter than four characters; the length check just passed rules
  // that out, the shortest listed length being 15.
  std::string moved = v.substr(4) + v.substr(0, 4);
  std::string digits;
  // Letters turn into two digits, A into 10 up to Z into 35, so `digits` can be longer than the
  // text.
  for (char c : moved) {
    if (isDigit(c))
      digits += c;
    else if (isUpper(c))
      digits += std::to_string(c - 55);
    else
      return "Nu este cifra sau litera: " + std::string(1, c);
  }
  // Runs of 10 digits, the remainder so far written in front of each.
  std::uint64_t r = 0;
  for (std::size_t at = 0; at < digits.size(); at += 10) {
    std::string run = digits.substr(at, 10);
    std::uint64_t scale = 1;
    // The last run may be shorter than 10 digits, so the scale follows its real length. With r
    // below 97 the sum stays under 97 * 10^10, well within 64 bits.
    for (std::size_t i = 0; i < run.size(); ++i) scale *= 10;
    r = (r * scale + std::stoull(run)) % 97;
  }
  return r == 1 ? "" : "Cifra de control eronata";
}

// ---- Trade-register number ------------------------------------------------------------

CrcCheck extCrc(std::string_view value) {
  CrcCheck r;
  // Starts again from an empty result, so a county or number already read does not reach the
  // caller beside a message.
  auto fail = [&r](std::string why) {
    r = CrcCheck{};
    r.message = std::move(why);
    return r;
  };
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (value.empty() || !letter(value[0])) return fail("CRC: nu incepe cu litera");
  if (value.size() < 3 || !isDigit(value[1]) || !isDigit(value[2]))
    return fail("CRC: cod judet eronat " + std::string(value.substr(0, 3)));
  r.county = std::string(value.substr(0, 3));
  if (value.size() < 4 || value[3] != '/') return fail("CRC: '/' absent dupa cod judet");
  std::size_t at = 4, n = 0;
  while (at + n < value.size() && isDigit(value[at + n])) ++n;
  if (n > 5) return fail("CRC: cod reg.lung (max.5 car.)");
  if (n == 0) return fail("CRC: cod reg. absent");
  bool slash = at + n < value.size() && value[at + n] == '/';
  // With fewer than five digits the stray character counts as a bad number; after five the number
  // is full and only the slash can be missing.
  if (!slash) return fail(n < 5 ? "CRC: cod reg.eronat" : "CRC: '/' absent dupa cod reg.");
  r.number = std::stod(std::string(value.substr(at, n)));
  // The slash lies inside the text, so the start is at most its size and a missing year gives an
  // empty text, refused below. Blanks after the year are allowed, before it not.
  std::string year = rtrimBlanks(value.substr(at + n + 1));
  if (year.size() != 4 || !allDigits(year) || year[0] == '0') return fail("CRC: an eronat");
  r.year = std::stod(year);
  return r;
}

}  // namespace qv::parties
