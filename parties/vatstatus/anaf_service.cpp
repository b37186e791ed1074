// The VAT-status service of a run.
//
// Layer: parties. See anaf_service.h.
#include "parties/vatstatus/anaf_service.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <thread>

#include "core/columns/columns.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/files.h"
#include "core/params.h"
#include "core/paths.h"
#include "core/station.h"
#include "entity/validation_steps.h"
#include "parties/alias_use.h"
#include "parties/validators.h"
#include "parties/vatstatus/anaf_answer.h"
#include "platform/net/http.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv::parties::vatstatus {

// The validations recognise the service's state by these two texts.
static_assert(std::string_view(kServiceOff) == entity::kVatServiceOff);
static_assert(std::string_view(kQueryFailed) == entity::kVatQueryFailed);

namespace {

std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t nowSeconds(Runtime& rt, AnafRun& run) {
  return run.now ? run.now() : runEnv(rt).nowSeconds();
}

// The settings file: "D394/D394.INI" in the directory of e5p, its
// placeholders filled for the working day's year and month (PERIOADA when
// the run has no working day). Only the name below e5p is a template: the
// directory is taken as it is, whatever letters it holds ("aa", "ll", "ss").
std::string settingsFile(Runtime& rt) {
  std::string dir = catalogueDir(rt, "e5p");
  if (dir.empty()) return "";
  Value day = rt.getVar("DATACURENTA");
  if (!day.isDate() || day.date().empty()) day = rt.getVar("PERIOADA");
  TemplateDefaults names;
  names.fiscalCode = x_SocData(rt, col::COD_FISCAL);
  names.station = h_StatId();
  if (day.isDate() && !day.date().empty()) {
    names.year = day.date().year();
    names.month = day.date().month();
  }
  return dir + h_TrsfFname("D394/D394.INI", names);
}

void readSettings(Runtime& rt, AnafRun& run) {
  run.url = kServiceUrl;
  run.timeoutSeconds = 30;
  std::string file = settingsFile(rt);
  if (file.empty()) return;
  ParamPairs pairs{{"URL", Value::chr(run.url)}, {"TIMEOUT", Value::num(30)}};
  if (!xparam_Isct(runEnv(rt), "", "ANAFWS", pairs, file)) return;
  Value v;
  if (xparam_Gv(pairs, "URL", &v) && v.isText() && !isBlank(v.str())) run.url = trimBlanks(v.str());
  if (xparam_Gv(pairs, "TIMEOUT", &v) && v.isNum() && v.num() >= 1 && v.num() <= 3600)
    run.timeoutSeconds = static_cast<int>(v.num());
}

// Only an answer that cannot be forged on the way: https (certificate, host
// name and TLS 1.2 checked by the transfer), or http to this machine.
bool trustedAddress(const std::string& url) {
  return equalsNoCase(url.substr(0, 8), "https://") ||
         (equalsNoCase(url.substr(0, 7), "http://") && net::loopbackAddress(url));
}

// "aaaallzz" + "hhmmss" of the moment.
std::string stamp(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

bool removeIfThere(Env& env, const std::string& path) {
  FileInfo info;
  if (!env.stat(path, &info, false).ok() || info.kind == FileKind::Missing) return true;
  return env.remove(path).ok();
}

// The request text into its file, read back and compared.
bool writeRequest(Env& env, const std::string& path, const std::string& text) {
  std::unique_ptr<File> f;
  if (!createFresh(env, path, &f).ok() || !f->writeAt(0, text.data(), text.size()).ok())
    return false;
  f.reset();
  std::string back;
  return readWholeFile(env, path, &back).ok() && back == text;
}

// The service's answer to the request text into the answer file; false
// when no answer came (refused, timed out, another status than 200).
bool post(Env& env, const AnafRun& run, const std::string& text, const std::string& answerFile) {
  net::FetchOptions o;
  o.tls12OrLater = true;
  o.totalTimeoutMs = run.timeoutSeconds * 1000L;
  o.connectTimeoutMs = std::min<long>(o.totalTimeoutMs, 15000);
  o.maxBytes = 16 * 1024 * 1024;
  std::string body;
  long status = 0;
  if (!net::httpPost(run.url, "application/json", text, o, &body, &status).ok() || status != 200)
    return false;
  std::unique_ptr<File> f;
  return createFresh(env, answerFile, &f).ok() && f->writeAt(0, body.data(), body.size()).ok();
}

// The digits of a text as a number, or -1 past 2147483647.
long long digitsValue(const std::string& s) {
  long long v = 0;
  bool any = false;
  for (char c : s)
    if (c >= '0' && c <= '9') {
      any = true;
      v = v * 10 + (c - '0');
      if (v > 2147483647LL) return -1;
    }
  return any ? v : -1;
}

// The "cui" of a found object as digits (a number or a text of digits).
long long answerCui(const Value& answer) {
  Value cui = answerKey(answer, "cui");
  if (cui.isNum())
    return cui.num() >= 0 && cui.num() <= 2147483647.0 ? static_cast<long long>(cui.num()) : -1;
  return cui.isText() ? digitsValue(cui.str()) : -1;
}

void remember(AnafRun& run, const std::string& code, Date date, const Value& answer,
              std::int64_t at) {
  const std::string key = trimBlanks(code);
  std::erase_if(run.cache,
                [&](const AnafRun::Cached& c) { return c.code == key && c.date == date; });
  run.cache.push_back({key, date, answer, at});
  while (run.cache.size() > 3) run.cache.pop_front();
}

// One query of the requests; the failure count grows on a failed one.
bool query(Runtime& rt, AnafRun& run, std::vector<AnafRequest>& requests, bool keepAnswerFile,
           std::string* message) {
  Env& env = runEnv(rt);
  for (AnafRequest& r : requests) r.answer = Value::nil();
  const QueryFiles files = queryFiles(rt, nowSeconds(rt, run));
  const std::string &in = files.request, &out = files.answer;
  for (const std::string& f : {in, out})
    if (!removeIfThere(env, f)) {
      *message = "Nu se poate sterge " + f + " !";
      return false;
    }
  std::vector<AnafQuery> queries;
  for (const AnafRequest& r : requests) queries.push_back({checkedCui(r.code), r.date});
  const std::string text = requestText(queries);
  if (!writeRequest(env, in, text)) {
    (void)removeIfThere(env, in);
    *message = "Nu se poate crea " + in + " !";
    return false;
  }
  if (std::int64_t waited = steadyMs() - run.lastQueryMs; waited < 1000)
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 - waited));
  const bool answered = post(env, run, text, out);
  run.lastQueryMs = steadyMs();
  const std::int64_t at = nowSeconds(rt, run);
  (void)removeIfThere(env, in);
  std::string bytes;
  if (!answered || !readWholeFile(env, out, &bytes).ok()) {
    (void)removeIfThere(env, out);
    ++run.failures;
    *message = kQueryFailed;
    return false;
  }
  if (!keepAnswerFile) (void)removeIfThere(env, out);
  DecodedAnswer decoded = decodeAnswer(repairDoubleEncoded(bytes));
  if (decoded.shape != AnswerShape::Ok) {
    ++run.failures;
    *message = kBadAnswer;
    return false;
  }
  for (const Value& found : decoded.found) {
    const long long cui = answerCui(found);
    const Value data = answerKey(found, "data");
    for (AnafRequest& r : requests)
      if (cui >= 0 && cui == checkedCui(r.code) && data.isText() &&
          trimBlanks(data.str()) == isoDate(r.date)) {
        r.answer = found;
        remember(run, r.code, r.date, found, at);
      }
  }
  return true;
}

}  // namespace

