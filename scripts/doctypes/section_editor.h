// The section editor of a document type (TDOC_OPFORM) and the export and
// import of sections as text files (TDOC_EXP, TDOC_IMP).
//
// Layer: scripts/doctypes, over the entity template's record protocol, the
// toolkit's memo window and the print engine's list-code filter.
//
// Storing a section (the editor's and the import's save): the text goes
// into the container; one it cannot hold is reported ("Depasire lungime sir
// descriptor !") and the save goes on with what the container kept. The
// check runs on the section as stored, so OK never says "passed" for a text
// the container cut or refused. The flags: VALIDARE 2, FORMULE 3 (and, when
// it passes, MODEL 4 again against the new fields), MODEL 4, CONTARE 5,
// INITIALIZARE 6; MACHETA and TXTLIBER are not checked. A failing check
// never blocks the save.
//
// Export names: the temporary directory + the type code (through the list
// code filter, so no "/" or ".." leaves the directory) right-padded with "_"
// to five + the model ("_" for " ") + E1/V/M1/M2/C + ".TXT".
//
// Contents: StoreResult, storeSection, transferLabel, exportName, exportText, sectionEditor,
//           sectionEntries, sectionsMenu, transferEntries, transferMenu.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entity/record/record_protocol.h"

namespace qv::doctypes {

struct StoreResult {
  bool tooLong = false;              // the container could not hold the text
  std::optional<std::string> error;  // the check's message ("EROARE: ...")
  entity::Result saved;
};
// Stores `text` as `section` of the buffer's type (read by the caller) and
// saves the record; lines per page for the FORMULE check (100 for imports);
// actionLabel: the log's label of the save.
StoreResult storeSection(Runtime& rt, const entity::EntityDef& def, const std::string& section,
                         const std::string& text, int linesPerPage = 100, bool import = false,
                         const std::string& actionLabel = "");
// TDOC_EXP / TDOC_IMP of the current record's section, each inside a log
// step labelled "Export "/"Import " + transferLabel. The import's `file` ""
// = picked by the user in the temporary directory (the chooser titled with
// the label in capitals), or the export name when no screen runs. False
// (told) when refused, not picked or the file fails.
bool exportSection(Runtime& rt, const entity::EntityDef& def, const std::string& section);
bool importSection(Runtime& rt, const entity::EntityDef& def, const std::string& section,
                   std::string file = "");

// The log's label of a section's export and import ("Export " / "Import " +
// it): "Formular ", "Formule de model ", "Formule de contare ", "Text liber ",
// "Formule de validare ".
std::string transferLabel(const std::string& section);
// The export file name of a section (nullopt: the section is not exported).
std::optional<std::string> exportName(const std::string& tempDir, const std::string& code,
                                      char model, const std::string& section);
// The text re-wrapped at 254 characters, each line right-trimmed, CR LF
// between lines and after the last one only when the section ended so.
std::string exportText(const std::string& section);

// TDOC_OPFORM(section, op) over the current tdoc record: access, the memo
// window (view or edit), the store and save. True when saved.
bool sectionEditor(Runtime& rt, const entity::EntityDef& def, const std::string& section, char op);

}  // namespace qv::doctypes

namespace qv::doctypes {

// The section entries of the current type for its model: {caption,
// section}; a checked section whose flag is set is marked "?" instead of
// the bullet.
std::vector<std::pair<std::string, std::string>> sectionEntries(char model, const std::string& ok);
// The pull-down of those entries ("Vizualizare" / "Modificare" sections of
// the current record); the chosen one opens in the editor, and a save marks
// the entries again at once.
// With `withRecord` the pull-down of the bar's "Vizual." / "Modif.": "Tip
// document" (the record form) first, then the sections, which beep on a type
// whose journal does not list the application.
bool sectionsMenu(Runtime& rt, const entity::EntityDef& def, char op, bool withRecord = false);
// The sections a type exports and imports as text files, for its model:
// {caption, section} (TXTLIBER and VALIDARE of model A, MODEL and FORMULE of
// models A to Z, CONTARE of models " " and A).
std::vector<std::pair<std::string, std::string>> transferEntries(char model);
// The "Export" / "Import" pull-down of the current record: its sections
// through TDOC_EXP / TDOC_IMP, then "in DBF sel." / "din DBF" (the user
// commands TDOCDE / TDOCDI). True when the chosen one was done.
bool transferMenu(Runtime& rt, const entity::EntityDef& def, bool import);

}  // namespace qv::doctypes
