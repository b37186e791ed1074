// One definition of the current definable file (a row of tfl) as the
// operations and the browse read it: name, explanations, formulas, field
// filter and options.
//
// Layer: definable (subsystem 13), over the core's tables by alias.
//
// Contents: Definition, readDefinition, hasOption, explanations,
// kMissingDefinition, kMissingDefinitionCaps.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::definable {

struct Definition {
  std::string kind, number;
  std::string name;                   // DENUM, right-trimmed
  std::array<std::string, 4> expl;    // EXPL1..EXPL4, right-trimmed
  std::array<std::string, 6> oper;    // OPER1..OPER6, trimmed
  std::string filc, filv;             // the field filter (code, value formula)
  std::string options;                // TIPF
  std::string listKind;               // TIPL (lists; column kind of record windows)
  std::string filt;                   // FILT (cycle key, list filter), trimmed
  std::array<std::string, 3> groups;  // GR1..GR3, trimmed
  std::array<bool, 3> breaks{};       // FF1..FF3
  int nflut = 0;                      // NFLUT (file windows)
  std::string grutDa, grutNu;         // GRUT_DA, GRUT_NU (user groups), trimmed
  int counter = 0;                    // NB_UPD
};

// The definition of the current file with this kind and number; none when
// tfl has no such row (or cannot be opened).
std::optional<Definition> readDefinition(Runtime& rt, const std::string& kind,
                                         const std::string& number);
// Every definition of the current file of one kind, in number order; with
// user groups on, only those admitted to the user (user_groups.h).
std::vector<Definition> readDefinitions(Runtime& rt, const std::string& kind);

// The options contain the letter (case-sensitive).
bool hasOption(const Definition& d, char letter);
// EXPL1..EXPL4 without trailing empty lines.
std::vector<std::string> explanations(const Definition& d);
// Shown in menus: a name that is not empty and does not begin "<".
bool offered(const Definition& d);

inline constexpr const char* kMissingDefinition =
    "Modificari de alt utilizator. Operatie abandonata !";
inline constexpr const char* kMissingDefinitionCaps =
    "Modificari de alt utilizator. OPERATIE ABANDONATA !";

}  // namespace qv::definable
