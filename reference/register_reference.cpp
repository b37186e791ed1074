// Formula bindings of the items and reference tables.
//
// Layer: reference. See register_reference.h.
#include "reference/register_reference.h"

#include <algorithm>

#include "platform/formula/registry.h"
#include "reference/catalogues/register_catalogues.h"
#include "reference/constants/register_constants.h"
#include "reference/dictionary/register_dictionary.h"
#include "reference/itemlists/register_item_lists.h"
#include "reference/items.h"
#include "reference/items_package.h"
#include "reference/lookups.h"
#include "reference/rates/register_rates.h"
#include "reference/vat/register_vat.h"
#include "scripts/packages/package_record.h"

namespace qv::reference {
namespace {

// VF_CSCHD / VF_CSCHREV(currency, date, @dateFound)
template <bool kRevaluation>
Value vfRateFn(Runtime& rt, Args& a) {
  // One body serves both names, the template flag choosing between the operation and the
  // revaluation rate. The date found goes back through the third argument, as it may differ from
  // the one asked for.
  RateFound r = vfRate(rt, a[0].str(), a[1].date(), kRevaluation);
  a.setRef(2, Value::date(r.date));
  return Value::num(r.rate, 12, 6);
}

double cschCalcul(double currencyAmount, double lei) {
  return impliedRate(currencyAmount, lei);
}

}  // namespace

// The list is built on the first call and lives as long as the program, so callers may keep the
// reference.
const std::vector<std::string>& referenceFunctionNames() {
  static const std::vector<std::string> names{"VF_DICT", "VF_CSCHD", "VF_CSCHREV", "CSCH_CALCUL"};
  return names;
}

void registerReferenceFunctions(Registry& reg) {
  // The bounds 2 and 3 let a formula leave out the argument that receives the date.
  reg.add("VF_CSCHD", &vfRateFn<false>, 2, 3);
  reg.add("VF_CSCHREV", &vfRateFn<true>, 2, 3);
  reg.add("CSCH_CALCUL", &cschCalcul);
  registerItems(reg);
  // The item packages.
  reg.add(
         "NOMM_IMPORT", +[](Runtime& rt, std::string cmd) { return nommImport(rt, cmd).ok; })
      .scriptsOnly();
  // The plus turns the lambda into a plain function pointer. Scripts get only the ok flag of the
  // result.
  reg.add(
         "NOMM_EXPORT", +[](Runtime& rt, std::string cmd) { return nommExport(rt, cmd).ok; })
      .scriptsOnly();
  // NEW_PAC_REC(): the item importer's record, every field empty.
  reg.addCallable("NEW_PAC_REC", [](Runtime&, Args&) {
    std::vector<std::string> names = packages::importFields();
    names.insert(names.end(), itemFields().begin(), itemFields().end());
    std::vector<Value> pairs;
    // A name is kept only where it first occurs: the search covers the names before i and ends at
    // i when none matches. Import fields come first, so an item field of the same name is dropped;
    // A, B, A gives A, B.
    for (std::size_t i = 0; i < names.size(); ++i)
      if (std::find(names.begin(), names.begin() + static_cast<long>(i), names[i]) ==
          names.begin() + static_cast<long>(i))
        pairs.push_back(Value::array({Value::chr(names[i]), Value::nil()}));
    return Value::array(std::move(pairs));
  });
  registerVatFunctions(reg);
  registerCatalogueFunctions(reg);
  registerDictionaryFunctions(reg);
  registerRateFunctions(reg);
  registerConstantFunctions(reg);
  registerItemListFunctions(reg);
}

}  // namespace qv::reference
