// Sections of a command text (see sections.h for the rules).
#include "scripts/store/sections.h"

namespace qv::scripts {

namespace {

// Compared as a prefix of the line, so any text after the underscore still closes the section.
constexpr std::string_view kClose = "#SFIRSIT_";

// Keeps a search for "#WHEN" from stopping at a longer name such as "#WHENX"; the end of the text
// also ends a name.
bool endsName(std::string_view text, std::size_t at) {
  if (at >= text.size()) return true;
  char c = text[at];
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';';
}

// Only CR LF starts a new line; a header after a lone LF is not recognised.
bool lineStart(std::string_view text, std::size_t at) {
  return at == 0 || (at >= 2 && text[at - 1] == '\n' && text[at - 2] == '\r');
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
}

}  // namespace

std::string withPacSynonyms(std::string_view text) {
  std::string s(text);
  replaceAll(s, "#DOC_RIND", "#PAC_RIND");
  replaceAll(s, "#DOC_URM", "#PAC_URM");
  return s;
}

std::string canonicalSectionName(std::string_view name) {
  if (name == "DOC_RIND") return "PAC_RIND";
  if (name == "DOC_URM") return "PAC_URM";
  return std::string(name);
}

Section extractSection(std::string_view text, std::string_view name) {
  Section out;
  if (name.empty()) return out;
  std::string canon = canonicalSectionName(name);
  std::string replaced;
  if (canon == "PAC_RIND" || canon == "PAC_URM") {
    replaced = withPacSynonyms(text);
    // The view now points into replaced, which is therefore declared outside this block and lives
    // as long as the search.
    text = replaced;
  }
  std::string header = "#" + canon;
  std::size_t at = 0;
  for (;;) {
    at = text.find(header, at);
    if (at == std::string_view::npos) return out;
    if (lineStart(text, at) && endsName(text, at + header.size())) break;
    ++at;
  }
  out.found = true;
  // Counts the line feeds ahead of the header, so a header on the first line adds none and one on
  // the third adds 2.
  for (std::size_t i = 0; i < at; ++i)
    if (text[i] == '\n') ++out.line;
  std::size_t body = at + header.size();
  // The body ends at the CR LF that precedes the next line beginning "#SFIRSIT_".
  std::size_t end = text.size();
  // The search starts right at the end of the name, so "#A\r\n#SFIRSIT_" gives an empty body,
  // while "#A\r\nx" without a marker gives "\r\nx".
  for (std::size_t p = text.find("\r\n", body); p != std::string_view::npos;
       p = text.find("\r\n", p + 2)) {
    if (text.substr(p + 2, kClose.size()) == kClose) {
      end = p;
      break;
    }
  }
  out.text = std::string(text.substr(body, end - body));
  return out;
}

}  // namespace qv::scripts
