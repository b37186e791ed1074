// The accounting product's database as this system reads it: a stand-in
// that the tests and the demo database map through the catalogue entry "c".
//
// Layer: core, over platform/table and the schema builders. The stand-in is
// a directory with its own catalogue FILES.DBF listing the fifteen aliases
// that the start-up maps (stat, apl, comp, aart, acm, ainr, cart, cbal, cinr,
// cm, cnr1, cont, crt1, tbal, tfis), and table files only for the seven that
// this system reads: apl, comp, stat, cont, cbal, ainr, acm.
// Guarantees:
//  1. Nothing is overwritten: a directory that already holds a catalogue is
//     StatusCode::Exists and stays as it was.
//  2. The chart's rows of one account are adjacent in order 1 (CONT + UM),
//     the blank-unit row first; a chart without UM has no unit rows.
//  3. Balances run from January to the month of the product's date; the
//     entries archives hold the same entries (acm one more, in the last month).
//
// Contents: QkaldStandIn, buildQkaldStandIn, kQkaldDirectory, appendQkaldEntry.
#pragma once

#include <string>
#include <vector>

#include "core/schema.h"
#include "platform/os/env.h"
#include "platform/value/date.h"

namespace qv::schema {

// The demo database's directory of the accounting product, relative to the
// data directory (the catalogue entry "c").
inline constexpr const char* kQkaldDirectory = "QKALD";

struct QkaldStandIn {
  bool units = true;        // cont has UM and PU (chart flag "X")
  bool destination = true;  // cont has DEST (chart flag "I")
  // comp: record 1 the program owner, record 2 the data owner.
  std::string programOwner = "MERIDIAN TRADE SRL";
  std::string dataOwner = "MERIDIAN TRADE SRL";
  // stat DATA: its year is the accounting year, its month the last one open.
  Date date = Date::fromYmd(2024, 6, 15);
};

Status buildQkaldStandIn(Env& env, const std::string& dir, const QkaldStandIn& options = {});

// The catalogue entry "c": the directory of the accounting product's
// database, which the start-up maps read-only.
void appendQkaldEntry(std::vector<TableSchema>& tables);

}  // namespace qv::schema
