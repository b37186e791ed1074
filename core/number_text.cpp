// Document numbers as texts.
//
// Layer: core. See number_text.h.
#include "core/number_text.h"

namespace qv {
namespace {

bool digit(char c) {
  return c >= '0' && c <= '9';
}

// The run [begin, end) of the last digits; begin == end when none.
void lastRun(std::string_view s, std::size_t* begin, std::size_t* end) {
  std::size_t e = s.size();
  while (e > 0 && !digit(s[e - 1])) --e;
  std::size_t b = e;
  while (b > 0 && digit(s[b - 1])) --b;
  *begin = b;
  *end = e;
}

// Adds step (+1 or -1) to the run in place; false when it leaves the width.
bool step(std::string& s, std::size_t begin, std::size_t end, int by) {
  for (std::size_t i = end; i > begin; --i) {
    char& c = s[i - 1];
    if (by > 0 && c != '9') {
      ++c;
      return true;
    }
    if (by < 0 && c != '0') {
      --c;
      return true;
    }
    c = by > 0 ? '0' : '9';
  }
  return false;
}

std::string moved(std::string_view number, int by) {
  std::size_t b = 0, e = 0;
  lastRun(number, &b, &e);
  std::string s(number);
  if (b == e) return s;
  return step(s, b, e, by) ? s : std::string();
}

}  // namespace

std::string h_IncNrDoc(std::string_view number) {
  return moved(number, 1);
}

std::string x_DecrNrDoc(std::string_view number) {
  return moved(number, -1);
}

std::string h_MaxNrDoc(std::string_view number) {
  std::size_t b = 0, e = 0;
  lastRun(number, &b, &e);
  std::string s(number);
  for (std::size_t i = b; i < e; ++i) s[i] = '9';
  return s;
}

}  // namespace qv
