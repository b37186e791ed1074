// h_ExtUse: opening tables of another database through that database's own
// catalogue (and its local catalogue), each in a new free work area.
//
// Layer: core, over the catalogue reader and tables by alias. Failures are
// answers: open() returns false and error() holds the text; the tables it
// opened before the failure are closed again.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv {

class ExtUse {
 public:
  // Init(cPath, cApplCode, cMode, nWait).
  ExtUse(std::string dbPath, std::string applCode, std::string mode = "",
         std::optional<double> wait = std::nullopt);
  // The local catalogue's directory (else H_FIL0 unless "NUL", else the
  // foreign catalogue's row "fil0").
  void setLocalCatalogue(std::string dir) { localDir_ = std::move(dir); }
  // set_afis: {internal alias, alias to open under}; internal aliases are
  // kept once.
  void setAfis(const std::vector<std::pair<std::string, std::string>>& tables);
  bool open(Runtime& rt);
  void close(Runtime& rt);
  const std::string& error() const { return error_; }
  // The work area of an opened table (by the alias it was opened under); 0 when none.
  int areaOf(const std::string& alias) const;

 private:
  std::string dbPath_, applCode_, mode_, localDir_, error_;
  std::optional<double> wait_;
  std::vector<std::pair<std::string, std::string>> tables_;
  std::vector<std::pair<std::string, int>> opened_;
};

}  // namespace qv
