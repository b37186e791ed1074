// Private parts of the Runtime shared by its implementation files.
//
// Layer: platform/formula (internal).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/formula/runtime.h"
#include "platform/formula/symbol.h"

namespace qv {

struct Runtime::Undo {
  formula::Symbol* sym;  // null: neutralised by RELEASE
  Value value;
  formula::Symbol::State state;
  int level;
};

struct Runtime::SymbolTable {
  std::unordered_map<std::string, std::unique_ptr<formula::Symbol>> map;
};

// Registers the built-in library (the builtins_*.cpp files).
void registerTextFunctions(Registry& reg);
void registerNumericFunctions(Registry& reg);
void registerDateTimeFunctions(Registry& reg);
void registerArrayFunctions(Registry& reg);
void registerFileFunctions(Registry& reg);
void registerRuntimeFunctions(Registry& reg);

}  // namespace qv
