// The print engine: see printer.h.
//
// Layer: output.
#include "output/printer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/paths.h"
#include "core/windows_rules.h"
#include "platform/value/compare.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::output {

namespace {

// The position of a name here is also its slot in emph_, so the two must keep the same order and
// size.
constexpr std::string_view kSections[5] = {"titl", "capt", "grtitl", "grval", "sfgr"};

// Two names of one existing file (the list folder may be reached by
// another path than the one the caller was given).
bool sameFile(Env& env, const std::string& a, const std::string& b) {
  // Both names must exist, so a list file not yet created counts as different from the source.
  FileInfo fa, fb;
  return env.stat(a, &fa).ok() && env.stat(b, &fb).ok() && fa.isFile() && fa.id == fb.id;
}

int sectionIndex(std::string_view kind) {
  for (int i = 0; i < 5; ++i)
    if (kSections[i] == kind) return i;
  return -1;
}

// The result has exactly width characters, with the odd blank on the right: 5 characters in 30 get
// 12 blanks before and 13 after. A longer text is cut, and a negative width gives an empty string.
std::string centred(const std::string& s, int width) {
  std::string t = trimBlanks(s);
  if (static_cast<int>(t.size()) >= width)
    return t.substr(0, static_cast<std::size_t>(std::max(width, 0)));
  int left = (width - static_cast<int>(t.size())) / 2;
  return std::string(static_cast<std::size_t>(left), ' ') + t +
         std::string(static_cast<std::size_t>(width - left - static_cast<int>(t.size())), ' ');
}

Clock systemClock() {
  // Date and time come from one reading, so they cannot straddle midnight.
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  Clock c;
  c.date = Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  c.hour = tm.tm_hour;
  c.minute = tm.tm_min;
  c.second = tm.tm_sec;
  return c;
}

std::string hhmm(const Clock& c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", c.hour % 100, c.minute % 100);
  return buf;
}

const std::optional<std::string>& pictureFor(const Column& c, int line) {
  static const std::optional<std::string> none;
  if (c.pictures.empty()) return none;
  if (!c.picturesIsList) return c.pictures.front();
  std::size_t i = std::min(static_cast<std::size_t>(line), c.pictures.size() - 1);
  return c.pictures[i];
}

// Gives the number of total cells a column needs: one for each value of a list, otherwise one.
int linesOf(const Column& c) {
  return c.valuesIsList ? static_cast<int>(c.values.size()) : 1;
}

}  // namespace

Printer::Printer(PrintContext ctx) : ctx_(std::move(ctx)) {
  // The other methods call the clock without testing it, so it must be set here.
  if (!ctx_.clock) ctx_.clock = systemClock;
}

Printer::~Printer() {
  // Covers a job that was not ended: the output is closed, but the renaming done in end does not
  // happen.
  if (out_) out_->close();
}

// ---- Output ---------------------------------------------------------------

void Printer::write(std::string_view bytes) {
  if (bytes.empty()) return;
  // Without an open output the bytes are dropped and the caller goes on.
  Sink* s = out_.get();
  if (!s) return;
  if (!s->write(bytes)) {
    // A failed write is retried while the user asks for it; abandoning
    // sets status 10 and stops the job.
    while (ctx_.retryPrinter && ctx_.retryPrinter(" Imprimanta NEOPERATIONALA ! ")) {
      // The return and the blanks bring the head back to where it stood before the failed write;
      // then the same bytes are sent again.
      if (s->write("\r" + std::string(static_cast<std::size_t>(head_), ' ')) && s->write(bytes))
        return;
    }
    // A status other than 0 makes end skip the final eject, which would write to the same failed
    // device.
    status_ = 10;
    throw PrintAbandoned{"write"};
  }
}

// Three numbers hold the position: row_ and head_ say where the device stands, col_ where the next
// text should begin. Moving down writes line ends at once, while a column move is just noted and
// moveHead carries it out later.
void Printer::devPos(int row, int col) {
  if (row < row_) row = row_;  // a printer head never goes back up
  if (row > row_) {
    std::string nl;
    for (int i = row_; i < row; ++i) nl += "\r\n";
    write(nl);
    row_ = row;
    head_ = 0;
  }
  col_ = col;  // blanks are written with the next text, never at a line's end
}

void Printer::carriageReturn() {
  // col_ is left alone, so the next text is padded to that column again and lands over the same
  // line.
  write("\r");
  head_ = 0;
}

// Brings the head to col_ before text is sent. Going left takes a return and fresh blanks: from
// head 12 to column 5 it writes the return and 5 blanks.
void Printer::moveHead() {
  if (head_ > col_) {
    write("\r");
    head_ = 0;
  }
  if (col_ > head_) write(std::string(static_cast<std::size_t>(col_ - head_), ' '));
  head_ = col_;
}

