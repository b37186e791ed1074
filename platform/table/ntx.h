// NtxFile: one NTX index, a B-tree of {key, record number} in 1024-byte pages.
//
// Layer: platform/table, over platform/os. Keys are fixed-width byte strings
// compared with memcmp; entries with equal keys are kept in record-number
// order by our inserts (files from elsewhere may differ; look-ups cope).
//
// Sessions: every walk runs inside beginRead()/endRead() and every change
// inside beginWrite()/endWrite(). In shared use a read session holds the
// update lock shared and a write session holds it exclusive (both with a short
// bounded retry: holders keep it for one index change). Each session start
// re-reads the header and drops the cached pages when the change counter
// moved; endWrite() writes the changed pages, then the header with the
// counter bumped. In exclusive use (nobody else can open the file) no locks
// are taken and changed pages stay cached until flush().
//
// Crash safety: a change reaches the file as one unit. Before any page is
// overwritten, the pages' old images go to a journal region inside the file
// and the change counter turns odd; the header with an even counter is the
// last write. A writer killed in between leaves an odd counter behind:
// whoever next takes the update lock (any session, shared or exclusive use)
// puts the images back, so the tree is always the one before or after a
// change, never a mixture. A change made for a record carries an Intent
// (the record, its old and new key), written before the record itself:
// after the images are back, the record gets the key it has on disk
// (through the KeyOfRecord hook of the table), so a killed writer never
// leaves a record with no key, two keys or a key of other values.
//
// Invariants of a tree we write: every page but the root holds at least one
// key; all leaves are at one depth; a page's keys ascend; keys of the child of
// item i are <= key i <= keys of the child of item i+1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/os/env.h"
#include "platform/table/filemap.h"
#include "platform/table/write_guard.h"

namespace qv::table {

class NtxFile {
 public:
  struct Entry {
    std::string key;
    std::uint32_t recno = 0;
  };
  // Keys laid end to end, each exactly the index's key size, and the record
  // of each: what a build gathers (no string per key).
  struct KeyRun {
    std::string bytes;
    std::vector<std::uint32_t> recnos;
  };
  // A position in key order: the path of (page, slot) from the root. Valid
  // only inside the session that produced it.
  struct Cursor {
    struct Frame {
      std::uint32_t page;
      int slot;
    };
    std::vector<Frame> path;
    bool atEnd() const { return path.empty(); }
  };

  // The key a record has as it stands in the table now; *present false when
  // the record is not in the table (an append that never got counted).
  using KeyOfRecord = std::function<Status(std::uint32_t recno, std::string* key, bool* present)>;
  // The record a write session changes keys for (see "Crash safety").
  struct Intent {
    std::uint32_t recno = 0;
    bool hasWas = false, hasNow = false;
    std::string was, now;
  };

  static Status create(Env& env, const std::string& path, const std::string& expr, int keySize,
                       int keyDec, bool unique, bool exclusive, std::unique_ptr<NtxFile>* out);
  static Status open(Env& env, const std::string& path, bool write, bool exclusive,
                     std::unique_ptr<NtxFile>* out);

  // What an index is built from: its key expression and key shape.
  struct Shape {
    std::string expr;
    int keySize = 0, keyDec = 0;
    bool unique = false;
  };
  // The shape of an index file from its header page alone: its other pages
  // are not looked at (they may be damaged or missing), so a damaged index
  // can still be built again.
  static Status readShape(Env& env, const std::string& path, Shape* out);
  // Builds a complete index of these keys (sorted here; taken) in a file beside
  // `path` (path + "~"), forces it to the disk and renames it over `path`:
  // whoever opens `path`, whenever this process dies, finds the old whole
  // file or the new whole file, never a file cut short. The caller holds the
  // table exclusively, so no workstation has the old file open; a File
  // still open on it keeps the old pages and must be opened again.
  static Status build(Env& env, const std::string& path, const Shape& shape, KeyRun& keys);
  ~NtxFile();

