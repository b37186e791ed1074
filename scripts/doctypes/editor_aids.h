// What the section editor offers beside its memo window: the external
// editor hook TDOC_E with its record TDOC_PARAM, F1 in the editor (the
// form's field list in MODEL, the journal family's variables file through
// RUND in the other sections), and the page-format form.
//
// Layer: scripts/doctypes, over the command store, the toolkit's list and
// option windows and the entity template's record windows.
//
// TDOC_PARAM, the record the user command TDOC_E works on:
//   1 operation ("V"/"E")   2 section name
//   3 MODEL: the section text, else ""
//   4 MODEL: the form's field list, else the section text
//   5 result flag (.F.; the command sets .T. when it hands a text back)
//   6 the variables file name ("VAR_" + journal family + ".TXT" in the
//     directory of tjur)
// Field records of slot 4: the seven slots of the field list, slot 3 a
// label ("{NAME   }", "!NAME}" when the name does not fit, "{NAME_LONG_N..."
// past 15), slot 7 the printed length, empty slots 5 and 6 empty texts.
// The command is a user script: it starts whatever editor the installation
// set (CMD_ED starts the workstation's editor from its settings file, from
// an argument vector); nothing here builds a command line.
//
// Guarantees:
//   1. The text TDOC_E hands back takes the section's place in the internal
//      editor only when slot 5 is .T. and the text slot holds text; the
//      section itself changes only when that editor's text is saved.
//   2. A FORMULE that does not compile still gives its field list (names,
//      descriptions, lengths: nothing of it is evaluated).
//
// Contents: printedLength, fieldLabel, FieldRow, fieldRows, sectionAction, externalEditorExists,
//           chooseExternal, externalEdit, catalogueDir, variablesFile, installEditorF1,
//           pageFormatFields, pageFormatCheck, kPageFormatArg.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "entity/record/entity_def.h"
#include "ui/toolkit/toolkit.h"

namespace qv::doctypes {

// The printed length of a field: the number after the type letter, before
// the point ("N12.2" 12); the name's length + 2 without a type.
int printedLength(const std::string& typeLength, const std::string& name);
// The field's label of TDOC_PARAM (see above).
std::string fieldLabel(const std::string& name, int length);

struct FieldRow {
  std::string name, description, typeLength, picture, separators;
  int length = 0;  // printed length
};
// The fields of a FORMULE text, in order.
std::vector<FieldRow> fieldRows(const std::string& fields);

// The action of the editor over a section, "Modificare/ VALIDARE/ Formule"
// say: the option window's title and the log's label of the save.
std::string sectionAction(char op, const std::string& section);
// Whether the user command TDOC_E exists (looked up once per run).
bool externalEditorExists(Runtime& rt);
// The option window " Editor intern " / " Editor extern " over the current
// type; true for the external one.
bool chooseExternal(Runtime& rt, char op, const std::string& section);
// Runs TDOC_E over the section; the text it hands back (guarantee 1).
std::optional<std::string> externalEdit(Runtime& rt, char op, const std::string& section,
                                        const std::string& text, const std::string& fields);

// The directory of a catalogue entry, ending in "/" ("" when none).
std::string catalogueDir(Runtime& rt, const char* alias);
// "VAR_" + the journal's first two characters + ".TXT" in tjur's directory.
std::string variablesFile(Runtime& rt, const std::string& journal);
// F1 of the editor's window for `section` (see above).
void installEditorF1(Runtime& rt, ui::Toolkit& tk, ui::Window& memo, const std::string& section,
                     const std::string& fields, const std::string& journal);

// The page-format form: the mode argument of the record windows, its
// fields and its check ("" accepts; else the refusal, told, and the field
// read again).
inline constexpr char kPageFormatArg[] = "PGF";
std::vector<entity::FormField> pageFormatFields();
std::string pageFormatCheck(Runtime& rt, std::string* field);

}  // namespace qv::doctypes
