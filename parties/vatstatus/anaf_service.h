// The tax authority's VAT-status service as a run sees it: the batch query
// (GET_ANAFWS), the single query with its cache (GET_CIFANAFWS), the
// service's settings and its state for the run.
//
// Layer: parties (subsystem 6), over platform/net (the POST), core (the
// catalogue's directories, parameters, the workstation) and the run's Env.
//
// A query: the request text is written to "I_ANAFWS_<ws>_<aaaallzz><hhmmss>.JSON"
// of the temporary directory and read back; the same text is POSTed as
// application/json to the service's address; the body of a 200 answer is
// written to "O_ANAFWS_..." beside it, read, repaired and decoded
// (anaf_answer.h). Settings: section ANAFWS of "D394.INI" in the folder
// "D394" of catalogue entry e5p: URL (default kServiceUrl) and TIMEOUT
// (seconds, default 30).
//
// States (one per run, AnafRun):
//   NotSet  -> Usable  on the first query (settings read, failures 0, cache
//                      empty, last-query time now)
//   NotSet  -> Off     when the address is neither https nor a loopback http
//   Usable  -> Off     after a query that leaves more than 2 failures
// Guarantees:
//   1. No shell and no program is started: nothing in the settings file can
//      run a command; its values are literals, never formulas.
//   2. The answer is trusted only from https with the certificate and host
//      name verified and TLS 1.2 or later; plain http only from a loopback
//      address.
//   3. Queries are at least one second apart; a query ends within TIMEOUT.
//   4. The cache holds the last 3 answers; one is fresh for an hour of
//      absolute time (an answer of yesterday at the same hour is not).
//   5. Request and answer files are created exclusively, never through a
//      symbolic link; whatever has their name is deleted first.
//   6. A found object is an answer only to a request of its "cui" and
//      "data"; any other is ignored.
//
// Contents: kServiceUrl, AnafRequest, AnafRun anafRun, getAnafWs,
//           getCifAnafWs, QueryFiles queryFiles, checkedCui, service texts.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"
#include "platform/value/value.h"

namespace qv::parties::vatstatus {

inline constexpr char kServiceUrl[] = "https://webservicesp.anaf.ro/api/PlatitorTvaRest/v9/tva";

inline constexpr char kServiceOff[] = "Acces nereusit la pagina ANAF/Internet nefunctional!";
inline constexpr char kQueryFailed[] = "Interogare WS ANAF nereusita !";
inline constexpr char kBadAnswer[] = "Structura raspuns WS ANAF incorecta !";

struct AnafRequest {
  std::string code;  // the fiscal code as given
  Date date;
  Value answer;  // the flat answer found, NIL when none
};

struct AnafRun {
  enum class State { NotSet, Usable, Off };
  struct Cached {
    std::string code;  // trimmed
    Date date;
    Value answer;
    std::int64_t at = 0;  // seconds since the epoch
  };
  State state = State::NotSet;
  std::string url = kServiceUrl;
  int timeoutSeconds = 30;
  int failures = 0;
  std::int64_t lastQueryMs = 0;  // steady clock
  std::deque<Cached> cache;
  // The absolute time in seconds (the run's Env when unset; tests move it).
  std::function<std::int64_t()> now;
};
AnafRun& anafRun(Runtime& rt);

// The request and answer files of a query made at `seconds` (since the epoch).
struct QueryFiles {
  std::string request, answer;
};
QueryFiles queryFiles(Runtime& rt, std::int64_t seconds);

// The digits of a fiscal code that passes the check (validators.h) and does
// not exceed 2147483647; -1 otherwise.
long long checkedCui(const std::string& code);

// GET_ANAFWS over requests already checked. keepAnswerFile: the answer file
// stays in the temporary directory.
bool getAnafWs(Runtime& rt, std::vector<AnafRequest>& requests, bool keepAnswerFile,
               std::string* message);
// GET_CIFANAFWS: the answer (NIL when the service found nothing).
bool getCifAnafWs(Runtime& rt, const std::string& code, Date date, Value* answer,
                  std::string* message);

}  // namespace qv::parties::vatstatus
