// Table: one open DBF with its DBT memos and up to eight NTX orders, and the
// cursor over it (navigation, seeks, filter, fields, locks, append), and
// the key after the current record's in an order, read without moving.
//
// Layer: platform/table, over platform/os. Not shared between threads.
//
// Guarantees:
//  1. Opening takes the open sentinel (shared lock = shared open, exclusive
//     lock = exclusive open) without waiting; a conflict is StatusCode::Locked.
//  2. Writes need the record locked (or the file locked, or exclusive use);
//     a number that does not fit its field is refused, the record unchanged.
//  3. Changes sit in the record buffer and reach the files (DBF record, memo,
//     index keys) on flush: navigation, commit, unlock, append and close.
//  4. Another workstation's work is seen: in shared use lastRec() re-reads the
//     header, a record is re-read when navigated to or locked, index pages
//     are dropped when the index's change counter moved.
//  5. goTo() lands on any existing record, deleted or filtered; at end of file
//     recNo() is lastRec()+1 and every field reads blank.
//  6. Navigation never stops on a record the filter rejects or, while
//     its settings' hideDeleted is on, on a deleted one.
//  7. Filters and index keys are callbacks, and a callback may unwind (a
//     formula error that the run's error handler takes to a recovery point).
//     The unwind goes on to the caller and leaves the table whole: no index
//     session stays open, and a change is never half-written, as all keys of
//     a record are computed before any byte of it is written.
//  8. In shared use a workstation killed at any instant leaves, once the
//     next session of an index settles it (ntx.h), each counted record with
//     exactly one key per index, equal to the key of its values as written;
//     the record count never exceeds the records written. Exclusive use may
//     lose changes not yet written, never the whole tree.
//  9. An index that contradicts itself or the table (a record not under its
//     key, keys out of order, an entry met twice, a bad free-page list) is
//     reported Corrupt naming the index file: never walked in circles,
//     never left early, never a page handed out twice.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/env.h"
#include "platform/table/dbf.h"
#include "platform/table/dbt.h"
#include "platform/table/key.h"
#include "platform/table/ntx.h"
#include "platform/table/write_guard.h"

namespace qv::table {

// The writes the file layer refused (disk full, quota, I/O error) in the
// tables of a run: how many, and the last one. The journalled transaction
// looks here to know whether one of its steps failed.
struct WriteFaults {
  std::uint64_t count = 0;
  Status last;
};

// The engine's settings for one run. Whoever opens tables owns a set (the
// run's work areas: WorkAreas::settings()) and hands it to each table it
// opens (OpenMode::settings); the table reads it for as long as it is open.
// A table opened without one follows the defaults below.
struct TableSettings {
  bool hideDeleted = true;     // SET DELETED ON; a few copy steps switch it off
  bool upperCaseNames = true;  // file names are upper-cased when opened
  // Shared use maps files on local disks (filemap.h); off, every access is
  // a positional read or write as on a network share.
  bool mapLocalFiles = true;
  // Where the tables count the writes refused to them (none: not counted).
  WriteFaults* faults = nullptr;
  // Sees every byte before the tables write it (a transaction keeping
  // before-images); none: writes go straight on.
  WriteGuard* guard = nullptr;
};
// The defaults, for tables opened without settings (immutable).
const TableSettings& defaultTableSettings();

enum class SeekMode { Exact, Soft, Last };

struct OpenMode {
  bool exclusive = false;
  bool readOnly = false;
  // The opener's settings, read while the table is open; null: the defaults.
  const TableSettings* settings = nullptr;
};

class Table {
 public:
  static Status create(Env& env, const std::string& path, const Structure& fields);
  static Status open(Env& env, const std::string& path, OpenMode mode, KeyCompiler* keys,
                     std::unique_ptr<Table>* out);
  ~Table();
  Status close();

  const std::string& path() const { return dbf_->path(); }
  bool exclusive() const { return mode_.exclusive; }
  bool readOnly() const { return mode_.readOnly; }
  const TableSettings& settings() const { return *mode_.settings; }
  KeyCompiler& keyCompiler() { return *keys_; }

  // ---- structure --------------------------------------------------------
  const Structure& fields() const { return dbf_->fields(); }
  int fieldCount() const { return static_cast<int>(dbf_->fields().size()); }
  int fieldPos(std::string_view name) const;  // 1-based; 0 when absent
  // Where record `recno` lies in the record file, and its length in bytes.
  std::uint64_t recordOffset(std::uint32_t recno) const { return dbf_->recordOffset(recno); }
  int recordLength() const { return dbf_->recordLength(); }
  // A walk over the whole record file is done: the records it mapped in are
  // no longer kept resident by this process (they stay in the system's page
  // cache and are mapped in again when read), so one pass over a big table
  // does not hold all of it in memory to the end of the run.
  void forgetWalkedRecords() { dbf_->forgetMappedPages(); }

