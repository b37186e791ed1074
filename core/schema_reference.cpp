// The reference tables' schema entries and demo rows. See schema_reference.h.
#include "core/schema_reference.h"

#include <memory>

#include "core/columns/columns.h"
#include "core/schema_build.h"
#include "core/schema_fields.h"

namespace qv::schema {
namespace {

// The supplier or customer item list: the first field is named after the
// table; supplementary fields may follow NB_UPD.
TableSchema itemList(const char* alias, const char* name, const char* title, const char* one) {
  std::string firm = name;
  return {.alias = alias,
          .name = name,
          .title = title,
          .titleOne = one,
          .key = firm + "+GRUPA+VELTO",
          .fields = {C(name, 7), C("GRUPA", 6), C("VELTO", 15), C("OBS1", 50), C("OBS2", 50),
                     N("NB_UPD", 3)},
          .indexes = {{firm + "1", firm + "+GRUPA+VELTO"},
                      {firm + "2", "GRUPA+" + firm},
                      {firm + "3", "VELTO+" + firm}}};
}

// A VAT type row: the latest row of each type is the current one.
Row vat(int y, int m, int d, const char* type, const char* name, int rate, const char* prev,
        bool current, const char* level = " ") {
  return {{col::DATA, Value::date(Date::fromYmd(y, m, d))},
          {col::ICMPOZ, txt(type)},
          {col::NIVEL, txt(level)},
          {col::DENUM, txt(name)},
          {col::ICM, Value::num(rate)},
          {col::POZPRC, txt(prev)},
          {col::CRT, Value::logical(current)},
          {col::NB_UPD, Value::num(0)}};
}

Row term(const char* rub, const char* code, int width, const char* name, bool upper = true) {
  return {{col::RUB, txt(rub)},
          {col::TERM, txt(code)},
          {col::LUNG, Value::num(width)},
          {col::UPPER, Value::logical(upper)},
          {col::DEN, txt(name)},
          {col::ORD, txt("  1")},
          {col::REZ, Value::logical(true)},
          {col::TIP, txt("M")},
          {col::NB_UPD, Value::num(0)}};
}

}  // namespace

void appendReferenceTables(std::vector<TableSchema>& v) {
  v.push_back(itemList("furn", "FURN", "Furnizori articole", "Furnizor articol"));
  v.push_back(itemList("clie", "CLIE", "Clienti articole", "Client articol"));
}

Status fillReferenceDemo(Env& env, const std::string& dir) {
  // The standard rate went from 24 % to 20 % in 2016 and to 19 % in 2017;
  // "A" is the chapter of the rates in use.
  QV_TRY(fillRows(env, dir, "icm",
                  {vat(2000, 1, 1, "A", "Cote TVA in vigoare", 0, "", true, "C"),
                   vat(2010, 7, 1, "AS", "Cota standard", 24, "AS", false),
                   vat(2016, 1, 1, "AS", "Cota standard", 20, "AS", false),
                   vat(2017, 1, 1, "AS", "Cota standard", 19, "AS", true),
                   vat(2017, 1, 1, "AR", "Cota redusa", 9, "AR", true),
                   vat(2017, 1, 1, "SC", "Scutit", 0, "SC", true)}));
  return fillRows(env, dir, "dict",
                  {term("Tip firma   ", "PJ", 3, "Persoana juridica"),
                   term("Tip firma   ", "PF", 3, "Persoana fizica"),
                   term("Tip firma   ", "PFA", 3, "Persoana fizica autorizata"),
                   term("Oper.TVA  /E", "1", 1, "Livrare", false),
                   term("Oper.TVA  /E", "A", 1, "Taxabila", false),
                   term("Oper.TVA  /E", "a", 1, "Cota standard", false),
                   term("Oper.TVA  /E", "b", 1, "Cota redusa", false),
                   term("Oper.TVA  /I", "1", 1, "Achizitie", false),
                   term("Oper.TVA  /I", "A", 1, "Taxabila", false),
                   term("Oper.TVA  /I", "a", 1, "Cota standard", false),
                   // "Ix": VAT in the normal regime (the demo firm does not
                   // apply VAT on collection), the demo documents' operation
                   // "1Ix".
                   term("Oper.TVA  /E", "I", 1, "Regim normal TVA", false),
                   term("Oper.TVA  /E", "x", 1, "TVA exigibil la livrare", false),
                   term("Oper.TVA  /I", "I", 1, "Regim normal TVA", false),
                   term("Oper.TVA  /I", "x", 1, "TVA exigibil la receptie", false)});
}

}  // namespace qv::schema
