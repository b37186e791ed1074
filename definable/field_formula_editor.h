// The formulas of a field in the field editor: the pane under the field
// form that lists them (CMPF_WFILE), and the form that views, adds, copies,
// edits and deletes one calculation formula (OP_CMPF), over the entity
// template's record windows and saves.
//
// Layer: definable (subsystem 13), over the entity template and the
// toolkit's browse windows.
//
// Guarantees:
//   1. Every change is a logged step under the row's lock and counter; an
//      add whose key (field, export code, condition value) exists is
//      refused with "Formula existenta. ADAUGARE ABANDONATA !".
//   2. The pane shows only the field's formulas of the edited kind; the
//      table's filter and record come back when it ends.
//
// Contents: cmpfEntity, PaneEnd, FormulaPane, cmpf_Val, titlOpList,
//           registerFieldFormulaEditor.
#pragma once

#include <array>
#include <string>

#include "definable/export_formula_pack.h"
#include "entity/record/entity_def.h"
#include "entity/record/table_scope.h"
#include "ui/toolkit/toolkit.h"

namespace qv::definable {

// The definition of cmpf over the entity template.
entity::EntityRef cmpfEntity();

enum class PaneEnd { Leave, Switch };  // Enter/Esc; Tab/Shift Tab

// CMPF_WFILE: the pane of the field's calculation formulas (an empty code:
// a field being added, none shown) from row `top` to the row above the
// last; CMPE_WFILE with an export file code: that export's formulas, a
// column per titled operand. Shown while it lives; its filter goes when it
// ends.
class FormulaPane {
 public:
  FormulaPane(Runtime& rt, const std::string& code, int top, const std::string& fexp = "  ");
  ~FormulaPane();
  FormulaPane(const FormulaPane&) = delete;
  FormulaPane& operator=(const FormulaPane&) = delete;
  // Runs the browse; `changes`: the formula operations are offered.
  PaneEnd run(bool changes);

 private:
  Runtime& rt_;
  entity::TableScope scope_;
  table::Table* t_ = nullptr;
  ui::Toolkit* tk_ = nullptr;
  ui::WindowRef w_;
  std::function<bool()> filter_;
  std::string filterText_;
};

// CMPF_VAL: the refusal of a condition value ("" accepted).
std::string cmpf_Val(Runtime& rt, const std::string& code, const std::string& fexp,
                     const std::string& value);

// CMPE_TITLOPLIST: the export form's operand variables (CMPF_A01 ..
// CMPF_B15) from a packed text, the operand titles of the export CMPF_FEXP
// and CMPF_NRFEXP, the highest operand with a title or an operand; a text
// not of the packed shape is told and counts as empty. The titles back.
std::array<std::string, kOperands> titlOpList(Runtime& rt, const std::string& packed);

// OP_CMPF, CMPF_VAL, CMPE_TITLOPLIST, CMPF_EPRINT (the lines of the export
// formula in the operand variables).
void registerFieldFormulaEditor(Registry& reg);

}  // namespace qv::definable