  // ---- orders -----------------------------------------------------------
  Status openIndex(const std::string& path);
  // Builds an index over every record and makes it the controlling order.
  // Every build writes the new index beside its file and renames it over
  // (NtxFile::build): a killed build leaves the old whole file.
  Status createIndex(const std::string& path, const std::string& expr, bool unique = false);
  // Builds every open order again. Exclusive use only.
  Status reindex();
  // Builds the index file at ntxPath again over this table, from the key in
  // its own header (its pages may be damaged); the index need not be open.
  // Exclusive use only.
  Status rebuildIndexFile(const std::string& ntxPath);
  // Indexes built from keys gathered while the records are written, for a
  // table filled from nothing in exclusive use (a rebuild's new file): no
  // second read of the file. gatherKeys() after each record is complete;
  // buildGathered() then writes each index file as createIndex() would and
  // opens it as the next order. Keys that arrived in order are not sorted.
  Status startGathering(const std::vector<std::string>& exprs);
  Status gatherKeys();
  Status buildGathered(const std::vector<std::string>& paths, bool unique = false);
  void closeIndexes();
  int orderCount() const { return static_cast<int>(orders_.size()); }
  int order() const { return order_; }
  Status setOrder(int n);             // 0 = record order
  std::string indexKey(int n) const;  // "" when there is no such order
  std::string indexPath(int n) const;
  NtxFile* index(int n);
  // The key that follows the current record's in order n, read from that
  // index alone with the filter switched off (deleted records are passed
  // over while hideDeleted is on). The cursor, the record and the filter
  // stay as they are, so a filter callback may ask. *found is false at the
  // end of the order and at end of file.
  Status keyAfter(int n, std::string* next, bool* found);
  // The controlling order's key of the current record, as the index holds
  // it; "" in record order and at end of file.
  Status orderKey(std::string* out);
  // A text typed as the beginning of order n's keys, as those keys hold it:
  // the text itself when the key starts with a plain character field, upper
  // case when it starts with UPPER() of one. False when the key starts
  // otherwise (a date, a number, a descending or converted term): typed text
  // then does not read as the order's keys.
  bool keyPrefix(int n, std::string_view typed, std::string* out) const;
  // The consistency pass a workstation runs after a crash was detected (or
  // whenever in doubt): every order's tree is whole and holds exactly one
  // key per record of the table, equal to the key of the record's values.
  // Corrupt, naming the first disagreement, when it does not. The cursor
  // comes back to where it was. Reads every record and every key once.
  Status verifyIndexes();
  // Killed writers' index changes this table's orders settled since it was
  // opened (see ntx.h): a crash was detected, verifyIndexes() may follow.
  int crashesSettled() const;

  // ---- navigation -------------------------------------------------------
  Status goTop();
  Status goBottom();
  Status goTo(std::uint32_t recno);
  Status skip(long n);
  // key: character (a prefix of the key), date, number or logical.
  Status seek(const Value& key, SeekMode mode);
  std::uint32_t recNo() const { return recno_; }
  std::uint32_t lastRec();  // re-reads the header in shared use
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool found() const { return found_; }
  void setFound(bool f) { found_ = f; }  // locate/continue report through it
  bool deleted() const { return !eof_ && buf_[0] == '*'; }

  // ---- filter -----------------------------------------------------------
  void setFilter(std::function<bool()> f, std::string text);
  void clearFilter();
  const std::string& filterText() const { return filterText_; }
  // The callback itself, so a caller that narrows the filter for a while can
  // put back exactly what was there (a filter set without text included).
  const std::function<bool()>& filter() const { return filter_; }
  // True when the current record passes the filter and the deleted rule.
  bool visible();

  // ---- fields -----------------------------------------------------------
  // A field of the current record (blank at end of file). get() gives an
  // empty memo when its text cannot be read; readField() says why.
  Value get(int pos);
  Status readField(int pos, Value* out);
  Status put(int pos, const Value& v);
  // The field's bytes as they are (not a memo; exactly its width): a
  // before-image put back byte for byte, blank numbers staying blank.
  Status putRaw(int pos, std::string_view bytes);
  // Every field's bytes at once, as laid out after the deletion flag
  // (exactly the record's width less one; not for a table with memos): the
  // putRaw of each field in one step, for a writer that lays out many rows.
  Status putFieldBytes(std::string_view bytes);
  Status deleteRecord();
  Status recall();

