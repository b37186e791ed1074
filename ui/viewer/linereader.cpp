// Lines of a text file, forwards and backwards through one block buffer.
//
// Layer: ui. See linereader.h.
#include "ui/viewer/linereader.h"

#include <algorithm>

namespace qv::ui {

Status LineReader::open(const std::string& path, int width, bool wrap) {
  file_.reset();
  bufLen_ = 0;
  width_ = std::max(width, 1);
  wrap_ = wrap;
  status_ = env_.open(path, OpenOptions{}, &file_);
  if (status_.ok()) status_ = file_->size(&size_);
  if (!status_.ok()) {
    file_.reset();
    return status_;
  }
  // A text file written by the system ends with the end-of-file byte
  // (Ctrl-Z): the mark, not a character of the last line.
  if (size_ > 0 && byteAt(size_ - 1) == 0x1A) --size_;
  bufLen_ = 0;
  return status_;
}

int LineReader::byteAt(std::uint64_t off) {
  if (off >= size_ || !file_) return -1;
  if (off < bufStart_ || off >= bufStart_ + bufLen_) {
    // Reading forwards the block starts here; backwards it ends here.
    std::uint64_t start = off >= bufStart_ + bufLen_ || bufLen_ == 0
                              ? off
                              : (off + 1 > kBlock ? off + 1 - kBlock : 0);
    std::size_t got = 0;
    status_ = file_->readAt(start, buf_, kBlock, &got);
    if (!status_.ok() || got == 0) {
      bufLen_ = 0;
      return -1;
    }
    bufStart_ = start;
    bufLen_ = got;
  }
  return static_cast<unsigned char>(buf_[off - bufStart_]);
}

bool LineReader::lineAt(std::uint64_t off, std::string& text, std::uint64_t& next) {
  text.clear();
  if (off >= size_) return false;
  std::uint64_t p = off;
  for (;;) {
    int c = byteAt(p);
    if (c < 0) {
      next = p;
      return true;
    }
    if (c == '\r' || c == '\n') {
      int other = c == '\r' ? '\n' : '\r';
      next = p + 1 + (byteAt(p + 1) == other ? 1 : 0);
      return true;
    }
    if (static_cast<int>(text.size()) >= width_) {
      if (wrap_) {
        next = p;
        return true;
      }
      // Not wrapping: skip the rest of the line.
      ++p;
      continue;
    }
    text += c == '\t' ? ' ' : static_cast<char>(c);
    ++p;
  }
}

std::uint64_t LineReader::physicalStart(std::uint64_t end) {
  // Scans back from `end` (exclusive) to just after the previous line end.
  std::uint64_t p = end;
  while (p > 0) {
    int c = byteAt(p - 1);
    if (c == '\r' || c == '\n' || c < 0) break;
    --p;
  }
  return p;
}

bool LineReader::prevStart(std::uint64_t off, std::uint64_t& start) {
  if (off == 0 || !file_) return false;
  int last = byteAt(off - 1);
  if (off >= size_ && last != '\r' && last != '\n') {
    // The end of a file without a final line end: its last line's last piece.
    std::uint64_t s = physicalStart(off);
    if (wrap_ && off > s)
      s += (off - s - 1) / static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(width_);
    start = s;
    return true;
  }
  if (last != '\r' && last != '\n') {
    // `off` splits a long line: the piece before it, or (not wrapping) the
    // start of the line holding it.
    start = wrap_ ? off - std::min<std::uint64_t>(off, static_cast<std::uint64_t>(width_))
                  : physicalStart(off);
    return true;
  }
  std::uint64_t end = off - 1;
  int before = end > 0 ? byteAt(end - 1) : -1;
  if ((before == '\r' || before == '\n') && before != last) --end;  // CR LF or LF CR
  std::uint64_t s = physicalStart(end);
  if (wrap_ && end > s)  // the last piece of a long line
    s += (end - s - 1) / static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(width_);
  start = s;
  return true;
}

std::uint64_t LineReader::lastStart() {
  if (size_ == 0) return 0;
  std::uint64_t s = 0;
  if (!prevStart(size_, s)) return 0;
  return s;
}

}  // namespace qv::ui
