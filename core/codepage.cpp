// Code-page conversions (see codepage.h).
#include "core/codepage.h"

#include "core/exit_hook.h"

namespace qv {
namespace {

bool isAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

[[noreturn]] void badHtmlArgument() {
  fatalExit(1, "tip parametru eronat in h_CvHtml()");
}

// A list of {character, text} pairs as replacements; false when it is not one.
bool pairsToReplacements(const Value& list, CharReplacements& out) {
  if (!list.isArray()) return false;
  for (const Value& item : list.arrayRef()->items) {
    if (!item.isArray() || item.arrayRef()->items.size() != 2) return false;
    const Value& from = item.arrayRef()->items[0];
    const Value& to = item.arrayRef()->items[1];
    if (!from.isText() || from.str().size() != 1 || !to.isText()) return false;
    out.put(static_cast<unsigned char>(from.str()[0]), to.str());
  }
  return true;
}

}  // namespace

const CodePageTable* codePage(std::string_view name) {
  if (name == "437") return &kCp437;
  if (name == "852") return &kCp852;
  if (name == "1250") return &kCp1250;
  return nullptr;
}

std::string cvCharRomanian(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 128) c = static_cast<char>(kCp852.romanian[b - 128]);
  }
  return out;
}

std::string cvCharPage(std::string_view text, const CodePageTable& page) {
  std::string out(text);
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 128) c = page.ascii[b - 128];
  }
  return out;
}

std::string cvCharPair(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  for (char& c : out) {
    std::size_t k = from.find(c);
    if (k != std::string_view::npos && k < to.size()) c = to[k];
  }
  return out;
}

std::string h_CvChar(std::string_view text, const Value& table) {
  if (table.isNil()) return cvCharRomanian(text);
  if (table.isText()) {
    const CodePageTable* page = codePage(table.str());
    return page ? cvCharPage(text, *page) : std::string(text);
  }
  if (table.isArray() && table.arrayRef()->items.size() == 2) {
    const Value& from = table.arrayRef()->items[0];
    const Value& to = table.arrayRef()->items[1];
    if (from.isText() && to.isText()) return cvCharPair(text, from.str(), to.str());
  }
  return std::string(text);
}

PlaceKey h_CvLoc(std::string_view name) {
  PlaceKey k;
  k.name = std::string(name);
  std::string plain = cvCharRomanian(name);
  int depth = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    char c = plain[i];
    if (c == '(') {
      ++depth;
      continue;
    }
    if (c == ')') {
      if (depth > 0) --depth;
      continue;
    }
    if (depth > 0 || !isAsciiAlnum(c)) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'I') c = 'A';
    k.key += c;
    k.positions.push_back(static_cast<int>(i) + 1);
  }
  return k;
}

const CharReplacements& htmlSpecials() {
  static const CharReplacements table = [] {
    CharReplacements t;
    for (unsigned char c : {'\n', '\x15', '"', '&', '\'', '>', '<', '^', '~'})
      t.put(c, "&#" + std::to_string(c) + ";");
    return t;
  }();
  return table;
}

CharReplacements htmlCodePage(const CodePageTable& page) {
  CharReplacements t;
  for (int b = 128; b < 256; ++b) {
    std::uint32_t cp = page.unicode[b - 128];
    t.put(static_cast<unsigned char>(b), "&#" + std::to_string(cp ? cp : b) + ";");
  }
  return t;
}

std::string cvHtml(std::string_view text, const CharReplacements* special,
                   const CharReplacements* page) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (special && special->set[b]) {
      out += special->to[b];
    } else if (page && page->set[b]) {
      out += page->to[b];
    } else {
      out += c;
    }
  }
  return out;
}

std::string h_CvHtml(const Value& text, const Value& special, const Value& page) {
  if (!text.isText()) badHtmlArgument();
  CharReplacements customSpecial, pageTable;
  const CharReplacements* sp = nullptr;
  if (special.isNil() || (special.isLogical() && special.logical())) {
    sp = &htmlSpecials();
  } else if (special.isLogical()) {
    sp = nullptr;
  } else if (pairsToReplacements(special, customSpecial)) {
    sp = &customSpecial;
  } else {
    badHtmlArgument();
  }
  const CharReplacements* pg = nullptr;
  if (page.isText()) {
    const CodePageTable* cp = codePage(page.str());
    if (!cp) badHtmlArgument();
    pageTable = htmlCodePage(*cp);
    pg = &pageTable;
  } else if (!page.isNil()) {
    if (!pairsToReplacements(page, pageTable)) badHtmlArgument();
    pg = &pageTable;
  }
  return cvHtml(text.str(), sp, pg);
}

}  // namespace qv
