// The pick lists of the document and journal types beyond the template's
// plain ones: the types visible for a journal (HLP_TDOC, positioned on the
// nearest definition of the code the caller holds; in simple invoicing only
// the workstation's types), the journals of an application under the
// caller's first column (HLP_TJUR), the
// open types a journal family may add (HLP_TDOCADD), the models of one type
// (HLP_TDOCMODEL) and the choice of a journal or a family (HLP_TJURSEL).
//
// Layer: scripts/doctypes, over the toolkit's browse windows.
//
// Guarantees:
//   1. A list shows only the rows it offers: the set is made before the
//      window opens (the visibility look-ups seek in the same tables), and
//      the table's own filter, order and record come back when it ends
//      (HLP_TDOCADD and HLP_TJURSEL leave it on the row chosen).
//   2. Enter hands back what the caller asked for (Ctrl-Y before each part,
//      Enter between the parts and after them when asked); Esc nothing.
//
// Contents: TypePick, hlpTdoc, JournalList, hlpTjur, hlpTdocAdd, hlpTdocModel,
//           JournalPick, hlpTjurSel, visibleTypes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entity/record/entity_def.h"
#include "platform/formula/runtime.h"

namespace qv::doctypes {

// HLP_TDOC(top, left, bottom, lEnter, cFilter, cJournal, lWithJournal,
// lWithModel). cJournal, the journal of the field the list serves: the list
// positions on the nearest definition (SR_TDOC) of the code the field holds
// and shows the types that apply to that journal (the nearest rule); without
// it the types of the filter's family (its ancestors and descendants).
struct TypePick {
  int top = 5;
  std::optional<int> left, bottom;
  bool enter = false;
  std::string filter, journal;
  bool withJournal = false, withModel = false;
};
bool hlpTdoc(Runtime& rt, const TypePick& p);

// HLP_TJUR(top, left, bottom, lEnter, cApplication, bFirstColumn): the
// template's list of journals (Alt V, F10; types the code chosen), only
// those whose APLIC lists the application when one is given, and first the
// caller's column when given: a block evaluated on each row (headed by
// blanks as wide as its value on the first row), or {cHeading, bBlock}.
struct JournalList {
  int top = 5;
  std::optional<int> left, bottom;
  bool enter = false;
  std::string application;
  Value firstColumn;
};
bool hlpTjur(Runtime& rt, const entity::EntityDef& def, const JournalList& l);

// HLP_TDOCADD: "Adaugare document", starting on the type tdoc stands on
// when the list offers it (a caller puts it on its current document's
// type), else on the first; true when a type was chosen (tdoc stays on it).
bool hlpTdocAdd(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
                const std::string& family);

// HLP_TDOCMODEL: the models of journal + code on the nearest journal that
// defines it, positioned on `model`; types the chosen letter.
bool hlpTdocModel(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
                  bool enter, const std::string& journal, const std::string& code,
                  const std::string& model);

// HLP_TJURSEL: "Selectare jurnal/familie de jurnale", positioned on the
// journal or else the family; the code chosen and whether it is of the last
// level (a journal) or not (a family). tjur stays on the row chosen.
struct JournalPick {
  bool chosen = false;
  std::string code;
  bool lastLevel = false;
};
JournalPick hlpTjurSel(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
                       const std::string& family, const std::string& journal);

// The tdoc records visible for a journal filter (TDOC_VIZIBIL, not
// deleted), in record order.
std::vector<std::uint32_t> visibleTypes(Runtime& rt, const std::string& filter,
                                        std::optional<bool> nearest);

}  // namespace qv::doctypes
