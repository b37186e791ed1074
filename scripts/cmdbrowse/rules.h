// The rules of the command browser's record form: valid codes and
// application letters, the one-open-command-per-code-and-application rule,
// and the import and export of a record in the text form.
//
// Layer: scripts. Pure rules over records; the screens call them.
//
// Guarantees:
//  1. Two open commands never share a code for one application: a command
//     with empty applications (every application) conflicts with every other
//     open command of its code; otherwise a conflict needs a common letter or
//     the other command's empty applications.
//  2. An import never changes the record when it fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scripts/cmdtext/format.h"

namespace qv::scripts {

// "Cod eronat !" unless the code holds only letters, digits and "_" (and
// is not blank).
bool validCommandCode(std::string_view code);
// The first letter of `applications` that is no known application, or
// nullopt when every letter is one.
std::optional<char> unknownApplication(std::string_view applications, std::string_view known);

// One row as the rule sees it.
struct CodeUse {
  std::string code, applications;
  bool open = false;
};
// VAL_CODINFIS: true when `candidate` (open) may be saved beside `others`
// (the candidate's own row left out by the caller).
bool codeFreeForApplications(const CodeUse& candidate, const std::vector<CodeUse>& others);

// The edit mode "Import": the text replaces the record's fields; its code
// must be the record's. "" on success, else the message.
std::string importIntoCommand(std::string_view text, CommandFields& record);
// The add mode "Import": a new record from the text; letters that are no
// application are dropped, the rest padded to 10. "" or the message.
std::string importNewCommand(std::string_view text, std::string_view known, CommandFields& record);

inline constexpr const char* kBadCode = "Cod eronat !";
inline constexpr const char* kExistingCode = "Atentie, comanda existenta !";
inline constexpr const char* kUnknownApplication = "Aplicatie INEXISTENTA !";
inline constexpr const char* kOpenDuplicate =
    "Exista comanda deschisa cu acelasi cod si pentru aceeasi aplicatie";

}  // namespace qv::scripts
