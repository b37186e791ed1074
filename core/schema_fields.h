// Schema fields: the short constructors the schema files spell structures
// with.
//
// Layer: core (schema). C text, N number, D date, L logical, M memo, and the
// optimistic update counter every editable table ends with.
#pragma once

#include "core/columns/columns.h"
#include "platform/table/field.h"

namespace qv::schema {

inline table::FieldDesc C(const char* name, int width) {
  return {name, 'C', width, 0, 0};
}
inline table::FieldDesc N(const char* name, int width, int dec = 0) {
  return {name, 'N', width, dec, 0};
}
inline table::FieldDesc D(const char* name) {
  return {name, 'D', 8, 0, 0};
}
inline table::FieldDesc L(const char* name) {
  return {name, 'L', 1, 0, 0};
}
inline table::FieldDesc M(const char* name) {
  return {name, 'M', 10, 0, 0};
}
// The optimistic update counter of editable tables: 0..999, then 0 again.
inline table::FieldDesc nbUpd() {
  return N(col::NB_UPD, 3);
}

}  // namespace qv::schema
