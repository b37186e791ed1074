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
//     the tables, then renames N.JUR to N.JOK atomically; the N.JOK stays
//     as the file the next begin() writes its journal in (renamed to
//     N.JUN first), or is erased by exists() and rollback().
//  3. A record number beyond seven digits is refused before anything is
//     written (fatal, level 1).
//  4. Memo texts are restored too: the image keeps the block number of a
//     copy of the memo made before the change. Once the transaction is over
//     (its journal erased) the blocks nobody points to any more go back to
//     the memo file's free list: after a commit the copies and the old
//     blocks a longer text moved away from, after a rollback the copies and
//     the blocks of the changed texts. A kill before that only loses them;
//     a block still referenced is never given back.
//  5. A record is put back byte for byte as its image holds it (a blank
//     number stays blank). Rollback is idempotent: it can be interrupted at any point and run
//     again. It opens the tables it restores exclusively and without their
//     indexes (a damaged index cannot stop it), restores them, builds each of
//     their index files again beside the old one and renames it over (never
//     cut first), and only then erases the journal.
//  6. While a journal exists and nobody holds its lock table, changesBlocked()
//     is true: no workstation may change data until recovery has run.
//  7. An append inside the transaction is journalled before the record
//     exists (appendRecord(), and every work-area append while the run's
//     transaction is active): a kill never leaves a live record the rollback
//     does not know.
//  8. Workstations waiting for the lock table are served in turn: the one
//     holding the turn byte (docs/LOCKS.md) is the only one that tries, so a
//     busy workstation cannot starve a quiet one. After lockWaitSeconds the
//     retry-or-abandon box decides; nobody is refused without it. While it
//     waits the wait box names the workstation holding the transaction, Esc
//     gives up, and a wait given up or abandoned is said.
//  9. A transaction in which a write failed (disk full, quota, I/O error:
//     counted in the run's table::WriteFaults, or the final commit of the
//     tables) is never committed: end() rolls it back and says why. A rollback that cannot write
//     either leaves the journal whole for the next recovery; an index it could not build for lack
//     of room keeps the journal too (only a damaged one is left to be reindexed).
// 10. A table file-locked or exclusive at its first journalled change is put
//     back byte for byte: before its first byte is written, each 512-byte
//     chunk of its DBF, DBT and NTX files gets a "P" entry with its bytes as
//     they were and the file's size (journal_pages.cpp); the rollback writes
//     them back and cuts what grew, its records and index keys with them. The
//     cut waits for sole use: while another workstation has the table open
//     (and may read the grown bytes through its mapping) the bytes stay
//     beyond the restored count, free-block pointer and index root,
//     unreachable (docs/LOCKS.md). Other tables are undone record by record
//     as before (an appended one is deleted), and so is a table the run has
//     open when it recovers another run's journal: its indexes may have been
//     settled since the kill by writes no image holds. A recovery that opens
//     the table itself checks each index it put back and builds again one
//     that does not agree with its table.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/env.h"
#include "platform/table/table.h"

