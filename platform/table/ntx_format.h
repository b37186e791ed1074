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
//   other pages (1024 bytes each, at multiples of 1024)
//     0   u16  key count n
//     2   u16[max+1] byte offsets of the item slots inside the page
//     then the items, each {u32 child page offset (0 = none), u32 record
//     number, key bytes}; slot n holds only the right-most child. The
//     child of item i holds the keys smaller than key i.
//   a free page: count 0, its first slot's child = the next free page.
//
// Keys are the key expression's value as fixed-width text compared byte by
// byte: character as stored, dates "yyyymmdd", logicals "T"/"F", numbers as
// zero-filled text (negatives with digit d stored as the byte 0x2C - d, so
// byte order is numeric order).
#pragma once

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

// Keys per page for an item size: the page holds a u16 count and, per slot, a
// u16 offset plus the item, with one slot more than keys; kept even.
constexpr int maxItemsFor(int itemSize) {
  int m = (kPageSize - 2) / (itemSize + 2) - 1;
  return m % 2 ? m - 1 : m;
}

}  // namespace qv::table::ntx