void Printer::devOut(std::string_view text, std::string_view picture, bool raw) {
  std::string s =
      picture.empty() ? std::string(text) : formatWithPicture(Value::chr(text), picture);
  // Leaves before moveHead, so an empty text writes no padding either.
  if (s.empty()) return;
  moveHead();
  // Here each byte counts as one column and control bytes pass untranslated. This also holds
  // outside a job, where no sequences are known.
  if (raw || !job_) {
    write(s);
    col_ += static_cast<int>(s.size());
    head_ = col_;
    return;
  }
  PrintJob& j = *job_;
  std::string out;
  int printable = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(s[i]);
    // The on state lives in the job, so an emphasis opened in one call stays open in the following
    // ones until its byte comes again.
    auto toggle = [&](Emphasis& e) {
      out += e.on ? e.offSeq : e.onSeq;
      e.on = !e.on;
    };
    if (ch == 15) {
      toggle(j.bold);
    } else if (ch == 14) {
      toggle(j.italic);
    } else if (ch == 17) {
      toggle(j.underline);
    } else if (ch == 21) {
      // A digit from 1 to 4 after the byte chooses the font and is swallowed. Without it the
      // sequence of the current font is sent again.
      if (i + 1 < s.size() && s[i + 1] >= '1' && s[i + 1] <= '4') {
        j.font = s[i + 1] - '0';
        ++i;
      }
      out += j.fontSeq[std::clamp(j.font, 1, 4) - 1];
    } else if (ch >= 128 && j.charTable.size() == 128) {
      // The table is used just when it has 128 entries, byte 128 taking entry 0. Whatever the
      // entry holds, it counts as one column.
      out += j.charTable[ch - 128];
      ++printable;
    } else {
      out += static_cast<char>(ch);
      ++printable;
    }
  }
  write(out);
  // Only printable characters move the column; counting the sequences would shift all later
  // columns on the line.
  col_ += printable;
  head_ = col_;
}

void Printer::devOutValue(const Value& v, std::string_view picture) {
  // The value is formatted here with its own type and passed on without a picture, so the picture
  // is not applied a second time.
  devOut(formatWithPicture(v, picture), {}, false);
}

int Printer::pageOffset(const PrintJob& job) {
  // Page 0, before the first page, counts as even. This agrees with open, which places the columns
  // from leftEven.
  return job.page % 2 == 0 ? job.leftEven : job.leftOdd;
}

std::string Printer::initText(const PrintJob& job) {
  // A routing prefix chooses the system printer (openOutput); the printer
  // itself gets only the sequence after it.
  return splitRouting(job.initSeq).rest + job.fontSeq[std::clamp(job.font, 1, 4) - 1] + job.lpiSeq +
         job.cpiSeq;
}

std::string Printer::listPath(const PrintJob& job) const {
  return ctx_.listDir + trimBlanks(job.code) + ".LST";
}

std::string Printer::deviceName(const PrintJob& job, std::string_view mode) {
  // The expanded name is kept for the whole job. A template may contain the time, and a second
  // expansion could give a final name that does not match the temporary one.
  if (!device_) {
    if (ctx_.printerPath.empty()) {
      device_ = "PRN";
    } else {
      // The user command FN_PRN may name the device itself; the template is
      // expanded only when it left the catalogue path as it was.
      std::optional<std::string> named;
      if (ctx_.deviceCommand) named = ctx_.deviceCommand(job, ctx_.printerPath);
      if (named && *named != ctx_.printerPath) {
        device_ = *named;
      } else {
        Clock c = ctx_.clock();
        TemplateParams p{job.code, c.date, c.hour, c.minute, c.second, ctx_.station, ctx_.appCode};
        device_ = expandDeviceTemplate(ctx_.printerPath, p);
      }
    }
  }
  // An empty mode or "<" gives the temporary name written during the job; other modes give the
  // name it gets at the end.
  if (mode.empty() || mode == "<") return temporaryDeviceName(*device_);
  return *device_;
}