  const std::string& expr() const { return expr_; }
  int keySize() const { return keySize_; }
  int keyDec() const { return keyDec_; }
  bool unique() const { return unique_; }
  const std::string& path() const { return file_->path(); }
  // Shared use on a local disk: the header and pages are read and written
  // through a mapping of the file (see filemap.h); new pages still grow the
  // file with a write, made before any page that points at them.
  void mapFile() { map_.attach(*file_, writable_); }

  Status beginRead();
  void endRead();
  // With an intent (shared use), the intent is on disk before this returns:
  // the caller may then write the record.
  Status beginWrite(const Intent* intent = nullptr);
  Status endWrite();
  // Ends a session whose change failed: nothing more is written; an intent
  // stays on disk for the next session to settle.
  void abortWrite();
  // Shared use, a change worked out before its record is written: the
  // session is begun without an intent, the keys are moved in the cache
  // (nothing written), then the intent goes on disk here, before the
  // record; endWrite() writes the pages as usual.
  Status writeIntent(const Intent& intent);
  // Ends a session whose cached changes are not wanted (the record was not
  // written): they are forgotten unwritten, and an intent on disk is closed
  // as a change of nothing. Shared use only.
  Status cancelWrite();

  void setKeyOfRecord(KeyOfRecord f) { keyOfRecord_ = std::move(f); }
  // Called before every write and cut of this file.
  void setBeforeWrite(BeforeWrite f) { before_ = std::move(f); }
  // The file was put back from outside (a transaction undone): every cached
  // page and change is forgotten unwritten, and the header, the size and the
  // journal region are read again.
  Status resync();
  // Killed writers' changes this handle settled (a crash was detected).
  int recoveries() const { return recoveries_; }
  // Moves whenever the tree may have changed under a cursor (our changes,
  // pages dropped for another workstation's): equal generations mean a
  // position found again must be the same position. Each handle opened in
  // the process starts from its own range, so a generation is never seen
  // again on another handle (one opened where a closed one lay), and is
  // never 0.
  std::uint64_t generation() const { return generation_; }

  Status first(Cursor* c);
  Status last(Cursor* c);
  // First entry whose key, cut to the length of `key`, is >= key (or > key
  // when `after`): the soft/exact seek and, with `after`, find-last.
  Status seek(std::string_view key, bool after, Cursor* c);
  // The entry {key, recno}; *exact false when it is not in the index, and
  // then c is where it would be.
  Status locate(std::string_view key, std::uint32_t recno, Cursor* c, bool* exact);
  Status next(Cursor* c);
  Status prev(Cursor* c);
  Status entry(const Cursor& c, Entry* e);

  Status insert(std::string_view key, std::uint32_t recno);
  Status remove(std::string_view key, std::uint32_t recno, bool* removed);
  // Empties the index (a fresh empty root): the start of a build.
  Status clear();
  // Empties the index and fills it with these entries (sorted here; taken).
  Status bulkLoad(std::vector<Entry>& entries);
  Status bulkLoad(KeyRun& keys);

  // The writes the change made so far will cost when it is written (its
  // header, its journal region, its changed pages already in the file), for
  // a guard to keep at once; a write left out is still seen when it happens.
  // Nothing when nothing changed, unless a change is about to begin.
  void plannedWrites(std::vector<PlannedWrite>* out, bool beginning = false);

  // Writes cached changes (exclusive use) and optionally fsyncs: only a file
  // this index wrote since its last sync (or its open) needs one.
  Status flush(bool sync);
  // Starts the disk writes a flush(true) would wait for (see File::startSync).
  void startSync() {
    if (unsynced_) file_->startSync();
  }
  // Walks the whole tree checking its invariants; calls f for each entry.
  // The pages it reads are not kept cached after it.
  Status check(const std::function<void(const Entry&)>& f);

 private:
  static constexpr std::size_t kBuildRunBytes = 1 << 20;  // a bulk load's write
  struct Item {
    std::uint32_t child = 0;
    std::uint32_t recno = 0;
    std::string key;
  };
  struct Page {
    std::vector<Item> items;
    std::uint32_t right = 0;  // the child of the slot after the last key
    bool dirty = false;
    std::uint32_t child(int slot) const {
      return slot < static_cast<int>(items.size()) ? items[slot].child : right;
    }
    void setChild(int slot, std::uint32_t c) {
      if (slot < static_cast<int>(items.size()))
        items[slot].child = c;
      else
        right = c;
    }
  };

