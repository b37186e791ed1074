// The fixed-name hooks: the user commands the system looks up by a fixed
// code at fixed points (numbering, validation, printing, e-invoice and
// e-transport submission, imports and exports, start-up and end of run), and
// the run of a command chosen from a menu.
//
// Layer: scripts, over the command store. A missing command means the hook is
// skipped and the caller applies its standard behaviour; runHook says which
// of the two happened.
//
// Contents
//   hook codes        kHook* (exact codes, blank-padded to 6) and prefixes
//   HookResult        skipped / ran (ok or not)
//   runHook           the generic call point: variables in, section, result
//   hookCommands      the commands of a prefix family (menus)
//   runMenuCommand    a menu choice: log records, EXECUTE or whole text, END
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/columns/columns.h"
#include "platform/formula/runtime.h"
#include "scripts/store/command_store.h"

namespace qv::scripts {

// ---- Exact codes ----------------------------------------------------------------
inline constexpr std::string_view kHookRund = "RUND  ";   // open a document (X_1)
inline constexpr std::string_view kHookFnPrn = "FN_PRN";  // print device name
inline constexpr std::string_view kHookPrint = "PRINT ";  // spooling a stored list
inline constexpr std::string_view kHookPrint1 = "PRINT1";
inline constexpr std::string_view kHookDocPr = "DOC_PR";   // invoice / cash document print
inline constexpr std::string_view kHookXCont = "X_CONT";   // browse column total, not numeric
inline constexpr std::string_view kHookXCamp = "X_CAMP";   // field view of the current table
inline constexpr std::string_view kHookHcif = "HCIF  ";    // company look-up
inline constexpr std::string_view kHookVFirm = "VFIRM ";   // saving a company
inline constexpr std::string_view kHookVNomm = "VNOMM ";   // saving an item
inline constexpr std::string_view kHookTdocE = "TDOC_E";   // external editor of sections
inline constexpr std::string_view kHookTdocDi = "TDOCDI";  // document types from a table
inline constexpr std::string_view kHookTdocDe = "TDOCDE";  // document types to a table
inline constexpr std::string_view kHookFacEf = "FAC_EF";   // invoice browse: e-Factura
inline constexpr std::string_view kHookFacEt = "FAC_ET";   // invoice browse: e-Transport
inline constexpr std::string_view kHookFacEe = "FAC_EE";   // invoice browse: e-mail
inline constexpr std::string_view kHookFacEs = "FAC_ES";   // after an invoice is validated
inline constexpr std::string_view kHookTraEs = "TRA_ES";   // after a reception is validated
inline constexpr std::string_view kHookTraEt = "TRA_ET";   // reception browse
inline constexpr std::string_view kHookX2Af = "X2_AF ";    // after a number is given
inline constexpr std::string_view kHookX2Afa = "X2_AFA";
inline constexpr std::string_view kHookNrdMv = "NRD_MV";  // invoice numbering
inline constexpr std::string_view kHookNrdMb = "NRD_MB";
inline constexpr std::string_view kHookRFacF = "RFACF ";  // revaluation per cash record
inline constexpr std::string_view kHookPFacF = "PFACF ";  // provisions per cash record
inline constexpr std::string_view kHookRFacR = "RFACR ";  // per invoice line
inline constexpr std::string_view kHookRFurF = "RFURF ";  // per supplier sheet
inline constexpr std::string_view kHookRLotM = "RLOTM ";  // per lot
inline constexpr std::string_view kHookFacRl = "FACRL_";  // lot choice on invoice lines
inline constexpr std::string_view kHookCexp0 = "CEXP0 ";  // posting run and posting rows
inline constexpr std::string_view kHookCexp1 = "CEXP1 ";
inline constexpr std::string_view kHookCexp1R = "CEXP1R";
inline constexpr std::string_view kHookCexp1V = "CEXP1V";
inline constexpr std::string_view kHookCexp1I = "CEXP1I";
inline constexpr std::string_view kHookCexp2 = "CEXP2 ";
inline constexpr std::string_view kHookCexp3 = "CEXP3 ";
inline constexpr std::string_view kHookUcStoc = "UC_STOC";  // utility corrections (7: kept whole)
inline constexpr std::string_view kHookUoRec = "UO_REC";    // recodings
inline constexpr std::string_view kHookUoFir = "UO_FIR";
inline constexpr std::string_view kHookTxp394 = "TXP394";  // declaration partner data
inline constexpr std::string_view kHookJIncr = "J_INCR";   // update log: sets J_02A
inline constexpr std::string_view kHookGetWeb = "GETWEB";  // national bank rates (PGETWEB)
inline constexpr std::string_view kHookDocUti = "DOCUTI";  // help menu
inline constexpr std::string_view kHookDocOpe = "DOCOPE";
inline constexpr std::string_view kHookInit = "INIT  ";    // after connecting to accounting
inline constexpr std::string_view kHookImpExp = "IMPEXP";  // batch import/export

// Sections named by the hooks.
inline constexpr std::string_view kSectEfValid = "SECTIUNE_EF_VALID";
inline constexpr std::string_view kSectEtValid = "SECTIUNE_ET_VALID";
inline constexpr std::string_view kSectNrdFr1 = "NRD_MVFR1";
inline constexpr std::string_view kSectNrdFr2 = "NRD_MVFR2";
inline constexpr std::string_view kSectNrdI = "NRD_MVI";
inline constexpr std::string_view kSectLotAles = "LOT_ALES";
inline constexpr std::string_view kSectCautaLot = "CAUTA_LOT";
inline constexpr std::string_view kSectHelp = col::HELP;
inline constexpr std::string_view kSectValid = "VALID";
inline constexpr std::string_view kSectDeclaratii = "DECLARATII";
inline constexpr std::string_view kSectInitializari = "INITIALIZARI";
inline constexpr std::string_view kSectWhen = "WHEN";
inline constexpr std::string_view kSectExecute = "EXECUTE";

// ---- Prefix families --------------------------------------------------------------
inline constexpr std::string_view kPrefixPrint = "PRINT";
inline constexpr std::string_view kPrefixDocum = "DOCUM";  // help menu entries
inline constexpr std::string_view kPrefixDFac = "DFAC_";   // invoice add menu
inline constexpr std::string_view kPrefixStart = "1_";     // start of run
inline constexpr std::string_view kPrefixEnd = "9_";       // end of run
inline constexpr std::string_view kPrefixUtility = "UU";   // utility menu
// "FACRO" + digit 1..3 (sections HELP, VALID).
std::string facroCode(int digit);
// "X" + table name in 4 characters, "_" for blanks: the spreadsheet export
// menu ("Export in Excel", confirmation "E").
std::string exportPrefix(std::string_view table);
// "O" / "A" + table name: the operations menu (F10) of a browse.
std::string browseMenuPrefix(char letter, std::string_view table);
// "I" / "E" + module code: package import and export menus.
std::string packagePrefix(char letter, std::string_view module);

// ---- Calling a hook ---------------------------------------------------------------
enum class HookOutcome { Skipped, Succeeded, Failed };
struct HookResult {
  HookOutcome outcome = HookOutcome::Skipped;
  std::string endCode;
  bool ran() const { return outcome != HookOutcome::Skipped; }
  bool ok() const { return outcome == HookOutcome::Succeeded; }
};
// Runs the usable command `code` (section "" = the whole text; a named
// section that the command lacks skips the hook) after setting the given
// memory variables (created private for the call when they do not exist,
// so the caller reads the outputs through them afterwards).
HookResult runHook(Runtime& rt, std::string_view code, std::string_view section = "",
                   const std::vector<std::pair<std::string, Value>>& inputs = {});
// Whether a usable command has the code (and, when named, a non-empty section).
bool hookDefined(Runtime& rt, std::string_view code, std::string_view section = "");

// The menu run of a listed command: operations-log opening record
// "Executare comanda generala: " + code, the EXECUTE section for kind "w" or
// the whole text for kind "e" (confirmation "E"), closing record, end. A
// missing command gives code + kMissingCommand. True when the run succeeded.
inline constexpr std::string_view kMenuLogText = "Executare comanda generala: ";
bool runMenuCommand(Runtime& rt, const ListedCommand& cmd);

}  // namespace qv::scripts
