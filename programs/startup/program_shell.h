// The process around an edition's run, the same for every edition: the
// run's state, the toolkit over the terminal, the functions every edition
// has (core, tables, toolkit, forms, output), the palettes of the data
// directory, the console and the end of the process.
//
// Layer: programs. Each edition's main opens the shell, registers the
// subsystems it links, then runs its MAIN. The run's state lives until the
// process ends: X_END exits from inside the run, and the toolkit's registries
// may already be gone by the time static objects would be destroyed.
#pragma once

#include <functional>
#include <memory>

#include "platform/formula/runtime.h"
#include "platform/term/backend.h"
#include "programs/startup/edition.h"
#include "ui/toolkit/toolkit.h"

namespace qv::operations {

struct ProgramShell {
  Runtime& rt;
  ui::Toolkit& tk;
};

// The full-screen terminal; null after telling on the error output, with the
// program's name, why it could not be opened.
std::unique_ptr<term::Backend> openScreen(const char* program);

// Registers into reg what fill registers, except the names the edition
// withholds (EditionHooks::withholds).
void registerFor(const EditionHooks& ed, Registry& reg, const std::function<void(Registry&)>& fill);

// Makes the run over backend, its functions registered through registerFor.
// The console writes to the standard output;
// the end hook (X_END) gives the terminal back, writes the end line and an
// empty line and ends the process with the exit level. ed outlives the run.
ProgramShell openProgram(const EditionHooks& ed, std::unique_ptr<term::Backend> backend);

}  // namespace qv::operations
