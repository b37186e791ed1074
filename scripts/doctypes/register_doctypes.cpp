// The document and journal types' formula bindings.
//
// Layer: scripts/doctypes. See register_doctypes.h.
#include "scripts/doctypes/register_doctypes.h"

#include "core/core_state.h"
#include "core/records.h"
#include "entity/record/table_scope.h"
#include "entity/register_entity.h"
#include "scripts/doctypes/entities.h"
#include "scripts/doctypes/journals.h"

namespace qv::doctypes {
namespace {

// VF_TDOC(key, @name, @counter): journal + code + model, or a prefix of it.
Value vfTdoc(Runtime& rt, Args& a) {
  const std::string key = a[0].str();
  entity::TableScope ts(rt, "tdoc", 1);
  table::Table* t = ts.table();
  bool found = false;
  if (t) {
    const int j = t->fieldPos("NRJUR"), c = t->fieldPos("COD"), m = t->fieldPos("MODEL");
    auto check = [&] {
      return (t->get(j).str() + t->get(c).str() + t->get(m).str()).compare(0, key.size(), key) == 0;
    };
    found = h_VfCode(rt, Value::chr(key), check, 1);
  }
  if (found) ts.keep();
  a.setRef(1, found ? t->get(t->fieldPos("DENUM")) : Value::chr(std::string(30, ' ')));
  a.setRef(2, Value::num(found ? t->get(t->fieldPos("NB_UPD")).num() : 0, 3, 0));
  return Value::logical(found);
}

// The current journal record's field (the code given: that journal's).
std::string currentJournal(Runtime& rt) {
  entity::TableScope ts(rt, "tjur");
  table::Table* t = ts.table();
  return t && !t->eof() ? t->get(t->fieldPos("NRJUR")).str() : std::string();
}

bool currentJournalIs(Runtime& rt, bool (*test)(table::Table&)) {
  entity::TableScope ts(rt, "tjur");
  table::Table* t = ts.table();
  return t && !t->eof() && test(*t);
}

}  // namespace

void registerDocTypeFunctions(Registry& reg) {
  entity::registerEntity(reg, docTypeEntity());
  entity::registerEntity(reg, journalEntity());
  reg.add("VF_TDOC", &vfTdoc, 1, 3);
  reg.add(
      "SR_TDOC",
      +[](Runtime& rt, Args& a) {
        return Value::logical(findDocType(rt, a[0].str(), a[1].isLogical() && a[1].logical()) != 0);
      },
      1, 2);
  reg.add(
      "TDOC_VIZIBIL",
      +[](Runtime& rt, Args& a) {
        std::optional<bool> nearest;
        if (a[1].isLogical()) nearest = a[1].logical();
        return Value::logical(typeVisible(rt, a[0].str(), nearest));
      },
      0, 2);
  reg.add(
      "TJUR_UNIVEL",
      +[](Runtime& rt, Args& a) {
        return Value::logical(lastLevel(rt, a.count() ? a[0].str() : currentJournal(rt)));
      },
      0, 1);
  reg.add(
      "TJUR_FATHERC",
      +[](Runtime& rt, Args& a) { return Value::logical(ancestorHasBank(rt, a[0].str())); }, 1, 1);
  reg.add(
      "TJUR_FATHERM",
      +[](Runtime& rt, Args& a) { return Value::logical(ancestorHasAccount(rt, a[0].str())); }, 1,
      1);
  reg.add(
      "TJUR_REZ1",
      +[](Runtime& rt, Args&) {
        return Value::logical(currentJournalIs(
            rt, [](table::Table& t) { return t.get(t.fieldPos("REZ")).str() == "D"; }));
      },
      0, 0);
  reg.add(
      "TJUR_REZ2",
      +[](Runtime& rt, Args&) {
        return Value::logical(currentJournalIs(rt, [](table::Table& t) {
          return t.get(t.fieldPos("ICATFIS")).str().find_first_not_of(' ') != std::string::npos;
        }));
      },
      0, 0);
}

}  // namespace qv::doctypes
