// The DBT memo file layout (dBase III), as one offset table.
//
// Layer: platform/table. Frozen.
//
//   block 0 (512 bytes)
//     0   u32   next free block number (the end of the file, in blocks)
//   block n >= 1: a text starts at the start of its block and runs through
//     as many blocks as it needs; it ends with 0x1A (we write 0x1A 0x1A).
//     Soft line breaks 0x8D 0x0A may occur inside and are kept as they are.
//   A rewritten text that still fits in the blocks of the old one stays
//   there; a longer one is written at the next free block.
//
// Our free list (other xBase programs leave these header bytes zero and
// never look at blocks no record points to):
//   block 0
//     496 4     "QVFL": the free list below is ours
//     500 u32   first free run, 0 = none
//   first block of a free run
//     0   8     "QVFREE01"
//     8   u32   blocks in the run
//     12  u32   next free run, 0 = end
//   A run is taken (first fit, from its end) only when its marks, its size
//   and its place below the next free block all hold; anything else drops
//   the list (its blocks are lost, never handed out twice).
#pragma once

namespace qv::table::dbt {

constexpr int kBlockSize = 512;
constexpr int kNextFree = 0;
constexpr int kListMark = 496;
constexpr int kListHead = 500;
constexpr const char* kListMagic = "QVFL";
constexpr const char* kRunMagic = "QVFREE01";
constexpr int kRunMagicLen = 8;
constexpr int kRunBlocks = 8;
constexpr int kRunNext = 12;
constexpr int kRunHeader = 16;
constexpr int kMaxRuns = 100000;  // a longer list is taken as looping
constexpr unsigned char kEnd = 0x1A;
constexpr unsigned kMaxMemo = 16u << 20;  // refuse longer texts as damage

}  // namespace qv::table::dbt
