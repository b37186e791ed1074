// The edition hooks of the operator edition O (QBRANO): a counter clerk's
// program over the same data as QBRANI, with the item catalogue, the item
// groups, the exchange rates and the sales documents only, in the
// simplified-documents mode where the workstation is limited to the stores
// and document types that the section QBRANO grants it (GESTIUNI_<station>,
// TDOC_<station>). Those limits are keyed by the workstation identifier
// (STATION), which the user of the workstation sets: they narrow what a
// counter shows, they are not an access right.
//
// Layer: programs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"
#include "programs/startup/edition.h"

namespace qv::operator_edition {

class OperatorEdition : public operations::EditionHooks {
 public:
  explicit OperatorEdition(std::string code = "M") : code_(std::move(code)) {}
  std::string applCode() const override { return code_; }
  bool xQbrano() const override { return true; }
  bool xFsimpl(const std::string& what) const override;
  bool xDepanare() const override { return false; }
  std::string startRecordText() const override { return "QBRANO"; }
  // Every key of QBRANI but Ctrl F4 (field view) and Ctrl F5 (commands).
  bool hotKey(int code) const override;
  std::vector<std::string> definableFiles() const override;
  // No customer item lists, external tables, import table or file N4.
  bool hasSlot(const std::string& alias) const override;
  // The packages' imports and exports, the script editor and developer
  // tools, the generic table browse, the online update and the spreading
  // of a collection over invoices.
  bool withholds(std::string_view name) const override;

  // LOTM_PU of the section QBRANO, read once per run by X_FSIMPL("S").
  mutable std::optional<bool> lotPrices;

 private:
  std::string code_;
};

// The application code of the second command-line argument: a text of
// exactly one character, else "M".
std::string applicationCode(const char* arg);

// Registers the edition's hooks (registerEditionHooks) with X_FSIMPL("S")
// reading LOTM_PU once. ed outlives rt.
void registerOperatorEditionHooks(Runtime& rt, OperatorEdition& ed);

}  // namespace qv::operator_edition
