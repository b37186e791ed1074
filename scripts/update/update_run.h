// X_UPDATE: the update of the current database from a signed package, and
// the start-up's settling of a conversion that a kill interrupted.
//
// Layer: scripts/update, over the script interpreter, the toolkit's windows
// and viewer, the core's catalogue, work areas and paths, the run's Env.
//
// The run, step by step (the numbers are those of the comments in
// update_run.cpp):
//   1 source  2 read-only refusal  3 database version  4 package, signature,
//   container  5 text  6 version checks  7-8 messages and confirmation
//   9 every table exclusive + snapshot  10 log  11 script  12 version or
//   error line  13 tables released, log closed  14 note  15 log shown.
//
// Guarantees:
//   1. Nothing of a package is read before its detached Ed25519 signature
//      verifies against the trusted-keys file (kept with the programs, or
//      the file the setting H_UPD_KEYS names); a package that fails it is
//      erased with its signature and nothing runs.
//   2. Before the script, every writable catalogued table but the
//      operations log is open exclusively in this run; one held elsewhere
//      refuses the update, naming every table held, before anything changes.
//   3. A script that sets ERR, ends other than normally or stops on a
//      run-time error leaves every file of the database as it was before the
//      script (the snapshot is put back) and the version unchanged; the log
//      and the note are kept.
//   4. A run killed between the snapshot and the version's record leaves the
//      snapshot's marker; settleInterruptedUpdate, called by every edition's
//      start-up before it opens anything, puts the snapshot back under the
//      applications table held exclusively.
#pragma once

#include <functional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv::scripts::update {

// Settings of the installation (environment).
inline constexpr const char* kServerSetting = "H_UPD_SERVER";  // the update server's address
inline constexpr const char* kLinkSetting = "H_UPD_LINK";      // the alternative source
inline constexpr const char* kKeysSetting = "H_UPD_KEYS";      // the trusted-keys file
inline constexpr const char* kDefaultServer = "https://update.tavixsoft.ro/update/";
inline constexpr const char* kKeysFileName = "QVUPDATE.PEM";  // beside the programs

// X_UPDATE: true when the dialog finished (whatever the outcome).
bool xUpdate(Runtime& rt);

// Draws the program's status line again once the database version changed
// (set by the program that has one; unset: nothing to draw).
std::function<void()>& statusLineHook(Runtime& rt);

// X_UUP over a local file: true and the update text when the package's
// signature (the ".SIG" beside it) verifies and its container reads.
bool readSignedPackage(Runtime& rt, const std::string& file, std::string* text);

// The trusted-keys file of the installation.
std::string trustedKeysFile(Runtime& rt);

// The snapshot's directory of the run's database (beside the journal).
std::string snapshotDir(Runtime& rt);

enum class Settled { Nothing, Restored, Busy, Failed };
// Start-up: a conversion interrupted by a kill is put back (guarantee 4).
// Busy: another workstation holds the applications table (an update is
// running there); Failed: the snapshot could not be put back.
Settled settleInterruptedUpdate(Runtime& rt);
inline constexpr const char* kUpdateBusy =
    "Baza de date este in curs de actualizare (update) la alta statie !";
inline constexpr const char* kRestoreFailed =
    "Copia bazei de date dinaintea update-ului intrerupt nu a putut fi restaurata !";

}  // namespace qv::scripts::update
