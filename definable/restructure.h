// Rebuilding a definable data file under a new set of columns without ever
// losing a record: the engine behind every change of a file's fields
// (CMPS_SALSTR), the scan a narrowing asks about, and the settling of a
// rebuild a crash interrupted.
//
// Layer: definable (subsystem 13), over the core's catalogue and the table
// engine.
//
// Protocol (files in the data file's directory; T = "SALTMP" + station):
//   1. The data file is opened exclusively (no other station has it) and
//      stays so until the end; a refusal changes nothing.
//   2. T.DBF (and T.DBT) receive every record in record order, deleted ones
//      with their mark and memos, so record numbers stay; every index of
//      the catalogue is built over T under T's names; all are synced.
//   3. The switch note (data file name + ".RST") is written whole: the
//      renames to do and the layout the description must have for them.
//   4. The description change (the caller's, e.g. a cmps row) is made
//      durable. It is the point of no return: from then on the new files
//      are the file. Without one, the note itself is that point.
//   5. The renames (memo, indexes, table last) and the note's removal.
//   A crash anywhere leaves a note that the next opening of the file
//   (ensureDataFile, on any station) settles: when the description has the
//   note's layout the renames are finished, otherwise the temporary files
//   go and the old ones stay. Either way description and data agree.
//
// Guarantees:
//   1. A failed step before the point of no return (full disk, an index
//      that cannot be built, a refused description) leaves every old file
//      byte for byte and removes the temporary ones.
//   2. Values that do not fit the new width are counted before anything
//      is written (a number that does not fit is left blank, a text cut).
//
// Contents: Rebuild, RebuildEnd, rebuild, narrowingLosses, settleRebuild,
// cmps_SalStr.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/os/env.h"
#include "platform/table/field.h"
#include "platform/table/table.h"

namespace qv::definable {

// What a rebuild does with the data file's columns: each new column takes
// the old column of the same name unless `from` names another one ("" =
// starts empty: a closed field, 0 in a number column).
struct Rebuild {
  std::string code;         // the definable file's code
  table::Structure target;  // the new columns
  std::map<std::string, std::string> from;
  // Makes the new description durable (step 4); false: it was not made.
  // Empty: nothing to describe, the switch note is the point of no return.
  std::function<bool()> describe;
  // Fills the new table in place of the record-for-record copy (a
  // condensing run); the old table shows its deleted records too.
  std::function<Status(table::Table& from, table::Table& to)> fill;
  // Test hook: called at named points of the sequence.
  std::function<void(const char* point)> crashPoint;
};

enum class RebuildEnd {
  Done,       // the file has the new columns
  Busy,       // not opened exclusively: nothing changed
  Failed,     // a step failed: nothing changed (the cause was shown)
  Described,  // the description was refused: nothing changed
};

// Rebuilds the data file of r.code; messages go to the message line.
// env: the files' operating system (the run's when null).
RebuildEnd rebuild(Runtime& rt, const Rebuild& r, Env* env = nullptr);

// How many stored values would not fit the target (blanked numbers, cut
// texts); -1 when the data file cannot be read.
int narrowingLosses(Runtime& rt, const Rebuild& r);

// Finishes or undoes a rebuild a crash interrupted, for the catalogued file
// of the code. True when nothing is left to settle (or nothing was);
// false when it cannot be decided now (the file is in use, or a journal
// awaits its rollback).
bool settleRebuild(Runtime& rt, const std::string& code, Env* env = nullptr);

// CMPS_SALSTR(extra): rebuilds the current definable file from its field
// definitions; an extra code adds a column "S" + code shaped like the cmps
// row the cmps area stands on.
bool cmps_SalStr(Runtime& rt, const std::string& extra);

}  // namespace qv::definable