  NtxFile() = default;
  Status readHeader();
  Status refreshSize();
  Status page(std::uint32_t off, Page** p);
  // A page read from the file (or its mapping) and parsed, not cached.
  Status loadPage(std::uint32_t off, Page* p);
  Status allocPage(std::uint32_t* off, Page** p);
  Status parsePage(std::uint32_t off, const unsigned char* b, Page* p);
  // The journal (ntx_journal.cpp).
  Status readJournalPlace();
  Status ensureRegion(std::uint32_t pages);
  Status openJournal(const Intent* intent);
  Status commit(bool* journalled);
  Status recover();
  Status restoreImages(const unsigned char* dir, bool write);
  Status repairRecord(const unsigned char* dir);
  Status writeCounter(std::uint16_t c);
  Status writeRootAndFree();
  Status endSession(bool write);
  // An odd counter not yet found to be another program's (without our
  // journal): a change whose writer was killed may wait to be settled.
  bool unsettled() const { return (counter_ & 1) && !(foreignOddSeen_ && foreignOdd_ == counter_); }
  Status freePage(std::uint32_t off);
  void mark(std::uint32_t off);  // the page must be written
  void dropCache();
  void forgetChanges();  // drops the cache; root and free list as on disk
  Status writePages();
  void encodePage(const Page& p, unsigned char* out) const;
  template <class Pred>  // bool(const Item&), false then true along a page
  Status lowerBound(const Pred& pred, Cursor* c, bool normalize);
  Status descendLeft(std::uint32_t off, Cursor* c);
  Status descendRight(std::uint32_t off, Cursor* c);
  Status normalizeUp(Cursor* c);
  Status insertAt(Cursor& path, Item item);
  Status fixEmpty(Cursor& path);
  int cmpPrefix(const std::string& k, std::string_view sought) const;
  Status lockIndex(LockKind kind);
  Status readPage(std::uint32_t off, unsigned char* b);
  Status writeRun(std::uint64_t off, const unsigned char* b, std::size_t n);

  std::unique_ptr<File> file_;
  bool exclusive_ = false;
  bool writable_ = false;
  std::string expr_;
  int keySize_ = 0, keyDec_ = 0, itemSize_ = 0, maxItems_ = 0;
  bool unique_ = false;
  std::uint16_t counter_ = 0;
  std::uint32_t root_ = 0, freeHead_ = 0;
  std::uint32_t diskRoot_ = 0, diskFree_ = 0;  // as the header on disk says
  std::uint32_t jrnOff_ = 0, jrnPages_ = 0;    // the journal region
  bool jrnOpen_ = false;                       // our change's journal is on disk (counter odd)
  bool checked_ = false;                       // exclusive use: a killed writer's change looked for
  bool cleared_ = false;                  // the session emptied the file (a rebuild): no images
  std::vector<std::uint32_t> handedOut_;  // pages taken from the free list
  KeyOfRecord keyOfRecord_;
  BeforeWrite before_;
  int recoveries_ = 0;
  bool foreignOddSeen_ = false;
  std::uint16_t foreignOdd_ = 0;
  std::uint64_t generation_ = 0;
  std::uint64_t fileSize_ = 0;
  // The first page this change allocated past the end of the file: pages
  // from here on are not on disk yet, so the journal keeps no image of them.
  std::uint64_t freshFrom_ = UINT64_MAX;
  bool headerDirty_ = false;
  bool unsynced_ = true;  // bytes written since the last sync (or the open)
  int sessionDepth_ = 0;
  bool writing_ = false;
  std::unordered_map<std::uint32_t, Page> cache_;
  std::vector<std::uint32_t> dirtyOffs_;
  std::vector<unsigned char> dir_;  // the journal's first directory page
  FileMap map_;
};

// Checks an NTX header page in memory (used by open() and the fuzz target).
Status parseNtxHeader(const unsigned char* p, std::size_t n, std::uint64_t fileSize,
                      std::string* expr, int* keySize, int* keyDec, int* maxItems,
                      std::uint32_t* root);

}  // namespace qv::table