bool Printer::printTest(const std::string& device, bool force) {
  std::string up;
  for (char ch : device) up += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  // Matches PRN as a whole but LPT1 as a beginning, so "LPT1:" passes too.
  bool lpt1 = up == "PRN" || up.rfind("LPT1", 0) == 0;
  // Without force, devices other than these two pass untested.
  if (!force && !lpt1) return true;
  if (!ctx_.testLpt1) return true;
  if (!ctx_.printerReady || ctx_.printerReady()) return true;
  // A forced test of a name outside the LPT family reports the trouble once and gives up, whatever
  // the answer.
  if (force && !lpt1 && up.rfind("LPT", 0) != 0) {
    if (ctx_.retryPrinter) ctx_.retryPrinter(" Imprimanta NEOPERATIONALA ! ");
    return false;
  }
  while (ctx_.retryPrinter && ctx_.retryPrinter(" Imprimanta NEOPERATIONALA ! ")) {
    // For a forced LPT device other than LPT1, the wish to retry is accepted without asking the
    // printer again.
    if (force && !lpt1) return true;
    if (ctx_.printerReady()) return true;
  }
  return false;
}

// ---- Emphasis -------------------------------------------------------------

void Printer::setEmphasis(std::string_view kind, bool on) {
  // An unknown section name is ignored, since sectionIndex returns -1 for it.
  int i = sectionIndex(kind);
  if (i >= 0) emph_[i] = on;
}

void Printer::resetEmphasis() {
  std::fill(std::begin(emph_), std::end(emph_), true);
}

// Splits a mark such as "titl_inc" at its last underscore and switches bold over if that section's
// emphasis is on. Both the opening and the closing mark are plain switches, so they must come in
// pairs, or bold stays reversed for the text that follows.
void Printer::sectionMark(PrintJob& job, std::string_view mark) {
  std::size_t us = mark.rfind('_');
  if (us == std::string_view::npos) return;
  int i = sectionIndex(mark.substr(0, us));
  if (i < 0 || !emph_[i]) return;
  std::string seq = job.bold.on ? job.bold.offSeq : job.bold.onSeq;
  job.bold.on = !job.bold.on;
  if (!seq.empty()) {
    // The head moves first, so the sequence stands right before the text and not before its
    // padding.
    moveHead();
    write(seq);
  }
  if (mark.substr(us + 1) == "sf") emph_[i] = true;
}

// ---- Begin / end ----------------------------------------------------------

bool Printer::openOutput(PrintJob& job, bool) {
  std::string error;
  // newPage comes here with the null sink still open when the page range begins, so the former
  // output is closed first.
  if (out_) out_->close();
  out_.reset();
  toNull_ = false;
  if (job.flags.find('D') != std::string::npos) {
    outPath_ = listPath(job);
    // The code passed the list codes' filter; a device's name ("CON",
    // "LPT1") is still no file of the list folder.
    if (!isSafeFileName(trimBlanks(job.code) + ".LST")) {
      if (ctx_.message)
        ctx_.message("Fisierul " + outPath_ + " nu poate fi creat: nume de fisier nepermis");
      return false;
    }
    // Must precede the opening: a list written over its own source would destroy what is being
    // listed.
    if (!job.source.empty() && sameFile(*ctx_.env, job.source, outPath_)) {
      if (ctx_.message)
        ctx_.message("Fisierul " + trimBlanks(job.code) +
                     ".LST este fisierul listat ! Listare abandonata");
      return false;
    }
    out_ = openFileSink(*ctx_.env, outPath_, false, &error);
    if (!out_) {
      if (ctx_.message) ctx_.message("Fisierul " + outPath_ + " nu poate fi creat: " + error);
      return false;
    }
    return true;
  }
  std::string dev = deviceName(job);
  Routing route = splitRouting(job.initSeq);
  // A routing prefix in the init sequence goes before the device's own printer name.
  if (route.routed || isSystemPrinterDevice(dev)) {
    std::string printer = route.routed ? route.printer : systemPrinterOf(dev);
    std::vector<std::string> argv =
        ctx_.printCommand ? ctx_.printCommand(printer, job.name) : printCommand(printer, job.name);
    out_ = openProgramSink(*ctx_.env, argv, &error);
    // An empty path tells end that there is no file to rename.
    outPath_.clear();
  } else {
    outPath_ = dev;
    // Kept for end, which renames the written file to this name once it is closed.
    finalPath_ = deviceName(job, ">");
    out_ = openFileSink(*ctx_.env, outPath_, true, &error);
  }
  if (!out_) {
    if (ctx_.message) ctx_.message("Imprimanta " + dev + " nu poate fi deschisa: " + error);
    return false;
  }
  return true;
}

bool Printer::begin(PrintJob& job) {
  if (ctx_.jobStarts) ctx_.jobStarts();
  bool ok = open(job);
  // A job that failed to open gets its closing call here, so each jobStarts is matched without a
  // call to end.
  if (!ok && ctx_.jobEnds) ctx_.jobEnds();
  return ok;
}

