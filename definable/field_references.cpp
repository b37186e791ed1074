// Whether a field is referred to (see field_references.h).
#include "definable/field_references.h"

#include <functional>
#include <vector>

#include "core/columns/columns.h"
#include "core/interaction.h"
#include "definable/field_code_words.h"
#include "entity/record/table_scope.h"
#include "entity/screen_parts.h"
#include "platform/formula/registry.h"
#include "platform/table/table.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// Every live row of the alias until `hit` answers a message.
std::string firstHit(Runtime& rt, const std::string& alias,
                     const std::function<std::string(table::Table& t)>& hit) {
  // The rows are visited from the top and the first message that is not empty ends the walk. An
  // empty answer from `hit` means that the row does not refer to the field.
  entity::TableScope s(rt, alias, 0);
  s.allRows();  // a browse's selection hides no reference
  table::Table* t = s.table();
  if (!t) return "";
  for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1))
    if (std::string m = hit(*t); !m.empty()) return m;
  return "";
}

// A search under way, on the message line: nothing waits for a key.
void announce(Runtime& rt, const char* text) {
  // Without a toolkit the search runs unannounced.
  if (ui::Toolkit* tk = entity::toolkitOf(rt)) (void)tk->mesHlp(text);
}

// Values are trimmed so that they can equal the trimmed code. A missing column gives "", which
// matches no code, since cmps_Referit turns empty codes away.
std::string column(table::Table& t, const std::string& name) {
  const int pos = t.fieldPos(name);
  return pos ? trimBlanks(t.get(pos).str()) : std::string();
}

}  // namespace

std::string cmps_Referit(Runtime& rt, const std::string& codeIn) {
  const std::string code = trimBlanks(codeIn);
  // An empty code would equal every unfilled condition column, so it stops here.
  if (code.empty()) return "";
  // The field's own condition column comes first, then those of the exports, E1COND to EJCOND.
  std::vector<std::string> conds = {col::COND};
  for (const char* e : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F",
                        "G", "H", "I", "J"})
    conds.push_back(std::string("E") + e + "COND");

  announce(rt, "Se verifica daca este referit in descrierile de cimpuri.");
  std::string m = firstHit(rt, "cmps", [&](table::Table& t) -> std::string {
    const std::string own = column(t, col::COMP);
    // A field's description may mention the field itself without counting as a reference.
    if (own == code) return "";
    bool used = codeOccursInText(column(t, col::FINI), code) ||
                codeOccursInText(column(t, col::FVAL), code);
    for (const std::string& c : conds) used = used || column(t, c) == code;
    return used ? code + " referit din descrierea cimpului " + own : "";
  });
  if (m.empty()) {
    announce(rt, "Se verifica daca este referit in formule.");
    m = firstHit(rt, "cmpf", [&](table::Table& t) -> std::string {
      const std::string own = column(t, col::COMP);
      // Here the field's own rows do count: a C301 that still has formulas is reported as referred
      // to, whatever their text says.
      return own == code || codeOccursInText(column(t, col::FCALC), code)
                 ? code + " referit din formulele asociate de cimpul " + own
                 : "";
    });
  }
  if (m.empty()) {
    announce(rt, "Se verifica daca este referit in operatii/ferestre/liste");
    m = firstHit(rt, "tfl", [&](table::Table& t) -> std::string {
      bool used = false;
      // These columns hold formulas, so the code may stand anywhere in them as a word: C307 is
      // found in "C307+1".
      for (const char* c : {col::OPER1, col::OPER2, col::OPER3, col::OPER4, col::OPER5, col::OPER6,
                            col::FILV, col::FILT})
        used = used || codeOccursInText(column(t, c), code);
      // These columns hold a bare field code, so only equality counts.
      for (const char* c : {col::FILC, col::GR1, col::GR2, col::GR3})
        used = used || column(t, c) == code;
      return used ? code + " referit din " + column(t, col::TIP) + " " + column(t, col::NR) : "";
    });
  }
  // The message waits until the search that found it has closed its table scope.
  if (!m.empty()) showCoreMessage(rt, m);
  return m;
}

void registerFieldReferences(Registry& reg) {
  reg.add(
      "CMPS_REFERIT",
      +[](Runtime& rt, Args& a) {
        // An argument that is not text falls back to the form's field; if that is not text either,
        // the code is empty and the answer is false.
        const Value v = a[0].isText() ? a[0] : rt.getVar("CMPS_COMP");
        const std::string code = v.isText() ? v.str() : "";
        return Value::logical(!cmps_Referit(rt, code).empty());
      },
      0, 1);
}

}  // namespace qv::definable
