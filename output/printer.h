// The print engine: opens a job's output (a list file, a system printer, a
// spool file), drives its pages (header line, titles, captions, margins of
// odd and even pages, page range, feed policy), runs the recursive group
// engine with its totals, translates the in-text control characters into
// the printer's sequences, and closes the output.
//
// Layer: output, over output/printjob and output/devices. One job is
// current at a time. The outside world (catalogue paths, clock, Esc key,
// messages, the list catalogue, the printer-ready query) comes in through
// PrintContext, so the engine runs the same under tests and in a program.
//
// Guarantees:
//  1. Output rows and columns are tracked like a printer head: moving down
//     writes CR LF, moving right writes blanks, a page ends by the feed
//     policy; control toggles take no column.
//  2. Pages before the first page to print go to the null device; the real
//     output is reopened, with the initialisation text, at the first page.
//  3. Esc, a last page passed, or a write the user abandons unwind to the
//     report's recovery point (PrintAbandoned); end() then closes normally.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "output/devices.h"
#include "output/printjob.h"

namespace qv::output {

// Thrown to stop a running job (Esc, page range passed, write abandoned).
struct PrintAbandoned {
  std::string reason;
};

struct Clock {
  Date date;
  int hour = 0, minute = 0, second = 0;
};

struct PrintContext {
  // The operating system the job's files and programs go through
  // (hostFromRuntime hands in the run's).
  Env* env = &Env::posix();
  std::string listDir;      // catalogue entry FIL_LST, with its separator
  std::string printerPath;  // catalogue entry FIL_PRN ("" = "PRN")
  std::string station = "  ";
  std::string appCode;
  std::string dateFormat = "dd.mm.yy";
  std::function<Clock()> clock;                              // default: the system clock
  std::function<bool()> escPressed;                          // default: never
  std::function<void(const std::string&)> message;           // warnings and errors
  std::function<void(PrintJob&)> registerList;               // the list catalogue (INLIST)
  std::function<bool()> printerReady;                        // default: ready
  std::function<bool(const std::string& msg)> retryPrinter;  // " Reluare " / " Abandon "
  // The program behind a system printer (tests replace `lp`).
  std::function<std::vector<std::string>(const std::string& printer, const std::string& title)>
      printCommand;
  // Around a job on the screen: at its start the message line is kept and
  // "Asteptati !" shown; at its end (or a failed start) the line comes back.
  std::function<void()> jobStarts, jobEnds;
  bool testLpt1 = true;  // TEST_LPT1 is not "OFF"
  // The user command FN_PRN, given the job and the catalogue's printer
  // path: the device name it chose, or nothing when there is no command.
  std::function<std::optional<std::string>(const PrintJob&, const std::string& path)> deviceCommand;
};

class Printer {
 public:
  explicit Printer(PrintContext ctx);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  PrintContext& context() { return ctx_; }

  // H_BEGPRINT: false (with the message shown) when the output cannot open.
  bool begin(PrintJob& job);
  // H_REPORT: the whole list by the group engine. False when it was
  // abandoned (Esc, last page passed, printer abandoned).
  bool report(PrintJob& job, bool totalsOnly);
  // PRLINE: the current record, its lines on the page (none when totals
  // only) and its values in every group's totals. Throws PrintAbandoned
  // when a page check stops the job.
  void printRecord(PrintJob& job, bool totalsOnly);
  // H_ENDPRINT: ends the page (a printer's, unless finalEject is false),
  // closes the output, registers disc lists.
  bool end(PrintJob& job, bool finalEject = true);
  // H_NEWPG: header flags "" = no header line.
  bool newPage(PrintJob& job, int lines, bool titles, std::string_view headerFlags = "CDP");
  // H_EJECT.
  void eject(PrintJob& job, bool endOfJob = false);
  // H_PDEVOUT at the current position.
  void devOut(std::string_view text, std::string_view picture = {}, bool raw = false);
  void devOutValue(const Value& v, std::string_view picture = {});
  // Moves the head (SETPRC/DEVPOS on the printer).
  void devPos(int row, int col);
  // A carriage return: the head goes to column 0, the print position stays,
  // so the next text moves it back to the former column.
  void carriageReturn();
  int row() const { return row_; }
  int col() const { return col_; }
  // H_PGOFFSET / H_PRINISEQ.
  static int pageOffset(const PrintJob& job);
  static std::string initText(const PrintJob& job);
  // H_PDEVICE: the device name of a job (computed once, cached); mode ">"
  // asks for the final name, "" or "<" for the temporary one of an LST file.
  std::string deviceName(const PrintJob& job, std::string_view mode = "");
  void clearDeviceCache() { device_.reset(); }
  // H_PRINTTEST.
  bool printTest(const std::string& device, bool force);
  // H_PRNSTATUS.
  int status() const { return status_; }
  void setStatus(int s) { status_ = s; }
  // H_STESCSECV / H_ESCSECV.
  void setEmphasis(std::string_view kind, bool on);
  void resetEmphasis();
  void sectionMark(PrintJob& job, std::string_view mark);
  // The file a disc job writes (list directory + code + ".LST").
  std::string listPath(const PrintJob& job) const;
  PrintJob* current() { return job_; }

 private:
  bool open(PrintJob& job);  // begin() between jobStarts and jobEnds
  bool openOutput(PrintJob& job, bool reopen);
  void write(std::string_view bytes);
  void moveHead();
  void newLine(PrintJob& job);
  void groupLevel(PrintJob& job, bool totalsOnly);
  bool groupTitle(PrintJob& job, int level, bool first, bool totalsOnly);
  void groupFooter(PrintJob& job, int level, bool totalsOnly);
  bool condition(PrintJob& job, int level);
  void skipRecord(PrintJob& job);
  bool emphasisApplies(const PrintJob& job, int level) const;
  void shiftColumns(PrintJob& job);

  PrintContext ctx_;
  PrintJob* job_ = nullptr;
  std::unique_ptr<Sink> out_;
  bool toNull_ = false;
  std::string outPath_;  // the file being written (disc list or printer file)
  std::string finalPath_;
  int row_ = 0, col_ = 0;  // the print position
  int head_ = 0;           // where the printer head really is on the row
  int status_ = 0;
  int ejectLevel_ = 0;
  int shiftedFor_ = 0;  // 1 odd, 2 even: the margin the column positions follow
  std::optional<std::string> device_;
  bool emph_[5] = {true, true, true, true, true};
};

// The memory the engine uses for "Listare intrerupta !" and similar texts.
inline constexpr const char* kInterrupted = "Listare intrerupta !";

}  // namespace qv::output
