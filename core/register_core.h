// Formula bindings of the application core's start-up, catalogue, tables by
// alias, locks, shutdown, error log, paths, files and external programs.
//
// Layer: core. Called once by the program's start-up. Functions that change
// or delete files, start programs or end the run are reachable from scripts
// only, never from stored formulas.
#pragma once

namespace qv {

class Registry;
// In the Windows build the path functions of the Windows edition follow
// with registerWindowsPathFunctions.
void registerCoreFunctions(Registry& reg);
// The Windows edition's forms of H_ABSPATH, H_TRUEPATH, H_PATHVALID (drives
// and shares), H_TRPATH (target "W" by default), H_SETFILECASE (the mode
// changes only when forced), H_DIRCHANGE (-1 for a name that is no text),
// H_ALLF ("*.*"), H_DRIVE, H_CURDRIVE (the current directory's
// drive; another drive's directory is taken as its root), H_RESOURCE and
// H_VALFNAME (":" refused too), by the rules of core/windows_paths.h, over
// the ones registered before.
void registerWindowsPathFunctions(Registry& reg);

}  // namespace qv
