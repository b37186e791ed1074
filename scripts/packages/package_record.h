// The package record: the one shared record of named fields through which a
// package command's sections and the importers and exporters hand values to
// each other (memory variable PAC_REC, a list of {name, value} pairs).
//
// Layer: scripts/packages, over the formula runtime.
//
// Guarantees:
//  1. A run makes its record afresh (newRecord): every field NIL but the
//     control fields the run sets itself.
//  2. Field names are matched exactly (case-sensitive); writing a name the
//     record lacks changes nothing, reading one gives NIL.
//  3. The record is a private variable of the caller's frame: the sections
//     it runs see it, the caller of the run never does.
//
// Contents: control field names kPac* kDoc* kRezolvat, exportFields,
//           importFields, newRecord, writeField, readField, fieldText,
//           fieldTrue, hasRecord.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/value.h"

namespace qv::packages {

inline constexpr char kRecordVar[] = "PAC_REC";
inline constexpr char kPacCod[] = "PAC_COD";
inline constexpr char kPacObs[] = "PAC_OBS";
inline constexpr char kPacValidare[] = "PAC_VALIDARE";
inline constexpr char kPacJurnalizare[] = "PAC_JURNALIZARE";
inline constexpr char kPacStare[] = "PAC_STARE";
inline constexpr char kPacErrMsg[] = "PAC_ERRMSG";
inline constexpr char kPacSfr[] = "PAC_SFR";
inline constexpr char kDocSfr[] = "DOC_SFR";
inline constexpr char kDocExport[] = "DOC_EXPORT";
inline constexpr char kRezolvat[] = "REZOLVAT";

// The control fields of an exporter's record and of an importer's.
const std::vector<std::string>& exportFields();
const std::vector<std::string>& importFields();

// Declares PAC_REC private in the current frame with `fields` (each once, in
// order), all NIL.
void newRecord(Runtime& rt, const std::vector<std::string>& fields);
// PAC_WRITEFLD: false when the record has no such field (nothing changes).
bool writeField(Runtime& rt, std::string_view name, const Value& v);
// PAC_READFLD: NIL for a name the record lacks.
Value readField(Runtime& rt, std::string_view name);
// The field as text ("" when it is not one) and as a logical (true only for .T.).
std::string fieldText(Runtime& rt, std::string_view name);
bool fieldTrue(Runtime& rt, std::string_view name);
// Whether a package record is visible (a run is going on).
bool hasRecord(Runtime& rt);

}  // namespace qv::packages
