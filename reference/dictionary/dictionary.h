// The code dictionary (table dict) over the entity template: small code
// lists grouped in rubrics, each term carrying the application codes that use
// it, terms delivered with the system marked reserved.
//
// Layer: reference (subsystem 5), over the entity template and the toolkit.
//
// A term's key is its rubric (12 characters) and the first LUNG characters
// of TERM; the rest of TERM is not significant.
// Guarantees:
//   1. A reserved term, or a term of another application, is never edited or
//      deleted: the refusal comes before its form opens.
//   2. The inclusion of another application's rubric writes every term of it
//      or none: a term whose TIP has no room left for the application code
//      refuses the whole inclusion. Each term changed gets its counter raised.
//   3. An add never leaves two live terms with one key.
//
// Contents: dictionaryEntity, rubricEntity, termKey, usesApplication,
//           Inclusion includeRubric, addRubric initRubric, validRubric validWidth,
//           f10Op, helpDict, hlpDictr, text.
#pragma once

#include <optional>
#include <string>

#include "entity/record/entity_def.h"

namespace qv::reference {

// The definition of the terms; the rubric form's is the same table with the
// rubric, kind and width fields above the term's.
entity::EntityRef dictionaryEntity();
entity::EntityRef rubricEntity();

// RUB + the first LUNG characters of TERM of the current row of dict.
std::string termKey(table::Table& dict);
// Whether a TIP holds the application code.
bool usesApplication(const std::string& tip, const std::string& code);

// Set while OP_DICT runs an operation (not the plain browse): the table then
// shows only this application's live terms.
bool& applicationFilter(Runtime& rt);

// The inclusion of an existing rubric in this application.
struct Inclusion {
  bool ok = false;
  int changed = 0;      // terms that got the code
  std::string message;  // the refusal
};
Inclusion includeRubric(Runtime& rt, const std::string& rubric);

// DICT_ADDR: the rubric form; a new rubric is added with its first term, an
// existing one of other applications is included. True when written.
bool addRubric(Runtime& rt);
// DICT_INITR: the buffer of a new rubric: blank, width 30, this
// application's code padded to 10, free text, not reserved.
void initRubric(Runtime& rt);

// VALRUBR and VALLAT, the rubric form's checks: "" accepts.
std::string validRubric(Runtime& rt, const Value& rubric);
std::string validWidth(Runtime& rt, const Value& width);

// X_F10OP(cOp, cArg): an operation of the terms pick list's F10 menu on the
// dictionary's current row; edit and delete refuse a reserved term with
// the rubric + " rezervat. Stergere interzisa !"; an empty list beeps.
bool f10Op(Runtime& rt, const std::string& op, const std::string& arg);
// HELP_DICT (OP_DICT "H"): the terms of a rubric; `rec` is the pick-list
// record (top, left, bottom, callback, rubric, suffix, Ctrl-Y flag).
bool helpDict(Runtime& rt, const Value& rec);
// HLP_DICTR: the rubrics (the first row of each passing `filter`).
bool hlpDictr(Runtime& rt, std::optional<int> top, std::optional<int> left,
              std::optional<int> bottom, bool enter, const Value& filter);

namespace text {
inline constexpr char kReservedEdit[] = "Rezervat de programator. Modificare abandonata !";
inline constexpr char kReservedDelete[] = "Rezervat de programator. Stergere abandonata !";
inline constexpr char kReservedF10[] = " rezervat. Stergere interzisa !";
inline constexpr char kNotOfApplication[] = "Termenul nu este de tip ";
inline constexpr char kEditAbandoned[] = " MODIFICARE ABANDONATA !";
inline constexpr char kDeleteAbandoned[] = " STERGERE ABANDONATA !";
inline constexpr char kTermExists[] = "Termen existent !";
inline constexpr char kEmptyRubric[] = "Rubrica vida !";
inline constexpr char kRubricExists[] = "Rubrica existenta !";
inline constexpr char kCodeOrText[] = "Tastati: C-cod, T-text !";
inline constexpr char kBadWidth[] = "Latime eronata ! (1-30)";
inline constexpr char kIncludeGone[] =
    "Modificari de alt utilizator. Rubrica nu poate fi inclusa in ";
inline constexpr char kIncludeFull[] = "Rubrica nu poate fi inclusa in ";
inline constexpr char kTipFull[] = ": camp Tip plin !";
}  // namespace text

}  // namespace qv::reference
