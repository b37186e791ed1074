// The process's run settings (see settings.h).
#include "platform/value/settings.h"

namespace qv {

RunSettings& runSettings() {
  static RunSettings settings;
  return settings;
}

}  // namespace qv
