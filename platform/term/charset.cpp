// The terminal's character set (see charset.h).
#include "platform/term/charset.h"

#include <iconv.h>

#include "platform/term/cp852.h"
#include "platform/value/text.h"

namespace qv::term {
namespace {

// Converts one character with iconv; "" when the target lacks it.
std::string convert(iconv_t cd, const std::string& in) {
  char buf[16];
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = buf;
  std::size_t dstLeft = sizeof buf;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return {};
  return std::string(buf, static_cast<std::size_t>(dst - buf));
}

}  // namespace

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
  iconv_t to = iconv_open(n.c_str(), "UTF-8");
  if (to == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_t from = iconv_open("UTF-8", n.c_str());
  if (from == reinterpret_cast<iconv_t>(-1)) {
    iconv_close(to);
    return false;
  }
  std::array<std::string, 256> out;
  std::array<int, 256> in{};
  for (int b = 0; b < 256; ++b) {
    auto i = static_cast<std::size_t>(b);
    if (b >= 32 && b < 127) {
      out[i].assign(1, static_cast<char>(b));
      in[i] = b;
      continue;
    }
    std::string glyph;
    cp852::appendUtf8(glyph, cp852::toUnicode(static_cast<std::uint8_t>(b)));
    std::string enc = convert(to, glyph);
    // A glyph the set lacks, or one that would come out as a control byte.
    bool control = enc.size() == 1 && (static_cast<std::uint8_t>(enc[0]) < 32 ||
                                       static_cast<std::uint8_t>(enc[0]) == 127);
    out[i] = enc.empty() || control ? std::string("?") : enc;
    in[i] = b < 128 ? b : -1;
    if (b >= 128) {
      std::string back = convert(from, std::string(1, static_cast<char>(b)));
      std::string cpText = back.empty() ? std::string() : cp852::fromUtf8(back);
      if (cpText.size() == 1 && cpText[0] != '?') in[i] = static_cast<std::uint8_t>(cpText[0]);
    }
  }
  iconv_close(to);
  iconv_close(from);
  out_ = std::move(out);
  in_ = in;
  utf8_ = false;
  name_ = n;
  return true;
}

}  // namespace qv::term