bool Printer::open(PrintJob& job) {
  device_.reset();
  resetEmphasis();
  // The pointer stays until end, so the job must live that long. devOut reads the sequences
  // through it, and each failing exit below clears it again.
  job_ = &job;
  // The code must be filtered before listPath builds a file name from it.
  job.code = filterListCode(job.code);
  job.currentColumn = 0;
  job.page = 0;
  job.level = 0;
  if (job.bottomMargin < 1) job.bottomMargin = 1;
  computeWidths(job);
  // Columns stand side by side from the even margin: margin 2 and widths 10 and 8 give positions 2
  // and 12. The widths must be computed before this.
  int pos = job.leftEven;
  for (Column& c : job.columns) {
    c.pos = pos;
    pos += c.width;
  }
  // Records that the positions are those of even pages, so that page 1 moves them to the odd
  // margin.
  shiftedFor_ = 2;
  Clock c = ctx_.clock();
  // If the day changes between the two readings, the later one is taken whole, and date and time
  // stay together.
  Clock again = ctx_.clock();
  if (again.date.day != c.date.day) c = again;
  job.date = c.date;
  job.time = hhmm(c);
  status_ = 0;
  row_ = col_ = head_ = 0;
  ejectLevel_ = 0;

  bool disc = job.flags.find('D') != std::string::npos;
  bool prn = job.flags.find('P') != std::string::npos;
  if (!disc && !prn) {
    job_ = nullptr;
    return false;
  }
  // When both flags are set the list file wins, and the printer is neither tested nor opened.
  if (prn && !disc) {
    std::string dev = deviceName(job);
    if (!printTest(dev, false)) {
      job_ = nullptr;
      return false;
    }
    // The spool directory: none for a device; Windows knows only PRN and
    // LPTn as devices (windows_rules.h), the other systems also "|" names.
    const std::string dir = h_CutSl(h_Path(dev));
    auto isDir = [this](const std::string& d) {
      FileInfo fi;
      return ctx_.env->stat(d, &fi).ok() && fi.isDir();
    };
    int major = 0, minor = 0;
    const bool exists = windowsVersion(ctx_.env->systemName(), &major, &minor)
                            ? winSpulDirExist(dev, isDir)
                            : isSystemPrinterDevice(dev) || dir.empty() || isDir(dir);
    if (!exists) {
      if (ctx_.message) ctx_.message("Cat.spooler inexistent: " + dir + " !");
      job_ = nullptr;
      return false;
    }
  }
  if (!openOutput(job, false)) {
    status_ = 0;
    job_ = nullptr;
    return false;
  }
  if (disc && ctx_.registerList) ctx_.registerList(job);
  // A range that begins later gets its init text from newPage, when the real output is opened
  // again.
  if (job.firstPage <= 1) {
    try {
      write(initText(job));
    } catch (const PrintAbandoned&) {
      out_->close();
      out_.reset();
      status_ = 0;
      job_ = nullptr;
      return false;
    }
    row_ = col_ = head_ = 0;
  }
  if (job.monitor) job.monitor(job);
  return true;
}

bool Printer::end(PrintJob& job, bool finalEject) {
  bool ok = true;
  bool disc = job.flags.find('D') != std::string::npos;
  job_ = nullptr;
  try {
    if (disc) {
      // A list file gets no closing eject.
      row_ = col_ = head_ = 0;
    } else if (status_ == 0 && out_ && finalEject) {
      PrintJob* keep = &job;
      job_ = keep;
      eject(job, true);
      job_ = nullptr;
    }
  } catch (const PrintAbandoned&) {
    job_ = nullptr;
  }
  // A failed close makes the result false, but the cleanup below still runs.
  if (out_ && !out_->close()) ok = false;
  out_.reset();
  status_ = 0;
  if (disc) {
    FileInfo st;
    if (ctx_.env->stat(outPath_, &st).ok()) {
      // The job takes its date and time from the finished file, replacing those set at the start,
      // before it is registered again.
      std::time_t mtime = static_cast<std::time_t>(st.mtimeNs / 1000000000);
      std::tm tm{};
      localtime_r(&mtime, &tm);
      job.date = Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
      Clock c;
      c.hour = tm.tm_hour;
      c.minute = tm.tm_min;
      job.time = hhmm(c);
    }
    if (ctx_.registerList) ctx_.registerList(job);
  } else if (!outPath_.empty() && !finalPath_.empty() && outPath_ != finalPath_) {
    (void)ctx_.env->remove(finalPath_);
    // The old file of that name is removed just before, so the rename finds the place free.
    if (!ctx_.env->rename(outPath_, finalPath_).ok()) {
      if (ctx_.message) ctx_.message("Fisierul nu poate fi redenumit: " + finalPath_);
      ok = false;
    }
  }
  job.currentColumn = 0;
  job.page = 0;
  // Clears the page range too, so a job used again prints from its first page unless the caller
  // sets a new range.
  job.firstPage = 0;
  job.lastPage = 0;
  job.level = 0;
  device_.reset();
  if (ctx_.jobEnds) ctx_.jobEnds();
  return ok;
}

