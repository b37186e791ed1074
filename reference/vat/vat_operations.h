// VAT operation codes: up to 5 characters naming the VAT treatment of a
// document line, made of four parts by character class (digits, upper-case
// letters, lower-case letters, other characters), each part a term of the
// dictionary rubric "Oper.TVA  /" + the document kind ("E" sales, "I"
// purchases).
//
// Layer: reference (subsystem 5), over the code dictionary (VF_DICT).
// Guarantees:
//   1. A code is valid only when its digit, upper-case and lower-case parts
//      are present and every part present is a term of the kind's rubric;
//      the first fault is the one told.
//   2. PUT_OPTVA changes only the part of the character's class.
//
// Contents: optvaClass optvaPart putOptva, OptvaCheck checkOptva,
//           firstOptva (READ_1OPTVA), optvaList, text.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::reference {

// The class of a character: '1' digit, 'A' upper case, 'a' lower case, '*' other.
char optvaClass(char c);
// GET_OPTVA: the characters of `cls` in the code, in their order.
std::string optvaPart(char cls, const std::string& code);
// PUT_OPTVA: the part of c's class replaced by c, or c appended.
std::string putOptva(char c, const std::string& code);

struct OptvaCheck {
  bool valid = false;
  std::string text;  // the joined names, or the refusal
};
// VAL_OPTVA over the rubric of `kind`.
OptvaCheck checkOptva(Runtime& rt, const std::string& kind, const std::string& code);

// The codes allowed for a kind: XF_LOPTVA ("E") or XR_LOPTVA ("I").
std::vector<std::string> optvaList(Runtime& rt, const std::string& kind);
// READ_1OPTVA: the first valid code of the kind's list padded to 5; 5 blanks when none.
std::string firstOptva(Runtime& rt, const std::string& kind);

namespace text {
inline constexpr char kOptvaIncomplete[] = "Operatie TVA incompleta !";
inline constexpr char kOptvaMissing[] = " -Operatie TVA INEXISTENTA !";
inline constexpr char kOptvaNone[] = "Neinclus";
inline constexpr char kOptvaTitle[] = "Operatii TVA";
}  // namespace text

}  // namespace qv::reference
