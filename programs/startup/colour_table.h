// The palettes of a run read from the colour table of the data directory
// (table col: one row per palette of a colour set).
//
// Layer: programs, over platform/table and the toolkit's palette rules.
#pragma once

#include "platform/os/env.h"
#include "ui/toolkit/palette.h"

namespace qv::operations {

class DbfColourTable : public ui::ColourTableSource {
 public:
  explicit DbfColourTable(Env& env) : env_(env) {}
  bool existsLocal(const std::string& name) override;
  std::optional<std::vector<ui::ColourRow>> read(const std::string& dir, const std::string& name,
                                                 const std::string& title) override;

 private:
  Env& env_;
};

}  // namespace qv::operations
