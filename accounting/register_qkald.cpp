// The accounting product's functions for formulas (see register_qkald.h).
#include "accounting/register_qkald.h"

#include "accounting/account_pick.h"
#include "accounting/account_view.h"
#include "accounting/qkald_balances.h"
#include "accounting/qkald_chart.h"
#include "accounting/register_postings.h"
#include "accounting/register_stock_accounts.h"
#include "platform/value/text.h"

namespace qv::accounting {

namespace {

// Adapts the chart, balance, pick list and entry sum routines to the calling convention of
// formulas. The small functions check argument types and supply defaults, so the routines behind
// them get usable values; the state those routines need travels in the Runtime, not here.
// registerQkaldFunctions enters them in the registry and then adds the stock account and posting
// functions, so one call makes the whole set available. The list of names is kept separately from
// the registrations, and a function added to one has to be added to the other by hand.
Value qkaldVerFn(Runtime& rt, Args& a) {
  return Value::logical(qkaldVer(rt, a[0].isChar() ? a[0].str() : std::string()));
}
Value xInregUmFn(Runtime& rt, Args&) {
  return Value::logical(xInregUm(rt));
}
Value xOptcFn(Runtime& rt, Args& a) {
  // A flag that isn't text answers false without reaching xOptc.
  return Value::logical(a[0].isChar() && xOptc(rt, a[0].str()));
}
Value contEmptyFn(Runtime&, Args& a) {
  // Nil, a number or a date counts as an empty account, just as blanks do.
  return Value::logical(!a[0].isChar() || isBlank(a[0].str()));
}
Value contUmFn(Runtime& rt, Args& a) {
  // The account goes on as a Value so that nil still means the current row's account. A missing n
  // becomes 0, the account's first row itself.
  return Value::chr(contUm(rt, a[0], a[1].isNum() ? static_cast<int>(a[1].num()) : 0));
}
template <int N>
Value contUmNFn(Runtime& rt, Args& a) {
  // The guard runs before the look-up and gets the name the formula used, so that an ended run
  // names the right function.
  chartGuard(rt, N == 1 ? "CONT_UM1" : "CONT_UM2");
  return Value::chr(contUm(rt, a[0], N));
}
Value vfContFn(Runtime& rt, Args& a) {
  AccountFound f = vfCont(rt, a[0].isChar() ? a[0].str() : std::string());
  // Title and counter go back through the second and third arguments, also when nothing was found,
  // so a caller's old values don't survive a failed look-up.
  a.setRef(1, f.title);
  a.setRef(2, Value::num(f.counter, 3, 0));
  return Value::logical(f.found);
}
Value contOpFn(Runtime& rt, Args& a) {
  return Value::logical(contOp(rt, a[0], a[1], a[2], a[3]));
}
Value coSetPeriodFn(Runtime& rt, Args& a) {
  return Value::logical(coSetPeriod(rt, a[0], a[1]));
}
Value coLSetPeriodFn(Runtime& rt, Args& a) {
  return Value::logical(coLSetPeriod(rt, a[0], a[1]));
}
Value cntErrMstFn(Runtime& rt, Args& a) {
  return Value::logical(cntErrMst(rt, a[0]));
}
Value cntErrMFn(Runtime& rt, Args&) {
  return Value::chr(cntErrM(rt));
}
// HLP_CONT(nTop, nLeft, nBottom, lEnter): lEnter not given is its own form.
Value hlpContFn(Runtime& rt, Args& a) {
  // Keeps "not given" apart from a number. Only the top row gets its default here, 2; left and
  // bottom reach hlpCont as absent.
  auto num = [](const Value& v) {
    return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
  };
  std::optional<bool> enter;
  if (a[3].isLogical()) enter = a[3].logical();
  return Value::logical(hlpCont(rt, num(a[0]).value_or(2), num(a[1]), num(a[2]), enter));
}
Value opContFn(Runtime& rt, Args& a) {
  return Value::logical(opCont(rt, a[0].isChar() ? a[0].str() : std::string(), a[1]));
}
template <char K>
Value entrySumFn(Runtime& rt, Args& a) {
  return Value::num(entrySum(rt, K, a[0], a[1]));
}

}  // namespace

const std::vector<std::string>& qkaldFunctionNames() {
  // Built on the first call and shared afterwards. The names added by
  // registerStockAccountFunctions and registerPostingFunctions are not in it.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v{
        "QKALDVER",    "X_INREGUM", "X_OPTC",   "X_CONTINIT",   "X_UMINIT",      "X_CONTPICTURE",
        "X_CONTEMPTY", "CONT_UM",   "CONT_UM1", "CONT_UM2",     "CONT_ADDIMPEX", "VF_CONT",
        "HLP_CONT",    "OP_CONT",   "CONTOP",   "CO_SETPERIOD", "CO_LSETPERIOD", "CNT_ERRMST",
        "CNT_ERRM",    "RUL",       "RPR",      "RFN",          "X_SLDDBCR",     "X_RULAJF"};
    for (const char* f : kAccountFunctions) v.emplace_back(f);
    return v;
  }();
  return names;
}

