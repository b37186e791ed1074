// A workbook written by the spreadsheet application through automation (the
// Windows build; see workbook.h). The application is started hidden, fills
// one worksheet cell by cell, saves it in its normal workbook format under
// a temporary name beside the target, which is then renamed onto the
// target, and is closed whatever happened.
#include <windows.h>

#include <atomic>

#include "platform/automation/automation.h"
#include "platform/sheet/workbook.h"

namespace qv::sheet {
namespace {

// The application's constants.
constexpr double kLeft = -4131, kCenter = -4108, kBottom = -4107, kEdgeTop = 8, kContinuous = 1,
                 kThin = 2;

using automation::call;
using automation::get;
using automation::put;

// The steps stop at the first failure, whose reason is kept.
struct Steps {
  Status st;
  bool ok() const { return st.ok(); }
  void keep(Status s) {
    if (st.ok() && !s.ok()) st = std::move(s);
  }
  // After a failure this returns an empty Value and leaves the application alone, so calls can be
  // chained without a check between them.
  Value get(const Value& o, const char* name, std::vector<Value> args = {}) {
    Value out;
    if (ok()) keep(automation::get(o, name, args, &out));
    return out;
  }
  void put(const Value& o, const char* name, Value v, std::vector<Value> args = {}) {
    if (ok()) keep(automation::put(o, name, args, v));
  }
  void call(const Value& o, const char* name, std::vector<Value> args = {}) {
    if (ok()) keep(automation::call(o, name, args));
  }
};

Value num(double d) {
  return Value::num(d);
}

void applyStyle(Steps& s, const Value& range, const Style& style) {
  // Properties the style does not set are left at the application's defaults.
  if (style.bold) s.put(s.get(range, "Font"), "Bold", Value::logical(true));
  if (style.wrap) s.put(range, "WrapText", Value::logical(true));
  if (style.h == HAlign::Left) s.put(range, "HorizontalAlignment", num(kLeft));
  if (style.h == HAlign::Center) s.put(range, "HorizontalAlignment", num(kCenter));
  if (style.v == VAlign::Center) s.put(range, "VerticalAlignment", num(kCenter));
  if (style.v == VAlign::Bottom) s.put(range, "VerticalAlignment", num(kBottom));
  if (!style.numFormat.empty()) s.put(range, "NumberFormat", Value::chr(style.numFormat));
  // A fill of 0 means none. Otherwise red and blue change places and green stays: 0xFF8000 becomes
  // 0x0080FF.
  if (style.fill) {  // RGB here, blue-green-red there
    std::uint32_t rgb = style.fill;
    double bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    s.put(s.get(range, "Interior"), "Color", num(bgr));
  }
  if (style.topBorder) {
    Value edge = s.get(range, "Borders", {num(kEdgeTop)});
    s.put(edge, "LineStyle", num(kContinuous));
    s.put(edge, "Weight", num(kThin));
  }
}

// The application is another process with its own current directory, so a relative path could lead
// it elsewhere. If the system call fails or the buffer is too small, the path is returned
// unchanged.
std::string absolute(const std::string& path) {
  char buf[MAX_PATH * 4];
  DWORD n = ::GetFullPathNameA(path.c_str(), sizeof buf, buf, nullptr);
  return n == 0 || n >= sizeof buf ? path : std::string(buf, n);
}

}  // namespace

bool Workbook::byApplication() {
  return true;
}

Status Workbook::save(const std::string& path) const {
  Value app;
  Status started = automation::create("Excel.Application", &app);
  if (!started.ok()) return Status(StatusCode::NotFound, started.detail());
  Steps s;
  s.put(app, "Visible", Value::logical(false));
  // With the window hidden nobody could answer a question, and a dialog would hold up the save.
  s.put(app, "DisplayAlerts", Value::logical(false));
  Value book;
  // Calls the automation function directly because Steps::call gives no result back, and the new
  // workbook is needed.
  if (s.ok()) s.keep(call(s.get(app, "Workbooks"), "Add", {}, &book));
  Value sheet = s.get(s.get(book, "Worksheets"), "Item", {num(1)});
  // Select, further down, works only on the active sheet.
  s.call(sheet, "Activate");
  // Columns and rows count from 0 here and from 1 in the application.
  for (const auto& [col, width] : columnWidths_)
    s.put(s.get(sheet, "Columns", {num(col + 1)}), "ColumnWidth", num(width));
  for (const auto& [row, height] : rowHeights_)
    s.put(s.get(sheet, "Rows", {num(row + 1)}), "RowHeight", num(height));
  for (const Cell& c : cells_) {
    // Later steps would do nothing anyway; this only saves walking the remaining cells.
    if (!s.ok()) break;
    Value first = s.get(sheet, "Cells", {num(c.row + 1), num(c.col + 1)});
    Value range = first;
    // A merge over a single column is written as an ordinary text cell.
    if (c.kind == Kind::Merged && c.last > c.col) {
      Value last = s.get(sheet, "Cells", {num(c.row + 1), num(c.last + 1)});
      range = s.get(sheet, "Range", {first, last});
      s.call(range, "Merge");
    }
    // The style goes on before the value because the number format affects how an entry is taken:
    // in a cell formatted as text "007" stays, in a general one it becomes 7. c.style must be a
    // valid index into styles_.
    applyStyle(s, range, styles_[static_cast<std::size_t>(c.style)]);
    switch (c.kind) {
      case Kind::Text:
      case Kind::Merged:
        // The text goes to the first cell, the one whose value a merged range shows.
        s.put(first, "Value", Value::chr(c.text));
        break;
      case Kind::Number:
        s.put(first, "Value", num(c.number));
        break;
      case Kind::Date:
        s.put(first, "Value", Value::date(Date::fromYmd(c.y, c.m, c.d)));
        break;
      case Kind::Blank:
        break;
    }
  }
  s.call(s.get(sheet, "Cells", {num(selRow_ + 1), num(selCol_ + 1)}), "Select");
  static std::atomic<unsigned> serial{0};
  std::string target = absolute(path);
  std::size_t dot = target.find_last_of('.');
  std::size_t cut = target.find_last_of("/\\");
  // A dot counts only after the last separator: C:\a.b\report has no extension, so the temporary
  // name gets .xls.
  std::string ext = dot != std::string::npos && (cut == std::string::npos || dot > cut)
                        ? target.substr(dot)
                        : std::string(".xls");
  // The same directory means the same volume, which the final move needs, as it is not allowed to
  // copy. Process id and serial number keep simultaneous saves apart.
  std::string temp = target.substr(0, cut == std::string::npos ? 0 : cut + 1) + "~qv_wb_" +
                     std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(serial++) + ext;
  s.call(book, "SaveAs", {Value::chr(temp)});
  // These calls bypass Steps so that they run after a failure too. Close passes false so as not to
  // save again, and it comes before the move because the application holds the file open.
  if (!book.isNil()) (void)call(book, "Close", {Value::logical(false)});
  (void)call(app, "Quit", {});
  if (!s.ok()) {
    ::DeleteFileA(temp.c_str());
    return Status(StatusCode::IoError, s.st.detail());
  }
  // The target is touched only here, so a failure in any earlier step leaves an existing workbook
  // as it was.
  if (!::MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ::DeleteFileA(temp.c_str());
    return Status(StatusCode::IoError, "the workbook cannot replace " + target);
  }
  return Status::Ok();
}

}  // namespace qv::sheet
