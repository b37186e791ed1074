// The F10 pop-ups of browse screens: the built-in operations of a table
// (view, edit, add, copy, delete ...) and the user commands defined for it
// in the command store; spreadsheet export, field view and web addresses,
// which run fixed user commands.
//
// Layer: scripts, over the toolkit's pull-downs and the command store. A
// browse screen sets X_OPBLOCK to the block that runs one operation
// (letter, variant); the pop-up calls it and then puts the browse back on
// the current record.
//
// Guarantees:
//  1. Entries that need a record are left out of an empty browse.
//  2. An empty entry text becomes a separator as wide as the widest entry;
//     choosing a separator does nothing.
//  3. A user command runs as a menu command of the store: the operations
//     log's opening record "Executare comanda generala: " + code comes first,
//     and no opening record means no run.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"
#include "scripts/store/command_store.h"

namespace qv::ui {
class Toolkit;
}

namespace qv::scripts {

// One built-in operation of X_F10: its text, X_OPBLOCK's arguments and the
// shortcut shown.
struct OperationEntry {
  std::string text;
  std::string op, variant;
  int shortcut = 0;
};
// The entries for the operation letters (V E t A r R o D d) in their order;
// `firmExtra` is "part_csupl() .AND. firm_b123()" for table firm.
std::vector<OperationEntry> builtinOperations(std::string_view ops, std::string_view alias,
                                              bool emptyBrowse, bool firmExtra);

// One entry of a pop-up: its text and what choosing it does (none: a
// separator or an inert entry).
struct PopupEntry {
  std::string text;
  std::function<void()> action;
  int shortcut = 0;
};
// Right-trims the texts; an empty one becomes the separator.
std::vector<PopupEntry> withSeparators(std::vector<PopupEntry> entries);
// Entries of the extra list aExtra: {text, block[, spare, shortcut]} (a
// bare text is an inert entry).
std::vector<PopupEntry> extraEntries(Runtime& rt, const Value& extra);

// Opens the pull-down "Operatii/" + lower-cased title at row 4, right
// column 72, and runs the chosen entry. False when abandoned.
bool runOperationsPopup(ui::Toolkit& tk, const std::string& title, std::vector<PopupEntry> entries);

// X_F10(cOps, [aExtra]).
bool xF10(Runtime& rt, const std::string& ops, const Value& extra = Value());
// The user commands whose code begins with prefix + the upper-cased,
// trimmed table name.
std::vector<ListedCommand> userCommands(Runtime& rt, const std::string& prefix,
                                        const std::string& name);
// X_READIEF10: their pop-up entries, each running F10_EXEC; with
// separatorFirst an inert separator comes first.
std::vector<PopupEntry> userCommandEntries(Runtime& rt, const std::string& prefix,
                                           const std::string& name, bool separatorFirst = false);
// X_EXECIEF10: their pop-up; true (a message when there is none).
bool xExecIeF10(Runtime& rt, const std::string& prefix, const std::string& name,
                const Value& extra = Value());
// The command a formula hands over: a GCMD_LIST entry {code, title,
// explanations, mode} or a bare code; a text `mode` overrides the entry's.
ListedCommand listedCommandOf(const Value& entry, const Value& mode = Value());
// F10_EXEC: runs one listed command as a menu command.
bool f10Exec(Runtime& rt, const ListedCommand& cmd);

// X_XLS: the spreadsheet-export commands of the current table.
bool xXls(Runtime& rt);
// X_VIEWCOL: the command "X_CAMP" with the screen saved around it.
bool xViewCol(Runtime& rt);
// X_WWWRUND: X_1 := {browser, address}, then the command "RUND".
bool xWwwRund(Runtime& rt, const std::string& address);

// The title of the current table (catalogue title; the alias when none).
std::string currentTableTitle(Runtime& rt);

inline constexpr const char* kNoUserOperations = "Nu exista operatii definite pentru ";
inline constexpr const char* kNoExportCommands = "Nu exista oper.de export in Excel definite pt. ";

}  // namespace qv::scripts
