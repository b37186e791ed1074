// Text files line by line: h_InpFile, h_OutFile and the single-file layer.
//
// Layer: ui, over platform/os. See textio.h for the guarantees.
#include "ui/viewer/textio.h"

#include <algorithm>

#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv::ui {
namespace {

// Bytes that may stand in the tail of an input file without counting as text when its end is
// sought.
bool trailerByte(char c) {
  return c == '\r' || c == '\n' || c == kCtrlZ;
}

// "/x/a.txt" gives "/x", "/a.txt" gives "/" and a bare "a.txt" gives ".".
std::string dirOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string dosErrorText(const Status& st, std::string_view file) {
  return "Eroare DOS " + std::to_string(st.dosCode()) + " ptr. fisierul " + upperTrimmed(file);
}

// ---- InpFile -----------------------------------------------------------------

Status InpFile::open() {
  file_.reset();
  len_ = pos_ = 0;
  next_ = end_ = 0;
  eof_ = false;
  status_ = env_.open(devicePath(name_), OpenOptions{}, &file_);
  if (!status_.ok()) return status_;
  std::uint64_t size = 0;
  status_ = file_->size(&size);
  if (!status_.ok()) return status_;
  // The end of the input: the first Ctrl-Z of a tail made only of CR, LF
  // and Ctrl-Z bytes, else the end of the file.
  end_ = size;
  // Scans backwards block by block until a byte that is not CR, LF or Ctrl-Z. For "a\r\n^Z\r\n^Z"
  // it meets the marks at 6 and then 3, stops at "a", and leaves end_ at 3. A Ctrl-Z before other
  // text stays data. The scan borrows buf_, which is harmless as len_ is still 0 and the first
  // read fills it again.
  std::uint64_t pos = size;
  bool more = true;
  while (more && pos > 0) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(pos, sizeof buf_));
    std::size_t got = 0;
    status_ = file_->readAt(pos - n, buf_, n, &got);
    if (!status_.ok()) return status_;
    for (std::size_t i = n; i-- > 0;) {
      if (!trailerByte(buf_[i])) {
        more = false;
        break;
      }
      if (buf_[i] == kCtrlZ) end_ = pos - n + i;
    }
    pos -= n;
  }
  return status_;
}

// Replaces the whole block, so it may be called only once pos_ has reached len_. next_ is the file
// offset after the buffered bytes. On false len_ and pos_ stay as they were, so the buffer still
// counts as used up; status_ tells a failed read from the end.
bool InpFile::fill() {
  if (!file_ || next_ >= end_) return false;
  std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(end_ - next_, sizeof buf_));
  std::size_t got = 0;
  status_ = file_->readAt(next_, buf_, n, &got);
  if (!status_.ok() || got == 0) return false;
  next_ += got;
  len_ = got;
  pos_ = 0;
  return true;
}

// A Ctrl-Z inside the text returns the same value as the end of the input; eof_ tells them apart.
int InpFile::getChar() {
  if (pos_ >= len_ && !fill()) {
    eof_ = true;
    return kCtrlZ;
  }
  return static_cast<unsigned char>(buf_[pos_++]);
}

// Looks at the next byte without taking it, and leaves eof_ alone even at the end.
int InpFile::nextChar() {
  if (pos_ >= len_ && !fill()) return kCtrlZ;
  return static_cast<unsigned char>(buf_[pos_]);
}

// False means that nothing was left to read. "a\fb" gives "a" with end "\f", then "b" with an
// empty end, then false; an empty line still returns true, with its line end in `end`.
bool InpFile::getLine(std::string& line, std::string& end) {
  line.clear();
  end.clear();
  for (;;) {
    int c = getChar();
    if (eof_) return !line.empty();
    if (c == '\r' || c == '\n') {
      int other = c == '\r' ? '\n' : '\r';
      end = static_cast<char>(c);
      if (pos_ >= len_) fill();  // the pair may straddle two blocks
      // After a failed fill pos_ still equals len_, so a lone CR at the very end is taken as a
      // one-byte line end.
      if (pos_ < len_ && static_cast<unsigned char>(buf_[pos_]) == other) {
        end += static_cast<char>(other);
        ++pos_;
      }
      return true;
    }
    if (c == '\f') {
      end = "\f";
      return true;
    }
    line += static_cast<char>(c);
  }
}

Status InpFile::close() {
  file_.reset();
  len_ = pos_ = 0;
  return Status::Ok();
}

// ---- OutFile -------------------------------------------------------------------

OutFile::~OutFile() {
  abandon();
}

// Closes the file before removing the temporary one. Lines already flushed to a device or an
// appended file are not undone.
void OutFile::abandon() {
  file_.reset();
  if (!temp_.empty()) (void)env_.remove(temp_);
  temp_.clear();
  pending_.clear();
}

