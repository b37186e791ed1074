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
// Guarantees:
//  1. No lot is ever left without its receipt: the lot's append and the
//     receipt's delete hold the same record lock, and each checks the other
//     under it.
//  2. A refusal writes nothing and leaves the locks as they were.
//
// Contents: deleteReceipt, appendLot.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::stock {

// Deletes the receipt on the current tran record whose counter the form
// read as `formCounter`. "" when deleted; else the message shown (empty
// when a lock was refused: the lock routine told the user).
std::string deleteReceipt(Runtime& rt, double formCounter, bool* deleted);

// Appends a lot to the receipt on the current tran record (read with
// `formCounter`); fields by name. Same answers as deleteReceipt.
std::string appendLot(Runtime& rt, double formCounter,
                      const std::vector<std::pair<std::string, Value>>& fields, bool* added);

}  // namespace qv::stock
