// Formula bindings of the VAT rate types and VAT operation codes.
//
// Layer: reference. See register_vat.h.
#include "reference/vat/register_vat.h"

#include "core/columns/columns.h"
#include "core/textutil.h"
#include "entity/register_entity.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "reference/entity_parts.h"
#include "reference/table_scope.h"
#include "reference/vat/vat_operations.h"
#include "reference/vat/vat_rates.h"
#include "reference/vat/vat_types.h"
#include "ui/bindings/native_block.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::reference {
namespace {

// Binds the VAT rate types and operation codes to formula names. registerVatFunctions fills the
// registry; at call time a binding reads its arguments by position, hands the work to the rate,
// type or code helpers, and wraps the answer in a Value, with further results written back through
// by-reference arguments. The entity's own functions and the help lists share one definition,
// while a changed copy of it serves the list with chapters. HLP_ICM passes its options to that
// list through the runtime's VatPick, which it fills before the list opens and restores
// afterwards.
std::optional<int> optInt(const Value& v) {
  return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
}

// VF_ICM(key, @name, @counter, @level): key = type + "AAAA.LL.ZZ" or a
// prefix of it (the index keeps the date as "aaaallzz").
Value vfIcm(Runtime& rt, Args& a) {
  std::string key = a[0].str();
  // The first six characters are the type, blanks included, and only the rest loses its dots:
  // "TVA19 2024.01.15" is sought as "TVA19 20240115". A key of six characters or fewer has no date
  // part and is sought as given.
  if (key.size() > 6) {
    std::string date = key.substr(6);
    std::erase(date, '.');
    key = key.substr(0, 6) + date;
  }
  TableScope ts(rt, "icm", 1);
  table::Table* t = ts.table();
  bool found = false;
  if (t) {
    (void)t->seek(Value::chr(key), table::SeekMode::Exact);
    found = t->found() && !t->eof() && !t->deleted();
  }
  if (found) ts.keep();
  // The references are written on a miss too (60 blanks, 0 and one blank), so the caller's
  // variables never keep the values of an earlier call. found is true only when t is set, so these
  // conditionals also guard the null table.
  a.setRef(1, found ? t->get(t->fieldPos(col::DENUM)) : Value::chr(std::string(60, ' ')));
  a.setRef(2, Value::num(found ? t->get(t->fieldPos(col::NB_UPD)).num() : 0, 3, 0));
  a.setRef(3, found ? t->get(t->fieldPos(col::NIVEL)) : Value::chr(" "));
  return Value::logical(found);
}

// HLP_ICM(top, left, bottom, lEnter, nChars, lWithChapters, dDate)
Value hlpIcm(Runtime& rt, Args& a, const entity::EntityDef& plain,
             const entity::EntityDef& chapters) {
  VatPick& p = vatPick(rt);
  // p refers to the runtime's own state, so the copy must be taken before the fields change.
  // Putting it back below leaves an outer list's options as they were.
  VatPick saved = p;
  // An argument of the wrong type falls back to 0 characters, no chapters or an empty date.
  p.chars = a[4].isNum() ? static_cast<int>(a[4].num()) : 0;
  p.chapters = a[5].isLogical() && a[5].logical();
  p.day = a[6].isDate() ? a[6].date() : Date();
  bool chosen = entity::hlpEntity(rt, p.chapters ? chapters : plain, optInt(a[0]).value_or(5),
                                  optInt(a[1]), optInt(a[2]), a[3].logical());
  vatPick(rt) = saved;
  return Value::logical(chosen);
}

Value getTvact(Runtime& rt, Args& a) {
  TypeAtDate r = typeAtDate(rt, a[0].date(), a[1].str());
  a.setRef(2, Value::chr(r.type));
  a.setRef(3, Value::num(r.rate, 3, 0));
  // Success is judged by the type, not the rate, so a type with rate 0 still counts as found.
  return Value::logical(!trimBlanks(r.type).empty());
}

Value cautCtva(Runtime&, Args& a) {
  std::vector<double> rates;
  // Without an array the candidate list stays empty and guessRate gets no rates. The result holds
  // one row per guess: base, VAT, rate, difference.
  if (a[2].isArray())
    for (const Value& v : a[2].arrayRef()->items) rates.push_back(v.num());
  Value out = Value::array();
  for (const RateGuess& g : guessRate(a[0].num(), a[1].num(), rates))
    out.arrayRef()->items.push_back(
        Value::array({Value::num(g.base, 15, 2), Value::num(g.vat, 15, 2), Value::num(g.rate, 6, 2),
                      Value::num(g.difference, 15, 2)}));
  return out;
}

// HLP_OPTVA(kind, current): the kind's allowed codes, or the dictionary
// pick list of its rubric.
Value hlpOptva(Runtime& rt, Args& a) {
  std::string kind = a[0].str().substr(0, 1);
  std::vector<std::pair<std::string, std::string>> choices;
  int start = 1;
  for (const std::string& c : optvaList(rt, kind)) {
    OptvaCheck k = checkOptva(rt, kind, c);
    // The list offers only codes that pass the check. A blank code passes it as well and is shown
    // with the "Neinclus" text.
    if (!k.valid) continue;
    std::string code = trimBlanks(c);
    std::string caption = code;
    caption.resize(4, ' ');
    choices.emplace_back(caption + " - " + k.text, code);
    // Taken after the push, so the position counts from 1 among the codes kept: if the second of
    // four codes was refused and the third is the current one, start is 2. With no match the list
    // opens on its first line.
    if (code == trimBlanks(a[1].str())) start = static_cast<int>(choices.size());
  }
  if (!choices.empty())
    return Value::logical(
        pickChoice(rt, text::kOptvaTitle, choices, std::nullopt, std::nullopt, true, start));
  // Reached when no allowed code is left. OP_DICT is called by name, so its presence is tested
  // first; lacking it, the call beeps if there is a user interface and returns false.
  if (!rt.registry().find("OP_DICT")) {
    if (ui::Toolkit* tk = ui::uiOf(rt)) tk->beepErr();
    return Value::logical(false);
  }
  Value back =
      ui::nativeBlock([](Runtime&, std::vector<Value>& x) { return ui::argOf(x, 0); }, "{|c| c}");
  // The rubric must be spelt as in checkOptva, both blanks included, or the codes picked here
  // would be checked against other terms. The block before it hands back its first argument
  // unchanged.
  Value rec = Value::array({Value(), Value(), Value(), back, Value::chr("Oper.TVA  /" + kind),
                            Value(), Value::logical(true)});
  std::vector<Value> args{Value::chr("H"), rec};
  return rt.callFunction("OP_DICT", args);
}

}  // namespace

