// A file copied durably: the copy is on the disk (synced) when the call
// answers, or it is not there at all.
//
// Layer: platform/os, over Env. Guarantees:
//   1. The bytes go to a temporary file beside the target ("~cp" added),
//      which is synced and then renamed over the target: a kill at any point
//      leaves the target either as it was or as the whole copy (and at most
//      the temporary behind, which the next copy to that name replaces).
//   2. The copy keeps the source's permission bits.
//   3. Any failure (a missing source, a full disk, a refused write) answers
//      its status and leaves no temporary file.
//   4. Memory stays bounded: the file moves in pieces of kCopyPiece bytes.
#pragma once

#include <cstddef>
#include <string>

#include "platform/os/env.h"

namespace qv {

inline constexpr std::size_t kCopyPiece = 1 << 20;

Status copyFileDurably(Env& env, const std::string& from, const std::string& to);

}  // namespace qv
