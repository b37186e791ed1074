// The tables of a database: catalogue rows and record structures.
//
// Layer: core. One entry per alias, in the order the catalogue lists them.
// A subsystem that brings a new table adds its entry here (and its demo rows
// to schema_demo.cpp); nothing else in the tree spells out a structure.
#include <algorithm>

#include "core/schema.h"
#include "core/schema_accounting.h"
#include "core/schema_accounts.h"
#include "core/schema_constants.h"
#include "core/schema_definable.h"
#include "core/schema_doctypes.h"
#include "core/schema_fields.h"
#include "core/schema_invoices.h"
#include "core/schema_parties.h"
#include "core/schema_qkald.h"
#include "core/schema_receipts.h"
#include "core/schema_reference.h"
#include "core/schema_screens.h"
#include "core/schema_vat.h"
#include "platform/value/text.h"

namespace qv::schema {

namespace {

TableSchema makeCatalogue() {
  TableSchema t;
  t.alias = "file";
  t.name = "FILES";
  t.title = "CATALOG FISIERE";
  t.key = "ALIAS";
  t.fields = {C("ALIAS", 4), C("NAME", 12),    C("PATH", 60),
              C("USER", 40), C("USER_SG", 40), C("OPEN", 10)};
  for (int i = 1; i <= 8; ++i) t.fields.push_back({"INDF" + std::to_string(i), 'C', 12, 0, 0});
  for (int i = 1; i <= 8; ++i) t.fields.push_back({"INDK" + std::to_string(i), 'C', 100, 0, 0});
  return t;
}

std::vector<TableSchema> makeTables() {
  std::vector<TableSchema> v;

  // ---- company, applications, state ------------------------------------
  // First record: the program owner; second (when there is one): the data
  // owner. Every field is offered to formulas by name.
  v.push_back(
      {.alias = "comp",
       .name = "COMP",
       .title = "Societate",
       .titleOne = "Societate",
       .fields = {C("SH_NAME", 30),    C("DENUMIRE", 60), C("COD_FISCAL", 13), C("NR_REG_COM", 20),
                  C("LOCALITATE", 30), C("JUDET", 20),    C("SECTOR", 1),      C("STRADA", 40),
                  C("NR", 8),          C("BLOC", 6),      C("SCARA", 4),       C("AP", 5),
                  C("COD_POSTAL", 6),  C("BANCA", 40),    C("CONT_BANCA", 34), C("TIT1", 25),
                  C("NAME1", 30),      C("TIT2", 25),     C("NAME2", 30),      C("TIT3", 25),
                  C("NAME3", 30)}});

  // One record per application code; PW1 and PW2 hold the scrambled
  // application and special passwords (blank = none).
  v.push_back({.alias = "apl",
               .name = "APL",
               .title = "Aplicatii",
               .titleOne = "Aplicatie",
               .key = "CODE",
               .fields = {C("CODE", 1), C("NAME", 30), C("COLOR", 8), C("EXE_FILE", 12), C("V", 10),
                          nbUpd(), C("PW1", 10), C("PW2", 10)}});

  // One record: working month, archive date, state, configuration and the
  // sub-memo container DESCR (parameter text S_PARAM).
  v.push_back(
      {.alias = "stat",
       .name = "STARE",
       .title = "Stare",
       .titleOne = "Stare",
       .fields = {D("DATA"), D("ARHDATA"), C("STARE", 10), C("CONFIG", 20), M("DESCR"), nbUpd()}});

  // ---- operations log and journal ---------------------------------------
  v.push_back({.alias = "hlog",
               .name = "HLOG",
               .title = "Lista evenimente",
               .titleOne = "Eveniment",
               .fields = {C("SA00", 10), C("SA01", 1), C("SA021", 10), D("SA022"), D("SA03"),
                          C("SA04", 8), C("SB01", 2), C("SB02", 20), C("SB03", 20), C("SC01", 10),
                          C("SC011", 30), C("SC02", 60), C("SC03", 10), N("SC04", 3), C("SD01", 1),
                          C("SD02", 1), C("SD03", 50)}});

  // The journal directory; its row names the lock table of the journalled
  // transaction JURVELTO (held open exclusively, content unused). The
  // journal file JURVELTO.JUR appears beside it only while a transaction runs.
  v.push_back({.alias = "jrn",
               .name = "JURVELTO",
               .path = "JURNAL",
               .title = "Jurnal tranzactii",
               .fields = {C("NUME", 10)}});

  // ---- directories --------------------------------------------------------
  // The lists directory; its row names the list catalogue kept in it: one
  // record per list file written to a disc destination (LISTCODE + ".LST").
  v.push_back({.alias = "lst",
               .name = "LISTE",
               .path = "LISTE",
               .title = "Liste",
               .titleOne = "Lista",
               .key = "LISTCODE",
               .fields = {C("APPL_CODE", 1), C("LISTCODE", 8), C("LISTNAME", 25), D("LDATE"),
                          C("LTIME", 5), N("PG_WIDTH", 4), N("PG_LEN", 4), N("PG_NB", 4),
                          C("LPRT", 10), C("LPAP", 10), N("LSEQ", 4), nbUpd()}});
  v.push_back({.alias = "tmp", .path = "TMP", .title = "Fisiere temporare"});

  // ---- user interface ------------------------------------------------------
  // A colour set: the applications table's COLOR names the file, looked for
  // in the applications table's directory. One row per palette.
  v.push_back({.alias = "col",
               .name = "CULORI",
               .title = "Palete de culori",
               .titleOne = "Paleta de culori",
               .fields = {C("GROUP", 10), L("ACTIVE"), C("PALETTE", 10), C("NORMAL", 12),
                          C("SELECTED", 12), C("UNSELECT", 12), C("BRIGHT", 12), C("LOCKED", 12),
                          C("BLIND", 12), C("TITLE", 12), C("BORDER", 12), C("ACTBORDER", 12),
                          C("HELP", 12), C("WARNING", 12), C("ERROR", 12)}});

  // ---- user commands ---------------------------------------------------------
  v.push_back(
      {.alias = "gcmd",
       .name = "GCMD",
       .title = "Comenzi si utilitare",
       .titleOne = "Comanda",
       .key = "COD",
       .fields = {C("COD", 6), C("NUME", 30), C("APLIC", 10), C("EXPL1", 50), C("EXPL2", 50),
                  C("EXPL3", 50), C("EXPL4", 50), L("DESCH"), M("CMD"), nbUpd()},
       .indexes = {{"GCMD1", "COD"}}});

  // ---- printing ----------------------------------------------------------------
  // Printer types and paper types of the list output dialog. Sequences are
  // stored as text, two hexadecimal digits per byte ("1B,45"); an empty one
  // means the printer lacks the feature. USED holds "U" for a usable row and
  // the usage classes "U0".."U9" that pair printers with papers; a paper's
  // WIDTH is in characters at 10 cpi, its LEN in lines at 6 lpi (9999:
  // endless paper).
  v.push_back({.alias = "prts",
               .name = "PRTS",
               .title = "Tipuri de imprimanta",
               .titleOne = "Tip de imprimanta",
               .key = "CODE",
               .fields = {C("CODE", 10),   C("NAME", 30),   C("USED", 10),   C("SINI", 240),
                          C("S10CPI", 30), C("S12CPI", 30), C("S17CPI", 30), C("S20CPI", 30),
                          C("S6LPI", 30),  C("S8LPI", 30),  C("SF1", 30),    C("SF2", 30),
                          C("SF3", 30),    C("SF4", 30),    C("NF1", 15),    C("NF2", 15),
                          C("NF3", 15),    C("NF4", 15),    C("SBLD1", 30),  C("SBLD0", 30),
                          C("SITL1", 30),  C("SITL0", 30),  C("SUND1", 30),  C("SUND0", 30),
                          M("CVTBL"),      nbUpd()},
               .indexes = {{"PRTS1", "CODE"}}});
  v.push_back({.alias = "paps",
               .name = "PAPS",
               .title = "Tipuri de hirtie",
               .titleOne = "Tip de hirtie",
               .key = "CODE",
               .fields = {C("CODE", 10), C("NAME", 30), C("USED", 10), N("WIDTH", 4), N("LEN", 4),
                          L("FACEBACK"), nbUpd()},
               .indexes = {{"PAPS1", "CODE"}}});

  // ---- reference tables the start-up and the working month read ---------------
  v.push_back({.alias = "dict",
               .name = "DICT",
               .title = "Dictionar",
               .titleOne = "Termen",
               .key = "RUB+TERM",
               .fields = {C("RUB", 12), C("TERM", 30), N("LUNG", 2), L("UPPER"), C("DEN", 40),
                          C("DEN2", 40), C("ORD", 3), L("REZ"), C("TIP", 10), nbUpd()},
               .indexes = {{"DICT1", "RUB+TERM"}}});

  // ---- items and the reference tables their form reads -----------------------
  // Units of measure; CODN is the UN/ECE code.
  v.push_back({.alias = "um",
               .name = "UM",
               .title = "Unitati de masura",
               .titleOne = "Unitate de masura",
               .key = "COD",
               .fields = {C("COD", 3), C("CODN", 3), C("DENUM", 30), nbUpd()},
               .indexes = {{"UM1", "COD"}}});
  // Item groups, with their default unit and revenue account.
  v.push_back({.alias = "grm",
               .name = "GRM",
               .title = "Grupe de articole",
               .titleOne = "Grupa de articole",
               .key = "COD",
               .fields = {C("COD", 6), C("DENUM", 30), C("UM", 3), C("CONTV", 11), nbUpd()},
               .indexes = {{"GRM1", "COD"}}});
  // Customs tariff: chapters ("C"), groups ("G") and positions (blank level).
  v.push_back({.alias = "vama",
               .name = "VAMA",
               .title = "Tarif vamal",
               .titleOne = "Pozitie vamala",
               .key = "VAMAPOZ",
               .fields = {C("VAMAPOZ", 10), C("NIVEL", 1), C("DENUM", 60), N("VAMA", 5, 1),
                          C("OBS", 20), nbUpd()},
               .indexes = {{"VAMA1", "VAMAPOZ"}}});
  // VAT rate types with their history: one row per type and valid-from date.
  v.push_back({.alias = "icm",
               .name = "ICM",
               .title = "Cote TVA",
               .titleOne = "Cota TVA",
               .key = "ICMPOZ+DTOS(DATA)",
               .fields = {D("DATA"), C("ICMPOZ", 6), C("NIVEL", 1), C("DENUM", 60), N("ICM", 3),
                          C("POZPRC", 6), C("POZURM", 6), L("CRT"), nbUpd()},
               .indexes = {{"ICM1", "ICMPOZ+DTOS(DATA)"}, {"ICM2", "DTOS(DATA)"}}});
  // Excise positions; the rate is kept as text.
  v.push_back({.alias = "acc",
               .name = "ACC",
               .title = "Accize",
               .titleOne = "Pozitie acciza",
               .key = "ACCPOZ",
               .fields = {C("ACCPOZ", 4), C("DENUM", 60), C("ACC", 3), nbUpd()},
               .indexes = {{"ACC1", "ACCPOZ"}}});
  // Exchange rates: order 1 puts a currency's newest date first.
  v.push_back({.alias = "csch",
               .name = "CSCH",
               .title = "Cursuri de schimb",
               .titleOne = "Curs de schimb",
               .key = "MONEDA+DESCEND(DTOS(DATAC))",
               .fields = {C("MONEDA", 3), D("DATAC"), C("ORD", 3), N("CURS", 12, 6),
                          N("CURSREV", 12, 6), nbUpd()},
               .indexes = {{"CSCH1", "MONEDA+DESCEND(DTOS(DATAC))"}, {"CSCH2", "DTOS(DATAC)"}}});
  // The item catalogue. ICM, ICMPOZ, ACC and ACCPOZ are older copies of the
  // rates and positions, carried unchanged; supplementary fields may follow
  // NB_UPD.
  v.push_back(
      {.alias = "nomm",
       .name = "NOMM",
       .title = "Nomenclator articole",
       .titleOne = "Articol",
       .key = "COD",
       .fields = {C("COD", 15),      C("DENUM", 30),    C("DESCR", 100),   C("UM", 3),
                  C("COD_ECH", 5),   N("MASAN", 13, 6), N("MASAB", 13, 6), C("GRUPA", 6),
                  N("PVINV", 12, 3), C("MONEDA", 3),    N("PVIN", 12, 2),  N("PVINA", 12, 2),
                  N("VAMA", 5, 1),   C("VAMAPOZ", 10),  N("TVA", 3),       C("TVAPOZ", 6),
                  N("ACZ", 3),       C("ACZPOZ", 4),    N("ICM", 3),       C("ICMPOZ", 6),
                  N("ACC", 3),       C("ACCPOZ", 4),    C("PROD_TXI", 13), C("PROD_TX0", 13),
                  C("CAEN_ACT", 8),  C("CPV", 12),      C("NC", 12),       nbUpd()},
       .indexes = {{"NOMM1", "COD"},
                   {"NOMM2", "UPPER(DENUM)"},
                   {"NOMM3", "GRUPA+COD"},
                   {"NOMM4", "VAMAPOZ+COD"},
                   {"NOMM5", "COD_ECH+COD"}}});
  // Accounting periods: one month ("L") or one quarter ("T") per record, with
  // the company's VAT-on-receipt flag of each month of the period.
  v.push_back({.alias = "l_",
               .name = "PERIOADE",
               .title = "Perioade",
               .titleOne = "Perioada",
               .key = "SL_00",
               .fields = {C("SL_00", 7), C("SL_000", 1), C("SL_000I", 3), D("SL_08"), D("SL_081")},
               .indexes = {{"PERIOAD1", "SL_00"}}});

  // VAT-journal state: the date up to which the VAT journals were extracted.
  v.push_back({.alias = "tsta",
               .name = "TSTA",
               .title = "Stare jurnale TVA",
               .fields = {D("DATA"), D("JURDATA")}});

  appendReferenceTables(v);
  appendConstantTables(v);
  appendDefinableTables(v);
  appendPartyTables(v);
  appendReceiptTables(v);
  appendInvoiceTables(v);
  appendAccountCardTables(v);
  appendDocTypeTables(v);
  appendVatTables(v);
  appendAccountingTables(v);
  appendQkaldEntry(v);
  // The screen recorder's table, for the demonstrations of the program.
  v.push_back(demoScreensSchema());

  for (auto& t : v) (void)table::normalizeStructure(t.fields);
  return v;
}

}  // namespace

const TableSchema& catalogueSchema() {
  static const TableSchema t = [] {
    TableSchema c = makeCatalogue();
    (void)table::normalizeStructure(c.fields);
    return c;
  }();
  return t;
}

const std::vector<TableSchema>& knownTables() {
  static const std::vector<TableSchema> v = makeTables();
  return v;
}

const TableSchema* findTable(std::string_view alias) {
  std::string a = lowerAscii(alias);
  a = rtrimBlanks(a);
  if (a == catalogueSchema().alias) return &catalogueSchema();
  const auto& v = knownTables();
  auto it = std::find_if(v.begin(), v.end(), [&](const TableSchema& t) { return t.alias == a; });
  return it == v.end() ? nullptr : &*it;
}

table::Structure structureOf(std::string_view alias) {
  const TableSchema* t = findTable(alias);
  return t ? t->fields : table::Structure{};
}

}  // namespace qv::schema
