// Output devices of the print engine: see devices.h.
//
// Layer: output.
#include "output/devices.h"

#include "core/status_text.h"
#include "platform/value/text.h"

namespace qv::output {

namespace {

// Output gathered in a buffer and written in large pieces: a report writes
// a few bytes at a time. A failed write shows at the latest at close().
class FileSink final : public Sink {
 public:
  static constexpr std::size_t kBuffer = 64 * 1024;
  // `end` is the offset of the first write: 0 for a new file, the existing size when appending.
  FileSink(std::unique_ptr<File> f, std::uint64_t end) : f_(std::move(f)), end_(end) {}
  ~FileSink() override { close(); }
  bool write(std::string_view bytes) override {
    if (!f_) return false;
    buf_.append(bytes);
    // Until the buffer reaches its limit, true only means that the bytes were taken in, not that
    // they reached the file.
    return buf_.size() < kBuffer || flush();
  }
  bool close() override {
    // A repeated close returns the remembered result, so the destructor may follow an explicit
    // close. Callers who need to know whether the last piece was written must call close
    // themselves, as the destructor drops the answer.
    if (!f_) return ok_;
    flush();
    f_.reset();
    return ok_;
  }

 private:
  bool flush() {
    // Once a write has failed, ok_ stays false and later bytes are discarded, so nothing is
    // written beyond the failed piece. The buffer is emptied either way and cannot keep growing.
    if (ok_ && !buf_.empty()) {
      ok_ = f_->writeAt(end_, buf_.data(), buf_.size()).ok();
      end_ += buf_.size();
    }
    buf_.clear();
    return ok_;
  }

  std::unique_ptr<File> f_;
  std::uint64_t end_;
  std::string buf_;
  bool ok_ = true;
};

class NullSink final : public Sink {
 public:
  bool write(std::string_view) override { return true; }
  bool close() override { return true; }
};

class ProgramSink final : public Sink {
 public:
  explicit ProgramSink(std::unique_ptr<Process> p) : p_(std::move(p)) {}
  ~ProgramSink() override { close(); }
  bool write(std::string_view bytes) override { return p_ && p_->write(bytes).ok(); }
  bool close() override {
    if (!p_) return ok_;
    ProcessEnd end;
    // Success needs both the wait and the program's own end to be good; a program that took all
    // its input but ended with an error counts as a failed print.
    ok_ = p_->wait(&end).ok() && end.success();
    p_.reset();
    return ok_;
  }

