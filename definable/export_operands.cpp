// The operands of a stored export formula (see export_operands.h).
#include "definable/export_operands.h"

#include "platform/value/text.h"

namespace qv::definable {

// Cuts one operand list out of the packed text and splits it at each "}{". For "{A}{B};{C}", list
// 1 is "{A}{B}" and gives A and B, while any other list number takes "{C}". An absent list gives
// no operands and is not damage.
std::vector<std::string> unpackOperands(const std::string& packed, int list, bool* damaged) {
  *damaged = false;
  const std::string t = trimBlanks(packed);
  const bool noFirst = t.compare(0, 2, ";{") == 0;
  const std::size_t s = t.find("};{");
  std::string part;
  if (list == 1)
    part = noFirst ? "" : s == std::string::npos ? t : t.substr(0, s + 1);
  else
    part = noFirst ? t.substr(1) : s == std::string::npos ? "" : t.substr(s + 2);
  std::vector<std::string> out;
  if (part.empty()) return out;
  if (part.size() < 2 || part.front() != '{' || part.back() != '}') {
    *damaged = true;
    return out;
  }
  // Dropping the outer braces leaves "A}{B", so the separator search needs no special case for the
  // first or last operand.
  const std::string inner = part.substr(1, part.size() - 2);
  for (std::size_t from = 0;;) {
    const std::size_t at = inner.find("}{", from);
    out.push_back(rtrimBlanks(inner.substr(from, at == std::string::npos ? at : at - from)));
    if (at == std::string::npos) break;
    from = at + 2;
  }
  while (!out.empty() && trimBlanks(out.back()).empty()) out.pop_back();
  if (out.size() > 15) out.resize(15);
  return out;
}

}  // namespace qv::definable
