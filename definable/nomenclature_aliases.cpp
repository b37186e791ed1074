// The nomenclature aliases of fields (see nomenclature_aliases.h).
#include "definable/nomenclature_aliases.h"

#include <array>
#include <vector>

#include "definable/file_pick.h"
#include "definable/record_browse_columns.h"
#include "definable/registry.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::definable {
namespace {

// Turns the alias set on a field into three services: the message for an unknown key, the check of
// a typed key and the opening of a pick list. Each service first normalises the alias, then tries
// the registered definable files, and only then the fixed table of nomenclatures, whose functions
// are found by a name built from the alias. An alias known to neither has no message, accepts any
// key and only beeps when help is asked for.
struct Nomenclature {
  const char* alias;  // trimmed, lower case
  const char* message;
};

// The upper-case alias also names the functions: "gest" leads to VF_GEST and HLP_GEST. Keep the
// count equal to the rows, since a missing row would leave a null alias for tableOf to compare.
constexpr std::array<Nomenclature, 13> kTables = {{
    {"sect", "Sectie inexistenta !"},
    {"gest", "Gestiune inexistenta !"},
    {"firm", "Firma inexistenta !"},
    {"loc", "Localitate inexistenta !"},
    {"jud", "Judet inexistent !"},
    {"tari", "Tara inexistenta !"},
    {"clas", "Cod clasificare inexistent !"},
    {"cor", "Cod ocupatie inexistenta !"},
    {"cont", "Cont inexistent !"},
    {"nomm", "Articol inexistent !"},
    {"grm", "Grupa de articol inexistenta !"},
    {"icm", "Cota T.V.A. inexistenta !"},
    {"per", "Persoana inexistenta !"},
}};

// The heritage files checked by key; n2, t_ and n8 only have pick lists.
bool heritageChecked(const std::string& a) {
  return a == "l_" || a == "p_" || a == "n_" || a == "n1" || a == "g_";
}
// Checked by its term column (VF_SAL_N8).
bool termsChecked(const std::string& a) {
  return a == "n8";
}
// Wider than the checked set, because a file may offer a pick list without having its keys
// checked.
bool heritage(const std::string& a) {
  return heritageChecked(a) || a == "n2" || a == "t_" || a == "n8";
}

std::string normal(const std::string& alias) {
  return lowerAscii(trimBlanks(alias));
}

// A registered definable file with a main help window.
bool definableWithHelp(Runtime& rt, const std::string& a) {
  // Definable files have two-character codes, so longer aliases such as "gest" never reach the
  // register.
  if (a.size() != 2) return false;
  const int entry = sal_FIndex(rt, upperAscii(a));
  if (entry <= 0) return false;
  return !helpWindows(rt, entry).empty();
}

const Nomenclature* tableOf(const std::string& a) {
  for (const Nomenclature& n : kTables)
    if (a == n.alias) return &n;
  return nullptr;
}

// The name of the pick list or lookup of a nomenclature table.
std::string named(const char* prefix, const std::string& a, int width) {
  // The one case where the width counts: a "firm" field of 15 uses VF_FIRC and HLP_FIRC, any other
  // width VF_FIRM and HLP_FIRM.
  if (a == "firm" && width == 15) return std::string(prefix) + "FIRC";
  return std::string(prefix) + upperAscii(a);
}

}  // namespace

std::string aliasMessage(Runtime& rt, const std::string& alias) {
  const std::string a = normal(alias);
  if (((heritageChecked(a) || termsChecked(a)) && sal_FIndex(rt, upperAscii(a)) > 0) ||
      definableWithHelp(rt, a)) {
    const Value s = get_XFisObj(rt, upperAscii(a), kSingular);
    const std::string singular = s.isText() ? trimBlanks(s.str()) : "";
    // The adjective agrees with the noun by its last letter: "Firma" gives "Firma inexistenta !",
    // "Cont" gives "Cont inexistent !". The test for empty protects back().
    return singular + " inexistent" + (!singular.empty() && singular.back() == 'a' ? "a" : "") +
           " !";
  }
  const Nomenclature* n = tableOf(a);
  return n ? n->message : "";
}

std::string aliasCheck(Runtime& rt, const std::string& alias, int width, const Value& v) {
  const std::string a = normal(alias);
  const std::string key = v.isText() ? v.str() : "";
  // An empty result means accepted, so a blank or non-text value passes unchecked.
  if (!v.isText() || trimBlanks(key).empty()) return "";
  if (termsChecked(a) && sal_FIndex(rt, "N8") > 0)
    return vf_SalN8(rt, rtrimBlanks(key)) ? "" : aliasMessage(rt, a);
  // Here the key goes on with its trailing blanks, unlike in the two other lookups.
  if ((heritageChecked(a) && sal_FIndex(rt, upperAscii(a)) > 0) || definableWithHelp(rt, a))
    return vf_Sal(rt, upperAscii(a), key).found ? "" : aliasMessage(rt, a);
  if (!tableOf(a)) return "";
  const std::string fn = named("VF_", a, width);
  // A lookup that is not registered cannot refuse, so the key is accepted.
  if (!rt.registry().find(fn)) return "";
  // The table's own lookup takes a key as typed: without the blanks a
  // field wider than the table's key leaves after it.
  std::vector<Value> args{Value::chr(rtrimBlanks(key))};
  const Value r = rt.callFunction(fn, args);
  // Only a logical false refuses; a result of another type counts as accepted.
  return r.isLogical() && !r.logical() ? aliasMessage(rt, a) : "";
}

// True means that a pick list was called, whatever was chosen in it; false means that there was
// none to call, with a beep if there is a toolkit.
bool aliasHelp(Runtime& rt, const std::string& alias, int width, int top, std::optional<int> left,
               int bottom, bool inBrowse) {
  const std::string a = normal(alias);
  ui::Toolkit* tk = ui::uiOf(rt);
  auto beep = [tk] {
    if (tk) tk->beepErr();
    return false;
  };
  // These three are refused inside a browse before any lookup, even when their list exists.
  if (inBrowse && (a == "gest" || a == "per" || a == "t_")) return beep();
  if (a == "n8") {
    if (!rt.registry().find("HLP_N8")) return beep();
    // A missing left column is passed as an empty value, keeping the places of the arguments after
    // it.
    std::vector<Value> args{Value::num(top), left ? Value::num(*left) : Value(), Value::num(bottom),
                            Value::logical(false)};
    (void)rt.callFunction("HLP_N8", args);
    return true;
  }
  if ((heritage(a) && sal_FIndex(rt, upperAscii(a)) > 0) || definableWithHelp(rt, a)) {
    (void)hlp_Sal(rt, upperAscii(a), top, left, bottom, false, Value());
    return true;
  }
  if (!tableOf(a)) return beep();
  const std::string fn = named("HLP_", a, width);
  if (!rt.registry().find(fn)) return beep();
  std::vector<Value> args{Value::num(top), left ? Value::num(*left) : Value(), Value::num(bottom),
                          Value::logical(false)};
  (void)rt.callFunction(fn, args);
  return true;
}

}  // namespace qv::definable
