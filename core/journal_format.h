// The journal file of the journalled transaction (N.JUR), as bytes on disk.
//
// Layer: core. Frozen: every edition and every workstation reads and writes
// this layout; all numbers are decimal text, right-aligned with blanks.
//
//   offset  width  content
//        0     15  workstation identifier, blank-padded
//       15      1  application code
//       16      8  start date "dd/mm/yy"
//       24      5  start time "hh:mm"
//       29    ...  entries, ended by an 18-byte block holding "#"
//
// At creation the file is written as N.JUN and renamed to N.JUR once its 47
// bytes are on disk, so a N.JUR always holds its header. The 47 bytes: the
// header, ":" and the seconds of the start ("ss"), and 15 "#"; those last 18
// bytes are the end block of the empty journal.
//
// Entry = 18-byte header + image:
//        0      6  image length L (0 for "A" and "D")
//        6      4  table alias, blank-padded
//       10      7  record number
//       17      1  "E" edited, "A" appended, "D" deleted, "P" bytes of a file
//                  put back whole (record number 0; journal_pages.cpp), "G"
//                  the lead of a group of entries written at once (record
//                  number 0, no alias; below)
//       18      L  image ("E" only): " " or "*" (deleted), then every field at
//                  its full width as stored in the table; a memo field holds
//                  the block number of a copy of the memo text made before
//                  the change (right-aligned; "0" for an empty memo), or 10
//                  blanks in journals that did not keep memos.
//
// Entry write order: 36 + L "#" (header, image and the following end block),
// the image, a sync, then the header and a sync. An entry counts only once
// its header is there; the end block always follows the last whole entry.
//
// Page images ("P" entries kept before a table's write, with the "A" entries
// of appends waiting for them) go out as one group in one write and one
// sync: a "G" entry, the entries whole and the end block. The "G" image (44
// bytes): the transaction's nonce (16 hex digits, drawn at its start), the
// length of the entries that follow (12 digits) and a check over the nonce,
// that length and those bytes (16 hex digits). A group counts only when it checks and bears the
// nonce of the transaction's first group: a group the kill cut short, or bytes left from an earlier
// journal in the file, end the journal there. A group is written only over bytes that are "#" on
// the disk already (the file is grown with
// "#" and synced ahead of it, 64 KiB or more at a time): a crash in its write
// leaves each of its bytes new or "#", so a group that checks is followed by
// its end block or by later entries, never by older bytes. The table's
// writes a group guards begin only after its sync, so a group that does not
// check guarded nothing yet.
//
// Commit: the touched tables are synced, the journal is renamed to N.JOK
// (the commit point: a N.JOK is never rolled back). The next transaction
// renames the N.JOK to N.JUN and writes its journal over it (one file
// reused, not one made and erased a transaction); a N.JOK or N.JUN found
// at the start is only a file to erase or write over.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::journal {

inline constexpr std::size_t kHeaderSize = 29;
inline constexpr std::size_t kCreateSize = 47;
inline constexpr std::size_t kEntryHeader = 18;
inline constexpr std::size_t kStationWidth = 15;
inline constexpr std::size_t kAliasWidth = 4;
inline constexpr std::size_t kLengthWidth = 6;
inline constexpr std::size_t kRecnoWidth = 7;
inline constexpr std::size_t kMemoSlot = 10;
inline constexpr std::size_t kGroupImage = 16 + 12 + 16;  // a "G" entry's image
inline constexpr std::uint32_t kWarnRecno = 1000000;      // H_JURCRRECNB
inline constexpr std::uint32_t kMaxRecno = 9999999;       // 7 digits
inline constexpr std::size_t kMaxImage = 999999;          // 6 digits

}  // namespace qv::journal
