// Fields: structure checks and the value <-> text codec. Layer: platform/table.
#include "platform/table/field.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::table {

// Works on the caller's fields in place, so a failure halfway leaves the earlier ones already
// upper-cased and given offsets. Offsets start at 1, past the deletion flag, and each field begins
// where the one before it ends.
Status normalizeStructure(Structure& fields) {
  if (fields.empty()) return Status(StatusCode::Invalid, "a table needs at least one field");
  std::set<std::string> seen;
  int off = 1;
  for (auto& f : fields) {
    std::string n;
    for (char c : f.name) n += upperAscii(c);
    f.name = n;
    f.type = upperAscii(f.type);
    // The name is upper-cased before this test, so "Name" and "NAME" count as duplicates.
    if (n.empty() || n.size() > 10 || !seen.insert(n).second)
      return Status(StatusCode::Invalid, "bad or duplicate field name '" + n + "'");
    switch (f.type) {
      case 'C':
        if (f.width < 1 || f.width > 65535) return Status(StatusCode::Invalid, n + ": bad width");
        f.dec = 0;
        break;
      case 'N':
        // Decimals need room for the point and one digit before it: width 5 takes at most 3
        // decimals ("9.999").
        if (f.width < 1 || f.width > 20 || f.dec < 0 || (f.dec > 0 && f.dec > f.width - 2))
          return Status(StatusCode::Invalid, n + ": bad numeric width/decimals");
        break;
      case 'D':
        // Whatever width came in is overwritten, not refused; L and M below do the same.
        f.width = 8;
        f.dec = 0;
        break;
      case 'L':
        f.width = 1;
        f.dec = 0;
        break;
      case 'M':
        f.width = 10;
        f.dec = 0;
        break;
      default:
        return Status(StatusCode::Invalid, n + ": unknown field type");
    }
    f.offset = off;
    off += f.width;
  }
  // off is now the whole record length, flag included, so a single C field of width 65535 passes
  // its own check but fails here (65536).
  if (off > 65535) return Status(StatusCode::Invalid, "record too long");
  return Status::Ok();
}

int recordLength(const Structure& fields) {
  int n = 1;
  for (const auto& f : fields) n += f.width;
  return n;
}

// The value layer's STR(d, width, dec): the one decimal rounding, so the
// stored text is what ROUND(d, dec) and the printed column show.
bool formatNumber(double d, int width, int dec, std::string* out) {
  if (!std::isfinite(d) || width < 1) return false;
  *out = qv::formatNumber(d, width, dec);
  // A leading asterisk is the value layer's sign that the number did not fit; out then holds that
  // text, so callers must not store it.
  return (*out)[0] != '*';
}

// Each case checks the value's type before it touches out, so a refused value leaves the record
// bytes as they were.
Status encodeField(const FieldDesc& f, const Value& v, char* out) {
  auto wrongType = [&] { return Status(StatusCode::Invalid, f.name + ": wrong type for field"); };
  switch (f.type) {
    case 'C': {
      if (!v.isText()) return wrongType();
      const std::string& s = v.str();
      // Longer text is cut without an error, shorter text is padded: at width 5, "ABCDEFG" is
      // stored as "ABCDE" and "AB" as "AB" and three blanks.
      std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(f.width));
      std::memcpy(out, s.data(), n);
      std::memset(out + n, ' ', static_cast<std::size_t>(f.width) - n);
      return Status::Ok();
    }
    case 'N': {
      if (!v.isNum()) return wrongType();
      // Formatted aside first, so an overflow never reaches the record: 1234.5 at width 6 with 2
      // decimals needs the seven characters of "1234.50" and is refused.
      std::string s;
      if (!formatNumber(v.num(), f.width, f.dec, &s))
        return Status(StatusCode::Overflow, f.name + ": numeric overflow");
      std::memcpy(out, s.data(), s.size());
      return Status::Ok();
    }
    case 'D': {
      if (!v.isDate()) return wrongType();
      v.date().toDtos(out);
      return Status::Ok();
    }
    case 'L': {
      if (!v.isLogical()) return wrongType();
      out[0] = v.logical() ? 'T' : 'F';
      return Status::Ok();
    }
    default:
      return Status(StatusCode::Invalid, f.name + ": memo written through the table");
  }
}

