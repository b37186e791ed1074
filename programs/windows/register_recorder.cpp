// The recorder by name (see register_recorder.h).
#include "programs/windows/register_recorder.h"

#include <memory>

#include "core/shutdown.h"
#include "programs/windows/recorder.h"

namespace qv::windows {

void registerRecorderFunctions(Runtime& rt, ui::Toolkit& tk) {
  auto recorder = std::make_shared<Recorder>(rt, tk);
  Registry& reg = rt.registry();
  // H_DEMOSCREEN(xImage, cMode): "O" opens, "C" closes, no mode runs the
  // loop; nothing at all without a catalogued `demo`.
  reg.addCallable("H_DEMOSCREEN", [recorder](Runtime& r, Args& a) {
    if (demoTablePath(r).empty()) return Value();
    const std::string mode = a[1].isText() ? a[1].str() : "";
    if (mode == "O") {
      if (!recorder->open(a[0])) h_End(r, 0, kRecorderNotStarted);
    } else if (mode == "C") {
      recorder->close();
    } else if (mode.empty()) {
      recorder->run();
    }
    return Value();
  });
  reg.addCallable("X_DEMOOPEN", [recorder](Runtime& r, Args& a) {
    return Value::logical(!demoTablePath(r).empty() && recorder->open(a[0]));
  });
  reg.addCallable("X_DEMOCLOSE", [recorder](Runtime&, Args&) {
    recorder->close();
    return Value();
  });
  reg.addCallable("SAVE_DEMOSCR", [recorder](Runtime&, Args&) {
    recorder->save();
    return Value();
  });
}

}  // namespace qv::windows
