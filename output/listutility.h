// The print utility "Utilitar de imprimare": a menu bar over a browse of
// the list catalogue, with direct printing of a page range, the spool
// commands of the command store, viewing and deleting a stored list.
//
// Layer: output, over ui (browse, menu bar, forms), the list catalogue
// (storedlists.h) and the command hook (commands.h).
// Guarantees:
//  1. A list file erased outside the system gives "Lista nu mai EXISTA pe
//     disc !" on view and "Fisierul <path> nu exista" on print; nothing else
//     changes.
//  2. Deleting takes the catalogue record's lock under the operations-log
//     protocol; the record is deleted and the file erased only when the lock
//     was had.
//  3. The built-in spool command hands the list file to the system's print
//     command from an argument vector: no text of a list reaches a shell.
//  4. The utility is not re-entrant: a second call while it runs returns.
//
// Contents: the catalogue (readListCatalogue listEntryAt findStoredList),
// the operations (viewStoredList deleteStoredList execSpool listImpl
// spoolCommands), the screens (askPageRange printUtility) and the list
// the utility stands on (utilityList).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/storedlists.h"
#include "platform/table/table.h"

namespace qv {
class Runtime;
}
namespace qv::ui {
class Toolkit;
}

namespace qv::output {

// ---- The catalogue -------------------------------------------------------
// The list of the catalogue's current record.
ListEntry listEntryAt(table::Table& lst);
// The catalogue's lists, not deleted; only those of `appCode` unless it is
// "" or "u".
std::vector<ListEntry> readListCatalogue(table::Table& lst, std::string_view appCode);
// VF_LST3: the list of a code (trimmed, exact), or nothing.
std::optional<ListEntry> findStoredList(table::Table& lst, std::string_view code,
                                        std::uint32_t* record = nullptr);

// The run's list catalogue opened shared for writing (null when the
// catalogue has no `lst` table or it cannot be opened); the list and
// temporary directories of the run, with their separators.
std::unique_ptr<table::Table> openListCatalogue(Runtime& rt);
std::string runListDir(Runtime& rt);
std::string runTmpDir(Runtime& rt);

// ---- Operations on one list ----------------------------------------------
// X_VIEWLIST: false with "Lista nu mai EXISTA pe disc !" when the file is
// gone; the viewer gets the file, the list name, width + 2 and the page
// length.
using ListViewer =
    std::function<void(const std::string& file, const std::string& title, int width, int length)>;
bool viewStoredList(Env& env, const ListEntry& e, const std::string& listDir,
                    const ListViewer& view, std::string* error);

// True when a list code names a file of the list directory and nothing else.
bool listCodeIsPlain(const std::string& code);
inline constexpr const char* kListCodeWithPath = "Cod de lista eronat (contine o cale): ";

// LIST_DELETE (after the user confirmed): the record of `code` deleted under
// its lock, then the list file erased. `logged` (optional) wraps the change
// in the operations-log protocol and answers whether it may go on.
// A code with a path in it ("/", "\\", "..") is refused (Invalid).
using LoggedChange = std::function<bool(const std::function<bool()>& change)>;
Status deleteStoredList(Env& env, table::Table& lst, const std::string& code,
                        const std::string& listDir, const LoggedChange& logged = {});

// EXEC_PPRINT: H_GCMDPARAM set to {code, .T., list code, full path, name,
// printer, paper, date, time} and the command run; without such a command
// "PRINT1" runs the built-in LIST_IMPL. True when the run ended normally
// and left the success flag (slot 2) true.
bool execSpool(Runtime& rt, const std::string& command, const ListEntry& e,
               const std::string& listDir);

// LIST_IMPL: the built-in spool command on H_GCMDPARAM (slot 4 the list
// file): the system's print command, its answer in the temporary file
// "PRINT" + workstation + ".LST", erased afterwards. Sets the success flag.
bool listImpl(Runtime& rt);
// The built-in text of "PRINT1", run by the command store when it has no
// such command.
inline constexpr const char* kBuiltinSpoolText = "LIST_IMPL()";

// The spool commands the "Utilitare" pull-down offers: the store's
// commands whose code begins with "PRINT" (GCMD_LIST), or the built-in
// "PRINT1" "Lansare imprimare" when the store is not linked.
struct SpoolCommand {
  std::string code, name;
};
std::vector<SpoolCommand> spoolCommands(Runtime& rt);

// ---- Screens ---------------------------------------------------------------
// LIST_DPRINT's window: the page range of a list with pages, or nothing
// when the user left it (or the list has no pages).
std::optional<std::pair<int, int>> askPageRange(ui::Toolkit& tk, const ListEntry& e);
// LIST_DPRINT: the range asked, then LIST_PRINT to the printer.
bool directPrint(ui::Toolkit& tk, Runtime& rt, const ListEntry& e);

// X_VIEWLIST: the list in the text viewer; "Lista nu mai EXISTA pe disc !"
// when its file is gone.
bool viewList(ui::Toolkit& tk, Runtime& rt, const ListEntry& e);
// LIST_DELETE: "Stergeti ? [D/N] : ", then the delete under the record lock
// and the operations log; false when declined or refused (shown).
bool deleteListAsked(ui::Toolkit& tk, Runtime& rt, table::Table& lst, const ListEntry& e);

// H_PRINT: the utility over the catalogue of the run.
void printUtility(ui::Toolkit& tk, Runtime& rt);

// The list the utility stands on while it runs (for the formula functions
// LIST_*, X_VIEWLIST and EXEC_PPRINT called from its commands); nothing
// outside the utility or on an empty catalogue.
std::optional<ListEntry> utilityList(Runtime& rt);

}  // namespace qv::output
