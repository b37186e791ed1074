// The print form of a document type: the field list of FORMULE
// (H_BLDDSCROBJ), the form reader and compiler of MODEL, their checks
// (TDOC_VFFMSINTAX, TDOC_VFMSINTAX) and the renderer behind TDOC_FRMPROCESS.
//
// Layer: scripts/doctypes, over the formula evaluator and the print
// engine's line splitting.
//
// Field list: one field per logical line of FORMULE ("//" lines skipped and
// ending a logical line; a line beginning with a blank continues the one
// before), "name;description;expression;type+length;picture;separators",
// each a record of seven slots: 1 name, 2 description, 3 value callback,
// 4 type and length, 5 picture, 6 separators (the sixth text evaluated),
// 7 evaluations since the form's "#INCEPUT".
//
// Form: sections "#NAME need" in column 1 (none: one "#RIND" section); rows
// are text lines with "{name}" placeholders (the width includes the braces),
// "#DACA {f}" ... "#SFIRSITDACA", "#EXECUTA {f}" / "# {f}".
//
// Rendering (FCALL, 11 slots: 1 count, 2 page, 3 row, 4 column, 5 width,
// 6 text length, 7 text width, 8 separators, 9 -, 10 field list, 11 tab 4):
//   - a field returning nothing suppresses its line (the row does not move);
//   - an "N" field too wide prints asterisks and says so; "@T" prints
//     unpadded; a field with separators wraps, and its continuation lines
//     keep the vertical rules (179, 186) of the first line;
//   - a section whose need (or its footer's) reaches the page's end breaks
//     the page first: footer, padding, header; XF_NEWPG asks for a skip.
//
// Contents: buildFieldList, fieldTexts, FormPart, FormRow, FormSection, CompiledForm,
//           compileForm, checkFields, checkForm, FormState, renderSection,
//           requestPageSkip.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::doctypes {

// H_BLDDSCROBJ: the field list as a formula array of 7-slot records.
Value buildFieldList(Runtime& rt, const std::string& text);
// The six texts of each field of FORMULE (trimmed), nothing evaluated.
std::vector<std::vector<std::string>> fieldTexts(const std::string& text);

struct FormPart {
  bool field = false;
  std::string text;  // literal text, or the field's name (capitals, "_" for blanks)
  int width = 0;     // a placeholder's width, braces included
};

enum class FormRowKind { Text, If, Execute };

struct FormRow {
  FormRowKind kind = FormRowKind::Text;
  std::vector<FormPart> parts;
  std::vector<FormRow> nested;  // If: its rows up to "#SFIRSITDACA"
  int line = 0;
};

struct FormSection {
  std::string name;
  int need = 0;
  std::vector<FormRow> rows;
};

struct CompiledForm {
  std::vector<FormSection> sections;
  const FormSection* find(const std::string& name) const;
};

struct FormError {
  std::string reason;
  int line = 0;
  int expr = 0;
};

// Reads and compiles a form (width: the lines' width; tab: the tab size).
// `check`: the editor's wording of the pairing errors.
std::shared_ptr<CompiledForm> compileForm(const std::string& text, FormError* err,
                                          bool check = false, int width = 999, int tab = 4);
// TDOC_VFFMSINTAX without the screen ("EROARE: ... Formula, pag:..., lin: ...").
std::optional<std::string> checkFields(Runtime& rt, const std::string& text, int linesPerPage);
// TDOC_VFMSINTAX without the screen ("EROARE: ... Formular, pag:..., lin:...").
std::optional<std::string> checkForm(Runtime& rt, const std::string& form,
                                     const std::string& fields, int width, int tab = 4);

// The form state of one print job: FCALL's record and the pending skip.
struct FormState {
  Value fcall;  // the 11-slot array
  int pendingSkip = 0;
  FormState(const Value& fieldList, int textLength, int textWidth);
  int page() const;
  int row() const;
};

// Renders a section with its optional footer and header (names, "" none);
// the text with CR LF line ends ("" when the section does not exist).
std::string renderSection(Runtime& rt, const CompiledForm& form, FormState& state,
                          const std::string& section, const std::string& footer,
                          const std::string& header);

// XF_NEWPG(rows): asks the form being rendered for a page skip.
void requestPageSkip(Runtime& rt, std::optional<int> rows);

}  // namespace qv::doctypes
