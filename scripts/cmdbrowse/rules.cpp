// The rules of the command browser's record form (see rules.h).
#include "scripts/cmdbrowse/rules.h"

#include <cctype>

#include "core/textutil.h"

namespace qv::scripts {

namespace {

// Makes codes comparable whatever their padding or case: "abc" and "ABC   " give the same key.
std::string codeKey(std::string_view code) {
  return upperAscii(trimBlanks(code));
}

}  // namespace

bool validCommandCode(std::string_view code) {
  std::string c = trimBlanks(code);
  if (c.empty()) return false;
  // The cast is needed because isalnum is undefined for negative values, which a plain char above
  // 127 can have.
  for (char ch : c)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
  return true;
}

std::optional<char> unknownApplication(std::string_view applications, std::string_view known) {
  for (char c : applications)
    if (c != ' ' && known.find(c) == std::string_view::npos) return c;
  return std::nullopt;
}

// A closed candidate passes at once, and closed rows among the others are skipped. With equal
// codes, "IU" against "U" conflicts through the U, while "I" against "U" does not.
bool codeFreeForApplications(const CodeUse& candidate, const std::vector<CodeUse>& others) {
  if (!candidate.open) return true;
  std::string mine = trimBlanks(candidate.applications);
  for (const CodeUse& o : others) {
    if (!o.open || codeKey(o.code) != codeKey(candidate.code)) continue;
    std::string theirs = trimBlanks(o.applications);
    // Blank applications stand for all of them, so one blank side is enough for a conflict; the
    // letter search below would find nothing in that case.
    if (mine.empty() || theirs.empty()) return false;
    for (char c : mine)
      if (c != ' ' && theirs.find(c) != std::string::npos) return false;
  }
  return true;
}

// Parses into a copy of the record and moves it back only after both checks, so a failure leaves
// the caller's fields as they were. Starting from the copy also lets a text without a code keep
// the current one.
std::string importIntoCommand(std::string_view text, CommandFields& record) {
  CommandFields got = record;
  if (!parseCommandText(text, got)) return kStructureError;
  if (codeKey(got.cod) != codeKey(record.cod)) return kOtherCommandCode;
  record = std::move(got);
  return "";
}

// Unknown letters are dropped without an error: "IXU" with "IUMO" known becomes "IU", padded again
// at the end. The caller's record is assigned only after the parse succeeds.
std::string importNewCommand(std::string_view text, std::string_view known, CommandFields& record) {
  CommandFields got;
  got = got.padded();
  if (!parseCommandText(text, got)) return kStructureError;
  std::string apps;
  for (char c : got.aplic)
    if (c != ' ' && known.find(c) != std::string_view::npos) apps += c;
  got.aplic = apps;
  record = got.padded();
  return "";
}

}  // namespace qv::scripts
