// Offers the parties to formulas and scripts by name: the identifier
// validators (H_VALCIF H_VALCNP H_VALCIFCIF H_VALCIFEXT FIRM_VALCIF
// H_VERIFIBAN EXT_CRC), the typed partner code (VF_PART PICT_PART FLT_PART
// HLP_PART), and the entities firm, per, gest, sect, loc, jud, tari with
// their own functions (VF_FIRC HLP_FIRC PART_CSUPL FIRM_PLIC PER_PLIC
// ORACUR ...).
//
// Layer: parties. Called once by each program that links it, after the
// layers below.
#pragma once

namespace qv {
class Registry;
}

namespace qv::parties {

void registerPartiesFunctions(Registry& reg);

}  // namespace qv::parties