void registerVatFunctions(Registry& reg) {
  entity::EntityRef def = vatTypesEntity();
  entity::registerEntity(reg, def);
  registerPrint(reg, def);
  registerChapterMove(reg, "ICM_RASFOIRE", def, "N", "TipTVA");
  // A copy, because the insertion below must not alter the definition the other bindings use. The
  // last column's index goes first: with 8 columns, 7 is inserted. Adding a column at the end of
  // the entity therefore changes what this list shows first. The lambda holds the shared pointer
  // by value, which keeps the copy alive after this function returns.
  auto chapters = std::make_shared<entity::EntityDef>(*def);
  chapters->pickColumns.insert(chapters->pickColumns.begin(),
                               static_cast<int>(def->columns.size() - 1));
  reg.add("VF_ICM", &vfIcm, 1, 4);
  reg.addCallable("HLP_ICM",
                  [def, chapters](Runtime& rt, Args& a) { return hlpIcm(rt, a, *def, *chapters); });
  // F1 of the form's previous and next type: the list of every row, the
  // icm record put back after it.
  reg.addCallable("XHLP_ICM", [def](Runtime& rt, Args& a) {
    TableScope ts(rt, "icm");
    return Value::logical(entity::hlpEntity(rt, *def, optInt(a[0]).value_or(5), optInt(a[1]),
                                            optInt(a[2]), a[3].logical()));
  });
  reg.addCallable("XVAL_ICM", [](Runtime& rt, Args& a) {
    // A blank type is accepted without opening the table.
    if (trimBlanks(a[0].str()).empty()) return Value::logical(true);
    std::string key = a[0].str().substr(0, 6);
    // Padded to the six-character type part of the index key, so "A1" is sought as "A1" and four
    // blanks.
    key.resize(6, ' ');
    TableScope ts(rt, "icm", 1);
    if (!ts.table()) return Value::logical(false);
    (void)ts.table()->seek(Value::chr(key), table::SeekMode::Exact);
    return Value::logical(ts.table()->found());
  });
  reg.addCallable("ICM_VNIVEL", [](Runtime& rt, Args& a) {
    // checkVatLevel answers with a text; an empty one means the level is accepted.
    return Value::logical(checkVatLevel(rt, a[0]).empty());
  });
  reg.addCallable("ICM_FNIVEL", [](Runtime& rt, Args& a) {
    return Value::logical(pickChoice(rt, col::NIVEL,
                                     {{" C  - Capitol ", "C"}, {"\" \" - Tip TVA", " "}},
                                     optInt(a[0]).value_or(7), optInt(a[1]).value_or(20)));
  });
  reg.addCallable("ICM_CRT", [](Runtime& rt, Args& a) {
    return Value::logical(pickChoice(rt, "CURENT", {{" DA ", "DA"}, {" NU ", "NU"}},
                                     optInt(a[0]).value_or(7), optInt(a[1]).value_or(20)));
  });
  reg.add("GET_TVACT", &getTvact, 2, 4);
  reg.addCallable("GET_TVAC", [](Runtime& rt, Args& a) {
    return Value::num(typeAtDate(rt, a[0].date(), a[1].str()).rate, 3, 0);
  });
  reg.addCallable("GET_TVAT", [](Runtime& rt, Args& a) {
    return Value::chr(typeAtDate(rt, a[0].date(), a[1].str()).type);
  });
  reg.addCallable("VAL_TVAC", [](Runtime& rt, Args& a) {
    return Value::logical(rateOfType(rt, a[1].str(), a[2].num()));
  });
  reg.add("CAUT_CTVA", &cautCtva, 3, 3);
  reg.addCallable("VAL_OPTVA", [](Runtime& rt, Args& a) {
    OptvaCheck c = checkOptva(rt, a[0].str(), a[1].str());
    // Set whether or not the code is valid: the joined names, or the reason for refusal.
    a.setRef(2, Value::chr(c.text));
    return Value::logical(c.valid);
  });
  reg.addCallable("GET_OPTVA", [](Runtime&, Args& a) {
    std::string cls = a[0].str();
    // The first argument is a class mark, not a sample character: "1" with "12Ab" gives "12",
    // while "7" gives nothing, as no character has class '7'.
    return Value::chr(cls.empty() ? "" : optvaPart(cls[0], a[1].str()));
  });
  reg.addCallable("PUT_OPTVA", [](Runtime&, Args& a) {
    std::string c = a[0].str();
    // Here the first argument is the new character itself; when empty, the code comes back without
    // its trailing blanks.
    return Value::chr(c.empty() ? rtrimBlanks(a[1].str()) : putOptva(c[0], a[1].str()));
  });
  reg.addCallable("READ_1OPTVA",
                  [](Runtime& rt, Args& a) { return Value::chr(firstOptva(rt, a[0].str())); });
  reg.add("HLP_OPTVA", &hlpOptva, 1, 2);
}

}  // namespace qv::reference
