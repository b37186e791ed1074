// Formula bindings of the code dictionary.
//
// Layer: reference. See register_dictionary.h.
#include "reference/dictionary/register_dictionary.h"

#include "core/columns/columns.h"
#include "entity/record/buffer.h"
#include "entity/register_entity.h"
#include "entity/screens.h"
#include "reference/dictionary/dictionary.h"
#include "reference/entity_parts.h"
#include "reference/lookups.h"
#include "reference/table_scope.h"

namespace qv::reference {
namespace {

std::optional<int> optInt(const Value& v) {
  return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
}

// VF_DICT(key, @name, @counter)
Value vfDictFn(Runtime& rt, Args& a) {
  if (!a[0].isText()) return Value::logical(false);
  DictTerm t = vfDict(rt, a[0].str());
  a.setRef(1, t.name);
  a.setRef(2, Value::num(t.counter, 3, 0));
  return Value::logical(t.found);
}

// The width of a field of dict (0 when the table lacks it).
int fieldWidth(Runtime& rt, const char* field) {
  TableScope ts(rt, "dict");
  table::Table* t = ts.table();
  int pos = t ? t->fieldPos(field) : 0;
  return pos ? t->fields()[static_cast<std::size_t>(pos - 1)].width : 0;
}

}  // namespace

void registerDictionaryFunctions(Registry& reg) {
  entity::EntityRef def = dictionaryEntity();
  entity::registerEntity(reg, def);
  registerPrint(reg, def);
  reg.add("VF_DICT", &vfDictFn, 1, 3);
  // OP_DICT(cOp, xArg, cCopy): "H" the terms pick list; any other operation
  // sees only this application's live terms; nothing: the whole browse.
  reg.addCallable("OP_DICT", [def](Runtime& rt, Args& a) {
    std::string op = a[0].str();
    if (op == "H") {
      TableScope ts(rt, "dict");
      return Value::logical(helpDict(rt, a[1]));
    }
    bool& filtered = applicationFilter(rt);
    bool saved = filtered;
    filtered = !op.empty();
    bool ok = entity::opEntity(rt, *def, op, op == "A" ? a[2].str() : a[1].str());
    filtered = saved;
    return Value::logical(ok);
  });
  reg.addCallable("HELP_DICT", [](Runtime& rt, Args& a) {
    TableScope ts(rt, "dict");
    return Value::logical(helpDict(rt, a[0]));
  });
  reg.addCallable("HLP_DICTR", [](Runtime& rt, Args& a) {
    return Value::logical(
        hlpDictr(rt, optInt(a[0]), optInt(a[1]), optInt(a[2]), a[3].logical(), a[4]));
  });
  reg.addCallable("DICT_ADDR", [](Runtime& rt, Args&) { return Value::logical(addRubric(rt)); });
  reg.addCallable("VALRUBR",
                  [](Runtime& rt, Args& a) { return Value::chr(validRubric(rt, a[0])); });
  reg.addCallable("VALLAT", [](Runtime& rt, Args& a) { return Value::chr(validWidth(rt, a[0])); });
  reg.addCallable("DICT_NDEN",
                  [](Runtime& rt, Args&) { return Value::logical(fieldWidth(rt, col::DEN2) > 0); });
  reg.addCallable("DICT_LDEN",
                  [](Runtime& rt, Args&) { return Value::num(fieldWidth(rt, col::DEN)); });
  // DICT_INITT: a new term of the rubric the browse stands on; DICT_INITR:
  // a new rubric (blank, width 30, this application, free text).
  reg.addCallable("DICT_INITT", [def](Runtime& rt, Args&) {
    entity::initBuffer(rt, *def);
    return Value::logical(true);
  });
  reg.addCallable("DICT_INITR", [](Runtime& rt, Args&) {
    initRubric(rt);
    return Value::logical(true);
  });
  reg.addCallable("X_F10OP", [](Runtime& rt, Args& a) {
    return Value::logical(f10Op(rt, a[0].str(), a[1].str()));
  });
}

}  // namespace qv::reference
