// The heritage definable files (see heritage_files.h).
#include "definable/heritage_files.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/params.h"
#include "definable/descriptors.h"
#include "definable/field_codes.h"
#include "definable/fill.h"
#include "definable/layout.h"
#include "definable/nomenclature_aliases.h"
#include "definable/operation_ui.h"
#include "definable/registry.h"
#include "entity/record/table_scope.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

std::string textArg(const Value& v) {
  return v.isText() ? v.str() : "";
}

// The id of a field of the current file: the two characters after its
// file's code ("" for a longer or shorter code).
std::string idOf(const Value& d) {
  // "C312" gives "12", while "G_" and the five-character "L_081" give "", so codes of other
  // lengths bind to no heritage file.
  const std::string code = trimBlanks(dtext(d, dCode));
  return code.size() == 4 ? code.substr(2) : "";
}

bool registered(Runtime& rt, const char* code) {
  return sal_FIndex(rt, code) > 0;
}

std::string applicationCode(Runtime& rt) {
  const Value v = rt.hasVar("H_APPLCODE") ? rt.getVar("H_APPLCODE") : Value();
  return v.isText() ? upperAscii(trimBlanks(v.str())) : "";
}

// The key field id of a heritage file ("" for others).
std::string deleteKeyId(const std::string& code) {
  // N1, N2 and T_ are absent on purpose of the result: their id is "", which makes val_Del accept
  // the delete without searching other files.
  if (code == "L_") return "00";
  if (code == "P_") return "03";
  if (code == "N_") return "05";
  if (code == "G_") return "12";
  return "";
}

Value pair(const char* k, Value v) {
  return Value::array({Value::chr(k), std::move(v)});
}

// Trailing blanks don't count in texts, so a typed "G1" equals a stored "G1  ". Two values of
// different kinds are unequal, as are two nils.
bool sameValue(const Value& a, const Value& b) {
  if (a.isText() && b.isText()) return rtrimBlanks(a.str()) == rtrimBlanks(b.str());
  if (a.isNum() && b.isNum()) return a.num() == b.num();
  if (a.isDate() && b.isDate()) return a.date().day == b.date().day;
  return false;
}

// Whether the other registered file n holds the value in its field of this id.
bool holds(Runtime& rt, int n, const std::string& id, const Value& value) {
  const std::string code = entryCode(rt, n);
  const std::string alias = lowerAscii(code);
  // An entry whose alias has no catalogue slot counts as not holding the value, so it doesn't
  // hinder the delete.
  if (slotOf(rt, alias) <= 0) return false;
  Value d;
  {
    // descriptors() answers for the current file, so file n is made current just for this block
    // and the matching descriptor is copied out into d.
    CurrentFile cf(rt, n);
    const std::vector<Value>* all = descriptors(rt);
    if (!all) return false;
    for (const Value& one : *all)
      if (trimBlanks(dtext(one, dCode)) == code + id) d = one;
  }
  if (d.isNil()) return false;
  salUi(rt).progress(
      1, "Se verifica daca exista in " + trimBlanks(get_XFisObj(rt, code, kPlural).str()));
  (void)ensureDataFile(rt, code);
  const int order = dnum(d, dOrder);
  entity::TableScope s(rt, alias, order);
  table::Table* t = s.table();
  const int pos = t ? t->fieldPos(cmps_Fld(code + id)) : 0;
  if (!pos) return false;
  // The quick way needs the field's own index to be really in force; with order 0, or an order the
  // table did not take, the full scan below answers instead.
  if (order > 0 && t->order() == order) {
    (void)t->seek(value, table::SeekMode::Soft);
    // The soft seek may land on a greater value, which ends the loop at once. Equal values stand
    // together in this order, so deleted rows are stepped over until a live one is met or the
    // value changes.
    for (; !t->eof() && sameValue(t->get(pos), value); (void)t->skip(1))
      if (!t->deleted()) return true;
    return false;
  }
  // Without an index the rows have no useful order, so the whole table is read until a live match
  // turns up.
  for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1))
    if (!t->deleted() && sameValue(t->get(pos), value)) return true;
  return false;
}

