// Dates as text: the run's date format, DTOC/CTOD, DTOS/STOD.
//
// Layer: platform/value. A format is a text of d, m and y runs (any case)
// and separators: "dd/mm/yyyy" (the default), "dd.mm.yy", "yyyy.mm.dd".
// Two-digit years read with the century epoch: with epoch 1950, "49" is
// 2049 and "50" is 1950. The empty date prints as blanks in place of the
// digits, the separators kept ("  /  /    "); a text that is blank or no real
// day reads as the empty date.
#pragma once

#include <string>
#include <string_view>

#include "platform/value/date.h"

namespace qv {

std::string dtocFormat(Date d, std::string_view format);
Date ctodFormat(std::string_view text, std::string_view format, int epoch);
// With the run's settings (settings.h).
std::string dtoc(Date d);
Date ctod(std::string_view text);
// "yyyymmdd" / 8 blanks; STOD reads it (blank or bad: the empty date).
std::string dtos(Date d);
Date stod(std::string_view s);

}  // namespace qv
