// Stored lists: see storedlists.h.
//
// Layer: output.
#include "output/storedlists.h"

#include <algorithm>

#include "platform/os/textfile.h"

#include "core/columns/columns.h"
#include "platform/value/text.h"

namespace qv::output {

namespace {

// Writes a field by name. A field the table lacks counts as success, so registerList saves what
// the catalogue can hold.
Status put(table::Table& t, const char* field, const Value& v) {
  int pos = t.fieldPos(field);
  if (pos == 0) return Status();  // an older catalogue without the field
  return t.put(pos, v);
}

}  // namespace

ListEntry listEntryOf(const PrintJob& job, std::string_view appCode) {
  ListEntry e;
  e.appCode = std::string(appCode);
  e.code = trimBlanks(job.code);
  e.name = job.name;
  e.date = job.date;
  e.time = job.time;
  e.width = job.lineWidth + std::max(job.leftOdd + job.rightOdd, job.leftEven + job.rightEven);
  e.pageLength = job.pageLength;
  e.pages = job.page;
  e.printer = job.printerType;
  e.paper = job.paperType;
  // Measured without the routing prefix. The readers below skip or resend this many bytes at the
  // start of the stored file.
  e.seqLength = static_cast<int>(Printer::initText(job).size());
  return e;
}

// Updates the record of the list's code or appends one. The code field is the only one that must
// exist, since without it no record can be recognised.
Status registerList(table::Table& lst, const ListEntry& e) {
  int codePos = lst.fieldPos(col::LISTCODE);
  if (codePos == 0) return Status(StatusCode::Invalid, col::LISTCODE);
  // The live record of the code (a deleted one is never reused).
  auto find = [&](std::uint32_t* found) {
    *found = 0;
    QV_TRY(lst.goTop());
    while (!lst.eof()) {
      // Only the field is trimmed here, so e.code has to come without outer blanks, as listEntryOf
      // gives it.
      if (!lst.deleted() && trimBlanks(lst.get(codePos).str()) == e.code) {
        *found = lst.recNo();
        break;
      }
      QV_TRY(lst.skip(1));
    }
    return Status();
  };
  std::uint32_t found = 0;
  QV_TRY(find(&found));
  bool fileLock = false;
  if (!found) {
    // Another workstation may add the code meanwhile: under the file lock
    // (when it can be had at once) the code is looked for again.
    fileLock = lst.lockFile().ok();
    if (fileLock) {
      // If the code has appeared meanwhile, `found` is now set and the record is updated instead
      // of a second one being added.
      Status again = find(&found);
      if (!again.ok()) {
        (void)lst.unlockAll();
        return again;
      }
    }
  }
  int counter = 0;
  Status got;
  if (found) {
    // Under the file lock a record lock is not needed. The record is locked before its counter is
    // read, so that two stations cannot both add 1 to the same value.
    got = fileLock ? Status() : lst.lockRecord(found);
    if (got.ok()) got = lst.goTo(found);
    int updPos = lst.fieldPos(col::NB_UPD);
    if (got.ok() && updPos) counter = static_cast<int>(lst.get(updPos).num()) + 1;
  } else {
    got = lst.append();
  }
  if (!got.ok()) {
    if (fileLock) (void)lst.unlockAll();
    return got;
  }
  Status s;
  auto set = [&](const char* f, const Value& v) {
    // After a first failure the remaining fields are skipped and that failure is kept.
    if (s.ok()) s = put(lst, f, v);
  };
  set(col::APPL_CODE, Value::chr(e.appCode));
  set(col::LISTCODE, Value::chr(e.code));
  set(col::LISTNAME, Value::chr(e.name));
  set(col::LDATE, Value::date(e.date));
  set(col::LTIME, Value::chr(e.time));
  set(col::PG_WIDTH, Value::num(e.width));
  set(col::PG_LEN, Value::num(e.pageLength));
  set(col::PG_NB, Value::num(e.pages));
  set(col::LPRT, Value::chr(e.printer));
  set(col::LPAP, Value::chr(e.paper));
  set(col::LSEQ, Value::num(e.seqLength));
  set(col::NB_UPD, Value::num(counter));
  if (s.ok()) s = lst.commit(false);
  // The lock is released even when writing failed, and a write error is reported ahead of an
  // unlocking one.
  Status unlock = fileLock ? lst.unlockAll() : lst.unlockRecord(lst.recNo());
  if (!s.ok()) return s;
  return unlock;
}

// Cuts a list into lines, each with the exact bytes that ended it, so joining text and end gives
// the input back. "AB\r\nCD\f" gives AB with "\r\n" and CD with "\f".
std::vector<ListLine> splitListLines(std::string_view b) {
  std::vector<ListLine> out;
  std::size_t i = 0, start = 0;
  while (i < b.size()) {
    char ch = b[i];
    if (ch != '\r' && ch != '\n' && ch != '\f') {
      ++i;
      continue;
    }
    ListLine l;
    l.text = std::string(b.substr(start, i - start));
    // Either order of the pair counts as one line end, but two equal characters are two ends, the
    // second closing an empty line.
    if ((ch == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ||
        (ch == '\n' && i + 1 < b.size() && b[i + 1] == '\r')) {
      l.end = std::string(b.substr(i, 2));
      i += 2;
    } else {
      l.end = std::string(1, ch);
      ++i;
    }
    out.push_back(std::move(l));
    start = i;
  }
  // Text after the last line end becomes a line with an empty end; input that finishes on a line
  // end adds nothing here.
  if (start < b.size()) out.push_back({std::string(b.substr(start)), ""});
  return out;
}

std::string screenListText(std::string_view bytes, int seqLength) {
  // A negative length counts as 0 and one beyond the file as the whole file, so the start is
  // always within the bytes.
  std::size_t i = std::min(bytes.size(), static_cast<std::size_t>(std::max(seqLength, 0)));
  std::string out;
  out.reserve(bytes.size() - i);
  auto in = [](unsigned char c, int lo, int hi) { return c >= lo && c <= hi; };
  while (i < bytes.size()) {
    // Without the unsigned type, letters above 7F could be negative and be dropped below as
    // control characters.
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1B) {
      ++i;
      if (i < bytes.size() && in(static_cast<unsigned char>(bytes[i]), 0x21, 0x2F)) {
        // Parameterised: ESC, parameter and group characters, then values
        // and parameters up to the terminating upper-case character.
        i += 2;
        while (i < bytes.size() && !in(static_cast<unsigned char>(bytes[i]), 0x40, 0x5E)) ++i;
      }
      ++i;  // the command (or terminating) character
      continue;
    }
    if (c < 0x20 && c != '\r' && c != '\n' && c != '\f' && c != '\t') {
      ++i;
      continue;
    }
    out += static_cast<char>(c);
    ++i;
  }
  return out;
}

// Sends pages first to last of a stored list to the printer. It returns false only if the file
// cannot be read or the job cannot begin; a printing broken off by the user still returns true.
bool printStoredList(Printer& printer, const ListEntry& e, const std::string& path, int first,
                     int last, std::string* error) {
  std::string bytes;
  if (!readWholeFile(*printer.context().env, path, &bytes).ok()) {
    if (error) *error = "Fisierul " + path + " nu exista";
    return false;
  }
  std::size_t seq = std::min(bytes.size(), static_cast<std::size_t>(std::max(e.seqLength, 0)));
  PrintJob job;
  job.flags = "P";
  job.code = e.code;
  job.name = e.name;
  job.pageLength = e.pageLength;
  job.leftOdd = job.leftEven = 0;
  job.initSeq = bytes.substr(0, seq);
  std::vector<ListLine> lines = splitListLines(std::string_view(bytes).substr(seq));
  std::size_t at = 0;
  int page = 1;
  first = std::max(first, 1);
  // Pages are counted by form feeds: for first = 3 two of them are passed. If the list has fewer
  // pages, nothing is left to print, but the job is still begun and ended.
  while (at < lines.size() && page < first) {
    if (lines[at].end == "\f") ++page;
    ++at;
  }
  if (!printer.begin(job)) {
    if (error) *error = "";
    return false;
  }
  // A list with an application code has its form feeds replaced by the job's own page ends;
  // without one, the stored line ends are sent unchanged.
  bool app = !trimBlanks(e.appCode).empty();
  bool pageOpen = false;
  try {
    // A last page of 0 or less means up to the end of the list.
    for (; at < lines.size() && (last <= 0 || page <= last); ++at) {
      if (printer.context().escPressed && printer.context().escPressed()) {
        printer.devOut("\r\n" + std::string(kInterrupted), {}, true);
        if (printer.context().message) printer.context().message(kInterrupted);
        break;
      }
      const ListLine& l = lines[at];
      printer.devOut(l.text, {}, true);
      pageOpen = true;
      if (!app) {
        printer.devOut(l.end, {}, true);
        if (l.end == "\f") {
          ++page;
          pageOpen = false;
        }
        continue;
      }
      if (l.end == "\r\n" || l.end == "\n\r") {
        printer.devOut("\r\n", {}, true);
      } else if (l.end == "\r") {
        printer.devOut("\r", {}, true);
      } else if (l.end == "\n") {
        printer.devOut("\n", {}, true);
      } else if (l.end == "\f") {
        ++page;
        pageOpen = false;
        if (last > 0 && page > last) break;  // no page end after the last page
        printer.eject(job);
      }
    }
  } catch (const PrintAbandoned&) {
  }
  // Also reached after Esc and PrintAbandoned, so the begun job is closed. The flag is true only
  // for an application's list whose last page has had output and no page end yet.
  printer.end(job, app && pageOpen);
  return true;
}

}  // namespace qv::output