// Has no failure result: unreadable bytes still give a value of the field's type. C text keeps its
// padding blanks.
Value decodeField(const FieldDesc& f, const char* raw) {
  switch (f.type) {
    case 'C':
      return Value::chr(std::string_view(raw, static_cast<std::size_t>(f.width)));
    case 'N': {
      const char* p = raw;
      const char* end = raw + f.width;
      while (end - p >= 8 && std::memcmp(p, "        ", 8) == 0) p += 8;  // numbers lie right
      while (p < end && *p == ' ') ++p;
      // The usual form, digits with at most one point and a sign, read as
      // an integer and scaled: exact (both numbers are exact doubles, and
      // one division rounds once), so the same as the general reading.
      {
        static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const char* q = p;
        const bool negative = q < end && *q == '-';
        if (negative) ++q;
        std::uint64_t m = 0;
        // As we write them: the point where the field's decimals put it.
        const char* point = f.dec > 0 && f.dec < f.width - 1 ? end - f.dec - 1 : nullptr;
        // Fifteen digits stay below 2^53, so m converts to a double without loss; the limit also
        // keeps f.dec inside kTens. " 12.34" with 2 decimals gives m = 1234, then 1234 / 100.
        if (point && q <= point && *point == '.' && (point - q) + f.dec <= 15) {
          unsigned bad = 0;
          for (const char* c = q; c < point; ++c) {
            // Unsigned subtraction wraps for characters below '0', so the single test v > 9
            // catches both sides of the digit range.
            const unsigned v = static_cast<unsigned char>(*c) - static_cast<unsigned>('0');
            bad |= v > 9;
            m = m * 10 + v;
          }
          for (const char* c = point + 1; c < end; ++c) {
            const unsigned v = static_cast<unsigned char>(*c) - static_cast<unsigned>('0');
            bad |= v > 9;
            m = m * 10 + v;
          }
          if (!bad) {
            const double d = static_cast<double>(m) / kTens[f.dec];
            return Value::num(negative ? -d : d, f.width, f.dec);
          }
          // q has not moved, so the scan below starts over from the same digit and needs m back at
          // zero.
          m = 0;
        }
        // decimals is -1 until a point is seen, then counts the digits after it; a second point
        // ends the scan.
        int digits = 0, decimals = -1;
        for (; q < end; ++q) {
          if (*q >= '0' && *q <= '9') {
            m = m * 10 + static_cast<unsigned>(*q - '0');
            ++digits;
            if (decimals >= 0) ++decimals;
          } else if (*q == '.' && decimals < 0) {
            decimals = 0;
          } else {
            break;
          }
        }
        // More than 15 digits may have wrapped m, but then the result is dropped here. Trailing
        // blanks also stop q short of end and leave the text to from_chars.
        if (q == end && digits > 0 && digits <= 15 && decimals <= 22) {
          double d = static_cast<double>(m);
          if (decimals > 0) d /= kTens[decimals];
          return Value::num(negative ? -d : d, f.width, f.dec);
        }
      }
      double d = 0;
      // Starts at p, not q, so the minus sign is read too. An all-blank field has p == end: d
      // stays 0 and the fallback is skipped.
      auto r = std::from_chars(p, end, d);
      if (r.ec != std::errc() && p < end) {  // "+1", odd texts of other programs
        // strtod needs a terminating zero, which the record bytes lack, hence the bounded copy.
        char buf[64];
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(f.width), sizeof buf - 1);
        std::memcpy(buf, raw, n);
        buf[n] = 0;
        d = std::strtod(buf, nullptr);
      }
      return Value::num(d, f.width, f.dec);
    }
    case 'D':
      return Value::date(Date::fromDtos(raw, 8));
    case 'L': {
      char c = raw[0];
      // Any other byte, a blank included, reads as false.
      return Value::logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    default:
      return Value::memo("");
  }
}

// For C, N and L this equals what decodeField gives for a field of all blanks.
Value blankValue(const FieldDesc& f) {
  switch (f.type) {
    case 'C':
      return Value::chr(std::string(static_cast<std::size_t>(f.width), ' '));
    case 'N':
      return Value::num(0, f.width, f.dec);
    case 'D':
      return Value::date(Date{});
    case 'L':
      return Value::logical(false);
    default:
      return Value::memo("");
  }
}

}  // namespace qv::table
