// Display pictures of definable-file fields (SAL_PICTURE).
//
// Layer: definable (subsystem 13).
//
// Modes: "2" browse column, "3" form field, "5" printed column. A "T" or
// "F" field with a dictionary rubric whose term width L divides the field
// width as a list of terms ("X" * L + ",", repeated) gets that list picture.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::definable {

// The picture of a field; width 0 = the field's own width. termWidth is the
// rubric's term width (0 when the field has no rubric or the rubric no term).
std::string salPicture(const std::string& type, int fieldWidth, int dec, const std::string& mode,
                       int width, int termWidth);
// SAL_PICTURE over a descriptor (the rubric's term width read from dict).
std::string sal_Picture(Runtime& rt, const Value& descriptor, const std::string& mode, int width);

}  // namespace qv::definable
