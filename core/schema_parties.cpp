// The parties' tables and demo rows.
//
// Layer: core. See schema_parties.h.
#include "core/schema_parties.h"

#include <memory>

#include "core/schema_build.h"
#include "core/schema_fields.h"

namespace qv::schema {
namespace {}  // namespace

void appendPartyTables(std::vector<TableSchema>& v) {
  // Firms. COD1 is the fiscal identifier (order 4); groups 2 to 4 of bank
  // accounts follow the first; supplementary fields may follow NB_UPD.
  table::Structure firm = {C("COD", 7),       C("INITIALE", 30),   C("TIP", 10),    C("DENUM", 50),
                           C("COD1", 15),     C("COD2", 15),       C("CONTDB", 11), C("CONTCR", 11),
                           C("CODPOSTAL", 7), C("LOCALITATE", 20), C("ADRS1", 40),  C("ADRS2", 40),
                           C("ADRP1", 40),    C("ADRP2", 40),      C("TEL1", 15),   C("TEL2", 15),
                           C("FAX", 15),      C("TELEX", 40),      C("WEB", 50),    C("BANCA", 35),
                           C("CONT", 29),     C("CTVA", 29),       C("MONEDA", 3)};
  for (const char* n : {"2", "3", "4"}) {
    std::string g = n;
    firm.push_back({"BANCA" + g, 'C', 35, 0, 0});
    firm.push_back({"CONT" + g, 'C', 29, 0, 0});
    firm.push_back({"CTVA" + g, 'C', 29, 0, 0});
    firm.push_back({"MONEDA" + g, 'C', 3, 0, 0});
  }
  firm.push_back(M("OBS"));
  firm.push_back(nbUpd());
  v.push_back({.alias = "firm",
               .name = "FIRM",
               .title = "Firme",
               .titleOne = "Firma",
               .key = "COD",
               .fields = firm,
               .indexes = {{"FIRM1", "COD"},
                           {"FIRM2", "UPPER(INITIALE)"},
                           {"FIRM3", "LOCALITATE"},
                           {"FIRM4", "COD1"}}});
  v.push_back({.alias = "per",
               .name = "PER",
               .title = "Persoane",
               .titleOne = "Persoana",
               .key = "MARCA",
               .fields = {C("MARCA", 5), C("NUME", 30), C("LOCALITATE", 20), C("CODPOSTAL", 7),
                          C("ADR1", 40), C("ADR2", 40), C("TEL", 10), C("CODFIRMA", 7),
                          C("FUNCTIA", 15), C("TELF1", 15), C("TELF2", 15), C("TELF3", 15),
                          C("EMAIL", 40), M("OBS"), nbUpd()},
               .indexes = {{"PER1", "MARCA"},
                           {"PER2", "UPPER(NUME)"},
                           {"PER3", "CODFIRMA"},
                           {"PER4", "LOCALITATE"}}});
  v.push_back({.alias = "gest",
               .name = "GEST",
               .title = "Gestiuni",
               .titleOne = "Gestiune",
               .key = "COD",
               .fields = {C("COD", 4), C("DENUM", 30), C("DESCR", 100), nbUpd()},
               .indexes = {{"GEST1", "COD"}}});
  v.push_back({.alias = "sect",
               .name = "SECT",
               .title = "Sectii",
               .titleOne = "Sectie",
               .key = "COD",
               .fields = {C("COD", 4), C("DENUM", 30), C("CIF", 15), C("DESCR", 100), nbUpd()},
               .indexes = {{"SECT1", "COD"}}});
  // Localities by name; "RO " marks the Romanian ones, which have a county.
  v.push_back({.alias = "loc",
               .name = "LOC",
               .title = "Localitati",
               .titleOne = "Localitate",
               .key = "DENUM",
               .fields = {C("DENUM", 20), C("TARA", 3), C("JUD", 2), C("CODPOSTAL", 7),
                          C("PREFIX", 5), N("DECORA", 3), M("OBS"), nbUpd()},
               .indexes = {{"LOC1", "DENUM"}, {"LOC2", "TARA"}}});
  // Counties with their seat and numeric code (of the tax declarations).
  v.push_back({.alias = "jud",
               .name = "JUD",
               .title = "Judete",
               .titleOne = "Judet",
               .key = "COD",
               .fields = {C("COD", 2), C("DENUM", 15), C("RES", 20), N("CODN_S", 2), nbUpd()},
               .indexes = {{"JUD1", "COD"}}});
  // Countries; CODEU is empty outside the European Union.
  v.push_back({.alias = "tari",
               .name = "TARI",
               .title = "Tari",
               .titleOne = "Tara",
               .key = "COD",
               .fields = {C("COD", 3), C("DENUM", 20), C("PREFIX", 5), N("DECORA", 3), M("OBS"),
                          C("CODEU", 2), nbUpd()},
               .indexes = {{"TARI1", "COD"}}});
  // The envelope queue, appended under an exclusive opening.
  v.push_back(
      {.alias = "plic",
       .name = "PLIC",
       .title = "Plicuri",
       .titleOne = "Plic",
       .fields = {C("TIP", 1), C("NUME", 30), C("INITIALE", 30), C("ADR1", 40), C("ADR2", 40),
                  C("LOCALITATE", 20), C("JUD", 2), C("TARA", 3), C("CODPOSTAL", 7)}});
}

Status fillPartyTables(Env& env, const std::string& dir) {
  const std::pair<std::string, Value> upd{"NB_UPD", Value::num(0)};
  auto n = [](double d) { return Value::num(d); };
  QV_TRY(fillRows(env, dir, "tari",
                  {{{"COD", txt("RO")},
                    {"DENUM", txt("Romania")},
                    {"PREFIX", txt("0040")},
                    {"DECORA", n(0)},
                    {"CODEU", txt("RO")},
                    upd},
                   {{"COD", txt("DE")},
                    {"DENUM", txt("Germania")},
                    {"PREFIX", txt("0049")},
                    {"DECORA", n(-1)},
                    {"CODEU", txt("DE")},
                    upd},
                   {{"COD", txt("HU")},
                    {"DENUM", txt("Ungaria")},
                    {"PREFIX", txt("0036")},
                    {"DECORA", n(-1)},
                    {"CODEU", txt("HU")},
                    upd},
                   {{"COD", txt("MD")},
                    {"DENUM", txt("Republica Moldova")},
                    {"PREFIX", txt("00373")},
                    {"DECORA", n(0)},
                    upd}}));
  QV_TRY(fillRows(
      env, dir, "jud",
      {{{"COD", txt("B")},
        {"DENUM", txt("Bucuresti")},
        {"RES", txt("Bucuresti")},
        {"CODN_S", n(40)},
        upd},
       {{"COD", txt("CJ")},
        {"DENUM", txt("Cluj")},
        {"RES", txt("Cluj-Napoca")},
        {"CODN_S", n(12)},
        upd},
       {{"COD", txt("IS")}, {"DENUM", txt("Iasi")}, {"RES", txt("Iasi")}, {"CODN_S", n(22)}, upd},
       {{"COD", txt("TM")},
        {"DENUM", txt("Timis")},
        {"RES", txt("Timisoara")},
        {"CODN_S", n(35)},
        upd},
       {{"COD", txt("IF")}, {"DENUM", txt("Ilfov")}, {"CODN_S", n(23)}, upd}}));
  QV_TRY(
      fillRows(env, dir, "loc",
               {{{"DENUM", txt("Bucuresti")},
                 {"TARA", txt("RO")},
                 {"JUD", txt("B")},
                 {"CODPOSTAL", txt("010011")},
                 {"PREFIX", txt("021")},
                 upd},
                {{"DENUM", txt("Cluj-Napoca")},
                 {"TARA", txt("RO")},
                 {"JUD", txt("CJ")},
                 {"CODPOSTAL", txt("400001")},
                 {"PREFIX", txt("0264")},
                 upd},
                {{"DENUM", txt("Iasi")},
                 {"TARA", txt("RO")},
                 {"JUD", txt("IS")},
                 {"CODPOSTAL", txt("700001")},
                 {"PREFIX", txt("0232")},
                 upd},
                {{"DENUM", txt("Timisoara")},
                 {"TARA", txt("RO")},
                 {"JUD", txt("TM")},
                 {"CODPOSTAL", txt("300001")},
                 {"PREFIX", txt("0256")},
                 upd},
                {{"DENUM", txt("Berlin")},
                 {"TARA", txt("DE")},
                 {"CODPOSTAL", txt("10115")},
                 {"PREFIX", txt("030")},
                 {"DECORA", n(-1)},
                 upd},
                {{"DENUM", txt("Chisinau")}, {"TARA", txt("MD")}, {"PREFIX", txt("022")}, upd}}));
  QV_TRY(fillRows(env, dir, "firm",
                  {{{"COD", txt("0001")},
                    {"INITIALE", txt("ALFA COM SRL")},
                    {"TIP", txt("CF")},
                    {"DENUM", txt("ALFA COM SRL")},
                    {"COD1", txt("RO18547290")},
                    {"COD2", txt("J40/1234/2005")},
                    {"LOCALITATE", txt("Bucuresti")},
                    {"CODPOSTAL", txt("010011")},
                    {"ADRS1", txt("Str. Lunga nr. 10")},
                    {"TEL1", txt("021-3101010")},
                    {"WEB", txt("https://www.alfacom.ro")},
                    {"BANCA", txt("Banca Demo")},
                    {"CONT", txt("RO49AAAA1B31007593840000")},
                    {"MONEDA", txt("RON")},
                    {"CONTDB", txt("4111")},
                    {"CONTCR", txt("401")},
                    upd},
                   {{"COD", txt("0002")},
                    {"INITIALE", txt("BETA DISTRIBUTIE SRL")},
                    {"TIP", txt("F")},
                    {"DENUM", txt("BETA DISTRIBUTIE SRL")},
                    {"COD1", txt("RO14399840")},
                    {"COD2", txt("J12/345/2001")},
                    {"LOCALITATE", txt("Cluj-Napoca")},
                    {"CODPOSTAL", txt("400001")},
                    {"ADRS1", txt("Bd. Eroilor nr. 5")},
                    {"ADRP1", txt("CP 12, Oficiul postal 1")},
                    {"CONTDB", txt("4111")},
                    {"CONTCR", txt("401")},
                    upd},
                   {{"COD", txt("0003")},
                    {"INITIALE", txt("GAMMA HANDEL GMBH")},
                    {"TIP", txt("F")},
                    {"DENUM", txt("GAMMA HANDEL GMBH")},
                    {"COD1", txt("DE123456789")},
                    {"LOCALITATE", txt("Berlin")},
                    {"CODPOSTAL", txt("10115")},
                    {"BANCA", txt("Demo Bank Berlin")},
                    {"CONT", txt("DE89370400440532013000")},
                    {"MONEDA", txt("EUR")},
                    {"CONTDB", txt("4111")},
                    {"CONTCR", txt("401")},
                    upd},
                   // The customer of the demo's month, apart from its
                   // supplier 0002 (both registered for VAT: "RO").
                   {{"COD", txt("0004")},
                    {"INITIALE", txt("DELTA MARKET SRL")},
                    {"TIP", txt("C")},
                    {"DENUM", txt("DELTA MARKET SRL")},
                    {"COD1", txt("RO27451231")},
                    {"COD2", txt("J40/812/2010")},
                    {"LOCALITATE", txt("Bucuresti")},
                    {"CODPOSTAL", txt("010011")},
                    {"ADRS1", txt("Str. Paris nr. 4")},
                    {"TEL1", txt("021-4010200")},
                    {"BANCA", txt("Banca Demo")},
                    {"CONT", txt("RO43AAAA1B31007593840011")},
                    {"MONEDA", txt("RON")},
                    {"CONTDB", txt("4111")},
                    upd}}));
  QV_TRY(fillRows(env, dir, "per",
                  {{{"MARCA", txt("00001")},
                    {"NUME", txt("POPESCU ION")},
                    {"LOCALITATE", txt("Bucuresti")},
                    {"CODPOSTAL", txt("010011")},
                    {"CODFIRMA", txt("0001")},
                    {"FUNCTIA", txt("Director")},
                    upd}}));
  QV_TRY(fillRows(env, dir, "gest",
                  {{{"COD", txt("01")}, {"DENUM", txt("Magazin central")}, upd},
                   {{"COD", txt("02")}, {"DENUM", txt("Depozit")}, upd}}));
  return fillRows(env, dir, "sect", {{{"COD", txt("S1")}, {"DENUM", txt("Productie")}, upd}});
}

}  // namespace qv::schema
