// The inner steps of the formula editor and of the lists (see inner_steps.h).
#include "definable/inner_steps.h"

#include <string>

#include "core/interaction.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::definable {

// Registers a group of callables that do no work when a formula calls them: each shows a message
// naming the editor, list or export it belongs to and returns false.
void registerInnerSteps(Registry& reg) {
  const struct {
    const char* where;
    std::initializer_list<const char*> names;
  } owners[] = {
      {"editorul de formule",
       {"CMPF_WFILE", "CMPE_WFILE", "CB_COL", "CMPE_GETS", "BLD1GETS", "BLD2GETS"}},
      {"timpul listarii",
       {"COL_2ACTION_BLOCK", "COL_2PICTURE", "WRAPFLD", "BLDCOLTITLE", "BLDX", "BLD12",
        "TIP_FLUTURAS"}},
      {"timpul exportului",
       {"X_EXPORTA", "X_EXPORTC", "EXP_REC", "MYFILTER", "BLD_FEXPLST", "CALCVALTOT"}},
  };
  // The text is built here and captured by value, because owners is gone by the time a formula
  // calls the name.
  for (const auto& owner : owners)
    for (const char* name : owner.names)
      reg.addCallable(name, [text = std::string(name) + "() -se executa numai in " + owner.where +
                                    " !"](Runtime& rt, Args&) {
        showCoreMessage(rt, text);
        return Value::logical(false);
      });
}

}  // namespace qv::definable
