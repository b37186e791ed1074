// The workbook written through libxlsxwriter (see workbook.h; the
// builder is workbook.cpp).
#include "platform/sheet/workbook.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <atomic>
#include <string_view>

#include "platform/value/cp852_table.h"

namespace qv::sheet {
namespace {

// Writes a collected workbook to disk through libxlsxwriter. save() makes a temporary file beside
// the target, turns the stored styles into library formats, replays sizes and cells, closes the
// workbook and renames the file onto the target. Texts are converted to UTF-8 on the way. The
// first library error is remembered and decides, after the close, whether the rename happens.
std::string utf8(std::string_view cp852) {
  std::string out;
  for (char c : cp852) {
    const auto b = static_cast<unsigned char>(c);
    // ASCII bytes stand for themselves; the table covers only the upper half, so 0xA0 is looked up
    // at index 0x20.
    cp852::appendUtf8(out, b < 0x80 ? char32_t(b) : cp852::kUpperHalf[b - 0x80]);
  }
  return out;
}

// The format belongs to the library's workbook and is freed with it: callers neither free it nor
// use it after workbook_close().
lxw_format* makeFormat(lxw_workbook* wb, const Style& s) {
  lxw_format* f = workbook_add_format(wb);
  if (s.bold) format_set_bold(f);
  if (s.wrap) format_set_text_wrap(f);
  if (s.h == HAlign::Left) format_set_align(f, LXW_ALIGN_LEFT);
  if (s.h == HAlign::Center) format_set_align(f, LXW_ALIGN_CENTER);
  if (s.v == VAlign::Center) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
  if (s.v == VAlign::Bottom) format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
  if (!s.numFormat.empty()) format_set_num_format(f, s.numFormat.c_str());
  if (s.fill) {
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_bg_color(f, static_cast<lxw_color_t>(s.fill));
  }
  if (s.topBorder) format_set_top(f, LXW_BORDER_THIN);
  return f;
}

std::string directoryOf(const std::string& path) {
  const std::size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
}

}  // namespace

bool Workbook::byApplication() {
  return false;
}

Status Workbook::save(const std::string& path) const {
  // A temporary name of our own beside the target.
  static std::atomic<unsigned> serial{0};
  // The process id keeps two processes apart, the counter two saves in one process. Being in the
  // target's directory keeps the later rename within one file system.
  const std::string temp = directoryOf(path) + ".qv_wb_" + std::to_string(::getpid()) + "_" +
                           std::to_string(serial++) + ".xlsx";
  // The temporary file is made here first: the library would report a
  // directory it cannot write on the standard error, under the screen.
  const int probe = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (probe < 0) return Status(StatusCode::IoError, path + ": the workbook cannot be created");
  ::close(probe);
  lxw_workbook_options options{};
  // The constant memory mode needs cells in row order; cells_ is in the order of the calls, which
  // may be any.
  options.constant_memory = LXW_FALSE;
  lxw_workbook* wb = workbook_new_opt(temp.c_str(), &options);
  if (!wb) {
    (void)::unlink(temp.c_str());
    return Status(StatusCode::IoError, path + ": the workbook cannot be started");
  }
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  std::vector<lxw_format*> formats;
  // Built in the order of styles_, so a cell's style number is also the index of its format.
  for (const Style& s : styles_) formats.push_back(makeFormat(wb, s));
  lxw_error err = LXW_NO_ERROR;
  // Keeps the first error only. The calls after it still run, so control reaches workbook_close()
  // in any case.
  auto keep = [&](lxw_error e) {
    if (err == LXW_NO_ERROR) err = e;
  };
  for (const auto& [col, width] : columnWidths_)
    keep(worksheet_set_column(ws, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), width,
                              nullptr));
  for (const auto& [row, height] : rowHeights_)
    keep(worksheet_set_row(ws, static_cast<lxw_row_t>(row), height, nullptr));
  for (const Cell& c : cells_) {
    lxw_format* f = formats[static_cast<std::size_t>(c.style)];
    const auto r = static_cast<lxw_row_t>(c.row);
    const auto k = static_cast<lxw_col_t>(c.col);
    switch (c.kind) {
      case Kind::Text:
        keep(worksheet_write_string(ws, r, k, utf8(c.text).c_str(), f));
        break;
      case Kind::Number:
        keep(worksheet_write_number(ws, r, k, c.number, f));
        break;
      case Kind::Date: {
        lxw_datetime d{c.y, c.m, c.d, 0, 0, 0};
        keep(worksheet_write_datetime(ws, r, k, &d, f));
        break;
      }
      case Kind::Blank:
        keep(worksheet_write_blank(ws, r, k, f));
        break;
      case Kind::Merged:
        // The library refuses to merge a single cell, so a range of one column is written as a
        // plain text.
        if (c.last > c.col)
          keep(worksheet_merge_range(ws, r, k, r, static_cast<lxw_col_t>(c.last),
                                     utf8(c.text).c_str(), f));
        else
          keep(worksheet_write_string(ws, r, k, utf8(c.text).c_str(), f));
        break;
    }
  }
  worksheet_set_selection(ws, static_cast<lxw_row_t>(selRow_), static_cast<lxw_col_t>(selCol_),
                          static_cast<lxw_row_t>(selRow_), static_cast<lxw_col_t>(selCol_));
  // This is where the file's content is assembled, and it frees the workbook even after an earlier
  // error: ws and the formats are invalid from here on.
  keep(workbook_close(wb));
  if (err != LXW_NO_ERROR) {
    (void)::unlink(temp.c_str());
    return Status(StatusCode::IoError, path + ": " + lxw_strerror(err));
  }
  // Up to this call the target has not been touched; rename puts the new file in its place in one
  // step.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    (void)::unlink(temp.c_str());
    return Status(StatusCode::IoError, path + ": the workbook cannot be renamed into place");
  }
  return Status::Ok();
}

}  // namespace qv::sheet