namespace qv {

inline constexpr const char* kTransactionName = "JURVELTO";

// The application's own transaction, "JUR_" + its code (the record windows
// of definable files save under it): recovered at start-up like JURVELTO,
// its lock table beside JURVELTO's.
std::string applicationTransaction(const std::string& applCode);

// What the next start shows about an unfinished journal.
struct TransactionInfo {
  std::string station = std::string(15, ' ');
  std::string applCode = " ";
  std::string date = "  /  /  ";  // "dd/mm/yy" as written
  std::string time = "  :  ";
};

// A table the rollback works on: either one the caller has open already
// (borrowed, with its indexes kept up to date as it changes) or one opened
// for the rollback (owned: exclusively, without indexes; its index files are
// built again after the restore, then it is closed).
struct RollbackTable {
  table::Table* table = nullptr;
  std::unique_ptr<table::Table> owned;
  std::vector<std::string> indexFiles;  // owned: the catalogue's index files
};

struct JournalConfig {
  Env* env = nullptr;          // the POSIX Env when null
  std::string dir;             // journal directory (catalogue entry jrn), ends with "/"
  std::string station;         // H_STATID
  std::string applCode = " ";  // H_APPLCODE
  // The table of an alias for the rollback: borrowed from the run, or
  // opened exclusively without indexes (see RollbackTable). The rollback
  // takes a file lock on it.
  std::function<Status(const std::string& alias, RollbackTable* out)> openTable;
  // Commits (and syncs) every open table of the run.
  std::function<Status()> commitAll;
  // The waiting rule for the lock table while another workstation is inside
  // the transaction: attempts a few milliseconds apart (pause), in turn with
  // the other waiters, with "Incerc sa deschid EXCLUSIV fisierul ..." on the
  // message line, for lockWaitSeconds; then askRetry, the retry-or-abandon
  // box (true = " Reluare ": another period). Without askRetry the wait
  // ends there, as it does at once with lockWaitSeconds 0.
  double lockWaitSeconds = 10;
  std::function<bool(const std::string& text)> askRetry;
  // A pause between attempts (default: the thread sleeps); true when the
  // user gave up waiting (Esc).
  std::function<bool(int milliseconds)> pause;
  // The wait box, shown while another workstation holds the transaction:
  // its lines say which (the station in the transaction's journal) and that
  // Esc gives up; called with no lines when the wait ends. A wait given up
  // or abandoned is said in the "Atentie !" window (warn) before begin()
  // answers nullopt.
  std::function<void(const std::vector<std::string>& lines)> waitBox;
  // A wait for the lock table given up or abandoned, with its reason
  // ("Tranzactia JURVELTO este in lucru pe statia 27"): a run with no screen
  // writes it to its error output and to the operations log.
  std::function<void(const std::string& reason)> waitRefused;
  // The "Atentie !" window: tables past the critical record number, and
  // after a rollback the tables whose indexes could not be rebuilt.
  using Warn = std::function<void(const std::vector<std::string>& lines)>;
  Warn warn;
  // The message line ("Asteptati !" during a rollback; "" clears it).
  std::function<void(const std::string& text)> message;
  // Title of a catalogued alias ("" when not catalogued).
  std::function<std::string(const std::string& alias)> title;
  // The writes refused to the run's tables: a transaction during which the
  // count moves cannot be committed (none: only the final commit counts).
  const table::WriteFaults* faults = nullptr;
  // The run's table settings: the journal sets itself as their write guard
  // while a transaction runs (none: every table is undone record by record).
  table::TableSettings* settings = nullptr;
  // Test hook: called at named points of the write and end sequences.
  std::function<void(const char* point)> crashPoint;
};

class Journal : private table::WriteGuard {
 public:
  explicit Journal(JournalConfig cfg);
  ~Journal();

  // H_BEGTRANSACTION: true started; false a journal of that name exists
  // (roll it back first); nullopt the lock table was not had.
  std::optional<bool> begin(const std::string& name = kTransactionName);
  // H_WRITETRANSACTION: op 'E' or 'D' before the change, 'A' right after
  // the append. The table's current record is kept.
  void write(table::Table& t, const std::string& alias, std::uint32_t recno, char op);
  // H_WRITETRANSACTION "E" for many records of one table at once: every
  // image is written and synced, then every header and a sync (two syncs for
  // the batch instead of two per record). Killed before the headers are all
  // on the disk, the rollback restores the entries whose headers are there,
  // which still equal their records: nothing had changed yet. On a table
  // put back whole (guarantee 10) the chunks of those records are kept with
  // the batch too, so their writes add nothing to the journal. The table's
  // current record is kept.
  void writeBatch(table::Table& t, const std::string& alias,
                  const std::vector<std::uint32_t>& recnos);
  // Appends a record inside the transaction with no window for an orphan:
  // the next record number is reserved (table::Table::reserveAppend), its
  // "A" entry written, then the record appended. A later write(..., 'A') of
  // that record is already done and adds nothing.
  Status appendRecord(table::Table& t, const std::string& alias);
  // Ends the transaction: true committed. When a step of it or the commit
  // failed it is rolled back (or its journal left for the recovery) and the
  // reason said: with failureEndsRun the run then ends with it (level 1), so
  // no caller can take the undone work for done; without it (H_ENDTRANSACTION,
  // whose script sees the answer) the "Atentie !" window says it and end()
  // answers false.
  bool end(bool failureEndsRun = true);
  // H_ROLLBACKTRANSACTION: true applied and erased (or no journal); false a
  // table could not be opened or locked (the journal stays); nullopt the
  // lock table was not had.
  std::optional<bool> rollback(const std::string& name = kTransactionName);
  // H_EXISTTRANSACTION: true an unfinished journal exists (info filled);
  // false none; nullopt the lock table is held (a transaction is running).
  std::optional<bool> exists(const std::string& name, TransactionInfo* info);

