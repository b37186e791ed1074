// The account cards' work tables.
//
// Layer: core. See schema_accounts.h.
#include "core/schema_accounts.h"

#include "core/schema_fields.h"

namespace qv::schema {
namespace {

// The fields both sides share; `customer` adds DSCADTVA and VALPRV2 and
// names the VAT made due INCTVA (suppliers: PLATVA).
std::vector<table::FieldDesc> cardFields(bool customer) {
  // The list is built in record order. Both sides start with the same 15 fields and differ here
  // only in the width of FILTRU, 58 for customers and 57 for suppliers.
  std::vector<table::FieldDesc> f = {C("CHEIE", 71),  C("FILTRU", customer ? 58 : 57),
                                     C("GRUPARE", 5), C("TIPINR", 3),
                                     C("NRCMD", 12),  C("JUR", 5),
                                     C("NR", 6),      C("TIPFACT", 1),
                                     C("JURIP", 5),   C("NRFILA", 6),
                                     D("DATA"),       C("TIPDOC", 5),
                                     C("NRDOC", 20),  D("DATADOC"),
                                     D("DATASCAD")};
  // Pushed at this point so that it stands right after DATASCAD; the later fields of facf
  // therefore lie one place further on than in furf.
  if (customer) f.push_back(D("DSCADTVA"));
  // INCTVA and PLATVA share one place and one format, so only the name tells the sides apart. With
  // the closing fields, customers have 37 fields and suppliers 35.
  for (auto x : {C("OPTVA", 5), C("TIPPART", 1), C("PARTENER", 7), C("DENUMIRE", 30),
                 C("LOCALITATE", 20), C("CONT", 11), C("MONEDA", 3), N("CURS", 12, 6),
                 N("DOLFAC", 14, 2), N("DOLPLA", 14, 2), N("VALFAC", 14, 2), N("VALPLA", 14, 2),
                 N("VALTVA", 14, 2), N(customer ? "INCTVA" : "PLATVA", 14, 2), N("DIFCURS", 12, 6),
                 N("DIFFAV", 14, 2), N("DIFNEF", 14, 2), N("VALREV2", 14, 2)})
    f.push_back(x);
  if (customer) f.push_back(N("VALPRV2", 14, 2));
  f.push_back(C("RS", 2));
  f.push_back(nbUpd());
  return f;
}

}  // namespace

// In both entries the primary key repeats the expression of the first index, as the schema
// requires, so a change to one must be made to the other.
void appendAccountCardTables(std::vector<TableSchema>& v) {
  v.push_back({.alias = "facf",
               .name = "FACF",
               .title = "Fise clienti",
               .titleOne = "Rind fisa client",
               .key = "CHEIE",
               .fields = cardFields(true),
               .indexes = {{"FACF1", "CHEIE"}}});
  v.push_back({.alias = "furf",
               .name = "FURF",
               .title = "Fise furnizori",
               .titleOne = "Rind fisa furnizor",
               .key = "CHEIE",
               .fields = cardFields(false),
               .indexes = {{"FURF1", "CHEIE"}}});
}

}  // namespace qv::schema
