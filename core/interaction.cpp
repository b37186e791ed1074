// Keyboard, chooser, wait-window and platform helpers (see interaction.h).
#include "core/interaction.h"

#include <cmath>
#include <cstdio>

#include "core/dates.h"

namespace qv {
namespace {

CoreUiHooks& hooks() {
  static CoreUiHooks h;
  return h;
}

void addKeys(const Value& v, std::vector<int>& out, int depth) {
  if (v.isText()) {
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
  explicit WaitWindowGuard(const Value& w) : window_(w) {
    if (hooks().waitWindow) hooks().waitWindow(window_, true);
  }
  ~WaitWindowGuard() {
    if (hooks().waitWindow) hooks().waitWindow(window_, false);
  }
  WaitWindowGuard(const WaitWindowGuard&) = delete;
  WaitWindowGuard& operator=(const WaitWindowGuard&) = delete;

 private:
  const Value& window_;
};

}  // namespace

void setCoreUiHooks(CoreUiHooks h) {
  hooks() = std::move(h);
}
const CoreUiHooks& coreUiHooks() {
  return hooks();
}

void showCoreMessage(std::string_view text) {
  if (hooks().message) {
    hooks().message(text);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
}

std::vector<int> keyCodes(const Value& keys) {
  std::vector<int> out;
  addKeys(keys, out, 0);
  return out;
}

void h_Keyboard(const Value& keys) {
  std::vector<int> codes = keyCodes(keys);
  if (hooks().stuffKeys && !codes.empty()) hooks().stuffKeys(codes);
}

bool x_HLuna(int row, int col, std::string_view current, bool enter) {
  ChooserRequest req;
  req.row = row;
  req.col = col;
  req.title = "Alegere luna";
  req.palette = "HELP";
  for (int m = 1; m <= 12; ++m) {
    char num[3];
    std::snprintf(num, sizeof num, "%02d", m);
    req.entries.push_back(" " + std::string(num) + " - " + std::string(monthName(m)) + " ");
  }
  req.keyHelp = {"Enter      - Selectare luna"};
  int cur = 0;
  for (char c : current) {
    if (c >= '0' && c <= '9') cur = cur * 10 + (c - '0');
  }
  req.initial = cur >= 1 && cur <= 12 ? cur : 1;
  if (!hooks().choose) return false;
  std::optional<int> chosen = hooks().choose(req);
  if (!chosen || *chosen < 1 || *chosen > 12) return false;
  std::vector<int> keys = {kKeyCtrlY, '0' + *chosen / 10, '0' + *chosen % 10};
  if (enter) keys.push_back(kKeyEnter);
  if (hooks().stuffKeys) hooks().stuffKeys(keys);
  return true;
}

Value h_WaitBlock(const Value& window, const std::function<Value()>& action) {
  WaitWindowGuard guard(window);
  return action ? action() : Value();
}

Value h_LoopBlock(const std::function<Value()>& body, const std::function<bool()>& cond) {
  Value last;
  while (cond && cond()) last = body ? body() : Value();
  return last;
}

void h_Idle(std::string_view) {}

std::string h_Build() {
  return "Linux (qVELTO runtime 0.1)";
}

bool refuseWindowsOnly() {
  showCoreMessage(kWindowsOnlyMessage);
  return false;
}

}  // namespace qv
