// The VAT-status and declaration tables and their demo rows.
//
// Layer: core. See schema_vat.h.
#include "core/schema_vat.h"

#include "core/schema_build.h"
#include "core/schema_fields.h"

namespace qv::schema {

void appendVatTables(std::vector<TableSchema>& v) {
  // The tax authority's register of firms applying VAT on receipt, as taken
  // over locally: one row per entry, "I" registration, "D" deregistration,
  // "E" correction of an error. Read only.
  v.push_back({.alias = "p2",
               .name = "RTVAI",
               .title = "Registru TVA la incasare",
               .key = "SP2A2",
               .fields = {C("SP2A2", 15), D("SP2F0"), N("SP2F1", 10), D("SP2F21"), D("SP2F22"),
                          D("SP2F31"), D("SP2F32"), C("SP2F4", 1)},
               .indexes = {{"RTVAI1", "SP2A2"}}});
  // The VAT correspondences of the 394 declaration: operation rows ("JC"
  // purchases, "JV" sales), correspondence rows ("A", "L") and document-type
  // rows ("DA"). Read only.
  v.push_back({.alias = "p1",
               .name = "CORTVA",
               .title = "Corespondente TVA",
               .fields = {C("SP1020", 2),  C("SP102A", 5),  C("SP102B", 5),  C("SP1CT", 10),
                          C("SP1DT", 10),  C("SP1FA1", 10), C("SP1FA2", 1),  C("SP1FA21", 1),
                          C("SP1FA22", 1), C("SP1FA6", 2),  C("SP1FB1", 5),  C("SP1FB3", 5),
                          C("SP1FB4", 5),  C("SP1FB5", 5),  C("SP1EA1", 10), C("SP1EA2", 1),
                          C("SP1EA21", 1), C("SP1EA22", 1), C("SP1EA6", 2),  C("SP1EB1", 5),
                          C("SP1EB3", 5),  C("SP1EB4", 5),  C("SP1EB5", 5),  C("SP1H2", 1),
                          C("SP1H21", 1),  C("SP1H6", 2),   C("SP1H61", 40), C("SP1H62", 40),
                          C("SP1H63", 3)}});
  // The folder of the declarations (its "D394/D394.INI" holds the settings
  // of the VAT-status service).
  v.push_back({.alias = "e5p", .path = "E5P", .title = "Declaratii"});
}

Status fillVatTables(Env& env, const std::string& dir) {
  auto d = [](int y, int m, int day) { return Value::date(Date::fromYmd(y, m, day)); };
  QV_TRY(fillRows(env, dir, "p2",
                  {{{"SP2A2", txt("18547290")},
                    {"SP2F0", d(2024, 1, 31)},
                    {"SP2F1", Value::num(101)},
                    {"SP2F21", d(2023, 1, 1)},
                    {"SP2F31", d(2022, 12, 20)},
                    {"SP2F4", txt("I")}}}));
  return fillRows(env, dir, "p1",
                  {{{"SP1020", txt("JC")}, {"SP102B", txt("A19")}, {"SP1DT", txt("A")}},
                   {{"SP1020", txt("A")},
                    {"SP1FA1", txt("A")},
                    {"SP1FA2", txt("1")},
                    {"SP1FA21", txt("~")},
                    {"SP1FA22", txt("~")},
                    {"SP1FA6", txt("~~")},
                    {"SP1FB1", txt("A")},
                    {"SP1FB3", txt("19")}},
                   {{"SP1020", txt("DA")},
                    {"SP1H2", txt("1")},
                    {"SP1H21", txt("J")},
                    {"SP1H6", txt("FA")},
                    {"SP1H61", txt("Factura")},
                    {"SP1H62", txt("Factura fiscala")},
                    {"SP1H63", txt("01")}}});
}

}  // namespace qv::schema
