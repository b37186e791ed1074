// Formula bindings of the core utilities (see register_dates.h).
//
// Functions with plain arguments go through the registry's typed adapter;
// those that take any value, lists, code blocks or "@var" arguments are raw
// functions here, each a thin layer over the typed function it calls.
#include "core/register_dates.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "core/codepage.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/exit_hook.h"
#include "core/holidays.h"
#include "core/interaction.h"
#include "core/number_text.h"
#include "core/register_windows.h"
#include "core/textutil.h"
#include "core/words.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"

namespace qv {
namespace {

// ---- Helpers ---------------------------------------------------------------

// The text of a value for the padding functions: numbers as STR() without
// leading blanks, dates as DTOC(), logicals "T"/"F", other types "".
std::string padText(const Value& v) {
  if (v.isText()) return v.str();
  if (v.isNum()) return trimBlanks(strDefault(v));
  if (v.isDate()) return dtoc(v.date());
  if (v.isLogical()) return v.logical() ? "T" : "F";
  return "";
}

int intArg(const Value& v, int fallback) {
  return v.isNum() ? static_cast<int>(std::trunc(v.num())) : fallback;
}

Value textList(const std::vector<std::string>& items) {
  std::vector<Value> out;
  out.reserve(items.size());
  for (const std::string& s : items) out.push_back(Value::chr(s));
  return Value::array(std::move(out));
}

// ---- Dates -------------------------------------------------------------------

// H_DIFDATE(dFirst, dSecond, @nYears, @nMonths, @nDays)
Value difDate(Runtime&, Args& a) {
  int y = 0, m = 0, d = 0;
  bool ok = a[0].isDate() && a[1].isDate() && h_DifDate(a[0].date(), a[1].date(), y, m, d);
  a.setRef(2, Value::num(y));
  a.setRef(3, Value::num(m));
  a.setRef(4, Value::num(d));
  return Value::logical(ok);
}

// H_DIFPERIOADE(cFrom, cTo, @cError)
Value difPerioade(Runtime&, Args& a) {
  std::string err;
  int months = 0;
  if (a[0].isText() && a[1].isText()) {
    months = h_DifPerioade(a[0].str(), a[1].str(), err);
  } else {
    err = "Tip parametrii incorecti!";
  }
  a.setRef(2, Value::chr(err));
  return Value::num(months);
}

// H_DATETIME(@dDate, @cTime) and H_GETDATESEC(@dDate, @nSeconds): the date
// and the second result handed back through the references.
template <class T, bool (*Read)(Date&, T&)>
Value dateAnd(Runtime&, Args& a) {
  Date d;
  T second{};
  bool ok = Read(d, second);
  a.setRef(0, Value::date(d));
  if constexpr (std::is_same_v<T, std::string>)
    a.setRef(1, Value::chr(second));
  else
    a.setRef(1, Value::num(second));
  return Value::logical(ok);
}

// ---- Amounts in words ---------------------------------------------------------

// H_MONLITERE(nAmount, [cCurrency], [nWidth]); an amount that is not a number
// ends the run as H_NRLITERE does.
Value monLitere(Runtime&, Args& a) {
  if (!a[0].isNum()) fatalExit(1, "parametru h_NrLitere");
  std::string currency = a[1].isText() ? trimBlanks(a[1].str()) : std::string();
  return Value::chr(h_MonLitere(a[0].num(), currency, intArg(a[2], 0)));
}

Value leiLitere(Runtime&, Args& a) {
  if (!a[0].isNum()) fatalExit(1, "parametru h_NrLitere");
  return Value::chr(h_LeiLitere(a[0].num(), intArg(a[1], 0)));
}

// ---- Text --------------------------------------------------------------------

std::string fillArg(const Value& v) {
  return v.isText() ? v.str() : std::string(" ");
}

// H_PADC / H_PADL(x, n, [cFill])
template <std::string (*Pad)(std::string_view, int, std::string_view)>
Value padFn(Runtime&, Args& a) {
  return Value::chr(Pad(padText(a[0]), intArg(a[1], 0), fillArg(a[2])));
}

// H_PADR(x, n, [cFill], [cBreaks]); a list is joined and wrapped.
Value padR(Runtime&, Args& a) {
  int n = intArg(a[1], 0);
  if (a[0].isArray()) {
    std::vector<std::string> items;
    for (const Value& v : a[0].arrayRef()->items) items.push_back(padText(v));
    return Value::chr(padRightList(items, n, a[2].isText() ? a[2].str() : std::string(),
                                   a[3].isText() ? a[3].str() : std::string()));
  }
  return Value::chr(h_PadR(padText(a[0]), n, fillArg(a[2])));
}

Value padM(Runtime&, Args& a) {
  return Value::chr(h_PadM(padText(a[0]), padText(a[1]), intArg(a[2], 0)));
}

int mlPos(std::string text, int width, int line, std::optional<int> tab, std::optional<bool> wrap) {
  (void)tab;  // a tab counts as one column
  return h_MlPos(text, width, line, wrap.value_or(true));
}

std::string typeFn(Runtime& rt, std::string expr) {
  return rt.typeOf(parenthesizeAliases(expr));
}

// H_ATB(cWanted, cText, @nStart, @nLen)
Value atb(Runtime&, Args& a) {
  int start = 0, len = 0, pos = 0;
  if (a[0].isText() && a[1].isText()) pos = h_Atb(a[0].str(), a[1].str(), start, len);
  a.setRef(2, Value::num(start));
  a.setRef(3, Value::num(len));
  return Value::num(pos);
}

// The separator of a list: one character.
bool listSep(const Value& v, char& c) {
  if (!v.isText() || v.str().size() != 1) return false;
  c = v.str()[0];
  return true;
}

// H_SEPLIST(cText, cSep)
Value sepList(Runtime&, Args& a) {
  char sep;
  if (!a[0].isText() || !listSep(a[1], sep)) return Value();
  return textList(h_SepList(a[0].str(), sep));
}

// H_SEPELEM(cElem, cSeps)
Value sepElem(Runtime&, Args& a) {
  if (!a[0].isText() || !a[1].isText()) return Value();
  auto fields = h_SepElem(a[0].str(), a[1].str());
  return fields ? textList(*fields) : Value();
}

// H_SPLITSTR(cText, [cListSep], [cElemSeps])
Value splitStr(Runtime&, Args& a) {
  if (!a[0].isText()) return Value();
  bool byList = !a[1].isNil(), byElem = !a[2].isNil();
  char sep = 0;
  if ((!byList && !byElem) || (byList && !listSep(a[1], sep)) ||
      (byElem && (!a[2].isText() || a[2].str().empty())))
    return Value();
  const std::string& text = a[0].str();
  if (text.empty()) return Value::array();
  if (!byList) {
    auto fields = h_SepElem(text, a[2].str());
    return fields ? textList(*fields) : Value();
  }
  std::vector<std::string> items = h_SepList(text, sep);
  if (!byElem) return textList(items);
  std::vector<Value> out;
  for (const std::string& item : items) {
    auto fields = h_SepElem(item, a[2].str());
    if (!fields) return Value();
    out.push_back(textList(*fields));
  }
  return Value::array(std::move(out));
}

Value cvLoc(std::string name) {
  PlaceKey k = h_CvLoc(name);
  std::vector<Value> positions;
  for (int p : k.positions) positions.push_back(Value::num(p));
  return Value::array({Value::chr(k.name), Value::chr(k.key), Value::array(std::move(positions))});
}

// H_GETATOM(cText, nPos, @cAtom)
Value getAtom(Runtime&, Args& a) {
  std::string atom;
  bool ok = a[0].isText() && h_GetAtom(a[0].str(), intArg(a[1], 0), atom);
  a.setRef(2, Value::chr(atom));
  return Value::logical(ok);
}

// ---- Others --------------------------------------------------------------------

// H_WAITBLOCK(oWindow, bAction)
Value waitBlock(Runtime& rt, Args& a) {
  Value window = a[0], block = a[1];
  return h_WaitBlock(rt, window, [&]() -> Value {
    if (!block.isBlock()) return Value();
    return rt.callBlock(block, {});
  });
}

// H_LOOPBLOCK(bBody, bWhile)
Value loopBlock(Runtime& rt, Args& a) {
  Value body = a[0], cond = a[1];
  if (!body.isBlock() || !cond.isBlock()) return Value();
  return h_LoopBlock([&] { return rt.callBlock(body, {}); },
                     [&] {
                       Value v = rt.callBlock(cond, {});
                       return v.isLogical() && v.logical();
                     });
}

}  // namespace

void registerDateFunctions(Registry& reg) {
  // Dates.
  reg.add("H_DTOC", &h_Dtoc);
  reg.add("H_CTOD", &h_Ctod);
  reg.add("H_CMONTH", &h_CMonth);
  reg.add("H_LDOM", &h_Ldom);
  reg.add("H_DOW", &h_Dow);
  reg.add("H_CDOW", &h_CDow);
  reg.add("H_DIFDATE", &difDate, 2, 5);
  reg.add("H_DIFYEAR", &h_DifYear);
  reg.add("H_DIFMONTH", &h_DifMonth);
  reg.add("H_DIFDAY", &h_DifDay);
  reg.add("H_ADDPERIOADA", &h_AddPerioada);
  reg.add("H_DIFPERIOADE", &difPerioade, 2, 3);
  reg.add("H_DATETIME", &dateAnd<std::string, &h_DateTime>, 0, 2);
  reg.add("H_GETDATESEC", &dateAnd<double, &h_GetDateSec>, 0, 2);
  reg.add("H_TIMER", &h_Timer);
  reg.add("X_LUNAAN", &x_LunaAn);
  reg.add("X_LUNA", &x_Luna);
  reg.add("X_HLUNA", &x_HLuna);
  // Calendar.
  reg.add("H_ZISARB", &h_ZiSarb);
  reg.add("X_INIZISARB", &x_IniZiSarb);
  reg.add("X_ZISARB", &x_ZiSarb);
  reg.add("X_CALCSCAD", &x_CalcScad);
  // Amounts in words (the roundings and number texts: register_rounding.cpp).
  reg.add("H_NRLITERE", &h_NrLitere);
  reg.add("H_MONLITERE", &monLitere, 1, 3);
  reg.add("H_LEILITERE", &leiLitere, 1, 2);
  // Text.
  reg.add("H_PADC", &padFn<&h_PadC>, 2, 3);
  reg.add("H_PADL", &padFn<&h_PadL>, 2, 3);
  reg.add("H_PADR", &padR, 2, 4);
  reg.add("H_PADM", &padM, 3, 3);
  reg.add("H_MLPOS", &mlPos);
  reg.add("H_TYPE", &typeFn);
  reg.add("H_EOLCONV", &h_EolConv);
  reg.add("H_UCARS", &h_UCars);
  reg.add("H_TRIMDBSPACE", &h_TrimDbSpace);
  reg.add("H_LEFTALPHA", &h_LeftAlpha);
  reg.add("H_ATB", &atb, 2, 4);
  reg.add("H_SPLITSTR", &splitStr, 1, 3);
  reg.add("H_SEPLIST", &sepList, 1, 2);
  reg.add("H_SEPELEM", &sepElem, 1, 2);
  reg.add("H_CVCHAR", &h_CvChar);
  reg.add("H_CVLOC", &cvLoc);
  reg.add("H_CVHTML", &h_CvHtml);
  reg.add("H_ISHTMXML", &h_IsHtmXml);
  reg.add("H_GETATOM", &getAtom, 2, 3);
  // Document numbers.
  reg.add("H_INCNRDOC", &h_IncNrDoc);
  reg.add("X_DECRNRDOC", &x_DecrNrDoc);
  reg.add("H_MAXNRDOC", &h_MaxNrDoc);
  // Others (H_ENCODE / H_DECODE: with the records' functions).
  reg.add("H_KEYBOARD", &h_Keyboard);
  reg.add("H_WAITBLOCK", &waitBlock, 0, 2);
  reg.add("H_LOOPBLOCK", &loopBlock, 0, 2);
  reg.add("H_IDLE", &h_Idle);
  reg.addCallable("H_BUILD",
                  [](Runtime& rt, Args&) { return Value::chr(h_Build(runEnv(rt).systemName())); });
  // The Windows edition's services (automation, e-mail, console).
  registerWindowsFunctions(reg);
}

}  // namespace qv