  // A journal that cannot be rolled back, given up by the user: renamed to
  // N_aaaallzz_hhmmss.JUR beside it (*aside: its new path), so it no longer
  // blocks changes and stays for a look. Under the lock table.
  Status setAside(const std::string& name, std::string* aside);

  bool active() const { return !name_.empty(); }
  // Tables whose indexes could not be rebuilt after the last rollback (also
  // shown in the warning window when the rollback ends).
  const std::vector<std::string>& staleIndexes() const { return staleIndexes_; }

  std::string journalPath(const std::string& name) const;
  std::string lockTablePath(const std::string& name) const;

 private:
  enum class Wait { Rule, Once };
  Status openLockTable(const std::string& name, Wait wait);
  Status waitInTurn(const std::string& name, const std::string& path);
  std::string holderStation(const std::string& name) const;
  void writeAt(std::uint64_t off, std::string_view bytes, bool sync);
  // `pieces` one after the other from `off`, empty ones skipped (the last
  // never is), and one sync after the last when `sync`; returns the offset
  // past them.
  std::uint64_t writePieces(std::uint64_t off, std::initializer_list<std::string_view> pieces,
                            bool sync);
  void point(const char* p) {
    if (cfg_.crashPoint) cfg_.crashPoint(p);
  }
  std::string image(table::Table& t);
  void appendImage(table::Table& t, std::string& out);
  // A record number beyond seven digits is fatal; one past the critical
  // number puts the alias on the warning list.
  void noteRecno(const std::string& alias, std::uint32_t recno);
  void writeEntry(const std::string& alias, std::uint32_t recno, char op, const std::string& img);
  void forget();
  // Whether this journal set itself as the run's write guard (and so may
  // still find itself there): the settings are read only then, never once
  // the run that owns them is being taken down.
  bool guarding_ = false;
  // Byte-for-byte undo (journal_pages.cpp).
  struct PagedFile {
    std::uint64_t size = 0;        // as it was at the first write
    std::set<std::uint64_t> kept;  // chunks whose before-image is in the journal
  };
  struct PagedTable {
    std::string alias;
    std::map<std::string, PagedFile> files;  // by path
  };
  struct Page {  // a "P" entry as read back
    std::string file;
    std::uint64_t size = 0, off = 0, at = 0;  // at: the bytes' place in the journal
    std::size_t len = 0;
  };
  // Decides at a table's first journalled change how it is undone.
  void adopt(table::Table& t, const std::string& alias, bool beforeChange);
  Status beforeWrite(table::Table& t, File& f, std::uint64_t off, std::uint64_t n) override;
  Status beforeWrites(table::Table& t, const std::vector<table::PlannedWrite>& writes) override;
  // The chunks of one write not kept yet, gathered into pending_.
  Status gatherWrite(PagedTable& pt, File& f, std::uint64_t off, std::uint64_t n);
  void keepChunks(PagedTable& pt, const std::string& path, File* f, std::uint64_t from,
                  std::uint64_t to);
  // Entries gathered and not yet written (a table's mark waits here for the
  // table's first entry, so both cost one pair of syncs; an append's "A"
  // entry on a table put back whole waits for the page images its append
  // keeps): written before the next entry, or as a group before the next
  // write of a table put back whole.
  struct Pending {
    std::string entries;  // as they will stand
    bool empty() const { return entries.empty(); }
  };
  Pending pending_;
  // Writes pending_ and then `entries`: first their "#" form (every header
  // blanked, in the same buffer) and a sync, then the headers and a sync; a
  // lone image-less entry costs one sync.
  void writeEntries(std::string entries, const char* imagesPoint, const char* headersPoint);
  // What pending_ holds (page images, and the "A" entries of appends
  // waiting with them) in one write and one sync, behind a "G" entry that
  // checks them (journal_format.h).
  void writeGroup(const char* point);
  // Whether the group whose "G" entry is at `off` reached the disk whole;
  // `nonce` is the transaction's (0 until its first group gives it).
  static bool groupChecks(File& jf, std::uint64_t off, std::size_t len, std::uint64_t* nonce);
  // The same for several ranges [first, second) in one batch.
  using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  void keepChunks(PagedTable& pt, const std::string& path, File* f, const Ranges& ranges);
  // A table put back whole: the chunks of the records a batch is about to
  // change, gathered ahead (written with the batch's entries: two syncs in
  // all, not two a chunk).
  void keepRecords(table::Table& t, const std::vector<std::uint32_t>& recnos);
  static bool readPage(File& jf, std::uint64_t off, std::size_t len, Page* out);
  // The rollback's steps (rollback() runs them in this order).
  struct Entry;     // an entry's header as read back
  struct Rollback;  // one rollback's entries and tables
  void readEntries(Rollback& rb);
  void undoRecords(Rollback& rb);
  Status restoreImage(Rollback& rb, const std::string& img, table::Table& t);
  void putTablesBack(Rollback& rb);
  // The warning window naming tables: two heading lines, "-alias -title"
  // a table, the advice.
  void warnTables(const char* heading, const char* heading2,
                  const std::vector<std::string>& aliases, const char* advice) const;
  // Puts the files of one table back; false when a write failed.
  bool restorePages(File& jf, const std::vector<Page>& pages, RollbackTable& rt);
  // After a recovery put a table opened for it back: another workstation
  // may have settled an index change the kill left half-done (writes no
  // image holds), so an index that does not agree with its table is built
  // again.
  void settledIndexes(const std::string& alias, RollbackTable& rt);
  // Blocks given back once the transaction is over.
  struct MemoBlock {
    std::string dbt;
    std::uint32_t block = 0;
    auto operator<=>(const MemoBlock&) const = default;
  };
  // A journalled record's memo pointer as it was ("E" entries).
  struct MemoSlot {
    std::string dbf;
    std::uint32_t recno = 0;
    int offset = 0;
    std::uint32_t was = 0;
  };
  void displacedBlocks(std::set<MemoBlock>* out) const;
  void releaseBlocks(const std::set<MemoBlock>& blocks);
  void eraseCommitted(const std::string& name);
  void reuseCommitted(const std::string& name, const std::string& fresh);
  bool abandon(const Status& why, bool endsRun);

