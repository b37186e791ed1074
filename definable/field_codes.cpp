// Field codes inside formula texts (see field_codes.h).
#include "definable/field_codes.h"

#include "core/core_state.h"
#include "definable/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// Finds and rewrites field codes in formula texts by cutting out runs of upper-case letters,
// digits and underscores and asking the registry whether a run begins with a file's code.
// cmps_Expr does the scan and leaves the replacement to a translator such as cvImpI, which turns
// another file's field into a keyed read and has sal_TrsfAlias rewrite the key. sal_F2Expr goes
// the other way, from columns to codes, while bldFVal and bldIndOrd take validation texts and
// index keys apart. cmps_ExprC replaces plain substrings and knows no word borders.
bool isStart(char c) {
  return c == '_' || (c >= 'A' && c <= 'Z');
}
bool isIdent(char c) {
  return isStart(c) || (c >= '0' && c <= '9');
}

// The identifier run starting at i (an identifier start character).
std::size_t runEnd(const std::string& s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size() && isIdent(s[j])) ++j;
  return j;
}

bool isFieldCode(Runtime& rt, const std::string& id) {
  return id.size() >= 2 && id.size() <= 6 && registeredCode(rt, id.substr(0, 2));
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  if (from.empty()) return s;
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // is not replaced again and the loop ends.
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

// Only s is put in upper case, so the prefix must be given in upper case.
bool startsNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && upperAscii(s.substr(0, prefix.size())) == prefix;
}

bool endsNoCase(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && upperAscii(s.substr(s.size() - suffix.size())) == suffix;
}

}  // namespace

std::string cmps_Fld(const std::string& code) {
  std::string c = rtrimBlanks(code);
  return c.empty() ? c : "S" + c;
}

std::string cmps_Id(Runtime& rt, const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!isStart(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = runEnd(text, i);
    std::string id = text.substr(i, j - i);
    if (isFieldCode(rt, id)) return id;
    i = j;
  }
  return "";
}

std::string cmpTip_CliTip(const std::string& type, const std::string& mode) {
  const bool valueMode = !mode.empty() && mode[0] == 'D';
  if (type == "T" || type == "F") return "C";
  if (valueMode && type == "M") return "C";
  return type;
}

std::string cmps_Expr(Runtime& rt, const std::string& text, const Translator& translate) {
  if (text.empty()) return text;
  const std::string s = trimBlanks(text);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (!isStart(s[i])) {
      out += s[i++];
      continue;
    }
    std::size_t j = runEnd(s, i);
    std::string id = s.substr(i, j - i);
    out += isFieldCode(rt, id) ? translate(id) : id;
    i = j;
  }
  return out;
}

std::string cvImpI(Runtime& rt, const std::string& id) {
  const std::string other = upperAscii(id.substr(0, 2));
  const std::string current = currentCode(rt);
  // From here each check that fails returns the identifier unchanged: an own field, an
  // unregistered file, a file without a slot, a blank key.
  if (other.empty() || other == current) return id;
  if (!sal_FIndex(rt, other)) return id;
  const int slot = slotOf(rt, lowerAscii(other));
  if (slot <= 0) return id;
  // Slots count from 1, the registry vector from 0.
  const std::string key = coreState(rt).registry[static_cast<std::size_t>(slot - 1)].key;
  if (trimBlanks(key).empty()) return id;
  return "ImpI('" + other + "','" + sal_TrsfAlias(key, other, current) + "','S" + id + "')";
}

std::string sal_TrsfAlias(const std::string& key, const std::string& other,
                          const std::string& current) {
  std::string k;
  for (char c : key)
    if (c != ' ') k += c;
  const std::string row = "S" + other;
  // A closing bare file column becomes "T" before the general replacement, which would otherwise
  // turn it into the current file's code: SX301+SX3 gives SX301+"T", then C301+"T". The double
  // quotes matter because cvImpI puts the key between single quotes.
  if (k.size() >= row.size() && k.compare(k.size() - row.size(), row.size(), row) == 0)
    k = k.substr(0, k.size() - row.size()) + "\"T\"";
  return replaceAll(k, row, current);
}

std::string cmps_ExprC(const std::string& text, const std::string& oldCode,
                       const std::string& newCode) {
  return replaceAll(text, "S" + oldCode, "S" + newCode);
}

std::string sal_F2Expr(const std::string& code, const std::string& text) {
  const std::string col = "S" + upperAscii(code), arrow = upperAscii(code) + "->";
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // The arrow counts only where no identifier character precedes it, so XC3-> is not taken for
    // C3->.
    const bool boundary = i == 0 || !isIdent(text[i - 1]);
    if (boundary && startsNoCase(text.substr(i), arrow) &&
        text.compare(i + arrow.size(), col.size(), col) == 0) {
      std::size_t j = runEnd(text, i + arrow.size());
      // The extra 1 skips the column's leading S: c3->SC301 leaves C301.
      out += text.substr(i + arrow.size() + 1, j - i - arrow.size() - 1);
      i = j;
      continue;
    }
    if (!isStart(text[i])) {
      out += text[i++];
      continue;
    }
    std::size_t j = runEnd(text, i);
    std::string id = text.substr(i, j - i);
    out += id.size() > col.size() - 1 && id.compare(0, col.size(), col) == 0 ? id.substr(1) : id;
    i = j;
  }
  return out;
}

Value bldCb(Runtime& rt, const std::string& text) {
  const std::string t = trimBlanks(text);
  if (t.empty()) return Value();
  return rt.eval("{|| " + t + " }");
}

JoinedFormula bldFVal(const std::string& text) {
  const std::string t = trimBlanks(text);
  // Leading markers are tried first, so a text with markers at both ends keeps the closing one
  // inside its formula.
  if (startsNoCase(t, ".AND.")) return {t.substr(5), ".AND.~"};
  if (startsNoCase(t, ".OR.")) return {t.substr(4), ".OR.~"};
  // The whole ".AND." is the marker: "C301>0AND." is no join form.
  if (endsNoCase(t, ".AND.")) return {t.substr(0, t.size() - 5), "~.AND."};
  if (endsNoCase(t, ".OR.")) return {t.substr(0, t.size() - 4), "~.OR."};
  return {"", ""};
}

std::vector<std::string> bldIndOrd(Runtime& rt, const std::string& fileCode,
                                   const std::vector<std::string>& keys) {
  // The result has eight places however many keys come in; an order without a key or without a
  // leading field keeps "".
  std::vector<std::string> out(8);
  const std::string lead = "S" + upperAscii(fileCode);
  for (std::size_t n = 0; n < 8 && n < keys.size(); ++n) {
    std::string k;
    for (char c : keys[n])
      if (c != ' ') k += c;
    if (startsNoCase(k, "H_DTOC(") && k.find("AA.LL.ZZ") != std::string::npos) k = k.substr(7);
    // Only the opening part of the call is removed. The closing bracket does no harm, as the scan
    // below stops where the identifier ends.
    if (startsNoCase(k, "DESCEND(")) k = k.substr(8);
    if (k.compare(0, lead.size(), lead) != 0) continue;
    // Without its first S the key SC301+SC302 scans as C301+SC302, and C301 is the first field
    // code found.
    std::string id = cmps_Id(rt, k.substr(1));
    if (!id.empty()) out[n] = padRight(id, 6);
  }
  return out;
}

}  // namespace qv::definable
