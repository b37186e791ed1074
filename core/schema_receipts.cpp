// The receipts' tables and demo rows.
//
// Layer: core. See schema_receipts.h.
#include "core/schema_receipts.h"

#include <cstdio>

#include "core/columns/columns.h"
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

constexpr char kReceiptTypePosting[] =
    "// Jurnal Tip doc Nr.doc Data   Explicatii  ContDB        ContCR         Valoare\r\n"
    "#RIND\r\n"
    "    XR_JRN;XR_TIPREC;XR_NRREC;XR_DATAREC;'Receptie marfa';XR_CONTM;XR_CONTFURN;XR_VINR\r\n"
    "#SFIRSIT\r\n"
    "    XR_JRN;XR_TIPREC;XR_NRREC;XR_DATAREC;'TVA deductibil';'4426';XR_CONTFURN;"
    "ROUND(XR_TOTTVA-XR_TVANEDED,2)\r\n"
    "    XR_JRN;XR_TIPREC;XR_NRREC;XR_DATAREC;'TVA vama';'4426';XR_CONTVAMA;XR_TOTTVAVAMA\r\n";

// The VAT operations a receipt of the demo may take: the normal regime.
constexpr char kReceiptInit[] = "# XR_LOPTVA:={'1Ix'}\r\n";

constexpr char kReceiptPage[] = " 62 96 56 78  2  4 12 12  6  6  1";

