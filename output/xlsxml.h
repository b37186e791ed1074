// Spreadsheet export in the XML workbook format that spreadsheet programs
// open directly (the 2003 "XML Spreadsheet" dialect).
//
// Layer: output, over platform/formula (expressions, the selected table
// through the runtime's table binding) and core/codepage (entities).
//
// One export at a time is open, written in phases: "<" open (titles,
// column definitions, caption row), "-" a row from the current record, "["
// group start, "]" group end with subtotal formulas, "_" an empty row, ">"
// close (grand total, frozen panes, the real row count written back over
// its placeholder), and "" a whole table at once. Every failure comes back
// as a numbered text ("Cod:130.Erorare parametrii!"), never raised; a
// failing phase closes the file and abandons the export. The file is plain
// ASCII: all text from data, titles and captions is written as numeric
// character entities of its source code page (852, 437 or 1250).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/env.h"
#include "platform/value/value.h"

namespace qv {
class Runtime;
}

namespace qv::output {

class XlsXmlExport {
 public:
  explicit XlsXmlExport(Runtime& rt);
  ~XlsXmlExport();
  XlsXmlExport(const XlsXmlExport&) = delete;
  XlsXmlExport& operator=(const XlsXmlExport&) = delete;

  // H_EXPXLSXML: one phase; true on success (error empty), else false with
  // the error text. `argCount` is the number of arguments the caller wrote.
  bool phase(const Value& phase, const Value& titles, const Value& columns, const Value& fileName,
             std::string* error, const Value& codePage, int argCount = 6);
  bool open() const { return file_ != nullptr; }
  // The export's file goes through this Env (default: the run's).
  void setEnv(Env& env) { env_ = &env; }

  // H_DBF2XLSXML: a whole table (a work-area name, a number 1-255, or empty
  // for the selected one), with the chosen fields ({} = all).
  bool exportTable(const Value& fileName, const Value& table, const Value& fields,
                   std::string* error, const Value& codePage, int argCount = 5);

 private:
  struct Col {
    std::string caption;  // lines joined by a line feed
    int captionLines = 0;
    char kind = 'F';
    Value source;
    int fieldPos = 0;
    char type = 'C';
    int length = 0, decimals = 0;
    std::string format;
    bool wrap = false;
    double width = 0;
    bool numericTotal = false;
    std::string textTotal;  // a label or a character expression
  };
  struct Title {
    std::string text;
    char align = 'L';
    int lines = 1;
  };
  enum class Stage { None, Open };

  int begin(const Value& titles, const Value& columns, const std::string& file,
            const Value& codePage);
  // The steps of begin, in order; each answers 0 or the error's code.
  int readTitles(const Value& titles);
  int readCodePage(const Value& codePage);
  int readColumns(const Value& columns);
  static int readColumn(const std::vector<Value>& slots, table::Table* t, Col& c);
  void padToTitles();  // a blank last column when the titles are wider
  int openFile(const std::string& file);
  std::vector<std::string> workbookHead(const std::string& file) const;  // up to the sheet
  int writeTableHead();  // columns, titles and captions
  int row();
  int groupRow(bool end);
  int close();
  int writeLine(const std::string& line);
  int writeText(std::string_view text);  // buffered; 300 when the disk refuses
  bool flush();
  std::string text(std::string_view raw) const;
  std::string errorText(int code) const;
  void abandon();
  bool anyTotal() const;

  Runtime& rt_;
  Env* env_;
  std::unique_ptr<File> file_;
  std::uint64_t written_ = 0;  // bytes of the file before buf_
  std::string buf_;
  std::string fileName_;
  std::string last_;  // the last phase
  std::vector<Title> titles_;
  std::vector<Col> cols_;
  int captionLines_ = 0;
  int frozen_ = 0;
  std::int64_t rowCountPos_ = -1;
  int totalRows_ = 0;
  int bodyRows_ = 0;
  std::vector<int> groups_;
  // Per open group (and the grand total while it is written) the sum of
  // each column's body values: the value written beside its SUBTOTAL, so a
  // reader that does not compute formulas shows it too.
  std::vector<std::vector<double>> sums_;
  std::vector<double> grand_;
  std::string codePage_ = "852";
};

// The error text of a code: "Cod:" + code + the kind's sentence.
std::string xlsErrorText(int code, const std::string& fileName);

}  // namespace qv::output
