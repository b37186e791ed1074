// The print utility "Utilitar de imprimare": the list catalogue shown as a
// list, with direct printing of a page range, the spool commands, viewing
// and deleting a stored list.
//
// Layer: output, over ui (list window, forms, pull-downs), the list
// catalogue (storedlists.h) and the command hook (commands.h).
// Guarantees:
//  1. A list file erased outside the system gives "Lista nu mai EXISTA pe
//     disc !" on view and "Fisierul <path> nu exista" on print; nothing else
//     changes.
//  2. Deleting takes the catalogue record's lock; the record is deleted
//     and the file erased only when the lock was had.
//  3. The built-in spool command hands the list file to the system's print
//     command from an argument vector.
#pragma once

#include <functional>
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

struct OutputHost;

// The catalogue's lists, not deleted; only those of `appCode` unless it is
// "" or "u".
std::vector<ListEntry> readListCatalogue(table::Table& lst, std::string_view appCode);

// X_VIEWLIST: false with "Lista nu mai EXISTA pe disc !" when the file is gone.
using ListViewer =
    std::function<void(const std::string& file, const std::string& title, int width, int length)>;
bool viewStoredList(const ListEntry& e, const std::string& listDir, const ListViewer& view,
                    std::string* error);

// LIST_DELETE (after the user confirmed): the record of `code` deleted under
// its lock, then the list file erased.
Status deleteStoredList(table::Table& lst, const std::string& code, const std::string& listDir);

// EXEC_PPRINT: H_GCMDPARAM set to {code, .T., list code, full path, name,
// printer, paper, date, time} and the command run; without such a command
// "PRINT1" runs the built-in LIST_IMPL. The result and the success flag.
bool execSpool(Runtime& rt, const std::string& command, const ListEntry& e,
               const std::string& listDir, const std::string& tmpDir, const std::string& station);

// H_PRINT: the utility window over the catalogue of the run (not re-entrant).
void printUtility(ui::Toolkit& tk, Runtime& rt);

}  // namespace qv::output
