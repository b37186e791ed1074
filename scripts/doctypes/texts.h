// The messages of the document and journal types and of the template
// engine, in one place (the system's own texts, used exactly).
//
// Layer: scripts/doctypes.
#pragma once

namespace qv::doctypes::text {

// ---- types and journals ----------------------------------------------------------
inline constexpr char kNoJournal[] = "Tip jurnal INEXISTENT !";
inline constexpr char kEmptyType[] = "Tip document vid !";
// The codes follow the model rule in sections.h: a blank model has no print form, while "A" to "Z"
// keep the MODEL and FORMULE sections.
inline constexpr char kBadModel[] = "Cod model eronat. Introduceti ' ' sau 'A' ... 'Z'";
inline constexpr char kTypeExists[] = "Tip document EXISTENT !";
inline constexpr char kNoPartnerType[] = "Tip partener INEXISTENT in DICTIONAR !";
// The deletion texts come in pairs: a progress text naming the table being searched, then the
// refusal for a type found there. Keep the table name alike in both.
inline constexpr char kReceiptsProgress[] = "Se verifica daca exista in Receptii";
inline constexpr char kInReceipts[] = "Tip document existent in Receptii STERGERE ABANDONATA !";
inline constexpr char kExitsProgress[] = "Se verifica daca exista in Facturi/Iesiri";
inline constexpr char kInExits[] = "Tip document existent in Facturi/Iesiri STERGERE ABANDONATA !";
inline constexpr char kCashProgress[] = "Se verifica daca exista in Incasari/plati";
inline constexpr char kInCash[] = "Tip document existent in Incasari/plati. STERGERE ABANDONATA !";
inline constexpr char kEmptyJournal[] = "Cod jurnal vid !";
inline constexpr char kJournalExists[] = "Jurnal EXISTENT !";
inline constexpr char kParentBankField[] = "Tip jurnal parinte cu contul bancar completat!";
inline constexpr char kNoAccount[] = "Cont inexistent!";
inline constexpr char kNoCurrency[] = "Moneda inexistenta!";
// D and N stand for the Romanian "da" and "nu", so the text must list the letters exactly as they
// are typed.
inline constexpr char kYesNo[] = "Eronat ! Tastati: D,N !";
// Covers three filled fields at once (bank account, account, currency), where the edit wording
// below names the bank account alone.
inline constexpr char kNotLastLevelAdd[] =
    "Cont bancar/ Cont/ Moneda completat. Nu este ultimul nivel. ADAUGARE ABANDONATA !";
inline constexpr char kParentBankAdd[] =
    "Tip jurnal parinte cu cont bancar completat. ADAUGARE ABANDONATA !";
inline constexpr char kParentAccountAdd[] =
    "Tip jurnal parinte cu cont /moneda. ADAUGARE ABANDONATA !";
inline constexpr char kNotLastLevelEdit[] =
    "Cont bancar completat, tip jurnal nu este de ultimul nivel!";
inline constexpr char kReserved[] = "Tip jurnalul este rezervat. STERGERE ABANDONATA !";
inline constexpr char kTypesProgress[] = "Se verifica daca exista in Tipuri de documente";
inline constexpr char kJournalInTypes[] =
    "Tip jurnal existent in Tipuri de documente STERGERE ABANDONATA !";
inline constexpr char kJournalReceiptsProgress[] = "Se verifica daca exista in Receptii/intrari";
inline constexpr char kJournalInReceipts[] =
    "Jurnal existent in Receptii/intrari STERGERE ABANDONATA !";
// Has no journal progress text beside it; kCashProgress is the one that names the same table.
inline constexpr char kJournalInCash[] = "Jurnal existent in Incasari/plati STERGERE ABANDONATA !";

// ---- sections and the engine ------------------------------------------------------
inline constexpr char kTooLong[] = "Depasire lungime sir descriptor !";
// The wording of kTooLong without the closing " !"; the two are separate texts, so a change to one
// does not reach the other.
inline constexpr char kTooLongImport[] = "Depasire lungime sir descriptor";
// Ends at the colon with no blank, unlike kFlagged, so text put straight after it would touch the
// colon.
inline constexpr char kNoType[] = "Tip document inexistent:";
// Ends with a blank after the colon, so a document's name can follow directly.
inline constexpr char kFlagged[] = "structura sau sintaxa incorecta. Document: ";
inline constexpr char kFlaggedForm[] = "descriptor formular/formule incorect. Document: ";
// From here on many texts are lower-case fragments that complete a longer message; they make no
// full sentence alone.
inline constexpr char kStructure[] = "structura.";
inline constexpr char kBlockStructure[] = "de structura.";
inline constexpr char kPlainLine[] = "linie de expresii in formule de validare.";
inline constexpr char kSyntax[] = "de sintaxa.";
inline constexpr char kEmptyExpr[] = "expresie vida.";
inline constexpr char kTooFew[] = "numar insuficient de expresii.";
// The leading blank separates it from a word placed before it, as in "#ENDIF" followed by " fara
// pereche."; kUnpaired and kUndefined are built the same way.
inline constexpr char kNoParameter[] = " fara parametru.";
inline constexpr char kUnpaired[] = " fara pereche.";
inline constexpr char kUndefined[] = " nedef. in formule.";
// The trailing blank leaves room for the field's name to follow.
inline constexpr char kNoSpace[] = "spatiul insuficient pt.cimpul ";
inline constexpr char kNoFieldName[] = "lipseste denumirea de cimp.";
inline constexpr char kNoFieldType[] = "tip cimp inexistent.";
inline constexpr char kFieldLength[] = "lungime cimp.";
inline constexpr char kFieldTooShort[] = "lungime cimp insuficienta.";
// Words the wrong case, not the rule: a length of 3 with a decimal part of 3 is already refused by
// it.
inline constexpr char kFieldDecimals[] = "lungime incorecta. Lung. <= Part. zeci.";
inline constexpr char kWait[] = "Asteptati";

}  // namespace qv::doctypes::text
