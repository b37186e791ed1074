// Formula bindings of an entity's operations.
//
// Layer: entity. See register_entity.h.
#include "entity/register_entity.h"

#include "entity/record/register_record.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::entity {
namespace {

// Binds an entity's screen operations to names built from its upper-case name, so formulas can
// call them with Value arguments. Each callable unpacks its arguments, runs the matching screen
// function and wraps the result as a Value. For an entity whose upper() is "X", the view is
// reached as X_VIEW and the help as HLP_X.
std::optional<int> optInt(const Value& v) {
  return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
}

}  // namespace

// Keep this list in step with registerEntity: a callable added there needs its name here too.
std::vector<std::string> entityNames(const EntityDef& def) {
  std::vector<std::string> names = entityRecordNames(def);
  const std::string e = def.upper();
  for (const char* s : {"_ALL", "_VIEW", "_EDIT", "_ADD", "_DELETE", "_GETS"})
    names.push_back(e + s);
  names.push_back("OP_" + e);
  names.push_back("HLP_" + e);
  return names;
}

// Each callable captures its own copy of def, so it does not depend on the caller's variable.
void registerEntity(Registry& reg, const EntityRef& def) {
  registerEntityRecord(reg, def);
  const std::string e = def->upper();
  reg.addCallable("OP_" + e, [def](Runtime& rt, Args& a) {
    return Value::logical(opEntity(rt, *def, a[0].str(), a[1].str()));
  });
  reg.addCallable(e + "_ALL", [def](Runtime& rt, Args& a) {
    return Value::logical(allEntity(rt, *def, a[0].str()));
  });
  // The browse is looked up at each call, not at registration.
  reg.addCallable(e + "_VIEW", [def](Runtime& rt, Args& a) {
    return Value::logical(viewEntity(rt, *def, currentBrowse(rt, *def), a[0].str()));
  });
  reg.addCallable(e + "_EDIT", [def](Runtime& rt, Args& a) {
    return Value::logical(editEntity(rt, *def, a[0].str()));
  });
  reg.addCallable(e + "_ADD", [def](Runtime& rt, Args& a) {
    // The script learns only whether a record was added, not its number.
    return Value::logical(addEntity(rt, *def, a[0].str()) != 0);
  });
  reg.addCallable(e + "_DELETE",
                  [def](Runtime& rt, Args&) { return Value::logical(deleteEntity(rt, *def)); });
  // <E>_GETS(cMode): the form for X_OPER ("o" = a copy).
  reg.addCallable(e + "_GETS", [def](Runtime& rt, Args& a) {
    // Without a toolkit no form can be built, and the caller gets an empty Value.
    if (!toolkitOf(rt)) return Value();
    std::string op = rt.getVar("X_OPER").str();
    FormMode m;
    // An empty X_OPER gives the view form; otherwise its first character decides.
    m.op = op.empty() ? 'V' : op[0];
    m.copy = a[0].str() == "o";
    m.arg = a[0].str();
    Value layout = rt.getVar("X_FLGECRAN");
    // A layout that is not numeric leaves the default of FormMode in place.
    if (layout.isNum()) m.layout = static_cast<int>(layout.num());
    return ui::windowValue(getsEntity(rt, *def, m));
  });
  // HLP_<E>(top, left, bottom, lEnter[, arg])
  reg.addCallable("HLP_" + e, [def](Runtime& rt, Args& a) {
    // A top that is not numeric becomes 5, while the other two positions are passed on as absent.
    return Value::logical(hlpEntity(rt, *def, optInt(a[0]).value_or(5), optInt(a[1]), optInt(a[2]),
                                    a[3].logical(), "", a[4]));
  });
}

}  // namespace qv::entity
