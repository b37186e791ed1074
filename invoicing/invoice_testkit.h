// Test support of the invoice headers: the receipts' workstation over the
// demo database of March 2024 with the command store, the shared business
// functions, the partners and the invoices registered,
// fac and facr open, and a header row appended by its fields.
//
// Layer: invoicing (test support; header only).
#pragma once

#include "business/register_business.h"
#include "invoicing/register_invoicing.h"
#include "parties/register_parties.h"
#include "scripts/bindings/register_scripts.h"
#include "stock/stock_testkit.h"

namespace qv::invoicing::testing {

using stock::testing::Workstation;

// The workstation with the invoices' functions and tables.
inline void equip(Workstation& w) {
  scripts::registerScriptFunctions(w.rt);
  business::registerBusinessFunctions(w.rt.registry());
  parties::registerPartiesFunctions(w.rt.registry());
  registerInvoicingFunctions(w.rt.registry());
  w.ok = w.ok && h_UseAlias(w.rt, {"tdoc", "facr", "fac"});
}

// A header row of fac: journal, type, number, special-regime number and
// state, plus further fields.
inline void addHeader(Workstation& w, const char* journal, const char* type, const char* number,
                      const char* nrrs = "", const char* state = "",
                      std::vector<std::pair<const char*, Value>> more = {}) {
  std::vector<std::pair<const char*, Value>> f = {
      {"NRJUR", Value::chr(journal)},
      {"TIP", Value::chr(type)},
      {"MODEL", Value::chr("A")},
      {"NRFAC", Value::chr(number)},
      {"NRRS", Value::chr(nrrs)},
      {"STARE", Value::chr(state)},
      {"DATAFAC", Value::date(Date::fromYmd(2024, 3, 10))},
      {"TIPBENEF", Value::chr("F")},
      {"NB_UPD", Value::num(0)}};
  f.insert(f.end(), more.begin(), more.end());
  w.append("fac", f);
}

class Invoices : public stock::testing::Receipts {
 protected:
  void SetUp() override {
    stock::testing::Receipts::SetUp();
    equip(*ws);
    ASSERT_TRUE(ws->ok);
  }
  Value eval(const std::string& formula) { return ws->rt.eval(formula); }
};

}  // namespace qv::invoicing::testing
