// The parties' tables and demo rows.
//
// Layer: core. See schema_parties.h.
#include "core/schema_parties.h"

#include <memory>

#include "core/columns/columns.h"
#include "core/schema_build.h"
#include "core/schema_fields.h"

namespace qv::schema {
namespace {}  // namespace

// Declares the eight tables that describe firms, persons, warehouses, sections, localities,
// counties, countries and queued envelopes, and writes a small set of demo rows into seven of
// them. The first function only appends descriptions to the caller's list and touches no disk; the
// second opens the tables by alias in a directory, so they must have been created from those
// descriptions beforehand. The two halves share nothing but aliases and column names, so a column
// renamed in one must be renamed in the other. The tables refer to each other by plain codes and
// names, which nothing here checks.
void appendPartyTables(std::vector<TableSchema>& v) {
  // Firms. COD1 is the fiscal identifier (order 4); groups 2 to 4 of bank
  // accounts follow the first; supplementary fields may follow NB_UPD.
  table::Structure firm = {C("COD", 7),       C("INITIALE", 30),   C("TIP", 10),    C("DENUM", 50),
                           C("COD1", 15),     C("COD2", 15),       C("CONTDB", 11), C("CONTCR", 11),
                           C("CODPOSTAL", 7), C("LOCALITATE", 20), C("ADRS1", 40),  C("ADRS2", 40),
                           C("ADRP1", 40),    C("ADRP2", 40),      C("TEL1", 15),   C("TEL2", 15),
                           C("FAX", 15),      C("TELEX", 40),      C("WEB", 50),    C("BANCA", 35),
                           C("CONT", 29),     C("CTVA", 29),       C("MONEDA", 3)};
  // Three passes add twelve columns: the pass for "2" gives BANCA2, CONT2, CTVA2 and MONEDA2, and
  // the last one ends with MONEDA4. The first group has no digit and stands in the list above, so
  // code that walks the four groups must treat its suffix as empty.
  for (const char* n : {"2", "3", "4"}) {
    // The suffix has to be a std::string, because two character pointers cannot be joined with +.
    std::string g = n;
    // The widths of this group (35, 29, 29 and 3) repeat those of BANCA, CONT, CTVA and MONEDA in
    // the list above. A change to one of them has to be made in both places, or an account that
    // fits the first group may not fit the others.
    firm.push_back({"BANCA" + g, 'C', 35, 0, 0});
    firm.push_back({"CONT" + g, 'C', 29, 0, 0});
    firm.push_back({"CTVA" + g, 'C', 29, 0, 0});
    firm.push_back({"MONEDA" + g, 'C', 3, 0, 0});
  }
  // OBS and NB_UPD are added after the loop rather than in the list above because the list is
  // positional: placed there, they would come before the numbered bank groups.
  firm.push_back(M("OBS"));
  firm.push_back(nbUpd());
  // The designators must stay in the order in which TableSchema declares its members, as C++20
  // requires. FIRM2 is built on the upper-cased INITIALE, so a value sought through it must be
  // upper-cased too: a firm stored as "Alfa" is filed under "ALFA".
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
  // CODFIRMA has the seven characters of FIRM.COD and LOCALITATE the twenty of LOC.DENUM, so
  // whatever fits there fits here; widen them together. PER3 keeps the persons of one firm next to
  // each other, and PER2 needs an upper-cased search value, as FIRM2 does.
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
  // The four-character COD is what the receipt headers, the stock lots and the stock cards carry
  // in their GEST column, which has the same width. It is also part of their index keys, so a
  // wider code here means changing those structures and rebuilding their indexes.
  v.push_back({.alias = "gest",
               .name = "GEST",
               .title = "Gestiuni",
               .titleOne = "Gestiune",
               .key = "COD",
               .fields = {C("COD", 4), C("DENUM", 30), C("DESCR", 100), nbUpd()},
               .indexes = {{"GEST1", "COD"}}});
  // The layout is that of the warehouses with CIF inserted before DESCR, so the two tables cannot
  // share one structure even though their codes and names have equal widths.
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

// Goes from the referred to the referring: countries and counties first, then localities, which
// carry their codes, then firms and persons, which carry locality names. Each step runs only if
// the one before it succeeded, and nothing is undone on failure, so the tables filled earlier keep
// their rows. The envelope queue gets no rows.
Status fillPartyTables(Env& env, const std::string& dir) {
  // One pair serves all the demo rows, so each starts with its update counter column at 0. It is
  // copied into each row's list and can therefore be reused.
  const std::pair<std::string, Value> upd{col::NB_UPD, Value::num(0)};
  auto n = [](double d) { return Value::num(d); };
  // The Moldovan row names no CODEU, which gives the demo a country outside the European Union.
  // Its prefix "00373" fills the five characters of PREFIX exactly, so a longer one would need a
  // wider column.
  QV_TRY(fillRows(env, dir, "tari",
                  {{{col::COD, txt("RO")},
                    {col::DENUM, txt("Romania")},
                    {col::PREFIX, txt("0040")},
                    {col::DECORA, n(0)},
                    {col::CODEU, txt("RO")},
                    upd},
                   {{col::COD, txt("DE")},
                    {col::DENUM, txt("Germania")},
                    {col::PREFIX, txt("0049")},
                    {col::DECORA, n(-1)},
                    {col::CODEU, txt("DE")},
                    upd},
                   {{col::COD, txt("HU")},
                    {col::DENUM, txt("Ungaria")},
                    {col::PREFIX, txt("0036")},
                    {col::DECORA, n(-1)},
                    {col::CODEU, txt("HU")},
                    upd},
                   {{col::COD, txt("MD")},
                    {col::DENUM, txt("Republica Moldova")},
                    {col::PREFIX, txt("00373")},
                    {col::DECORA, n(0)},
                    upd}}));
  // The codes B, CJ, IS and TM are the ones the locality rows below put in JUD, so they must
  // change together. Ilfov names no RES and no demo locality points to it, which leaves one county
  // without a seat and without localities.
  QV_TRY(
      fillRows(env, dir, "jud",
               {{{col::COD, txt("B")},
                 {col::DENUM, txt("Bucuresti")},
                 {col::RES, txt("Bucuresti")},
                 {col::CODN_S, n(40)},
                 upd},
                {{col::COD, txt("CJ")},
                 {col::DENUM, txt("Cluj")},
                 {col::RES, txt("Cluj-Napoca")},
                 {col::CODN_S, n(12)},
                 upd},
                {{col::COD, txt("IS")},
                 {col::DENUM, txt("Iasi")},
                 {col::RES, txt("Iasi")},
                 {col::CODN_S, n(22)},
                 upd},
                {{col::COD, txt("TM")},
                 {col::DENUM, txt("Timis")},
                 {col::RES, txt("Timisoara")},
                 {col::CODN_S, n(35)},
                 upd},
                {{col::COD, txt("IF")}, {col::DENUM, txt("Ilfov")}, {col::CODN_S, n(23)}, upd}}));
  // DENUM is the key, and firms and persons store that name itself, not a code: renaming "Berlin"
  // here would leave firm 0003 pointing to nothing. The two foreign rows omit JUD, and the
  // Moldovan one also omits CODPOSTAL, so readers meet localities with those columns unset.
  QV_TRY(fillRows(
      env, dir, "loc",
      {{{col::DENUM, txt("Bucuresti")},
        {col::TARA, txt("RO")},
        {col::JUD, txt("B")},
        {col::CODPOSTAL, txt("010011")},
        {col::PREFIX, txt("021")},
        upd},
       {{col::DENUM, txt("Cluj-Napoca")},
        {col::TARA, txt("RO")},
        {col::JUD, txt("CJ")},
        {col::CODPOSTAL, txt("400001")},
        {col::PREFIX, txt("0264")},
        upd},
       {{col::DENUM, txt("Iasi")},
        {col::TARA, txt("RO")},
        {col::JUD, txt("IS")},
        {col::CODPOSTAL, txt("700001")},
        {col::PREFIX, txt("0232")},
        upd},
       {{col::DENUM, txt("Timisoara")},
        {col::TARA, txt("RO")},
        {col::JUD, txt("TM")},
        {col::CODPOSTAL, txt("300001")},
        {col::PREFIX, txt("0256")},
        upd},
       {{col::DENUM, txt("Berlin")},
        {col::TARA, txt("DE")},
        {col::CODPOSTAL, txt("10115")},
        {col::PREFIX, txt("030")},
        {col::DECORA, n(-1)},
        upd},
       {{col::DENUM, txt("Chisinau")}, {col::TARA, txt("MD")}, {col::PREFIX, txt("022")}, upd}}));
  QV_TRY(fillRows(env, dir, "firm",
                  {{{col::COD, txt("0001")},
                    {col::INITIALE, txt("ALFA COM SRL")},
                    {col::TIP, txt("CF")},
                    {col::DENUM, txt("ALFA COM SRL")},
                    {col::COD1, txt("RO18547290")},
                    {col::COD2, txt("J40/1234/2005")},
                    {col::LOCALITATE, txt("Bucuresti")},
                    {col::CODPOSTAL, txt("010011")},
                    {col::ADRS1, txt("Str. Lunga nr. 10")},
                    {col::TEL1, txt("021-3101010")},
                    {col::WEB, txt("https://www.alfacom.ro")},
                    {col::BANCA, txt("Banca Demo")},
                    {col::CONT, txt("RO49AAAA1B31007593840000")},
                    {col::MONEDA, txt("RON")},
                    {col::CONTDB, txt("4111")},
                    {col::CONTCR, txt("401")},
                    upd},
                   {{col::COD, txt("0002")},
                    {col::INITIALE, txt("BETA DISTRIBUTIE SRL")},
                    {col::TIP, txt("F")},
                    {col::DENUM, txt("BETA DISTRIBUTIE SRL")},
                    {col::COD1, txt("RO14399840")},
                    {col::COD2, txt("J12/345/2001")},
                    {col::LOCALITATE, txt("Cluj-Napoca")},
                    {col::CODPOSTAL, txt("400001")},
                    {col::ADRS1, txt("Bd. Eroilor nr. 5")},
                    {col::ADRP1, txt("CP 12, Oficiul postal 1")},
                    {col::CONTDB, txt("4111")},
                    {col::CONTCR, txt("401")},
                    upd},
                   {{col::COD, txt("0003")},
                    {col::INITIALE, txt("GAMMA HANDEL GMBH")},
                    {col::TIP, txt("F")},
                    {col::DENUM, txt("GAMMA HANDEL GMBH")},
                    {col::COD1, txt("DE123456789")},
                    {col::LOCALITATE, txt("Berlin")},
                    {col::CODPOSTAL, txt("10115")},
                    {col::BANCA, txt("Demo Bank Berlin")},
                    {col::CONT, txt("DE89370400440532013000")},
                    {col::MONEDA, txt("EUR")},
                    {col::CONTDB, txt("4111")},
                    {col::CONTCR, txt("401")},
                    upd},
                   // The customer of the demo's month, apart from its
                   // supplier 0002 (both registered for VAT: "RO").
                   {{col::COD, txt("0004")},
                    {col::INITIALE, txt("DELTA MARKET SRL")},
                    {col::TIP, txt("C")},
                    {col::DENUM, txt("DELTA MARKET SRL")},
                    {col::COD1, txt("RO27451231")},
                    {col::COD2, txt("J40/812/2010")},
                    {col::LOCALITATE, txt("Bucuresti")},
                    {col::CODPOSTAL, txt("010011")},
                    {col::ADRS1, txt("Str. Paris nr. 4")},
                    {col::TEL1, txt("021-4010200")},
                    {col::BANCA, txt("Banca Demo")},
                    {col::CONT, txt("RO43AAAA1B31007593840011")},
                    {col::MONEDA, txt("RON")},
                    {col::CONTDB, txt("4111")},
                    upd}}));
  // CODFIRMA ties the one demo person to firm 0001, and the locality and postal code repeat that
  // firm's. The code "00001" fills all five characters of MARCA, while firm codes here have four
  // digits.
  QV_TRY(fillRows(env, dir, "per",
                  {{{col::MARCA, txt("00001")},
                    {col::NUME, txt("POPESCU ION")},
                    {col::LOCALITATE, txt("Bucuresti")},
                    {col::CODPOSTAL, txt("010011")},
                    {col::CODFIRMA, txt("0001")},
                    {col::FUNCTIA, txt("Director")},
                    upd}}));
  // The sample receipts and their lots all lie in warehouse "01", so that code must stay.
  // Warehouse "02" receives nothing from them and serves as the empty one.
  QV_TRY(fillRows(env, dir, "gest",
                  {{{col::COD, txt("01")}, {col::DENUM, txt("Magazin central")}, upd},
                   {{col::COD, txt("02")}, {col::DENUM, txt("Depozit")}, upd}}));
  // The last step hands back its own status directly, so a failure here reaches the caller just as
  // the earlier ones do.
  return fillRows(env, dir, "sect", {{{col::COD, txt("S1")}, {col::DENUM, txt("Productie")}, upd}});
}

}  // namespace qv::schema
