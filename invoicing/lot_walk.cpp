// The walk of an imported exit row over the stock lots. See lot_walk.h.
//
// Layer: invoicing.
#include "invoicing/lot_walk.h"

#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

// Splits a row's quantity over the lots and leaves in WalkState the place where the next row goes
// on. walkLots calls start for a new key or a vanished target, then loops: find the current lot,
// pass it or take from it, and move, stay or change target. Lots are remembered by record number,
// not by place, because the caller passes a fresh vector for each row.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

double r3(double v) {
  return roundDecimal(v, 3);
}

// The place of lot `rec`, looked for at `hint` first: the walk mostly
// moves to the next lot, and an item's lots run to thousands.
std::size_t indexOf(const std::vector<WalkLot>& lots, std::uint32_t rec, std::size_t hint = kNone) {
  if (hint < lots.size() && lots[hint].rec == rec) return hint;
  for (std::size_t i = 0; i < lots.size(); ++i)
    if (lots[i].rec == rec) return i;
  return kNone;
}

// Rule 1-2: the lots classified, the target and the start chosen; false
// when none is of a validated receipt.
bool start(WalkState& s, const std::string& key, const std::vector<WalkLot>& lots, double q) {
  s = WalkState{};
  bool any = false;
  // Later lots overwrite earlier ones, which is how the last of each kind wins; 0 stands for no
  // such lot. A lot with STOCI 0 and IESIRI 3 is noted both as over-issued and as zero-stock.
  for (const WalkLot& l : lots) {
    if (!l.validated) continue;
    any = true;
    const double d = r3(l.stoci - l.iesiri);
    if (d > 0)
      s.lastFree = l.rec;
    else if (d < 0)
      s.lastOver = l.rec;
    else
      s.lastEven = l.rec;
    if (l.stoci == 0) s.lastZero = l.rec;
  }
  if (!any) return false;
  s.key = key;
  const std::uint32_t own = q > 0 ? s.lastFree : s.lastOver;
  const std::uint32_t other = q > 0 ? s.lastOver : s.lastFree;
  if (own) {
    s.target = own;
    // The first lot may be of the wrong kind or not validated; the loop in walkLots passes it.
    s.at = lots.front().rec;
  } else {
    s.target = s.lastZero ? s.lastZero : other ? other : s.lastEven;
    s.at = s.target;
  }
  return true;
}

}  // namespace

std::string walkKey(const std::string& gest, const std::string& item, double q) {
  return (isBlank(gest) ? std::string() : gest) + item + (q > 0 ? "A" : "B");
}

bool walkLots(WalkState& s, const std::string& key, const std::vector<WalkLot>& lots, double q,
              std::vector<WalkRow>* rows) {
  q = r3(q);
  if (q == 0) return true;
  if ((key != s.key || indexOf(lots, s.target) == kNone) && !start(s, key, lots, q)) return false;
  std::size_t hint = kNone;
  // The guard bounds the walk, 16 steps for two lots. Without it, a walk in which no lot qualifies
  // would keep coming back to the target; when it runs out, the target takes the rest.
  for (std::size_t guard = 4 * lots.size() + 8; q != 0; --guard) {
    std::size_t i = indexOf(lots, s.at, hint);
    if (i == kNone || guard == 0) {
      s.at = s.target;
      s.taken = 0;
      i = indexOf(lots, s.at);
      if (guard == 0) {
        rows->push_back({s.target, q});
        s.taken = q;
        break;
      }
    }
    const WalkLot& l = lots[i];
    hint = i;
    // The hint moves along with the lot, so the next lookup is a single comparison.
    auto moveOn = [&] {
      hint = i + 1;
      s.at = i + 1 < lots.size() ? lots[i + 1].rec : s.target;
      s.taken = 0;
    };
    const bool isTarget = l.rec == s.target;
    // What earlier rows took counts as gone: a lot of 10 with 6 taken has 4 free.
    const double free = r3(l.stoci - l.iesiri - s.taken);
    const bool onSide = q > 0 ? free > 0 : free < 0;
    if (!l.validated || (!isTarget && !onSide)) {
      moveOn();
      continue;
    }
    double take = q;
    bool stays = true, retarget = false;
    if (onSide && (q > 0 ? free < q : free > q)) {
      const std::uint32_t other = q > 0 ? s.lastOver : s.lastFree;
      const std::uint32_t next = s.lastZero && s.lastZero != l.rec ? s.lastZero
                                 : other && other != l.rec         ? other
                                                                   : 0;
      if (!isTarget || next) {
        take = free;
        stays = false;
      }
      if (isTarget && next) {
        s.target = next;
        retarget = true;
      }
    }
    rows->push_back({l.rec, take});
    // Rounding lets q reach exactly 0, which the loop's condition tests; a binary remainder would
    // add a stray row.
    q = r3(q - take);
    if (stays) {
      s.taken = r3(s.taken + take);
    } else if (retarget) {
      s.at = s.target;
      s.taken = 0;
    } else {
      moveOn();
    }
  }
  return true;
}

}  // namespace qv::invoicing
