// The definable files in the main menu (see definable_menus.h).
#include "programs/operations/definable_menus.h"

#include <algorithm>

#include "core/by_name.h"
#include "platform/value/text.h"

namespace qv::operations {
namespace {

// {position, code, plural} of each active file, in X_FISIERE order.
struct ActiveFile {
  // One-based place in X_FISIERE, the number handed to PULLDWNOP.
  int n = 0;
  std::string code, plural;
};

std::vector<ActiveFile> activeFiles(Runtime& rt) {
  std::vector<ActiveFile> out;
  if (!rt.hasVar("X_FISIERE")) return out;
  const Value files = rt.getVar("X_FISIERE");
  if (!files.isArray()) return out;
  int n = 0;
  for (const Value& rec : files.arrayRef()->items) {
    // Counted before any record is skipped, so inactive entries keep their place: after two blank
    // codes the first active file is 3, not 1.
    ++n;
    if (!rec.isArray() || rec.arrayRef()->items.empty()) continue;
    const auto& slots = rec.arrayRef()->items;
    const std::string code = slots[0].isText() ? trimBlanks(slots[0].str()) : "";
    if (code.empty()) continue;
    // The code stands in only when the plural is absent or not text; a blank plural stays empty.
    const std::string plural =
        slots.size() > 1 && slots[1].isText() ? trimBlanks(slots[1].str()) : code;
    out.push_back({n, code, plural});
  }
  return out;
}

// The match is exact and case-sensitive.
bool listed(const std::vector<std::string>& codes, const std::string& code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

std::vector<MenuRow> definableRows(Runtime& rt, const std::string& pad,
                                   const std::vector<std::string>& codes) {
  std::vector<MenuRow> rows;
  for (const ActiveFile& f : activeFiles(rt)) {
    if (!listed(codes, f.code)) continue;
    MenuRow r;
    r.pad = pad;
    r.caption = f.plural;
    r.function = "PULLDWNOP";
    // The runtime is held by reference, so it must outlive the rows; the position is copied
    // because f ends with the loop.
    r.action = [&rt, n = f.n] { (void)callByName(rt, "PULLDWNOP", {Value::num(n)}); };
    r.op = "V";
    r.alias = lowerAscii(f.code);
    rows.push_back(std::move(r));
  }
  return rows;
}

bool anyActive(Runtime& rt, const std::vector<std::string>& codes) {
  for (const ActiveFile& f : activeFiles(rt))
    if (listed(codes, f.code)) return true;
  return false;
}

int calcWidth(Runtime& rt, const std::vector<std::string>& codes, int nMin) {
  // nMin is the floor: with 5, names of 15 and 16 characters give 16.
  int width = nMin;
  for (const ActiveFile& f : activeFiles(rt))
    if (listed(codes, f.code)) width = std::max(width, static_cast<int>(f.plural.size()));
  return width;
}

std::string xLine(int n) {
  // A negative n gives an empty string; unclamped, the cast would turn it into a huge length.
  return std::string(static_cast<std::size_t>(std::max(0, n)), '\xC4');
}

std::vector<std::string> codesOf(const Value& v) {
  std::vector<std::string> out;
  // Blank texts in a list are kept as empty codes, unlike in the ";" form, but match nothing
  // because activeFiles drops blank codes.
  if (v.isArray()) {
    for (const Value& c : v.arrayRef()->items)
      if (c.isText()) out.push_back(upperAscii(trimBlanks(c.str())));
  } else if (v.isText()) {
    for (const std::string& c : splitAt(v.str(), ';'))
      if (!trimBlanks(c).empty()) out.push_back(upperAscii(trimBlanks(c)));
  }
  return out;
}

void pullDwnFisGen(Runtime& rt, Value& items, const std::vector<std::string>& codes) {
  // Rows are appended to the caller's array in place; a value that is not an array is left alone.
  if (!items.isArray()) return;
  for (const ActiveFile& f : activeFiles(rt)) {
    if (!listed(codes, f.code)) continue;
    std::string n = std::to_string(f.n);
    // Pads to two places, so 5 gives "PullDwnOp ( 5)" and 12 gives "PullDwnOp (12)".
    if (n.size() < 2) n = " " + n;
    items.arrayRef()->items.push_back(
        Value::array({Value::chr(f.plural), Value::chr("PullDwnOp (" + n + ")")}));
  }
}

}  // namespace qv::operations
