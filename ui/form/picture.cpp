// Input pictures: parsing, the buffer text of a value and the value of a
// buffer.
//
// Layer: ui. See picture.h.
#include "ui/form/picture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/settings.h"
#include "platform/value/text.h"

namespace qv::ui {
namespace {

// Template characters mark positions the user can type in. Any other mask character, such as "."
// or "/", is a literal that pictureText writes back.
bool isTemplateChar(char c) {
  switch (c) {
    case '9':
    case '#':
    case 'X':
    case 'A':
    case 'N':
    case '!':
    case 'L':
    case 'Y':
      return true;
    default:
      return false;
  }
}

// Codes from 128 up count as letters whatever the C locale says; accepts lets them get this far
// only with the "x" function.
bool alpha(unsigned char c) {
  return std::isalpha(c) || c >= 128;
}

// Builds a mask as wide as the value, point included: width 10 with 2 decimals gives seven 9s, "."
// and two 9s. A width too small for the decimals is raised so one digit stays before the point:
// width 3 with 2 decimals becomes "9.99".
std::string numberMask(const Value& v) {
  int width = v.width() > 0 ? v.width() : 10;
  int dec = v.decimals() > 0 ? v.decimals() : 0;
  if (dec > 0 && width < dec + 2) width = dec + 2;
  if (dec == 0) return std::string(static_cast<std::size_t>(width), '9');
  return std::string(static_cast<std::size_t>(width - dec - 1), '9') + "." +
         std::string(static_cast<std::size_t>(dec), '9');
}

// Day, month and year letters become digits and separators stay, so "dd.mm.yyyy" gives
// "99.99.9999".
std::string dateMask() {
  std::string m;
  for (char c : runSettings().dateFormat) m += std::strchr("dDmMyY", c) ? '9' : c;
  return m;
}

}  // namespace

Picture Picture::of(const Value& v, std::string_view picture) {
  Picture p;
  std::string_view tmpl = picture;
  // "@K! 999" splits into functions "K!" and template "999". Without a space, as in "@!", the
  // template is empty and the mask is derived from the value below.
  if (!picture.empty() && picture.front() == '@') {
    auto sp = picture.find(' ');
    p.functions =
        std::string(picture.substr(1, sp == std::string_view::npos ? picture.npos : sp - 1));
    tmpl = sp == std::string_view::npos ? std::string_view() : picture.substr(sp + 1);
  }
  for (std::size_t i = 0; i < p.functions.size(); ++i) {
    char f = p.functions[i];
    if (f == '!')
      p.upper = true;
    else if (f == 'x')
      p.allCodes = true;
    else if (f == 'K' || f == 'k')
      p.clearFirst = true;
    else if (f == 'S' || f == 's') {
      // The width follows the letter, as in "S20K"; its digits are skipped so the loop goes on at
      // "K".
      p.scroll = std::atoi(p.functions.c_str() + i + 1);
      while (i + 1 < p.functions.size() &&
             std::isdigit(static_cast<unsigned char>(p.functions[i + 1])))
        ++i;
    }
  }
  if (v.isNum())
    p.type = 'N';
  else if (v.isDate())
    p.type = 'D';
  else if (v.isLogical())
    p.type = 'L';
  // A backslash makes the character after it a literal.
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    // The flags run parallel to the mask: "\A99" gives mask "A99" with only the first position
    // quoted. A backslash at the very end stands for itself.
    const bool quote = tmpl[i] == '\\' && i + 1 < tmpl.size();
    if (quote) ++i;
    p.mask += tmpl[i];
    p.quoted.push_back(quote);
  }
  // An empty character value still gets one position, so the mask is never empty.
  if (p.mask.empty()) {
    switch (p.type) {
      case 'N':
        p.mask = numberMask(v);
        break;
      case 'D':
        p.mask = dateMask();
        break;
      case 'L':
        p.mask = "L";
        break;
      default:
        p.mask = std::string(std::max<std::size_t>(v.str().size(), 1), p.upper ? '!' : 'X');
    }
  } else if (p.type == 'C' && p.mask.size() < v.str().size() && p.scroll > 0) {
    // A scrolling template shorter than the value covers the whole value.
    p.mask.append(v.str().size() - p.mask.size(), p.mask.back());
  }
  // Dates ignore the given template and follow the run's date format; the quote flags belonged to
  // the replaced mask.
  if (p.type == 'D') {
    p.mask = dateMask();
    p.quoted.clear();
  }
  // editable checks its index against the mask only, so both must have the same length.
  p.quoted.resize(p.mask.size(), false);
  if (p.type == 'N') {
    auto dot = p.mask.find('.');
    p.decimalPos = dot == std::string::npos ? -1 : static_cast<int>(dot);
  }
  return p;
}

