// The cash and bank register's screens as formulas call them. See
// register_inc_screens.h.
//
// Layer: cash.
#include "cash/register_inc_screens.h"

#include "cash/inc_browse.h"
#include "cash/inc_screens.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "ui/toolkit/toolkit.h"

namespace qv::cash {
namespace {

// Connects the register's screens to the entity layer and to formulas. The first function sets the
// definition's browse and its operation handler, which sends the standard letters to the entity
// screens and the rest to allCash. The second registers the functions formulas call; they convert
// loosely typed arguments, run a screen or lookup and return a logical, with further results going
// back through reference arguments. An argument of the wrong type is treated like an omitted one,
// and numbers lose their fraction, so 7.9 becomes 7.
std::optional<int> optInt(const Value& v) {
  return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
}
std::string textArg(const Value& v) {
  return v.isText() ? v.str() : "";
}

}  // namespace

void attachIncScreens(const entity::EntityRef& def) {
  // A plain pointer back to the definition: the registry owns it.
  const entity::EntityDef* self = def.get();
  // The reference is to a const definition, so the cast is needed to set its handlers; the change
  // is seen by every holder of that definition.
  auto d = std::const_pointer_cast<entity::EntityDef>(def);
  attachIncBrowse(*d);
  // Capturing def here instead of self would make the definition hold a reference to itself and
  // never be freed.
  d->operation = [self](Runtime& rt, const std::string& op, const std::string& arg) {
    if (op == "V")
      (void)entity::viewEntity(rt, *self, entity::currentBrowse(rt, *self), arg);
    else if (op == "A")
      (void)entity::addEntity(rt, *self, arg);
    else if (op == "E")
      (void)entity::editEntity(rt, *self, arg);
    else if (op == "D")
      (void)entity::deleteEntity(rt, *self);
    else
      (void)allCash(rt, *self, op);
  };
}

void registerIncScreenFunctions(Registry& reg, const entity::EntityRef& def) {
  // This function captures def and so keeps the definition alive; the ones below capture nothing
  // and are passed as plain function pointers.
  reg.addCallable("INC_ALL", [def](Runtime& rt, Args& a) {
    return Value::logical(allCash(rt, *def, textArg(a[0])));
  });
  // HLP_INC(top, left, bottom, cJournal, lEnter); the journal defaults to X_JUR.
  reg.add(
      "HLP_INC",
      +[](Runtime& rt, Args& a) {
        std::string journal = textArg(a[3]);
        if (journal.empty()) journal = textArg(rt.getVar("X_JUR"));
        // Only the top has a default here, 5; a missing left or bottom is passed on as absent.
        // lEnter counts as true unless a logical false is given.
        return Value::logical(pickSheet(rt, optInt(a[0]).value_or(5), optInt(a[1]), optInt(a[2]),
                                        journal, !a[4].isLogical() || a[4].logical()));
      },
      0, 5);
  // INC_GETFILA(cTitle, @cSheet)
  reg.add(
      "INC_GETFILA",
      +[](Runtime& rt, Args& a) {
        const std::optional<std::string> sheet = askSheet(rt, textArg(a[0]), textArg(a[1]));
        // Without an answer the caller's sheet keeps its value and the result is false.
        if (sheet) a.setRef(1, Value::chr(*sheet));
        return Value::logical(sheet.has_value());
      },
      0, 2);
  reg.add(
      "INC_SUM",
      +[](Runtime& rt, Args&) {
        const bool shown = showSubRowSum(rt);
        if (!shown)
          if (ui::Toolkit* tk = entity::toolkitOf(rt)) tk->beepErr();
        return Value::logical(shown);
      },
      0, 0);
  // INC_LOBSFAC(cKind, @nLength, @lUpper); without arguments it only tells
  // whether either list exists.
  reg.add(
      "INC_LOBSFAC",
      +[](Runtime& rt, Args& a) {
        const std::string kind = textArg(a[0]);
        // This returns before the references are set, so the caller's length and case flag stay as
        // they were.
        if (kind.empty())
          return Value::logical(explanationList(rt, "I").exists || explanationList(rt, "P").exists);
        const ExplanationList l = explanationList(rt, kind);
        // Both references are written even when the list does not exist, so the caller has to look
        // at the result before using them.
        a.setRef(1, Value::num(l.length));
        a.setRef(2, Value::logical(l.upper));
        return Value::logical(l.exists);
      },
      0, 3);
}

}  // namespace qv::cash
