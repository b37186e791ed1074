// The texts of a field's formulas in the field listings (see field_formula_texts.h).
#include "definable/field_formula_texts.h"

#include <algorithm>

#include "core/columns/columns.h"
#include "entity/record/table_scope.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// Holds copies of the two columns, so the list stays valid after calculations has closed its table
// scope.
struct Formula {
  std::string cond, text;
};

// The field's calculation formulas in key order.
std::vector<Formula> calculations(Runtime& rt, const std::string& field) {
  std::vector<Formula> out;
  entity::TableScope s(rt, "cmpf", 1);
  s.allRows();
  table::Table* t = s.table();
  if (!t) return out;
  // The two blanks stand where an export code would be, so export formulas of the same field are
  // left out. The loop can stop at the first other key, because equal keys are adjacent in this
  // order.
  const std::string key = padRight(upperAscii(trimBlanks(field)), 6) + "  ";
  (void)t->seek(Value::chr(key), table::SeekMode::Soft);
  for (; !t->eof() &&
         (t->get(t->fieldPos(col::COMP)).str() + t->get(t->fieldPos(col::FEXP)).str()) == key;
       (void)t->skip(1))
    out.push_back({t->get(t->fieldPos(col::TIPF)).str(), t->get(t->fieldPos(col::FCALC)).str()});
  return out;
}

// The text in pieces of `width` (the last one shorter); none for an empty text.
std::vector<std::string> pieces(const std::string& text, std::size_t width) {
  std::vector<std::string> out;
  // Only trailing blanks go, so leading ones keep their place. A text of 120 characters in width
  // 50 gives 50, 50 and 20.
  const std::string t = rtrimBlanks(text);
  for (std::size_t at = 0; at < t.size(); at += width) out.push_back(t.substr(at, width));
  return out;
}

Value lines(const std::vector<std::string>& v) {
  std::vector<Value> out;
  for (const std::string& l : v) out.push_back(Value::chr(l));
  return Value::array(std::move(out));
}

}  // namespace

std::vector<std::string> cmpf_Print(Runtime& rt, const std::string& field) {
  std::vector<std::string> out;
  for (const Formula& f : calculations(rt, field)) {
    // The heading line is written even when the formula is empty, unlike in cmpf_FPrint.
    out.push_back(padRight("     CAL: " + trimBlanks(f.cond) + " =", 60));
    for (const std::string& p : pieces(f.text, 50))
      if (!trimBlanks(p).empty()) out.push_back(std::string(10, ' ') + p);
  }
  return out;
}

std::vector<std::string> cmpf_FPrint(Runtime& rt, const std::string& field) {
  std::vector<std::string> out;
  for (const Formula& f : calculations(rt, field)) {
    const std::string text = rtrimBlanks(f.text);
    if (trimBlanks(text).empty()) continue;
    // The condition value is not trimmed: 30 characters plus " = " make the 33 that further lines
    // indent by, and 33 + 72 + 1 = 106. A text of 100 characters prints as 72 and 28.
    out.push_back(padRight(f.cond + " = " + text.substr(0, 72) + " ", 106));
    if (text.size() > 72)
      for (const std::string& p : pieces(text.substr(72), 72))
        out.push_back(padRight(std::string(33, ' ') + p, 106));
  }
  return out;
}

std::vector<std::string> cmpf_EPrint(const std::array<std::string, kOperands>& titles,
                                     const ExportLists& lists) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < static_cast<std::size_t>(kOperands); ++i) {
    const std::vector<std::string> one = pieces(lists.list1[i], 36),
                                   two = pieces(lists.list2[i], 36);
    // The longer list sets the number of lines: 80 characters beside 10 give 3 pieces and 1, so 3
    // lines, the last two with a blank right side. With both empty n is 0 and the operand prints
    // nothing, even if it has a title.
    const std::size_t n = std::max(one.size(), two.size());
    for (std::size_t k = 0; k < n; ++k)
      out.push_back(
          (k == 0 ? padRight(titles[i].substr(0, std::min<std::size_t>(20, titles[i].size())), 20) +
                        " "
                  : std::string(21, ' ')) +
          padRight(k < one.size() ? one[k] : "", 36) + " " +
          padRight(k < two.size() ? two[k] : "", 36) + " ");
  }
  return out;
}

void registerFieldFormulaTexts(Registry& reg) {
  reg.addCallable("CMPF_PRINT", [](Runtime& rt, Args& a) {
    return lines(cmpf_Print(rt, a[0].isText() ? a[0].str() : ""));
  });
  reg.addCallable("CMPF_FPRINT", [](Runtime& rt, Args& a) {
    return lines(cmpf_FPrint(rt, a[0].isText() ? a[0].str() : ""));
  });
}

}  // namespace qv::definable