bool Picture::editable(std::size_t i) const {
  return i < mask.size() && isTemplateChar(mask[i]) && !quoted[i];
}

// Refusing control codes also keeps 0 away from strchr below, which would match it at the
// terminator.
bool Picture::accepts(std::size_t i, unsigned char c) const {
  if (!editable(i) || c < 32 || c == 127) return false;
  if (c > 127 && !allCodes) return false;
  switch (mask[i]) {
    case '9':
      if (type == 'N') return std::isdigit(c) || c == '-' || (c == ' ');
      return std::isdigit(c);
    case '#':
      return std::isdigit(c) || c == ' ' || c == '+' || c == '-';
    case 'A':
      return alpha(c);
    case 'N':
      return alpha(c) || std::isdigit(c);
    case 'L':
      return std::strchr("TtFfYyNnDd", c) != nullptr;
    case 'Y':
      return std::strchr("YyNnDd", c) != nullptr;
    default:
      return true;
  }
}

unsigned char Picture::stored(std::size_t i, unsigned char c) const {
  // Logical positions are stored in upper case even without the "!" function; codes from 128 up
  // are left unchanged.
  bool up = upper || (i < mask.size() && (mask[i] == '!' || mask[i] == 'L' || mask[i] == 'Y'));
  return up && c < 128 ? static_cast<unsigned char>(upperAscii(static_cast<char>(c))) : c;
}

std::string pictureText(const Picture& p, const Value& v) {
  std::size_t n = p.mask.size();
  std::string s;
  switch (p.type) {
    case 'N': {
      int dec = p.decimalPos < 0 ? 0 : static_cast<int>(n) - p.decimalPos - 1;
      // Masks with other characters, such as a thousands comma, need transform to place them.
      bool plain = p.mask.find_first_not_of("9#.") == std::string::npos;
      s = plain ? formatNumber(v.num(), static_cast<int>(n), dec) : transform(v, "@ " + p.mask);
      break;
    }
    case 'D':
      s = dtocFormat(v.date(), runSettings().dateFormat);
      break;
    case 'L':
      s = p.mask[0] == 'Y' ? (v.logical() ? "Y" : "N") : (v.logical() ? "T" : "F");
      break;
    default:
      s = v.str();
      for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>(p.stored(i, static_cast<unsigned char>(s[i])));
  }
  s.resize(n, ' ');
  // Literals overwrite whatever the value holds there: "12345" under "99/99" shows "12/45".
  for (std::size_t i = 0; i < n; ++i)
    if (!p.editable(i)) s[i] = p.mask[i];
  return s;
}

Value pictureValue(const Picture& p, std::string_view buffer, const Value& like) {
  switch (p.type) {
    case 'N': {
      std::string digits;
      // Padding and separators are dropped: " 1,234.50" is read as 1234.50, and a blank buffer as
      // 0.
      for (char c : buffer)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') digits += c;
      int dec = p.decimalPos < 0 ? 0 : static_cast<int>(p.mask.size()) - p.decimalPos - 1;
      double d = digits.empty() ? 0.0 : std::strtod(digits.c_str(), nullptr);
      // The width of the earlier value is kept, so editing does not change it.
      int width = like.width() > 0 ? like.width() : static_cast<int>(p.mask.size());
      return Value::num(roundDecimal(d, dec), width, dec);
    }
    case 'D':
      // The format is read again here and in pictureText, so it must still match the one the mask
      // was built from.
      return Value::date(ctodFormat(buffer, runSettings().dateFormat, runSettings().epoch));
    case 'L': {
      auto i = buffer.find_first_not_of(' ');
      // A blank buffer is false.
      return Value::logical(i != std::string_view::npos && std::strchr("TtYyDd", buffer[i]));
    }
    default:
      return Value::chr(buffer);
  }
}

}  // namespace qv::ui
