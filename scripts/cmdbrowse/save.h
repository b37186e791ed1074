// Saving a command edited in the command browser's form: the open-duplicate
// rule first, then the entity protocol (record lock, update counter,
// operations-log records around the change).
//
// Layer: scripts, over the toolkit's record save and the core's log.
//
// Guarantees:
//  1. A save that would leave two open commands with one code for one
//     application writes nothing ("Exista comanda deschisa ...").
//  2. Another workstation's save in between is never overwritten; the
//     record lock is released on every path.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "scripts/cmdbrowse/rules.h"
#include "scripts/cmdtext/format.h"

namespace qv::scripts {

// The live rows of gcmd other than `self` as the open-duplicate rule sees
// them; the table is back on its record afterwards.
std::vector<CodeUse> otherCommandRows(table::Table& gcmd, std::uint32_t self);

enum class CommandSave { Saved, Duplicate, ChangedElsewhere, Locked, Failed };

// Saves `fields` into record `record` of the open gcmd table, whose update
// counter was `counterRead` when the form read it.
CommandSave saveCommand(Runtime& rt, table::Table& gcmd, std::uint32_t record, double counterRead,
                        const CommandFields& fields);

// The delete of record `record` under its lock when its counter is still
// `counterRead`, between its operations-log records; Saved when deleted.
CommandSave removeCommand(Runtime& rt, table::Table& gcmd, std::uint32_t record,
                          double counterRead);

// The operations-log record of a change to gcmd: '<' before, '>' after.
bool logCommandChange(Runtime& rt, table::Table& gcmd, char oper, char what);

inline constexpr const char* kDeletedElsewhere =
    "Modificari de alt Utilizator. STERGERE ABANDONATA !";

}  // namespace qv::scripts
