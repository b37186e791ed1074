// Filling a demo directory's tables for a benchmark: rows appended with the
// indexes closed, each index built once over every row afterwards.
//
// Contents: fillTable, put.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/os/env.h"
#include "platform/table/key.h"
#include "platform/table/table.h"

namespace qv::bench {

// A table of the directory opened without its indexes; `fill` appends its
// rows, then its `indexes` index files (NAME1.NTX ...) are built once.
inline bool fillTable(const std::string& dir, const char* name, int indexes,
                      const std::function<void(table::Table&)>& fill) {
  std::unique_ptr<table::Table> t;
  if (!table::Table::open(Env::posix(), dir + "/" + name + ".DBF", {true, false},
                          &table::fieldKeyCompiler(), &t)
           .ok())
    return false;
  fill(*t);
  if (!t->flush().ok()) return false;
  for (int o = 1; o <= indexes; ++o)
    if (!t->openIndex(dir + "/" + name + std::to_string(o) + ".NTX").ok()) return false;
  return t->reindex().ok() && t->close().ok();
}

inline void put(table::Table& t, const char* field, const Value& v) {
  (void)t.put(t.fieldPos(field), v);
}

}  // namespace qv::bench
