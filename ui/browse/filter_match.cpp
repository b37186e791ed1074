/*
 * Decides whether a value passes the filter typed over a browse column. Most matches turn the
 * value into text and compare it with the filter from the first character, while the numeric one
 * compares numbers and the name one searches anywhere in the text. A filter of one sign character
 * passes everything, so the list does not go empty while a condition is still being typed. The
 * leaf match also reads the following index key, without moving the table.
 */
#include "ui/browse/filter_match.h"

#include <cctype>
#include <cstdlib>

#include "core/textutil.h"
#include "platform/table/table.h"
#include "platform/value/datefmt.h"

namespace qv::ui {

namespace {
bool loneSign(const std::string& f) {
  return f.size() == 1 && std::string("<=#>~-").find(f[0]) != std::string::npos;
}
// The filter is compared as a prefix, so a value longer than it can pass and a shorter one cannot.
// With '*' and '#', "A*1" accepts "A 1" but "A#1" refuses it. A nonBlank of 0 turns that second
// wildcard off.
bool wildPrefix(const std::string& v, const std::string& f, char any, char nonBlank) {
  if (v.size() < f.size()) return false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] == any) continue;
    if (nonBlank && f[i] == nonBlank) {
      if (v[i] == ' ') return false;
      continue;
    }
    if (f[i] != v[i]) return false;
  }
  return true;
}
}  // namespace

bool hFdot(const Value& v, const std::string& f) {
  return loneSign(f) || wildPrefix(valueText(v, ""), f, '.', 0);
}

bool hFcar(const Value& v, const std::string& f) {
  return loneSign(f) || wildPrefix(valueText(v, ""), f, '*', '#');
}

bool hFcarLeaf(const Value& v, const std::string& f, const std::string& ownKey, table::Table& t,
               int order) {
  if (f.empty() || f[0] != '~') return hFcar(v, f);
  std::string rest = f.substr(1);
  if (!rest.empty() && !wildPrefix(valueText(v, ""), rest, '*', '#')) return false;
  std::string own = trimBlanks(ownKey);
  // Without a valid order or a key there is nothing to compare with, so the record counts as a
  // leaf.
  if (order < 1 || order > t.orderCount() || own.empty()) return true;
  // Read from the index: the caller may be a filter the engine is running
  // while it moves, so the table must not move here.
  std::string next;
  bool found = false;
  // A failed read or no following key also means leaf, as nothing can extend this key.
  if (!t.keyAfter(order, &next, &found).ok() || !found) return true;
  // Own key "12" followed by "1201" is a parent and is refused; followed by "13" it is a leaf.
  return next.compare(0, own.size(), own) != 0;
}

bool hFdate(const Value& v, const std::string& f) {
  return loneSign(f) || wildPrefix(dtoc(v.date()), f, '.', 0);
}

bool hFnum(const Value& v, const std::string& f) {
  if (loneSign(f)) return true;
  if (f.empty()) return true;
  // A digit or minus at the start means equality and stays part of the number, so "-5" compares
  // with -5. Any other start that is not a sign matches nothing.
  char op = f[0];
  std::string rest = f;
  if (op == '<' || op == '=' || op == '#' || op == '>')
    rest = f.substr(1);
  else if (std::isdigit(static_cast<unsigned char>(op)) || op == '-')
    op = '=';
  else
    return false;
  rest = trimBlanks(rest);
  // A sign followed by blanks passes everything, like the sign alone.
  if (rest.empty()) return true;
  double x = std::strtod(rest.c_str(), nullptr), n = v.num();
  switch (op) {
    case '<':
      return n < x;
    case '>':
      return n > x;
    case '#':
      return n != x;
    default:
      return n == x;
  }
}

bool hFeqne(const Value& v, const std::string& f) {
  if (loneSign(f)) return true;
  std::string s = valueText(v, "");
  if (!f.empty() && (f[0] == '=' || f[0] == '#')) {
    std::string t = f.substr(1);
    std::string val = trimBlanks(s);
    // Padding lets blanks typed after the text be ignored: "=AB " compares "AB " with the value
    // "AB" padded to three.
    if (val.size() < t.size()) val.resize(t.size(), ' ');
    bool eq = val == t;
    return f[0] == '=' ? eq : !eq;
  }
  return s.compare(0, f.size(), f) == 0;
}

// Both sides are put in upper case, so "ros" finds "Pix rosu". A leading '=' means contains and
// '#' means does not contain.
bool hFname(const Value& v, const std::string& f) {
  if (loneSign(f)) return true;
  std::string s = upperAscii(valueText(v, ""));
  if (!f.empty() && (f[0] == '=' || f[0] == '#')) {
    std::string t = upperAscii(trimBlanks(f.substr(1)));
    if (t.empty()) return true;
    bool in = s.find(t) != std::string::npos;
    return f[0] == '=' ? in : !in;
  }
  return s.find(upperAscii(f)) != std::string::npos;
}

std::string nextStr(const std::string& c) {
  // Carry into the previous character when the last one is 255.
  std::string s = c;
  while (!s.empty() && static_cast<unsigned char>(s.back()) == 255) s.pop_back();
  if (s.empty()) return s;
  // No overflow can occur, since trailing 255 bytes were removed: "AB" becomes "AC", and "A"
  // followed by 255 becomes "B".
  s.back() = static_cast<char>(static_cast<unsigned char>(s.back()) + 1);
  return s;
}

}  // namespace qv::ui
