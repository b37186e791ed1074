// The operations program's functions (see operations_program.h).
#include "programs/operations/operations_program.h"

#include "accounting/register_qkald.h"
#include "accounts/register_accounts.h"
#include "business/register_business.h"
#include "cash/register_cash.h"
#include "cash/register_sheets.h"
#include "definable/register_definable.h"
#include "invoicing/register_invoicing.h"
#include "parties/register_parties.h"
#include "programs/operations/register_batch.h"
#include "programs/operations/register_menus.h"
#include "reference/register_reference.h"
#include "scripts/bindings/register_scripts.h"
#include "scripts/bindings/register_scripttools.h"
#include "scripts/doctypes/register_doctypes.h"
#include "scripts/packages/register_packages.h"
#include "stock/register_stock.h"

namespace qv::operations {

// Fills the one registry passed in, a subsystem at a time, so moving a call can change which
// definition a shared name ends up with. With withPackages false only the package functions are
// left out; the others keep their relative order.
void registerSubsystemFunctions(Registry& reg, bool withPackages) {
  doctypes::registerDocTypeFunctions(reg);
  if (withPackages) packages::registerPackageFunctions(reg);
  business::registerBusinessFunctions(reg);
  reference::registerReferenceFunctions(reg);
  parties::registerPartiesFunctions(reg);
  stock::registerStockFunctions(reg);
  invoicing::registerInvoicingFunctions(reg);
  cash::registerCashFunctions(reg);
  cash::registerSheetFunctions(reg);
  accounts::registerAccountsFunctions(reg);
  accounting::registerQkaldFunctions(reg);
  definable::registerDefinableFunctions(reg);
}

// Script functions go in first, through the runtime itself; the subsystems follow through its
// registry.
void registerOperationsProgram(Runtime& rt, EditionHooks& ed) {
  scripts::registerScriptFunctions(rt);
  scripts::registerScriptToolFunctions(rt);
  Registry& reg = rt.registry();
  registerSubsystemFunctions(reg, true);
  // Comes after the subsystems, so a name the edition registers here replaces theirs; registered
  // earlier, it would lose to them.
  registerEditionHooks(rt, ed);
  // The menu and batch functions come last, so on a shared name they win over everything above,
  // the edition's hooks included.
  registerMenuFunctions(reg);
  registerBatchFunctions(reg);
}

}  // namespace qv::operations
