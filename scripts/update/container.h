// The update package's container ("HUPD:" file): the update text cut into
// zlib-compressed chunks, and the package's name.
//
// Layer: scripts/update, pure (no files: callers hand in the bytes).
//
// Format (frozen: packages already published are read with it):
//
// | offset | width | content                                              |
// |--------|-------|------------------------------------------------------|
// | 0      | 5     | "HUPD:"                                              |
// | 5      | ...   | chunks until the end of the file                     |
//
// Chunk:
//
// | offset | width | content                                              |
// |--------|-------|------------------------------------------------------|
// | 0      | 3     | L as three decimal digits, each byte bit-complemented |
// | 3      | 8     | the chunk's uncompressed length, little-endian       |
// | 11     | L - 8 | a zlib stream                                        |
//
// The update text is the concatenation of the chunks' uncompressed data.
//
// Guarantees of readContainer (it trusts no length in the file):
//   1. A chunk that runs past the end of the file, a length byte that is not
//      a complemented digit, a chunk shorter than its 8-byte length, a
//      declared length above kMaxChunkText, a zlib stream that does not end
//      exactly at the chunk's end or inflates to another length than the one
//      declared, or a text above kMaxUpdateText: false, *text empty.
//   2. Memory grows with what really inflates, never with a declared length
//      beyond the caps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::scripts::update {

inline constexpr std::string_view kContainerMagic = "HUPD:";
inline constexpr std::size_t kMaxChunkText = 1024 * 1024;        // one chunk, inflated
inline constexpr std::size_t kMaxUpdateText = 64 * 1024 * 1024;  // the whole text
inline constexpr std::size_t kMaxChunkBytes = 999;               // three digits

// The message of a package that cannot be read.
inline constexpr std::string_view kContainerError =
    "Fisierul de update este eronat/ nu este disponibil!";

// Reads a container; true and the update text on success (guarantees 1-2).
bool readContainer(std::string_view bytes, std::string* text);

// Writes the container of a text: chunks as large as three digits allow.
std::string writeContainer(std::string_view text);

// The package's file name: the product's first five characters upper-cased,
// the program version's third and fifth characters, ".UPD".
std::string packageName(std::string_view product, std::string_view programVersion);
// The detached signature's name beside a package: ".UPD" becomes ".SIG".
std::string signatureName(std::string_view packageFile);

}  // namespace qv::scripts::update
