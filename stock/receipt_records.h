// The saves of a receipt that another workstation may race: the delete of
// a receipt (TRAN_DELETE's protocol) and the append of a lot to it (the
// lot form's add), both serialised on the receipt's record lock.
//
// Layer: stock, over the locks with their waiting rule and the operations
// log.
//
// The delete, in order: lock the receipt's record; read it again: deleted
// or its counter changed since the form read it -> changed elsewhere;
// validated -> refused; a lot of it (lotm order 4) -> refused; a row of the
// cash register for its supplier, customs or expenses part (inc order 3,
// NRFAC + TIPFACT) -> refused; then the delete inside the operations-log
// bracket; unlock.
// The lot's append: lock the receipt's record; read it again (deleted or
// changed -> changed elsewhere); append the lot, write its fields, check
// that no other live lot has its key (else the appended record is deleted
// again); inside the operations-log bracket; unlock.
//
// The lot's edit: lock the receipt's record (unless the lot is edited from a
// stock browse) and the lot's; the receipt and the lot as the form read
// them (else changed elsewhere); write the fields and the lot's counter
// inside the operations-log bracket; unlock.
// The lot's delete: the receipt's record lock, the receipt unchanged and
// open; the lot's lock, unchanged; no exit line (facr order 2, item +
// warehouse + receipt, of any invoice, cancelled ones too) refers to it;
// deleted inside the bracket.
// Delete all: the exit lines' file lock (when catalogued), the receipt's
// record lock, the lots' file lock; the receipt unchanged and open; every
// lot checked against the exit lines first; then all of them deleted inside
// one journalled transaction and one operations-log bracket, so a kill
// leaves the receipt with all its lots or none.
//
// Guarantees:
//  1. No lot is ever left without its receipt: the lot's append and the
//     receipt's delete hold the same record lock, and each checks the other
//     under it.
//  2. A refusal writes nothing and leaves the locks as they were.
//
// Contents: receiptDeleteRefusal, deleteReceipt, appendLot, editLot, deleteLot, deleteAllLots.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::stock {

// Why the receipt on the current tran record may not be deleted, asked
// before the delete's question: "Receptie validata ! STERGERE INTERZISA !",
// "Documentul are rinduri. STERGERE ABANDONATA !" or "Receptie existenta in
// Incasari. STERGERE ABANDONATA !"; "" when it may.
std::string receiptDeleteRefusal(Runtime& rt);

// Deletes the receipt on the current tran record whose counter the form
// read as `formCounter`. "" when deleted; else the message shown (empty
// when a lock was refused: the lock routine told the user).
std::string deleteReceipt(Runtime& rt, double formCounter, bool* deleted);

// Appends a lot to the receipt on the current tran record (read with
// `formCounter`); fields by name. Same answers as deleteReceipt.
std::string appendLot(Runtime& rt, double formCounter,
                      const std::vector<std::pair<std::string, Value>>& fields, bool* added);

// The counter of the receipt as its form read it (nullopt: not checked, the
// lot is edited from a stock browse) and the lot's, on the current records
// of tran and lotm.
std::string editLot(Runtime& rt, std::optional<double> receiptCounter, double lotCounter,
                    const std::vector<std::pair<std::string, Value>>& fields, bool* saved);
std::string deleteLot(Runtime& rt, double receiptCounter, double lotCounter, bool* deleted);
// Every lot of the receipt on the current tran record; *count the lots deleted.
std::string deleteAllLots(Runtime& rt, double receiptCounter, int* count);

}  // namespace qv::stock
