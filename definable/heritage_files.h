// The conventions of the heritage definable files, fixed codes a registry
// may hold beside its own: periods "L_", persons "P_", a nomenclature "N_"
// with "N1", "N2", "N8", groups "G_", team sheets "T_". Their key fields by
// field id (the two characters after a file's code), their built-in pick
// lists, and the reference check before one of their records is deleted.
//
// Layer: definable (subsystem 13), over the key lookup and pick lists of
// definable files (file_pick.h) and the nomenclature aliases (nomenclature_aliases.h).
//
// Key fields (a field not bound to a nomenclature file):
//   id    own file (adding: the key must be new)   other files: bound to
//   "00"  L_                                       L_
//   "03"  P_ and the application's own file        the persons ("per "),
//                                                  else P_
//   "04"  -                                        the sections ("sect")
//   "05"  N_                                       N_
//   "12"  G_                                       G_
// A heritage file that is not registered binds nothing.
//
// Contents: heritageAlias, heritageMenuFile, heritageFixedKey, heritageOwnKey, heritageLayout,
// val_Del, registerHeritageFiles.
#pragma once

#include <optional>
#include <string>

#include "definable/file_pick.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::definable {

// The alias a field of the current file is checked and picked against by
// its id ("" when none).
std::string heritageAlias(Runtime& rt, const Value& descriptor);

// The heritage file whose help-window menu F2 offers on a field of the
// current file bound to it by its id ("L_", "N_", "G_"; "" for others).
std::string heritageMenuFile(Runtime& rt, const Value& descriptor);

// Whether the field is its own heritage file's key that stays as it is
// when a record is edited (the period of "L_").
bool heritageFixedKey(Runtime& rt, const Value& descriptor);

// When adding to a heritage file (or persons to the application's own
// file), the message refusing a key that exists already; "" otherwise.
std::string heritageOwnKey(Runtime& rt, const Value& descriptor, const Value& value);

// The built-in pick-list layout of a heritage file without a help window
// of its own (none for other codes or when no listed column exists).
std::optional<PickLayout> heritageLayout(Runtime& rt, const std::string& code);

// VAL_DEL: the current record of L_, P_, N_ or G_ may be deleted (no other
// registered file refers to its key; not the current period of L_);
// true for other files. The refusal is shown.
bool val_Del(Runtime& rt);

// VAL_DEL, VF_SAL_L_ ... VF_SAL_XX, HLP_SAL_L_ ... HLP_SAL_XX.
void registerHeritageFiles(Registry& reg);

}  // namespace qv::definable
