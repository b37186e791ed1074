// The data file of a registry entry held open for a while: opened for the
// caller when it was not open, closed again at the end; the current area is
// left alone either way.
//
// Layer: definable (subsystem 13), over the work areas of core/.
//
// Contents: FileTable.
#pragma once

#include <string>

#include "core/core_state.h"
#include "core/tables.h"
#include "entity/record/buffer.h"
#include "platform/value/text.h"

namespace qv::definable {

class FileTable {
 public:
  FileTable(Runtime& rt, const std::string& code) : rt_(rt), alias_(lowerAscii(code)) {
    table::WorkAreas& areas = coreState(rt).areas;
    area_ = areas.areaOf(alias_);
    if (area_ <= 0 || !areas.table(area_)) {
      entity::AreaScope keep(rt, areas.current());
      opened_ = Value::array();
      if (h_UseAlias(rt, {alias_}, opened_.arrayRef().get())) area_ = areas.areaOf(alias_);
    }
  }
  ~FileTable() {
    if (opened_.isArray() && !opened_.arrayRef()->items.empty()) {
      entity::AreaScope keep(rt_, coreState(rt_).areas.current());
      h_CloseAlias(rt_, nullptr, opened_.arrayRef().get());
    }
  }
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;
  int area() const { return area_; }
  table::Table* table() const { return area_ > 0 ? coreState(rt_).areas.table(area_) : nullptr; }

 private:
  Runtime& rt_;
  std::string alias_;
  int area_ = 0;
  Value opened_;
};

}  // namespace qv::definable
