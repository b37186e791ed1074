// The national bank's rate feed of a run.
//
// Layer: reference. See rate_feed.h.
#include "reference/rates/rate_feed.h"

#include "core/core_state.h"
#include "core/params.h"
#include "core/paths.h"
#include "core/station.h"
#include "platform/net/http.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"
#include "scripts/store/hooks.h"

namespace qv::reference {
namespace {

// Loads a year of bank rates into the cache kept with the Runtime. initYear empties the cache,
// reads the settings, takes the last publication from the daily file, then adds the yearly files
// of the year and, after 2007, of the one before. Each file passes through fetchFeed, which
// downloads it to the work file, reads that back and parses it. A load that fails after the reset
// leaves the cache empty, so look-ups answer that nothing is loaded.
struct FeedRun {
  RateCache cache;
  FeedSettings settings;
};

FeedRun& feedRun(Runtime& rt) {
  return rt.ext<FeedRun>();
}

// The parameters of section CURS_SCHIMB, defaults where absent.
FeedSettings readSettings(Runtime& rt) {
  FeedSettings s;
  // The pairs go in holding the defaults; values are taken back only if they have the expected
  // type, and an empty minimum date is ignored.
  ParamPairs pairs{{"BNRLINKULT", Value::chr(s.daily)},
                   {"BNRLINKAN", Value::chr(s.yearly)},
                   {"BNRDATAMIN", Value::date(s.minimum)}};
  if (!xparam_Sct(rt, kParamSubMemo, "CURS_SCHIMB", pairs)) return s;
  Value v;
  if (xparam_Gv(pairs, "BNRLINKULT", &v) && v.isText()) s.daily = trimBlanks(v.str());
  if (xparam_Gv(pairs, "BNRLINKAN", &v) && v.isText()) s.yearly = trimBlanks(v.str());
  if (xparam_Gv(pairs, "BNRDATAMIN", &v) && v.isDate() && !v.date().empty()) s.minimum = v.date();
  return s;
}

std::string yearAddress(const std::string& pattern, int year) {
  std::string url = pattern;
  // Only the first "aaaa" is replaced: "/yearaaaa.xml" becomes "/year2024.xml". A pattern without
  // it is used as it stands.
  std::size_t at = url.find("aaaa");
  if (at != std::string::npos) url.replace(at, 4, std::to_string(year));
  return url;
}

std::string accessError(const std::string& url) {
  return "Eroare acces(" + url + ") !";
}

// The address's body into the work file (created afresh); false when the
// download failed.
bool download(Runtime& rt, const std::string& url, const std::string& file) {
  // A defined hook replaces the built-in download; it receives the address and the work file's
  // path in PGETWEB and must write the file itself.
  if (scripts::hookDefined(rt, scripts::kHookGetWeb)) {
    Value args = Value::array();
    args.arrayRef()->items = {Value::chr(url), Value::chr(file)};
    (void)scripts::runHook(rt, scripts::kHookGetWeb, "", {{"PGETWEB", args}});
    // The hook's own result is ignored: if it wrote nothing, fetchFeed finds the file missing or
    // empty and reports an access error.
    return true;  // the file read back tells
  }
  std::string body;
  // The body is held in memory first, so a failed request creates no work file.
  if (!net::httpGet(url, {}, &body).ok()) return false;
  std::unique_ptr<File> f;
  Env& env = runEnv(rt);
  return createFresh(env, file, &f).ok() && f->writeAt(0, body.data(), body.size()).ok();
}

}  // namespace

RateCache& rateCache(Runtime& rt) {
  return feedRun(rt).cache;
}

const FeedSettings& feedSettings(Runtime& rt) {
  return feedRun(rt).settings;
}

std::string tempDirectory(Runtime& rt) {
  int slot = slotOf(rt, "tmp");
  auto& reg = coreState(rt).registry;
  // Slots count from 1, hence the range test and the index less one below.
  if (slot <= 0 || static_cast<std::size_t>(slot) > reg.size()) return "";
  return h_AddSl(reg[static_cast<std::size_t>(slot - 1)].dir);
}

std::string feedWorkFile(Runtime& rt) {
  return tempDirectory(rt) + "BNRSTRING" + h_StatId() + ".TXT";
}

std::optional<FeedDocument> fetchFeed(Runtime& rt, const std::string& url, std::string* error) {
  Env& env = runEnv(rt);
  const std::string file = feedWorkFile(rt);
  FileInfo info;
  // A file left by an earlier fetch must go first: if a hook then wrote nothing, the old contents
  // would be read as the answer for this address.
  if (env.stat(file, &info, false).ok() && info.kind != FileKind::Missing) (void)env.remove(file);
  std::string bytes;
  // An empty file counts as an access error; only bytes that arrived but do not parse are a
  // structure error.
  if (!download(rt, url, file) || !readWholeFile(env, file, &bytes).ok() || bytes.empty()) {
    *error = accessError(url);
    return std::nullopt;
  }
  FeedDocument doc;
  if (!parseFeed(bytes, &doc)) {
    *error = "Eroare structura(" + url + ")!";
    return std::nullopt;
  }
  return doc;
}

bool loadYearFile(Runtime& rt, int year, std::string* error) {
  std::optional<FeedDocument> doc =
      fetchFeed(rt, yearAddress(feedRun(rt).settings.yearly, year), error);
  if (!doc) return false;
  // Days already cached are kept, so the daily file's Cube is not replaced by the yearly file's.
  for (const FeedCube& c : doc->cubes) rateCache(rt).add(c);
  return true;
}

bool initYear(Runtime& rt, int year, std::string* error) {
  FeedRun& run = feedRun(rt);
  error->clear();
  // Refused before the reset, so a year loaded earlier stays available.
  if (year <= 0) {
    *error = text::kBadArguments;
    return false;
  }
  // Clears the limits as well, so it must precede setFirstDay and setLastPublication.
  run.cache.reset(year);
  run.settings = readSettings(rt);
  run.cache.setFirstDay(run.settings.minimum);
  auto fail = [&] {
    // Back to year 0, dropping days added before the failure.
    run.cache.reset();
    return false;
  };
  std::optional<FeedDocument> daily = fetchFeed(rt, run.settings.daily, error);
  if (!daily) return fail();
  const Date pub = daily->publishing;
  run.cache.setLastPublication(pub);
  // This test has to wait for the daily file, which supplies the last publication: 2025 is refused
  // while that is 11.03.2024.
  if (year > pub.year()) {
    *error = "An " + std::to_string(year) + " > ultima publicare:" + dmy(pub) + " !";
    return fail();
  }
  if (year < run.settings.minimum.year()) {
    *error = "An " + std::to_string(year) + " < data minima:" + dmy(run.settings.minimum) + " !";
    return fail();
  }
  // Only the publication's own year takes the daily Cube, which makes the newest day available
  // even if the yearly file lacks it.
  if (year == pub.year() && !daily->cubes.empty()) run.cache.add(daily->cubes.front());
  if (!loadYearFile(rt, year, error)) return fail();
  // The first days of January look back into December: 02.01.2024 takes the rate of 29.12.2023
  // from the previous year's file.
  if (year > 2007 && !loadYearFile(rt, year - 1, error)) return fail();
  return true;
}

}  // namespace qv::reference
