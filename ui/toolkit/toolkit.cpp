// Toolkit state: the core hooks, memory variables, palettes and geometry.
//
// Layer: ui. See toolkit.h for the guarantees; the life cycle is in
// windows.cpp, keys in keyboard.cpp, mouse zones in mouse.cpp, messages in
// messages.cpp and query.cpp, message windows in message_window.cpp.
#include "ui/toolkit/toolkit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/value/text.h"
#include "ui/toolkit/texts.h"

namespace qv::ui {
namespace {

// The toolkits in use, newest last: a toolkit adopts itself for its life, a
// scope pushes and pops, a toolkit that ends takes every entry of its own
// out. Pointers only: the state is each toolkit's.
std::vector<Toolkit*>& inUse() {
  static std::vector<Toolkit*> stack;
  return stack;
}

}  // namespace

Toolkit* toolkitInUse() {
  auto& v = inUse();
  return v.empty() ? nullptr : v.back();
}

ToolkitInUse::ToolkitInUse(Toolkit& tk) : tk_(&tk) {
  inUse().push_back(tk_);
}
ToolkitInUse::~ToolkitInUse() {
  auto& v = inUse();
  auto it = std::find(v.rbegin(), v.rend(), tk_);
  if (it != v.rend()) v.erase(std::next(it).base());
}

Toolkit::Toolkit(term::Terminal& t, CoreHooks hooks) : term_(t), hooks_(std::move(hooks)) {
  term_.onResize([this](const term::CellBuffer& old) { followResize(old); });
  inUse().push_back(this);
}

Toolkit::~Toolkit() {
  term_.onResize(nullptr);
  std::erase(inUse(), this);
}

void Toolkit::fatal(int level, const std::string& text) {
  if (hooks_.fatal) hooks_.fatal(level, text);
  // The default core end: the terminal back as it was, the text, the level.
  term_.restore();
  std::fprintf(stderr, "%s\n", text.c_str());
  std::exit(level);
}

bool Toolkit::envOn(const char* name, const char* value) {
  std::optional<std::string> v = env_->variable(name);
  return v && upperTrimmed(*v) == value;
}

// ---- Memory variables -----------------------------------------------------

bool Toolkit::hasVar(std::string_view name) const {
  if (hooks_.hasVar) return hooks_.hasVar(name);
  for (const auto& [n, v] : ownVars_)
    if (equalsNoCase(n, name)) return true;
  return false;
}

Value Toolkit::getVar(std::string_view name) const {
  if (hooks_.getVar) return hooks_.getVar(name);
  for (const auto& [n, v] : ownVars_)
    if (equalsNoCase(n, name)) return v;
  return Value();
}

void Toolkit::setVar(std::string_view name, const Value& v) {
  if (hooks_.setVar) return hooks_.setVar(name, v);
  for (auto& [n, val] : ownVars_)
    if (equalsNoCase(n, name)) {
      val = v;
      return;
    }
  ownVars_.emplace_back(std::string(name), v);
}

// ---- Palettes --------------------------------------------------------------

void Toolkit::loadColors(const std::string& path, const std::string& name) {
  if (upperTrimmed(name).empty() || !colourTable_) fatal(1, text::kNoPalettes);
  std::optional<std::vector<ColourRow>> rows;
  if (colourTable_->existsLocal(name))
    rows = colourTable_->read("", name, text::kLocalColours);
  else
    rows = colourTable_->read(path, name, text::kGeneralColours);
  if (!rows) fatal(1, text::kNoPalettes);
  auto list = selectPalettes(*rows, platformWord_ == "linux_wp");
  if (list.empty()) fatal(1, text::kNoPalettes);
  setPalettes(std::move(list));
}

void Toolkit::setPalettes(std::vector<Palette> p) {
  palettes_ = std::move(p);
  palette_ = palettes_.empty() ? 0 : 1;
  colourSlot_ = 2;
  setPalette(paletteNumber(Value::chr("BACKGROUND")));
  setColor(2);
}

int Toolkit::setPalette(std::optional<int> n) {
  int prev = palette_;
  if (!n || palettes_.empty()) return prev;
  palette_ = std::clamp(*n, 1, static_cast<int>(palettes_.size()));
  setColor(colourSlot_);
  return prev;
}

int Toolkit::paletteNumber(const Value& name) const {
  int count = static_cast<int>(palettes_.size());
  if (count == 0) return 0;
  std::string wanted = name.isText() ? upperTrimmed(name.str()) : std::string();
  if (!wanted.empty() && wanted != "*") {
    for (int i = 0; i < count; ++i)
      if (palettes_[static_cast<std::size_t>(i)].name == wanted) return i + 1;
  }
  // The next anonymous palette after the current window's.
  auto cur = current_.lock();
  int start = cur && cur->paletteNo > 0 ? std::min(cur->paletteNo, count) : 1;
  for (int k = 1; k < count; ++k) {
    int i = (start - 1 + k) % count;
    if (palettes_[static_cast<std::size_t>(i)].name.empty()) return i + 1;
  }
  return start;
}

std::string Toolkit::colourOf(int slot) const {
  if (palette_ == 0) return "n/w";
  const Palette& p = palettes_[static_cast<std::size_t>(palette_ - 1)];
  slot = std::clamp(slot, 2, 13);
  if (slot == 2) return p.slot(kNormal) + "," + p.slot(kSelected) + ",,," + p.slot(kUnselect);
  return p.slot(slot);
}

term::Attr Toolkit::attrOf(int slot) const {
  return term::parseColourSpec(colourOf(slot), term_.colour()).standard();
}

int Toolkit::setColor(std::optional<int> slot) {
  int prev = colourSlot_;
  if (!slot) return prev;
  colourSlot_ = *slot;
  term_.setColour(colourOf(*slot));
  return prev;
}

// ---- Geometry --------------------------------------------------------------

Window& Toolkit::requireActive() {
  if (!active_) fatal(2, text::kNoActive);
  return *active_;
}

int Toolkit::row() {
  return term_.row() - requireActive().clientRow;
}
int Toolkit::col() {
  return term_.col() - requireActive().clientCol;
}

void Toolkit::setPos(std::optional<int> r, std::optional<int> c) {
  requireActive();
  term_.setPos(r.value_or(term_.row()), c.value_or(term_.col()));
}

int Toolkit::maxRowW() {
  Window& w = requireActive();
  return w.bottom - w.clientRow - (w.framed() ? 1 : 0);
}

int Toolkit::maxColW() {
  Window& w = requireActive();
  return w.right - w.clientCol - (w.framed() ? 1 : 0);
}

int Toolkit::screenRow(int n) {
  return requireActive().clientRow + n;
}
int Toolkit::screenCol(int n) {
  return requireActive().clientCol + n;
}

void Toolkit::screenOut(std::string_view s) {
  Device prev = setDevice(Device::Screen);
  term_.say(term_.row(), term_.col(), s);
  setDevice(prev);
}

int Toolkit::setCursor(int shape) {
  return term_.setShape(shape);
}

bool Toolkit::boxSD() {
  if (!boxSD_) boxSD_ = envOn("BOX_SD", "ON");
  return *boxSD_;
}

Device Toolkit::setDevice(Device d) {
  Device prev = device_;
  device_ = d;
  return prev;
}

}  // namespace qv::ui
