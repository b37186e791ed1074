// Calculated fields of a definable file (see calc.h).
#include "definable/calc.h"

#include <cctype>

#include "core/interaction.h"
#include "definable/descriptors.h"
#include "definable/field_vars.h"
#include "definable/registry.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// The run's missing-formula marks: one character per descriptor.
struct CalcRun {
  // Position i belongs to descriptor i: 'X' when no formula fitted, a blank otherwise.
  std::string marks;
};

// Returns a reference to the state kept with the Runtime, so marks set by a calculation are still
// there when sal_FldNoFrm or mesajEroare reads them.
std::string& marks(Runtime& rt) {
  return rt.ext<CalcRun>().marks;
}

// CALC_FLD of the interval functions, when they are linked.
void tellCalcField(Runtime& rt, const std::string& code) {
  // The function is optional, so it is looked up first and its absence is no error.
  if (!rt.registry().find("CALC_FLD")) return;
  std::vector<Value> args{Value::chr(code)};
  (void)rt.callFunction("CALC_FLD", args);
}

// Anything that is not a block yields nil, which calcField takes as the signal to try its next
// source.
Value run(Runtime& rt, const Value& block) {
  return block.isBlock() ? rt.callBlock(block, {}) : Value();
}

// Stores v into the field's variable when its kind fits; reports otherwise.
void store(Runtime& rt, const Value& d, Value v, bool cut) {
  if (valueKind(v) != storageKind(d)) {
    showCoreMessage(rt, padRight(dtext(d, dCode), 6) + " - tip cimp # tip valoare");
    return;
  }
  const std::string type = dtext(d, dType);
  if (v.isNum()) {
    // The value is rounded to the field's decimals and carries its width and decimals along.
    const int dec = dnum(d, dDec);
    v = Value::num(roundDecimal(v.num(), dec), dnum(d, dWidth), dec);
  } else if (cut && (type == "C" || type == "T")) {
    // Cuts, then pads, to the exact width: with width 5, "abcdefg" becomes "abcde" and "ab" gains
    // three blanks.
    v = Value::chr(padRight(v.str().substr(0, static_cast<std::size_t>(dnum(d, dWidth))),
                            static_cast<std::size_t>(dnum(d, dWidth))));
  }
  rt.setVar(varName(d), std::move(v));
}

// Accepts the two-character file code, 'Z', a digit and at most one more character, whatever that
// is. For file "AB", "ABZ1" and "ABZ12" pass, while "ABZ" is too short.
bool isErrorField(const std::string& code, const std::string& file) {
  const std::string c = rtrimBlanks(code);
  if (c.size() < 4 || c.size() > 5 || c.compare(0, 2, file) != 0 || c[2] != 'Z') return false;
  return c[3] >= '0' && c[3] <= '9';
}

}  // namespace

