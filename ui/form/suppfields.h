// Supplementary fields: the fields an installation adds to a master table
// after its update counter NB_UPD. The program knows nothing of them
// beforehand; their names give groups and labels, the code dictionary gives
// their length rules, upper-case rule and pick list. They are shown in
// record forms and as filterable browse columns, read into a descriptor list
// with the record and written back with it.
//
// Layer: ui, over form and browse and platform/table.
// Guarantees:
//   1. Only the fields after NB_UPD are described, in structure order; memo
//      fields are skipped; a logical field opening a group is not one.
//   2. A table without NB_UPD is refused (the caller ends the run with
//      "structura eronata: " and the table's name).
//   3. The columns and form items never grow past the screen: columns that
//      do not fit are dropped, lowest priority number first.
//
// Contents: CsField DictTerm, csupl (H_CSUPL) hasSupplementaryFields, csLabelOf, csRead csWrite
// csIndex csReadRecord csWriteRecord, csGetA csSayA csCompress (forms),
// csFCol csHCol csDCol (browses).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/table/table.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"

namespace qv::ui {

// What the code dictionary says of a field (the entry named after it).
struct DictTerm {
  std::string code;    // the dictionary term
  bool upper = false;  // upper-case rule
  int length = 0;      // code length, 0 when none
};
using DictLookup = std::function<std::optional<DictTerm>(const std::string& fieldName)>;

// CsField, slots 1..11.
struct CsField {
  std::string name;     // 1
  char type = 'C';      // 2
  int length = 0;       // 3
  int position = 0;     // 4: 1-based in the structure
  std::string label;    // 5
  Value value;          // 6
  std::string picture;  // 7
  std::string term;     // 8
  bool upper = false;   // 9
  int dictLength = 0;   // 10
  int order = 0;        // 11
};

// H_CSUPL: the descriptors of `t`'s supplementary fields; nullopt when the
// table has no NB_UPD. formWidth 0 = no form width. orderOf gives a field's
// index order (0 none).
std::optional<std::vector<CsField>> csupl(
    const table::Table& t, int formWidth = 0, const DictLookup& dict = {},
    const std::function<int(const std::string&)>& orderOf = {});

// Whether `t` has supplementary fields (H_CSUPL gives any).
bool hasSupplementaryFields(const table::Table& t);

// H_CSVREAD / H_CSVWRITE / H_CSINDEX (by exact name; index 1-based, 0 missing).
Value csRead(const std::vector<CsField>& cs, const std::string& name);
bool csWrite(std::vector<CsField>& cs, const std::string& name, const Value& v);
int csIndex(const std::vector<CsField>& cs, const std::string& name);
// The values of the current record into the list, and back into the record.
void csReadRecord(table::Table& t, std::vector<CsField>& cs);
bool csWriteRecord(table::Table& t, const std::vector<CsField>& cs);

// H_CSGETA: the label (padded to 10 and ":" at column 1) and the field (column
// 13) of descriptor `index` (1-based) at `row`, bound to the descriptor's
// value. status: for every field, or {plain, dictionary} fields. Dictionary
// fields whose length differs from the dictionary's, or with the upper-case
// rule, are validated with `exists` ("Termen INEXISTENT in DICTIONAR !");
// their F1 runs `pick`.
// Where H_CSGETA puts field c of list cs on a form: its label padded to 10
// (a longer group label to the longest label of the list) with ":" at column
// 1, the field one blank after it (column 13 for labels of up to 10), a
// scrolling picture narrowed by as much as the field moved right.
struct CsFormPlace {
  std::string label;
  int column = 13;
  std::string picture;
};
CsFormPlace csFormPlace(const std::vector<CsField>& cs, const CsField& c);
struct CsDictHooks {
  std::function<bool(const CsField&, const Value&)> exists;
  std::function<void(Toolkit&, Get&, const CsField&)> pick;
};
void csGetA(int index, int row, int status, std::optional<int> dictStatus,
            std::vector<FormItem>& items, std::vector<CsField>& cs, const CsDictHooks& hooks = {});
// H_CSSAYA: "Campuri neafisate: nn".
void csSayA(int hidden, int row, std::vector<FormItem>& items);
// CS_COMPRESS: items from the first pending index (1-based) on move one row
// up; that index leaves the list. True when something moved.
bool csCompress(std::vector<FormItem>& items, std::vector<int>& pending);

// H_CSFCOL: browse columns (while the width stays within maxCol from
// startOffset; nullopt builds all).
// The columns read the fields of `t`'s current record.
std::vector<FColumn> csFCol(table::Table& t, const std::vector<CsField>& cs, int maxCol,
                            std::optional<int> startOffset = std::nullopt);
// H_CSHCOL: the columns whose squeezed lower-case heading is in `names`
// appended to `cols` while they fit within maxCol.
void csHCol(table::Table& t, const std::vector<CsField>& cs, const std::vector<std::string>& names,
            std::vector<FColumn>& cols, int maxCol);
// H_CSDCOL: drops columns by priority until they fit within maxCol + 1.
void csDCol(std::vector<FColumn>& cols, std::vector<int>& priority, int maxCol);

namespace text {
inline constexpr char kNotInDictionary[] = "Termen INEXISTENT in DICTIONAR !";
inline constexpr char kBadStructure[] = "structura eronata: ";
inline constexpr char kHiddenFields[] = "Campuri neafisate: ";
}  // namespace text

}  // namespace qv::ui
