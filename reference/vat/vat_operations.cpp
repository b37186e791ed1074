// VAT operation codes.
//
// Layer: reference. See vat_operations.h.
#include "reference/vat/vat_operations.h"

#include "core/textutil.h"
#include "reference/lookups.h"

namespace qv::reference {

// Splits an operation code into parts by character class and checks them against the dictionary.
// checkOptva takes each part through optvaPart and looks it up under the kind's rubric; firstOptva
// runs that check over the codes optvaList reads from a runtime variable.
char optvaClass(char c) {
  if (c >= '0' && c <= '9') return '1';
  if (c >= 'A' && c <= 'Z') return 'A';
  if (c >= 'a' && c <= 'z') return 'a';
  return '*';
}

std::string optvaPart(char cls, const std::string& code) {
  std::string part;
  // A blank has class '*', so the trailing padding must go first or it would count as a part.
  for (char c : rtrimBlanks(code))
    if (optvaClass(c) == cls) part += c;
  return part;
}

std::string putOptva(char c, const std::string& code) {
  std::string out = rtrimBlanks(code);
  const char cls = optvaClass(c);
  std::size_t first = std::string::npos;
  std::string kept;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (optvaClass(out[i]) != cls) {
      kept += out[i];
    } else if (first == std::string::npos) {
      // The new character takes the place of the first of its class and the others of that class
      // are dropped: '7' put in "12Ab" gives "7Ab".
      first = kept.size();
      kept += c;
    }
  }
  if (first == std::string::npos) kept += c;
  return kept;
}

OptvaCheck checkOptva(Runtime& rt, const std::string& kind, const std::string& code) {
  OptvaCheck r;
  if (trimBlanks(code).empty()) {
    r.valid = true;
    r.text = text::kOptvaNone;
    return r;
  }
  const std::string rubric = "Oper.TVA  /" + kind.substr(0, 1);
  std::vector<std::string> names;
  // This order decides which fault is told first. For kind "E", "1Ab" looks up the rubric followed
  // by "1", "A" and "b".
  for (char cls : {'1', 'A', 'a', '*'}) {
    std::string part = optvaPart(cls, code);
    if (part.empty()) {
      if (cls == '*') continue;  // the other characters are optional
      r.text = text::kOptvaIncomplete;
      return r;
    }
    DictTerm t = vfDict(rt, rubric + part);
    if (!t.found || rtrimBlanks(t.term) != part) {
      r.text = part + text::kOptvaMissing;
      return r;
    }
    names.push_back(rtrimBlanks(t.name.str()));
  }
  r.valid = true;
  for (std::size_t i = 0; i < names.size(); ++i) r.text += (i ? ", " : "") + names[i];
  return r;
}

std::vector<std::string> optvaList(Runtime& rt, const std::string& kind) {
  std::vector<std::string> codes;
  // Any kind but "I" reads the sales list.
  const char* var = kind == "I" ? "XR_LOPTVA" : "XF_LOPTVA";
  if (!rt.hasVar(var)) return codes;
  Value v = rt.getVar(var);
  if (v.isArray()) {
    for (const Value& x : v.arrayRef()->items)
      if (x.isText()) codes.push_back(x.str());
  } else if (v.isText()) {
    // A text list: codes separated by commas or blanks.
    for (const std::string& c : splitAt(v.str(), ','))
      if (!trimBlanks(c).empty()) codes.push_back(trimBlanks(c));
  }
  return codes;
}

std::string firstOptva(Runtime& rt, const std::string& kind) {
  for (const std::string& c : optvaList(rt, kind))
    if (!trimBlanks(c).empty() && checkOptva(rt, kind, c).valid) {
      std::string out = trimBlanks(c);
      out.resize(5, ' ');
      return out;
    }
  return "     ";
}

}  // namespace qv::reference
