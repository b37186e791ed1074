// Which run's settings the value layer reads (see settings.h).
//
// Layer: platform/value. The sets in use form a stack of pointers to sets
// their runtimes own: adopting pushes, a scope pushes and pops, a runtime
// that ends takes every entry of its set out. The top is the set in use.
#include "platform/value/settings.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// Pointers only: the sets belong to their runtimes.
std::vector<RunSettings*>& inUse() {
  static std::vector<RunSettings*> stack;
  return stack;
}

void popLast(RunSettings* s) {
  auto& v = inUse();
  auto it = std::find(v.rbegin(), v.rend(), s);
  if (it != v.rend()) v.erase(std::next(it).base());
}

}  // namespace

RunSettings& runSettings() {
  auto& v = inUse();
  if (!v.empty()) return *v.back();
  static RunSettings defaults;
  return defaults;
}

SettingsInUse::SettingsInUse(RunSettings& s) : settings_(&s) {
  // Already on top (the usual case: one runtime per run): nothing to do.
  if (&runSettings() == settings_) settings_ = nullptr;
  if (settings_) inUse().push_back(settings_);
}
SettingsInUse::~SettingsInUse() {
  if (settings_) popLast(settings_);
}

AdoptSettings::AdoptSettings(RunSettings& s) : settings_(&s) {
  inUse().push_back(settings_);
}
AdoptSettings::~AdoptSettings() {
  std::erase(inUse(), settings_);
}

}  // namespace qv
