// Named constants and interval functions.
//
// Layer: reference. See constants.h.
#include "reference/constants/constants.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/record/buffer.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "reference/lookups.h"
#include "reference/table_scope.h"

namespace qv::reference {
namespace {

// Codes are compared as exactly 12 characters, blanks included. A longer code is cut and a shorter
// one filled, so "ABC" becomes "ABC" followed by nine blanks.
std::string padded(const std::string& code) {
  std::string c = code.substr(0, 12);
  c.resize(12, ' ');
  return c;
}

struct CalcField {
  std::string name;
};

// The error text as COFCT and CODICT deliver it.
std::string delivered(Runtime& rt, const std::string& fn, const std::string& why, bool argError) {
  std::string prefix;
  // The field name is read at the moment the error is built, so it must already be set through
  // calcField when cofct or codict is called.
  if (!calcField(rt).empty()) prefix = "Cimp " + calcField(rt) + ": ";
  return prefix + (argError ? fn + "() - argument eronat !" : fn + "(), " + why);
}

}  // namespace

int rubricWidth(Runtime& rt, const std::string& rubric) {
  TableScope s(rt, "dict");
  table::Table* t = s.table();
  if (!t) return 0;
  int rub = t->fieldPos(col::RUB), lung = t->fieldPos(col::LUNG);
  // The look-up changes both the record and the order, so they are saved here and put back before
  // returning. Position 0 stands for a table that was at its end.
  const std::uint32_t keep = t->eof() ? 0 : t->recNo();
  const int order = t->order();
  (void)t->setOrder(t->orderCount() >= 1 ? 1 : 0);
  (void)t->seek(Value::chr(padded(rubric)), table::SeekMode::Exact);
  // The record's rubric is compared again in full after the seek. Without a match, or without the
  // LUNG column, the width is 0, which callers take as a missing rubric.
  int width = t->found() && !t->eof() && t->get(rub).str() == padded(rubric) && lung
                  ? static_cast<int>(t->get(lung).num())
                  : 0;
  (void)t->setOrder(order);
  (void)t->goTo(keep);
  return width;
}

std::vector<Interval> intervalsOf(Runtime& rt, const std::string& code) {
  std::vector<Interval> out;
  TableScope s(rt, "funi");
  table::Table* t = s.table();
  if (!t) return out;
  int cod = t->fieldPos(col::COD), li = t->fieldPos(col::ARGI), ls = t->fieldPos(col::ARGS),
      cf = t->fieldPos(col::CFIX), cp = t->fieldPos(col::CPRO);
  // CPRO is left out of this test: without that column the percentage is read as 0, while a
  // missing code, limit or fixed amount column gives an empty list.
  if (!cod || !li || !ls || !cf) return out;
  const std::string key = padded(code);
  const std::uint32_t keep = t->eof() ? 0 : t->recNo();
  const int order = t->order();
  (void)t->setOrder(t->orderCount() >= 1 ? 1 : 0);
  // With order 1 the soft seek can start at the first record of the code. Without an index the
  // whole table is read from the top.
  if (t->order() == 1)
    (void)t->seek(Value::chr(key), table::SeekMode::Soft);
  else
    (void)t->goTop();
  for (; !t->eof(); (void)t->skip(1)) {
    if (t->get(cod).str() != key) {
      // In index order the first different code ends the run. In record order, matching intervals
      // may still follow.
      if (t->order() == 1) break;
      continue;
    }
    if (t->deleted()) continue;
    out.push_back(
        {t->get(li).num(), t->get(ls).num(), t->get(cf).num(), cp ? t->get(cp).num() : 0});
  }
  (void)t->setOrder(order);
  (void)t->goTo(keep);
  // directValue and inverseValue take the first interval that fits, so this order decides the
  // result where limits touch or overlap. The stable sort keeps intervals of equal LI in reading
  // order.
  std::stable_sort(out.begin(), out.end(),
                   [](const Interval& a, const Interval& b) { return a.li < b.li; });
  return out;
}

bool directValue(char type, const std::vector<Interval>& in, double x, double* value) {
  *value = 0;
  for (const Interval& i : in) {
    // The type decides who owns a shared limit. With intervals 1000-2000 and 2000-3000, x = 2000
    // falls in the second for "F", but in the first for "I" and "P".
    bool inside = type == 'F'   ? i.li <= x && x < i.ls
                  : type == 'I' ? roundDecimal(i.li, 0) <= x && x <= roundDecimal(i.ls, 0)
                                : i.li <= x && x <= i.ls;
    if (!inside) continue;
    *value = type == 'F' || type == 'I' ? i.cf : i.cf + (x - i.li) * i.cp / 100;
    return true;
  }
  return false;
}

// Solves net = g - (CF + (g - LI) x CP / 100) for g. With LI 1000, LS 2000, CF 100, CP 10 and net
// 1350: (1350 + 100 - 100) / 0.9 = 1500 gross, 150 tax.
bool inverseValue(const std::vector<Interval>& in, double net, double* gross, double* tax) {
  *gross = *tax = 0;
  for (const Interval& i : in) {
    double g = 0;
    bool fits = false;
    // At 100 percent the divisor below would be zero. Every gross amount then leaves the same net,
    // LI - CF, so only that net fits and the lowest gross is taken.
    if (i.cp == 100) {
      g = i.li;
      fits = net == i.li - i.cf;
    } else {
      const double p = i.cp / 100;
      // The gross is rounded to a whole number before the range test. The tax is then taken as the
      // difference, so gross less tax gives back the net.
      g = roundDecimal((net + i.cf - i.li * p) / (1 - p), 0);
      fits = i.li <= g && g <= i.ls;
    }
    if (!fits) continue;
    *gross = g;
    *tax = g - net;
    return true;
  }
  return false;
}

Constant findConstant(Runtime& rt, const std::string& code) {
  Constant c;
  TableScope s(rt, "cf");
  table::Table* t = s.table();
  if (!t) return c;
  const std::string key = padded(code);
  int cod = t->fieldPos(col::COD), tip = t->fieldPos(col::TIP), val = t->fieldPos(col::VALOARE),
      valcod = t->fieldPos(col::VALCOD);
  if (!cod) return c;
  const std::uint32_t keep = t->eof() ? 0 : t->recNo();
  const int order = t->order();
  (void)t->setOrder(t->orderCount() >= 1 ? 1 : 0);
  if (t->order() == 1) {
    (void)t->seek(Value::chr(key), table::SeekMode::Exact);
    c.found = t->found() && !t->eof() && t->get(cod).str() == key;
  } else {
    for ((void)t->goTop(); !c.found && !t->eof(); (void)t->skip(1))
      c.found = t->get(cod).str() == key && !t->deleted();
    // The loop's step runs once more after the match, so the table is moved back onto the found
    // record before its columns are read.
    if (c.found) (void)t->skip(-1);
  }
  if (c.found) {
    c.code = key;
    // The type is trimmed because callers compare it with single letters. VALCOD keeps its blanks,
    // since codict cuts the term to the rubric's width.
    c.type = tip ? trimBlanks(t->get(tip).str()) : "";
    c.valoare = val ? t->get(val).num() : 0;
    c.valcod = valcod ? t->get(valcod).str() : "";
  }
  (void)t->setOrder(order);
  (void)t->goTo(keep);
  return c;
}

bool funiDirCalc(Runtime& rt, const Value& code, const std::string& type, const Value& x,
                 double* value, std::string* error) {
  *value = 0;
  if (!x.isNum() || !code.isText()) {
    *error = text::kBadCall;
    return false;
  }
  std::vector<Interval> in = intervalsOf(rt, code.str());
  if (in.empty()) {
    *error = text::kBadFunction;
    return false;
  }
  // An empty type is calculated as progressive, as directValue also does for letters other than
  // "F" and "I".
  if (!directValue(type.empty() ? 'P' : type[0], in, x.num(), value)) {
    *error = text::kOutOfRange;
    return false;
  }
  error->clear();
  return true;
}

bool funiInvCalc(Runtime& rt, const Value& code, const Value& net, double* gross, double* tax,
                 std::string* error) {
  *gross = *tax = 0;
  if (!code.isText() || !net.isNum()) {
    *error = text::kBadCall;
    return false;
  }
  std::vector<Interval> in = intervalsOf(rt, code.str());
  if (in.empty()) {
    *error = text::kBadFunction;
    return false;
  }
  if (!inverseValue(in, net.num(), gross, tax)) {
    *error = text::kOutOfRange;
    return false;
  }
  error->clear();
  return true;
}

Value cofct(Runtime& rt, const Value& code, const Value& x, std::string* error) {
  error->clear();
  if (!code.isText()) {
    *error = delivered(rt, "COFCT", "", true);
    return Value::num(0);
  }
  const std::string name = rtrimBlanks(code.str());
  Constant c = findConstant(rt, code.str());
  if (!c.found) {
    *error = delivered(rt, "COFCT", name + text::kMissing, false);
    return Value::num(0);
  }
  // The argument x matters for functions only: the constant and code types return here without
  // looking at it, even when it is not a number.
  if (c.type == "C") return Value::num(c.valoare);
  if (c.type == "O" || c.type == "D") return Value::chr(c.valcod);
  double v = 0;
  std::string why;
  if (!funiDirCalc(rt, code, c.type, x, &v, &why))
    *error = delivered(rt, "COFCT", name + " - " + why, false);
  return Value::num(v);
}

Value codict(Runtime& rt, const Value& code, std::string* error) {
  error->clear();
  if (!code.isText()) {
    *error = delivered(rt, "CoDict", "", true);
    return Value();
  }
  const std::string name = rtrimBlanks(code.str());
  Constant c = findConstant(rt, code.str());
  // A constant that exists but is not of type "D" is refused too, with the same text but without
  // its name.
  if (!c.found || c.type != "D") {
    *error = delivered(rt, "CoDict", (c.found ? "" : name) + text::kMissing, false);
    return Value();
  }
  const int width = rubricWidth(rt, c.code);
  if (!width) {
    *error = delivered(rt, "CoDict", name + " - Rubrica inexistenta !", false);
    return Value::chr(c.valcod);
  }
  const std::string value = rtrimBlanks(c.valcod);
  // Blanks within the rubric's width belong to the term, and a longer value is not cut. With width
  // 3, "A" followed by blanks gives "A" and two blanks, while "ABCD" stays whole.
  std::string term = c.valcod.substr(
      0, static_cast<std::size_t>(std::max<int>(width, static_cast<int>(value.size()))));
  // A term absent from the dictionary sets the error, but the term is still returned.
  if (!vfDict(rt, c.code + term).found) {
    *error = delivered(rt, "CoDict", term + " - Termen inexistent !", false);
  }
  return Value::chr(term);
}

// Returned by reference, so callers set and clear the name through it; there is one per Runtime.
std::string& calcField(Runtime& rt) {
  return rt.ext<CalcField>().name;
}

std::string typeName(const std::string& type) {
  static const std::pair<const char*, const char*> names[] = {
      {"C", "Constanta"},
      {"D", "Cod pe baza de dictionar"},
      {"O", "Cod"},
      {"F", "Functie cu cota fixa pe intervale zecimale"},
      {"I", "Functie cu cota fixa pe intervale intregi"},
      {"P", "Functie cu cota progresiva"}};
  for (const auto& [letter, name] : names)
    if (trimBlanks(type) == letter) return name;
  return "";
}

std::optional<std::string> fieldPicture(Runtime& rt, const std::string& alias,
                                        const std::string& field, const std::string& type) {
  TableScope s(rt, alias);
  table::Table* t = s.table();
  int pos = t ? t->fieldPos(field) : 0;
  if (!pos) return std::nullopt;
  const table::FieldDesc& f = t->fields()[static_cast<std::size_t>(pos - 1)];
  int dec = f.dec;
  const bool limit = field == col::ARGI || field == col::ARGS;
  if (limit && trimBlanks(type) == "I") dec = 0;
  // The width counts the decimal point, hence the extra 1. A field of width 15 with 2 decimals has
  // 12 whole digits; for an "I" limit those 12 stay and only the decimals go.
  int whole = f.width - f.dec - (f.dec ? 1 : 0);
  std::string pic(static_cast<std::size_t>(std::max(whole, 1)), '9');
  if (dec) pic += "." + std::string(static_cast<std::size_t>(dec), '9');
  return pic;
}

}  // namespace qv::reference
