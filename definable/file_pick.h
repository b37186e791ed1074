// The key lookup and the pick list of a definable file, as the rest of the
// system uses them on item catalogues, number ranges, receipts and
// invoices: VF_SAL and HLP_SAL with its layouts (hlp_salC), the help
// window of a file (READ_TFL_HLPF) and the pick list's F10 (SAL_X_F10).
//
// Layer: definable (subsystem 13), over the browse columns of a file window
// (record_browse_columns.h) and the toolkit's file windows.
//
// A layout is {type, title, key expression, start column, columns}: type
// "F" takes the columns of a file window (window), "A" one column per
// description: a field code or a table of attributes ("CAMP" the field,
// "FILTRU" initial filter, "NINDEX" index order, "CHEIE" the field handed
// back, "COLACT" the starting column). Formulas reach the layout through
// HLP_SALC(type, list, title, key, column) (the Init of hlp_salC) and its
// slots 1..6 (type, title, key, column, columns, window).
//
// Guarantees:
//   1. VF_SAL and HLP_SAL leave the current file, work area, order and the
//      looked-up file's record as they found them (VF_SAL: the record found
//      stays current when found, the previous one otherwise).
//   2. An unreadable parameter section gives HLP_2COL its default
//      "P_,N_," (the run goes on).
//   3. A key found by VF_SAL's seek whose record does not hold it, or is
//      deleted, ends the run ("Indecsii fisierului " + title + " distrusi !").
//
// Contents: PickLayout, pickLayoutInit, pickLayoutValue, pickLayoutOf,
// read_TflHlpF, VfSal, vf_Sal, vf_SalN8, hlp_Sal, sal_X_F10, gAtrib, isFld.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::definable {

struct PickLayout {
  char type = 'A';
  std::string title;
  std::string key;  // the key expression handed back ("" = by the columns)
  int startColumn = 0;
  std::vector<Value> columns;  // "A": column descriptions
  std::string window;          // "F": the file window's number
};

// hlp_salC:Init: each argument taken only when valid (type "F" or "a",
// else "A"; a list; a non-empty title and key; a non-zero column).
PickLayout pickLayoutInit(const Value& type, const Value& list, const Value& title,
                          const Value& key, const Value& column);
// The layout as a formula value (an object with slots) and back.
Value pickLayoutValue(const PickLayout& l);
std::optional<PickLayout> pickLayoutOf(const Value& v);

// READ_TFL_HLPF: the "F" layout of file window n of the current file, or
// of its main help window (the first whose options begin "H") when n is
// empty; none when there is no such window.
std::optional<PickLayout> read_TflHlpF(Runtime& rt, const std::string& number = "");

struct VfSal {
  bool found = false;
  std::string name;     // the heritage files' name columns, else ""
  int counter = 0;      // NB_UPD
  std::string message;  // "<singular> EXISTENT/INEXISTENT ... !"
};
// VF_SAL: the key on order 1 of the definable file with this code.
VfSal vf_Sal(Runtime& rt, const std::string& code, const std::string& key);

// VF_SAL_N8: whether a record of the file N8 has SN8B1 beginning with the
// key (a sequential search); N8's record stays where it was.
bool vf_SalN8(Runtime& rt, const std::string& key);

// HLP_SAL: the pick list of the definable file; true when a key was handed
// back to the calling field (Ctrl-Y, the key, Enter when enter and CONFIRM).
// layout: nil, a list of column descriptions, a layout object or a
// window number.
bool hlp_Sal(Runtime& rt, const std::string& code, int top, std::optional<int> left,
             std::optional<int> bottom, bool enter, const Value& layout);

// SAL_X_F10: "Operatii/" + the lower-case catalogue title, the view windows
// whose field filter holds for the current record; the chosen one is shown.
bool sal_X_F10(Runtime& rt, const std::string& mode);

// GATRIB: an attribute of a column description (a plain code answers
// "CAMP" only).
Value gAtrib(const Value& spec, const std::string& attribute, const Value& dflt);

// ISFLD: the name occurs in the text as a whole word (neighbours neither
// letters, digits nor "_"; case-sensitive).
bool isFld(const std::string& name, const std::string& text);

}  // namespace qv::definable
