// The receipts' small helpers over the run: tables by alias (opened when
// the catalogue lists them), typed field reads and writes by name, calls of
// other subsystems' functions by registry name, and the messages of the
// user interface reached the same way.
//
// Layer: stock, over core and the work areas.
//
// Guarantees:
//  1. No helper changes the selected work area of the caller.
//  2. A function of another subsystem that is not registered answers as the
//     registry answers a formula that calls it (its error, through the
//     error handler); callOptional answers nullopt instead.
//
// Contents: area, catalogued, openTables, text num date put, callNamed,
//           callOptional, receiptLots, typeFlags, tranText, tranDate,
//           sayError, sayWarning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::stock {

// The table open under `alias`, or null.
table::Table* area(Runtime& rt, std::string_view alias);
// Whether the catalogue lists the alias.
bool catalogued(Runtime& rt, std::string_view alias);
// Opens the aliases that are not open yet (h_UseAlias), keeping the
// selected area; *opened receives those it opened. False when one failed.
bool openTables(Runtime& rt, const std::vector<std::string>& aliases,
                std::vector<std::string>* opened = nullptr);
// Closes the aliases (the ones openTables opened), keeping the selected area.
void closeTables(Runtime& rt, const std::vector<std::string>& aliases);

// Field reads of the current record: "" / 0 / the empty date when the table
// has no such field.
std::string text(table::Table& t, std::string_view field);
double num(table::Table& t, std::string_view field);
Date date(table::Table& t, std::string_view field);
bool has(table::Table& t, std::string_view field);
// Writes a field when the table has it (numbers rounded to the field's
// decimals by the table layer); false when the write failed.
bool put(table::Table& t, std::string_view field, const Value& v);

// A registered function called with values (no references); see guarantee 2.
Value callNamed(Runtime& rt, std::string_view name, std::vector<Value> args = {});
std::optional<Value> callOptional(Runtime& rt, std::string_view name, std::vector<Value> args = {});
// The same with every argument passed by reference ("@var"): what the
// function hands back is in args afterwards. nullopt when not registered.
std::optional<Value> callWithRefs(Runtime& rt, std::string_view name, std::vector<Value>& args);

// The live lots of receipt `number` (lotm order 4), in their order; lots
// keeps its order.
std::vector<std::uint32_t> receiptLots(table::Table& lots, const std::string& number);

// The flag letters of a receipt type (TRAN_FL): the sub-memo "MACHETA" of
// the type's model "A" record for journal + type; "" when there is none.
// tdoc is left on the type of model "A" when it exists.
std::string typeFlags(Runtime& rt, const std::string& journal, const std::string& type);

// The receipt buffer's TRAN_<field>: its text ("" when it holds none) and
// its date (the empty date).
std::string tranText(Runtime& rt, std::string_view field);
Date tranDate(Runtime& rt, std::string_view field);

// H_MESERR / H_MESWAR with a wait in seconds (0: until a key).
void sayError(Runtime& rt, const std::string& text, double seconds = 0);
void sayWarning(Runtime& rt, const std::string& text, double seconds);

}  // namespace qv::stock
