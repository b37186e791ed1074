// The workstation's system printers and the spool command: see sysprinters.h.
//
// Layer: output.
#include "output/sysprinters.h"

#include <cstring>

#include "core/files.h"
#include "platform/value/text.h"

namespace qv::output {

namespace {

// The environment with LC_ALL=C, so `lpstat` answers in the words parsed.
std::vector<std::string> plainLocaleEnv(Env& env) {
  std::vector<std::string> out;
  // The "=" is part of each compared prefix, so variables such as LC_MESSAGES pass through; the
  // LC_ALL added below overrides them.
  for (const std::string& e : env.variables())
    if (e.compare(0, 7, "LC_ALL=") != 0 && e.compare(0, 5, "LANG=") != 0) out.push_back(e);
  out.emplace_back("LC_ALL=C");
  return out;
}

// True only if the wait itself worked and the program ended with success.
bool waitFor(Process& p) {
  ProcessEnd end;
  return p.wait(&end).ok() && end.success();
}

}  // namespace

// Without the marker `def` stays empty; as empty lines are skipped below, no printer can equal it
// and none becomes the default.
std::vector<SystemPrinter> parseLpstat(std::string_view destinations,
                                       std::string_view defaultLine) {
  std::string def;
  constexpr std::string_view kMark = "system default destination:";
  std::size_t m = defaultLine.find(kMark);
  if (m != std::string_view::npos) {
    std::string_view rest = defaultLine.substr(m + kMark.size());
    // With no line end, find gives npos and substr takes the whole rest.
    def = trimBlanks(rest.substr(0, rest.find('\n')), kWhite);
  }
  std::vector<SystemPrinter> out;
  std::size_t pos = 0;
  while (pos < destinations.size()) {
    std::size_t nl = destinations.find('\n', pos);
    // A last line without a line end still counts; `pos` then lands past the end and stops the
    // loop.
    if (nl == std::string_view::npos) nl = destinations.size();
    std::string line = trimBlanks(destinations.substr(pos, nl - pos), kWhite);
    pos = nl + 1;
    // A destination name has no blanks; anything else is a remark.
    if (line.empty() || line.find_first_of(" \t") != std::string::npos) continue;
    out.push_back({line, line == def});
  }
  return out;
}

bool runCapture(Env& env, const std::vector<std::string>& argv, std::string* out,
                std::size_t limit) {
  if (argv.empty()) return false;
  std::vector<std::string> environment = plainLocaleEnv(env);
  StartOptions o;
  o.in = Stream::Null;
  o.out = Stream::Pipe;
  o.err = Stream::Null;
  o.environment = &environment;
  std::unique_ptr<Process> p;
  if (!env.start(argv, o, &p).ok()) return false;
  char buf[4096];
  std::size_t n = 0;
  // Reading goes on to the end even once `limit` bytes are kept or `out` is null: a child facing a
  // full pipe would block, and the wait below would not return.
  while (p->read(buf, sizeof buf, &n).ok() && n > 0) {
    if (out && out->size() < limit) out->append(buf, std::min(n, limit - out->size()));
  }
  return waitFor(*p);
}

std::vector<SystemPrinter> systemPrinters(Env& env, const std::string& listFile,
                                          const std::string& lpstat) {
  std::vector<SystemPrinter> out;
  if (!listFile.empty()) {
    std::vector<qv::Printer> file = qv::readPrinterList(env, listFile);
    for (const qv::Printer& p : file)
      if (!trimBlanks(p.name, kWhite).empty())
        out.push_back({trimBlanks(p.name, kWhite), p.isDefault});
    if (!out.empty()) return out;
  }
  std::string names, def;
  // The exit status decides here: names printed before a failure are dropped.
  if (!runCapture(env, {lpstat, "-e"}, &names)) return {};
  // The result is ignored on purpose: the printers are still listed when the default cannot be
  // asked for.
  runCapture(env, {lpstat, "-d"}, &def);
  return parseLpstat(names, def);
}

std::vector<std::string> spoolCommand(const std::string& file) {
  return {"lp", "--", file};
}

bool runSpool(Env& env, const std::vector<std::string>& argv, const std::string& outFile) {
  if (argv.empty()) return false;
  StartOptions o;
  o.in = Stream::Null;
  o.out = Stream::File;
  o.outFile = outFile;
  o.err = Stream::File;
  std::unique_ptr<Process> p;
  // The order matters: `p` holds a process to wait for only after a successful start.
  bool ok = env.start(argv, o, &p).ok() && waitFor(*p);
  (void)env.remove(outFile);
  return ok;
}

bool printerTestFromEnv(const char* value) {
  if (!value) return true;
  std::string v = trimBlanks(value, kWhite);
  // Only ASCII letters are raised, by 32: " off " is trimmed to "off", becomes "OFF" and gives
  // false, while an empty value gives true.
  for (char& c : v) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return v != "OFF";
}

}  // namespace qv::output
