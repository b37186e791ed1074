// The one set of builders of a definition's parts: browse columns, form
// fields with their state rules, related rows. Every entity definition
// (reference/, parties/) writes its tables with them, so a part is built
// the same way wherever it is declared.
//
// Layer: entity/record, over the definition (entity_def.h) only; no screens.
//
// Contents: columnOf, fieldOf, requiredInAdd editable locked nameNote, relatedOf.
#pragma once

#include <functional>
#include <string>

#include "entity/record/entity_def.h"

namespace qv::entity {

// ---- Browse columns ----------------------------------------------------------------
// A column showing `field` (empty: the caller sets `data`), searched in index
// `order` (0 none), F1 the registry name `help`; `substring` makes the typed
// filter match anywhere, case ignored.
BrowseColumn columnOf(const std::string& heading, const std::string& field, int order = 0,
                      const std::string& help = "", bool substring = false,
                      const std::string& picture = "");

// ---- Form fields ------------------------------------------------------------------
// A field of the form; picture "" = from the table field; state empty = the
// template's rule (the key required in an add, locked in view and delete).
FormField fieldOf(const std::string& label, const std::string& name,
                  const std::string& picture = "", std::function<int(const FormMode&)> state = {});
// State rules: locked in view and delete, required in an add, editable otherwise.
int requiredInAdd(const FormMode& m);
// Locked in view and delete, editable otherwise.
int editable(const FormMode& m);
// Always locked (a value shown, computed from others).
int locked(const FormMode& m);
// The note after a field that refers to a row: "--> " + the variable
// `nameVar` (the name its related row captured), trailing blanks cut.
std::function<std::string(Runtime&)> nameNote(const std::string& nameVar);

// ---- Related rows ------------------------------------------------------------------
// A row of `alias` whose key `field` the buffer suffix keyField holds; its
// `nameField` and counter are captured into nameVar and counterVar.
RelatedRow relatedOf(const std::string& alias, const std::string& keyField,
                     const std::string& field, const std::string& nameField,
                     const std::string& nameVar, const std::string& counterVar,
                     const std::string& missing);
// The usual one: key COD, name DENUM into <prefix>_DENUM, counter <prefix>_NB_UPD.
RelatedRow relatedOf(const std::string& alias, const std::string& keyField,
                     const std::string& prefix, const std::string& missing);

}  // namespace qv::entity
