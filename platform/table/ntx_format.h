// The NTX index file layout, as one offset table.
//
// Layer: platform/table. Frozen: other xBase programs read these files.
//
//   header page (1024 bytes, offset 0)
//     0   u16  signature 0x0006
//     2   u16  change counter, bumped by every change (readers drop cached
//              pages when it moves)
//     4   u32  root page offset
//     8   u32  head of the free-page list (0 = none)
//    12   u16  item size = key size + 8
//    14   u16  key size
//    16   u16  key decimals
//    18   u16  maximum keys per page (even)
//    20   u16  half of it
//    22   char[256] key expression, NUL-terminated
//   278   u8   unique flag
//   280   u8   descending flag (written 0)
//   282   char[256] condition (written empty)
//  1012   u32  our journal's mark (kJournalMark) when the next two hold
//  1016   u32  offset of the journal region (0 = none)
//  1020   u32  pages in the journal region
//              (1012..1023 lie past every field other xBase programs use;
//              1016..1023 are written in one aligned 8-byte write)
//   other pages (1024 bytes each, at multiples of 1024)
//     0   u16  key count n
//     2   u16[max+1] byte offsets of the item slots inside the page
//     then the items, each {u32 child page offset (0 = none), u32 record
//     number, key bytes}; slot n holds only the right-most child. The
//     child of item i holds the keys smaller than key i.
//   a free page: count 0, its first slot's child = the next free page.
//
//   the journal region (pages no tree page points at): directory pages,
//   then one image per journalled page. Directory page 0:
//     0   u32  kJournalMark
//     4   u16  stamp: the odd change counter of the change it belongs to
//     6   u16  key size
//     8   u32  root page offset before the change
//    12   u32  free-list head before the change
//    16   u32  record whose keys change (0 = none)
//    20   u8   1 when the old key below is set
//    21   u8   1 when the new key below is set
//    24   u32  number of journalled pages n (written last, alone)
//    28   u32  number of directory pages d
//    32   char[256] the record's old key; 288 char[256] its new key
//   544   the journalled pages, 8 bytes each (60 here, then 128 in each
//         further directory page): u32 page offset, bit 0 set for a page
//         that was free (then u32 its next free page), clear for any other
//         (then u32 i: its old image is the page at region + (d + i) * 1024)
//   A change in progress has an odd counter whose stamp is in the
//   directory: whoever takes the update lock and finds it (its writer died)
//   puts the n pages back with the old root and free head, then gives the
//   record its key as the record stands (see ntx.h).
//
// Keys are the key expression's value as fixed-width text compared byte by
// byte: character as stored, dates "yyyymmdd", logicals "T"/"F", numbers as
// zero-filled text (negatives with digit d stored as the byte 0x2C - d, so
// byte order is numeric order).
#pragma once

#include <cstdint>

namespace qv::table::ntx {

constexpr int kPageSize = 1024;
constexpr unsigned kSignature = 0x0006;
constexpr int kSig = 0;
constexpr int kCounter = 2;
constexpr int kRoot = 4;
constexpr int kFreeHead = 8;
constexpr int kItemSize = 12;
constexpr int kKeySize = 14;
constexpr int kKeyDec = 16;
constexpr int kMaxItems = 18;
constexpr int kHalf = 20;
constexpr int kExpr = 22;
constexpr int kExprLen = 256;
constexpr int kUnique = 278;
constexpr int kDescend = 280;
constexpr int kCondition = 282;

constexpr int kPageCount = 0;
constexpr int kPageSlots = 2;
constexpr int kItemChild = 0;
constexpr int kItemRecno = 4;
constexpr int kItemKey = 8;

constexpr int kMaxKeySize = 256;

constexpr int kJournalMarkAt = 1012;
constexpr int kJournalPlace = 1016;                 // u32 offset, u32 pages
constexpr std::uint32_t kJournalMark = 0x314A5651;  // "QVJ1"
constexpr int kJrnMark = 0;
constexpr int kJrnStamp = 4;
constexpr int kJrnKeySize = 6;
constexpr int kJrnRoot = 8;
constexpr int kJrnFree = 12;
constexpr int kJrnRecno = 16;
constexpr int kJrnHasOld = 20;
constexpr int kJrnHasNew = 21;
constexpr int kJrnImages = 24;
constexpr int kJrnDirPages = 28;
constexpr int kJrnOldKey = 32;
constexpr int kJrnNewKey = 288;
constexpr int kJrnEntries = 544;
constexpr int kJrnEntrySize = 8;
constexpr int kJrnEntriesFirst = (kPageSize - kJrnEntries) / kJrnEntrySize;  // 60
constexpr int kJrnEntriesMore = kPageSize / kJrnEntrySize;                   // 128

// Keys per page for an item size: the page holds a u16 count and, per slot, a
// u16 offset plus the item, with one slot more than keys; kept even.
constexpr int maxItemsFor(int itemSize) {
  int m = (kPageSize - 2) / (itemSize + 2) - 1;
  return m % 2 ? m - 1 : m;
}

}  // namespace qv::table::ntx