Row receiptType(const char* code, const char* name, const char* flags, const char* validation) {
  return {{col::NRJUR, txt("MR")},
          {col::COD, txt(code)},
          {col::MODEL, txt("A")},
          {col::DENUM, txt(name)},
          {col::EXP, txt("F")},
          {col::DESCH, Value::logical(true)},
          {col::OK, txt("")},
          {col::DESCR, Value::memo(sections({{"MACHETA", flags},
                                             {"INITIALIZARE", kReceiptInit},
                                             {"VALIDARE", validation},
                                             {"MODEL", kReceiptForm},
                                             {"FORMULE", kReceiptFields},
                                             {"CONTARE", kReceiptTypePosting},
                                             {"PgDescr:", kReceiptPage}}))},
          {col::NB_UPD, Value::num(0)}};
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

namespace {

// The audit identifier a final validation gives a receipt of journal "MR"
// on the first of the month at 08:00:00 on workstation 01.
Value auditId(Date month, const Value& number) {
  char day[16];
  std::snprintf(day, sizeof day, "%04d.%02d.01", month.year(), month.month());
  return Value::chr(std::string("R     -") + day + "-08:00:00-01-MR   -" + number.str() + "-");
}

}  // namespace

Status fillReceiptTables(Env& env, const std::string& dir, Date month, bool documents,
                         bool monthBefore) {
  QV_TRY(fillRows(
      env, dir, "tdoc",
      {receiptType(kDemoReceiptType, "Nota de receptie", "CHc", kInternalValidation),
       receiptType(kDemoInternalType, "Receptie marfa (intern)", "CHc", kInternalValidation),
       receiptType(kDemoImportType, "Receptie import", "IHcs", kImportValidation)}));
  // Receipt numbers: the year's two digits and a counter.
  auto numberOf = [](Date m, int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d%04d", m.year() % 100, n);
    return Value::chr(b);
  };
  auto upd = std::pair<std::string, Value>{col::NB_UPD, num(0)};
  // The cash and bank register: the opening balance of each journal (sheet
  // year + "0000"), the cash in lei, the bank in euro; the journals of the
  // account cards' month-end records opened empty: the revaluations in
  // euro, the VAT made due and the provisions in lei.
  auto opening = [&](const char* journal, const char* currency, double amount, double lei) {
    return Row{{col::NRJUR, txt(journal)},
               {col::NRFILA, numberOf(month, 0)},
               {col::DATA, Value::date(month)},
               {col::TIPIP, txt("S")},
               {col::TIPDOC, txt("SOLD")},
               {col::MODEL, txt(" ")},
               {col::NRDOC, txt(std::string(20, '-').c_str())},
               {col::DATADOC, Value::date(month)},
               {col::OBS1FAC, txt(std::string(40, '-').c_str())},
               {col::OBSPART, txt(std::string(40, '-').c_str())},
               {col::SUMAVAL, num(amount)},
               {col::MONEDA, txt(currency)},
               {col::SUMA, num(lei)},
               upd};
  };
  QV_TRY(
      fillRows(env, dir, "inc",
               {opening("MIC", "", 0, 5000), opening("MIB", "EUR", 1000, 4950),
                opening("MIR", "EUR", 0, 0), opening("MII", "", 0, 0), opening("MIOL", "", 0, 0)}));
  if (!documents) return Status::Ok();
  // The sample receipts: in the working month two open ones (internal and
  // import) and a validated one; in the month before it (monthBefore) all
  // three validated there, their entries in cexp as that month's posting
  // left them, so the working month starts empty. The lots' delivery and
  // sale prices are the item catalogue's.
  const Date at = monthBefore ? Date::fromYmd(month.month() == 1 ? month.year() - 1 : month.year(),
                                              month.month() == 1 ? 12 : month.month() - 1, 1)
                              : month;
  auto nr = [&](int n) { return numberOf(at, n); };
  auto day = [&](int d) { return Value::date(Date::fromYmd(at.year(), at.month(), d)); };
  // The fields a final validation writes on a receipt and on its lot.
  auto validated = [&](Row r, int n) {
    if (!monthBefore && n != 3) return r;
    for (auto& f : Row{{col::CONT, txt("401")},
                       {col::CODL, txt("F1")},
                       {col::STARE, txt("V")},
                       {col::UPD_ID, auditId(at, nr(n))}})
      r.push_back(f);
    return r;
  };
  auto booked = [&](Row r, int n, double value) {
    if (!monthBefore && n != 3) return r;
    r.push_back({col::PCONT, num(value)});
    r.push_back({col::CONT, txt("371")});
    return r;
  };
  Row importReceipt = {{col::NRJUR, txt("MR")},
                       {col::NRTRAN, nr(2)},
                       {col::GEST, txt("01")},
                       {col::TIPDCM, txt(kDemoImportType)},
                       {col::MODEL, txt("A")},
                       {col::DATAINT, day(3)},
                       {col::TIPFURN, txt("F")},
                       {col::FURNIZOR, txt("0003")},
                       {col::NRDOC, txt("F2024/77")},
                       {col::DATADOC, day(3)},
                       {col::MONEDA, txt("EUR")},
                       {col::VALDOL, num(400)},
                       {col::VAL, num(1988)},
                       {col::FURVAMA, txt("0002")},
                       {col::NRVAMA, txt("D118")},
                       {col::DATAVAMA, day(3)},
                       {col::VALVAMA, num(377.72)},
                       {col::TXVAMA, num(0)},
                       {col::TVAVAMA, num(377.72)},
                       {col::OPTVA, txt("Ix")},
                       upd};
  if (monthBefore) importReceipt.push_back({col::CONTVAMA, txt("446")});
  QV_TRY(fillRows(env, dir, "tran",
                  {validated({{col::NRJUR, txt("MR")},
                              {col::NRTRAN, nr(1)},
                              {col::GEST, txt("01")},
                              {col::TIPDCM, txt(kDemoInternalType)},
                              {col::MODEL, txt("A")},
                              {col::DATAINT, day(2)},
                              {col::TIPFURN, txt("F")},
                              {col::FURNIZOR, txt("0001")},
                              {col::NRDOC, txt("F1234")},
                              {col::DATADOC, day(2)},
                              {col::VAL, num(4760)},
                              {col::TVA, num(760)},
                              {col::OPTVA, txt("Ix")},
                              upd},
                             1),
                   validated(std::move(importReceipt), 2),
                   validated({{col::NRJUR, txt("MR")},
                              {col::NRTRAN, nr(3)},
                              {col::GEST, txt("01")},
                              {col::TIPDCM, txt(kDemoInternalType)},
                              {col::MODEL, txt("A")},
                              {col::DATAINT, day(1)},
                              {col::TIPFURN, txt("F")},
                              {col::FURNIZOR, txt("0001")},
                              {col::NRDOC, txt("F1200")},
                              {col::DATADOC, day(1)},
                              {col::VAL, num(2380)},
                              {col::TVA, num(380)},
                              {col::OPTVA, txt("Ix")},
                              upd},
                             3)}));
  QV_TRY(fillRows(env, dir, "lotm",
                  {booked({{col::NRTRAN, nr(1)},
                           {col::CODMAT, txt("CALC01")},
                           {col::GEST, txt("01")},
                           {col::TIP, txt("C")},
                           {col::TIPGEST, txt("MF")},
                           {col::GRUPA, txt("MARF")},
                           {col::PACH, num(2000)},
                           {col::PINI, num(2000)},
                           {col::PINR, num(2000)},
                           {col::PLIV, num(2485)},
                           {col::PVIN, num(2957.15)},
                           {col::STOCI, num(2)},
                           upd},
                          1, 2000),
                   booked({{col::NRTRAN, nr(2)},
                           {col::CODMAT, txt("CALC01")},
                           {col::GEST, txt("01")},
                           {col::TIP, txt("I")},
                           {col::TIPGEST, txt("MF")},
                           {col::GRUPA, txt("MARF")},
                           {col::MONEDA, txt("EUR")},
                           {col::PACHDOL, num(400)},
                           {col::PACH, num(1988)},
                           {col::PINVAMA, num(1988)},
                           {col::PINI, num(1988)},
                           {col::PINR, num(1988)},
                           {col::PLIV, num(2485)},
                           {col::PVIN, num(2957.15)},
                           {col::STOCI, num(1)},
                           upd},
                          2, 1988),
                   booked({{col::NRTRAN, nr(3)},
                           {col::CODMAT, txt("CALC01")},
                           {col::GEST, txt("01")},
                           {col::TIP, txt("C")},
                           {col::TIPGEST, txt("MF")},
                           {col::GRUPA, txt("MARF")},
                           {col::PACH, num(2000)},
                           {col::PINI, num(2000)},
                           {col::PINR, num(2000)},
                           {col::PLIV, num(2485)},
                           {col::PVIN, num(2957.15)},
                           {col::STOCI, num(1)},
                           upd},
                          3, 2000)}));
  if (!monthBefore) return Status::Ok();
  // That month's entries, as its "Contare automata" wrote them from the
  // types' posting sections: the goods at their book value, the VAT
  // deductible (on the import the VAT paid at customs, to the customs).
  char year[4], monthText[4];
  std::snprintf(year, sizeof year, "%02d", at.year() % 100);
  std::snprintf(monthText, sizeof monthText, "%02d", at.month());
  auto entry = [&](int n, const char* type, int d, const char* ref, const char* debit, double value,
                   const char* credit = "401") {
    return Row{{col::AN, txt(year)},
               {col::LUNA, txt(monthText)},
               {col::NRJUR, txt("MR")},
               {col::CODDCM, txt(type)},
               {col::NRDOC, nr(n)},
               {col::DATADOC, day(d)},
               {col::REF, txt(ref)},
               {col::CONTDB, txt(debit)},
               {col::CONTCR, txt(credit)},
               {col::VAL, Value::num(value)},
               upd};
  };
  return fillRows(env, dir, "cexp",
                  {entry(3, kDemoInternalType, 1, "Receptie marfa", "371", 2000),
                   entry(3, kDemoInternalType, 1, "TVA deductibil", "4426", 380),
                   entry(1, kDemoInternalType, 2, "Receptie marfa", "371", 4000),
                   entry(1, kDemoInternalType, 2, "TVA deductibil", "4426", 760),
                   entry(2, kDemoImportType, 3, "Receptie marfa", "371", 1988),
                   entry(2, kDemoImportType, 3, "TVA vama", "4426", 377.72, "446")});
}

}  // namespace qv::schema
