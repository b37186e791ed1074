// Equivalence groups of the item catalogue.
//
// Layer: reference. See items_equiv.h.
#include "reference/items_equiv.h"

#include <cstdlib>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "entity/record/lookup.h"
#include "platform/formula/registry.h"
#include "platform/term/keys.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::reference {
namespace {

// Keeps the groups of equivalent items consistent while one item is edited, added or deleted. The
// chosen partner travels through the NOMM_ and NOMMR_ variables: reading or validating captures
// its record and counter, and equivRelUpd compares them with the table again. equivPrepare then
// leaves its decision in the runtime's Founding slot, and nommWrech carries it out and empties the
// slot, so prepare has to run first in the same save. Functions that move through nomm do so under
// a Kept guard, because the caller's current row is the one being saved.
constexpr int kCodeWidth = 15;
constexpr int kGroupOrder = 5;

// What prepare decided for preWrite: a group to found, its number and the
// equivalent item that gets it.
struct Founding {
  // While this is false the other two fields carry no meaning; equivPrepare sets it last, once a
  // number has been found.
  bool due = false;
  std::string number;
  std::uint32_t partner = 0;
};
// One slot per runtime, which is how the decision passes from equivPrepare to nommWrech without a
// parameter.
Founding& founding(Runtime& rt) {
  return rt.ext<Founding>();
}

bool blank(const std::string& s) {
  return trimBlanks(s).empty();
}

// Cuts as well as pads: "E1" becomes "E1" and 13 blanks at width 15, and a longer code loses its
// tail. Codes are compared at full width, so both sides need the same length.
std::string padded(std::string s, int width) {
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

// Null when the table is not open; the callers each test for it and choose their own answer.
table::Table* nomm(Runtime& rt) {
  auto& areas = coreState(rt).areas;
  int area = areas.areaOf("nomm");
  return area ? areas.table(area) : nullptr;
}

std::string var(Runtime& rt, const char* name) {
  return rt.getVar(name).str();
}

// The table as the caller had it (order, filter, record) comes back when
// the scope ends; inside it the filter is off.
class Kept {
 public:
  // The state is read into the members before the body clears the filter, so the initialisers have
  // to stay ahead of that call. Guards may nest: nextGroupNumber opens one inside equivPrepare's
  // and returns to the partner's row, not to the caller's.
  explicit Kept(table::Table& t)
      : t_(t),
        rec_(t.eof() ? 0 : t.recNo()),
        order_(t.order()),
        filter_(t.filter()),
        text_(t.filterText()) {
    // A filtered browse could otherwise hide members of a group, and a group of three might be
    // taken for one of two.
    t.clearFilter();
  }
  ~Kept() {
    if (filter_) t_.setFilter(filter_, text_);
    (void)t_.setOrder(order_);
    // The record is set last, once the order is back, so the caller ends on its own row. A stored
    // 0 means there was no current row.
    if (rec_) (void)t_.goTo(rec_);
  }
  // A copy would put the table back a second time, at the end of some other scope.
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;

 private:
  table::Table& t_;
  std::uint32_t rec_;
  int order_;
  std::function<bool()> filter_;
  std::string text_;
};

// Calls fn on every live row of a group (order 5 from its first row, or a
// scan without that order) until fn answers false.
void forGroup(table::Table& t, const std::string& group, const std::function<bool()>& fn) {
  // A blank group means "not grouped", so it must stop here; otherwise all ungrouped items would
  // count as equivalent to each other.
  int pos = t.fieldPos(col::COD_ECH);
  if (!pos || blank(group)) return;
  // The comparison is on the stored text with its leading blanks: "   42" matches, "42" does not.
  auto member = [&] { return !t.deleted() && t.get(pos).str() == group; };
  if (t.orderCount() >= kGroupOrder) {
    (void)t.setOrder(kGroupOrder);
    (void)t.seek(Value::chr(group), table::SeekMode::Soft);
    // Rows of one group lie together in this order, so the first different number ends the walk. A
    // deleted row is passed over without ending it. fn must not rewrite COD_ECH here, since that
    // would move the row within the order being walked; nommWrech collects record numbers first
    // and writes afterwards.
    for (; !t.eof() && t.get(pos).str() == group; (void)t.skip(1))
      if (member() && !fn()) return;
  } else {
    (void)t.setOrder(0);
    // Without the order, members can lie anywhere, so the scan goes on to the end of the table.
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
      if (member() && !fn()) return;
  }
}

// Writes a group number into the current row and raises its counter (with
// the wrap): an older read of it elsewhere can no longer be saved over it.
bool putGroup(table::Table& t, const std::string& number) {
  // A table without the group column fails the write, while one without the counter column is
  // accepted and only the number is stored.
  int pos = t.fieldPos(col::COD_ECH), upd = t.fieldPos(col::NB_UPD);
  if (!pos || !t.put(pos, Value::chr(number)).ok()) return false;
  // The counter has three digits, so 999 goes to 0 and not to 1000.
  return !upd || t.put(upd, Value::num(entity::nextCounter(t.get(upd).num()), 3, 0)).ok();
}

// Reads the table row, not the buffer: during a save this is the group before the edit, while
// NOMM_COD_ECH already holds the new one. No row or no column counts as no group.
std::string storedGroup(table::Table& t) {
  int pos = t.fieldPos(col::COD_ECH);
  return pos && !t.eof() ? t.get(pos).str() : std::string();
}

// Record 0 marks "no partner captured"; equivRelUpd and equivPrepare both test for it.
void clearPartner(Runtime& rt) {
  rt.setVar("NOMMR_RECNO", Value::num(0));
  rt.setVar("NOMMR_NB_UPD", Value::num(0, 3, 0));
}

}  // namespace

std::vector<std::string> equivBufferVars() {
  return {"NOMMR_RECNO", "NOMMR_NB_UPD"};
}

void readEquivalent(Runtime& rt) {
  // Cleared before the early return, so a partner left from the previously read item cannot stay
  // in the buffer.
  rt.setVar("NOMM_ART_ECH", Value::chr(std::string(kCodeWidth, ' ')));
  clearPartner(rt);
  table::Table* t = nomm(rt);
  std::string group = var(rt, "NOMM_COD_ECH");
  if (!t || blank(group)) return;
  const std::string own = var(rt, "NOMM_COD");
  Kept kept(*t);
  int cod = t->fieldPos(col::COD), upd = t->fieldPos(col::NB_UPD);
  // Answering true passes over the item itself; the first other member is captured and false ends
  // the walk. For a group of E1, E2 and E3 read from E1, only one of the other two is named, which
  // is enough to identify the group.
  forGroup(*t, group, [&] {
    if (t->get(cod).str() == own) return true;
    rt.setVar("NOMM_ART_ECH", t->get(cod));
    rt.setVar("NOMMR_RECNO", Value::num(t->recNo()));
    rt.setVar("NOMMR_NB_UPD", Value::num(upd ? t->get(upd).num() : 0, 3, 0));
    return false;
  });
}

std::string valArtEch(Runtime& rt, const std::string& code) {
  // Emptying the field is accepted and takes the item out of its group: with "   42" stored and
  // blanks in the buffer, nommWrech sees a difference and treats it as leaving.
  if (blank(code)) {
    clearPartner(rt);
    rt.setVar("NOMM_COD_ECH", Value::chr("     "));
    return "";
  }
  if (padded(code, kCodeWidth) == padded(var(rt, "NOMM_COD"), kCodeWidth))
    return text::kSelfEquivalent;
  table::Table* t = nomm(rt);
  if (!t) return text::kNoEquivalent;
  Kept kept(*t);
  // Padding makes the search exact, so "E" does not find "E1". COD_ECH is asked for in the place
  // of the name, which is why f.name below holds the partner's group. A refusal leaves the
  // variables as they were.
  entity::Found f =
      entity::lookupAlias(rt, "nomm", col::COD, 1, col::COD_ECH, padded(code, kCodeWidth));
  if (!f.found) return text::kNoEquivalent;
  rt.setVar("NOMMR_RECNO", Value::num(f.record));
  rt.setVar("NOMMR_NB_UPD", Value::num(f.counter, 3, 0));
  // This may be blank when the partner has no group yet; equivPrepare then finds a number for
  // both.
  rt.setVar("NOMM_COD_ECH", f.name);
  return "";
}

bool equivLockFile(Runtime& rt, char op) {
  bool entered = !blank(var(rt, "NOMM_ART_ECH"));
  table::Table* t = nomm(rt);
  // An added item has no stored row of its own, so the current row's group says nothing about it.
  // An edit needs both tests, because clearing the partner of a grouped item still changes the
  // group.
  bool grouped = op != 'A' && t && !blank(storedGroup(*t));
  return op == 'A' ? entered : op == 'D' ? grouped : entered || grouped;
}

bool equivRelUpd(Runtime& rt) {
  table::Table* t = nomm(rt);
  if (!t || blank(var(rt, "NOMM_ART_ECH"))) return true;
  auto rec = static_cast<std::uint32_t>(rt.getVar("NOMMR_RECNO").num());
  // A partner code is present but was never captured, so it is validated now, which also fills the
  // record and counter.
  if (!rec) return valArtEch(rt, var(rt, "NOMM_ART_ECH")).empty();
  Kept kept(*t);
  if (!t->goTo(rec).ok() || t->eof() || t->deleted()) return false;
  int cod = t->fieldPos(col::COD), upd = t->fieldPos(col::NB_UPD);
  // The code is compared as well as the counter, so a row that now carries another code is refused
  // even if its counter happens to match.
  return t->get(cod).str() == padded(var(rt, "NOMM_ART_ECH"), kCodeWidth) &&
         (!upd || t->get(upd).num() == rt.getVar("NOMMR_NB_UPD").num());
}

std::string nextGroupNumber(table::Table& t) {
  int pos = t.fieldPos(col::COD_ECH);
  if (!pos) return "";
  const int width = t.fields()[static_cast<std::size_t>(pos - 1)].width;
  long highest = 0;
  Kept kept(t);
  if (t.orderCount() >= kGroupOrder) {
    (void)t.setOrder(kGroupOrder);
    (void)t.goBottom();
    // The numbers are right-aligned, so text order equals numeric order ("    9" before "   10")
    // and the last row holds the highest. A blank field reads as 0, which makes the first group
    // number 1.
    if (!t.eof()) highest = std::atol(trimBlanks(t.get(pos).str()).c_str());
  } else {
    (void)t.setOrder(0);
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
      highest = std::max(highest, std::atol(trimBlanks(t.get(pos).str()).c_str()));
  }
  std::string n = std::to_string(highest + 1);
  // With a width of 5, 99999 gives "100000", six characters, and the empty answer makes
  // equivPrepare refuse the save.
  if (static_cast<int>(n.size()) > width) return "";
  return std::string(static_cast<std::size_t>(width) - n.size(), ' ') + n;
}

std::string equivPrepare(Runtime& rt, char op) {
  Founding& f = founding(rt);
  // Reset before any return, so a decision left by an earlier save that stopped halfway cannot be
  // carried out in this one.
  f = {};
  table::Table* t = nomm(rt);
  if (op == 'D' || !t || blank(var(rt, "NOMM_ART_ECH"))) return "";
  // The equivalent item as it stands now (its counter was checked).
  Kept kept(*t);
  auto rec = static_cast<std::uint32_t>(rt.getVar("NOMMR_RECNO").num());
  if (!rec || !t->goTo(rec).ok() || t->eof()) return "";
  // The partner's own row decides, not the buffer. Only a partner without a group leads to
  // founding one.
  if (!blank(storedGroup(*t))) return "";  // joining: its number is in the buffer
  f.number = nextGroupNumber(*t);
  if (f.number.empty()) return text::kRenumber;
  f.due = true;
  f.partner = rec;
  return "";
}

bool nommWrech(Runtime& rt, char op) {
  table::Table* t = nomm(rt);
  if (!t) return false;
  Kept kept(*t);
  // Taken before anything moves the table; it is what tells the item's own row from the other
  // members below.
  const std::uint32_t self = t->eof() ? 0 : t->recNo();
  const std::string stored = op == 'A' ? std::string() : storedGroup(*t);
  const std::string now = var(rt, "NOMM_COD_ECH");
  // 1. Leaving a group: the one member it would keep leaves it too.
  bool leaving = !blank(stored) && (op == 'D' || (op == 'E' && stored != now));
  // Example: E4 and E5 share "    7" and E4 now names the ungrouped E1. The buffer's group is
  // blank and differs from "    7", so E4 is leaving and E5, the only other member, is cleared
  // too. Naming E5 again keeps the number equal, and nothing is dissolved.
  if (leaving) {
    std::vector<std::uint32_t> others;
    forGroup(*t, stored, [&] {
      if (t->recNo() != self) others.push_back(t->recNo());
      // Two others are enough to know the group survives, so the walk stops there.
      return others.size() <= 1;
    });
    // Only an exact count of one is acted on: none leaves nothing to clear, and two or more remain
    // a valid group.
    if (others.size() == 1 && (!t->goTo(others[0]).ok() || !putGroup(*t, "     "))) return false;
  }
  // 2. Founding a group: the number prepare chose goes to both items.
  Founding& f = founding(rt);
  if (f.due && op != 'D') {
    if (!t->goTo(f.partner).ok() || !putGroup(*t, f.number)) return false;
    // The item's own row is not written here. Its number goes into the buffer, and the save that
    // follows writes it from there.
    rt.setVar("NOMM_COD_ECH", Value::chr(f.number));
  }
  f = {};
  return t->flush().ok();
}

std::vector<std::pair<std::string, std::string>> equivalentItems(Runtime& rt,
                                                                 const std::string& group) {
  std::vector<std::pair<std::string, std::string>> items;
  table::Table* t = nomm(rt);
  if (!t) return items;
  Kept kept(*t);
  int cod = t->fieldPos(col::COD), den = t->fieldPos(col::DENUM);
  // A blank group yields an empty list, since forGroup returns at once.
  forGroup(*t, group, [&] {
    items.emplace_back(t->get(cod).str(), den ? t->get(den).str() : std::string());
    return true;
  });
  return items;
}

namespace {

// HLP_NOMME: the items equivalent to the current one in a list window; Enter
// hands the code chosen back to the calling field.
bool hlpEquivalents(Runtime& rt, std::optional<int> top, std::optional<int> left,
                    std::optional<int> bottom, bool enter) {
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* t = nomm(rt);
  if (!tk || !t || t->eof()) {
    if (tk) tk->beepErr();
    return false;
  }
  tk->mesHlp("Asteptati ...");
  int cod = t->fieldPos(col::COD), den = t->fieldPos(col::DENUM);
  const std::string own = t->get(cod).str();
  std::string group = storedGroup(*t);
  std::vector<std::pair<std::string, std::string>> items = equivalentItems(rt, group);
  // An ungrouped item is listed alone, so the window has at least one row and the starting row 1
  // exists.
  if (items.empty()) items.emplace_back(own, den ? t->get(den).str() : std::string());
  int current = 1;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].first == own) current = static_cast<int>(i) + 1;
  // The cell functions refer to items and do not copy it, so the vector must stay alive and
  // unchanged until the window is done. Window rows count from 1, the vector from 0.
  auto column = [&items](const char* heading, bool code) {
    return ui::newLColumn(Value::chr(heading), [&items, code](int row) {
      const auto& it = items[static_cast<std::size_t>(row - 1)];
      return Value::chr(code ? it.first : it.second);
    });
  };
  auto w = ui::newListWindow(
      *tk, "", top, left, bottom,
      entity::titleOf(rt, "nomm", "Nomenclator articole") + text::kEquivTitle, Value(),
      {column("      Cod      ", true), column("          Denumire            ", false)},
      static_cast<int>(items.size()), current);
  // Esc ends the window with a logical false, which the test after popupWindow takes as no choice,
  // so nothing is handed back.
  tk->setExitKey(w.get(),
                 ui::Key{key::Esc, ui::text::kEscBrowse,
                         [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(false); }});
  Value ran = tk->popupWindow(w);
  auto row = ui::listChoice(*w);
  if (!ran.isLogical() || !ran.logical() || !row) return false;
  std::string code = items[static_cast<std::size_t>(*row - 1)].first;
  ui::handBack(*tk, trimBlanks(code), enter && ui::readConfirm());
  return true;
}

