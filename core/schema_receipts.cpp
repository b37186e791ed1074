// The receipts' tables and demo rows.
//
// Layer: core. See schema_receipts.h.
#include "core/schema_receipts.h"

#include <cstdio>

#include "core/schema_build.h"
#include "core/schema_fields.h"
#include "core/submemo_port.h"

namespace qv::schema {
namespace {

// ---- demo sections of the receipt types ---------------------------------------------
// Internal purchase (flags "CHc"): the registration, cost and book prices
// are the purchase price with its non-deductible VAT and expenses; stock
// account 371; the supplier document is payable and enters the first
// purchase-journal list.
constexpr char kInternalValidation[] =
    "// Preturile lotului din pretul de cumparare, taxe si cheltuieli\r\n"
    "#INCEPUT\r\n"
    "    # XR_CODLISTA:='F1'\r\n"
    "#RIND\r\n"
    "    # XR_PUINR:=ROUND(XR_PUCMP+XR_PUTVA+XR_PUCHELT,2); XR_PUINIT:=XR_PUINR\r\n"
    "    # XR_PUCONT:=XR_PUINR; XR_CONTM:='371'\r\n"
    "    # XR_TOTINR:=ROUND(XR_TOTINR+ROUND(XR_CANTIT*XR_PUINR,2),2)\r\n"
    "#SFIRSIT\r\n"
    "    # XR_TOTCONT:=XR_TOTINR; XR_CONTFURN:='401'\r\n"
    "    #DACA !EMPTY(XR_CODFCHELT)\r\n"
    "        # XR_CONTCHELT:='401'\r\n";

// Import (flags "IHcs"): the purchase price from the currency price at the
// receipt's rate, then customs duty, excise, non-deductible VAT and
// expenses; the customs total from its parts; customs account 446.
constexpr char kImportValidation[] =
    "// Preturile lotului de import\r\n"
    "#INCEPUT\r\n"
    "    # XR_CODLISTA:='F1'\r\n"
    "#RIND\r\n"
    "    # XR_PUCMP:=ROUND(XR_PUCMPVAL*XR_CURSSCH,2)\r\n"
    "    # XR_PUINR:=ROUND(XR_PUCMP+XR_PUVAMA+XR_PUACZ+XR_PUTVA+XR_PUCHELT,2)\r\n"
    "    # XR_PUINIT:=XR_PUINR; XR_PUCONT:=XR_PUINR; XR_CONTM:='371'\r\n"
    "    # XR_TOTINR:=ROUND(XR_TOTINR+ROUND(XR_CANTIT*XR_PUINR,2),2)\r\n"
    "#SFIRSIT\r\n"
    "    # XR_TOTVAMA:=ROUND(XR_TOTTXVAMA+XR_TOTACZ+XR_TOTTVAVAMA,2)\r\n"
    "    # XR_TOTCONT:=XR_TOTINR; XR_CONTFURN:='401'\r\n"
    "    #DACA !EMPTY(XR_CODFVAMA)\r\n"
    "        # XR_CONTVAMA:='446'\r\n";

constexpr char kReceiptForm[] =
    "#INCEPUT 4\r\n"
    "NOTA DE RECEPTIE Nr. {NRREC } din {DATA      }\r\n"
    "Furnizor: {FURN                          }\r\n"
    "Document: {DOC                 }\r\n"
    "\r\n"
    "#RIND 1\r\n"
    "{ARTICOL        } {CANT      } {PRET        } {VALOARE     }\r\n"
    "#SFIRSIT 2\r\n"
    "\r\n"
    "Total document: {TOTAL       }\r\n";

constexpr char kReceiptFields[] =
    "// Cimp;Descriere;Expresie;Tip si lungime;Picture;Separatori\r\n"
    "NRREC;Numar receptie;XR_NRREC;C8\r\n"
    "DATA;Data receptiei;XR_DATAREC;D12\r\n"
    "FURN;Furnizor;XR_FURNIZOR;C32\r\n"
    "DOC;Document furnizor;XR_DOCFURN;C22\r\n"
    "ARTICOL;Articol;XR_CODM;C17\r\n"
    "CANT;Cantitate;XR_CANTIT;N12.3\r\n"
    "PRET;Pret inregistrare;XR_PUINR;N14.2\r\n"
    "VALOARE;Valoare;XR_VINR;N14.2\r\n"
    "TOTAL;Total document;XR_TOT;N14.2\r\n";

constexpr char kReceiptPosting[] =
    "// Jurnal Tip doc Nr.doc Data   Explicatii  ContDB        ContCR         Valoare\r\n"
    "#RIND\r\n"
    "    XR_JRN;XR_TIPREC;XR_NRREC;XR_DATAREC;'Receptie marfa';XR_CONTM;XR_CONTFURN;XR_VINR\r\n"
    "#SFIRSIT\r\n"
    "    XR_JRN;XR_TIPREC;XR_NRREC;XR_DATAREC;'TVA deductibil';'4426';XR_CONTFURN;"
    "ROUND(XR_TOTTVA-XR_TVANEDED,2)\r\n";

constexpr char kPage[] = " 62 96 56 78  2  4 12 12  6  6  1";

std::string sections(std::initializer_list<std::pair<const char*, const char*>> parts) {
  std::string c;
  for (const auto& [name, text] : parts) (void)subMemoPut(c, name, text);
  return c;
}

Row receiptType(const char* code, const char* name, const char* flags, const char* validation) {
  return {{"NRJUR", txt("MR")},
          {"COD", txt(code)},
          {"MODEL", txt("A")},
          {"DENUM", txt(name)},
          {"EXP", txt("F")},
          {"DESCH", Value::logical(true)},
          {"OK", txt("")},
          {"DESCR", Value::memo(sections({{"MACHETA", flags},
                                          {"VALIDARE", validation},
                                          {"MODEL", kReceiptForm},
                                          {"FORMULE", kReceiptFields},
                                          {"CONTARE", kReceiptPosting},
                                          {"PgDescr:", kPage}}))},
          {"NB_UPD", Value::num(0)}};
}

Value num(double d) {
  return Value::num(d);
}

}  // namespace

void appendReceiptTables(std::vector<TableSchema>& v) {
  // Receipt headers: the supplier, customs and expenses creditors with their
  // documents; TXTLIBER is the free text; UPD_ID the audit identifier. Order
  // 4 (the supplier document) keeps the journal and number at order 5.
  v.push_back({.alias = "tran",
               .name = "TRAN",
               .title = "Receptii/Intrari",
               .titleOne = "Receptie",
               .key = "NRTRAN",
               .fields = {C("NRJUR", 5),
                          C("NRTRAN", 6),
                          C("GEST", 4),
                          C("TIPDCM", 5),
                          C("MODEL", 1),
                          D("DATAINT"),
                          C("NRCMD", 12),
                          C("DELEG", 5),
                          C("CENTDOC", 11),
                          C("TIPFURN", 1),
                          C("FURNIZOR", 7),
                          C("TVAIFURN", 1),
                          C("NRDOC", 20),
                          D("DATADOC"),
                          D("FDSCAD"),
                          N("VALDOL", 14, 2),
                          N("PLADOL", 14, 2),
                          C("MONEDA", 3),
                          N("VAL", 14, 2),
                          N("TVA", 14, 2),
                          N("TVANED", 14, 2),
                          N("PLA", 14, 2),
                          N("TVAP", 14, 2),
                          C("CONT", 11),
                          N("VALREV", 14, 2),
                          N("VALREV2", 14, 2),
                          C("FURVAMA", 7),
                          C("NRVAMA", 20),
                          D("DATAVAMA"),
                          D("VDSCAD"),
                          N("VALVAMA", 14, 2),
                          N("TXVAMA", 14, 2),
                          N("ACC", 14, 2),
                          N("TVAVAMA", 14, 2),
                          N("PLAVAMA", 14, 2),
                          C("CONTVAMA", 11),
                          C("FURCHEL", 7),
                          C("NRCHEL", 20),
                          D("DATACHEL"),
                          D("CDSCAD"),
                          N("VALCHEL", 14, 2),
                          N("TVACHEL", 14, 2),
                          N("PLACHEL", 14, 2),
                          C("CONTCHEL", 11),
                          M("TXTLIBER"),
                          C("CODL", 5),
                          C("OPTVA", 5),
                          C("STARE", 3),
                          C("ET_TIP", 2),
                          N("ETMASA", 16, 6),
                          N("ETVLIV", 14, 2),
                          C("UPD_ID", 50),
                          nbUpd()},
               .indexes = {{"TRAN1", "NRTRAN"},
                           {"TRAN2", "DTOS(DATAINT)+NRTRAN"},
                           {"TRAN3", "TIPFURN+\"-\"+FURNIZOR"},
                           {"TRAN4", "NRDOC"},
                           {"TRAN5", "NRJUR+NRTRAN"}}});
  // Stock lots: one line of a receipt; the stock is STOCI - IESIRI.
  v.push_back({.alias = "lotm",
               .name = "LOTM",
               .title = "Loturi de intrare/stoc",
               .titleOne = "Lot",
               .key = "NRTRAN+CODMAT+GEST",
               .fields = {C("NRTRAN", 6),    C("CODMAT", 15),     C("GEST", 4),
                          C("UMAMB", 3),     N("FCTCV", 10, 3),   C("TIP", 1),
                          C("TIPGEST", 2),   C("METSTOC", 4),     C("GRUPA", 6),
                          C("CENTLOT", 11),  C("MONEDA", 3),      N("PACHDOL", 14, 4),
                          N("PACH", 14, 2),  N("PINVAMA", 14, 2), N("PVAMA", 14, 2),
                          N("PACCR", 14, 2), N("PTAXE", 14, 2),   N("PCHELT", 14, 2),
                          N("PINI", 14, 2),  N("PINR", 14, 2),    N("PLIV", 14, 2),
                          N("PVIN", 14, 2),  N("PCONT", 14, 2),   C("CONT", 11),
                          N("STOCI", 14, 3), N("IESIRI", 14, 3),  N("CIST", 14, 2),
                          D("DATAEXP"),      C("OBS", 20),        nbUpd()},
               .indexes = {{"LOTM1", "NRTRAN+CODMAT+GEST"},
                           {"LOTM2", "GEST+CODMAT"},
                           {"LOTM3", "CODMAT+GEST"},
                           {"LOTM4", "NRTRAN"}}});
  // Stock cards: the work table of the last extraction, private to the run
  // that opens it (exclusively). CHEIE is the card key (48), the grouping
  // letters (4), DTOS(DATADOC), TIP and "X" for an extraction without
  // selection criteria; within a card and day TIP orders the rows "B3+"
  // opening, "C1+" entry, "C1-" exit, "D2 " total. EXTRASLA stamps the
  // extraction (date, time, workstation). PUMED keeps two decimals, as
  // PUSTOC does, so a card's exit values equal the documents' book values.
  v.push_back({.alias = "lotf",
               .name = "LOTF",
               .title = "Fise de magazie",
               .titleOne = "Miscare",
               .key = "CHEIE",
               .fields = {C("CHEIE", 64),    C("EXTRASLA", 18),
                          C("CONT", 11),     C("GEST", 4),
                          C("GRUPA", 6),     C("CODMAT", 15),
                          C("NRTRAN", 6),    C("METSTOC", 4),
                          C("NRJUR", 5),     C("CODDOC", 5),
                          C("NRDOC", 6),     D("DATADOC"),
                          C("TRSF", 1),      N("CANTI", 14, 3),
                          N("CANTE", 14, 3), N("VALI", 14, 2),
                          N("VALE", 14, 2),  N("PUSTOC", 14, 2),
                          N("PUMED", 14, 2), C("TIP", 3),
                          C("OBS", 20),      nbUpd()},
               .indexes = {{"LOTF1", "CHEIE"}}});
  // The cash and bank register: its structure, which the receipts read (the
  // payments of a receipt by order 3) before the cash screens exist.
  v.push_back({.alias = "inc",
               .name = "INC",
               .title = "Incasari/Plati",
               .titleOne = "Incasare/Plata",
               .key = "NRJUR+NRFILA+TIPIP+DTOS(DATA)",
               .fields = {C("NRJUR", 5),
                          C("NRFILA", 6),
                          D("DATA"),
                          C("TIPIP", 1),
                          C("TIPDOC", 5),
                          C("MODEL", 1),
                          C("NRCMD", 12),
                          C("NRDOC", 20),
                          D("DATADOC"),
                          C("NRFAC", 6),
                          C("TIPFACT", 1),
                          C("CENTDOC", 11),
                          C("OBS1FAC", 40),
                          C("OBS2FAC", 40),
                          C("TIPPART", 1),
                          C("PARTENER", 7),
                          C("OBSPART", 40),
                          N("SUMAVAL", 12, 2),
                          C("MONEDA", 3),
                          N("SUMA", 12, 2),
                          N("SUMAFAC", 12, 2),
                          N("SUMAREV", 12, 2),
                          N("SUMAREV2", 12, 2),
                          N("SUMAPRV2", 12, 2),
                          N("TVAIP", 12, 2),
                          C("STARE", 3),
                          C("CODL", 10),
                          C("CONTCR", 11),
                          C("EXREF", 40),
                          C("EXDESC", 60),
                          C("UPD_ID", 50),
                          nbUpd()},
               .indexes = {{"INC1", "NRJUR+NRFILA+TIPIP+DTOS(DATA)"},
                           {"INC2", "TIPDOC+NRDOC"},
                           {"INC3", "NRFAC+TIPFACT"},
                           {"INC4", "TIPPART+\"-\"+PARTENER+DTOS(DATADOC)"},
                           {"INC5", "DTOS(DATA)"},
                           {"INC6", "NRJUR+TIPDOC"}}});
}

Status fillReceiptTables(Env& env, const std::string& dir, Date month, bool documents) {
  QV_TRY(fillRows(
      env, dir, "tdoc",
      {receiptType(kDemoInternalType, "Receptie marfa (intern)", "CHc", kInternalValidation),
       receiptType(kDemoImportType, "Receptie import", "IHcs", kImportValidation)}));
  const int yy = month.year() % 100;
  auto nr = [&](int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d%04d", yy, n);
    return Value::chr(b);
  };
  auto day = [&](int d) { return Value::date(Date::fromYmd(month.year(), month.month(), d)); };
  auto upd = std::pair<std::string, Value>{"NB_UPD", num(0)};
  // The cash and bank register: the opening balance of each journal (sheet
  // year + "0000"), the cash in lei, the bank in euro; the journals of the
  // account cards' month-end records opened empty: the revaluations in
  // euro, the VAT made due and the provisions in lei.
  auto opening = [&](const char* journal, const char* currency, double amount, double lei) {
    return Row{{"NRJUR", txt(journal)},
               {"NRFILA", nr(0)},
               {"DATA", day(1)},
               {"TIPIP", txt("S")},
               {"TIPDOC", txt("SOLD")},
               {"MODEL", txt(" ")},
               {"NRDOC", txt(std::string(20, '-').c_str())},
               {"DATADOC", day(1)},
               {"OBS1FAC", txt(std::string(40, '-').c_str())},
               {"OBSPART", txt(std::string(40, '-').c_str())},
               {"SUMAVAL", num(amount)},
               {"MONEDA", txt(currency)},
               {"SUMA", num(lei)},
               upd};
  };
  QV_TRY(
      fillRows(env, dir, "inc",
               {opening("MIC", "", 0, 5000), opening("MIB", "EUR", 1000, 4950),
                opening("MIR", "EUR", 0, 0), opening("MII", "", 0, 0), opening("MIOL", "", 0, 0)}));
  if (!documents) return Status::Ok();
  // Two open receipts (internal and import) and a validated one; the lots'
  // delivery and sale prices are the item catalogue's.
  QV_TRY(fillRows(env, dir, "tran",
                  {{{"NRJUR", txt("MR")},
                    {"NRTRAN", nr(1)},
                    {"GEST", txt("01")},
                    {"TIPDCM", txt(kDemoInternalType)},
                    {"MODEL", txt("A")},
                    {"DATAINT", day(2)},
                    {"TIPFURN", txt("F")},
                    {"FURNIZOR", txt("0001")},
                    {"NRDOC", txt("F1234")},
                    {"DATADOC", day(2)},
                    {"VAL", num(4760)},
                    {"TVA", num(760)},
                    {"OPTVA", txt("Ix")},
                    upd},
                   {{"NRJUR", txt("MR")},
                    {"NRTRAN", nr(2)},
                    {"GEST", txt("01")},
                    {"TIPDCM", txt(kDemoImportType)},
                    {"MODEL", txt("A")},
                    {"DATAINT", day(3)},
                    {"TIPFURN", txt("F")},
                    {"FURNIZOR", txt("0003")},
                    {"NRDOC", txt("F2024/77")},
                    {"DATADOC", day(3)},
                    {"MONEDA", txt("EUR")},
                    {"VALDOL", num(400)},
                    {"VAL", num(1988)},
                    {"FURVAMA", txt("0002")},
                    {"NRVAMA", txt("D118")},
                    {"DATAVAMA", day(3)},
                    {"VALVAMA", num(377.72)},
                    {"TXVAMA", num(0)},
                    {"TVAVAMA", num(377.72)},
                    {"OPTVA", txt("Ix")},
                    upd},
                   {{"NRJUR", txt("MR")},
                    {"NRTRAN", nr(3)},
                    {"GEST", txt("01")},
                    {"TIPDCM", txt(kDemoInternalType)},
                    {"MODEL", txt("A")},
                    {"DATAINT", day(1)},
                    {"TIPFURN", txt("F")},
                    {"FURNIZOR", txt("0001")},
                    {"NRDOC", txt("F1200")},
                    {"DATADOC", day(1)},
                    {"VAL", num(2380)},
                    {"TVA", num(380)},
                    {"CONT", txt("401")},
                    {"CODL", txt("F1")},
                    {"OPTVA", txt("Ix")},
                    {"STARE", txt("V")},
                    upd}}));
  return fillRows(env, dir, "lotm",
                  {{{"NRTRAN", nr(1)},
                    {"CODMAT", txt("CALC01")},
                    {"GEST", txt("01")},
                    {"TIP", txt("C")},
                    {"TIPGEST", txt("MR")},
                    {"GRUPA", txt("MARF")},
                    {"PACH", num(2000)},
                    {"PINI", num(2000)},
                    {"PINR", num(2000)},
                    {"PLIV", num(2485)},
                    {"PVIN", num(2957.15)},
                    {"STOCI", num(2)},
                    upd},
                   {{"NRTRAN", nr(2)},
                    {"CODMAT", txt("CALC01")},
                    {"GEST", txt("01")},
                    {"TIP", txt("I")},
                    {"TIPGEST", txt("MR")},
                    {"GRUPA", txt("MARF")},
                    {"MONEDA", txt("EUR")},
                    {"PACHDOL", num(400)},
                    {"PACH", num(1988)},
                    {"PINVAMA", num(1988)},
                    {"PINI", num(1988)},
                    {"PINR", num(1988)},
                    {"PLIV", num(2485)},
                    {"PVIN", num(2957.15)},
                    {"STOCI", num(1)},
                    upd},
                   {{"NRTRAN", nr(3)},
                    {"CODMAT", txt("CALC01")},
                    {"GEST", txt("01")},
                    {"TIP", txt("C")},
                    {"TIPGEST", txt("MR")},
                    {"GRUPA", txt("MARF")},
                    {"PACH", num(2000)},
                    {"PINI", num(2000)},
                    {"PINR", num(2000)},
                    {"PLIV", num(2485)},
                    {"PVIN", num(2957.15)},
                    {"PCONT", num(2000)},
                    {"CONT", txt("371")},
                    {"STOCI", num(1)},
                    upd}});
}

}  // namespace qv::schema
