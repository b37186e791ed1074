// The tables of the named constants and interval functions.
//
// Layer: core (schema). See schema_constants.h.
#include "core/schema_constants.h"

#include "core/columns/columns.h"
#include "core/schema_fields.h"

namespace qv::schema {

void appendConstantTables(std::vector<TableSchema>& v) {
  // Named constants: numbers, codes, dictionary codes, and functions whose
  // intervals are in funi (TIP "C" "D" "O" "F" "I" "P").
  v.push_back(
      {.alias = "cf",
       .name = "CF",
       .title = "Constante si functii",
       .titleOne = "Constanta/functie",
       .key = "COD",
       .fields = {C("COD", 12), C("DENUMIRE", 50), C("TIP", 1), C("TLEG", 30), C("RARG", 30),
                  C("RVAL", 30), N("VALOARE", 15, 4), C("VALCOD", 15), N("NB_UPD", 3)},
       .indexes = {{"CF1", "COD"}}});
  // The intervals of a function, in ascending lower limit.
  v.push_back({.alias = "funi",
               .name = "FUNI",
               .title = "Functii pe intervale",
               .titleOne = "Interval",
               .key = "COD+STR(ARGI,15,2)",
               .fields = {C("COD", 12), N("ARGI", 15, 2), N("ARGS", 15, 2), N("CFIX", 15, 2),
                          N("CPRO", 7, 3), N("NB_UPD", 3)},
               .indexes = {{"FUNI1", "COD+STR(ARGI,15,2)"}}});
}

std::vector<std::pair<const char*, std::vector<Row>>> constantDemoRows() {
  auto row = [](const char* cod, const char* name, const char* basis, double days) {
    return Row{{col::COD, Value::chr(cod)},
               {col::DENUMIRE, Value::chr(name)},
               {col::TIP, Value::chr("C")},
               {col::TLEG, Value::chr(basis)},
               {col::RVAL, Value::chr("Numar de zile")},
               {col::VALOARE, Value::num(days)},
               {col::NB_UPD, Value::num(0)}};
  };
  // The age brackets of the overdue lists: integer intervals of days late
  // whose value is the bracket's number.
  auto brackets = [](const char* cod, const char* name) {
    return Row{{col::COD, Value::chr(cod)},
               {col::DENUMIRE, Value::chr(name)},
               {col::TIP, Value::chr("I")},
               {col::RARG, Value::chr("Zile de intirziere")},
               {col::RVAL, Value::chr("Numarul intervalului")},
               {col::NB_UPD, Value::num(0)}};
  };
  auto interval = [](const char* cod, double from, double to, double number) {
    return Row{{col::COD, Value::chr(cod)},
               {col::ARGI, Value::num(from)},
               {col::ARGS, Value::num(to)},
               {col::CFIX, Value::num(number)},
               {col::NB_UPD, Value::num(0)}};
  };
  std::vector<Row> intervals;
  for (const char* cod : {"INT-NEINC", "INT-NEPLA"}) {
    intervals.push_back(interval(cod, 0, 30, 1));
    intervals.push_back(interval(cod, 31, 60, 2));
    intervals.push_back(interval(cod, 61, 99999, 3));
  }
  // How many documents the lists of a partner's unpaid documents read (F2
  // in the receipts and the invoices): 0, all of them.
  auto count = [](const char* cod, const char* name) {
    return Row{
        {col::COD, Value::chr(cod)},   {col::DENUMIRE, Value::chr(name)},
        {col::TIP, Value::chr("C")},   {col::RVAL, Value::chr("Numar documente (0 = toate)")},
        {col::VALOARE, Value::num(0)}, {col::NB_UPD, Value::num(0)}};
  };
  return {{"cf",
           {row("SCADENTA-C", "Zile pana la scadenta facturilor catre clienti", "Contract", 30),
            row("SCADENTA-F", "Zile pana la scadenta facturilor de la furnizori", "Contract", 30),
            count("NRFAC_PLA_F2", "Receptii citite (F2): facturi neplatite"),
            count("NRFAC_INC_F2", "Facturi citite (F2): facturi neincasate"),
            brackets("INT-NEINC", "Intervale de vechime ale facturilor neincasate"),
            brackets("INT-NEPLA", "Intervale de vechime ale facturilor neplatite")}},
          {"funi", intervals}};
}

}  // namespace qv::schema
