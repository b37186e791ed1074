// Keyboard, chooser, wait-window and platform helpers (see interaction.h).
#include "core/interaction.h"

#include <cmath>
#include <cstdio>

#include "core/columns/columns.h"
#include "core/dates.h"
#include "platform/formula/runtime.h"

namespace qv {
namespace {

CoreUiHooks& hooks(Runtime& rt) {
  return rt.ext<CoreUiHooks>();
}

// Flattens depth first, keeping the order. Lists at depth 0 to 7 are opened and one at depth 8
// adds nothing, so even a list that contained itself would end.
void addKeys(const Value& v, std::vector<int>& out, int depth) {
  if (v.isText()) {
    // The cast keeps bytes above 127 positive: 0xE2 gives 226, where a signed char would give -30.
    for (char c : v.str()) out.push_back(static_cast<unsigned char>(c));
  } else if (v.isNum()) {
    out.push_back(static_cast<int>(std::trunc(v.num())));
  } else if (v.isArray() && depth < 8) {
    for (const Value& item : v.arrayRef()->items) addKeys(item, out, depth + 1);
  }
}

// Closes the wait window when the action ends, however it ends.
class WaitWindowGuard {
 public:
  // Holds the window by reference, so the value must outlive the guard. If the opening hook
  // throws, the object was never built and its destructor does not run.
  WaitWindowGuard(Runtime& rt, const Value& w) : rt_(rt), window_(w) {
    if (hooks(rt_).waitWindow) hooks(rt_).waitWindow(window_, true);
  }
  ~WaitWindowGuard() {
    if (hooks(rt_).waitWindow) hooks(rt_).waitWindow(window_, false);
  }
  // A copy would close the same window a second time.
  WaitWindowGuard(const WaitWindowGuard&) = delete;
  WaitWindowGuard& operator=(const WaitWindowGuard&) = delete;

 private:
  Runtime& rt_;
  const Value& window_;
};

}  // namespace

// Replaces the whole set: a member left empty in h also clears the hook installed before.
void setCoreUiHooks(Runtime& rt, CoreUiHooks h) {
  hooks(rt) = std::move(h);
}
const CoreUiHooks& coreUiHooks(Runtime& rt) {
  return hooks(rt);
}

void showCoreMessage(Runtime& rt, std::string_view text) {
  if (hooks(rt).message) {
    hooks(rt).message(text);
  } else {
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
}

std::vector<int> keyCodes(const Value& keys) {
  std::vector<int> out;
  addKeys(keys, out, 0);
  return out;
}

void h_Keyboard(Runtime& rt, const Value& keys) {
  std::vector<int> codes = keyCodes(keys);
  if (hooks(rt).stuffKeys && !codes.empty()) hooks(rt).stuffKeys(codes);
}

bool x_HLuna(Runtime& rt, int row, int col, std::string_view current, bool enter) {
  ChooserRequest req;
  req.row = row;
  req.col = col;
  req.title = "Alegere luna";
  req.palette = col::HELP;
  for (int m = 1; m <= 12; ++m) {
    // Two digits and the terminating zero; m never exceeds 12.
    char num[3];
    std::snprintf(num, sizeof num, "%02d", m);
    req.entries.push_back(" " + std::string(num) + " - " + std::string(monthName(m)) + " ");
  }
  req.keyHelp = {"Enter      - Selectare luna"};
  int cur = 0;
  // Characters other than digits are skipped: " 3" gives 3. Empty text leaves 0 and "13" gives 13,
  // both out of range, so the list starts on 1.
  for (char c : current) {
    if (c >= '0' && c <= '9') cur = cur * 10 + (c - '0');
  }
  req.initial = cur >= 1 && cur <= 12 ? cur : 1;
  const CoreUiHooks& h = hooks(rt);
  if (!h.choose) return false;
  std::optional<int> chosen = h.choose(req);
  // An entry outside the list counts as nothing chosen, which also keeps both computed characters
  // below digits.
  if (!chosen || *chosen < 1 || *chosen > 12) return false;
  // March gives 537, '0', '3'; November gives 537, '1', '1'.
  std::vector<int> keys = {kKeyCtrlY, '0' + *chosen / 10, '0' + *chosen % 10};
  if (enter) keys.push_back(kKeyEnter);
  // Without this hook the keys are dropped, yet the answer is still true, since a month was
  // chosen.
  if (h.stuffKeys) h.stuffKeys(keys);
  return true;
}

Value h_WaitBlock(Runtime& rt, const Value& window, const std::function<Value()>& action) {
  // Must be a named local: a temporary would be destroyed at the end of this statement and close
  // the window before the action runs.
  WaitWindowGuard guard(rt, window);
  return action ? action() : Value();
}

// The condition is tested before each pass. A missing cond ends at once; a missing body gives NIL
// on each pass while cond still decides when to stop.
Value h_LoopBlock(const std::function<Value()>& body, const std::function<bool()>& cond) {
  Value last;
  while (cond && cond()) last = body ? body() : Value();
  return last;
}

void h_Idle(std::string_view) {}

std::string h_Build(std::string_view systemName) {
  // The blank after the word matters: "Windows 10.0" and the bare "Windows" match, "WindowsXP"
  // does not.
  const bool windows = systemName.substr(0, 8) == "Windows " || systemName == "Windows";
  return std::string(windows ? "Windows" : "Linux") + " (qVELTO runtime 0.1)";
}

bool refuseWindowsOnly(Runtime& rt) {
  showCoreMessage(rt, kWindowsOnlyMessage);
  return false;
}

}  // namespace qv