 private:
  std::unique_ptr<Process> p_;
  bool ok_ = true;
};

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  // The search goes on after the inserted text, so a replacement that contains the pattern is not
  // replaced again and the loop ends.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

std::string two(int n) {
  std::string s = std::to_string(n % 100);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

std::unique_ptr<Sink> openFileSink(Env& env, const std::string& path, bool append,
                                   std::string* error) {
  std::unique_ptr<File> f;
  OpenOptions o;
  o.write = o.create = true;
  o.truncate = !append;
  Status st = env.open(path, o, &f);
  std::uint64_t end = 0;
  if (st.ok() && append) st = f->size(&end);
  if (!st.ok()) {
    if (error) *error = statusText(st);
    return nullptr;
  }
  return std::make_unique<FileSink>(std::move(f), end);
}

std::unique_ptr<Sink> openNullSink() {
  return std::make_unique<NullSink>();
}

// An empty printer leaves out -d, so lp picks its default destination; -s keeps lp from printing
// its request message.
std::vector<std::string> printCommand(const std::string& printer, const std::string& title) {
  std::vector<std::string> argv{"lp", "-s"};
  if (!printer.empty()) {
    argv.push_back("-d");
    argv.push_back(printer);
  }
  if (!title.empty()) {
    argv.push_back("-t");
    argv.push_back(title);
  }
  return argv;
}

std::unique_ptr<Sink> openProgramSink(Env& env, const std::vector<std::string>& argv,
                                      std::string* error) {
  if (argv.empty()) {
    if (error) *error = "Program de imprimare nedefinit !";
    return nullptr;
  }
  StartOptions o;
  o.in = Stream::Pipe;
  std::unique_ptr<Process> p;
  Status st = env.start(argv, o, &p);
  if (!st.ok()) {
    if (error) *error = statusText(st);
    return nullptr;
  }
  return std::make_unique<ProgramSink>(std::move(p));
}

bool isSystemPrinterDevice(std::string_view device) {
  if (!device.empty() && device.front() == '|') return true;
  std::string up;
  for (char ch : device) up += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  // PRN must match whole, while LPT is a prefix, so "lpt1" counts in either case of letters.
  return up == "PRN" || up.rfind("LPT", 0) == 0;
}

// "| laser " gives "laser"; a device without the leading bar, or with only blanks after it, gives
// an empty name.
std::string systemPrinterOf(std::string_view device) {
  if (device.empty() || device.front() != '|') return {};
  std::string_view n = device.substr(1);
  std::size_t b = n.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  std::size_t e = n.find_last_not_of(' ');
  return std::string(n.substr(b, e - b + 1));
}

// Splits a leading routing mark off the print data. ESC "WIN" ESC "pLaser" NUL "text" gives
// printer "Laser" and rest "text"; data without a known mark comes back whole in rest, with routed
// left as it was.
Routing splitRouting(std::string_view b) {
  Routing r;
  r.rest = std::string(b);
  if (b.size() < 4 || b[0] != 0x1B) return r;
  std::string_view word = b.substr(1, 3);
  if (word != "DOS" && word != "WIN" && word != "WIS") return r;
  r.routed = true;
  std::size_t i = 4;
  // Both the "p" and the "d" sequence are removed from the data, but only the text of "p" is kept,
  // as the printer name.
  if (i + 1 < b.size() && b[i] == 0x1B && (b[i + 1] == 'p' || b[i + 1] == 'd')) {
    bool named = b[i + 1] == 'p';
    std::size_t j = i + 2;
    while (j < b.size() && static_cast<unsigned char>(b[j]) >= 0x20) ++j;
    if (named) {
      std::string_view n = b.substr(i + 2, j - i - 2);
      std::size_t e = n.find_last_not_of(' ');
      r.printer = e == std::string_view::npos ? std::string() : std::string(n.substr(0, e + 1));
    }
    // The text ends at the first control byte. Only a NUL is swallowed as terminator; another one,
    // such as an ESC, already belongs to the data and stays in rest.
    if (j < b.size() && b[j] == 0) ++j;
    i = j;
  }
  r.rest = std::string(b.substr(i));
  return r;
}

// Only the part after the last slash is expanded, so directory names may contain the pattern
// letters.
std::string expandDeviceTemplate(const std::string& path, const TemplateParams& p) {
  std::size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string orig = name;
  std::size_t last = name.rfind('c');
  if (last != std::string::npos) {
    std::size_t first = last;
    while (first > 0 && name[first - 1] == 'c') --first;
    std::size_t run = last - first + 1;
    std::string code = p.code;
    code = trimBlanks(code);
    // A long code keeps its right end: "12345" over "cccc" gives "2345". A shorter one is not
    // padded, so the name shrinks.
    if (code.size() > run) code = code.substr(code.size() - run);
    name.replace(first, run, code);
  }
  int y = 0, m = 0, d = 0;
  // Without a date the parts stay 0, and "aaaa" becomes "0" while "aa", "ll" and "zz" become "00".
  if (p.date.day != 0) p.date.toYmd(y, m, d);
  // Longer patterns must go first, or "tt" would use up the longer runs. At 14:05:09, "tttttt"
  // gives 140509, "tttt" gives 0509 and "tt" gives 09; "aaaa" precedes "aa" for the same reason.
  replaceAll(name, "tttttt", two(p.hour) + two(p.minute) + two(p.second));
  replaceAll(name, "tttt", two(p.minute) + two(p.second));
  replaceAll(name, "tt", two(p.second));
  replaceAll(name, "aaaa", std::to_string(y));
  replaceAll(name, "aa", two(y));
  replaceAll(name, "ll", two(m));
  replaceAll(name, "zz", two(d));
  replaceAll(name, "ss", p.station);
  replaceAll(name, "x", p.appCode);
  if (name == orig) return path;
  return dir + name;
}

std::string printerRowPath(const std::string& dir, const std::string& file) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  // Without a directory, or when the file already starts with it, the file is returned as it is,
  // so the directory is not put in front twice.
  if (d.empty() || (!dir.empty() && file.rfind(dir, 0) == 0 && file.size() > dir.size()))
    return file;
  // This has to come before the device test below, which is also true for "|" names and could
  // replace the named printer with the directory's file.
  if (!file.empty() && file.front() == '|') return file;
  if (file.empty() || isSystemPrinterDevice(file)) {
    // The directory names a file (the template) when its last part has an
    // extension; a bare directory leaves the device as it is.
    std::size_t slash = d.find_last_of('/');
    // The dot is looked for from the last slash on, so one in a parent directory does not count.
    // For "LPT1", "/spool/out.lst" wins over the device, while "/spool" leaves "LPT1".
    bool names = d.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos;
    return names || file.empty() ? d : file;
  }
  return d + "/" + file;
}

std::string temporaryDeviceName(const std::string& name) {
  std::size_t dot = name.find_last_of('.');
  std::size_t slash = name.find_last_of('/');
  // A dot before the last slash belongs to a directory, so the name has no extension and stays
  // unchanged.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  std::string ext = name.substr(dot + 1);
  for (char& ch : ext) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  // Only the extension LST, in any case of letters, is exchanged: "/tmp/raport.lst" becomes
  // "/tmp/raport.~~~".
  if (ext != "LST") return name;
  return name.substr(0, dot) + ".~~~";
}

}  // namespace qv::output
