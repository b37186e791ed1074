// The demo database's package commands (see schema_demo_packages.h).
#include "core/schema_demo_packages.h"

#include <vector>

namespace qv::schema {

namespace {

// Script lines joined with CR LF.
std::string lines(std::initializer_list<const char*> l) {
  // Every line gets its ending, the last one included, so the callers can join results with + and
  // no section marker runs into the text before it. A piece that already ends in CR LF, such as
  // kBadLine, gains an empty script line here.
  std::string out;
  for (const char* s : l) out.append(s).append("\r\n");
  return out;
}

// The declarations every demo package shares: the file, its line, its state.
std::string declarations(const char* file) {
  // X_PACF is the folder text followed directly by the file name, with no separator added:
  // X_PACDIR "OUT\" and INC.TXT give "OUT\INC.TXT". TYPE takes the name as text, so an undeclared
  // X_PACDIR can be tested. The trailing ";" continues the statement, so the quoted file name must
  // stay the next piece. The temporary behind c_str() lives until lines() has copied it. X_DESCHIS
  // starts false so that the closing sections do nothing before a file was opened.
  return lines({"#PAC_DECL", "// Fisierul pachetului, in dosarul X_PACDIR cand este declarat",
                "X_PACF := IF(TYPE(\"X_PACDIR\") == \"C\", X_PACDIR, \"\") + ;",
                (std::string("\"") + file + "\"").c_str(), "X_LIN := \"\"", "X_END := \"\"",
                "X_C := {}", "X_DESCHIS := .F.", "X_NRL := 0",
                "// Documentul curent: numarul, antetul, cheia, fara linii", "X_NR := \"\"",
                "X_ANTET := \"\"", "X_DOC := \"\"", "X_GOL := .F.", "#SFIRSIT_PAC_DECL"});
}

// An export of every live record of the table the exporter opened, one
// line each (`line`: the H_PUTLINE of a record, in script lines).
std::string tableExport(const char* file, std::initializer_list<const char*> line) {
  // The cursor is the table's own record pointer: the start section goes to the top and DOC_URM
  // skips by one. PAC_SFR and DOC_EXPORT describe the record the pointer stands on, so both are
  // set again after each move; an empty table sets PAC_SFR at once. X_DESCHIS turns true only
  // after H_OPENOUT, and PAC_SFIRSIT closes the output only in that case.
  return declarations(file) +
         lines({"#PAC_INCEPUT", "H_OPENOUT(X_PACF)", "X_DESCHIS := .T.", "DBGOTOP()",
                "PAC_WRITEFLD(\"PAC_SFR\", EOF())", "PAC_WRITEFLD(\"DOC_EXPORT\", !DELETED())",
                "#SFIRSIT_PAC_INCEPUT", "#DOC_RIND"}) +
         lines(line) +
         lines({"#SFIRSIT_DOC_RIND", "#DOC_URM", "DBSKIP()", "PAC_WRITEFLD(\"PAC_SFR\", EOF())",
                "PAC_WRITEFLD(\"DOC_EXPORT\", !DELETED())", "#SFIRSIT_DOC_URM", "#PAC_SFIRSIT",
                "#IF X_DESCHIS", "H_CLOSEOUT(\"\")", "#ENDIF", "#SFIRSIT_PAC_SFIRSIT"});
}

// Nine fields parted by bars, in the order itemImport reads as X_C[1] to X_C[9]; a field added
// here needs the count and the assignments changed there. Numbers are padded by STR and stripped
// by LTRIM, so a PVIN of 12.5 is written as "12.50". PVIN comes back under the name PUVIN.
std::string itemExport() {
  return tableExport(
      "NOMM.TXT",
      {"H_PUTLINE(TRIM(COD) + \"|\" + TRIM(DENUM) + \"|\" + TRIM(GRUPA) + \"|\" + ;",
       "  TRIM(UM) + \"|\" + LTRIM(STR(PVIN, 12, 2)) + \"|\" + TRIM(TVAPOZ) + \"|\" + ;",
       "  TRIM(ACZPOZ) + \"|\" + TRIM(VAMAPOZ) + \"|\" + LTRIM(STR(VAMA, 5, 1)))"});
}

// A row of an account sheet (suppliers' or customers'): the document, the
// partner, the account and the amounts.
std::string sheetExport(const char* file) {
  // Both account sheets use this one layout of thirteen fields, so the two tables must share these
  // column names. DTOS writes a date as year, month and day whatever the date display setting, for
  // example 20240305, and an empty date as eight blanks.
  return tableExport(
      file,
      {"H_PUTLINE(TRIM(JUR) + \"|\" + TRIM(TIPDOC) + \"|\" + TRIM(NR) + \"|\" + DTOS(DATA) + ;",
       "  \"|\" + DTOS(DATASCAD) + \"|\" + TIPPART + \"|\" + TRIM(PARTENER) + \"|\" + ;",
       "  TRIM(DENUMIRE) + \"|\" + TRIM(CONT) + \"|\" + TRIM(MONEDA) + \"|\" + ;",
       "  LTRIM(STR(VALFAC, 14, 2)) + \"|\" + LTRIM(STR(VALPLA, 14, 2)) + \"|\" + ;",
       "  LTRIM(STR(VALTVA, 14, 2)))"});
}

// A movement of a lot card: warehouse, item, lot, document, quantities and
// values in and out.
std::string lotCardExport() {
  // Twelve fields per movement. Quantities keep three decimals and values two, so a CANTI of 2.5
  // is written as "2.500" and a VALI of 2.5 as "2.50".
  return tableExport(
      "LOTF.TXT",
      {"H_PUTLINE(TRIM(GEST) + \"|\" + TRIM(CODMAT) + \"|\" + TRIM(NRTRAN) + \"|\" + ;",
       "  TRIM(NRJUR) + \"|\" + TRIM(CODDOC) + \"|\" + TRIM(NRDOC) + \"|\" + DTOS(DATADOC) + ;",
       "  \"|\" + TRIM(TIP) + \"|\" + LTRIM(STR(CANTI, 14, 3)) + \"|\" + ;",
       "  LTRIM(STR(CANTE, 14, 3)) + \"|\" + LTRIM(STR(VALI, 14, 2)) + \"|\" + ;",
       "  LTRIM(STR(VALE, 14, 2)))"});
}

// Reads the next line that is not empty into X_C (X_NRL counts the lines
// read); PAC_SFR at the end of the file.
std::string readLine() {
  // X_LIN is emptied first, or the loop would not run and the previous line would be taken again.
  // The .AND. stops before H_GETLINE once a line with content is held, so nothing beyond it is
  // consumed. Blank lines are skipped but counted: after "A|B", an empty line and "C|D", the
  // second call ends with X_NRL at 3, the number an editor shows. At the end of the file X_C is
  // the empty array, so code that runs after a read must test its length before indexing it.
  return lines({"X_LIN := \"\"", "#WHILE EMPTY(X_LIN) .AND. H_GETLINE(@X_LIN, @X_END)",
                "X_NRL := X_NRL + 1", "#ENDDO", "PAC_WRITEFLD(\"PAC_SFR\", EMPTY(X_LIN))",
                "X_C := IF(EMPTY(X_LIN), {}, H_SEPLIST(X_LIN, \"|\"))"});
}

// The journalling of an import: X_PACJUR when a run declares it, else one
// transaction per document.
constexpr const char* kJournalling =
    "PAC_WRITEFLD(\"PAC_JURNALIZARE\", IF(TYPE(\"X_PACJUR\") == \"C\", X_PACJUR, \"D\"))";

// The package's file opened for reading; a missing one refuses the package
// with its name (the file layer would end the program).
constexpr const char* kOpenInput =
    "#IF !FILE(X_PACF)\r\n"
    "PAC_WRITEFLD(\"PAC_ERRMSG\", \"Fisierul pachetului nu exista: \" + X_PACF)\r\n"
    "ABANDON(\"\", \"A\")\r\n"
    "#ENDIF\r\n"
    "H_OPENINP(X_PACF)\r\n"
    "X_DESCHIS := .T.\r\n";

// A refused line: its count of fields is not the layout's. The message
// tells the line's number and quotes its first 80 characters (a line of
// megabytes never reaches the screen or a log whole).
constexpr const char* kBadLine =
    "PAC_WRITEFLD(\"PAC_ERRMSG\", \"Linie eronata in pachet (linia \" + LTRIM(STR(X_NRL)) + "
    "\"): \" + LEFT(X_LIN, 80) + IF(LEN(X_LIN) > 80, \"...\", \"\"))\r\n";
// Must stand before the first X_C[n] of a section, because an index past the end of the array is a
// run-time error in the script. The message is written before ABANDON, while X_LIN and X_NRL still
// belong to the refused line.
std::string lineCheck(int fields) {
  return "#IF LEN(X_C) <> " + std::to_string(fields) + "\r\n" + kBadLine +
         "ABANDON(\"\", \"A\")\r\n#ENDIF\r\n";
}

// A value the importer refused: its message gets the line's number.
constexpr const char* kValueLine =
    "#PAC_SFIRSIT1\r\n"
    "#IF PAC_READFLD(\"PAC_STARE\") == \"R\" .AND. "
    "\"Valoare incorecta\" $ PAC_READFLD(\"PAC_ERRMSG\")\r\n"
    "PAC_WRITEFLD(\"PAC_ERRMSG\", PAC_READFLD(\"PAC_ERRMSG\") + \" (linia \" + "
    "LTRIM(STR(X_NRL)) + \")\")\r\n"
    "#ENDIF\r\n"
    "#SFIRSIT_PAC_SFIRSIT1\r\n";

// The input closed at the very end, whatever happened.
std::string closeInput() {
  // Adds two whole sections, so it has to come after the caller's last section marker. The line
  // number is appended first, in PAC_SFIRSIT1, and the file is closed in PAC_SFIRSIT2. When
  // kOpenInput refuses a missing file X_DESCHIS is still false and H_CLOSEINP is skipped;
  // resetting it after the close prevents a second one.
  return kValueLine + lines({"#PAC_SFIRSIT2", "#IF X_DESCHIS", "H_CLOSEINP()", "X_DESCHIS := .F.",
                             "#ENDIF", "#SFIRSIT_PAC_SFIRSIT2"});
}

// PAC_WRITEFLD of each name from X_C, from element `first` on.
std::string takeFields(const std::vector<const char*>& names, int first) {
  // Script arrays count from 1 while `names` counts from 0, so names[i] reads X_C[first + i]: with
  // six names and `first` 14, the last one reads X_C[19]. The order of the names is therefore the
  // file layout, and lineCheck must already have proved that the elements exist.
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i)
    out += std::string("PAC_WRITEFLD(\"") + names[i] + "\", X_C[" +
           std::to_string(first + static_cast<int>(i)) + "])\r\n";
  return out;
}

// Thirteen names in the order of X_ANTET in receiptExport. The position of the lot part follows
// from this count: it starts at element 14, and its six fields make the 19 that receiptImport
// checks. Adding a name shifts those numbers and the X_C[14] and X_C[15] of its empty-lot test.
const std::vector<const char*> kReceiptHeader = {
    "JRN_COD",   "JRN_NR",   "JRNDATA",  "DOC_TIP",   "DOC_NR",  "DOC_MODEL", "DOC_DATA",
    "DOC_DSCAD", "PART_TIP", "PART_COD", "DOC_NRCMD", "DOC_VAL", "DOC_VALTVA"};

// A receipt per group of lines with one header; a receipt without lots is one
// line whose lot part is empty.
std::string receiptExport() {
  // Two cursors move here: the receipt table advances in DOC_SFIRSIT, and lotm, sought by NRTRAN
  // through its order 4, advances in DOC_URM. The header text is built once and repeated on each
  // lot line, so a receipt with three lots gives three lines with the same first 13 fields, which
  // is what receiptImport groups by. X_NR keeps its padding because it is compared with the raw
  // lotm->NRTRAN. Without lots DOC_SFR is already true, and the six bars stand for the six empty
  // lot fields.
  return declarations("TRAN.TXT") +
         lines({"#PAC_INCEPUT",
                "H_OPENOUT(X_PACF)",
                "X_DESCHIS := .T.",
                "X_NR := \"\"",
                "X_ANTET := \"\"",
                "PAC_WRITEFLD(\"PAC_SFR\", EOF())",
                "#SFIRSIT_PAC_INCEPUT",
                "#DOC_INCEPUT",
                "X_NR := NRTRAN",
                "X_ANTET := TRIM(NRJUR) + \"|\" + TRIM(NRTRAN) + \"|\" + DTOS(DATAINT) + \"|\" + ;",
                "  TRIM(TIPDCM) + \"|\" + TRIM(NRDOC) + \"|\" + MODEL + \"|\" + DTOS(DATADOC) + ;",
                "  \"|\" + DTOS(FDSCAD) + \"|\" + TIPFURN + \"|\" + TRIM(FURNIZOR) + \"|\" + ;",
                "  TRIM(NRCMD) + \"|\" + LTRIM(STR(VAL, 14, 2)) + \"|\" + LTRIM(STR(TVA, 14, 2))",
                "lotm->(DBSETORDER(4))",
                "lotm->(DBSEEK(X_NR))",
                "PAC_WRITEFLD(\"DOC_SFR\", lotm->(EOF()) .OR. lotm->NRTRAN <> X_NR)",
                "#IF PAC_READFLD(\"DOC_SFR\")",
                "H_PUTLINE(X_ANTET + \"||||||\")",
                "#ENDIF",
                "PAC_WRITEFLD(\"DOC_EXPORT\", .T.)",
                "#SFIRSIT_DOC_INCEPUT",
                "#DOC_RIND",
                "H_PUTLINE(X_ANTET + \"|\" + TRIM(lotm->GEST) + \"|\" + TRIM(lotm->CODMAT) + ;",
                "  \"|\" + LTRIM(STR(lotm->STOCI, 14, 3)) + \"|\" + LTRIM(STR(lotm->PACH, 14, 2)) "
                "+ ;",
                "  \"|\" + LTRIM(STR(lotm->PLIV, 14, 2)) + \"|\" + LTRIM(STR(lotm->PVIN, 14, 2)))",
                "#SFIRSIT_DOC_RIND",
                "#DOC_URM",
                "lotm->(DBSKIP())",
                "PAC_WRITEFLD(\"DOC_SFR\", lotm->(EOF()) .OR. lotm->NRTRAN <> X_NR)",
                "#SFIRSIT_DOC_URM",
                "#DOC_SFIRSIT",
                "DBSKIP()",
                "PAC_WRITEFLD(\"PAC_SFR\", EOF())",
                "#SFIRSIT_DOC_SFIRSIT",
                "#PAC_SFIRSIT",
                "#IF X_DESCHIS",
                "H_CLOSEOUT(\"\")",
                "#ENDIF",
                "#SFIRSIT_PAC_SFIRSIT"});
}

// Seventeen names, one for each field cashExport writes and in the same order; cashImport checks
// for 17. Both the number and the export line must change with this list.
const std::vector<const char*> kCashFields = {
    "JRN_COD",  "JRN_NR",      "JRNDATA", "DOC_TIP",     "DOC_NR",      "DOC_MODEL",
    "DOC_DATA", "TIPFACT",     "NRFAC",   "DOC_OBS1FAC", "DOC_OBS2FAC", "PART_TIP",
    "PART_COD", "DOC_OBSPART", "DOC_VAL", "DOC_MONEDA",  "DOC_VALV"};

// One line per collection or payment (balance rows stay), its journal's
// rows in order.
std::string cashExport() {
  // Each row is a document of its own: DOC_SFR is false on entry so that the row is written, and
  // true after the skip. The table's DBSKIP therefore sits in DOC_URM, not in DOC_SFIRSIT as in
  // receiptExport, and PAC_SFR is tested right after it. DOC_EXPORT leaves out deleted rows and
  // those with TIPIP "S".
  return declarations("INC.TXT") +
         lines({"#PAC_INCEPUT",
                "H_OPENOUT(X_PACF)",
                "X_DESCHIS := .T.",
                "PAC_WRITEFLD(\"PAC_SFR\", EOF())",
                "#SFIRSIT_PAC_INCEPUT",
                "#DOC_INCEPUT",
                "PAC_WRITEFLD(\"DOC_SFR\", .F.)",
                "PAC_WRITEFLD(\"DOC_EXPORT\", !DELETED() .AND. TIPIP <> \"S\")",
                "#SFIRSIT_DOC_INCEPUT",
                "#DOC_RIND",
                "H_PUTLINE(TRIM(NRJUR) + \"|\" + TRIM(NRFILA) + \"|\" + DTOS(DATA) + \"|\" + ;",
                "  TRIM(TIPDOC) + \"|\" + TRIM(NRDOC) + \"|\" + MODEL + \"|\" + DTOS(DATADOC) + ;",
                "  \"|\" + TRIM(TIPFACT) + \"|\" + TRIM(NRFAC) + \"|\" + TRIM(OBS1FAC) + \"|\" + ;",
                "  TRIM(OBS2FAC) + \"|\" + TIPPART + \"|\" + TRIM(PARTENER) + \"|\" + ;",
                "  TRIM(OBSPART) + \"|\" + LTRIM(STR(SUMA, 12, 2)) + \"|\" + TRIM(MONEDA) + ;",
                "  \"|\" + LTRIM(STR(SUMAVAL, 12, 2)))",
                "#SFIRSIT_DOC_RIND",
                "#DOC_URM",
                "DBSKIP()",
                "PAC_WRITEFLD(\"DOC_SFR\", .T.)",
                "PAC_WRITEFLD(\"PAC_SFR\", EOF())",
                "#SFIRSIT_DOC_URM",
                "#PAC_SFIRSIT",
                "#IF X_DESCHIS",
                "H_CLOSEOUT(\"\")",
                "#ENDIF",
                "#SFIRSIT_PAC_SFIRSIT"});
}

// A row per line; validated (nested) when PAC_VALIDARE is "D".
std::string cashImport() {
  // Works one line ahead: the start section reads the first line, PAC_RIND checks and stores it,
  // and PAC_URM reads the next. An empty file thus sets PAC_SFR before any row. INC_VALID runs
  // before the next read, while X_C and X_NRL still describe the row being validated, and only
  // when REZOLVAT is true. Without X_PACVAL the mode is "N" and no row is validated.
  return declarations("INC.TXT") +
         lines(
             {"#PAC_INCEPUT", kJournalling,
              "PAC_WRITEFLD(\"PAC_VALIDARE\", IF(TYPE(\"X_PACVAL\") == \"C\", X_PACVAL, \"N\"))"}) +
         kOpenInput + readLine() + lines({"#SFIRSIT_PAC_INCEPUT", "#PAC_RIND"}) + lineCheck(17) +
         takeFields(kCashFields, 1) +
         lines({"#SFIRSIT_PAC_RIND", "#PAC_URM",
                "#IF PAC_READFLD(\"PAC_VALIDARE\") == \"D\" .AND. PAC_READFLD(\"REZOLVAT\")",
                "INC_VALID(\"V  \")", "#ENDIF"}) +
         readLine() + lines({"#SFIRSIT_PAC_URM"}) + closeInput();
}

// DOC_INCEPUT takes the header from the line already read, DOC_RIND stores a lot, and DOC_URM
// reads on and decides whether the document goes on. The count is checked in DOC_RIND as well,
// because the second and later lines of a document never pass through DOC_INCEPUT.
std::string receiptImport() {
  // Journal, number, entry date, document type and document number. The same script expression is
  // stored in X_DOC and compared after each read, so both uses come from this one string.
  const std::string key = "X_C[1] + X_C[2] + X_C[3] + X_C[4] + X_C[5]";
  // Lines with keys K1, K1, K2 give two documents: the second read still matches X_DOC, the third
  // sets DOC_SFR and leaves the K2 line in X_C for the next DOC_INCEPUT. LEN(X_C) < 5 is tested
  // first because X_C is empty at the end of the file and the key reads up to X_C[5]. A receipt
  // without lots has DOC_SFR set from the start, so its line is replaced by the extra read in
  // DOC_SFIRSIT; without that read the next document would begin on the same line.
  return declarations("TRAN.TXT") + lines({"#PAC_INCEPUT", kJournalling}) + kOpenInput +
         lines({"X_DOC := \"\"", "X_GOL := .F."}) + readLine() +
         lines({"#SFIRSIT_PAC_INCEPUT", "#DOC_INCEPUT"}) + lineCheck(19) +
         "// Un document: liniile cu acelasi antet\r\nX_DOC := " + key + "\r\n" +
         takeFields(kReceiptHeader, 1) +
         lines({"X_GOL := EMPTY(X_C[14]) .AND. EMPTY(X_C[15])", "PAC_WRITEFLD(\"DOC_SFR\", X_GOL)",
                "#SFIRSIT_DOC_INCEPUT", "#DOC_RIND"}) +
         lineCheck(19) + takeFields(kReceiptHeader, 1) +
         takeFields({"GEST", "CODMAT", "CANT", "PUACH", "PULIV", "PUVIN"}, 14) +
         lines({"#SFIRSIT_DOC_RIND", "#DOC_URM"}) + readLine() +
         "PAC_WRITEFLD(\"DOC_SFR\", LEN(X_C) < 5 .OR. " + key + " <> X_DOC)\r\n" +
         lines({"#SFIRSIT_DOC_URM", "#DOC_SFIRSIT", "// Receptia fara loturi: linia urmatoare",
                "#IF X_GOL"}) +
         readLine() + lines({"#ENDIF", "#SFIRSIT_DOC_SFIRSIT"}) + closeInput();
}

// Fifteen names in the order of X_ANTET in exitExport. The lot part starts at element 16 and has
// eight fields, which makes the 23 that exitImport checks; its empty-lot test reads elements 16
// and 17.
const std::vector<const char*> kExitHeader = {
    "JRN_COD",    "DOC_TIP",     "DOC_NR",   "DOC_NRRS",   "DOC_MODEL",
    "DOC_DATA",   "DOC_DSCAD",   "PART_TIP", "PART_COD",   "DOC_NRCMD",
    "DOC_MONEDA", "DOC_CURSSCH", "DOC_VAL",  "DOC_VALTVA", "DOC_VALV"};

// An exit per group of lines with one header, one line per exit lot; an
// exit without lots is one line whose lot part is empty.
std::string exitExport() {
  // Follows the scheme of receiptExport, with facr sought through its order 1 by TIP + NRFAC, both
  // left padded so that they compare with the raw columns. Deletion matters here: a deleted exit
  // writes no lotless line and has DOC_EXPORT false, and a deleted lot is passed over inside
  // DOC_RIND. The eight bars stand for the eight empty lot fields.
  return declarations("FAC.TXT") +
         lines({"#PAC_INCEPUT",
                "H_OPENOUT(X_PACF)",
                "X_DESCHIS := .T.",
                "X_DOC := \"\"",
                "X_ANTET := \"\"",
                "PAC_WRITEFLD(\"PAC_SFR\", EOF())",
                "#SFIRSIT_PAC_INCEPUT",
                "#DOC_INCEPUT",
                "X_DOC := TIP + NRFAC",
                "X_ANTET := TRIM(NRJUR) + \"|\" + TRIM(TIP) + \"|\" + TRIM(NRFAC) + \"|\" + ;",
                "  TRIM(NRRS) + \"|\" + MODEL + \"|\" + DTOS(DATAFAC) + \"|\" + DTOS(DSCAD) + ;",
                "  \"|\" + TIPBENEF + \"|\" + TRIM(CODBENEF) + \"|\" + TRIM(NRCMD) + \"|\" + ;",
                "  TRIM(MONEDA) + \"|\" + LTRIM(STR(CURS, 9, 6)) + \"|\" + ;",
                "  LTRIM(STR(VALINC, 12, 2)) + \"|\" + LTRIM(STR(TVAI, 12, 2)) + \"|\" + ;",
                "  LTRIM(STR(DOLINC, 12, 2))",
                "facr->(DBSETORDER(1))",
                "facr->(DBSEEK(X_DOC))",
                "PAC_WRITEFLD(\"DOC_SFR\", facr->(EOF()) .OR. facr->TIP + facr->NRFAC <> X_DOC)",
                "#IF PAC_READFLD(\"DOC_SFR\") .AND. !DELETED()",
                "H_PUTLINE(X_ANTET + \"||||||||\")",
                "#ENDIF",
                "PAC_WRITEFLD(\"DOC_EXPORT\", !DELETED())",
                "#SFIRSIT_DOC_INCEPUT",
                "#DOC_RIND",
                "#IF !facr->(DELETED())",
                "H_PUTLINE(X_ANTET + \"|\" + TRIM(facr->GEST) + \"|\" + TRIM(facr->CODMAT) + ;",
                "  \"|\" + TRIM(facr->DESCR) + \"|\" + LTRIM(STR(facr->CANT, 12, 3)) + \"|\" + ;",
                "  LTRIM(STR(facr->PULIV, 12, 2)) + \"|\" + LTRIM(STR(facr->PUVIN, 12, 2)) + ;",
                "  \"|\" + LTRIM(STR(facr->PUDOL, 14, 4)) + \"|\" + TRIM(facr->CENT))",
                "#ENDIF",
                "#SFIRSIT_DOC_RIND",
                "#DOC_URM",
                "facr->(DBSKIP())",
                "PAC_WRITEFLD(\"DOC_SFR\", facr->(EOF()) .OR. facr->TIP + facr->NRFAC <> X_DOC)",
                "#SFIRSIT_DOC_URM",
                "#DOC_SFIRSIT",
                "DBSKIP()",
                "PAC_WRITEFLD(\"PAC_SFR\", EOF())",
                "#SFIRSIT_DOC_SFIRSIT",
                "#PAC_SFIRSIT",
                "#IF X_DESCHIS",
                "H_CLOSEOUT(\"\")",
                "#ENDIF",
                "#SFIRSIT_PAC_SFIRSIT"});
}

// The validation of the documents (nested in the import's transaction):
// X_PACVAL when a run declares it, else none.
constexpr const char* kValidation =
    "PAC_WRITEFLD(\"PAC_VALIDARE\", IF(TYPE(\"X_PACVAL\") == \"C\", X_PACVAL, \"N\"))";

// Groups lines as receiptImport does, with a validation at the end of each document. FAC_VALID
// runs in DOC_SFIRSIT after all lots are stored. For a document with lots X_C already holds the
// line after it by then, so code added to that section must not read the current document from
// X_C. The lotless case reads its next line only after the validation.
std::string exitImport() {
  // Journal, document type, document number and document date; element 6 is the date because
  // DOC_NRRS and DOC_MODEL stand between. The guard LEN(X_C) < 9 covers the highest index used
  // here, 6, and keeps the key from being evaluated on the empty array at the end of the file.
  const std::string key = "X_C[1] + X_C[2] + X_C[3] + X_C[6]";
  return declarations("FAC.TXT") + lines({"#PAC_INCEPUT", kJournalling, kValidation}) + kOpenInput +
         lines({"X_DOC := \"\"", "X_GOL := .F."}) + readLine() +
         lines({"#SFIRSIT_PAC_INCEPUT", "#DOC_INCEPUT"}) + lineCheck(23) +
         "// Un document: liniile cu acelasi antet\r\nX_DOC := " + key + "\r\n" +
         takeFields(kExitHeader, 1) +
         lines({"X_GOL := EMPTY(X_C[16]) .AND. EMPTY(X_C[17])", "PAC_WRITEFLD(\"DOC_SFR\", X_GOL)",
                "#SFIRSIT_DOC_INCEPUT", "#DOC_RIND"}) +
         lineCheck(23) + takeFields(kExitHeader, 1) +
         takeFields({"GEST", "CODMAT", "DESCR", "CANT", "PULIV", "PUVIN", "PUVINV", "CENT"}, 16) +
         lines({"#SFIRSIT_DOC_RIND", "#DOC_URM"}) + readLine() +
         "PAC_WRITEFLD(\"DOC_SFR\", LEN(X_C) < 9 .OR. " + key + " <> X_DOC)\r\n" +
         lines({"#SFIRSIT_DOC_URM", "#DOC_SFIRSIT", "#IF PAC_READFLD(\"PAC_VALIDARE\") == \"D\"",
                "FAC_VALID(\"V  \")", "#ENDIF", "// Documentul fara loturi: linia urmatoare",
                "#IF X_GOL"}) +
         readLine() + lines({"#ENDIF", "#SFIRSIT_DOC_SFIRSIT"}) + closeInput();
}

// One item per line, read one line ahead as in cashImport. The field check and the two closing
// sections repeat by hand what lineCheck(9) and closeInput() produce, so a change to either helper
// has to be made here too.
std::string itemImport() {
  return declarations("NOMM.TXT") + lines({"#PAC_INCEPUT", kJournalling}) + kOpenInput +
         readLine() + lines({"#SFIRSIT_PAC_INCEPUT"}) +
         lines({"#PAC_RIND", "#IF LEN(X_C) <> 9", kBadLine, "ABANDON(\"\", \"A\")", "#ENDIF",
                "PAC_WRITEFLD(\"COD\", X_C[1])", "PAC_WRITEFLD(\"DENUM\", X_C[2])",
                "PAC_WRITEFLD(\"GRUPA\", X_C[3])", "PAC_WRITEFLD(\"UM\", X_C[4])",
                "PAC_WRITEFLD(\"PUVIN\", X_C[5])", "PAC_WRITEFLD(\"TVAPOZ\", X_C[6])",
                "PAC_WRITEFLD(\"ACZPOZ\", X_C[7])", "PAC_WRITEFLD(\"VAMAPOZ\", X_C[8])",
                "PAC_WRITEFLD(\"VAMA\", X_C[9])", "#SFIRSIT_PAC_RIND"}) +
         lines({"#PAC_URM"}) + readLine() + lines({"#SFIRSIT_PAC_URM"}) + kValueLine +
         lines({"#PAC_SFIRSIT2", "#IF X_DESCHIS", "H_CLOSEINP()", "X_DESCHIS := .F.", "#ENDIF",
                "#SFIRSIT_PAC_SFIRSIT2"});
}

}  // namespace

