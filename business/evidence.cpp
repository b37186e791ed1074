// Payment evidence numbers and small text helpers.
//
// Layer: business. See evidence.h.
#include "business/evidence.h"

#include <algorithm>
#include <cctype>

#include "core/dates.h"
#include "platform/value/text.h"

namespace qv::business {
namespace {

// Checks payment evidence numbers by length, month and control digits, and builds two small kinds
// of text. checkEvidenceNumber stops at the first test that fails and fills the period only when
// all have passed, while looksLikeEvidenceNumber is a looser test that looks at neither month nor
// control.
bool digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

EvidenceCheck checkEvidenceNumber(std::string_view number) {
  EvidenceCheck out;
  out.control = "00";
  const std::string n = trimBlanks(number);
  const std::string bad = "Nr.evidenta a platii eronat";
  if (n.size() != 23 || !std::all_of(n.begin(), n.end(), digit)) {
    out.message = bad;
    return out;
  }
  // Offset 7 is character 8: "0324" becomes "010324", the first of March 2024.
  const Date month = h_Ctod("01" + n.substr(7, 4), "zzllaa");
  if (month.empty()) {
    out.message = bad;
    return out;
  }
  int sum = 0;
  for (std::size_t i = 0; i < 21; ++i) sum += n[i] - '0';
  // A digit sum of 105 gives "05": the hundreds are dropped and the leading zero is kept.
  const std::string right = {static_cast<char>('0' + sum % 100 / 10),
                             static_cast<char>('0' + sum % 10)};
  if (n.substr(21, 2) != right) {
    out.message = bad + ": cifre control";
    // The right control is told only when the number carries "00" in its place.
    if (n.substr(21, 2) == "00") out.message += ", corect:" + right;
    return out;
  }
  out.ok = true;
  out.period = x_LunaAn(month);
  out.control = right;
  return out;
}

bool looksLikeEvidenceNumber(std::string_view text) {
  const std::string t = trimBlanks(text);
  if (t.size() < 21 || t.find(' ') != std::string::npos) return false;
  // The letter O counts as a digit, and other characters are tolerated once 21 have counted.
  const auto count =
      std::count_if(t.begin(), t.end(), [](char c) { return digit(c) || c == 'O' || c == 'o'; });
  return count >= 21;
}

std::string numericPicture(int length, int decimals) {
  // The point takes one place of the length, and it stays even with no decimals: 4 and 0 give
  // "999.".
  return std::string(static_cast<std::size_t>(std::max(0, length - decimals - 1)), '9') + "." +
         std::string(static_cast<std::size_t>(std::max(0, decimals)), '9');
}

std::string interleave(std::string_view text, std::string_view fill) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (i + 1 < text.size()) out.append(fill);
  }
  return out;
}

}  // namespace qv::business