// A pick-list column: a field code with its attributes.
Value column(const std::string& code, std::vector<Value> more = {}) {
  // The "CAMP" pair is put in front of the other attributes; heritageLayout reads the field code
  // back from that first position.
  more.insert(more.begin(), pair("CAMP", Value::chr(code)));
  return Value::array(std::move(more));
}

}  // namespace

// Decides by the id of the field and by the current file, which is left out for its own key so
// that a file isn't checked against itself. A field C312 of file C3 has id "12" and yields "g_"
// when G_ is registered; the same id inside G_ yields "".
std::string heritageAlias(Runtime& rt, const Value& d) {
  const std::string code = currentCode(rt);
  const std::string id = idOf(d);
  if (id == "00" && code != "L_" && registered(rt, "L_")) return "l_";
  if (id == "03" && code != "P_" && code != applicationCode(rt)) {
    // The catalogued persons table wins over a registered P_; with neither, control falls through
    // to the final "".
    if (slotOf(rt, "per") > 0) return "per ";
    if (registered(rt, "P_")) return "p_";
  }
  if (id == "04") return "sect";
  if (id == "05" && code != "N_" && registered(rt, "N_")) return "n_";
  if (id == "12" && code != "G_" && registered(rt, "G_")) return "g_";
  return "";
}

// Bindings to persons or sections give "", even when the persons come from P_.
std::string heritageMenuFile(Runtime& rt, const Value& d) {
  const std::string alias = heritageAlias(rt, d);
  return alias == "l_" || alias == "n_" || alias == "g_" ? upperAscii(alias) : "";
}

bool heritageFixedKey(Runtime& rt, const Value& d) {
  return currentCode(rt) == "L_" && idOf(d) == "00";
}

std::string heritageOwnKey(Runtime& rt, const Value& d, const Value& value) {
  const std::string code = currentCode(rt);
  const std::string id = idOf(d);
  // The pairs mirror heritageAlias: where that function refuses to bind a field to its own file,
  // this one tests the key for being new.
  const bool own = (id == "00" && code == "L_") || (id == "05" && code == "N_") ||
                   (id == "12" && code == "G_") ||
                   (id == "03" && (code == "P_" || code == applicationCode(rt)));
  const Value op = rt.getVar("X_OPER");
  // The test applies just to operations whose X_OPER begins with "A", and a blank or non-text
  // value is let through without a lookup.
  if (!own || !op.isText() || op.str().compare(0, 1, "A") != 0 || !value.isText() ||
      trimBlanks(value.str()).empty())
    return "";
  const VfSal r = vf_Sal(rt, code, value.str());
  return r.found ? r.message : "";
}

// Builds the wished columns for the code, then keeps those the current file can show. The
// descriptors come from the current file, so the caller must have made the file of this code
// current first.
std::optional<PickLayout> heritageLayout(Runtime& rt, const std::string& code) {
  const Value key = pair(col::CHEIE, Value::logical(true));
  std::vector<Value> cols;
  if (code == "L_") {
    cols = {column("L_00", {key, pair("NINDEX", Value::num(1))}), column("L_01"), column("L_08"),
            column("L_081")};
  } else if (code == "P_") {
    cols = {column("P_03", {key}), column("P_031"), column("P_032")};
  } else if (code == "N_") {
    cols = {column("N_05", {key}), column("N_051"), column("N_052")};
  } else if (code == "N1") {
    cols = {column("N105", {key}), column("N1051"), column("N1052")};
  } else if (code == "N2") {
    // The index number starts at 1 and the stored "N2" parameters may replace it; a value that
    // isn't numeric falls back to 1 again.
    ParamPairs pairs{{"NINDEX", Value::num(1)}};
    (void)xparam_Sct(rt, kParamSubMemo, "N2", pairs);
    Value order;
    (void)xparam_Gv(pairs, "NINDEX", &order);
    cols = {column("N205", {key, pair("NINDEX", order.isNum() ? order : Value::num(1))}),
            column("N2051")};
  } else if (code == "G_") {
    cols = {column("G_02"), column("G_12", {key}),
            column("G_121", {pair(col::FILTRU, Value::chr("$"))})};
  } else if (code == "T_") {
    for (const char* c : {"T_03", "T_04", "T_05", "T_053", "T_050", "T_07X", "T_07Y", "T_08",
                          "T_11", "T_12", "T_13", "T_14", "T_A3", "T_B1"})
      cols.push_back(column(c));
  } else {
    return std::nullopt;
  }
  // Only the columns the file has.
  std::vector<Value> present;
  const std::vector<Value>* all = descriptors(rt);
  if (!all) return std::nullopt;
  // The outer loop runs over the wished columns, so the list keeps their order and not that of the
  // descriptors.
  for (const Value& c : cols) {
    // Descriptor codes are six characters wide, so "G_12" must be padded to "G_12  " before it can
    // match.
    const std::string want = padRight(c.arrayRef()->items[0].arrayRef()->items[1].str(), 6);
    for (const Value& d : *all)
      if (dtext(d, dCode) == want && dslot(d, dOpen).logical()) present.push_back(c);
  }
  if (present.empty()) return std::nullopt;
  PickLayout l;
  l.type = 'A';
  l.columns = std::move(present);
  return l;
}

