// The section protocol of a package command (see package_sections.h).
#include "scripts/packages/package_sections.h"

#include "core/errorlog.h"
#include "platform/formula/error.h"
#include "platform/value/text.h"
#include "scripts/interpreter/interpreter.h"
#include "scripts/packages/package_record.h"
#include "scripts/store/command_store.h"

namespace qv::packages {

namespace {

// Runs sections of the active command and reads its declarations, with opposite answers to
// failure. A section that errs or ends badly leaves by a thrown PackageAbandon, while a bad
// statement of PAC_DECL is only logged and the next one tried. The declaration text takes two
// passes, cut into numbered physical lines and then joined into statements, so that the log can
// name the line a statement began on.
constexpr std::size_t kLineWidth = 254;

std::string activeCode(Runtime& rt) {
  const auto& s = scripts::commandState(rt);
  return s.active ? trimBlanks(s.active->code) : std::string();
}

}  // namespace

bool rollbackFor(const std::string& endCode) {
  return endCode != scripts::kEndNormal;
}

void runSection(Runtime& rt, const std::string& section) {
  std::string code;
  bool ok = false;
  // The section's end code comes back through `code`; `ok` stays false unless gcmdRun returned
  // true. An error raised inside ends up in `out`, so it is dealt with here and not further up.
  Runtime::Outcome out = rt.protect([&] { ok = scripts::gcmdRun(rt, section, &code); });
  if (!out.ok) {
    std::string where = "Comanda " + activeCode(rt) + ", sectiunea " + section;
    std::string text = out.error ? out.error->message() : std::string("BREAK");
    logError(rt, out.error ? &*out.error : nullptr, {where, text});
    // A message the script wrote before failing is kept; a blank one counts as none.
    if (trimBlanks(fieldText(rt, kPacErrMsg)).empty())
      writeField(rt, kPacErrMsg, Value::chr(trimBlanks(text) + " (" + where + ")"));
    throw PackageAbandon(section, true);
  }
  if (!ok) throw PackageAbandon(section, rollbackFor(code));
}

std::vector<DeclStatement> declStatements(const std::string& text) {
  // The physical lines, each cut into pieces of at most 254 characters.
  std::vector<std::pair<std::string, int>> lines;
  int lineNo = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    ++lineNo;
    // The test p == 0 lets an empty line give one empty piece, which the second pass needs to end
    // a statement. A line of 307 characters gives pieces of 254 and 53, both under the same line
    // number.
    for (std::size_t p = 0; p < line.size() || p == 0; p += kLineWidth) {
      lines.emplace_back(line.substr(p, kLineWidth), lineNo);
      if (line.size() <= kLineWidth) break;
    }
    if (end == std::string::npos) break;
    // CR LF is one line break, a lone CR or LF also one; otherwise the numbers would run ahead.
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  std::vector<DeclStatement> out;
  DeclStatement cur;
  bool open = false;
  for (auto& [raw, no] : lines) {
    std::string line = trimBlanks(raw, " \t");
    // Skipped before `open` is looked at, so a comment line between two continued lines does not
    // end their statement.
    if (line.rfind("//", 0) == 0) continue;
    if (!open) cur = DeclStatement{"", no};
    bool more = !line.empty() && line.back() == ';';
    if (more) line.pop_back();
    cur.text += line;
    open = more;
    if (!more) {
      if (!trimBlanks(cur.text, " \t").empty()) out.push_back(cur);
      cur = {};
    }
  }
  // A last line that ends in ";" has nothing to continue on; its statement is still kept.
  if (open && !trimBlanks(cur.text, " \t").empty()) out.push_back(cur);
  return out;
}

void runDeclarations(Runtime& rt) {
  int sectionLine = 0;
  std::string text = scripts::gcmdGetSection(rt, "PAC_DECL", &sectionLine);
  for (const DeclStatement& st : declStatements(text)) {
    CompileError err;
    if (!rt.compile(st.text, Reach::Script, &err)) {
      logError(rt, nullptr,
               {"Comanda " + activeCode(rt) + ", sectiunea PAC_DECL, linia " +
                    std::to_string(sectionLine + st.line) + ": declaratie eronata, ignorata",
                st.text});
      continue;
    }
    Runtime::Outcome out = rt.protect([&] { rt.eval(st.text, Reach::Script); });
    if (!out.ok)
      logError(rt, out.error ? &*out.error : nullptr,
               {"Comanda " + activeCode(rt) + ", sectiunea PAC_DECL, linia " +
                    std::to_string(sectionLine + st.line) + ": eroare la executie, ignorata",
                st.text});
  }
}

}  // namespace qv::packages
