// The declaration reader (see declarations.h).
#include "programs/operations/declarations.h"

#include "platform/value/text.h"

namespace qv::operations {
namespace {

// Turns declaration text into statements and evaluates them in order in the caller's runtime, and
// cuts a named section out of a command text. Both paths start from the same split into lines of
// at most 254 characters, so a wrapped piece counts as a line of its own.
std::vector<std::string> physicalLines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The body runs at least once so that empty lines survive, since they end statements; 600
    // characters give pieces of 254, 254 and 92.
    do {  // lines wider than 254 wrap
      out.push_back(line.substr(0, 254));
      line = line.size() > 254 ? line.substr(254) : std::string();
    } while (!line.empty());
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

}  // namespace

std::vector<std::string> declarationStatements(const std::string& section) {
  std::vector<std::string> out;
  std::string current;
  bool open = false;
  auto finish = [&] {
    if (open && !trimBlanks(current, " \t\r").empty()) out.push_back(current);
    current.clear();
    open = false;
  };
  for (const std::string& raw : physicalLines(section)) {
    std::string line = trimBlanks(raw, " \t\r");
    if (line.empty()) {
      finish();
      continue;
    }
    // Skipped before the ";" test, so a comment inside a continued statement neither ends nor
    // extends it: "A = 1 +;", "// x", "2" gives "A = 1 +2".
    if (line.rfind("//", 0) == 0) continue;
    if (line.back() == ';') {
      current += line.substr(0, line.size() - 1);
      open = true;
      continue;
    }
    current += line;
    open = true;
    finish();
  }
  // Emits a last statement whose final line ended with ";".
  finish();
  return out;
}

int runDeclarations(Runtime& rt, const std::string& section) {
  int n = 0;
  for (const std::string& s : declarationStatements(section)) {
    // The type is taken just before evaluation, when earlier statements have already run.
    if (rt.typeOf(s) == "UE") continue;
    auto out = rt.protect([&] { return rt.eval(s); });
    if (out.ok) ++n;
  }
  return n;
}

std::string commandSection(const std::string& command, const std::string& name) {
  std::string out;
  bool inside = false;
  for (const std::string& raw : physicalLines(command)) {
    std::string line = trimBlanks(raw, " \t\r");
    if (!inside) {
      inside = line == "#" + name;
      continue;
    }
    if (line == "#SFIRSIT_" + name) return out;
    out += raw + "\n";
  }
  // Without an end marker the section runs to the end of the text.
  return inside ? out : "";
}

}  // namespace qv::operations
