// The columns of the stock lists: a caption of one or more lines over its
// values, text to the left and numbers to the right, and a heading as tall
// as its tallest caption.
//
// Layer: stock, over the print jobs of output/.
//
// Contents: col, evenCaptions, numberText.
#pragma once

#include <string>
#include <vector>

#include "output/printjob.h"

namespace qv::stock {

// A column as wide as its values (`picture`, or `width` for text) and its
// caption lines, one blank after them.
output::Column col(std::vector<std::string> caption, output::ValueFn value,
                   const std::string& picture = "", std::size_t width = 0);
// Every caption gets as many lines as the tallest, the missing ones blank.
void evenCaptions(std::vector<output::Column>& columns);
// A number as a list prints it: blanks before it, `picture` digits.
std::string numberText(double v, const char* picture);

}  // namespace qv::stock
