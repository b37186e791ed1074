// The packed text of an export formula (see export_formula_pack.h).
#include "definable/export_formula_pack.h"

#include <vector>

#include "core/interaction.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// Unused operands are full-width blanks like the padded ones, so every slot has the same width.
Operands blanks() {
  Operands o;
  o.fill(std::string(kOperandWidth, ' '));
  return o;
}

// Looks only at the two ends of the list; an empty list is valid, since either list may be
// missing.
bool packedShape(const std::string& list) {
  return list.empty() || ((list.front() == '{' || list.front() == '}') && list.back() == '}');
}

}  // namespace

// Cuts out the wanted list, then splits it. In "{a}{}{c};{x}" the separator "};{" starts at 7, so
// list 1 is the first 8 characters and list 2 starts at 9. A leading ";{" means that list 1 is
// empty.
std::optional<Operands> cmpe_GetOper(const std::string& packedIn, int list) {
  const std::string text = trimBlanks(packedIn);
  const std::size_t s = text.find("};{");
  const bool leads = text.compare(0, 2, ";{") == 0;
  std::string part;
  if (list == 2)
    part = leads ? text.substr(1) : s == std::string::npos ? "" : text.substr(s + 2);
  else
    part = leads ? "" : s == std::string::npos || s == 0 ? text : text.substr(0, s + 1);
  if (!packedShape(part)) return std::nullopt;
  Operands out = blanks();
  if (part.empty()) return out;
  // Dropping the first brace and adding one at the end makes every operand finish with "}{":
  // "{a}{}{c}" becomes "a}{}{c}{" and splits into "a", "" and "c". Operands past the fifteenth are
  // ignored.
  const std::string rest = part.substr(1) + "{";
  std::size_t at = 0;
  for (int i = 0; i < kOperands; ++i) {
    const std::size_t end = rest.find("}{", at);
    if (end == std::string::npos) break;
    out[static_cast<std::size_t>(i)] = padRight(rest.substr(at, end - at), kOperandWidth);
    at = end + 2;
  }
  return out;
}

std::string cmpe_PutOper(const Operands& texts) {
  // Empty operands after the last filled one are dropped, while those before it stay as "{}" to
  // keep the positions.
  int last = -1;
  for (int i = 0; i < kOperands; ++i)
    if (!trimBlanks(texts[static_cast<std::size_t>(i)]).empty()) last = i;
  std::string out;
  for (int i = 0; i <= last; ++i)
    out += "{" + rtrimBlanks(texts[static_cast<std::size_t>(i)]) + "}";
  return out;
}

std::string packExport(const Operands& list1, const Operands& list2) {
  const std::string second = cmpe_PutOper(list2);
  return cmpe_PutOper(list1) + (second.empty() ? "" : ";" + second);
}

ExportLists unpackExport(const std::string& packed) {
  ExportLists out;
  // Both lists must be readable; one bad list blanks the two, so half a formula is never shown as
  // if it were whole.
  const std::optional<Operands> one = cmpe_GetOper(packed, 1), two = cmpe_GetOper(packed, 2);
  out.damaged = !one || !two;
  out.list1 = one && two ? *one : blanks();
  out.list2 = one && two ? *two : blanks();
  return out;
}

std::string operandError(Runtime& rt, const std::string& operand) {
  const std::string t = trimBlanks(operand);
  if (t.empty()) return "";
  // The separators are looked for apart from compiling, because a quoted text such as 'a}{b' can
  // compile and still be split in two when unpacked.
  if (t.find("}{") != std::string::npos || t.find("};{") != std::string::npos ||
      rt.compile(t) == nullptr)
    return "Eroare de sintaxa !";
  return "";
}

void registerExportFormulaPack(Registry& reg) {
  reg.addCallable("CMPE_GETOPER", [](Runtime& rt, Args& a) {
    const std::string text = a[0].isText() ? a[0].str() : "";
    // Only the number 2 selects the second list; a missing argument or another number gives the
    // first.
    const int list = a[1].isNum() ? static_cast<int>(a[1].num()) : 1;
    const std::optional<Operands> o = cmpe_GetOper(text, list == 2 ? 2 : 1);
    if (!o) showCoreMessage(rt, "de structura in formula de export !");
    // An empty text always unpacks, so value() cannot fail and the caller gets fifteen blanks
    // after the message.
    const Operands texts = o ? *o : cmpe_GetOper("", 1).value();
    std::vector<Value> v;
    for (const std::string& s : texts) v.push_back(Value::chr(s));
    return Value::array(std::move(v));
  });
  reg.addCallable("CMPE_PUTOPER", [](Runtime&, Args& a) {
    Operands texts;
    if (a[0].isArray()) {
      const std::vector<Value>& items = a[0].arrayRef()->items;
      // Items past the fifteenth are ignored, and missing ones stay empty.
      for (std::size_t i = 0; i < items.size() && i < texts.size(); ++i)
        texts[i] = items[i].isText() ? items[i].str() : "";
    }
    return Value::chr(cmpe_PutOper(texts));
  });
}

}  // namespace qv::definable
