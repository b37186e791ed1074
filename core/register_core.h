// Formula bindings of the application core's start-up, catalogue, tables by
// alias, locks, shutdown, error log, paths, files and external programs.
//
// Layer: core. Called once by the program's start-up. Functions that change
// or delete files, start programs or end the run are reachable from scripts
// only, never from stored formulas.
#pragma once

namespace qv {

class Registry;
void registerCoreFunctions(Registry& reg);

}  // namespace qv
