// The stock lots' messages and log texts, as the user reads them.
//
// Layer: stock.
#pragma once

namespace qv::stock::lotmsg {

// The transfer of a lot between warehouses.
inline constexpr const char* kNoWarehouse = "Gestiune INEXISTENTA !";
inline constexpr const char* kSameWarehouse = "Aceeasi gestiune !";
inline constexpr const char* kOtherAccounts = "Conturile ar fi diferite in cele doua gestiuni !";
inline constexpr const char* kBadQuantity = "Cantitate eronata !";
// Also the answer for a whole lot that an exit line still refers to, even when the quantity equals
// the free stock.
inline constexpr const char* kTooMuch = "Cantitate prea mare !";
// Starts with a blank because the receipt number is put in front of it.
inline constexpr const char* kNoReceiptSuffix = " -receptie inexistenta !";
// Said when the source lot or the target lot is no longer as it was when chosen.
inline constexpr const char* kTransferStale = "Modificari de alt utilizator. TRANSFER ABANDONAT !";
inline constexpr const char* kTransferUnfinished =
    "Tranzactie JURVELTO neterminata ! ABANDONARE transfer";
inline constexpr const char* kTransferLogRefused =
    "Lista evenimente blocata de alt utilizator. TRANSFER ABANDONAT !";
inline constexpr const char* kTransferWriteFailed =
    "Eroare la scriere in Loturi. TRANSFER ABANDONAT !";
// Passed to h_End when the rollback itself fails; the tables are closed before that.
inline constexpr const char* kRestoreFailed = "Eroare restaurare tranzactie: JURVELTO !";
inline constexpr const char* kLogTransfer = "Transfer intre gestiuni";
inline constexpr const char* kSaveQuestion = "Salvati ? [D/N] : ";

}  // namespace qv::stock::lotmsg
