// The "XLS" form of the external export: a native spreadsheet workbook of
// the list's records, in the edition with the Windows services
// (core/register_windows.h), written through platform/sheet.
//
// Layer: definable (subsystem 13), under export_extern.cpp, which gathers
// the headings and walks the records.
//
// Layout (rows counted from 1):
//   1  the heading lines joined by line feeds (none: the company name; a
//      last empty line dropped), bold, merged across every column, left,
//      vertically centred, the row as high as its lines;
//   2  the export stamp (DEXTEXP), bold, merged, left;
//   3  the list title, bold, merged, centred, at the bottom;
//   4  the period (SPERIOADA) as text, bold, merged, centred, at the bottom;
//   5  per column its list titles joined by line feeds (title lines empty in
//      every column dropped), bold, grey, vertically centred;
//   6… one row per record: numbers with "0" or "0." + one "0" per decimal,
//      dates "dd/mm/yyyy" (an empty date a blank cell), everything else a
//      right-trimmed text with the text format "@";
//   then the row after the last record has a thin top border in every
//   column; widths fit the contents of rows 5 on; A1 is selected.
// Number formats use "." as the file format requires: readers show their
// own decimal separator.
//
// Guarantee: nothing is written until every record has been read.
//
// Contents: XlsColumn, XlsHeadings, XlsSheet.
#pragma once

#include <string>
#include <vector>

#include "platform/os/status.h"
#include "platform/sheet/workbook.h"
#include "platform/value/value.h"

namespace qv::definable {

struct XlsColumn {
  std::vector<std::string> titles;  // the list titles, lines 1 to 4
  char type = 'C';                  // the field's type
  int decimals = 0;
};

struct XlsHeadings {
  std::vector<std::string> heading;  // the heading lines (BLDANTET)
  std::string company;               // used when there are none
  std::string stamp, title, period;
};

class XlsSheet {
 public:
  XlsSheet(const XlsHeadings& headings, std::vector<XlsColumn> columns);
  // One record's values, in column order.
  void row(const std::vector<Value>& values);
  // The closing border, the widths, the selection, then the file.
  Status save(const std::string& path);

  // The number format of a column of numbers with that many decimals.
  static std::string numberFormat(int decimals);

 private:
  void fit(std::size_t col, const std::string& shown);
  sheet::Workbook wb_;
  std::vector<XlsColumn> columns_;
  std::vector<std::size_t> widths_;
  int next_ = 5;  // the row of the next record, from 0
};

}  // namespace qv::definable