// Reads the key of the current record, then asks holds() about the other registered files and
// stops at the first that has it, showing one message. A missing table, key column or record
// leaves nothing to check and gives true.
bool val_Del(Runtime& rt) {
  const std::string code = currentCode(rt);
  const std::string id = deleteKeyId(code);
  table::Table* t = currentFileTable(rt);
  if (id.empty() || !t || t->eof()) return true;
  const int pos = t->fieldPos(cmps_Fld(code + id));
  if (!pos) return true;
  const Value value = t->get(pos);
  if (code == "L_") {
    const Value current = rt.getVar("PERIOADA");
    // A blank key isn't taken for the current period, even if PERIOADA is blank too.
    if (sameValue(value, current) && !(value.isText() && trimBlanks(value.str()).empty())) {
      showCoreMessage(rt, "Perioada curenta nu se poate sterge !");
      return false;
    }
  }
  const std::string singular = trimBlanks(get_XFisObj(rt, code, kSingular).str());
  const int self = currentIndex(rt);
  for (int n = 1; n <= entryCount(rt); ++n) {
    const std::string other = entryCode(rt, n);
    // Entries with the same code as the current file are skipped along with the entry itself, as
    // the record's own key would be found there.
    if (n == self || other.empty() || other == code || !holds(rt, n, id, value)) continue;
    // The ending agrees with the Romanian noun: "Grupa" ends in "a" and gives "Grupa existenta in
    // ...", while other endings give "existent in".
    const char last = singular.empty() ? ' ' : singular.back();
    showCoreMessage(rt, singular + " existent" + (last == 'a' || last == 'e' ? "a " : " ") + "in " +
                            trimBlanks(get_XFisObj(rt, other, kPlural).str()));
    return false;
  }
  return true;
}

void registerHeritageFiles(Registry& reg) {
  reg.add(
      "VAL_DEL", +[](Runtime& rt) { return val_Del(rt); });
  static const char* const kLookups[] = {"L_", "P_", "N_", "N1", "G_"};
  for (const char* code : kLookups) {
    // The lambda holds its own copy of the code, because it is called long after this loop has
    // ended.
    const std::string c = code;
    reg.addCallable(
           "VF_SAL_" + c,
           [c](Runtime& rt, Args& a) { return Value::logical(vf_Sal(rt, c, textArg(a[0])).found); })
        .argCount(1, 1);
  }
  reg.add(
      "VF_SAL_XX",
      +[](Runtime& rt, Args& a) {
        // The file code comes from the first argument here; a non-text argument is passed on as
        // "".
        return Value::logical(vf_Sal(rt, textArg(a[0]), textArg(a[1])).found);
      },
      2, 2);
  static const char* const kPicks[] = {"L_", "P_", "N_", "N1", "N2", "G_", "T_"};
  for (const char* code : kPicks) {
    const std::string c = code;
    reg.addCallable(
           "HLP_SAL_" + c,
           [c](Runtime& rt, Args&) {
             return Value::logical(hlp_Sal(rt, c, 5, std::nullopt, std::nullopt, true, Value()));
           })
        .argCount(0, 0);
  }
  reg.add(
      "HLP_SAL_XX",
      +[](Runtime& rt, Args& a) {
        return Value::logical(
            hlp_Sal(rt, textArg(a[0]), 5, std::nullopt, std::nullopt, true, a[1]));
      },
      1, 2);
}

}  // namespace qv::definable
