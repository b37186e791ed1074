// The journalled transaction: a change to several tables happens whole or
// not at all, whatever crashes.
//
// Layer: core, over platform/table. One named transaction ("JURVELTO") runs
// at a time across all workstations: its lock table N.DBF is held open
// exclusively for the whole transaction. Before a record changes its
// before-image is appended to the journal N.JUR (journal_format.h); at the end
// the touched tables are synced and the journal is committed and erased. A
// journal left by a crash is rolled back at the next start.
//
// States: Idle --begin()--> Active --end() / rollback()--> Idle.
//
// Guarantees:
//  1. An entry reaches the disk before the change it guards (the caller
//     changes the record only after write() returned).
//  2. A journal of a finished transaction is never rolled back: end() syncs
//     the tables, then renames N.JUR to N.JOK atomically, then erases it.
//  3. A record number beyond seven digits is refused before anything is
//     written (fatal, level 1).
//  4. Memo texts are restored too: the image keeps the block number of a
//     copy of the memo made before the change.
//  5. Rollback is idempotent: it can be interrupted and run again.
//  6. While a journal exists and nobody holds its lock table, changesBlocked()
//     is true: no workstation may change data until recovery has run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/env.h"
#include "platform/table/table.h"

namespace qv {

inline constexpr const char* kTransactionName = "JURVELTO";

// What the next start shows about an unfinished journal.
struct TransactionInfo {
  std::string station = std::string(15, ' ');
  std::string applCode = " ";
  std::string date = "  /  /  ";  // "dd/mm/yy" as written
  std::string time = "  :  ";
};

// A table the rollback works on: either one the caller has open already
// (borrowed) or one opened for the rollback (owned, closed afterwards).
struct RollbackTable {
  table::Table* table = nullptr;
  std::unique_ptr<table::Table> owned;
};

struct JournalConfig {
  Env* env = nullptr;          // the POSIX Env when null
  std::string dir;             // journal directory (catalogue entry jrn), ends with "/"
  std::string station;         // H_STATID
  std::string applCode = " ";  // H_APPLCODE
  // Opens the table of an alias for the rollback with its indexes; the
  // rollback takes a file lock on it. exclusive: for the index rebuild.
  std::function<Status(const std::string& alias, bool exclusive, RollbackTable* out)> openTable;
  // Commits (and syncs) every open table of the run.
  std::function<Status()> commitAll;
  // The waiting rule for the lock table: called after each failed attempt
  // (1, 2, ...); true tries again. Default: retry for about ten seconds.
  std::function<bool(int attempt)> retryLockTable;
  // The "Atentie !" window: tables past the critical record number, and
  // after a rollback the tables whose indexes could not be rebuilt.
  using Warn = std::function<void(const std::vector<std::string>& lines)>;
  Warn warn;
  // The message line ("Asteptati !" during a rollback; "" clears it).
  std::function<void(const std::string& text)> message;
  // Title of a catalogued alias ("" when not catalogued).
  std::function<std::string(const std::string& alias)> title;
  // Test hook: called at named points of the write and end sequences.
  std::function<void(const char* point)> crashPoint;
};

class Journal {
 public:
  explicit Journal(JournalConfig cfg);
  ~Journal();

  // H_BEGTRANSACTION: true started; false a journal of that name exists
  // (roll it back first); nullopt the lock table was not had.
  std::optional<bool> begin(const std::string& name = kTransactionName);
  // H_WRITETRANSACTION: op 'E' or 'D' before the change, 'A' right after
  // the append. The table's current record is kept.
  void write(table::Table& t, const std::string& alias, std::uint32_t recno, char op);
  // Appends a record inside the transaction with no window for an orphan:
  // when the table is file-locked (or exclusive) the "A" entry for the next
  // record number is written before the append.
  Status appendRecord(table::Table& t, const std::string& alias);
  // H_ENDTRANSACTION.
  void end();
  // H_ROLLBACKTRANSACTION: true applied and erased (or no journal); false a
  // table could not be opened or locked (the journal stays); nullopt the
  // lock table was not had.
  std::optional<bool> rollback(const std::string& name = kTransactionName);
  // H_EXISTTRANSACTION: true an unfinished journal exists (info filled);
  // false none; nullopt the lock table is held (a transaction is running).
  std::optional<bool> exists(const std::string& name, TransactionInfo* info);

  bool active() const { return !name_.empty(); }
  // Tables whose indexes could not be rebuilt after the last rollback (also
  // shown in the warning window when the rollback ends).
  const std::vector<std::string>& staleIndexes() const { return staleIndexes_; }

  std::string journalPath(const std::string& name) const;
  std::string lockTablePath(const std::string& name) const;

 private:
  enum class Wait { Rule, Once };
  Status openLockTable(const std::string& name, Wait wait);
  void writeAt(std::uint64_t off, const std::string& bytes, bool sync);
  void point(const char* p) {
    if (cfg_.crashPoint) cfg_.crashPoint(p);
  }
  std::string image(table::Table& t);
  void eraseCommitted(const std::string& name);

  JournalConfig cfg_;
  Env* env_;
  std::unique_ptr<table::Table> lock_;
  std::string name_;
  std::uint64_t offset_ = 0;
  std::vector<std::string> warnList_;
  std::vector<std::string> staleIndexes_;
};

// True while an unrecovered journal exists in dir and nobody holds its lock
// table: a later rollback would overwrite any change made now.
bool changesBlocked(Env& env, const std::string& dir, const std::string& name = kTransactionName);
inline constexpr const char* kUnrecoveredJournalMessage =
    "Tranzactie neterminata in baza de date. Modificari interzise pana la refacere !";

}  // namespace qv
