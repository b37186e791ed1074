// The identifier checks that read the tables: a fiscal identifier judged by
// the country of a locality named, and a firm's fiscal identifier by the
// firm's code.
//
// Layer: parties, over validators.h and the locality and firm tables.
// Guarantees:
//   1. The checks change nothing; each table they open for the call is
//      closed again, a table the caller had open keeps its record when the
//      look-up fails.
//
// Contents: localityCountry, valCifCif, valCifExt, firmValCif.
#pragma once

#include <optional>
#include <string>

#include "parties/validators.h"
#include "platform/formula/runtime.h"

namespace qv::parties {

// The country code of a locality by its name; nullopt when unknown.
std::optional<std::string> localityCountry(Runtime& rt, const std::string& locality);
// H_VALCIFCIF.
CifCheck valCifCif(Runtime& rt, const std::string& value, const std::string& locality);
// H_VALCIFEXT: the firm's COD1 against its LOCALITATE; an unknown firm
// gives code + " - firma inexistenta !".
CifCheck valCifExt(Runtime& rt, const std::string& firm);
// FIRM_VALCIF: "" when valid, else "Firma: <code> <message>" (or the
// locality table's or the unknown firm's message).
std::string firmValCif(Runtime& rt, const std::string& firm);

}  // namespace qv::parties
