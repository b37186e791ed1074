// Small tools of record screens: the help-column list of a browse read from
// the settings, and the tools a form's own code calls while it is being
// read (re-validation, redisplay, a memo window run from a field, the key
// loop of a record window with bottom-row buttons).
//
// Layer: scripts, over the core's settings (S_PARAM sections) and the
// toolkit's forms.
//
// Guarantees:
//  1. Re-validation and redisplay are not re-entrant: a call made while one
//     is running (from a validation it runs, say) returns at once.
//  2. Re-validation never touches a field awaiting entry or a locked one;
//     each field validated gets the error text of its own validation.
//  3. The record-window key loop returns every key it does not handle
//     itself (mouse moves, a drag of the window, the "Fx" button).
#pragma once

#include <string>
#include <vector>

#include "platform/value/value.h"
#include "ui/form/form.h"
#include "ui/toolkit/toolkit.h"

namespace qv::scripts {

// The names of a help-column setting: the text elements of a list,
// normalised (lower case, no blanks); anything that is no list gives none.
std::vector<std::string> helpColumnsOf(const Value& setting);
// X_READ_HLPCOL(cSection, cName): the setting cName of section cSection
// (default an empty list) through helpColumnsOf.
std::vector<std::string> readHelpColumns(Runtime& rt, const std::string& section,
                                         const std::string& name);

// X_REVALID: the post-validation of every field neither unfilled (status
// 1) nor locked (4); status 3 when valid, 2 when not. False when a
// re-validation was already running.
bool revalidateFields(ui::Toolkit& tk, const std::vector<ui::GetRef>& fields);
// X_REFRESH: labels redrawn in colour 2 at their place in the active window
// (with their picture), fields after taking their computed value.
bool refreshItems(ui::Toolkit& tk, const std::vector<ui::FormItem>& items);
// X_RUNMEMOINGET: the field becomes valid; with flag "D" the memo window
// runs, the flag becomes "N" and the field is the next one to read.
bool runMemoInGet(ui::Toolkit& tk, const ui::WindowRef& memo, std::string& flag,
                  const ui::GetRef& field);

// X_READVWK's buttons: {"f","Fx"}, {"u","<"}, {"d",">"}, {"x","Esc"} with
// arrows, else {"f","Fx"}, {"x","Esc"}.
std::vector<ui::Toolkit::Button> recordWindowButtons(bool arrows);
// X_READVWK: rebuilds the window's bottom-row buttons, paints them and
// reads keys without time limit; the first key it does not handle.
int readRecordWindowKey(ui::Toolkit& tk, const ui::WindowRef& w,
                        const std::vector<ui::Toolkit::Button>& buttons);

}  // namespace qv::scripts
