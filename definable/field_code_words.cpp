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

// Calls found(p) for each whole-word occurrence of word at p outside the
// string literals ('...' or "...", an unclosed one running to the end),
// left to right, until found answers false.
template <class Found>
void eachWordOutsideLiterals(const std::string& text, const std::string& word, Found found) {
  char quote = 0;
  for (std::size_t p = 0; p < text.size();) {
    const char c = text[p];
    if (quote) {
      if (c == quote) quote = 0;
      ++p;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      ++p;
      continue;
    }
    const std::size_t end = p + word.size();
    if (!word.empty() && text.compare(p, word.size(), word) == 0 &&
        (p == 0 || !identChar(text[p - 1])) && (end >= text.size() || !identChar(text[end]))) {
      if (!found(p)) return;
      p = end;
      continue;
    }
    ++p;
  }
}

}  // namespace

bool codeOccursInText(const std::string& text, const std::string& code) {
  // A code quoted in a message or a key text is not a use of the field.
  bool used = false;
  eachWordOutsideLiterals(text, trimBlanks(code), [&](std::size_t) {
    used = true;
    return false;
  });
  return used;
}

std::string renameCodeInText(const std::string& text, const std::string& oldCode,
                             const std::string& newCode) {
  const std::string from = trimBlanks(oldCode), to = trimBlanks(newCode);
  if (from.empty()) return text;
  // Left to right; a string literal is copied as written.
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  eachWordOutsideLiterals(text, from, [&](std::size_t p) {
    out.append(text, copied, p - copied);
    out += to;
    copied = p + from.size();
    return true;
  });
  out.append(text, copied, std::string::npos);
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
