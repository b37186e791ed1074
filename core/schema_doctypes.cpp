// The document and journal types' tables and demo rows, and the entries
// table.
//
// Layer: core. See schema_doctypes.h.
#include "core/schema_doctypes.h"

#include "core/columns/columns.h"
#include "core/schema_build.h"
#include "core/schema_fields.h"
#include "core/submemo_port.h"

namespace qv::schema {
namespace {

// ---- demo sections -------------------------------------------------------------
constexpr char kPage[] = " 62 96 56 78  2  4 12 12  6  6  1";
// The invoices': 90 columns, narrow margins, two copies.
constexpr char kInvoicePage[] = " 62 96 56 90  2  4  2  2  0  0  2";

// The VAT operations an exit of the demo may take: the normal regime.
constexpr char kSalesInit[] = "# XF_LOPTVA:={'1Ix'}\r\n";
// Both assignments sit on their own CR LF ended line, the layout the other scripts here keep. The
// VAT operations list repeats the one in kSalesInit, so a change of regime must be made in both;
// only the FAC type of journal MV uses this one, for the remark it puts in XF_OBS.
constexpr char kInvoiceInit[] = "# XF_OBS:='Factura fiscala'\r\n# XF_LOPTVA:={'1Ix'}\r\n";

constexpr char kInvoiceValidation[] =
    "#INCEPUT\r\n"
    "    #DACA EMPTY(XF_CODCLIENT)\r\n"
    "        # H_MESERR('Partener necompletat !')\r\n"
    "        #ABANDON\r\n"
    "#RIND\r\n"
    "    # XF_TOTLIV:=ROUND(XF_TOTLIV+XF_VLIV,2)\r\n"
    "    # XF_TOTTVA:=ROUND(XF_TOTTVA+XF_VTVA,2)\r\n"
    "    # XF_TOTFAC:=ROUND(XF_TOTFAC+XF_VLIV+XF_VTVA,2)\r\n"
    "    # XF_TOTVINZ:=ROUND(XF_TOTVINZ+XF_VVINZ,2)\r\n"
    "    # XF_TOTCONT:=ROUND(XF_TOTCONT+XF_VCONT,2)\r\n";

// The general exit document's short form.
constexpr char kDocumentForm[] =
    "#INCEPUT 6\r\n"
    "FACTURA FISCALA  Nr. {NRFAC  }  din {DATA      }\r\n"
    "Client: {CLIENT                        }\r\n"
    "\r\n"
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\r\n"
    "#RIND 1\r\n"
    "\xB3{ARTICOL             }\xB3{CANT    }\xB3{VALOARE    }\xB3\r\n"
    "#SFIRSIT 2\r\n"
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9\r\n"
    "Total: {TOTAL      }\r\n";

// Gives the expression behind each {NAME} of kDocumentForm, so a field renamed in one must be
// renamed in the other. The length covers the braces of the placeholder too: {CANT    } takes ten
// characters on the form and is N10.3 here, {TOTAL      } takes thirteen and is N13.2. Widening a
// column therefore means changing both texts. ARTICOL has two semicolons in a row because its
// picture is empty; dropping one would put the separator in the picture's place.
constexpr char kDocumentFields[] =
    "// Cimp;Descriere;Expresie;Tip si lungime;Picture;Separatori\r\n"
    "NRFAC;Numar factura;XF_NRFAC;C9\r\n"
    "DATA;Data facturii;XF_DATAFAC;D12\r\n"
    "CLIENT;Denumirea clientului;XF_CLIENT;C32\r\n"
    "ARTICOL;Articol;XF_DENUMM;C23;;' '\r\n"
    "CANT;Cantitate;XF_CANTIT;N10.3\r\n"
    "VALOARE;Valoare;XF_VLIV;N13.2\r\n"
    "TOTAL;Total factura;XF_TOTFAC;N13.2\r\n";

// The invoice as the customer receives it: the header, one line per row
// (a rule between groups of rows), the VAT by rate and the totals; the
// rows are numbered in XF_1 and the VAT summed by rate in XF_2, in the
// order of XF_COTETVA().
constexpr char kInvoiceForm[] =
    "#INCEPUT 11\r\n"
    "{APLIC                                     }\r\n"
    "\r\n"
    "FACTURA FISCALA   Seria si nr. {NRRS           }   Nr. {NRFAC }   Data {DATA      }\r\n"
    "Cumparator: {CLIENT                        }   Cod fiscal: {CODF          }\r\n"
    "Adresa: {ADRESA                                }\r\n"
    "Data scadentei: {SCAD      }                          Exemplarul {NREX}\r\n"
    "# {INIT}\r\n"
    "\xDA\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xBF\r\n"
    "\xB3 Nr.\xB3"
    "Denumirea produselor    \xB3UM  \xB3 Cantitate\xB3Pret unitar\xB3    Valoarea\xB3  Val. "
    "TVA\xB3  Cota\xB3\r\n"
    "\xC3\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xB4\r\n"
    "#INCEPUTGRUPA\r\n"
    "#DACA {GRUPA}\r\n"
    "\xC3\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xB4\r\n"
    "#SFIRSITDACA\r\n"
    "#RIND 1\r\n"
    "# {PAS}\r\n"
    "\xB3{NR}\xB3{ARTICOL               }\xB3{UM}\xB3{CANT    }\xB3{PRET     }\xB3{VALOARE   "
    "}\xB3{TVA     }\xB3{COTA}\xB3\r\n"
    "# {ACUM}\r\n"
    "#SFIRSIT 8\r\n"
    "\xC0\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xD9\r\n"
    "Total fara TVA:   {TOTLIV     }\r\n"
    "#DACA {ARE1}\r\n"
    "TVA {COTA1}       {TVA1       }\r\n"
    "#SFIRSITDACA\r\n"
    "#DACA {ARE2}\r\n"
    "TVA {COTA2}       {TVA2       }\r\n"
    "#SFIRSITDACA\r\n"
    "Total TVA:        {TOTTVA     }\r\n"
    "TOTAL DE PLATA:   {TOTAL      }\r\n";

// Some fields are here for their side effects and are called from "# " lines of kInvoiceForm.
// INIT, in the heading, sets the row counter to 0 and makes one zero sum per VAT rate. GRUPA tests
// the counter before PAS raises it, so the first group draws no second rule under the heading. PAS
// must come before the printed row, which shows the counter as NR. ACUM adds the row's VAT at its
// rate's position: with rates 19 and 9, a 9% row with VAT 4.50 goes to XF_2[2]. ARE1 and ARE2 keep
// absent rates from being indexed.
constexpr char kInvoiceFields[] =
    "// Cimp;Descriere;Expresie;Tip si lungime;Picture;Separatori\r\n"
    "APLIC;Aplicatia;XF_APLICATIE;C44\r\n"
    "NRFAC;Numar factura;XF_NRFAC;C8\r\n"
    "NRRS;Serie si numar;XF_NRREGSP;C17\r\n"
    "DATA;Data facturii;XF_DATAFAC;D12\r\n"
    "SCAD;Data scadentei;XF_DATASCAD;D12\r\n"
    "CLIENT;Cumparator;XF_CLIENT;C32\r\n"
    "CODF;Cod fiscal;XF_CODFISC;C16\r\n"
    "ADRESA;Adresa;ALLTRIM(XF_ADR1C)+' '+ALLTRIM(XF_LOCC);C40\r\n"
    "NREX;Exemplarul;LTRIM(STR(XF_NREX));C6\r\n"
    "INIT;Contoare;(XF_1:=0,XF_2:=AFILL(ARRAY(LEN(XF_COTETVA())),0));C1\r\n"
    "GRUPA;Grupa noua;XF_1>0;L1\r\n"
    "PAS;Numarul rindului;XF_1:=XF_1+1;N3\r\n"
    "NR;Nr.crt.;XF_1;N4\r\n"
    "ARTICOL;Articol;XF_DENUMM;C25\r\n"
    "UM;UM;XF_UM;C4\r\n"
    "CANT;Cantitate;XF_CANTIT;N10.3\r\n"
    "PRET;Pret unitar;XF_PULIV;N11.2\r\n"
    "VALOARE;Valoare;XF_VLIV;N12.2\r\n"
    "TVA;Valoare TVA;XF_VTVA;N10.2\r\n"
    "COTA;Cota;XF_TVA;N6\r\n"
    "ACUM;TVA pe cote;XF_2[ASCAN(XF_COTETVA(),XF_TVA)]:=XF_2[ASCAN(XF_COTETVA(),XF_TVA)]+XF_VTVA;"
    "N12.2\r\n"
    "ARE1;Prima cota;LEN(XF_2)>=1;L1\r\n"
    "COTA1;Prima cota;LTRIM(STR(XF_COTETVA()[1]))+'%:';C7\r\n"
    "TVA1;TVA prima cota;XF_2[1];N13.2\r\n"
    "ARE2;A doua cota;LEN(XF_2)>=2;L1\r\n"
    "COTA2;A doua cota;LTRIM(STR(XF_COTETVA()[2]))+'%:';C7\r\n"
    "TVA2;TVA a doua cota;XF_2[2];N13.2\r\n"
    "TOTLIV;Total fara TVA;XF_TOTLIV;N13.2\r\n"
    "TOTTVA;Total TVA;XF_TOTTVA;N13.2\r\n"
    "TOTAL;Total factura;XF_TOTFAC;N13.2\r\n";

// The sale, its VAT and the goods' book value out of stock, line by line.
constexpr char kInvoicePosting[] =
    "#RIND\r\n"
    "    XF_JRN;XF_TIPFAC;XF_NRFAC;XF_DATAFAC;'Vinzare marfa';'4111';'707';XF_VLIV\r\n"
    "    XF_JRN;XF_TIPFAC;XF_NRFAC;XF_DATAFAC;'TVA colectat';'4111';'4427';XF_VTVA\r\n"
    "    XF_JRN;XF_TIPFAC;XF_NRFAC;XF_DATAFAC;'Descarcare gestiune';'607';'371';XF_VCONT\r\n";

// The VAT sales invoice and the customer return (price model "v", VAT
// document): the totals summed row by row, the document collectable ("F").
constexpr char kSalesValidation[] =
    "// Totalurile documentului din rindurile lui\r\n"
    "#INCEPUT\r\n"
    "    # XF_CODLISTA:='F1'\r\n"
    "#RIND\r\n"
    "    # XF_TOTLIV:=ROUND(XF_TOTLIV+XF_VLIV,2)\r\n"
    "    # XF_TOTTVA:=ROUND(XF_TOTTVA+XF_VTVA,2)\r\n"
    "    # XF_TOTFAC:=ROUND(XF_TOTFAC+XF_VLIV+XF_VTVA,2)\r\n"
    "    # XF_TOTVINZ:=ROUND(XF_TOTVINZ+XF_VVINZ,2)\r\n"
    "    # XF_TOTCONT:=ROUND(XF_TOTCONT+XF_VCONT,2)\r\n";

// The register's documents: a collection into the till (or the bank)
// against the correspondent account, a payment out of it.
constexpr char kCashPosting[] =
    "#INCEPUT\r\n"
    "    XI_JRN;XI_TIPDOC;XI_NRDOC;XI_DATADOC;XI_EXPLICATII;'5311';XI_CONTCRSP;XI_SUMA\r\n";

// The mirror of kCashPosting: the debit account comes before the credit account, so the
// correspondent is debited and the till, '5311', credited. The amount keeps its sign, and the
// direction comes from the account order alone. A payment of 50.00 against account 401 gives debit
// 401, credit 5311, 50.00.
constexpr char kCashPaymentPosting[] =
    "#INCEPUT\r\n"
    "    XI_JRN;XI_TIPDOC;XI_NRDOC;XI_DATADOC;XI_EXPLICATII;XI_CONTCRSP;'5311';XI_SUMA\r\n";

// The same record as kCashPosting with the bank account '5121' in the till's place on the debit
// side. It reaches the OP type of journal MIB; the INCB and PLB types of that journal are filled
// without a CONTARE section.
constexpr char kBankPosting[] =
    "#INCEPUT\r\n"
    "    XI_JRN;XI_TIPDOC;XI_NRDOC;XI_DATADOC;XI_EXPLICATII;'5121';XI_CONTCRSP;XI_SUMA\r\n";

// Builds one tjur row as column and value pairs, naming only the columns the demo journals share.
// An omitted bank gives an empty CONTBANCA. The update counter starts at 0, the bottom of its
// range. Columns not named here, such as MONEDA, can be appended by the caller, as the two euro
// journals do.
Row journal(const char* code, const char* name, const char* bank = "") {
  return {{col::NRJUR, txt(code)}, {col::DENUM, txt(name)}, {col::CONTBANCA, txt(bank)},
          {col::APLIC, txt("MC")}, {col::REZ, txt("D")},    {col::NB_UPD, Value::num(0)}};
}

// The bank journal of the demo is kept in euro.
Row bankJournal() {
  // The third argument makes this the one demo journal with a bank account; its 24 characters fit
  // the 29 of CONTBANCA.
  Row r = journal("MIB", "Banca", "RO49AAAA1B31007593840000");
  // journal() sets no MONEDA, so this adds the column and does not give it a second value in the
  // row.
  r.emplace_back(col::MONEDA, txt("EUR"));
  return r;
}

// The journal of the month-end revaluations of the euro invoices.
Row revaluationJournal() {
  // No bank is passed, so CONTBANCA stays empty although the journal is in euro. The REVC and REVF
  // types are filed under this code.
  Row r = journal("MIR", "Reevaluari facturi in valuta");
  r.emplace_back(col::MONEDA, txt("EUR"));
  return r;
}

// Builds one tdoc row. The journal code should be one that fillDocTypeTables also puts in tjur,
// and journal, code and model together must be unique because they form the table's key. The model
// is a single character, a blank for the types that carry just a posting. descr is the text made
// by sections(), or an empty string for a type without sections.
Row docType(const char* jur, const char* code, const char* model, const char* name,
            std::string descr, const char* dest = "") {
  // DESCR goes in as a memo because the form and field texts run far beyond a character column.
  // descr is a by-value parameter, so moving it spares a copy of that text and leaves the caller's
  // string alone.
  return {{col::NRJUR, txt(jur)},      {col::COD, txt(code)},
          {col::MODEL, txt(model)},    {col::DENUM, txt(name)},
          {col::DEST, txt(dest)},      {col::DESCH, Value::logical(true)},
          {col::OK, txt("")},          {col::DESCR, Value::memo(std::move(descr))},
          {col::NB_UPD, Value::num(0)}};
}

// A customer document of the VAT-line price model, printed and posted as
// the demo's invoice, its totals summed by kSalesValidation.
Row salesType(const char* jur, const char* code, const char* name, const char* flags) {
  // The sales invoice and the customer return differ only in journal, code, name and the MACHETA
  // flags, so a change to any section here reaches both. kInvoiceForm and kInvoiceFields must stay
  // paired, since the form's placeholders are defined by the field list. The section name
  // "PgDescr:" includes its colon, unlike the others, and DEST "F" is passed for both types.
  return docType(jur, code, "A", name,
                 sections({{"MACHETA", flags},
                           {"INITIALIZARE", kSalesInit},
                           {"VALIDARE", kSalesValidation},
                           {"MODEL", kInvoiceForm},
                           {"FORMULE", kInvoiceFields},
                           {"CONTARE", kInvoicePosting},
                           {"PgDescr:", kInvoicePage}}),
                 "F");
}

}  // namespace

// Adds to the end of the list and leaves earlier entries alone; since push_back may move the
// elements, references into v taken before the call should not be used after it. Index expressions
// name the fields by their exact spelling, so renaming a field means changing its key and indexes
// too. In cexp, DTOS turns a date into year, month, day, so 5 February 2024 becomes 20240205 and
// CEXP2 sorts each journal by date.
void appendDocTypeTables(std::vector<TableSchema>& v) {
  // The key is a plain concatenation that relies on the fixed field widths: journal MI with code
  // CHIT gives "MI   CHIT " plus the model, eleven characters in all. Without the padding,
  // neighbouring codes could run into each other. TDOC2 holds the same three parts with the code
  // first, which allows finding a type without knowing its journal.
  v.push_back({.alias = "tdoc",
               .name = "TDOC",
               .title = "Tipuri de documente",
               .titleOne = "Tip de document",
               .key = "NRJUR+COD+MODEL",
               .fields = {C("NRJUR", 5), C("COD", 5), C("MODEL", 1), C("DENUM", 30), C("EMIT", 3),
                          C("EXP", 3), C("DEST", 3), L("DESCH"), C("OK", 10), M("DESCR"), nbUpd()},
               .indexes = {{"TDOC1", "NRJUR+COD+MODEL"}, {"TDOC2", "COD+MODEL+NRJUR"}}});
  // The journal code alone is the key, so a code can stand for one journal only. NRJUR has the
  // same width as in tdoc and cexp, and CONT the same as the account columns of cexp; widen them
  // together or codes will no longer match across the tables.
  v.push_back({.alias = "tjur",
               .name = "TJUR",
               .title = "Tipuri de jurnale",
               .titleOne = "Tip de jurnal",
               .key = "NRJUR",
               .fields = {C("NRJUR", 5), C("DENUM", 30), C("CONTBANCA", 29), C("CONT", 11),
                          C("MONEDA", 3), C("APLIC", 10), C("REZ", 1), C("ICATFIS", 20),
                          C("IAPLCOD", 1), C("IAPLNAM", 8), M("DESCR"), nbUpd()},
               .indexes = {{"TJUR1", "NRJUR"}}});
  // The month's entries; VAL keeps 3 decimals for the quantity entries.
  v.push_back({.alias = "cexp",
               .name = "CEXP",
               .title = "Inregistrari contabile",
               .titleOne = "Inregistrare contabila",
               .key = "NRJUR+CODDCM+NRDOC",
               .fields = {C("AN", 2), C("LUNA", 2), C("NRJUR", 5), C("CODDCM", 5), C("NRDOC", 6),
                          D("DATADOC"), C("REF", 40), C("CONTDB", 11), C("UMDB", 3),
                          C("CONTCR", 11), C("UMCR", 3), N("VAL", 15, 3), C("TITDB", 50),
                          C("TITCR", 50), C("CENTDB", 11), C("CENTCR", 11), nbUpd()},
               .indexes = {{"CEXP1", "NRJUR+CODDCM+NRDOC"},
                           {"CEXP2", "NRJUR+DTOS(DATADOC)+CODDCM+NRDOC"},
                           {"CEXP3", "CONTDB"},
                           {"CEXP4", "CONTCR"},
                           {"CEXP5", "REF"}}});
}

// Fills the journals first and the types that refer to them second. Both tables must already exist
// under dir.
Status fillDocTypeTables(Env& env, const std::string& dir) {
  // A failure here returns at once through QV_TRY, so no document type is written without its
  // journals. Related journals share a prefix: MVF, MVR and MVI all begin with MV.
  QV_TRY(fillRows(
      env, dir, "tjur",
      {journal("M", "Documente"), journal("MR", "Receptii"), journal("MV", "Facturi si iesiri"),
       journal("MVF", "Facturi"), journal("MVR", "Retururi de la clienti"),
       journal("MVI", "Alte iesiri"), journal("MI", "Incasari si plati"), journal("MIC", "Casa"),
       bankJournal(), revaluationJournal(), journal("MII", "TVA la incasare exigibil"),
       journal("MIOL", "Provizioane facturi clienti")}));
  // The status of this second fill is the result of the whole function; journals already written
  // are not taken back here if it fails. CHIT appears twice without a key clash, once under MI
  // with a blank model and once under MIC with model A. Each type lists just the sections it
  // needs, and the last four pass an empty text, which leaves their DESCR memo empty.
  return fillRows(
      env, dir, "tdoc",
      // The family's general exit: a VAT document of the VAT-line model, its
      // VAT summed and posted as the sales invoice's.
      {docType("MV", "FAC", "A", "Factura fiscala",
               sections({{"MACHETA", "vT"},
                         {"INITIALIZARE", kInvoiceInit},
                         {"VALIDARE", kInvoiceValidation},
                         {"MODEL", kDocumentForm},
                         {"FORMULE", kDocumentFields},
                         {"CONTARE", kInvoicePosting},
                         {"PgDescr:", kPage}})),
       salesType("MVF", "FACT", "Factura fiscala cu TVA", "vST"),
       salesType("MVR", "RETUR", "Retur de la client", "vT"),
       docType("MI", "CHIT", " ", "Chitanta (contare)", sections({{"CONTARE", kCashPosting}})),
       docType("MIB", "OP", " ", "Ordin de plata (contare)", sections({{"CONTARE", kBankPosting}})),
       // The register's own types: a collection and a payment per journal,
       // numbered automatically, and the bank journal's revaluation.
       docType("MIC", "CHIT", "A", "Chitanta",
               sections({{"MACHETA", "I+"}, {"CONTARE", kCashPosting}})),
       docType("MIC", "DISP", "A", "Dispozitie de plata",
               sections({{"MACHETA", "+"}, {"CONTARE", kCashPaymentPosting}})),
       docType("MIB", "INCB", "A", "Incasare banca", sections({{"MACHETA", "I+"}})),
       docType("MIB", "PLB", "A", "Plata banca", sections({{"MACHETA", "+"}})),
       docType("MIB", "REEV", "A", "Reevaluare valuta", sections({{"MACHETA", "C"}})),
       // The records of the month-end generators of the account cards.
       docType("MIR", "REVC", "A", "Reevaluare facturi clienti", ""),
       docType("MIR", "REVF", "A", "Reevaluare facturi furnizori", ""),
       docType("MIOL", "PRV", "A", "Provizion facturi clienti", ""),
       docType("MII", "TVAI", "A", "TVA la incasare exigibil", "")});
}

}  // namespace qv::schema