  JournalConfig cfg_;
  Env* env_;
  std::unique_ptr<table::Table> lock_;
  std::string name_;
  std::unique_ptr<File> file_;  // the journal, open while its transaction writes
  std::uint64_t offset_ = 0;
  std::uint64_t nonce_ = 0;  // the transaction's, in each of its "G" entries
  // The journal holds "#" on the disk from offset_ up to here: a group is
  // written only over such bytes (the file grown with "#" and synced first).
  std::uint64_t filled_ = 0;
  std::vector<std::string> warnList_;
  // Appends journalled before they happened: (table, record).
  std::set<std::pair<const table::Table*, std::uint32_t>> preJournalled_;
  std::set<MemoBlock> copies_;       // memo copies written for the images
  std::vector<MemoSlot> memoSlots_;  // memo pointers of the journalled records
  std::vector<std::string> staleIndexes_;
  std::uint64_t faultsAtBegin_ = 0;
  bool dropPending_ = false;  // the rollback forgets changes not yet written
  std::map<table::Table*, PagedTable> paged_;
  std::set<const table::Table*> logical_;
};

// True while an unrecovered journal exists in dir and nobody holds its lock
// table: a later rollback would overwrite any change made now.
bool changesBlocked(Env& env, const std::string& dir, const std::string& name = kTransactionName);
// The same for JURVELTO or the application's own transaction.
bool changesBlockedFor(Env& env, const std::string& dir, const std::string& applCode);
inline constexpr const char* kUnrecoveredJournalMessage =
    "Tranzactie neterminata in baza de date. Modificari interzise pana la refacere !";

}  // namespace qv
