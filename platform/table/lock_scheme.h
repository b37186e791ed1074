// The byte-range lock scheme shared by every workstation and every edition.
//
// Layer: platform/table. Frozen: all programs working on one directory must
// use the same offsets (docs/LOCKS.md). The ranges lie far beyond any data, so
// they never stop a plain read. All locks are OFD locks taken without waiting.
//
//   DBF file
//     kOpenSentinel          1 byte   shared lock = shared open,
//                                     exclusive lock = exclusive open
//     kExclusiveTurn         1 byte   the turn to try an exclusive open
//                                     (the journal's lock table): held by the
//                                     one waiter that tries next, exclusive
//     kHeaderLock            1 byte   header lock (reserved; appends claim
//                                     record count+1 by its record lock)
//     kRecordBase + n        1 byte   record n (1-based), exclusive
//     kRecordBase + 1 ..     kFileLockLen bytes   file lock: covers every
//                                     record byte, exclusive
//   DBT file
//     kHeaderLock            1 byte   memo allocation (next free block)
//   NTX file
//     kIndexLock             1 byte   update lock: exclusive while a writer
//                                     changes pages, shared while a reader
//                                     walks them
#pragma once

#include <cstdint>

namespace qv::table::locks {

constexpr std::uint64_t kRecordBase = 1000000000ull;
constexpr std::uint64_t kHeaderLock = kRecordBase;  // "record 0"
constexpr std::uint64_t kFileLockLen = 1000000000ull;
constexpr std::uint64_t kOpenSentinel = 2100000000ull;
constexpr std::uint64_t kExclusiveTurn = 2100000001ull;
constexpr std::uint64_t kIndexLock = kRecordBase;

inline std::uint64_t recordByte(std::uint32_t recno) {
  return kRecordBase + recno;
}

}  // namespace qv::table::locks
