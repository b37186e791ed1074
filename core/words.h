// Numbers and amounts in Romanian words, as printed on invoices and receipts.
//
// Layer: core. Words are written without blanks ("unamiedouasutetreizecisipatru");
// a negative number is written as "minus " followed by the words of its
// absolute value; only the integer part of a number counts. Twelve is
// "doisprezece" in the masculine (money: "Doisprezece lei") and
// "douasprezece" in the feminine and neuter ("douasprezecemii"). With a line
// width (35 or more) the text is filled with "-" so that no group of words,
// nor "minus ", crosses a line end. Arguments that are not numbers end the
// run with exit level 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace qv {

enum class Gender { Masculine, Feminine, Neuter };

// Words of a non-negative integer given as its decimal digits (no sign, no
// point): "zero" for 0; "***" (or width asterisks) beyond 12 digits.
std::string numberWords(std::string_view digits, Gender gender = Gender::Masculine, int width = 0);

// H_NRLITERE: xNumber a number or the text of one (sign and decimal point
// allowed); cGender nil/"" masculine, "F" feminine, "N" neuter. Anything else
// ends the run with exit level 1 and "parametru h_NrLitere".
std::string h_NrLitere(const Value& number, int width = 0, std::string_view gender = "");

// H_MONLITERE: the amount in words with its unit ("lei" and "bani" when the
// currency is empty, else the currency and no subunit) and the two decimal
// digits; the first letter upper-cased.
std::string h_MonLitere(double amount, std::string_view currency = "", int width = 0);
// H_LEILITERE: the same in lei.
std::string h_LeiLitere(double amount, int width = 0);

}  // namespace qv
