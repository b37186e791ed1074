// User list reports: the report-form (.FRM) file read into a form, and the
// form turned into a print job of the report engine.
//
// Layer: output. The reader trusts nothing in the file: every length,
// offset, expression number and count is checked against the file, and a
// damaged form gives "Fisier .FRM eronat" and no job.
//
// The report-form file, 1990 bytes, little-endian 16-bit words:
//
//   offset  size        content
//   0       word        format mark, 2
//   2       word        (not read)
//   4       55 words    expression lengths, each counting a closing zero
//   114     55 words    expression offsets into the pool
//   224     1440 bytes  expression pool
//   1664    25 x 12     column descriptors (the first is not read)
//   1964    24 bytes    report parameters
//   1988    word        end mark, 2
//
//   column descriptor: 0 width, 5 "Y" totalled, 6 decimals, 8 contents
//   expression, 10 header expression.
//   parameters: 0 page heading, 2 group, 4 subgroup, 6 group header,
//   8 subgroup header (expression numbers), 10 page width, 12 lines per
//   page, 14 left margin, 16 right margin, 18 column count, 20 "Y" double
//   spacing, 21 "Y" summary only, 22 "Y" new page after each group.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "output/printjob.h"
#include "platform/os/env.h"

namespace qv::output {

inline constexpr const char* kFrmDamaged = "Fisier .FRM eronat";
inline constexpr std::size_t kFrmSize = 1990;

struct FrmColumn {
  int width = 0;
  bool totalled = false;
  int decimals = 0;
  std::string contents;
  std::string header;
};

struct FrmForm {
  std::string pageHeading, groupExpr, subgroupExpr, groupHeader, subgroupHeader;
  int pageWidth = 0, linesPerPage = 0, leftMargin = 0, rightMargin = 0;
  bool doubleSpacing = false, summaryOnly = false, ejectAfterGroup = false;
  std::vector<FrmColumn> columns;
};

// Reads a form; false (with *why set to kFrmDamaged) when the file is not a
// whole, consistent report form.
bool parseFrm(std::string_view bytes, FrmForm* out, std::string* why);

// The description of a form in the pick list: the first non-empty line of
// its page heading ("???" when none), cut to `width`.
std::string frmDescription(const FrmForm& form, int width);

// XTR: the text of a group key.
std::string xtr(const Value& v);

struct FrmLoadOptions {
  // Alias of the browse's table, for the loader rule ("FAC", "TRAN"...).
  std::string tableAlias;
  // Compiles an expression into a callback evaluated on the current row
  // (errors go through the system's error handling).
  std::function<ValueFn(const std::string& expr)> compile;
  // Moves one row on the browse; true while the table is not at its end.
  std::function<void()> skip;
  std::function<bool()> notAtEnd;
  // The browse table's variable loader (XF_/XR_/XI_VARIABILE).
  std::function<void()> loadVariables;
};

// FRM_LOAD: fills a fresh job from a form. False with the message when the
// marks are wrong (parse first with parseFrm for the byte checks).
bool frmLoad(PrintJob& job, const FrmForm& form, const FrmLoadOptions& opt);

// The loader rule: the loader call that begins `expr` for the table, or "".
std::string loaderCallFor(std::string_view alias);
// Removes "XF_VARIABILE()," (any case, any blanks) from the start; true when
// it was there.
bool stripLoaderCall(std::string& expr, std::string_view call);

// X_REPO's pick list: the forms of a family in the forms directory (names
// of the prefix padded with "_" to four characters, then anything and
// ".FRM", case-insensitive), each with its row text: a blank and the name
// without extension in 9 positions, "-", and the description in the larger
// of the longest description + 1 and 16 positions. Unreadable or empty
// files give "Eroare la citire fisier " + name in *messages; damaged forms
// are left off.
struct FrmChoice {
  std::string path;
  std::string row;
  FrmForm form;
};
std::vector<FrmChoice> frmFamily(Env& env, const std::string& dir, std::string_view prefix,
                                 int screenWidth, std::vector<std::string>* messages);

// The caption frame over the columns (code page 852 box characters).
void frameCaptions(std::vector<Column>& columns);

}  // namespace qv::output
