// Access rights and passwords: the gate every dispatcher passes before an
// operation runs.
//
// Layer: core. The gate refuses writing operations in a read-only run or on
// a read-only table, asks the application password (PW1) once per run and the
// special password (PW2) for sensitive operations. Both are stored scrambled
// in the application's record (scramble.h); the stored form is kept as is,
// so other workstations and tools read it unchanged.
//
// Guarantees:
//  1. No clear copy of a password is kept: an entry is checked by scrambling
//     it and comparing with the stored field; entries are kept scrambled.
//  2. Each prompt is shown at most once per run and allows three attempts;
//     a user who failed it is refused every later check of that kind.
//  3. Imports ("I") are writing operations: a read-only run refuses them.
//  4. The prompt masks its input (the user-interface hook is told so).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/columns/columns.h"

namespace qv {

class Runtime;

struct StoredPasswords {
  std::string pw1;  // as stored in apl PW1 (scrambled; blank = none)
  std::string pw2;
};

// The table of the current work area as the gate sees it.
struct GateTable {
  std::string alias;   // lower case; "" when no table is open
  std::string access;  // "W", "R" or "A"
  std::string title;   // catalogue title
};

struct PasswordPrompt {
  std::string text;         // " Parola speciala : " / "Introduceti parola:"
  std::string kind = "OW";  // a centred window, 5 rows by 35 columns
  std::string palette = col::WARNING;
  int rows = 5, cols = 35, width = 10;
  bool upper = true;   // upper-case input
  bool masked = true;  // the typed characters are not shown
};

struct AccessHooks {
  // The stored passwords of an application record; nullopt when unreadable.
  std::function<std::optional<StoredPasswords>(const std::string& applCode)> passwords;
  std::function<std::string()> applCode;  // H_APPLCODE
  std::function<bool()> readOnlyRun;      // program-wide access mode "R"
  std::function<GateTable()> current;     // the current work area
  // One entry at the prompt; nullopt for Esc.
  std::function<std::optional<std::string>(const PasswordPrompt&)> ask;
  // A message ("Parola eronata !").
  std::function<void(const std::string&)> message;
  // The refusal window: kind "OE", title "ACCES INTERZIS", these lines.
  std::function<void(const std::vector<std::string>& lines)> refuse;
};

// The gate's hooks and state belong to the run (an extension of rt).
void setAccessHooks(Runtime& rt, AccessHooks hooks);
// Forgets the run's passwords, entries and prompts (a new run).
void resetAccessState(Runtime& rt);

// X_ACCESTEST.
bool x_AccesTest(Runtime& rt, const std::string& op = "", const std::string& context = "");
// The same for a named table instead of the current work area's (a menu
// entry before it opens its table, the parameter text of `stat`).
bool x_AccesTest(Runtime& rt, const std::string& op, const std::string& context,
                 const GateTable& table);
// Whether an operation on the current table needs the special password.
bool needsSpecialPassword(const std::string& op, const std::string& context, const GateTable& t);
// The name of an operation in refusals ("Modificare" ...; "Toate" for none).
std::string operationName(const std::string& op);
// The refusal window's lines.
std::vector<std::string> refusalLines(const std::string& op, const GateTable& t);

// X_VALPAROLA over one prompt: up to three attempts against a stored field.
// attempts counts across the run; true when an entry matched.
bool x_ValParola(Runtime& rt, const PasswordPrompt& prompt, const std::string& stored,
                 int& attempts, std::string& lastEntry);
// True when `entry` is the password stored (scrambled) in `stored`.
bool passwordMatches(const std::string& entry, const std::string& stored);

// H_PURGEALIAS: the aliases the catalogue defines, in order.
std::vector<std::string> h_PurgeAlias(const std::vector<std::string>& aliases,
                                      const std::function<bool(const std::string&)>& catalogued);

// True for the fields that hold a stored password (apl PW1, PW2): browses
// that list every field leave them out.
bool isPasswordField(const std::string& fieldName);

// VELTP: true when text is the application password of the record "p".
bool veltp(Runtime& rt, const std::string& text);

inline constexpr const char* kAccessRefused = "ACCES INTERZIS";

}  // namespace qv