// ---- Pages ----------------------------------------------------------------

void Printer::eject(PrintJob& job, bool endOfJob) {
  Feed f = job.feed.forPage(job.page);
  // On the last page a fill from a feed list is replaced by a form feed.
  if (endOfJob && job.feed.isList && f.kind == Feed::Fill) f.kind = Feed::FormFeed;
  switch (f.kind) {
    case Feed::Lines:
      write(std::string(static_cast<std::size_t>(std::max(f.lines, 0)), '\n'));
      break;
    case Feed::Fill: {
      std::string nl;
      // Counts from the current row: at row 60 of 66 it writes 6 line ends. With page length 0 it
      // writes none.
      for (int r = row_; r < job.pageLength; ++r) nl += "\r\n";
      write(nl);
      break;
    }
    case Feed::FormFeed:
      write("\f");
      break;
  }
  row_ = col_ = head_ = 0;
}

void Printer::shiftColumns(PrintJob& job) {
  int want = job.page % 2 == 0 ? 2 : 1;
  if (want == shiftedFor_) return;
  // Moves the columns by the difference of the margins: with odd 5 and even 2, going to an odd
  // page adds 3. Nothing happens while the parity stays the same.
  int delta = want == 2 ? job.leftEven - job.leftOdd : job.leftOdd - job.leftEven;
  for (Column& c : job.columns) c.pos += delta;
  shiftedFor_ = want;
}

void Printer::newLine(PrintJob& job) {
  devPos(row_ + 1, pageOffset(job));
}

// Starts a page and returns true, or returns false when the given number of lines still fits. With
// length 66, margin 3 and row 58, 66 - 3 - 1 - 58 leaves 4 lines. Zero lines force a new page.
// Esc, the end of the range and a failed reopening leave by PrintAbandoned, so callers need a
// catch around the whole printing.
bool Printer::newPage(PrintJob& job, int lines, bool titles, std::string_view headerFlags) {
  if (ctx_.escPressed && ctx_.escPressed()) {
    devPos(row_ + 2, pageOffset(job));
    devOut(kInterrupted);
    if (ctx_.message) ctx_.message(kInterrupted);
    throw PrintAbandoned{kInterrupted};
  }
  // job.page still holds the page before the one to come. Skipped pages are laid out in full on
  // the null sink, so breaks and numbers come out as in a complete printing.
  if (job.page < job.firstPage && !toNull_) {
    if (out_) out_->close();
    out_ = openNullSink();
    toNull_ = true;
  }
  if (job.monitor) job.monitor(job);
  // A page length of 0 (a job not set up by the dialog) is one endless page.
  if (lines > 0 && (job.pageLength <= 0 || job.pageLength - job.bottomMargin - 1 - row_ >= lines))
    return false;
  // Thrown before the counter moves: with lastPage 2 the job stops holding page 2, which is what
  // printMemo compares.
  if (job.lastPage > 0 && job.page + 1 > job.lastPage) throw PrintAbandoned{"last page"};
  // A sheet with nothing on it is not ejected, so the first page brings no blank one before it.
  if (row_ != 0 || head_ != 0) {
    devPos(row_ + 1, 0);
    eject(job);
  }
  ++job.page;
  // openOutput clears toNull_, so this happens once, on the first page of the range. The init text
  // belongs here because open left it out.
  if (toNull_ && job.page >= job.firstPage) {
    if (!openOutput(job, true)) throw PrintAbandoned{"reopen"};
    write(initText(job));
  }
  row_ = col_ = head_ = 0;
  // Must follow the increase of job.page, whose parity chooses the margin.
  shiftColumns(job);
  devPos(job.topMargin, pageOffset(job));
  int width = job.lineWidth;
  // Tells whether the current row is taken. The first line printed, of whatever kind, stands on
  // the top row, and each later one first moves down.
  bool printed = false;
  if (!headerFlags.empty()) {
    std::string info;
    if (headerFlags.find('C') != std::string_view::npos) info += trimBlanks(job.code) + " ";
    if (headerFlags.find('D') != std::string_view::npos)
      info += dtocFormat(job.date, ctx_.dateFormat) + " ";
    if (headerFlags.find('P') != std::string_view::npos)
      info += "Pag." + formatNumber(job.page, 3, 0);
    info = rtrimBlanks(info);
    std::string head = job.header.empty() ? std::string() : job.header.front();
    // The first header line is cut or padded to what the info leaves free, which puts the info
    // against the right edge.
    int room = std::max(width - static_cast<int>(info.size()), 0);
    if (static_cast<int>(head.size()) > room) head.resize(static_cast<std::size_t>(room));
    head += std::string(static_cast<std::size_t>(room) - head.size(), ' ');
    devOut(head + info);
    for (std::size_t i = 1; i < job.header.size(); ++i) {
      newLine(job);
      std::string h = job.header[i];
      if (static_cast<int>(h.size()) < width)
        h += std::string(static_cast<std::size_t>(width) - h.size(), ' ');
      devOut(rtrimBlanks(h));
    }
    printed = true;
  }
  if (titles) {
    for (const TextFn& t : job.titles) {
      std::string text;
      if (t) {
        std::optional<std::string> s = t();
        // A title without text still takes its row here and leaves it blank.
        if (s) text = *s;
      }
      if (printed) newLine(job);
      printed = true;
      sectionMark(job, "titl_inc");
      // Centred on the list's width; a title wider than the list is printed
      // whole from the left (the page goes on past the columns).
      const std::string whole = trimBlanks(text);
      devOut(rtrimBlanks(static_cast<int>(whole.size()) > width ? whole : centred(text, width)));
      sectionMark(job, "titl_sf");
    }
  }
  if (!job.columns.empty()) {
    bool single = !job.columns.front().captionIsList;
    // The first column decides for the whole table: its caption count sets the number of rows, and
    // a single caption is centred while list captions print as given.
    int n = single ? 1 : static_cast<int>(job.columns.front().caption.size());
    for (int i = 0; i < n; ++i) {
      if (printed) newLine(job);
      printed = true;
      sectionMark(job, "capt_inc");
      for (const Column& c : job.columns) {
        std::string cap = static_cast<std::size_t>(i) < c.caption.size()
                              ? c.caption[static_cast<std::size_t>(i)]
                              : "";
        std::string text = single ? centred(cap, c.width) : cap;
        text = rtrimBlanks(text);
        if (text.empty()) continue;
        devPos(row_, c.pos);
        devOut(text);
      }
      sectionMark(job, "capt_sf");
    }
  }
  return true;
}

