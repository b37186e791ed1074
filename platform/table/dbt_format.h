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
#pragma once

namespace qv::table::dbt {

constexpr int kBlockSize = 512;
constexpr int kNextFree = 0;
constexpr unsigned char kEnd = 0x1A;
constexpr unsigned kMaxMemo = 16u << 20;  // refuse longer texts as damage

}  // namespace qv::table::dbt