namespace {

// Computes field i (descriptor d) by its formula for the condition field's
// value; no formula fits: the field is marked in `m`.
void calcField(Runtime& rt, const Value& d, std::size_t i, std::string& m) {
  const Value& formulas = dslot(d, dFormulas);
  tellCalcField(rt, dtext(d, dCode));
  // The first formula whose condition value begins with the condition
  // field's value (the catch-all "~" sorts last); no condition field: the first.
  const bool hasCond = !trimBlanks(dtext(d, dCond)).empty();
  Value condValue = hasCond ? rt.getVar(rtrimBlanks(dtext(d, dCond))) : Value();
  const std::string cv = condValue.isText() ? condValue.str() : "";
  const Value* chosen = nullptr;
  for (const Value& p : formulas.arrayRef()->items) {
    const std::string tipf = p.arrayRef()->items[0].str();
    // The field's value must be a prefix of the formula's condition, not the reverse: "A" fits
    // "A1", but "A1" does not fit "A". An empty or non-text value has length 0 and so fits the
    // first formula.
    if (!hasCond || tipf.compare(0, 1, "~") == 0 || tipf.compare(0, cv.size(), cv) == 0) {
      chosen = &p;
      break;
    }
  }
  if (!chosen) {
    // The variable is not touched here, so it keeps its former value while the mark reports the
    // field.
    m[i] = 'X';
    return;
  }
  // Clears a mark left by an earlier calculation.
  m[i] = ' ';
  Value v = run(rt, chosen->arrayRef()->items[1]);
  // A nil result falls back to the field's initial value, and then to the empty value of its kind.
  if (v.isNil()) v = run(rt, dslot(d, dInit));
  if (v.isNil()) v = emptyValue(d);
  store(rt, d, std::move(v), true);
}

// A computed field: open, with formulas, and not typed by hand when only
// those are asked for.
bool computed(const Value& d, bool notManualOnly) {
  if (!dslot(d, dOpen).logical()) return false;
  if (notManualOnly && dtext(d, dFormMarks).find_first_of("MC") != std::string::npos) return false;
  const Value& formulas = dslot(d, dFormulas);
  // Callers rely on this test: calcField and reads go through the formula array without checking
  // it again.
  return formulas.isArray() && !formulas.arrayRef()->items.empty();
}

bool identChar(char c) {
  // The cast is needed because isalnum is undefined for negative char values, which letters
  // outside ASCII can give.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// `name` appears in `text` as a whole word (case ignored).
bool namesWord(const std::string& text, const std::string& name) {
  const std::string t = upperAscii(text);
  // Looks at every occurrence, since an early one may be part of a longer name: in "ABC+AB" the
  // name "AB" is rejected at 0 and accepted at 4. Only the text is upper-cased here, so the name
  // must already be.
  for (std::size_t at = t.find(name); at != std::string::npos; at = t.find(name, at + 1)) {
    const bool before = at > 0 && identChar(t[at - 1]);
    const bool after = at + name.size() < t.size() && identChar(t[at + name.size()]);
    if (!before && !after) return true;
  }
  return false;
}

// The field's value depends on one of `codes`: its condition field, or a
// formula that names one.
bool reads(const Value& d, const std::vector<std::string>& codes) {
  const std::string cond = upperAscii(trimBlanks(dtext(d, dCond)));
  for (const std::string& code : codes) {
    if (cond == code) return true;
    for (const Value& p : dslot(d, dFormulas).arrayRef()->items) {
      const Value& block = p.arrayRef()->items[1];
      if (block.isBlock() && namesWord(std::string(block.blockRef()->text()), code)) return true;
    }
  }
  return false;
}

}  // namespace

// Calculates the fields in descriptor order. A blank code covers them all; otherwise work starts
// with the field after the named one, and an unknown code calculates nothing. Mode "R" leaves out
// fields whose marks contain M or C.
void sal_Calc1(Runtime& rt, const std::string& mode, const std::string& code) {
  const std::vector<Value>* all = descriptors(rt);
  if (!all) return;
  std::string& m = marks(rt);
  if (m.size() < all->size()) m.resize(all->size(), ' ');
  // Padded to six characters because the comparison with the descriptor's code is exact, blanks
  // included.
  const std::string after = padRight(upperAscii(code), 6);
  bool started = trimBlanks(code).empty();
  for (std::size_t i = 0; i < all->size(); ++i) {
    const Value& d = (*all)[i];
    if (!started) {
      started = dtext(d, dCode) == after;
      continue;
    }
    if (computed(d, mode == "R")) calcField(rt, d, i, m);
  }
  tellCalcField(rt, "");
}

// Recalculates what depends on a changed field, directly or through other fields, in a single
// forward pass. When B reads A and C reads B, a change of A reaches C if the descriptors stand in
// the order B, C.
void recalculateReaders(Runtime& rt, const std::string& code) {
  const std::vector<Value>* all = descriptors(rt);
  if (!all) return;
  std::string& m = marks(rt);
  if (m.size() < all->size()) m.resize(all->size(), ' ');
  std::vector<std::string> changed{upperAscii(trimBlanks(code))};
  bool any = false;
  for (std::size_t i = 0; i < all->size(); ++i) {
    const Value& d = (*all)[i];
    // The order of the tests matters: reads needs the formula array that computed has confirmed.
    if (!computed(d, true) || !reads(d, changed)) continue;
    calcField(rt, d, i, m);
    // From here on, later fields that read this one count as affected too.
    changed.push_back(upperAscii(trimBlanks(dtext(d, dCode))));
    any = true;
  }
  if (any) tellCalcField(rt, "");
}

void art_Init(Runtime& rt) {
  const std::vector<Value>* all = descriptors(rt);
  if (!all) return;
  for (const Value& d : *all) {
    if (!dslot(d, dOpen).logical() || !dslot(d, dInit).isBlock()) continue;
    // Without cutting, text keeps the length its block gave it; numbers are still rounded. Each
    // value is set at once, so later blocks can use it.
    store(rt, d, run(rt, dslot(d, dInit)), false);
  }
}

std::string sal_FldNoFrm(Runtime& rt, const std::string& action, int n) {
  std::string& m = marks(rt);
  const std::string a = upperAscii(trimBlanks(action));
  if (a == "INIT") {
    m.assign(static_cast<std::size_t>(std::max(0, n)), ' ');
  } else if ((a == "ADD" || a == "DEL") && n >= 1) {
    if (m.size() < static_cast<std::size_t>(n)) m.resize(static_cast<std::size_t>(n), ' ');
    // n counts from 1, the marks from 0.
    m[static_cast<std::size_t>(n - 1)] = a == "ADD" ? 'X' : ' ';
  } else if (a == "GET") {
    const std::vector<Value>* all = descriptors(rt);
    std::string codes;
    // Bounded by both lengths, as the marks may be longer or shorter than the current descriptor
    // list.
    for (std::size_t i = 0; all && i < m.size() && i < all->size(); ++i)
      if (m[i] == 'X') codes += (codes.empty() ? "" : ", ") + trimBlanks(dtext((*all)[i], dCode));
    return codes.empty() ? "" : "*** " + codes + " fara frm. de calcul adecvat";
  }
  return "";
}

std::string mesajEroare(Runtime& rt, bool all) {
  // A missing formula takes precedence: the error fields are not looked at while a mark is set.
  std::string missing = sal_FldNoFrm(rt, "GET", 0);
  if (!missing.empty()) return missing;
  const std::vector<Value>* ds = descriptors(rt);
  if (!ds) return "";
  const std::string file = currentCode(rt);
  std::string out;
  // The most severe level goes first, so with all false the result is the first message of the
  // highest level present.
  for (int level = 3; level >= 1; --level) {
    for (const Value& d : *ds) {
      const std::string type = dtext(d, dType);
      if ((type != "C" && type != "T") || !isErrorField(dtext(d, dCode), file)) continue;
      Value v = rt.getVar(varName(d));
      std::string text = v.isText() ? trimBlanks(v.str()) : "";
      if (text.empty()) continue;
      // A text without a star is treated as level 3: "abc" becomes "*** abc".
      if (text[0] != '*') text = "*** " + text;
      if (!nivelErr(level, text)) continue;
      out += (out.empty() ? "" : ";") + text;
      if (!all) return out;
    }
  }
  return out;
}

// The levels exclude each other by the number of leading stars: "*x" is 1, "**x" is 2, and three
// or more are 3.
bool nivelErr(int level, const std::string& t) {
  auto starts = [&](const char* p) { return t.rfind(p, 0) == 0; };
  if (level == 3) return starts("***");
  if (level == 2) return starts("**") && !starts("***");
  if (level == 1) return starts("*") && !starts("**");
  return false;
}

}  // namespace qv::definable
