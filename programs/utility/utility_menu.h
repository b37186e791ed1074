// The menu "Utilitar qVELTO" of the maintenance utility and its small
// dialogs: the recommendation window MES_REC, the question EXECUTATI, the
// key read MY_INKEY, the "Utilitare" entries' CB_UTIL.
//
// Layer: programs, over the operations program's menu table (MenuPad,
// MenuRow): a row whose registry function is absent is absent, so the
// checks, corrections and purge appear as their subsystems register them.
//
// Entries, in order: " Verificari ", " Corectari ", " Ordine ",
// " e-Facturi " (the definable files U3, U4, U5, Q1 that are active),
// " Utilitare " (the user commands beginning "UU"), " Terminare ".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "programs/operations/main_menu.h"
#include "ui/toolkit/toolkit.h"

namespace qv::utility {

// What the menu's actions reach in the run.
struct UtilityMenuHost {
  std::function<void()> clearErrors;    // the check's error counter cleared
  std::function<void(bool)> setViewed;  // the view flag
};

// The bar's entries (widths of their pull-downs).
std::vector<operations::MenuPad> utilityPads(Runtime& rt);
// The rows of every entry, the definable files and the "UU" commands
// included.
std::vector<operations::MenuRow> utilityRows(Runtime& rt, const UtilityMenuHost& host);

// MES_REC(n): the lines of the recommendation window (n = 1 before the
// checks, any other n before changes).
std::vector<std::string> mesRecLines(int n);
// MES_REC(n): shows the window "RECOMANDARI"; true.
bool mesRec(ui::Toolkit& tk, int n);
// EXECUTATI(): "Executati? [D/N] : " on the bottom row, default D; true only
// for D (Esc or N clear the row).
bool executati(ui::Toolkit& tk);
// MY_INKEY(n): a key read that skips mouse-move events.
int myInkey(ui::Toolkit& tk, double seconds);
// CB_UTIL(cCode): the user command made active (with its confirmation and
// wait message), run and ended.
void cbUtil(Runtime& rt, const std::string& code);

inline constexpr const char* kMenuTitle = "Utilitar qVELTO";
inline constexpr const char* kExecutati = "Executati? [D/N] : ";

}  // namespace qv::utility
