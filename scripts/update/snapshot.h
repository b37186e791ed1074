// The database's copy taken before an update's conversion, and putting it
// back: the conversion happens whole or not at all.
//
// Layer: scripts/update, over the run's Env (platform/os/file_copy.h).
//
// On the disk, in the snapshot directory (beside the journal):
//   D1/, D2/, ...   the regular files of each kept directory, as they were
//   UPDSNAP.TXT     the marker: written (synced, renamed into place) only
//                   after every copy is on the disk; its lines:
//                     "QVUPDSNAP 1"
//                     "D " directory        (in order: D1, D2, ...)
//                     "F " file name        (a file of the directory above)
//                     "K " path             (a file never restored nor removed)
//
// States: none --take--> taken (marker) --drop--> none
//                               \--restore--> none
// A snapshot directory without its marker is a take that did not finish:
// nothing was changed yet, and restore only removes it.
//
// Guarantees:
//   1. take refuses, before copying anything, when a marker is there already
//      or the disk lacks room for the copies (kSpaceError).
//   2. restore puts every file of the marker back byte for byte and removes
//      the files created since in those directories (the "K" files and
//      subdirectories excepted); a kill at any point of it leaves the marker,
//      and running it again finishes the work (idempotent).
//   3. drop removes the marker first: after a kill there is either a whole
//      snapshot that restores, or none.
#pragma once

#include <string>
#include <vector>

#include "platform/os/env.h"

namespace qv::scripts::update {

inline constexpr const char* kSnapshotMarker = "UPDSNAP.TXT";
inline constexpr const char* kSpaceError =
    "Spatiu insuficient pe disc pentru copia bazei de date (update)!";

struct SnapshotPlan {
  std::string snapDir;            // with its trailing separator
  std::vector<std::string> dirs;  // the directories kept, each with its separator
  std::vector<std::string> keep;  // full paths left alone
};

// Whether a whole snapshot waits to be restored.
bool snapshotTaken(Env& env, const std::string& snapDir);
// Copies the plan's directories; *error gets the text of a refusal.
Status takeSnapshot(Env& env, const SnapshotPlan& plan, std::string* error);
// Puts a taken snapshot back (guarantee 2); *restored tells whether there
// was one. A snapshot directory without marker is removed.
Status restoreSnapshot(Env& env, const std::string& snapDir, bool* restored = nullptr);
// Forgets a snapshot after a conversion that succeeded.
Status dropSnapshot(Env& env, const std::string& snapDir);

}  // namespace qv::scripts::update
