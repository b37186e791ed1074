// The terminal's character set (see charset.h).
#include "platform/term/charset.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <cstdlib>

#include "platform/term/cp852.h"
#include "platform/value/text.h"

namespace qv::term {
namespace {

// One set's single characters both ways: a glyph to the set's bytes ("" when
// the set lacks it), a byte of the set to UTF-8 ("" when it means nothing).
#ifdef _WIN32
// Windows knows a set by its code page: "CP1250", "WINDOWS-1250", "CP852",
// "ISO-8859-2" (28590 + part).
unsigned codePageOf(const std::string& upper) {
  auto number = [](std::string_view digits) -> unsigned {
    // Anything but plain digits gives 0, which Converter::open() takes as an unknown set.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return 0;
    return static_cast<unsigned>(std::strtoul(std::string(digits).c_str(), nullptr, 10));
  };
  std::string_view n = upper;
  if (n.rfind("ISO-8859-", 0) == 0) {
    unsigned part = number(n.substr(9));
    // ISO-8859-2 gives 28590 + 2 = 28592.
    return part ? 28590 + part : 0;
  }
  for (std::string_view prefix : {"CP", "WINDOWS-", "IBM"})
    if (n.rfind(prefix, 0) == 0) return number(n.substr(prefix.size()));
  return 0;
}

class Converter {
 public:
  bool open(const std::string& name) {
    cp_ = codePageOf(upperAscii(name));
    CPINFO info;
    // Sets with characters of several bytes are refused, for example UTF-8 under the name CP65001,
    // because decode() handles one byte at a time.
    return cp_ != 0 && ::GetCPInfo(cp_, &info) && info.MaxCharSize == 1;
  }
  std::string encode(char32_t glyph) const {
    wchar_t w = static_cast<wchar_t>(glyph);
    char out[8];
    BOOL lossy = FALSE;
    int n =
        ::WideCharToMultiByte(cp_, WC_NO_BEST_FIT_CHARS, &w, 1, out, sizeof out, nullptr, &lossy);
    return n <= 0 || lossy ? std::string() : std::string(out, static_cast<std::size_t>(n));
  }
  std::string decode(char byte) const {
    wchar_t w = 0;
    // The flag makes a byte without a meaning in the set fail, which is returned as an empty
    // string.
    if (::MultiByteToWideChar(cp_, MB_ERR_INVALID_CHARS, &byte, 1, &w, 1) != 1) return {};
    std::string out;
    cp852::appendUtf8(out, static_cast<char32_t>(w));
    return out;
  }

 private:
  unsigned cp_ = 0;
};
#else
// Converts one character with iconv; "" when the target lacks it.
std::string convert(iconv_t cd, const std::string& in) {
  char buf[16];
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = buf;
  std::size_t dstLeft = sizeof buf;
  // Returns the descriptor to its initial state, so one conversion, even a failed one, does not
  // affect the next.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return {};
  return std::string(buf, static_cast<std::size_t>(dst - buf));
}

class Converter {
 public:
  // Each descriptor is closed if it was opened, which also covers an open() where one direction
  // succeeded and the other did not. The object owns both, so a copy would close them twice.
  ~Converter() {
    if (to_ != kNone) iconv_close(to_);
    if (from_ != kNone) iconv_close(from_);
  }
  bool open(const std::string& name) {
    to_ = iconv_open(name.c_str(), "UTF-8");
    from_ = iconv_open("UTF-8", name.c_str());
    return to_ != kNone && from_ != kNone;
  }
  std::string encode(char32_t glyph) const {
    std::string utf8;
    cp852::appendUtf8(utf8, glyph);
    return convert(to_, utf8);
  }
  std::string decode(char byte) const { return convert(from_, std::string(1, byte)); }

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
  iconv_t to_ = kNone, from_ = kNone;
};
#endif

}  // namespace

// Fills the tables for UTF-8. Typed bytes from 128 up get -1, since in UTF-8 they are parts of
// longer sequences and mean nothing alone.
Charset::Charset() {
  for (int b = 0; b < 256; ++b) {
    auto i = static_cast<std::size_t>(b);
    cp852::appendUtf8(out_[i], cp852::toUnicode(static_cast<std::uint8_t>(b)));
    in_[i] = b < 128 ? b : -1;
  }
}

bool Charset::open(std::string_view name) {
  std::string u = upperAscii(name);
  if (u.empty() || u == "UTF-8" || u == "UTF8") {
    *this = Charset();
    return true;
  }
  std::string n(name);
  Converter conv;
  // Returns before a member is touched, which keeps the current set in force when the name is
  // unknown.
  if (!conv.open(n)) return false;
  std::array<std::string, 256> out;
  std::array<int, 256> in{};
  for (int b = 0; b < 256; ++b) {
    auto i = static_cast<std::size_t>(b);
    // Printable ASCII stands for itself in both directions without asking the converter. Bytes 0
    // to 31 and 127 go on below, because as cell bytes they are drawn as glyphs.
    if (b >= 32 && b < 127) {
      out[i].assign(1, static_cast<char>(b));
      in[i] = b;
      continue;
    }
    std::string enc = conv.encode(cp852::toUnicode(static_cast<std::uint8_t>(b)));
    // A glyph the set lacks, or one that would come out as a control byte.
    bool control = enc.size() == 1 && (static_cast<std::uint8_t>(enc[0]) < 32 ||
                                       static_cast<std::uint8_t>(enc[0]) == 127);
    out[i] = enc.empty() || control ? std::string("?") : enc;
    // Typed control bytes pass unchanged, so Enter (13) and Esc (27) still arrive; upper bytes
    // start as -1 until a match is found.
    in[i] = b < 128 ? b : -1;
    if (b >= 128) {
      // Here b is a byte of the terminal's set, not of code page 852 as in the encoding above: it
      // goes to UTF-8 and from there to a code-page-852 byte. A result of '?' counts as no match
      // and leaves -1.
      std::string back = conv.decode(static_cast<char>(b));
      std::string cpText = back.empty() ? std::string() : cp852::fromUtf8(back);
      if (cpText.size() == 1 && cpText[0] != '?') in[i] = static_cast<std::uint8_t>(cpText[0]);
    }
  }
  // Both tables are complete by now and replace the old ones together, so encoding and decoding
  // refer to the same set.
  out_ = std::move(out);
  in_ = in;
  utf8_ = false;
  name_ = n;
  return true;
}

}  // namespace qv::term
