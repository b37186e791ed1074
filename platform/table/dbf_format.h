// The DBF file layout (dBase III family), as one offset table.
//
// Layer: platform/table. Frozen: other xBase programs read these files.
//
//   header (32 bytes)
//     0   u8    version: 0x03 plain, 0x83 with a DBT memo file
//     1   u8[3] last update: year-1900, month, day
//     4   u32   record count
//     8   u16   header length (32 + 32 * fields + 1, or one more with a
//                zero padding byte, as some xBase programs write it)
//    10   u16   record length (1 + sum of field widths)
//    12   u8[20] reserved, zero
//   field descriptor (32 bytes each, from offset 32, ended by 0x0D)
//     0   char[11] name, upper case, NUL-padded
//    11   char  type: C N D L M (F read as N)
//    12   u8[4] reserved (zero when we write)
//    16   u8    width (low byte of the width for C)
//    17   u8    decimals; for C the high byte of the width (widths to 65535)
//    18   u8[14] reserved, zero
//   terminator 0x0D at 32 + 32 * fields
//   records at header length: deletion flag (' ' or '*', checked on every
//   read) then the fields as
//   text: C blank-padded; N right-aligned in width with the decimals; D
//   "yyyymmdd" (blanks = empty); L 'T' 'F' or '?'; M a block number right-
//   aligned in 10 characters (blanks = no memo)
//   0x1A after the last record
#pragma once

namespace qv::table::dbf {

constexpr int kHeaderSize = 32;
constexpr int kVersion = 0;
constexpr int kUpdateYear = 1;
constexpr int kRecordCount = 4;
constexpr int kHeaderLength = 8;
constexpr int kRecordLength = 10;

constexpr int kFieldSize = 32;
constexpr int kFieldName = 0;
constexpr int kFieldNameLen = 11;
constexpr int kFieldType = 11;
constexpr int kFieldWidth = 16;
constexpr int kFieldDecimals = 17;

constexpr unsigned char kTerminator = 0x0D;
constexpr unsigned char kEofMark = 0x1A;
constexpr unsigned char kPlain = 0x03;
constexpr unsigned char kWithMemo = 0x83;

constexpr int kMaxFields = 1024;
constexpr int kMemoWidth = 10;

}  // namespace qv::table::dbf
