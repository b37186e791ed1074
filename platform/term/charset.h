// The terminal's character set: how a code-page-852 cell byte is written to
// the terminal and how typed bytes come back.
//
// Layer: platform/term. UTF-8 terminals use the built-in code-page-852 table;
// any other set (CP1250, ISO-8859-2, CP852 itself ...) goes through glibc's
// iconv once, at open, into a 256-entry table. Guarantees: every byte encodes
// to something printable ('?' when the set lacks the glyph).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::term {

class Charset {
 public:
  Charset();  // UTF-8
  // Selects a set by its iconv name ("UTF-8", "CP1250", ...); false (and the
  // set unchanged) when iconv does not know it.
  bool open(std::string_view name);
  bool isUtf8() const { return utf8_; }
  const std::string& name() const { return name_; }
  // The bytes that show a cell byte on the terminal.
  const std::string& encode(std::uint8_t byte) const { return out_[byte]; }
  // For a single-byte terminal set: the code-page-852 byte of a typed byte,
  // -1 when there is none.
  int decodeByte(std::uint8_t byte) const { return in_[byte]; }

 private:
  bool utf8_ = true;
  std::string name_ = "UTF-8";
  std::array<std::string, 256> out_;
  std::array<int, 256> in_{};
};

}  // namespace qv::term
