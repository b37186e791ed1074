// The structure of the table catalogue FILES.DBF (alias "file"): the one
// place that names its fields and widths. The catalogue reader, the
// demo-database builder and the tests build or read the table from here.
//
// Layer: core. ALIAS is 4 wide (aliases are compared trimmed and padded to
// 4 by the mapping code); INDF1..INDF8 hold index file names relative to the
// entry's directory, INDK1..INDK8 their key expressions (INDK1 is the
// table's primary key).
#pragma once

#include <string>

#include "platform/table/field.h"

namespace qv {

inline table::Structure catalogueStructure() {
  auto f = [](const char* name, char type, int width) {
    table::FieldDesc d;
    d.name = name;
    d.type = type;
    d.width = width;
    return d;
  };
  table::Structure s = {f("ALIAS", 'C', 4), f("NAME", 'C', 12),    f("PATH", 'C', 60),
                        f("USER", 'C', 40), f("USER_SG", 'C', 40), f("OPEN", 'C', 10)};
  for (int i = 1; i <= 8; ++i) s.push_back(f(("INDF" + std::to_string(i)).c_str(), 'C', 12));
  for (int i = 1; i <= 8; ++i) s.push_back(f(("INDK" + std::to_string(i)).c_str(), 'C', 100));
  return s;
}

}  // namespace qv