  // ---- locks and changes -----------------------------------------------
  Status lockRecord(std::uint32_t recno = 0);  // 0 = the current record
  Status lockFile();
  Status unlockRecord(std::uint32_t recno);
  Status unlockAll();
  bool isLocked(std::uint32_t recno) const;
  bool fileLocked() const { return fileLocked_; }
  std::vector<std::uint32_t> lockedRecords() const { return {locked_.begin(), locked_.end()}; }
  // Appends a blank record, locked, and makes it current.
  Status append();
  // The number the next append() will give, reserved before any byte is
  // written: in shared use its record lock is taken as append() takes it
  // (so no other workstation can add that record), and the append that
  // follows lands on it. A journal entry can so precede the record.
  Status reserveAppend(std::uint32_t* recno);
  Status flush();
  // Forgets a change of the current record not written yet (one whose
  // write failed, in a transaction being undone): the record reads as the
  // file holds it, an exclusive append not yet written is not there.
  void dropChange();
  // Writes what is pending; with sync, startSync() and finishSync() follow.
  Status commit(bool sync);
  // Starts the disk writes a commit(true) then waits for (File::startSync).
  void startSync();
  // Waits for them: each index's sync, then the table's and its memos'.
  // Several tables committed together are each written and started first.
  Status finishSync();
  Status pack();  // exclusive use only
  Status zap();   // exclusive use only

  // ---- files put back from outside (a transaction undone) --------------
  // Forgets every change not written yet (the record's, appended records
  // collected in exclusive use), writing nothing.
  void discardUnwritten();
  // The files were put back: the count, the mappings, the index headers and
  // pages are read again, nothing cached is written; the cursor goes to
  // `recno` (the end of file when it is no more).
  Status resync(std::uint32_t recno);
  // Exclusive use: the file ends right after the records the header
  // counts, with its end mark (bytes an append wrote past the count, its
  // writer killed before the count, are cut off).
  Status cutToCount();
  // Every order's change left half-written by a refused write (or a killed
  // writer) is settled now: the index holds the keys of the records as the
  // file has them. Fails when it cannot be settled yet (no room).
  Status settleIndexes();

  // True when nobody else has the table open: in shared use the open
  // sentinel is then held exclusively (nobody maps the files meanwhile) until
  // endSoleUse() gives it back to shared. Exclusive use: always true.
  bool trySoleUse();
  void endSoleUse();

  // Reads the raw bytes of the current record (flag byte first).
  const std::vector<char>& rawRecord() const { return buf_; }
  // The bytes of record `recno` as the file holds them now (flag byte
  // first; fields at their FieldDesc offsets, decodeField reads them), for
  // a walk reading a few fields of many records it found in an index: read
  // in place where the file is mapped, else into a buffer of the table's;
  // valid until the table's next call. The cursor stays where it is; a
  // change not yet written is written first. No filter is asked (a caller
  // that must ask goes to the record). Invalid past the last record.
  Status peekRecord(std::uint32_t recno, const char** out);

