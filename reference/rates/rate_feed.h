// The national bank's rate feed of a run: the download of a rate file, the
// load of a year into the run's rate cache, and the parameters it reads.
//
// Layer: reference (subsystem 5), over platform/net (the download), core
// (parameters, the temporary directory, the run's Env) and the user
// commands (the "GETWEB" hook).
//
// The download (H_GETBNRXML): the work file "BNRSTRING" + workstation +
// ".TXT" of the temporary directory is removed, then filled either by the
// user command "GETWEB" (PGETWEB = {address, file}) when it exists, or by an
// HTTP(S) GET of the address written into a file created afresh; the file is
// read back and parsed.
// Guarantees:
//   1. No shell ever sees the address: it goes to the HTTP library, or to
//      the user command as a memory variable.
//   2. The work file is created exclusively: a symbolic link or a file left
//      at its name is removed first and never followed or written through.
//   3. A failed load leaves the cache empty (no year loaded).
//   4. The parameters are read again at every load (CURS_SCHIMB: BNRLINKULT,
//      BNRLINKAN with "aaaa" for the year, BNRDATAMIN).
//
// Contents: FeedSettings, feedSettings, rateCache, fetchFeed, loadYearFile,
//           initYear, tempDirectory, feedWorkFile.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/os/env.h"
#include "platform/os/textfile.h"
#include "reference/rates/rate_cache.h"

namespace qv::reference {

inline constexpr char kDailyLink[] = "https://curs.bnr.ro/nbrfxrates.xml";
inline constexpr char kYearLink[] = "https://curs.bnr.ro/files/xml/years/nbrfxratesaaaa.xml";

struct FeedSettings {
  std::string daily = kDailyLink;
  std::string yearly = kYearLink;
  Date minimum = Date::fromYmd(2010, 1, 1);
};

// The run's cache and the addresses last read.
RateCache& rateCache(Runtime& rt);
const FeedSettings& feedSettings(Runtime& rt);

// The temporary directory of the catalogue (with its separator; "" when none).
std::string tempDirectory(Runtime& rt);
std::string feedWorkFile(Runtime& rt);

// H_GETBNRXML: the parsed document, or nothing with "Eroare acces(url) !" /
// "Eroare structura(url)!" in *error.
std::optional<FeedDocument> fetchFeed(Runtime& rt, const std::string& url, std::string* error);
// H_GETBNRANUAL: every Cube of the year's file into the cache.
bool loadYearFile(Runtime& rt, int year, std::string* error);
// H_INITBNRCURS: the year loaded (the daily file, the year's file and, after
// 2007, the previous year's); false with the error text otherwise.
bool initYear(Runtime& rt, int year, std::string* error);

}  // namespace qv::reference