Status OutFile::open() {
  abandon();
  target_ = devicePath(name_);
  at_ = 0;
  OpenOptions o;
  o.write = true;
  // Appending to a file that does not exist falls through to the branches below and starts a new
  // one.
  if (append_ && env_.exists(target_)) {
    status_ = env_.open(target_, o, &file_);
    if (status_.ok()) status_ = file_->size(&at_);
    // A file the system closed ends with a Ctrl-Z: the appended lines go in
    // its place, as the one end-of-file mark belongs after them.
    char last = 0;
    std::size_t got = 0;
    // For a 10-byte file ending in Ctrl-Z, at_ becomes 9 and the first write covers the mark.
    if (status_.ok() && at_ > 0 && file_->readAt(at_ - 1, &last, 1, &got).ok() && got == 1 &&
        last == kCtrlZ)
      --at_;
  } else if (target_.rfind("/dev/", 0) == 0) {
    // A device is written in place, as a rename would put a plain file over its name.
    status_ = env_.open(target_, o, &file_);
  } else {
    // A new content goes beside the old file until it is complete.
    temp_ = tempFileName(dirOf(target_), ".TMP");
    // The temporary file lies in the target's directory, so the rename in close() stays within one
    // file system; failIfExists keeps it from taking over a file already there.
    o.create = o.failIfExists = true;
    status_ = env_.open(temp_, o, &file_);
    // Forgets the name, or abandon() would remove a file that this object did not create.
    if (!status_.ok()) temp_.clear();
  }
  if (!status_.ok()) file_.reset();
  return status_;
}

// Gathers text in memory and writes it out once 65536 bytes are waiting; close() flushes the rest.
Status OutFile::write(std::string_view s) {
  pending_ += s;
  if (pending_.size() >= 65536) return flush();
  return Status::Ok();
}

// Needs an open file once text is pending; putLine() and close() check that before they get here.
Status OutFile::flush() {
  if (pending_.empty()) return Status::Ok();
  status_ = file_->writeAt(at_, pending_.data(), pending_.size());
  if (status_.ok()) at_ += pending_.size();
  pending_.clear();
  return status_;
}

// Without `end` the line gets CR LF; an empty `end` adds nothing, so the next text continues the
// same line.
Status OutFile::putLine(std::string_view text, std::optional<std::string_view> end) {
  if (!file_) return status_ = Status(StatusCode::Invalid, "output file not open");
  status_ = write(text);
  if (status_.ok()) status_ = write(end ? *end : std::string_view("\r\n"));
  return status_;
}

// Finishes the output: trailer, flush, and for a temporary file sync and rename. Without `trailer`
// one Ctrl-Z is written; an empty one writes none.
Status OutFile::close(std::optional<std::string_view> trailer) {
  if (!file_) return status_ = Status(StatusCode::Invalid, "output file not open");
  status_ = write(trailer ? *trailer : std::string_view("\x1A", 1));
  if (status_.ok()) status_ = flush();
  // Synced before the rename, so that a crash does not leave the target's name on content not yet
  // on disk.
  if (status_.ok() && !temp_.empty()) status_ = file_->sync();
  file_.reset();
  if (status_.ok() && !temp_.empty()) {
    // The mode is set while the file still has its temporary name, so the target does not appear
    // with the wrong one.
    status_ = setSharedMode(temp_);
    if (status_.ok()) status_ = env_.rename(temp_, target_);
    if (status_.ok()) temp_.clear();
  }
  // On failure the temporary file goes and the old target stays.
  if (!status_.ok()) abandon();
  return status_;
}

// ---- The single-file layer -------------------------------------------------------

TextFiles::TextFiles(Fatal fatal, Env& env)
    : fatal_(std::move(fatal)), env_(env), in_(env), out_(env) {}

void TextFiles::die(const std::string& text) {
  if (fatal_) fatal_(1, text);
  std::abort();  // a fatal hook never returns
}

// Returns only for a good status, so callers need no error path of their own.
bool TextFiles::fileErr(const Status& st, const std::string& file) {
  if (st.ok()) return true;
  die(dosErrorText(st, file));
}

bool TextFiles::openInp(const std::string& file) {
  in_.close();
  in_.init(file);
  linesRead_ = 0;
  return fileErr(in_.open(), file);
}

bool TextFiles::getLine(std::string& line, std::string& end) {
  if (!in_.isOpen()) die("h_InpFile:GetChar() -fisierul input nu a fost deschis!");
  bool got = in_.getLine(line, end);
  // Checked after the read, because getLine() gives false for a failed read as well as for the end
  // of the file.
  fileErr(in_.status(), in_.name());
  if (got) ++linesRead_;
  return got;
}

int TextFiles::getChar() {
  if (!in_.isOpen()) die("h_InpFile:GetChar() -fisierul input nu a fost deschis!");
  int c = in_.getChar();
  fileErr(in_.status(), in_.name());
  return c;
}

bool TextFiles::closeInp() {
  if (!in_.isOpen()) die("h_InpFile:Close() -fisierul input nu a fost deschis!");
  return fileErr(in_.close(), in_.name());
}

// An output still open is abandoned by open(), not completed, so closeOut() must come first to
// keep it.
bool TextFiles::openOut(const std::string& file, bool append) {
  out_.init(file, append);
  return fileErr(out_.open(), file);
}

bool TextFiles::putLine(std::string_view text, std::optional<std::string_view> end) {
  if (!out_.isOpen()) die("h_OutFile:PutLine() -fisierul output nu a fost deschis!");
  return fileErr(out_.putLine(text, end), out_.name());
}

bool TextFiles::closeOut(std::optional<std::string_view> trailer) {
  if (!out_.isOpen()) die("h_OutFile:Close() -fisierul output nu a fost deschis!");
  return fileErr(out_.close(trailer), out_.name());
}

// A failed read gives an empty text and does not reach the fatal hook, unlike memoWrite().
std::string TextFiles::memoRead(const std::string& file) {
  std::string s;
  if (!readWholeFile(env_, file, &s).ok()) return {};
  return s;
}

bool TextFiles::memoWrite(const std::string& file, std::string_view text) {
  return fileErr(replaceFile(env_, file, text), file);
}

}  // namespace qv::ui
