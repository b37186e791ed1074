// Formula bindings of the exchange rates and the bank's rate feed.
//
// Layer: reference. See register_rates.h.
#include "reference/rates/register_rates.h"

#include "reference/rates/csch.h"
#include "reference/rates/rate_feed.h"
#include "reference/rates/takeover.h"
#include "reference/rates/takeover_forms.h"

namespace qv::reference {
namespace {

// Binds the exchange-rate code to the functions that formulas call by name. Each wrapper turns
// formula values into C++ arguments, calls the feed, the run's rate cache or the take-over code,
// and hands results back as the function's value and through its reference arguments. The wrappers
// keep no state of their own: a year loaded by one call stays in the run's cache, where later rate
// calls find it. Documents and cubes travel as nested arrays, built and read back by the helpers
// at the top.
Value strings(std::initializer_list<std::string> items) {
  Value a = Value::array();
  for (const std::string& s : items) a.arrayRef()->items.push_back(Value::chr(s));
  return a;
}

// A document as formulas see it: {publishing date, {cube...}}, a cube
// {date "aaaa-ll-zz", {{currency, value, multiplier}...}}.
Value cubeValue(const FeedCube& c) {
  Value rates = Value::array();
  for (const FeedRate& r : c.rates)
    rates.arrayRef()->items.push_back(strings({r.currency, r.value, r.multiplier}));
  Value cube = Value::array();
  cube.arrayRef()->items = {Value::chr(c.date), rates};
  return cube;
}

// The reverse of cubeValue, tolerant of bad shapes: {"2024-03-05", {{"EUR", "4.97"}, {"USD"}}}
// gives one rate, EUR with an empty multiplier, because the USD entry has no value.
FeedCube cubeOf(const Value& v) {
  FeedCube c;
  if (!v.isArray() || v.arrayRef()->items.size() < 2) return c;
  const auto& items = v.arrayRef()->items;
  c.date = items[0].str();
  if (!items[1].isArray()) return c;
  for (const Value& r : items[1].arrayRef()->items) {
    if (!r.isArray() || r.arrayRef()->items.size() < 2) continue;
    const auto& f = r.arrayRef()->items;
    c.rates.push_back({f[0].str(), f[1].str(), f.size() > 2 ? f[2].str() : std::string()});
  }
  return c;
}

// H_GETBNRXML(url, @error)
Value getXml(Runtime& rt, Args& a) {
  std::string error;
  std::optional<FeedDocument> doc = fetchFeed(rt, a[0].str(), &error);
  a.setRef(1, Value::chr(error));
  // The error text is already in the second argument here, so a failed fetch still reports why.
  if (!doc) return Value();
  Value cubes = Value::array();
  for (const FeedCube& c : doc->cubes) cubes.arrayRef()->items.push_back(cubeValue(c));
  Value out = Value::array();
  out.arrayRef()->items = {Value::date(doc->publishing), cubes};
  return out;
}

// H_INITBNRCURS(year, @firstDay, @lastPublication, @error)
Value initFn(Runtime& rt, Args& a) {
  std::string error;
  // Fractions are cut off, so 2024.9 loads 2024; a year that is not a number becomes 0.
  int year = a[0].isNum() ? static_cast<int>(a[0].num()) : 0;
  bool ok = initYear(rt, year, &error);
  // These come from the cache after the load, whether or not it succeeded.
  a.setRef(1, Value::date(rateCache(rt).firstDay()));
  a.setRef(2, Value::date(rateCache(rt).lastPublication()));
  a.setRef(3, Value::chr(error));
  return Value::logical(ok);
}

// H_GETBNRCURS(date, currency, @rateDate, @error) / H_GETBNRREEV(month, ...)
template <bool kMonth>
Value rateFn(Runtime& rt, Args& a) {
  RateAnswer r;
  // The month variant needs a text period, the day variant a date; both need a text currency. With
  // wrong types the cache is asked only which error fits.
  if (kMonth ? !a[0].isText() || !a[1].isText() : !a[0].isDate() || !a[1].isText()) {
    r.error = rateCache(rt).year() ? text::kBadArguments : text::kNotLoaded;
  } else {
    r = kMonth ? rateCache(rt).revaluationRate(a[0].str(), a[1].str())
               : rateCache(rt).operationRate(a[0].date(), a[1].str());
  }
  a.setRef(2, Value::date(r.day));
  a.setRef(3, Value::chr(r.error));
  return Value::num(r.rate, 12, 6);
}

// H_GETBNRANUAL(year, @error)
Value annualFn(Runtime& rt, Args& a) {
  std::string error;
  bool ok = a[0].isNum() && loadYearFile(rt, static_cast<int>(a[0].num()), &error);
  // The load was skipped by the short circuit above, so the error is set here.
  if (!a[0].isNum()) error = text::kBadArguments;
  a.setRef(1, Value::chr(error));
  return Value::logical(ok);
}

// Keeps an argument that was not given as a number apart from a real 0.
std::optional<int> optInt(const Value& v) {
  return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
}

}  // namespace

void registerRateFunctions(Registry& reg) {
  registerRatesEntity(reg);
  reg.add("H_GETBNRXML", &getXml, 1, 2);
  reg.addCallable("H_BNRINCCURS", [](Runtime& rt, Args& a) {
    rateCache(rt).add(cubeOf(a[0]));
    return Value::logical(a[0].isArray());
  });
  reg.add("H_INITBNRCURS", &initFn, 1, 4);
  reg.add("H_GETBNRCURS", &rateFn<false>, 2, 4);
  reg.add("H_GETBNRREEV", &rateFn<true>, 2, 4);
  reg.add("H_GETBNRANUAL", &annualFn, 1, 2);
  reg.addCallable("VALID_STRMONEZI", [](Runtime& rt, Args& a) {
    // An empty refusal text means the list is valid.
    return Value::logical(validCurrencyList(rt, a[0].str()).empty());
  });
  reg.addCallable("CSCH_BNROPE", [](Runtime& rt, Args&) { return Value::logical(cschBnrOpe(rt)); });
  reg.addCallable("CSCH_BNRREV", [](Runtime& rt, Args&) { return Value::logical(cschBnrRev(rt)); });
  reg.addCallable("HLP_CSCHPER", [](Runtime& rt, Args& a) {
    return Value::logical(
        hlpCschPer(rt, optInt(a[0]).value_or(5), optInt(a[1]), optInt(a[2]), a[3].logical()));
  });
}

}  // namespace qv::reference