void registerQkaldFunctions(Registry& reg) {
  reg.add("QKALDVER", &qkaldVerFn, 0, 1);
  reg.add("X_INREGUM", &xInregUmFn, 0, 0);
  reg.add("X_OPTC", &xOptcFn, 1, 1);
  reg.add(
      "X_CONTINIT", [](Runtime&, Args&) { return Value::chr(std::string(kAccountWidth, ' ')); }, 0,
      0);
  reg.add(
      "X_UMINIT", [](Runtime&, Args&) { return Value::chr(std::string(kUnitWidth, ' ')); }, 0, 0);
  reg.add(
      "X_CONTPICTURE", [](Runtime&, Args&) { return Value::chr(std::string(kAccountWidth, '!')); },
      0, 0);
  reg.add("X_CONTEMPTY", &contEmptyFn, 1, 1);
  reg.add("CONT_UM", &contUmFn, 1, 2);
  reg.add("CONT_UM1", &contUmNFn<1>, 1, 1);
  reg.add("CONT_UM2", &contUmNFn<2>, 1, 1);
  // The posting run reports every account title it meets; nothing is done here.
  reg.add(
      "CONT_ADDIMPEX", [](Runtime&, Args&) { return Value::logical(false); }, 0, 2);
  reg.add("VF_CONT", &vfContFn, 1, 3);
  reg.add("HLP_CONT", &hlpContFn, 0, 4);
  reg.add("OP_CONT", &opContFn, 0, 2);
  reg.add("CONTOP", &contOpFn, 1, 4);
  reg.add("CO_SETPERIOD", &coSetPeriodFn, 0, 2);
  reg.add("CO_LSETPERIOD", &coLSetPeriodFn, 0, 2);
  reg.add("CNT_ERRMST", &cntErrMstFn, 0, 1);
  reg.add("CNT_ERRM", &cntErrMFn, 0, 0);
  reg.add("RUL", &entrySumFn<'U'>, 0, 2);
  reg.add("RPR", &entrySumFn<'P'>, 0, 2);
  reg.add("RFN", &entrySumFn<'F'>, 0, 2);
  // The netting rule and the monthly turnover the account functions use.
  reg.add(
      "X_SLDDBCR",
      [](Runtime&, Args& a) {
        // The side is trimmed, so 'DB ' works like 'DB', but the account's function is passed as
        // it is, because a blank one has its own meaning: no netting. X_SLDDBCR('DB', ' ', 100,
        // 150) gives 100, while with 'A' it gives 100 - 150 = -50.
        return Value::num(netBalance(a[0].isChar() ? trimBlanks(a[0].str()) : std::string(),
                                     a[1].isChar() ? a[1].str() : std::string(),
                                     a[2].isNum() ? a[2].num() : 0, a[3].isNum() ? a[3].num() : 0));
      },
      4, 4);
  reg.add(
      "X_RULAJF",
      [](Runtime& rt, Args& a) {
        // Months left out default to 1 and 12, so X_RULAJF('DB') covers the whole year.
        return Value::num(monthlyTurnover(rt,
                                          a[0].isChar() ? trimBlanks(a[0].str()) : std::string(),
                                          a[1].isNum() ? static_cast<int>(a[1].num()) : 1,
                                          a[2].isNum() ? static_cast<int>(a[2].num()) : 12));
      },
      1, 3);
  for (const char* name : kAccountFunctions) {
    // Each closure owns a copy of its name, by which accountFunction tells the functions apart.
    std::string n = name;
    reg.addCallable(
        name, [n](Runtime& rt, Args& a) { return Value::num(accountFunction(rt, n, a[0], a[1])); });
  }
  registerStockAccountFunctions(reg);
  registerPostingFunctions(reg);
}

}  // namespace qv::accounting
