// X_UPDATE, X_UUP, UP_DOWNL_UPACK and X_UNPACK.
#include "scripts/bindings/register_update.h"

#include "core/core_state.h"
#include "core/interaction.h"
#include "core/station.h"
#include "platform/value/text.h"
#include "scripts/update/download.h"
#include "scripts/update/update_run.h"

namespace qv::scripts {

namespace {

// Binds four script-only names to the update code: each lambda unpacks its arguments, calls one
// update function and returns its success as a logical. Error text goes back through a
// by-reference argument or, for X_UNPACK, is shown as a message. UP_DOWNL_UPACK also needs a
// working directory and a station, which placeOf gathers afresh at each call.
update::DownloadPlace placeOf(Runtime& rt) {
  update::DownloadPlace p;
  int tmp = slotOf(rt, "tmp");
  CoreState& s = coreState(rt);
  // Slots count from 1, so slot 3 is registry[2]; slot 0 or one past the end falls back to the
  // data directory.
  p.tempDir = tmp > 0 && static_cast<std::size_t>(tmp) <= s.registry.size()
                  ? s.registry[static_cast<std::size_t>(tmp - 1)].dir
                  : s.dataDir;
  if (!p.tempDir.empty() && p.tempDir.back() != '/') p.tempDir += '/';
  p.station = h_StatId();
  return p;
}

}  // namespace

void registerUpdateFunctions(Runtime& rt) {
  Registry& reg = rt.registry();
  reg.add(
         "X_UPDATE", +[](Runtime& r, Args&) { return Value::logical(update::xUpdate(r)); }, 0, 0)
      .scriptsOnly();
  // X_UUP(cFile, @cText)
  reg.add(
         "X_UUP",
         +[](Runtime& r, Args& a) {
           std::string text;
           bool ok = update::readSignedPackage(r, a[0].str(), &text);
           a.setRef(1, Value::chr(text));
           return Value::logical(ok);
         },
         1, 2)
      .scriptsOnly();
  // UP_DOWNL_UPACK(cSource, cTarget, [cMode], @cError)
  reg.add(
         "UP_DOWNL_UPACK",
         +[](Runtime& r, Args& a) {
           // An omitted or non-text mode counts as "u"; the test below accepts the letter anywhere
           // and in either case.
           std::string mode = a[2].isText() ? a[2].str() : "u";
           std::string error;
           bool ok = update::downloadOrUnpack(
               runEnv(r), placeOf(r), trimBlanks(a[0].str()), trimBlanks(a[1].str()),
               lowerAscii(mode).find('u') != std::string::npos, &error);
           // Written on success as well as failure, so text left from an earlier call is replaced.
           a.setRef(3, Value::chr(error));
           return Value::logical(ok);
         },
         2, 4)
      .scriptsOnly();
  // X_UNPACK(cZip, cDir)
  reg.add(
         "X_UNPACK",
         +[](Runtime& r, Args& a) {
           std::string error;
           bool ok =
               update::unpackZip(runEnv(r), trimBlanks(a[0].str()), trimBlanks(a[1].str()), &error);
           if (!ok) showCoreMessage(r, error);
           return Value::logical(ok);
         },
         2, 2)
      .scriptsOnly();
}

}  // namespace qv::scripts
