// Text files line by line: the input and output files every text import and
// export uses (h_InpFile, h_OutFile), and the single-file procedural layer
// over them (H_OPENINP, H_GETLINE, H_GETCHAR, H_CLOSEINP, H_OPENOUT,
// H_PUTLINE, H_CLOSEOUT, H_FILEERR, H_MEMOREAD, H_MEMOWRIT).
//
// Layer: ui, over platform/os (no file is opened here directly).
// Guarantees:
//   1. Input is read in 512-byte blocks; memory does not grow with the file.
//   2. Line ends are CR LF, LF CR, a lone CR, a lone LF or a form feed; each
//      line is handed back with its own ending.
//   3. A byte 26 (Ctrl-Z) ends the input only when nothing but CR, LF and
//      further Ctrl-Z bytes follows it; elsewhere it is an ordinary byte, so
//      a stray Ctrl-Z can never cut an import short.
//   4. A created output file replaces an existing one only when it is closed
//      complete: it is written beside, synced and renamed over the old name,
//      and gets group, not world, write permission. An appended file is
//      written in place. "NUL" is the null device.
//   5. Close writes the trailer it is given; with none it writes one
//      Ctrl-Z. Writers of XML, JSON or CSV pass "" and get no trailer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/env.h"

namespace qv::ui {

inline constexpr int kCtrlZ = 26;

// h_InpFile.
class InpFile {
 public:
  explicit InpFile(Env& env) : env_(env) {}
  void init(std::string file) { name_ = std::move(file); }
  const std::string& name() const { return name_; }
  Status open();
  bool isOpen() const { return file_ != nullptr; }
  // The next byte; 26 at the end of the input. REQUIRES isOpen().
  int getChar();
  // The byte getChar() would return next, without taking it.
  int nextChar();
  // True once getChar() has handed back the end of the input.
  bool atEnd() const { return eof_; }
  // One line and its ending; false at the end when no unterminated last line
  // was left to read.
  bool getLine(std::string& line, std::string& end);
  Status close();
  const Status& status() const { return status_; }

 private:
  bool fill();
  Env& env_;
  std::string name_;
  std::unique_ptr<File> file_;
  std::uint64_t end_ = 0;   // where the input ends (before a final Ctrl-Z tail)
  std::uint64_t next_ = 0;  // file offset of the next block
  char buf_[512];
  std::size_t len_ = 0, pos_ = 0;
  bool eof_ = false;
  Status status_;
};

// h_OutFile.
class OutFile {
 public:
  explicit OutFile(Env& env) : env_(env) {}
  ~OutFile();
  void init(std::string file, bool append) {
    name_ = std::move(file);
    append_ = append;
  }
  const std::string& name() const { return name_; }
  Status open();
  bool isOpen() const { return file_ != nullptr; }
  // text + end (CR LF when end is nothing).
  Status putLine(std::string_view text, std::optional<std::string_view> end = std::nullopt);
  // Writes the trailer (one Ctrl-Z when nothing), then makes the file final.
  Status close(std::optional<std::string_view> trailer = std::nullopt);
  const Status& status() const { return status_; }

 private:
  Status write(std::string_view s);
  Status flush();
  void abandon();
  Env& env_;
  std::string name_, target_, temp_;
  bool append_ = false;
  std::unique_ptr<File> file_;
  std::uint64_t at_ = 0;
  std::string pending_;
  Status status_;
};

// The procedural layer: exactly one input and one output file at a time.
// A failed file operation ends the program through `fatal` with exit level 1
// and "Eroare DOS <code> ptr. fisierul <NAME>".
class TextFiles {
 public:
  using Fatal = std::function<void(int level, const std::string& text)>;
  TextFiles(Fatal fatal, Env& env);

  bool openInp(const std::string& file);              // H_OPENINP
  bool getLine(std::string& line, std::string& end);  // H_GETLINE
  // The lines getLine() handed back since the input was opened (the
  // number of the last one read), kept after it is closed.
  int linesRead() const { return linesRead_; }
  int getChar();                                       // H_GETCHAR
  bool closeInp();                                     // H_CLOSEINP
  bool openOut(const std::string& file, bool append);  // H_OPENOUT
  bool putLine(std::string_view text, std::optional<std::string_view> end = std::nullopt);
  bool closeOut(std::optional<std::string_view> trailer = std::nullopt);  // H_CLOSEOUT
  // H_FILEERR: true when st is ok; otherwise the program ends.
  bool fileErr(const Status& st, const std::string& file);
  std::string memoRead(const std::string& file);                   // H_MEMOREAD ("" on failure)
  bool memoWrite(const std::string& file, std::string_view text);  // H_MEMOWRIT

  Env& env() { return env_; }
  InpFile& input() { return in_; }
  OutFile& output() { return out_; }

 private:
  [[noreturn]] void die(const std::string& text);
  Fatal fatal_;
  Env& env_;
  InpFile in_;
  OutFile out_;
  int linesRead_ = 0;
};

// "Eroare DOS " + code + " ptr. fisierul " + the name trimmed in upper case.
std::string dosErrorText(const Status& st, std::string_view file);

}  // namespace qv::ui