// ---- Report ---------------------------------------------------------------

bool Printer::report(PrintJob& job, bool totalsOnly) {
  for (Group& g : job.groups) {
    g.totals.resize(job.columns.size());
    g.cells.assign(job.columns.size(), {});
    for (std::size_t c = 0; c < job.columns.size(); ++c) {
      // Cells stay empty for a column without a total, and later code reads an empty list as just
      // that.
      if (!g.totals[c]) continue;
      int lines = linesOf(job.columns[c]);
      TotalCell cell;
      cell.kind = *g.totals[c];
      cell.reset();
      g.cells[c].assign(static_cast<std::size_t>(lines), cell);
    }
  }
  resetEmphasis();
  job_ = &job;
  try {
    // Runs before the first page, so what it changes in the job already shows in the first titles.
    if (job.before) job.before(job);
    newPage(job, 0, true);
    if (!job.groups.empty()) {
      groupLevel(job, totalsOnly);
    } else {
      while (condition(job, 0)) {
        printRecord(job, totalsOnly);
        skipRecord(job);
      }
    }
    if (job.after) job.after(job);
  } catch (const PrintAbandoned&) {
    // Reaching the end of the page range also counts as abandoned here, and job.after is not
    // called.
    return false;
  }
  return true;
}

// Says whether the current record still belongs to the open groups. Level 0 tests just the end of
// the data; level 2 also compares the keys of groups 1 and 2 with the values groupLevel stored.
bool Printer::condition(PrintJob& job, int level) {
  if (job.whileFn) {
    if (!job.whileFn(job)) return false;
  } else if (job.atEnd && job.atEnd()) {
    return false;
  }
  for (int l = 0; l < level; ++l) {
    Group& g = job.groups[static_cast<std::size_t>(l)];
    if (!g.key) continue;
    if (!sameValue(g.key(), g.keyValue)) return false;
  }
  return true;
}

void Printer::skipRecord(PrintJob& job) {
  if (job.skip) {
    job.skip(job);
  } else if (job.nextRecord) {
    job.nextRecord();
  }
}

bool Printer::emphasisApplies(const PrintJob& job, int level) const {
  // The innermost group gets emphasis just when job.summary is set and false; outer groups get it
  // in every case.
  bool innermost = level == static_cast<int>(job.groups.size());
  return !(innermost && (!job.summary || *job.summary));
}

