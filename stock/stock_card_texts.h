// The stock cards' messages, log texts and window texts, as the user reads
// them.
//
// Layer: stock.
#pragma once

namespace qv::stock::cardmsg {

// The extraction.
inline constexpr const char* kLogAction = "Extragere fise de magazie";
// Closes the log file of a finished extraction, on a line of its own.
inline constexpr const char* kLogDone = "Terminat extragere fise de magazie";
// The title of the viewer in which showLog opens the log.
inline constexpr const char* kLogTitle = "Extragere Fise de magazie";
// A receipt 900009 that cannot be found gives "Receptie:900009 absenta !"; the number follows the
// colon directly.
inline constexpr const char* kNoReceipt = "Receptie:";  // + number + kAbsentA
// The leading blank parts it from the number joined before it.
inline constexpr const char* kAbsentA = " absenta !";
// An exit without its document gives "Doc.iesire:FACT 000077 absent !".
inline constexpr const char* kNoDocument = "Doc.iesire:";  // + type + number + kAbsent
inline constexpr const char* kAbsent = " absent !";
inline constexpr const char* kOpenFailed = "Deschidere nereusita fisiere: ";
inline constexpr const char* kLockFailed = "Blocare nereusita fisier: ";
// The error of either extraction when Esc stops it; the cards are then left empty.
inline constexpr const char* kEscape = "ESC apasat => Abandon";
inline constexpr const char* kNoAccount = "Cont inexistent !";
inline constexpr const char* kNoWarehouse = "Gestiune inexistenta !";
inline constexpr const char* kNoGroup = "Grupa inexistenta !";
// Shared by the three D/N grouping fields of the form.
inline constexpr const char* kYesNo = "Tastati D sau N !";
inline constexpr const char* kItemLetter = "Tastati ' ', P, sau L !";
// Asked once the form is accepted: "D" starts the extraction, "N" returns to the form.
inline constexpr const char* kConfirm = "Corect ? [D/N] : ";

// The costing.
inline constexpr const char* kEmpty = "Fisa este vida !";
inline constexpr const char* kArchived =
    "Data inceput perioada <= data arhiva. C.M.P. lunar nu poate fi calculat !";
inline constexpr const char* kWithCriteria =
    "Pentru calcul C.M.P. lunar extrageti fisa fara crirerii de selectie !";
inline constexpr const char* kNotAMonth = "Perioada nu este o luna !";
// With the next two texts it fills one warning window, in this order under an empty line; each has
// to fit as a line by itself.
inline constexpr const char* kGroupedBy =
    "Pentru calcul C.M.P. lunar executati Extragere cu urmatoarele";
inline constexpr const char* kGroupingHead = "CRITERII DE GRUPARE:";
// Its trailing colon and blanks are part of the warning's line; the form builds its own label.
inline constexpr const char* kItemGrouping = "    Fise pe articole/Pu/Lot [' ',P,L] :  ";
inline constexpr const char* kNoTotal = " absent din fisa !";  // "TSUME: " + ... + this
inline constexpr const char* kCostingLog = "Calcul C.M.P. lunar";
inline constexpr const char* kCostingUnfinished =
    "Tranzactie JURVELTO neterminata ! ABANDONARE Calcul C.M.P. lunar";
inline constexpr const char* kCostingWriteFailed =
    "Eroare la scriere in Facturi. Calcul C.M.P. lunar ABANDONAT !";
inline constexpr const char* kRestoreFailed = "Eroare restaurare tranzactie: JURVELTO !";

// The movements and cards of the per-lot cards.
inline constexpr const char* kBadMonth = "Luna incorecta !";
inline constexpr const char* kNoItems = "Reindexati Nomenclatorul !";

// Leaving a browse.
inline constexpr const char* kEmptyQuestion = "Golire fise de magazie ? [D,N]:";
// The action under which the emptying of the cards is logged.
inline constexpr const char* kEmptyLog = "Golire fise de magazie";

}  // namespace qv::stock::cardmsg
