// The formula bindings of the definable-file operations: OP_SAL,
// X_USE_X_FIS, SAL_CALCN, SAL_CALCA, the operation's field filter (XOP_*)
// and the file maintenance (FIS_STERGERE, FIS_REORG, FIS_ZSTERGERE).
// Called by registerDefinableFunctions.
//
// Layer: definable (subsystem 13).
#pragma once

namespace qv {
class Registry;
}

namespace qv::definable {

void registerOperationFunctions(Registry& reg);
// The record windows and their helpers (register_record_windows.cpp).
void registerRecordWindowFunctions(Registry& reg);

}  // namespace qv::definable
