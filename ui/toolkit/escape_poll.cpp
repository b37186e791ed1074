// Esc looked for now and then. See escape_poll.h.
//
// Layer: ui.
#include "ui/toolkit/escape_poll.h"

#include <chrono>
#include <memory>

#include "platform/term/keys.h"
#include "platform/term/terminal.h"

namespace qv::ui {

// The closure keeps the time of its last look in a shared_ptr, so copies of the std::function
// share one throttle. It holds tk by reference, so tk must outlive it.
std::function<bool()> escapePoll(Toolkit& tk) {
  auto last =
      std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  return [&tk, last] {
    const auto now = std::chrono::steady_clock::now();
    if (now - *last < std::chrono::milliseconds(200)) return false;
    *last = now;
    term::Terminal& term = tk.term();
    if (term.keysWaiting()) {
      if (term.peek() != key::Esc) return false;
      (void)tk.inkeyNm(0);
      return true;
    }
    // 1 ms, because a wait of 0 would block until a key comes.
    const int k = tk.inkeyNm(0.001);
    if (k == key::Esc) return true;
    if (k != 0) term.stuff(k);
    return false;
  };
}

}  // namespace qv::ui
