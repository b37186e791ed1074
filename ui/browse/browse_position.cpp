// Positioning over the filters and the index range: the walk over the
// records that pass (browse_state.h), "Asteptati !" while a long search runs,
// and the positioning functions that leave the view as it is (hfGoTop ...
// hfFilter).
//
// Layer: ui. See browse_state.h.
#include "platform/value/text.h"
#include "ui/browse/browse_state.h"
#include "ui/toolkit/texts.h"

namespace qv::ui {
namespace browse_detail {

void WaitNote::skipped() {
  // The equality test draws the note once, at the 11th record skipped; later calls just count.
  if (++n_ != kWaitNoteAfter + 1 || !s_.tk) return;
  auto& t = s_.tk->term();
  row_ = t.maxRow();
  image_ = t.save(row_, 0, row_, t.maxCol());
  Value wait = s_.tk->getVar("H_MESWAIT");
  s_.tk->mesHlp(wait.isText() ? wait.str() : std::string(ui::text::kWait));
  t.flush();  // seen at once, even inside a batched redraw
  shown_ = true;
}

// Runs when a ScanAbort unwinds the search too, so the row under the note comes back in that case
// as well.
WaitNote::~WaitNote() {
  if (shown_) s_.tk->term().restore(row_, 0, row_, s_.tk->term().maxCol(), image_);
}

// Null means there is no range: either no index-filter column is chosen (idx counts from 1) or its
// filter is empty. rangeSide() then reports 0.
const std::string* Walker::prefix() {
  if (s.idx <= 0) return nullptr;
  const auto& f = s.cols[static_cast<std::size_t>(s.idx - 1)].filter;
  return f.empty() ? nullptr : &f;
}

const std::string* Walker::keyPrefix() {
  const std::string* f = prefix();
  if (!f) return nullptr;
  // The result is kept until the order or the filter changes. A failed conversion is kept too, as
  // an empty optional, so a long scan does not retry it.
  if (key_.order != t().order() || key_.filter != *f) {
    key_.order = t().order();
    key_.filter = *f;
    std::string k;
    key_.key.reset();
    if (t().keyPrefix(key_.order, *f, &k)) key_.key = std::move(k);
  }
  return key_.key ? &*key_.key : nullptr;
}

// Needs a non-null prefix(), which is dereferenced when the filter has no key form.
std::string Walker::seekText() {
  const std::string* k = keyPrefix();
  return k ? *k : *prefix();
}

bool Walker::foldsCase(std::size_t column) const {
  return !s.cols[column].has('C');
}

std::string Walker::rangeStart() {
  std::string low = seekText();
  return foldsCase(static_cast<std::size_t>(s.idx - 1)) ? upperAscii(low) : low;
}

std::string Walker::rangeEnd() {
  std::string low = rangeStart();
  if (!foldsCase(static_cast<std::size_t>(s.idx - 1)) || low.size() < 2) return low;
  return low.substr(0, 1) + lowerAscii(low.substr(1));
}

int Walker::rangeSide() {
  const std::string* f = prefix();
  if (!f) return 0;
  std::string v;
  const std::string* k = keyPrefix();
  if (!k || !t().orderKey(&v).ok())
    v = valueText(s.cols[static_cast<std::size_t>(s.idx - 1)].data(), "");
  std::string low = rangeStart(), high = rangeEnd();
  // Comparing over the bound's length keeps longer keys inside. With bounds "CLUJ" and "Cluj",
  // "Cluj-Napoca" gives 0 and "Dej" gives 1. "Cab" gives 0 as well, because lower-case letters
  // sort after upper-case ones, so being in range does not replace matches().
  if (v.compare(0, low.size(), low) < 0) return -1;
  return v.compare(0, high.size(), high) > 0 ? 1 : 0;
}

namespace {
Value foldedValue(Value v, bool fold) {
  return fold && v.isText() ? Value::chr(upperAscii(v.str())) : v;
}
}  // namespace

bool Walker::matches() {
  watchKeys(s);
  const std::string* k = keyPrefix();
  std::string key;
  for (std::size_t i = 0; i < s.cols.size(); ++i) {
    FColumn& c = s.cols[i];
    if (!c.match || c.filter.empty()) continue;
    // The index-filter column's filter is read in its order's key, as its range is.
    const bool fold = foldsCase(i);
    bool ok = k && static_cast<int>(i) == s.idx - 1 && t().orderKey(&key).ok()
                  ? c.match(Value::chr(fold ? upperAscii(key) : key), fold ? upperAscii(*k) : *k)
                  : c.match(foldedValue(c.data(), fold), fold ? upperAscii(c.filter) : c.filter);
    if (!ok) return false;
  }
  return true;
}

bool Walker::hidden() {
  return t().settings().hideDeleted && t().deleted();
}

void Walker::go(std::uint32_t r) {
  ++s.reads;
  t().goTo(r);
}

bool Walker::step(int dir) {
  ++s.reads;
  std::uint32_t before = t().recNo();
  t().skip(dir);
  if (t().eof()) return false;
  if (dir < 0 && t().bof()) return t().recNo() != before && false;
  return true;
}

// Steps before testing, so the starting record is not a candidate. A ScanAbort bypasses go(from)
// and leaves the table in mid-scan; stabilise() then returns to s.cur.
bool Walker::skipPass(int dir) {
  std::uint32_t from = t().recNo();
  while (step(dir)) {
    if (!inRange()) break;
    if (matches()) return true;
    if (note) note->skipped();
  }
  go(from);
  return false;
}

std::uint32_t Walker::first() {
  ++s.reads;
  WaitNote note(s);
  if (prefix())
    t().seek(Value::chr(rangeStart()), table::SeekMode::Soft);
  else
    t().goTop();
  while (!t().eof() && inRange() && !matches()) {
    note.skipped();
    if (!step(1)) break;
  }
  // The loop ends on a match, at the end of the table or past the range, so the record is tested
  // again; 0 means none was found.
  return passes() ? t().recNo() : 0;
}

std::uint32_t Walker::last() {
  ++s.reads;
  WaitNote note(s);
  const std::string* f = prefix();
  // The search aims just past the range and steps back one record. With an empty successor there
  // is nothing to aim at, so it starts from the bottom.
  std::string next = f ? nextStr(rangeEnd()) : std::string();
  if (f && !next.empty()) {
    t().seek(Value::chr(next), table::SeekMode::Soft);
    if (t().eof()) {
      ++s.reads;
      t().goBottom();
    } else if (!step(-1)) {
      return 0;
    } else if (t().bof()) {
      return passes() ? t().recNo() : 0;
    }
  } else {
    t().goBottom();
  }
  while (!t().eof() && inRange() && !matches()) {
    note.skipped();
    std::uint32_t before = t().recNo();
    if (!step(-1) || t().recNo() == before) return 0;
  }
  return passes() ? t().recNo() : 0;
}

}  // namespace browse_detail

using namespace browse_detail;

// ---- Positioning without the view ----------------------------------------------------

bool hfGoTop(Window& w) {
  return withState(w, [](BrowseState& s) { return Walker{s}.first() != 0; });
}

bool hfGoBottom(Window& w) {
  return withState(w, [](BrowseState& s) { return Walker{s}.last() != 0; });
}

// The result is signed and may fall short: with n = -3 and two passing records above, it returns
// -2 and the table stays on the second.
long hfSkip(Window& w, long n) {
  return withState(w, [n](BrowseState& s) {
    Walker wk{s};
    long moved = 0;
    int dir = n < 0 ? -1 : 1;
    while (moved != n && wk.skipPass(dir)) moved += dir;
    return moved;
  });
}

bool hfBof(Window& w) {
  return withState(w, [](BrowseState& s) {
    Walker wk{s};
    // At eof there is no current record to compare with the range.
    return s.t->bof() || (!s.t->eof() && wk.rangeSide() < 0);
  });
}

bool hfEof(Window& w) {
  return withState(w, [](BrowseState& s) {
    Walker wk{s};
    return s.t->eof() || wk.rangeSide() > 0;
  });
}

bool hfFilter(Toolkit& tk, Window& w, bool keys) {
  return withState(w, [&](BrowseState& s) {
    Walker wk{s};
    if (!keys) return !s.t->eof() && wk.matches();
    // One look at the keyboard: a key that interrupts the scan goes back to
    // the keyboard buffer and the record is taken as failing.
    s.watch = true;
    // With 100 and 16 the rounding gives 112, the first multiple of 16 from 100 on; starting at
    // 111 makes the next record counted reach it.
    s.scanned = (kWatchAfter + kWatchEvery - 1) / kWatchEvery * kWatchEvery - 1;  // look now
    bool pass = false;
    try {
      pass = !s.t->eof() && wk.matches();
    } catch (const ScanAbort& a) {
      tk.term().stuff(a.key);
    }
    // Left set, it would let a later hfSkip() or hfGoTop() throw ScanAbort, which they do not
    // catch.
    s.watch = false;
    return pass;
  });
}

}  // namespace qv::ui
