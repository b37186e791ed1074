// A VAT journal's run over the browse of its documents: the tables it
// opens for the print, the inconsistencies its walk finds and the
// workstation's error file they go to, and the error list offered after the
// print.
//
// Layer: entity, beside journal_kit.h (the journals' period, rates and
// settings), over the run helpers of entity/record and the print jobs.
//
// Guarantees:
//  1. The tables the run opened are closed when it ends, whatever happens;
//     the error file it named is erased before.
//  2. An inconsistency never stops the walk: shown as it comes, or written
//     with the others to the error file when the walk ends.
//
// Contents: JournalTables, errorsToFile, JournalErrors, stationErrorFile,
//           offerJournalErrors.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "entity/journal_kit.h"

namespace qv::entity {

// The journal's tables for one run: those not open yet opened (ok() false
// when one failed) and closed again at the end, after the error file named
// by eraseAtEnd is erased.
class JournalTables {
 public:
  JournalTables(Runtime& rt, const std::vector<std::string>& aliases);
  ~JournalTables();
  JournalTables(const JournalTables&) = delete;
  JournalTables& operator=(const JournalTables&) = delete;

  bool ok() const { return ok_; }
  void eraseAtEnd(const std::string& file) { erase_ = file; }

 private:
  Runtime& rt_;
  std::vector<std::string> opened_;
  std::string erase_;
  bool ok_ = false;
};

// Whether a journal's setting LISTA_ERR sends its errors to the file: it
// begins with "D" (any case).
bool errorsToFile(const std::string& setting);

// The inconsistencies of a walk, in order. With `toFile` (LISTA_ERR "D")
// they wait for write(); else each is shown (H_MESERR) as it comes.
struct JournalErrors {
  bool toFile = false;
  std::string file;  // "" when the run has no temporary folder
  std::vector<std::string> lines;

  void add(Runtime& rt, const std::string& text);
  // The lines into the error file, one per line ("\r\n"), when they go to
  // a file and there are some.
  void write(Runtime& rt) const;
};

// The error file of this workstation's journal: `prefix` + station +
// ".txt" in the run's temporary folder; "" without one.
std::string stationErrorFile(Runtime& rt, const std::string& prefix);

// After a journal whose errors went to the file: "Nr.erori in jurnal " +
// `what` + ":" + the count + " Listati erorile ? [DN]"; on yes the list
// `code`, "Erori jurnal " + `what`, under the lines "ERORI", the journal's
// title, the period's text and a blank one.
void offerJournalErrors(Runtime& rt, const JournalErrors& errors, const std::string& what,
                        const std::string& code, const std::string& title,
                        const JournalPeriod& period,
                        const std::function<bool(const std::string&)>& ask, const PrintFn& print);

}  // namespace qv::entity
