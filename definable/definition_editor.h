// The editor of a definable file's definitions (OP_TFL) over the entity
// template: the browse TFL_ALL of the current file's rows of tfl with its
// count cells, the record windows of each kind, copying, moving and
// emptying a definition with its field marks (TFL_OPER) and the picker
// HLP_TFL.
//
// Layer: definable (subsystem 13), over the entity template's screens.
//
// Guarantees:
//   1. Deleting a window or list checks the row's counter first; its mark
//      position is emptied and the row deleted in one step of the
//      operations log (a refused delete keeps the marks).
//   2. TFL_OPER writes under the locks it names and the operations log,
//      raises NB_UPD of each row it writes, and moves or copies the marks
//      in the same step.
//   3. OP_TFL reloads the help-window catalogue when it ends.
//
// Contents: tflEntity, tfl_AfNCol, tfl_AfLat, tfl_Oper, registerDefinitionEditor.
//
// Names: the tfl_Xxx functions keep the names of the formulas they are
// (tfl_AfLat is TFL_AFLAT); the registry holds those names as data.
#pragma once

#include <string>

#include "entity/record/entity_def.h"

namespace qv {
class Registry;
}

namespace qv::definable {

// The definition of tfl over the entity template.
entity::EntityRef tflEntity();
// The "NrCmp" and "Latime" cells of the browse.
std::string tfl_AfNCol(const std::string& kind, int count);
std::string tfl_AfLat(const std::string& kind, int width);
// TFL_OPER: "COPIERE", "MUTARE" or "GOLIRE" of the current definition.
bool tfl_Oper(Runtime& rt, const std::string& op);
// OP_TFL, the template's TFL_* names, TFL_OPER, HLP_TFL, the cells, the
// option pop-ups and VALLOPER1.
void registerDefinitionEditor(Registry& reg);

}  // namespace qv::definable