 private:
  struct Order {
    std::unique_ptr<NtxFile> ntx;
    std::unique_ptr<KeyExpr> expr;
    std::string path;
    // The record bytes (offset, width) the key is made of, learnt from
    // `expr` the first time they are asked for; none known: empty `reads`
    // with `readsKnown` false.
    bool readsLearnt = false;
    bool readsKnown = false;
    std::vector<std::pair<std::size_t, std::size_t>> reads;
  };
  Table() = default;
  Status loadRecord(std::uint32_t recno);
  void takeFromBlock(std::uint32_t recno);
  void setEof();
  Status keyOf(Order& o, std::string* out);
  Status recordFlag(std::uint32_t recno, char* flag);  // the deleted mark, cursor kept
  Status currentKey(std::string* out);
  Status stepIndex(bool forward, bool* moved);
  Status indexDamaged(NtxFile& x, const std::string& why);
  void land(NtxFile& x, const NtxFile::Cursor& c);
  // The key of record `recno` as it is in the file, for order i (the
  // index's repair of a killed writer's change).
  Status diskKey(std::size_t i, std::uint32_t recno, std::string* key, bool* present);
  void attachRepair(Order& o);
  BeforeWrite beforeWrite();
  // Tells the settings' guard, when there is one, the writes about to be
  // made, so it can keep their bytes at once.
  Status announce(const std::vector<PlannedWrite>& writes);
  Status stepNatural(bool forward, bool* moved);
  Status skipHidden(bool forward);
  Status writeCountIfNeeded();
  // A write the file layer refused is counted in the settings' faults.
  Status noted(Status s);
  Status writeChange();  // flush()
  Status appendBlank();  // append()
  Status claimNewRecord(std::uint32_t* recno);
  bool canWrite(Status* why);
  bool soleMemos() const;
  Status buildIndex(Order& o);
  Status collectKeys(KeyExpr& expr, int size, int dec, NtxFile::KeyRun* out);
  Status appendKey(KeyExpr& expr, int size, int dec, std::string* scratch, NtxFile::KeyRun* out);
  Status openOrderFile(Order& o);
  // The keys gathered for each expression, and their shape (known from the
  // first record, or from the blank record when there is none).
  struct Gathering {
    std::string expr;
    std::unique_ptr<KeyExpr> compiled;
    bool shaped = false;
    int size = 0, dec = 0;
    NtxFile::KeyRun keys;
    std::string scratch;
  };
  std::vector<Gathering> gathering_;
  struct KeyChange {
    std::string was, now;  // an order's key before and after the change
  };
  Status computeKeys(std::vector<KeyChange>* out);
  // The record change leaves order o's key as it was: none of the bytes the
  // key is made of changed (false when those bytes are not known).
  bool keyUnchanged(Order& o);
  // Writes a record change (`write`) and its keys: in shared use every
  // order whose key changes has its intent on disk before the record (ntx.h),
  // so a writer killed anywhere leaves the next session what it needs to
  // settle, and its keys are moved in memory first, so that a guard keeps
  // the record's and the pages' bytes at once. In shared use an index the
  // disk refused to take the change after the record went out has the change
  // taken back whole: `undo` puts the record (and an append's count and
  // bytes) back, and every index that took part gets the record's old key
  // again (none for an append).
  // *written: `write` succeeded and stands.
  Status writeWithKeys(const std::vector<KeyChange>& keys, const std::function<Status()>& write,
                       const std::function<Status()>& undo, bool* written);
  Status writeKeysAround(const std::vector<std::size_t>& changing,
                         const std::vector<KeyChange>& keys, const std::function<Status()>& write,
                         const std::function<Status()>& undo, bool* written);
  // Order i holds the key `was` for the current record again (none with
  // `present` false) in place of `now`: an index change taken back.
  Status restoreKey(std::size_t i, const KeyChange& kc, bool present);
  Status writeKeysAfter(const std::vector<std::size_t>& changing,
                        const std::vector<KeyChange>& keys, const std::function<Status()>& write,
                        bool* written);
  std::vector<PlannedWrite> recordWrites(const std::vector<std::size_t>& changing);

  Env* env_ = nullptr;
  OpenMode mode_;
  KeyCompiler* keys_ = nullptr;
  std::unique_ptr<DbfFile> dbf_;
  std::unique_ptr<DbtFile> dbt_;
  std::vector<Order> orders_;
  int order_ = 0;

  std::uint32_t recno_ = 1;
  std::uint32_t count_ = 0;
  bool countDirty_ = false;
  bool eof_ = true, bof_ = true, found_ = false;
  std::vector<char> buf_, orig_;
  bool dirty_ = false;
  // Bytes of the DBF or DBT written since this table last synced them (or
  // since it was opened): commit(true) syncs only then.
  bool unsynced_ = true;
  bool pendingAppend_ = false;  // appended, keys not yet in the indexes
  std::map<int, std::string> memos_;
  std::string curKey_;  // the controlling order's key of the current record
  bool curKeyValid_ = false;
  // Where the last index move left the cursor: found again by its key while
  // the tree did not change, the entry must be at the same place.
  struct Landing {
    int order = 0;
    std::uint64_t generation = 0;
    std::uint32_t recno = 0;
    std::vector<NtxFile::Cursor::Frame> path;
  } landed_;

  std::function<bool()> filter_;
  std::string filterText_;

  std::set<std::uint32_t> locked_;
  bool fileLocked_ = false;

  Status flushTail();
  // Exclusive use (nobody else reads or changes the file): read-ahead of
  // records, and appended records collected before one large write.
  static constexpr std::size_t kTailBytes = 256 * 1024;
  std::vector<char> tail_;
  std::uint32_t tailFirst_ = 0;
  std::vector<char> block_;
  std::uint32_t blockFirst_ = 0, blockCount_ = 0;
  std::vector<char> peeked_;  // peekRecord() where the file is not mapped
};

// "name" -> "NAME.DBF" style: adds the extension when missing and, with the
// setting on, upper-cases the file name (not the directory).
std::string tableFileName(const TableSettings& settings, const std::string& name,
                          const std::string& ext);

}  // namespace qv::table