// The exports and imports of items, receipts, exits and collections come in pairs that share a
// file name, so an export's output is the matching import's input. The sheet and lot card commands
// only export. The file names in the descriptions are plain text and must be kept equal to those
// passed to declarations().
const std::vector<DemoCommand>& demoPackageCommands() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid. The scripts read the namespace-level name lists above, which are themselves built
  // at start-up; a call from another source file's static initialiser could come before they
  // exist.
  static const std::vector<DemoCommand> c = {
      {"ENOMM1", "Export articole", "Nomenclatorul de articole in fisierul NOMM.TXT", itemExport()},
      {"INOMM1", "Import articole", "Articole noi din fisierul NOMM.TXT", itemImport()},
      {"ETRAN1", "Export receptii", "Receptiile cu loturile lor in fisierul TRAN.TXT",
       receiptExport()},
      {"EINC_1", "Export incasari/plati", "Documentele de casa si banca in fisierul INC.TXT",
       cashExport()},
      {"ITRAN1", "Import receptii", "Receptii noi (deschise) din fisierul TRAN.TXT",
       receiptImport()},
      {"EFAC_1", "Export facturi/iesiri", "Iesirile cu loturile lor in fisierul FAC.TXT",
       exitExport()},
      {"IFAC_1", "Import facturi/iesiri", "Iesiri noi din fisierul FAC.TXT", exitImport()},
      {"IINC_1", "Import incasari/plati", "Incasari si plati noi din fisierul INC.TXT",
       cashImport()},
      {"EFURF1", "Export fise furnizori", "Fisele furnizorilor extrase in fisierul FURF.TXT",
       sheetExport("FURF.TXT")},
      {"EFACF1", "Export fise clienti", "Fisele clientilor extrase in fisierul FACF.TXT",
       sheetExport("FACF.TXT")},
      {"ELOTF1", "Export fise de magazie", "Fisele de magazie extrase in fisierul LOTF.TXT",
       lotCardExport()},
  };
  return c;
}

}  // namespace qv::schema
