// Fetching a file for the update and for other callers (UP_DOWNL_UPACK), and
// unpacking a ZIP archive with the system's unzip program (X_UNPACK).
//
// Layer: scripts/update, over the run's Env (copies, the unzip program) and
// platform/net (http and https; certificate and host verified there).
//
// Guarantees:
//   1. A failed fetch leaves no target file: an HTTP error status, a refused
//      connection, a time-out, a cut or an empty transfer, a missing source
//      file all end with the error text and nothing at the target.
//   2. A download is bounded: 20 seconds to connect, kDownloadSeconds in all,
//      at most kDownloadBytes.
//   3. unzip is started from an argument vector (never a shell) with TZ=GMT+2
//      added to the environment; an exit status other than 0, or a program
//      not found on PATH, is a failure.
//   4. When unpacking, the downloaded archive is erased whatever the outcome.
#pragma once

#include <cstddef>
#include <string>

#include "platform/os/env.h"

namespace qv::scripts::update {

inline constexpr long kConnectMs = 20000;
inline constexpr long kDownloadSeconds = 600;
inline constexpr std::size_t kDownloadBytes = 64 * 1024 * 1024;

// Where a download lands before it is unpacked.
struct DownloadPlace {
  std::string tempDir;  // the temporary directory, with its trailing separator
  std::string station;  // H_STATID
};

// Whether a source is fetched over the network ("http://" or "https://").
bool networkSource(const std::string& source);

// UP_DOWNL_UPACK: fetches source; unpack: into the directory target (a ZIP
// package), else as the file target. False with *error on failure.
bool downloadOrUnpack(Env& env, const DownloadPlace& place, const std::string& source,
                      const std::string& target, bool unpack, std::string* error);

// X_UNPACK: unzips zip into dir; false with *error when unzip is missing or
// fails.
bool unpackZip(Env& env, const std::string& zip, const std::string& dir, std::string* error);

}  // namespace qv::scripts::update
