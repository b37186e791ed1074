// The document letters of a receipt's three creditors (supplier, customs,
// expenses) against the declaration 394: the class of a creditor, the
// letters the VAT correspondences allow it and the letters they know at all.
//
// Layer: stock, over the parties' functions reached by registry name
// (TIP_PART394, D394T_HDOCA); without them nothing is checked.
//
// A document-type row of the correspondences gives its letter by the first
// character of its code (a receipt's document holds one letter).
//
// Contents: PartnerClass, partnerClass, DocumentLetter, documentLetters,
//           LetterPart, kLetterParts, enterLetter, letterUnknown,
//           notRecommended, pickLetter.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::stock {

// A partner as the declaration groups it: type "1" to "4" (" " none),
// "J"/"F" person; `message` the refusal when it could not be classed.
struct PartnerClass {
  bool ok = false;
  std::string type, person, message;
};
// TIP_PART394 of `partner` (kind letter + code) at `day`; nullopt when the
// program lacks the function.
std::optional<PartnerClass> partnerClass(Runtime& rt, const std::string& partner, Date day);

struct DocumentLetter {
  std::string letter, text;
};
// The document types of the correspondences (D394T_HDOCA) for a class, or
// all of them without one; nullopt when the program lacks the function.
std::optional<std::vector<DocumentLetter>> documentLetters(Runtime& rt,
                                                           const PartnerClass* forClass);

// One creditor part of the header, by its buffer suffixes.
struct LetterPart {
  const char* kind;      // "" the supplier (TIPFURN), else the fixed kind "F"
  const char* creditor;  // FURNIZOR, FURVAMA, FURCHEL
  const char* letter;    // FDOC, FVAMA, FCHEL
  const char* date;      // its document's date (the entry date when empty)
  const char* word;      // "furnizor", "vama", "cheltuieli"
};
extern const LetterPart kLetterParts[3];

// On entering the letter of a new receipt: blank for an empty creditor,
// else the first letter allowed for its class when the letter is not one.
void enterLetter(Runtime& rt, const LetterPart& p);
// On leaving: "Tip document furnizor nedefinit!" when the correspondences
// do not know the letter (blank passes only with an empty creditor).
std::string letterUnknown(Runtime& rt, const LetterPart& p, const Value& letter);
// The warning of a form left: "Tip document <word> nerecomandat!" when the
// letter of a filled creditor is not one its class is allowed; "" else.
std::string notRecommended(Runtime& rt, const LetterPart& p);
// Whether the supplier is of class "2" (not registered for VAT).
bool supplierUnregistered(Runtime& rt);

// F1 on a letter: the types allowed for the creditor's class ("Tipuri de
// documente furnizor. Tip part: " + class + "/P" + person); the chosen
// one's letter is put in the field. A creditor that cannot be classed shows
// its message.
void pickLetter(Runtime& rt, const LetterPart& p, int top, int left, int bottom);

}  // namespace qv::stock
