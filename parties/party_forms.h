// What the parties' entities share: form fields by label, the observations
// memo opened by "Modificati ?", warnings that pass after 2 seconds, the
// "corectati ?" question, delete guards on another table, the next code
// proposed on add, the web address a firm may open.
//
// Layer: parties, over the entity template and the toolkit.
//
// Contents: intArg, keyField, obsQuestion, warn askCorrect,
//           guardOn typedGuard, nextCode, plainWebAddress.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "entity/record/def_builders.h"
#include "entity/record/entity_def.h"
#include "ui/toolkit/window.h"

namespace qv::parties {

// ---- Columns, related rows, arguments ------------------------------------------------
// The template's builders (entity/record/def_builders.h).
using entity::columnOf;
using entity::relatedOf;
// A numeric argument of a pick list (top, left, bottom), nullopt when absent.
std::optional<int> intArg(const Args& a, int i);

// ---- Form fields ------------------------------------------------------------------
using entity::editable;
using entity::fieldOf;
using entity::locked;
using entity::requiredInAdd;
// The key of an add: "Cod vid !" (or `empty`) for blanks, `exists` when the
// table has it already.
entity::FormField keyField(const char* label, const char* name, const char* picture,
                           const char* alias, int width, const char* exists,
                           const char* empty = "Cod vid !");

// Where a memo editor stands (screen rows and columns of its frame).
struct MemoBox {
  int top = 0, left = 0, bottom = 0, right = 0;
};
// Where the editor of a form's memo stands, given the form's window; none:
// beside the form, from row 3 to the row above the message line.
using MemoPlace = std::function<MemoBox(ui::Toolkit&, const ui::Window& form)>;

// "Observatii:" answered "D" or "N" (variable <E>_OBSL): "D" opens the
// memo <E>_OBS in an editor of line width 50 beside the form (or where
// `place` puts it).
entity::FormField obsQuestion(const std::string& prefix, MemoPlace place = {});
// Edits the memo of variable `var` (line width 50); true when saved.
bool editMemo(Runtime& rt, const std::string& var, const std::string& title,
              const MemoPlace& place = {});

// The locality the form of `prefix` had when it was read (or last
// validated): a change of it brings the locality's postal code.
void rememberLocality(Runtime& rt, const std::string& prefix);
// The locality field's check: must exist unless `blankOk` and blank ("" or
// "Localitate INEXISTENTA !"); a changed one sets <prefix>_CODPOSTAL.
std::string localityCheck(Runtime& rt, const std::string& prefix, const Value& v, bool blankOk);

// ---- Messages --------------------------------------------------------------------
// An error shown for 2 seconds; the value is accepted.
void warn(Runtime& rt, const std::string& text);
// A warning beep and "<message>, corectati ? [D,N]:" (default "D"): true
// for "D". Without a screen: true.
bool askCorrect(Runtime& rt, const std::string& message);

// ---- Delete guards ----------------------------------------------------------------
// A guard on a table the catalogue may lack: a row whose `field` equals the
// variable keyVar (sought in `order`, or by a scan for order 0).
entity::DeleteGuard guardOn(const char* alias, int order, const char* field,
                            const std::string& keyVar, const char* progress,
                            const std::string& message);
// A guard on a typed partner code: `type` + "-" + the entity's code (padded to
// 7) sought in `order`, the row's two fields joined by "-" confirming it.
entity::DeleteGuard typedGuard(const char* alias, int order, char type, const std::string& prefix,
                               const char* keyVar, const char* typeField, const char* codeField,
                               const char* progress, const std::string& message);

// ---- Next code ---------------------------------------------------------------------
// The code proposed for a new record of the table open under `alias`: the
// last code by order 1 incremented (H_INCNRDOC), stepping back over the codes
// made of (width - 1) nines first; blank when it exists already, when the
// last code does not begin with a digit, or when it cannot be incremented.
std::string nextCode(Runtime& rt, const std::string& alias, const std::string& keyField);

// ---- Envelopes ---------------------------------------------------------------------
// A row of the envelope queue (table plic); the county and country come
// from the locality.
struct Envelope {
  std::string name, shortName, postal, locality, adr1, adr2;
};
// Appends it under the access check "ADDPLIC", the queue opened exclusively.
bool appendEnvelope(Runtime& rt, const Envelope& e);

// ---- Web pages ---------------------------------------------------------------------
// An address the web opener may be given: http://, https:// or www., with
// no blanks, quotes, control or shell characters.
bool plainWebAddress(const std::string& address);

}  // namespace qv::parties
