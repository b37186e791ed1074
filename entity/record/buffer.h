// The record buffer of an entity: one memory variable <E>_<FIELD> per field
// of the table, so that form fields, callbacks, user formulas and command
// scripts called during an operation see the record being worked on.
//
// Layer: entity/record, over core (the work area of the entity's alias).
// Guarantees:
//   1. readBuffer copies the current record as one consistent version: it
//      copies again while the record's NB_UPD moved during the copy (another
//      workstation saved in between).
//   2. writeBuffer writes every field the table has from its variable, the
//      counter included; variables the table lacks (derived values) are never
//      written.
//   3. A new record's buffer holds blanks of each field's width, zeros, empty
//      dates, false, and counter 0; related names are blanks, their counters 0.
//
// Contents: declareBuffer, initBuffer, readBuffer, writeBuffer, nextCounter,
//           entityTable, entityArea, AreaScope, padKey.
#pragma once

#include <cstdint>
#include <string>

#include "entity/record/entity_def.h"

namespace qv::entity {

// The counter after a save: n + 1, and 0 past the largest value of a field
// `width` digits wide (999 -> 0 for the usual 3).
double nextCounter(double n, int width = 3);

// The table open under the entity's alias (null when it is not open) and its area.
table::Table* entityTable(Runtime& rt, const EntityDef& def);
int entityArea(Runtime& rt, const EntityDef& def);
// The catalogue title of an alias, else `fallback`.
std::string titleOf(Runtime& rt, const std::string& alias, const std::string& fallback = "");

// Selects an area for a scope and gives the caller's back.
class AreaScope {
 public:
  AreaScope(Runtime& rt, int area);
  ~AreaScope();
  AreaScope(const AreaScope&) = delete;
  AreaScope& operator=(const AreaScope&) = delete;

 private:
  Runtime& rt_;
  int saved_;
};

// A key padded (or cut) to the width of the key field: an exact code.
std::string padKey(table::Table& t, const std::string& field, const std::string& key);

// Declares the buffer private in the current frame (every field, the form's
// fields, the further buffer variables, the related names and counters),
// each NIL until filled.
void declareBuffer(Runtime& rt, const EntityDef& def);
// <E>_INIT: blanks and zeros, the form fields' init values, then afterInit.
void initBuffer(Runtime& rt, const EntityDef& def);
// <E>_READ: the current record (see guarantee 1), the related rows' names and
// counters, then afterRead. False when the table is not open or at its end.
bool readBuffer(Runtime& rt, const EntityDef& def);
// <E>_WRITE: into the current record (locked by the caller). False when a
// value does not fit its field (the record may be half-written: the caller
// abandons and the change is never flushed when it rolls back).
bool writeBuffer(Runtime& rt, const EntityDef& def);

}  // namespace qv::entity
