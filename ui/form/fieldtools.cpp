// The code-to-name cache and the one-value dialog.
//
// Layer: ui. See fieldtools.h.
#include "ui/form/fieldtools.h"

#include <algorithm>
#include <memory>

#include "platform/value/compare.h"
#include "platform/value/numfmt.h"
#include "ui/form/form.h"

namespace qv::ui {

// Looks the code up in the cache first and calls lookup only on a miss, then stores the answer,
// empty ones included. Without a lookup function the name is nil.
Value codeName(ArrayData& cache, ArrayData& names, const Value& code,
               const std::function<Value(const Value&)>& lookup) {
  auto& c = cache.items;
  auto& n = names.items;
  int capacity = c.empty() ? 0 : static_cast<int>(c[0].num());
  for (std::size_t i = 2; i < c.size(); ++i)
    if (sameValue(c[i], code)) return i < n.size() ? n[i] : Value();
  Value name = lookup ? lookup(code) : Value();
  // The first two slots are bookkeeping, so a capacity below 3 leaves no room for a code and
  // nothing is stored.
  if (capacity < 3) return name;
  if (c.size() < 2) c.resize(2), c[1] = Value::num(3);
  // Names must be as long as the codes before both grow, or the pairs would drift apart.
  if (n.size() < c.size()) n.resize(c.size());
  if (static_cast<int>(c.size()) < capacity) {
    c.push_back(code);
    n.push_back(name);
    return name;
  }
  // The stored slot is 1-based and is clamped into range before use. With capacity 5, codes fill
  // slots 3 to 5, then slots 3, 4, 5 are replaced in turn and the counter returns to 3.
  int slot = std::clamp(static_cast<int>(c[1].num()), 3, capacity);
  c[static_cast<std::size_t>(slot - 1)] = code;
  n[static_cast<std::size_t>(slot - 1)] = name;
  c[1] = Value::num(slot >= capacity ? 3 : slot + 1);
  return name;
}

bool getParam(Toolkit& tk, Value& value, const ParamDialog& d) {
  // The form edits a copy, so a cancelled dialog leaves the caller's value alone.
  auto param =
      std::make_shared<Value>(value.isText() || value.isNum() || value.isDate() || value.isLogical()
                                  ? value
                                  : Value::chr(std::string(20, ' ')));
  int labelLen = std::min<int>(static_cast<int>(d.label.size()), 20);
  int height = d.title.empty() ? 5 : 7;
  // With a picture the width is that of the formatted value. A three-letter label adds 9, so
  // without picture or title the box is 59 wide.
  int width = d.picture.empty() ? 50 : static_cast<int>(transform(*param, d.picture).size());
  if (!d.label.empty()) width += 5 + labelLen + 1;
  if (!d.title.empty()) width = std::max(width, static_cast<int>(d.title.size()) + 4);
  int top = d.top.value_or((tk.maxRow() - height) / 2);
  int left = d.left.value_or((tk.maxCol() - width) / 2);
  // The label starts in column 1 and is followed by a colon and a blank: three letters put the
  // field in column 6.
  auto g = newGet("sParam", bindValue(param), 1, labelLen + 3, d.picture);
  // The check reads the variable, not the edit buffer, so it sees what has been assigned.
  if (d.valid) g->postValidate = [valid = d.valid](Get& get, bool) { return valid(get.varGet()); };
  if (d.help) g->cargo.f1 = d.help;
  g->cargo.status = kGetValid;
  std::vector<FormItem> items;
  if (!d.label.empty()) items.push_back(sayItem(1, 1, d.label.substr(0, 20) + ":"));
  items.push_back(g);
  auto w = newGetWindow(tk, "", top, left, top + height - 1, left + width - 1,
                        d.title.empty() ? std::nullopt : std::optional<std::string>(d.title),
                        Value::chr("GET"), std::move(items));
  Value ran = tk.popupWindow(w);
  bool ok = ran.isLogical() && ran.logical();
  if (ok) value = *param;
  return ok;
}

}  // namespace qv::ui