// Handles one group value at one level and calls itself for the levels inside it. The order
// matters: store the key, print the title, clear the totals, go through the records, print the
// footer. The last condition that fails leaves the next group's record current, ready for the
// caller's loop.
void Printer::groupLevel(PrintJob& job, bool totalsOnly) {
  int level = ++job.level;
  Group& g = job.groups[static_cast<std::size_t>(level - 1)];
  g.keyValue = g.key ? g.key() : Value::logical(true);
  // The eject asked for by a closed group waits until a group of the same or an outer level opens,
  // so no empty page follows the last group.
  if (ejectLevel_ != 0 && ejectLevel_ >= level) {
    newPage(job, 0, true);
    ejectLevel_ = 0;
  }
  bool hasTitle = groupTitle(job, level, true, totalsOnly);
  for (auto& cells : g.cells)
    for (TotalCell& c : cells) c.reset();
  bool innermost = level == static_cast<int>(job.groups.size());
  if (innermost) {
    // The blank lines are dropped when they would fall at a page break, since newPage then returns
    // true.
    if (hasTitle && !totalsOnly && g.blankLines > 0 && !newPage(job, g.blankLines, false))
      devPos(row_ + g.blankLines, pageOffset(job));
    while (condition(job, level)) {
      printRecord(job, totalsOnly);
      skipRecord(job);
    }
  } else {
    while (condition(job, level)) groupLevel(job, totalsOnly);
  }
  groupFooter(job, level, totalsOnly);
  if (g.eject) ejectLevel_ = level;
  --job.level;
}

bool Printer::groupTitle(PrintJob& job, int level, bool first, bool totalsOnly) {
  Group& g = job.groups[static_cast<std::size_t>(level - 1)];
  bool any = false;
  for (const GroupTitleFn& t : g.titles) any = any || static_cast<bool>(t);
  if (!any) return false;
  (void)totalsOnly;
  // Asks for room for the first record too: 2 titles, 1 blank line and 1 record line need 4 rows,
  // so a title does not end a page alone.
  int need = g.titlesIsList ? static_cast<int>(g.titles.size()) + g.blankLines + job.linesPerRecord
                            : 2 + job.linesPerRecord;
  // On a fresh page the outer titles are repeated first, from the outermost inwards, with first
  // set to false.
  if (newPage(job, need, false) && level > 1) groupTitle(job, level - 1, false, totalsOnly);
  bool emph = emphasisApplies(job, level);
  for (const GroupTitleFn& t : g.titles) {
    if (!t) continue;
    std::optional<std::string> s = t(first, g.keyValue);
    if (!s) continue;
    newLine(job);
    if (emph) sectionMark(job, "grtitl_inc");
    devOut(*s);
    if (emph) sectionMark(job, "grtitl_sf");
  }
  // True means the group has title functions, even if each of them returned no text.
  return true;
}

void Printer::groupFooter(PrintJob& job, int level, bool totalsOnly) {
  Group& g = job.groups[static_cast<std::size_t>(level - 1)];
  if (g.footers.empty()) return;
  int n = static_cast<int>(g.footers.size());
  // A footer moved to a new page brings its group's titles with it.
  if (newPage(job, n + g.blankLines, false)) groupTitle(job, level, false, totalsOnly);
  bool emph = emphasisApplies(job, level);
  for (int line = 0; line < n; ++line) {
    newLine(job);
    const FooterFn& f = g.footers[static_cast<std::size_t>(line)];
    if (f) {
      std::optional<std::string> s = f(g.keyValue);
      // A label without a value ends the whole footer, including the totals of this line and the
      // lines after it.
      if (!s) break;
      if (emph) sectionMark(job, "sfgr_inc");
      devOut(*s);
      if (emph) sectionMark(job, "sfgr_sf");
    }
    bool firstCell = true;
    for (std::size_t c = 0; c < job.columns.size(); ++c) {
      if (c >= g.cells.size()) break;
      const std::vector<TotalCell>& cells = g.cells[c];
      if (static_cast<std::size_t>(line) >= cells.size()) continue;
      Column& col = job.columns[c];
      // A frame's bar under the label gives way to it and moves nothing.
      if (col.everyLine && col_ > col.pos) continue;
      // When the label reaches over the first column that has a total, that total is left out; a
      // later total that is covered goes to a new row.
      if (col_ > col.pos) {
        if (firstCell) {
          firstCell = false;
          continue;
        }
        newLine(job);
      }
      firstCell = false;
      const std::optional<std::string>& pic = pictureFor(col, line);
      std::string text =
          formatWithPicture(cells[static_cast<std::size_t>(line)].result(), pic.value_or(""));
      // Tested before the marks, so a blank total sends no emphasis sequences.
      if (trimBlanks(text).empty()) continue;
      devPos(row_, col.pos);
      if (emph) sectionMark(job, "grval_inc");
      devOut(text);
      if (emph) sectionMark(job, "grval_sf");
    }
  }
}