// A non-numeric argument becomes "not given", which leaves that window coordinate open.
std::optional<int> optInt(const Value& v) {
  return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
}

}  // namespace

void registerEquivalences(Registry& reg) {
  reg.addCallable("NOMM_WRECH", [](Runtime& rt, Args& a) {
    // An empty operation counts as an edit, and only the first letter is looked at.
    std::string op = a[0].str();
    return Value::logical(nommWrech(rt, op.empty() ? 'E' : op[0]));
  });
  reg.addCallable("VAL_ART_ECH", [](Runtime& rt, Args& a) {
    std::string why = valArtEch(rt, a[0].str());
    if (!why.empty())
      if (ui::Toolkit* tk = ui::uiOf(rt)) tk->mesErr(why, 0);
    return Value::logical(why.empty());
  });
  reg.addCallable("HLP_NOMME", [](Runtime& rt, Args& a) {
    return Value::logical(
        hlpEquivalents(rt, optInt(a[0]), optInt(a[1]), optInt(a[2]), a[3].logical()));
  });
  // The item pick list for the equivalent-item field.
  reg.addCallable("HLP_ART_ECH", [](Runtime& rt, Args& a) {
    std::vector<Value> args{a[0], a[1], a[2], a[3]};
    // Looked up at the time of the call, so it does not matter which of the two functions is
    // registered first.
    if (!rt.registry().find("HLP_NOMM")) return Value::logical(false);
    return rt.callFunction("HLP_NOMM", args);
  });
}

}  // namespace qv::reference
