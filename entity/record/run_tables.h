// Small helpers of a business run over its work areas: tables by alias
// (opened when the catalogue lists them), typed field reads and writes by
// name, calls of other subsystems' functions by registry name, and the
// messages of the user interface reached the same way. Shared by the
// subsystems, which reach one another only through the registry.
//
// Layer: entity record, over core and the work areas.
//
// Guarantees:
//  1. No helper changes the selected work area of the caller.
//  2. Calls by registry name go through core/by_name.h; callWithRefs passes
//     every argument by reference and answers nullopt when not registered.
//
// Contents: area, catalogued, openTables, closeTables, text num date has
//           put, putVar, lookUp, keepApplicationJournals, callWithRefs,
//           typeFlags, standOnType, auditId, validationLogText, logContext, logValidationOpen,
//           logValidationClose, rollbackOrEnd, sayError, sayWarning.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/oplog.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::rundata {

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

// Writes a variable into a field of the same kind (text, number, date,
// logical); a value of another kind is the field's empty value. False when
// a number is no number (NaN, infinity) or the write failed; *bad names the
// field. A field the table lacks is no failure.
bool putVar(table::Table& t, const char* field, const Value& v, std::string* bad);

// Seeks `key` on order 1 of the alias's table and calls `use` on its live
// row; the table keeps its order and record. False when the table is not
// open, the key is blank or not found.
bool lookUp(Runtime& rt, const char* alias, const std::string& key,
            const std::function<void(table::Table&)>& use);

// Filters the open tjur to the journals of the running application
// (H_APPLCODE's letter in APLIC, "M" when none is set; or the letter given)
// that are not deleted. False when tjur is not open.
bool keepApplicationJournals(Runtime& rt, const std::string& letter = "");

// A registered function called with every argument passed by reference
// ("@var"): what it hands back is in args afterwards. nullopt when not registered.
std::optional<Value> callWithRefs(Runtime& rt, std::string_view name, std::vector<Value>& args);

// The flag letters of a document type (TRAN_FL, FAC_FL): the sub-memo
// "MACHETA" of the type's model "A" record for journal + type; "" when
// there is none. tdoc is left on the type of model "A" when it exists.
std::string typeFlags(Runtime& rt, const std::string& journal, const std::string& type);

// Puts tdoc on the type journal + type + model (order 1, soft: the nearest
// after it when there is none), its order kept: where the add's list of
// types (HLP_TDOCADD) starts. Nothing when tdoc is not open.
void standOnType(Runtime& rt, const std::string& journal, const std::string& type,
                 const std::string& model);

// The audit identifier of a validation (UPD_ID): kind + 5 blanks + "-" +
// today as "aaaa.ll.zz" + "-" + time + "-" + station (2) + "-" + journal +
// "-" + number + "-".
std::string auditId(Runtime& rt, char kind, const std::string& journal, const std::string& number);

// The operations-log text of a validation's outcome: "Anulare", "Calcul",
// "Validare finala" or "Validare proforma", the last two followed by
// " -cu consultare stare pe ANAF" when the partner's status was asked.
std::string validationLogText(const std::string& finalState, bool queried);
// The operations-log context of a change of the current record of `t`.
OpContext logContext(table::Table& t, const std::string& alias, const std::string& title,
                     const std::string& key, char oper = 'E');
// The log records around a validation's commit of the record of `t`
// (alias, title, key): the opening record ('<', with the text) under the
// log lock, false when the log is locked elsewhere or the record failed;
// then the closing record ('>').
bool logValidationOpen(Runtime& rt, table::Table& t, const std::string& alias,
                       const std::string& title, const std::string& key, const std::string& text);
void logValidationClose(Runtime& rt, table::Table& t, const std::string& alias,
                        const std::string& title, const std::string& key);

// The rollback of a failed validation's transaction; when the before-images
// cannot be put back the tables close, the error is shown and the program
// ends with `restoreFailed` (exit level 1).
void rollbackOrEnd(Runtime& rt, const std::string& error, const std::vector<std::string>& tables,
                   const std::string& restoreFailed);

// H_MESERR / H_MESWAR with a wait in seconds (0: until a key).
void sayError(Runtime& rt, const std::string& text, double seconds = 0);
void sayWarning(Runtime& rt, const std::string& text, double seconds);

}  // namespace qv::rundata
