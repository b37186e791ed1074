// UP_DOWNL_UPACK and X_UNPACK.
#include "scripts/update/download.h"

#include <memory>
#include <vector>

#include "core/company.h"
#include "core/files.h"
#include "core/paths.h"
#include "platform/net/http.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv::scripts::update {

namespace {

bool fail(std::string* error, std::string text) {
  *error = std::move(text);
  return false;
}

// The body of an http(s) source written as target (removed on any failure).
bool fetchNetwork(Env& env, const std::string& source, const std::string& target,
                  std::string* error) {
  net::FetchOptions o;
  o.connectTimeoutMs = kConnectMs;
  o.totalTimeoutMs = kDownloadSeconds * 1000;
  o.maxBytes = kDownloadBytes;
  std::string body;
  long status = 0;
  Status s = net::httpGet(source, o, &body, &status);
  // status starts at 0, so 0 here is taken as no answer from the server; a source refused as
  // Invalid is no connection problem and gets the next message.
  if (!s.ok() && status == 0 && !s.is(StatusCode::Invalid))
    return fail(error, "Nu exista conexiune la pagina de update !");
  if (!s.ok() || body.empty()) return fail(error, "Nu se poate descarca pachetul update !");
  // The body is complete in memory before the target is written, so a broken transfer writes
  // nothing.
  if (!writeWholeFile(env, target, body).ok()) {
    (void)env.remove(target);
    return fail(error, "Eroare descarcare pachet update!");
  }
  return true;
}

bool copySource(Env& env, const std::string& source, const std::string& target,
                std::string* error) {
  FileInfo info;
  if (!env.stat(source, &info).ok() || !info.isFile())
    return fail(error, "Fisier inexistent: " + x_FileRight(source, 55));
  if (!h_CopyFile(env, source, target)) {
    (void)env.remove(target);
    return fail(error, "Eroare descarcare pachet update!");
  }
  return true;
}

// The first directory of the run's PATH holding the program (never the
// current directory).
std::string onPath(Env& env, const std::string& program) {
  for (const std::string& dir : splitAt(env.variable("PATH").value_or(""), ':')) {
    // An empty element of PATH means the current directory, so it is skipped with the relative
    // ones.
    if (dir.empty() || dir[0] != '/') continue;
    std::string full = h_AddPath(program, dir);
    FileInfo info;
    if (env.stat(full, &info).ok() && info.isFile() && (info.mode & 0111)) return full;
  }
  return "";
}

}  // namespace

bool networkSource(const std::string& source) {
  std::string head = lowerAscii(std::string_view(source).substr(0, 8));
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

bool downloadOrUnpack(Env& env, const DownloadPlace& place, const std::string& source,
                      const std::string& target, bool unpack, std::string* error) {
  error->clear();
  // With /tmp/ and station 07 the archive is /tmp/UP_07_PACK__.ZIP, so stations sharing a
  // temporary directory do not collide.
  std::string file = unpack ? place.tempDir + "UP_" + place.station + "_PACK__.ZIP" : target;
  // An old file goes first, so that after a failed fetch it cannot pass for the new one.
  if (env.exists(file) && !env.remove(file).ok())
    return fail(error, "Fisierul destinatie vech nu poate fi sters!");
  bool got = networkSource(source) ? fetchNetwork(env, source, file, error)
                                   : copySource(env, source, file, error);
  if (!got) return false;
  FileInfo info;
  // Needed for copies too: copySource does not look at the size, so an empty source file is caught
  // here.
  if (!env.stat(file, &info).ok() || !info.isFile() || info.size == 0) {
    (void)env.remove(file);
    return fail(error, "Eroare descarcare pachet update!");
  }
  if (!unpack) return true;
  // From here the outcome is kept in ok and not returned at once, so that each path reaches the
  // removal of the archive.
  bool ok = true;
  if (target.empty() || !h_PathValid(target))
    ok = fail(error, "Catalog destinatie incorect");
  else if (!h_IsDir(env, target) && !env.makeDirs(target).ok())
    ok = fail(error, "Catalogul destinatie nu poate fi creat");
  else
    ok = unpackZip(env, file, target, error);
  (void)env.remove(file);
  return ok;
}

bool unpackZip(Env& env, const std::string& zip, const std::string& dir, std::string* error) {
  error->clear();
  const std::string program = "unzip";
  std::string path = onPath(env, program);
  if (path.empty()) return fail(error, "Programul " + program + " nu este accesibil");
  std::vector<std::string> environment;
  // An inherited TZ is dropped so that the one added below is the only one; the = in the prefix
  // spares names such as TZDIR.
  for (const std::string& v : env.variables())
    if (v.rfind("TZ=", 0) != 0) environment.push_back(v);
  environment.push_back("TZ=GMT+2");
  StartOptions o;
  o.in = o.out = o.err = Stream::Null;
  o.environment = &environment;
  std::unique_ptr<Process> p;
  ProcessEnd end;
  // -o overwrites without asking, which matters as standard input is null and no prompt could be
  // answered. The exit code is read only once wait has succeeded and the process counts as exited.
  if (!env.start({path, "-o", zip, "-d", dir}, o, &p).ok() || !p->wait(&end).ok() || !end.exited ||
      end.code != 0)
    return fail(error, "Arhiva " + h_FileName(zip) + " nu poate fi dezarhivata !");
  return true;
}

}  // namespace qv::scripts::update
