// The operator program's functions (see operator_program.h).
#include "programs/operator/operator_program.h"

#include "accounting/register_qkald.h"
#include "accounts/register_accounts.h"
#include "business/register_business.h"
#include "cash/register_cash.h"
#include "cash/register_sheets.h"
#include "definable/register_definable.h"
#include "invoicing/register_invoicing.h"
#include "parties/register_parties.h"
#include "programs/operations/register_menus.h"
#include "programs/startup/program_shell.h"
#include "reference/register_reference.h"
#include "scripts/bindings/register_script_parts.h"
#include "scripts/doctypes/register_doctypes.h"
#include "stock/register_stock.h"

namespace qv::operator_edition {

void registerOperatorProgram(Runtime& rt, OperatorEdition& ed) {
  scripts::ScriptParts parts;
  parts.commandEditor = false;
  parts.onlineUpdate = false;
  scripts::registerScriptFunctions(rt, parts);
  scripts::registerScriptToolFunctions(rt, false);
  operations::registerFor(ed, rt.registry(), [](Registry& reg) {
    doctypes::registerDocTypeFunctions(reg);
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
  });
  registerOperatorEditionHooks(rt, ed);
  operations::registerMenuFunctions(rt.registry());
}

}  // namespace qv::operator_edition
