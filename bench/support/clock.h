// The clocks every benchmark reads: wall seconds and the processor seconds
// of the process (user + system), which a loaded machine stretches less
// than the wall clock's, and the peak memory.
//
// Layer: bench/support (benchmarks only).
// Contents: Timing, Clock, cpuSeconds, peakKilobytes, resetPeak.
#pragma once

#include <chrono>

namespace qv::bench {

// User + system seconds of the process so far.
double cpuSeconds();

// The process's peak resident memory in kilobytes, since the start or the
// last resetPeak() (which starts it again from what is resident now, so
// the work a benchmark prepares is not counted in the peak of what it
// measures).
long peakKilobytes();
void resetPeak();

// A phase's wall and processor seconds.
struct Timing {
  double seconds = 0;
  double cpu = 0;
};

// Started when made: the wall and processor seconds since.
class Clock {
 public:
  Timing timing() const { return {seconds(), cpuSeconds()}; }
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
  }
  double cpuSeconds() const { return bench::cpuSeconds() - cpu_; }

 private:
  std::chrono::steady_clock::time_point wall_ = std::chrono::steady_clock::now();
  double cpu_ = bench::cpuSeconds();
};

}  // namespace qv::bench
