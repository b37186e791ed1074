// The titles of the operands of a column export (see export_operand_titles.h).
#include "definable/export_operand_titles.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "core/columns/columns.h"
#include "definable/field_changes.h"
#include "definable/registry.h"
#include "entity/record/table_scope.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// Finds which export field reads each operand number and builds the operand titles from those
// fields. cmpe_GetTitle gathers the calculation formulas of the export file's fields, packs each
// one with packedUpper and steps through it with refCimp. A number in range takes the title of the
// first field that reads it, which titleOf fetches. The two registered functions offer the search
// and the finished titles to formulas.
bool identifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Turns "Cimp( 3 )" into "CIMP(3)", the form refCimp looks for. Blanks inside string literals go
// too, so the result serves for searching and not for evaluation.
std::string packedUpper(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The title an export field gives its operands.
std::string titleOf(Runtime& rt, const std::string& field, bool details) {
  FieldRow row;
  if (!readFieldRow(rt, field, &row)) return "";
  std::string t = row[col::TG].isText() ? row[col::TG].str() : "";
  if (!details) return t;
  const std::string type = row[col::TIP].isText() ? row[col::TIP].str() : " ";
  char w[8];
  std::snprintf(w, sizeof w, "%3d", static_cast<int>(row[col::LGE].num()));
  // With TG "Pret", type N, LGE 10 and LGZ 2 the title becomes "Pret N, 10,2"; for another type a
  // blank stands in place of the LGZ part.
  t += " " + type + "," + w;
  if (type == "N")
    t += "," + std::to_string(static_cast<int>(row[col::LGZ].num()));
  else
    t += " ";
  return t;
}

}  // namespace

int refCimp(const std::string& text, std::size_t* from) {
  const std::size_t at = text.find("CIMP(", *from);
  if (at == std::string::npos) return 0;
  if (at > 0 && identifierChar(text[at - 1])) return 0;
  std::size_t p = at + 5;
  int n = 0;
  while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])))
    n = n * 10 + (text[p++] - '0');
  *from = p;
  return n;
}

std::array<std::string, kOperands> cmpe_GetTitle(Runtime& rt, const std::string& exportCode,
                                                 bool details) {
  std::array<std::string, kOperands> titles;
  const std::string file = currentCode(rt), code = upperAscii(trimBlanks(exportCode));
  entity::TableScope s(rt, "cmpf", 1);
  s.allRows();
  table::Table* t = s.table();
  // An empty code must stop here, because a prefix of length zero would match every row of cmpf.
  if (!t || code.empty()) return titles;
  struct Formula {
    std::string comp, text;
  };
  std::vector<Formula> formulas;
  (void)t->seek(Value::chr(code), table::SeekMode::Soft);
  for (; !t->eof() && t->get(t->fieldPos(col::COMP)).str().compare(0, code.size(), code) == 0;
       (void)t->skip(1)) {
    const std::string fexp = t->get(t->fieldPos(col::FEXP)).str(),
                      tipf = t->get(t->fieldPos(col::TIPF)).str();
    if (!trimBlanks(fexp).empty()) continue;
    if (tipf.compare(0, file.size(), file) != 0 && tipf.compare(0, 1, "~") != 0) continue;
    formulas.push_back(
        {t->get(t->fieldPos(col::COMP)).str(), t->get(t->fieldPos(col::FCALC)).str()});
  }
  std::string done;  // the export field whose formulas gave references
  for (const Formula& f : formulas) {
    // Once a formula of a field gave a reference, the field's next rows are passed over; this
    // relies on the rows of one field being adjacent.
    if (f.comp == done) continue;
    const std::string text = packedUpper(f.text);
    bool gave = false;
    for (std::size_t from = 0;;) {
      const std::size_t before = from;
      const int n = refCimp(text, &from);
      // The number cannot end the loop, since "CIMP(0)" also gives 0; a position that did not move
      // means nothing was found.
      if (from == before) break;
      gave = true;
      if (n >= 1 && n <= kOperands && titles[static_cast<std::size_t>(n - 1)].empty())
        titles[static_cast<std::size_t>(n - 1)] = titleOf(rt, f.comp, details);
    }
    if (gave) done = f.comp;
  }
  return titles;
}

void registerExportOperandTitles(Registry& reg) {
  reg.addCallable("REF_CIMP", [](Runtime&, Args& a) {
    Value* text = a.ref(0);
    const std::string s = text && text->isText() ? text->str() : a[0].isText() ? a[0].str() : "";
    std::size_t from = 0;
    const int n = refCimp(s, &from);
    // For "CIMP(12)+CIMP(3)" the call answers 12 and leaves ")+CIMP(3)" in the caller's variable,
    // ready for the next call.
    if (text) *text = Value::chr(s.substr(std::min(from, s.size())));
    return Value::num(n);
  });
  reg.addCallable("CMPE_GETTITLE", [](Runtime& rt, Args& a) {
    const auto titles =
        cmpe_GetTitle(rt, a[0].isText() ? a[0].str() : "", a[1].isLogical() && a[1].logical());
    std::vector<Value> v;
    for (const std::string& t : titles) v.push_back(Value::chr(t));
    return Value::array(std::move(v));
  });
}

}  // namespace qv::definable
