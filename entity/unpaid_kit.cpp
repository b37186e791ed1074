// The unpaid lists' questions and brackets (see unpaid_kit.h).
#include "entity/unpaid_kit.h"

#include "core/by_name.h"
#include "core/core_screen.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"

namespace qv::entity {

// Asks for the cut-off date of the unpaid lists through dialogs called by name and packs the
// answers into an UnpaidAsk. The dialogs answer through the argument vector, so ask is read again
// after the call, and only when the result is logical true. The overdue question also gathers its
// age brackets by the code it was given.
const char* moneyWord(bool lei) {
  return lei ? "LEI" : "VALUTA";
}

std::optional<UnpaidAsk> askUnpaidCutOff(Runtime& rt, const std::string& title) {
  std::vector<Value> ask{Value::chr(title), Value::chr("Pina la data: XXXXXXXX (inclusiv)"),
                         Value::date(Date{})};
  std::optional<Value> r = rundata::callWithRefs(rt, "GETDATA", ask);
  if (!r || !r->isLogical() || !r->logical()) return std::nullopt;
  UnpaidAsk a;
  // A value that is no date becomes the empty date here, while askOverdueCutOff gives nullopt for
  // it.
  a.cutOff = ask[2].isDate() ? ask[2].date() : Date{};
  a.workDay = workingDay(rt);
  return a;
}

std::optional<UnpaidAsk> askOverdueCutOff(Runtime& rt, const char* kind, const std::string& title,
                                          const char* bracketsCode) {
  std::vector<Value> ask{Value::chr(kind), Value::chr(title), Value::date(workingDay(rt)),
                         Value::chr("")};
  std::optional<Value> r = rundata::callWithRefs(rt, "GETDATATIPL", ask);
  if (!r || !r->isLogical() || !r->logical() || !ask[2].isDate()) return std::nullopt;
  UnpaidAsk a;
  a.cutOff = ask[2].date();
  a.workDay = workingDay(rt);
  a.quick = ask[3].isText() && trimBlanks(ask[3].str()) == "2";
  a.brackets = readAgeBrackets(rt, bracketsCode);
  return a;
}

std::vector<AgeBracket> readAgeBrackets(Runtime& rt, const char* code) {
  std::vector<AgeBracket> out;
  std::optional<Value> v = callByName(rt, "FUNI_CITINT", {Value::chr(code)});
  if (!v || !v->isArray()) return out;
  for (const Value& row : v->arrayRef()->items) {
    // Rows skipped for their shape use up no place; once nine brackets are kept, the later rows
    // are passed over.
    if (!row.isArray() || row.arrayRef()->items.size() < 3 || out.size() == 9) continue;
    const auto& i = row.arrayRef()->items;
    // The row's first value is not used: a row of 7, 1, 30 gives lower 1 and upper 30. A bound
    // that is not a number counts as 0.
    out.push_back({i[1].isNum() ? i[1].num() : 0, i[2].isNum() ? i[2].num() : 0});
  }
  return out;
}

Date workingDay(Runtime& rt) {
  const Value v = rt.getVar("DATACURENTA");
  return v.isDate() ? v.date() : Date{};
}

void sayExtracting(Runtime& rt) {
  if (const auto& line = coreScreen(rt).messageLine) line("Extragere date. Asteptati, ...");
}

}  // namespace qv::entity
