// Formula bindings of units, item groups, customs tariff and excise.
//
// Layer: reference. See register_catalogues.h.
#include "reference/catalogues/register_catalogues.h"

#include "entity/record/lookup.h"
#include "entity/register_entity.h"
#include "reference/catalogues/catalogues.h"
#include "reference/entity_parts.h"

namespace qv::reference {

// Makes the four catalogues callable by name from formulas. The loop registers each entity's
// operations and printing, and the tariff then gets its chapter browsing, key lookup, level check
// and level picker.
void registerCatalogueFunctions(Registry& reg) {
  for (const entity::EntityRef& def :
       {unitsEntity(), groupsEntity(), customsEntity(), exciseEntity()}) {
    entity::registerEntity(reg, def);
    registerPrint(reg, def);
  }
  registerChapterMove(reg, "VAMA_RASFOIRE", customsEntity(), "N", " Pozitia  ");
  // VF_VAMA(key, @counter)
  reg.addCallable("VF_VAMA", [def = customsEntity()](Runtime& rt, Args& a) {
    // A key that is not text answers false and leaves the caller's counter untouched.
    if (!a[0].isText()) return Value::logical(false);
    entity::Found f = entity::lookupKey(rt, *def, a[0].str());
    a.setRef(1, Value::num(f.counter, 3, 0));
    return Value::logical(f.found);
  });
  // Keeps the side effects of the check on the level and duty, but reduces the refusal text to
  // false.
  reg.addCallable("VAMA_VNIVEL", [](Runtime& rt, Args& a) {
    return Value::logical(checkCustomsLevel(rt, a[0]).empty());
  });
  reg.addCallable("VAMA_FNIVEL", [](Runtime& rt, Args& a) {
    // Row 7 and column 20 stand in when the caller passes no numbers.
    int top = a[0].isNum() ? static_cast<int>(a[0].num()) : 7;
    int left = a[1].isNum() ? static_cast<int>(a[1].num()) : 20;
    return Value::logical(pickChoice(rt, "NIVEL IN TARIFUL VAMAL",
                                     {{" C  - Capitol ", "C"},
                                      {" G  - Grupa de articole", "G"},
                                      {"\" \" - Pozitie articol", " "}},
                                     top, left));
  });
}

}  // namespace qv::reference
