// The headless backend (see virtual_backend.h).
#include "platform/term/virtual_backend.h"

#include <chrono>
#include <thread>

#include <algorithm>

#include "platform/term/keys.h"

namespace qv::term {
namespace {
// The script's mark of a resize (no key or mouse code is negative this far).
constexpr int kResizeMark = -424242;
}  // namespace

void VirtualBackend::push(Event e, long afterMs) {
  // Counts from the later of the last scripted time and the clock: with the last event at 100, the
  // clock at 250 and afterMs 10, the new one arrives at 260. Arrival times thus stay in order, and
  // read() need look only at the front.
  long base = std::max(lastScripted_, now_);
  lastScripted_ = base + std::max(afterMs, 0L);
  script_.emplace_back(lastScripted_, e);
}

void VirtualBackend::keys(std::initializer_list<int> codes) {
  for (int c : codes) push(Event{c});
}

void VirtualBackend::type(std::string_view text) {
  for (char c : text) push(Event{static_cast<std::uint8_t>(c)});
}

void VirtualBackend::resizeTo(int rows, int cols, long afterMs) {
  // The new size travels in the event's row and col, which keeps the resize in its place among the
  // keys.
  push(Event{kResizeMark, rows, cols}, afterMs);
}

std::optional<Event> VirtualBackend::read(long timeoutMs) {
  if (!script_.empty()) {
    long at = script_.front().first;
    // The deadline itself counts: at clock 0, a time-out of 500 still takes an event due at 500.
    if (timeoutMs < 0 || at <= now_ + timeoutMs) {
      now_ = std::max(now_, at);
      Event e = script_.front().second;
      script_.pop_front();
      if (e.code == kResizeMark) {
        termRows_ = e.row;
        termCols_ = e.col;
        if (e.row >= kMinRows && e.col >= kMinCols) {
          rows_ = e.row;
          cols_ = e.col;
        }
        resized_ = true;
        return std::nullopt;
      }
      return e;
    }
  }
  if (timeoutMs < 0) {
    if (unattended_) return Event{key::Esc};
    throw ScriptExhausted();
  }
  now_ += timeoutMs;
  return std::nullopt;
}

void VirtualBackend::sleep(long ms) {
  if (ms <= 0) return;
  now_ += ms;
  if (unattended_) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace qv::term
