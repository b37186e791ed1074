// The maintenance utility's edition hooks (QBRANU): the operations
// program's start-up with its differences. The second argument beginning
// "/coer_gl" (in any case) makes the run an unattended global check; "$" is
// the troubleshooting mode; any other text is stored as the batch command
// and never run (this edition has no batch step). The working month is read
// without the archive date, and the end runs no end commands.
//
// Layer: programs.
#pragma once

#include <string>

#include "programs/startup/edition.h"

namespace qv::utility {

// Whether the second argument asks for the unattended global check.
bool isUnattendedCheck(const std::string& arg);

class UtilityEdition : public operations::EditionHooks {
 public:
  std::string product() const override { return "QBRANU"; }
  std::string servedProduct() const override { return EditionHooks::product(); }
  bool unattended(const std::string& arg) const override { return isUnattendedCheck(arg); }
  std::string batchCommand(const std::string& arg) const override;
  bool readsArchiveDate() const override { return false; }
  bool endCommands() const override { return false; }
  std::string leftoverJournalText() const override;
};

inline constexpr const char* kLeftoverJournal =
    "Incident in ultima op.de actualizare. Exista tranzactii jurnalizate !";

}  // namespace qv::utility