AnafRun& anafRun(Runtime& rt) {
  return rt.ext<AnafRun>();
}

QueryFiles queryFiles(Runtime& rt, std::int64_t seconds) {
  const std::string dir = catalogueDir(rt, "tmp");
  const std::string tail = h_StatId() + "_" + stamp(seconds) + ".JSON";
  return {dir + "I_ANAFWS_" + tail, dir + "O_ANAFWS_" + tail};
}

long long checkedCui(const std::string& code) {
  if (!valCif(code).ok()) return -1;
  return digitsValue(code);
}

bool getAnafWs(Runtime& rt, std::vector<AnafRequest>& requests, bool keepAnswerFile,
               std::string* message) {
  message->clear();
  AnafRun& run = anafRun(rt);
  if (run.state == AnafRun::State::NotSet) {
    readSettings(rt, run);
    if (!trustedAddress(run.url)) {
      run.state = AnafRun::State::Off;
    } else {
      run.state = AnafRun::State::Usable;
      run.failures = 0;
      run.lastQueryMs = steadyMs();
      run.cache.clear();
    }
  }
  if (run.state == AnafRun::State::Off) {
    *message = kServiceOff;
    return false;
  }
  bool ok = query(rt, run, requests, keepAnswerFile, message);
  if (run.failures > 2) run.state = AnafRun::State::Off;
  return ok;
}

bool getCifAnafWs(Runtime& rt, const std::string& code, Date date, Value* answer,
                  std::string* message) {
  message->clear();
  *answer = Value::nil();
  AnafRun& run = anafRun(rt);
  if (run.state == AnafRun::State::Usable) {
    const std::string key = trimBlanks(code);
    const std::int64_t now = nowSeconds(rt, run);
    for (const AnafRun::Cached& c : run.cache)
      if (c.code == key && c.date == date && (now - c.at < 3600 && c.at - now < 3600)) {
        *answer = c.answer;
        return true;
      }
  }
  if (run.state == AnafRun::State::Off) {
    *message = kServiceOff;
    return false;
  }
  std::vector<AnafRequest> one{{code, date, Value::nil()}};
  if (!getAnafWs(rt, one, false, message)) return false;
  *answer = one.front().answer;
  return true;
}

}  // namespace qv::parties::vatstatus
