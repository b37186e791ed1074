// The ending signals of a run without a terminal (SIGTERM, SIGHUP, SIGINT):
// caught and kept, so that an unattended job ends in order between two of
// its steps instead of dying half-way.
//
// Layer: platform/term (the terminal's backends catch them the same way
// while a screen is shown).
//
// Contents: catchStopSignals, takeStopSignal.
#pragma once

namespace qv::term {

// From now on the three signals are kept instead of ending the process.
void catchStopSignals();
// The signal that arrived since the last call, once; 0 when none.
int takeStopSignal();

}  // namespace qv::term
