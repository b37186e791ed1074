// The maintenance utility's edition hooks (see utility_edition.h).
#include "programs/utility/utility_edition.h"

#include "platform/value/text.h"

namespace qv::utility {

bool isUnattendedCheck(const std::string& arg) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // "/Coer_Gl_noaptea" passes and "coer_gl" does not.
  return lowerAscii(arg).rfind("/coer_gl", 0) == 0;
}

std::string UtilityEdition::batchCommand(const std::string& arg) const {
  return arg.empty() || arg == "$" || isUnattendedCheck(arg) ? "" : arg;
}

std::string UtilityEdition::leftoverJournalText() const {
  return kLeftoverJournal;
}

}  // namespace qv::utility
