// Formula bindings of the record windows of the definable files: SAL_VIEW,
// SAL_EDIT, SAL_ADD, SAL_DELETE, SAL_RELLOCK and its companions (see
// register_sal.h).
#include "definable/register_sal.h"
#include "definable/sal_save.h"
#include "definable/sal_window.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// A window number as formulas give it: "05", "5" or 5.
std::string numberArg(const Value& v) {
  std::string n = v.isText()  ? trimBlanks(v.str())
                  : v.isNum() ? std::to_string(static_cast<int>(v.num()))
                              : "";
  if (n.size() == 1) n = "0" + n;
  return n;
}

std::string titleArg(const Value& v) {
  return v.isText() ? v.str() : "";
}

// The mode of a window: 2 (or true) a cycle, 1 (or false) one record.
bool cycleArg(const Value& v) {
  return v.isLogical() ? v.logical() : v.isNum() && static_cast<int>(v.num()) == 2;
}

}  // namespace

void registerSalWindowFunctions(Registry& reg) {
  reg.add(
      "SAL_VIEW",
      +[](Runtime& rt, Args& a) {
        return Value::logical(sal_View(rt, numberArg(a[0]), titleArg(a[1])));
      },
      1, 2);
  reg.add(
      "SAL_EDIT",
      +[](Runtime& rt, Args& a) {
        return Value::logical(sal_Edit(rt, cycleArg(a[0]), numberArg(a[1]), titleArg(a[2])));
      },
      2, 3);
  reg.add(
      "SAL_ADD",
      +[](Runtime& rt, Args& a) {
        return Value::logical(sal_Add(rt, cycleArg(a[0]), numberArg(a[1]), titleArg(a[2])));
      },
      2, 3);
  reg.add(
      "SAL_DELETE",
      +[](Runtime& rt, Args& a) {
        return Value::logical(sal_Delete(rt, numberArg(a[0]), titleArg(a[1])));
      },
      1, 2);
  reg.add(
      "SAL_RELLOCK", +[](Runtime& rt) { return sal_RelLock(rt); });
  reg.add(
      "SAL_RELUNLOCK", +[](Runtime& rt) { sal_RelUnlock(rt); });
  reg.add(
      "SAL_ADDVAL", +[] { return true; });
  reg.add(
      "SAL_RELUPD", +[] { return true; });
}

}  // namespace qv::definable
