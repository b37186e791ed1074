// Formula bindings of the record protocol of an entity.
//
// Layer: entity/record. See register_record.h.
#include "entity/record/register_record.h"

#include "entity/record/buffer.h"
#include "entity/record/lookup.h"
#include "entity/record/record_protocol.h"
#include "platform/formula/registry.h"

namespace qv::entity {

// Must list the same names as registerEntityRecord; a name added there has to be added here as
// well.
std::vector<std::string> entityRecordNames(const EntityDef& def) {
  std::string e = def.upper();
  return {e + "_INIT",   e + "_READ",      e + "_WRITE", e + "_RELLOCK",
          e + "_RELUPD", e + "_RELUNLOCK", "VF_" + e};
}

// Each callable captures its own copy of the EntityRef and reads the definition when called, not
// when registered. The callables work on the buffer and tables of the runtime they are called
// with.
void registerEntityRecord(Registry& reg, const EntityRef& def) {
  const std::string e = def->upper();
  reg.addCallable(e + "_INIT", [def](Runtime& rt, Args&) {
    initBuffer(rt, *def);
    return Value::logical(true);
  });
  reg.addCallable(e + "_READ",
                  [def](Runtime& rt, Args&) { return Value::logical(readBuffer(rt, *def)); });
  reg.addCallable(e + "_WRITE",
                  [def](Runtime& rt, Args&) { return Value::logical(writeBuffer(rt, *def)); });
  reg.addCallable(e + "_RELLOCK",
                  [def](Runtime& rt, Args&) { return Value::logical(relLock(rt, *def)); });
  reg.addCallable(e + "_RELUPD",
                  [def](Runtime& rt, Args&) { return Value::logical(relUpd(rt, *def)); });
  reg.addCallable(e + "_RELUNLOCK", [def](Runtime& rt, Args&) {
    relUnlock(rt, *def);
    return Value::logical(true);
  });
  // VF_<E>(key, @name, @counter)
  reg.addCallable("VF_" + e, [def](Runtime& rt, Args& a) {
    // A key that is not text ends the call before the references are set, so the caller's
    // variables keep their values. Past this point both are written, found or not.
    if (!a[0].isText()) return Value::logical(false);
    Found f = lookupKey(rt, *def, a[0].str());
    a.setRef(1, f.name);
    a.setRef(2, Value::num(f.counter, 3, 0));
    return Value::logical(f.found);
  });
}

}  // namespace qv::entity
