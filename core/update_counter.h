// The update counter NB_UPD of a record: every save raises it by one, so a
// form or a record buffer that read it can tell, at save time, whether
// another workstation saved the record in between.
//
// Layer: core. The one counter rule of the forms' saves (ui/form) and the
// entity template's record protocol (entity/record).
#pragma once

#include <cmath>

namespace qv {

// The counter after a save: n + 1, and 0 past the largest value of a field
// `width` digits wide (999 -> 0 for the usual 3).
inline double nextCounter(double n, int width = 3) {
  return n + 1 >= std::pow(10.0, width) ? 0 : n + 1;
}

}  // namespace qv
