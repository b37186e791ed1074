// The journal's small text helpers: decimal fields right-aligned with
// blanks, names blank-padded, and the memo file beside a table.
//
// Layer: core (journal.cpp, journal_pages.cpp only).
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/journal_format.h"

namespace qv::journal {

// A number right-aligned in `width` (wider numbers whole), a text cut or
// padded to `width`, appended to `out` without a string of their own.
inline void appendRjust(std::string& out, std::uint64_t n, std::size_t width) {
  char digits[20];
  std::size_t k = sizeof digits;
  do {
    digits[--k] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  const std::size_t len = sizeof digits - k;
  if (len < width) out.append(width - len, ' ');
  out.append(digits + k, len);
}

inline void appendLjust(std::string& out, std::string_view s, std::size_t width) {
  s = s.substr(0, width);
  out.append(s);
  out.append(width - s.size(), ' ');
}

// An entry's 18-byte header (journal_format.h): image length, alias,
// record number and operation.
inline void appendEntryHeader(std::string& out, std::size_t len, std::string_view alias,
                              std::uint64_t recno, char op) {
  appendRjust(out, len, kLengthWidth);
  appendLjust(out, alias, kAliasWidth);
  appendRjust(out, recno, kRecnoWidth);
  out += op;
}

inline std::string rjust(std::uint64_t n, std::size_t width) {
  std::string out;
  appendRjust(out, n, width);
  return out;
}

inline std::string ljust(std::string_view s, std::size_t width) {
  std::string out;
  appendLjust(out, s, width);
  return out;
}

inline std::string memoPathOf(const std::string& dbf) {
  std::string p = dbf;
  std::size_t dot = p.find_last_of('.');
  std::size_t slash = p.find_last_of('/');
  bool lower = false;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    lower = dot + 1 < p.size() && std::islower(static_cast<unsigned char>(p[dot + 1]));
    p.resize(dot);
  }
  return p + (lower ? ".dbt" : ".DBT");
}

inline std::string baseName(const std::string& path) {
  std::size_t k = path.find_last_of('/');
  return k == std::string::npos ? path : path.substr(k + 1);
}

}  // namespace qv::journal
