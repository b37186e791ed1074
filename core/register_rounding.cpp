// Formula bindings of the roundings and number texts (see register_rounding.h).
#include "core/register_rounding.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/rounding.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv {
namespace {

// H_REPARTN(nTotal, aWeights, nFactor, nDec): weights that are not numbers count 0.
Value repartN(Runtime&, Args& a) {
  // Without an array of weights the result is NIL.
  if (!a[1].isArray()) return Value();
  std::vector<double> weights;
  // A non-number keeps its place as 0, so the parts stay aligned with the weights.
  for (const Value& w : a[1].arrayRef()->items) weights.push_back(w.isNum() ? w.num() : 0.0);
  // A missing total stays distinct from a total of 0 when handed on.
  std::optional<double> total;
  if (a[0].isNum()) total = a[0].num();
  // Decimals are cut, not rounded: 2.9 gives 2.
  int dec = a[3].isNum() ? static_cast<int>(std::trunc(a[3].num())) : 0;
  std::vector<Value> parts;
  for (double p : h_RepartN(total, weights, a[2].isNum() ? a[2].num() : 0.0, dec))
    parts.push_back(Value::num(p, 0, dec));
  return Value::array(std::move(parts));
}

// Left-out arguments mean width 15 and no decimals.
std::string str0Fn(double n, std::optional<int> width, std::optional<int> dec) {
  return str0(n, width.value_or(15), dec.value_or(0));
}

}  // namespace

void registerRoundingFunctions(Registry& reg) {
  reg.add("H_DIV", &h_Div);
  reg.add("DROUND", &h_DRound);
  reg.add("UROUND", &h_URound);
  reg.add("TROUND", &h_TRound);
  reg.add("OROUND", &h_ORound);
  // repartN reads raw arguments, so its limits are given here; factor and decimals may be left out
  // and then count as 0.
  reg.add("H_REPARTN", &repartN, 2, 4);
  reg.add("STR0", &str0Fn);
  reg.add("H_TRANSFORM", &h_Transform);
}

}  // namespace qv
