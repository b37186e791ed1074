// The invoice header: table fac as an entity of the template, and what its
// buffer FAC_<FIELD> does differently from the template's.
//
// Layer: invoicing, over the entity template; other subsystems (partners,
// constants, the dictionary) are reached through the registry by name.
//
// The buffer's differences:
//   - NRRS is kept in two variables: FAC_INTRS (the series, 3) and FAC_NRRS
//     (the number, 12); the record holds their concatenation. A save joins
//     them for the write and splits them again after it.
//   - FAC_FL the type's flag letters (sub-memo "MACHETA" of the type's model
//     "A" record), FAC_FACTVA true when they hold "T", FAC_MODRS true when
//     they hold "#" (the special-regime number typed by hand), FAC_LATXT the
//     text width of the page format of the type's own model (78 without it).
//   - FAC_REF (returns): the referenced invoice has rows; FAC_VALRAB VALVIN -
//     VALLIV rounded to 2; FAC_ADDRIND true from FAC_INIT to the first save.
//   - PART_INITIALE, PART_LOC, PART_CODFIS, FIRM_BANCA, FIRM_CONT,
//     PART_NB_UPD the partner as VF_PART reads it; CENTD_DENUM the centre's
//     name.
// FAC_INIT fills the buffer of a new document from the current tdoc row:
// journal, type, model, flags, free text, the partner kind (first letter of
// DEST, "F" when blank), the date DATACURENTA and the due date DATACURENTA +
// the constant "SCADENTA-C"; the rest blanks and zeros.
//
// Guarantees:
//   1. FAC_READ of a row whose type is missing leaves empty flags and the
//      default text width; it never fails for that.
//   2. FAC_WRITE writes NRRS as series + number whatever the buffer held
//      before, and leaves the buffer split.
//
// Contents: kSeriesWidth, kSpecialWidth, TypeFacts, typeFacts, invoiceDefinition,
//           initHeader, readHeader, splitSpecialNumber, joinSpecialNumber,
//           writeHeader, bufferText, readPartner, centreName.
#pragma once

#include <string>

#include "entity/record/entity_def.h"

namespace qv::invoicing {

inline constexpr std::size_t kSeriesWidth = 3;
inline constexpr std::size_t kSpecialWidth = 12;
inline constexpr int kDefaultTextWidth = 78;

// What a document type tells the header.
struct TypeFacts {
  bool found = false;
  std::string flags;     // MACHETA of the model "A" record
  std::string freeText;  // TXTLIBER of the model "A" record
  int textWidth = kDefaultTextWidth;
  std::string destination;  // DEST of the type's own record
};
// journal + type + model as stored in fac; tdoc keeps its record.
TypeFacts typeFacts(Runtime& rt, const std::string& journal, const std::string& type,
                    const std::string& model);

entity::EntityRef invoiceDefinition();

// FAC_INIT's and FAC_READ's differences (the template has done its part).
void initHeader(Runtime& rt);
void readHeader(Runtime& rt);

void splitSpecialNumber(Runtime& rt);
void joinSpecialNumber(Runtime& rt);
// FAC_WRITE: the buffer into the current fac record, locked by the caller.
bool writeHeader(Runtime& rt, const entity::EntityDef& def);

// A text variable of the buffer ("" when it holds no text).
std::string bufferText(Runtime& rt, const std::string& field);

// The partner of the buffer (FAC_TIPBENEF + FAC_CODBENEF) as VF_PART reads
// it, into PART_INITIALE, PART_LOC, PART_CODFIS, FIRM_BANCA, FIRM_CONT,
// PART_NB_UPD (blanks when there is none).
void readPartner(Runtime& rt);

// For a return: whether the invoice its buffer refers to ("MVF  " +
// FAC_NRSEC) has rows.
bool referenceHasRows(Runtime& rt);

// The dictionary name of a centre under the centre kind GET_CENTRU gives
// for kindKey ("V" the documents', "LV" the rows'); 30 blanks when the
// centre is empty or not a term of the kind.
Value centreName(Runtime& rt, const char* kindKey, const std::string& centre);

}  // namespace qv::invoicing
