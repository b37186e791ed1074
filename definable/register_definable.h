// The definable-file engine's functions offered to formulas and scripts by
// name: the registry (X_SETFIS, SAL_FINDEX, GET_XFISOBJ, SAL_GETNAMEXFIS,
// SAL_READNIVC), the descriptors (CMPS_BLDCMPLIST, VF_CMPS, H_MODCIMP,
// BLDINDORD, BLDFVAL), field codes and translations (CMPS_FLD, CMPS_ID,
// CMPTIP_CLIPTIP, CMPS_EXPR, CVIMPI, SAL_TRSFALIAS, CMPS_EXPRC, SAL_F2EXPR,
// BLDCB), the layout (CMPS_BLDSTR), pictures (SAL_PICTURE) and VER_SALLIB.
//
// Layer: definable (subsystem 13). registerDefinableFunctions() is called
// once by each program that links this subsystem; other subsystems reach
// these only by name.
#pragma once

namespace qv {
class Registry;
}

namespace qv::definable {

void registerDefinableFunctions(Registry& reg);

}  // namespace qv::definable
