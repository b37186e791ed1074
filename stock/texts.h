// The receipts' messages, as the user reads them.
//
// Layer: stock.
#pragma once

namespace qv::stock::msg {

// The messages are Romanian in plain ASCII, without diacritics. As inline constants they can be
// included from several sources and still exist once in the program.
inline constexpr const char* kWait = "Asteptati !";
inline constexpr const char* kNoMonth = "Luna curenta nu este definita !";
inline constexpr const char* kNoType = "Tip document inexistent ! Validare/anulare interzisa";
// Another user's change meanwhile: the text tells the user that the validation or cancellation was
// given up, not merely refused.
inline constexpr const char* kChangedElsewhere =
    "Modificari de alt utilizator ! VALIDARE/ANULARE ABANDONATA";
// The limit includes equality: a document dated on the archive date itself is refused too.
inline constexpr const char* kArchived = "Data <= data arhiva. Validare/anulare interzisa";
// Names the F6 key as the way to change the current month, so the text has to follow that key if
// it moves.
inline constexpr const char* kNotInMonth =
    "Data nu este in Luna Curenta, F6 - modificare luna curenta";
inline constexpr const char* kCurrencyPayments =
    "Exista plati in valuta. Validare/anulare interzisa";
inline constexpr const char* kValidatedPayments = "Exista plati validate";
inline constexpr const char* kUnfinished =
    "Tranzactie JURVELTO neterminata ! ABANDONARE Validare/Anulare";
inline constexpr const char* kRestoreFailed = "Eroare restaurare tranzactie: JURVELTO !";
inline constexpr const char* kNoReceipt = "Receptie inexistenta !";
inline constexpr const char* kLogRefused =
    "Lista evenimente blocata de alt utilizator. VALIDARE/ANULARE ABANDONATA";
// Ends in "= " with a trailing blank because the difference is meant to follow it directly;
// kVatDifference has the same form.
inline constexpr const char* kPurchaseDifference =
    "Diferenta valoare cumparare document-rinduri = ";
inline constexpr const char* kVatDifference = "Diferenta valoare TVA document-rinduri = ";
// A question, not a refusal. D and N stand for "da" and "nu" (yes and no), so the letters must
// match the keys accepted as its answer.
inline constexpr const char* kEmptySupplierTotal =
    "Total document furnizor necompletat ! Validati ? [D/N] : ";
// This text and the next two state the limits of a "TVA la plata" operation: the document has to
// be payable, and neither customs nor expenses are allowed on it.
inline constexpr const char* kIzNotPayable =
    "Operatia TVA la plata, documentul trebuie sa fie platibil  !";
inline constexpr const char* kIzCustoms = "Operatie TVA la plata, vama nu este permis  !";
inline constexpr const char* kIzExpenses = "Operatie Tva la plata, cheltuieli nu este permis !";
// Pair with kWasNotIz: the invoice was with, or without, "TVA la plata", and the user is told to
// cancel its payments.
inline constexpr const char* kWasIz = "Factura a fost cu TVA la plata, anulati platile aferente !";
inline constexpr const char* kWasNotIz =
    "Factura a fost fara TVA la plata, anulati platile aferente !";
inline constexpr const char* kNoCompanyStatus = "Stare TVA la incasare a firmei nedeterminata !";
inline constexpr const char* kInactive = "Partener inactiv !";
inline constexpr const char* kOnReceiptNotPayer = "Partener cu TVA la incasare dar neplatitor TVA!";
// Here # means "not equal", as in xBase: the VAT is other than 0 while the partner lacks RO.
// "Atentie" words it as a warning, like kNonPayerRo.
inline constexpr const char* kVatNoRo = "Atentie, TVA#0 si partener fara RO !";
inline constexpr const char* kPayerNoRo = "Partener platitor TVA cu CIF fara RO !";
inline constexpr const char* kNonPayerRo = "Atentie, partenerul neplatitor TVA si CIF cu RO !";

inline constexpr const char* kHasLots = "Documentul are rinduri. STERGERE ABANDONATA !";
inline constexpr const char* kValidatedNoDelete = "Receptie validata ! STERGERE INTERZISA !";
inline constexpr const char* kInCash = "Receptie existenta in Incasari. STERGERE ABANDONATA !";
inline constexpr const char* kDeleteStale = "Modificari de alt Utilizator. STERGERE ABANDONATA !";
inline constexpr const char* kAddStale = "Modificari de alt utilizator. ADAUGARE ABANDONATA !";
inline constexpr const char* kEditStale = "Modificari de alt utilizator. MODIFICARE ABANDONATA !";

// The lots of a receipt.
inline constexpr const char* kViewNotAllowed =
    "Modificari de alt Utilizator. VIZUALIZARE NEPERMISA !";
inline constexpr const char* kEditNotAllowed =
    "Modificari de alt Utilizator. MODIFICARE NEPERMISA !";
inline constexpr const char* kAddNotAllowed = "Modificari de alt Utilizator. ADAUGARE NEPERMISA !";
inline constexpr const char* kDeleteNotAllowed =
    "Modificari de alt Utilizator. STERGERE NEPERMISA !";
// The lot already appears among the exit lots, so the deletion is given up.
inline constexpr const char* kLotInExits =
    "Lot existent in Loturi de iesire. STERGERE ABANDONATA !";
inline constexpr const char* kUnfinishedDelete =
    "Tranzactie JURVELTO neterminata ! ABANDONARE stergere";
inline constexpr const char* kNoItem = "Articol INEXISTENT !";
inline constexpr const char* kLotExists = "Lot EXISTENT !";
inline constexpr const char* kNoWarehouse = "Gestiune INEXISTENTA !";
inline constexpr const char* kNoUnit = "Unitate de masura INEXISTENTA !";
inline constexpr const char* kNoTerm = "Termen INEXISTENT !";
inline constexpr const char* kDeleteQuestion = "Stergeti ? [D/N] : ";

}  // namespace qv::stock::msg
