// The edition hooks: what the shared modules ask of the running edition
// (operations I, utility U, operator O, archive date S). One object per run;
// the other editions derive from it and override only their differences. The
// hooks are also reachable by name from formulas and scripts.
//
// Layer: programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::operations {

class EditionHooks {
 public:
  virtual ~EditionHooks() = default;
  virtual std::string product() const { return "qVELTO"; }
  // The product whose database the run serves: its update packages and
  // their logs carry this name (the utility serves the operations program).
  virtual std::string servedProduct() const { return product(); }
  virtual std::string applCode() const { return "M"; }
  // X_QBRANO: the operator edition's browses.
  virtual bool xQbrano() const { return false; }
  // X_FSIMPL([cWhat]): the simplified forms of the operator edition.
  virtual bool xFsimpl(const std::string& /*what*/) const { return false; }
  // T_PERIOD: the accounting hand-over works by periods.
  virtual bool tPeriod() const { return true; }
  // X_OPTLOC(c): "$" troubleshooting mode; "R" tables opened shared
  // (sharedByDefault, the run's opening of tables at the call).
  virtual bool xOptLoc(const std::string& c, bool sharedByDefault) const;
  // X_DEPANARE: the mode argument is "$".
  virtual bool xDepanare() const { return mode == "$"; }

  // What the editions' start-ups do differently.
  // The text of the operations log's start record ("" none).
  virtual std::string startRecordText() const { return ""; }
  // Whether the edition installs this global hot key (key code).
  virtual bool hotKey(int /*code*/) const { return true; }
  // The definable files of X_FISIERE, in order.
  virtual std::vector<std::string> definableFiles() const;
  // Whether the catalogue slot variable FIL_<alias> belongs to the edition.
  virtual bool hasSlot(const std::string& /*alias*/) const { return true; }
  // Whether the edition leaves this function out of its registry: a
  // subsystem it does not have, registered by a library it links for others.
  virtual bool withholds(std::string_view /*name*/) const { return false; }

  // How the edition reads the second argument: whether it makes the run
  // unattended, and the batch command it stores (M_IMPEXPC; "" none).
  virtual bool unattended(const std::string& arg) const { return !arg.empty() && arg != "$"; }
  virtual std::string batchCommand(const std::string& arg) const {
    return unattended(arg) ? arg : "";
  }
  // Whether the working month comes with the archive date (DATAARHIVA).
  virtual bool readsArchiveDate() const { return true; }
  // Whether the end of the run runs the end commands ("9_").
  virtual bool endCommands() const { return true; }
  // What an unattended run ends with when a journal left by a crash waits.
  virtual std::string leftoverJournalText() const;

  std::string mode;  // the mode argument: "" or "$"
};

// Registers X_QBRANO, X_FSIMPL, T_PERIOD, X_OPTLOC, X_DEPANARE, OP_CART,
// H_DEMOSCREEN, HLP_CLAS, VF_CLAS, HLP_COR and VF_COR over the hooks (which
// must outlive rt).
void registerEditionHooks(Runtime& rt, EditionHooks& hooks);

}  // namespace qv::operations
