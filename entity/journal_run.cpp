// A VAT journal's run. See journal_run.h.
//
// Layer: entity.
#include "entity/journal_run.h"

#include <cstdio>

#include "core/core_state.h"
#include "core/station.h"
#include "entity/record/run_tables.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv::entity {

JournalTables::JournalTables(Runtime& rt, const std::vector<std::string>& aliases) : rt_(rt) {
  ok_ = rundata::openTables(rt, aliases, &opened_);
}

JournalTables::~JournalTables() {
  // The error file goes first, then the tables. A failed removal is ignored, so the closing below
  // still runs.
  if (!erase_.empty()) (void)runEnv(rt_).remove(erase_);
  rundata::closeTables(rt_, opened_);
}

bool errorsToFile(const std::string& setting) {
  // "da" and "D" both give true. An empty setting gives false, since comparing its empty start
  // with "D" finds a difference.
  return upperAscii(setting).compare(0, 1, "D") == 0;
}

void JournalErrors::add(Runtime& rt, const std::string& text) {
  // The line is kept in both modes, so the count offered later also covers errors already shown.
  lines.push_back(text);
  if (!toFile) rundata::sayError(rt, text);
}

void JournalErrors::write(Runtime& rt) const {
  if (!toFile || lines.empty() || file.empty()) return;
  std::string all;
  for (const std::string& l : lines) all += l + "\r\n";
  (void)writeWholeFile(runEnv(rt), file, all);
}

std::string stationErrorFile(Runtime& rt, const std::string& prefix) {
  const std::string dir = tempFolder(rt);
  // Folder and prefix are joined without a separator, so the folder must end with its own.
  return dir.empty() ? "" : dir + prefix + trimBlanks(h_StatId()) + ".txt";
}

void offerJournalErrors(Runtime& rt, const JournalErrors& errors, const std::string& what,
                        const std::string& code, const std::string& title,
                        const JournalPeriod& period,
                        const std::function<bool(const std::string&)>& ask, const PrintFn& print) {
  // Four places, right-aligned: 12 errors read ":  12 Listati erorile". The buffer holds seven
  // digits and the closing zero.
  char count[8];
  std::snprintf(count, sizeof count, "%4zu", errors.lines.size());
  ErrorList e;
  e.question = "Nr.erori in jurnal " + what + ":" + count + " Listati erorile ? [DN]";
  e.code = code;
  e.name = "Erori jurnal " + what;
  e.titles = {"ERORI", title, period.text, ""};
  e.file = errors.file;
  offerErrorList(rt, e, ask, print);
}

}  // namespace qv::entity
