// The run's identity lines and shared start-up pieces (see run_identity.h).
#include "programs/startup/run_identity.h"

#include <ctime>

#include "core/schema.h"

namespace qv::operations {

// Supplies the texts and values by which a run names itself, plus the clock and variable helpers
// that start-ups share. The start and end lines join the edition's product, the version and the
// time at the call. The program version is the schema's database version, so changing that
// constant changes both lines and H_APPLIDNT.
std::string startLine(const EditionHooks& ed) {
  return ed.product() + " " + programVersion() + " inceput : " + clockText();
}

std::string endLine(const EditionHooks& ed) {
  return ed.product() + " " + programVersion() + " sfirsit : " + clockText();
}

std::string programVersion() {
  return std::string(schema::kDatabaseVersion);
}

Value applIdentity(const EditionHooks& ed) {
  return Value::array({Value::chr("Velto Soft"), Value::chr(ed.product()),
                       Value::chr(programVersion()), Value::chr("1995-2026"),
                       Value::chr(ed.servedProduct())});
}

std::string clockText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

Date todayDate() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0: 126 and 0 become January 2026.
  return Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

void declareVar(Runtime& rt, const char* name, Value v) {
  if (rt.hasVar(name))
    rt.setVar(name, std::move(v));
  else
    rt.declarePublic(name, std::move(v));
}

}  // namespace qv::operations
