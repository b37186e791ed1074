// Field codes as whole words (see field_code_words.h).
#include "definable/field_code_words.h"

#include "core/core_state.h"
#include "definable/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

bool identChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The start of the last whole-word occurrence of word beginning before
// `before`; npos when none.
std::size_t lastWord(const std::string& text, const std::string& word, std::size_t before) {
  if (word.empty() || before == 0) return std::string::npos;
  std::size_t p = text.rfind(word, before - 1);
  while (p != std::string::npos) {
    const std::size_t end = p + word.size();
    if ((p == 0 || !identChar(text[p - 1])) && (end >= text.size() || !identChar(text[end])))
      return p;
    if (p == 0) break;
    p = text.rfind(word, p - 1);
  }
  return std::string::npos;
}

}  // namespace

bool codeOccursInText(const std::string& text, const std::string& code) {
  return lastWord(text, trimBlanks(code), text.size()) != std::string::npos;
}

std::string renameCodeInText(const std::string& text, const std::string& oldCode,
                             const std::string& newCode) {
  const std::string from = trimBlanks(oldCode), to = trimBlanks(newCode);
  if (from.empty()) return text;
  // Left to right; a string literal ('...' or "...") is copied as written.
  std::string out;
  out.reserve(text.size());
  char quote = 0;
  for (std::size_t p = 0; p < text.size();) {
    const char c = text[p];
    if (quote) {
      if (c == quote) quote = 0;
      out += c;
      ++p;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out += c;
      ++p;
      continue;
    }
    const std::size_t end = p + from.size();
    if (text.compare(p, from.size(), from) == 0 && (p == 0 || !identChar(text[p - 1])) &&
        (end >= text.size() || !identChar(text[end]))) {
      out += to;
      p = end;
      continue;
    }
    out += c;
    ++p;
  }
  return out;
}

bool cmps_IsIKey(Runtime& rt, const std::string& column) {
  const int slot = slotOf(rt, lowerAscii(trimBlanks(currentCode(rt))));
  CoreState& s = coreState(rt);
  if (slot <= 0 || static_cast<std::size_t>(slot) > s.registry.size()) return false;
  for (const std::string& key : s.registry[static_cast<std::size_t>(slot - 1)].indexKeys)
    if (codeOccursInText(key, column)) return true;
  return false;
}

}  // namespace qv::definable
