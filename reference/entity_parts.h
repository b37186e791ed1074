// What the reference tables' definitions share: the key check of an add, a
// field's state changed while its form is read, and the chapter keys of
// tables organised in chapters.
//
// Layer: reference, over the entity template and the toolkit's forms.
//
// Contents: keyValidation, plainMenu, setFieldState, chapterMove registerChapterMove chapterKeys,
//           pickChoice, registerPrint, applicationName.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entity/record/def_builders.h"
#include "entity/record/entity_def.h"

namespace qv::reference {

// The template's builders (entity/record/def_builders.h).
using entity::columnOf;
using entity::fieldOf;
using entity::relatedOf;

// The key field of an add: not blank (`empty`), not a key the entity's
// table has (`exists`); edits and views accept it as it is.
std::function<std::string(Runtime&, const Value&)> keyValidation(const std::string& alias,
                                                                 const std::string& keyField,
                                                                 const std::string& empty,
                                                                 const std::string& exists);
// The template's menu captions of the small reference tables: "Vizualizare",
// "Modificare", "Adaugare ", "Stergere", "Listare selectiva ", "Esc-revenire".
entity::MenuCaptions plainMenu();

// The field of the form being read whose variable is `var` takes `state`
// (entity::kLocked, kEditable, kRequired); nothing when no form is read.
void setFieldState(Runtime& rt, const std::string& var, int state);

// "Ctrl PgUp" shows the chapters (the level column filtered on "C", the code
// column's filter cleared), "Ctrl PgDn" the chapter of the current row (the
// level filter cleared, the code filtered on its first 3 characters); both
// beep on an empty view. The columns are found by their headings.
// The move itself on browse `w` for `key` (Ctrl PgUp or Ctrl PgDn); false
// on an empty view, another key or a browse without those columns.
bool chapterMove(Runtime& rt, ui::Window& w, const std::string& levelHeading,
                 const std::string& codeHeading, int key);
// <name>(nKey[, oBrowse]): chapterMove as formulas call it (ICM_RASFOIRE,
// VAMA_RASFOIRE), on the entity's table screen when no browse is given; a
// refusal beeps.
void registerChapterMove(Registry& reg, const std::string& name, const entity::EntityRef& def,
                         const std::string& levelHeading, const std::string& codeHeading);
std::vector<entity::BrowseKey> chapterKeys(const std::string& levelHeading,
                                           const std::string& codeHeading,
                                           const std::string& contentsHelp,
                                           const std::string& chapterHelp, bool inPickList);

// A pull-down of choices (caption, value) for an F1 help: the value chosen
// is handed back to the calling field or browse filter. False on Esc.
// A missing top or left centres the pull-down; it starts on entry `start`.
bool pickChoice(Runtime& rt, const std::string& title,
                const std::vector<std::pair<std::string, std::string>>& choices,
                std::optional<int> top, std::optional<int> left, bool enter = false, int start = 1);

// <E>_PRINT(n): list n (1 when not given) of the definition over the rows of
// the table screen's browse.
void registerPrint(Registry& reg, const entity::EntityRef& def);

// The application's name (the product of H_APPLIDNT) and code (H_APPLCODE).
std::string applicationName(Runtime& rt);
std::string applicationCode(Runtime& rt);

}  // namespace qv::reference
