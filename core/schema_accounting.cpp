// The accounting tables' schema entries and demo rows. See schema_accounting.h.
#include "core/schema_accounting.h"

#include "core/columns/columns.h"
#include "core/schema_build.h"
#include "core/schema_fields.h"

namespace qv::schema {
namespace {

// A row of account functions: the warehouse, the group (prefix), the item
// type, then the four financial and the four management accounts.
Row functions(const char* store, const char* group, const char* type,
              const std::vector<const char*>& accounts) {
  static const char* const kFields[] = {col::CONT, col::CONTD, col::CONTV, col::CONTC,
                                        col::GESI, col::GESID, col::GESE,  col::GESED};
  Row r = {{col::GEST, txt(store)},
           {col::GRUPA, txt(group)},
           {col::TIP, txt(type)},
           {col::NB_UPD, Value::num(0)}};
  for (std::size_t i = 0; i < 8; ++i)
    r.emplace_back(kFields[i], txt(i < accounts.size() ? accounts[i] : ""));
  return r;
}

Row itemType(const char* code, const char* name) {
  return {{col::RUB, txt("Tip articol ")},    {col::TERM, txt(code)}, {col::LUNG, Value::num(2)},
          {col::UPPER, Value::logical(true)}, {col::DEN, txt(name)},  {col::ORD, txt("  1")},
          {col::REZ, Value::logical(true)},   {col::TIP, txt("M")},   {col::NB_UPD, Value::num(0)}};
}

}  // namespace

void appendAccountingTables(std::vector<TableSchema>& v) {
  v.push_back({.alias = "cnts",
               .name = "CNTS",
               .title = "Functii de conturi",
               .titleOne = "Functie de conturi",
               .key = "GEST+GRUPA",
               .fields = {C("GEST", 4), C("GRUPA", 6), C("TIP", 2), C("CONT", 11), C("CONTD", 11),
                          C("CONTV", 11), C("CONTC", 11), C("GESI", 11), C("GESID", 11),
                          C("GESE", 11), C("GESED", 11), nbUpd()},
               .indexes = {{"CNTS1", "GEST+GRUPA"}, {"CNTS2", "GRUPA"}}});
}

Status fillAccountingDemo(Env& env, const std::string& dir) {
  QV_TRY(fillRows(env, dir, "dict",
                  {itemType("MF", "Marfuri"), itemType("MP", "Materii prime"),
                   itemType("PF", "Produse finite")}));
  // The shop: every group on 371, foods with a difference account of their
  // own in the management accounting.
  return fillRows(
      env, dir, "cnts",
      {functions("01", "", "MF", {"371", "378", "707", "607", "371", "378", "707", "607"}),
       functions("01", "ALIM", "MF", {"371", "378", "707", "607", "371", "4428", "707", "607"})});
}

}  // namespace qv::schema