void Printer::printRecord(PrintJob& job, bool totalsOnly) {
  int height = job.linesPerRecord;
  int wrapped = 0;
  bool more = false;
  // Runs for the fixed height and then on while some column still has wrapped text: height 1 and a
  // text of 4 pieces give 4 lines.
  for (int line = 0; line < height || more; ++line) {
    more = false;
    for (std::size_t ci = 0; ci < job.columns.size(); ++ci) {
      Column& c = job.columns[ci];
      job.currentColumn = static_cast<int>(ci) + 1;
      if (line > 0 && c.everyLine) continue;  // the bar of the first line stays
      const std::optional<std::string>& pic = pictureFor(c, line);
      std::string picture = pic.value_or("");
      Value v;
      bool evaluated = false;
      if (!c.valuesIsList) {
        if (line == 0) {
          v = c.values.empty() || !c.values.front() ? Value() : c.values.front()();
          evaluated = true;
          if (c.separators && v.isText()) {
            std::string text = v.str();
            // strLine takes a piece off the string it is given, so the pieces are counted on a
            // copy.
            std::string probe = text;
            int pieces = 0;
            while (!probe.empty() && pieces < 100) {
              strLine(probe, c.width, *c.separators);
              ++pieces;
            }
            wrapped = std::max(wrapped, pieces);
            std::string first = strLine(text, c.width, *c.separators);
            // What remains after the first piece is kept in the column and used up by the later
            // passes of the loop.
            c.rest = text;
            // The whole value counts toward the totals; the first piece prints.
            for (Group& g : job.groups)
              if (ci < g.cells.size() && !g.cells[ci].empty())
                g.cells[ci][0].add(v, pictureDecimals(picture));
            c.formatted = formatWithPicture(Value::chr(first), picture);
            evaluated = false;
            v = Value();
            continue;
          }
        } else if (!c.rest.empty()) {
          c.formatted =
              formatWithPicture(Value::chr(strLine(c.rest, c.width, *c.separators)), picture);
          continue;
        } else {
          // Without this the previous line's text would be printed again.
          c.formatted.clear();
          continue;
        }
      } else if (static_cast<std::size_t>(line) < c.values.size() &&
                 c.values[static_cast<std::size_t>(line)]) {
        v = c.values[static_cast<std::size_t>(line)]();
        evaluated = true;
      } else {
        c.formatted.clear();
        continue;
      }
      if (evaluated) {
        for (Group& g : job.groups) {
          if (ci >= g.cells.size() || g.cells[ci].empty()) continue;
          // A line beyond the last cell adds to that last cell.
          std::size_t k = std::min(static_cast<std::size_t>(line), g.cells[ci].size() - 1);
          g.cells[ci][k].add(v, pictureDecimals(picture));
        }
      }
      c.formatted = formatWithPicture(v, picture);
    }
    for (const Column& c : job.columns)
      if (!c.rest.empty()) more = true;
    // The values have been evaluated and added by now; just the printing is left out.
    if (totalsOnly) continue;
    Group* inner = job.groups.empty() ? nullptr : &job.groups.back();
    // The first line asks for room for the whole record, but for wrapped text at most 10 rows: 4
    // pieces ask for 4, 25 pieces for 10. Each later line asks for one.
    int need = line == 0 ? std::max(height, std::min(wrapped, 10)) : 1;
    if (newPage(job, need, false)) {
      if (inner && groupTitle(job, static_cast<int>(job.groups.size()), false, totalsOnly) &&
          inner->blankLines > 0)
        devPos(row_ + inner->blankLines, pageOffset(job));
      // The record goes on from the previous page.
      std::optional<std::string> head;
      // The continuation text appears just when the break falls inside a record, not before its
      // first line.
      if (line > 0 && job.continued) head = job.continued();
      if (head && !job.columns.empty()) {
        newLine(job);
        devPos(row_, job.columns.front().pos);
        devOut(*head);
      }
    }
    newLine(job);
    for (const Column& c : job.columns) {
      // The trimmed copy serves to skip blank cells; the text goes out with its own blanks.
      std::string text = rtrimBlanks(c.formatted);
      if (text.empty()) continue;
      devPos(row_, c.pos);
      devOut(c.formatted);
    }
  }
  job.currentColumn = 0;
}

}  // namespace qv::output
