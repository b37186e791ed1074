// The print job, its columns and groups as formula objects: see jobvalue.h.
//
// Layer: output.
#include "output/jobvalue.h"

#include <algorithm>

#include "platform/formula/runtime.h"

namespace qv::output {

namespace {

// Fractions are cut toward zero (2.9 gives 2), and dflt stands in for a value that is not a
// number, nil included.
int toInt(const Value& v, int dflt = 0) {
  return v.isNum() ? static_cast<int>(v.num()) : dflt;
}
std::string toText(const Value& v) {
  return v.isText() ? v.str() : std::string();
}
std::vector<Value> items(const Value& v) {
  if (v.isArray()) return v.arrayRef()->items;
  if (v.isNil()) return {};
  return {v};
}
Value texts(const std::vector<std::string>& v) {
  std::vector<Value> out;
  for (const std::string& s : v) out.push_back(Value::chr(s));
  return Value::array(std::move(out));
}
std::optional<std::string> textResult(const Value& v) {
  if (v.isNil()) return std::nullopt;
  if (v.isText()) return v.str();
  return std::string();
}

Value feedValue(const Feed& f) {
  if (f.kind == Feed::Lines) return Value::num(f.lines);
  return Value::logical(f.kind == Feed::FormFeed);
}
// Number 3 means three lines and false means Fill; true and other values, even nil inside a list,
// mean FormFeed. feedValue is the way back.
Feed feedOf(const Value& v) {
  if (v.isNum()) return {Feed::Lines, static_cast<int>(v.num())};
  if (v.isLogical() && !v.logical()) return {Feed::Fill, 0};
  return {Feed::FormFeed, 0};
}

// Items that are missing keep the defaults of a new Emphasis, so a plain logical sets on and
// leaves both sequences at their defaults.
Emphasis emphasisOf(const Value& v) {
  auto it = items(v);
  Emphasis e;
  if (it.size() > 0 && it[0].isLogical()) e.on = it[0].logical();
  if (it.size() > 1) e.onSeq = toText(it[1]);
  if (it.size() > 2) e.offSeq = toText(it[2]);
  return e;
}
Value emphasisValue(const Emphasis& e) {
  return Value::array({Value::logical(e.on), Value::chr(e.onSeq), Value::chr(e.offSeq)});
}

// The U is matched in upper case anywhere in the text: "CU" gives CommonNonEmpty, "C" gives
// Common. Nil gives no kind but still takes a place in the totals.
std::optional<TotalCell::Kind> cellKind(const Value& v) {
  if (v.isNum()) return TotalCell::Number;
  if (v.isText())
    return v.str().find('U') != std::string::npos ? TotalCell::CommonNonEmpty : TotalCell::Common;
  return std::nullopt;
}

}  // namespace

// ---- the job ------------------------------------------------------------------

bool JobObject::getSlot(long n, Value& out) const {
  // Slots converted below are read from the PrintJob and not from raw_, so a formula sees what the
  // engine has changed since, and limited values such as slot 11.
  const PrintJob& j = job_;
  switch (n) {
    case 1:
      out = Value::chr(j.flags);
      return true;
    case 2:
      out = Value::chr(j.code);
      return true;
    case 3:
      out = Value::chr(j.name);
      return true;
    case 4:
      out = Value::date(j.date);
      return true;
    case 5:
      out = Value::chr(j.time);
      return true;
    // The form the formula used is kept: "A" comes back as "A", {"A"} as a list, and an empty list
    // as a list instead of nil.
    case 6:
      // The engine's header (the list driver may have filled it in), as a
      // text when it is one line and was not given as a list.
      if (j.header.empty())
        out = raw_[6].isArray() ? raw_[6] : Value();
      else if (j.header.size() == 1 && !raw_[6].isArray())
        out = Value::chr(j.header.front());
      else
        out = texts(j.header);
      return true;
    case 10:
      out = Value::num(j.currentColumn);
      return true;
    case 11:
      out = Value::num(j.linesPerRecord);
      return true;
    case 12:
      out = raw_[12].isNil() ? Value::num(0) : raw_[12];
      return true;
    case 13:
      out = Value::num(j.page);
      return true;
    case 14:
      out = Value::num(j.firstPage);
      return true;
    case 15:
      out = Value::num(j.lastPage);
      return true;
    case 16:
      out = Value::num(j.lineWidth);
      return true;
    case 17:
      out = Value::num(j.pageLength);
      return true;
    case 18:
      out = Value::num(j.topMargin);
      return true;
    case 19:
      out = Value::num(j.bottomMargin);
      return true;
    case 20:
      out = Value::num(j.leftOdd);
      return true;
    case 21:
      out = Value::num(j.leftEven);
      return true;
    case 23:
      out = Value::num(j.level);
      return true;
    case 24:
      if (j.feed.empty()) {
        out = Value();
      } else if (j.feed.isList) {
        std::vector<Value> v;
        for (const Feed& f : j.feed.items) v.push_back(feedValue(f));
        out = Value::array(std::move(v));
      } else {
        out = feedValue(j.feed.items.front());
      }
      return true;
    case 29:
      out = Value::chr(j.printerType);
      return true;
    case 30:
      out = Value::chr(j.paperType);
      return true;
    case 31:
      out = Value::chr(j.initSeq);
      return true;
    case 32:
      out = Value::chr(j.charTable);
      return true;
    case 33:
      out = Value::array({Value::num(j.font), Value::chr(j.fontSeq[0]), Value::chr(j.fontSeq[1]),
                          Value::chr(j.fontSeq[2]), Value::chr(j.fontSeq[3])});
      return true;
    case 34:
      out = Value::array({Value::num(j.lpi), Value::chr(j.lpiSeq)});
      return true;
    case 35:
      out = Value::array({Value::num(j.cpi), Value::chr(j.cpiSeq)});
      return true;
    case 36:
      out = emphasisValue(j.bold);
      return true;
    case 37:
      out = emphasisValue(j.italic);
      return true;
    case 38:
      out = emphasisValue(j.underline);
      return true;
    case 39:
      out = Value::num(j.rightOdd);
      return true;
    case 40:
      out = Value::num(j.rightEven);
      return true;
    case 41:
      out = j.summary ? Value::logical(*j.summary) : Value();
      return true;
    default:
      if (n >= 1 && n <= 41) {  // 7, 8, 9, 22, 25..28: as the formula gave them
        // The job keeps blocks as C++ functions, which cannot be turned back into blocks, so the
        // stored value is returned.
        out = raw_[static_cast<std::size_t>(n)];
        return true;
      }
      return false;
  }
}

bool JobObject::setSlot(long n, const Value& v) {
  if (n < 1 || n > 41) return false;
  PrintJob& j = job_;
  Runtime* rt = rt_;
  // Stored before the switch because sync reads raw_[9] and raw_[22]; storing it later would
  // rebuild the job from the old lists.
  raw_[static_cast<std::size_t>(n)] = v;
  // A callback given the job: the block gets this object.
  auto jobFn = [this, rt](const Value& blk) -> JobFn {
    if (!blk.isBlock()) return {};
    // The lambda lives inside job_, so it holds a plain this: holding self() would make the job
    // own itself and stay in memory. A PrintJob copied out of this object must therefore not call
    // it after the object is gone.
    return [this, rt, blk](PrintJob&) { rt->callBlock(blk, {self()}); };
  };
  switch (n) {
    case 1:
      j.flags = toText(v);
      break;
    case 2:
      j.code = toText(v);
      break;
    case 3:
      j.name = toText(v);
      break;
    case 4:
      j.date = v.isDate() ? v.date() : Date();
      break;
    case 5:
      j.time = toText(v);
      break;
    case 6:
      j.header.clear();
      for (const Value& x : items(v)) j.header.push_back(toText(x));
      break;
    case 7:
      j.titles.clear();
      for (const Value& x : items(v)) {
        if (!x.isBlock()) {
          j.titles.push_back({});
          continue;
        }
        // The block runs when the title is asked for, not now; a nil from it becomes nullopt.
        j.titles.push_back([rt, x] { return textResult(rt->callBlock(x, {})); });
      }
      break;
    case 8:
      j.monitor = jobFn(v);
      break;
    case 9:
    case 22:
      sync();
      break;
    case 10:
      j.currentColumn = toInt(v);
      break;
    case 11:
      j.linesPerRecord = std::max(1, toInt(v, 1));
      break;
    case 13:
      j.page = toInt(v);
      break;
    case 14:
      j.firstPage = toInt(v);
      break;
    case 15:
      j.lastPage = toInt(v);
      break;
    case 16:
      j.lineWidth = toInt(v);
      break;
    case 17:
      j.pageLength = toInt(v);
      break;
    case 18:
      j.topMargin = toInt(v);
      break;
    case 19:
      // A value that is not a number gives 1 here, but a given number is kept, even 0;
      // newPrintValue raises that to 1 itself.
      j.bottomMargin = toInt(v, 1);
      break;
    case 20:
      j.leftOdd = toInt(v);
      break;
    case 21:
      j.leftEven = toInt(v);
      break;
    case 23:
      j.level = toInt(v);
      break;
    case 24:
      if (v.isNil()) {
        j.feed = FeedPolicy::none();
      } else if (v.isArray()) {
        std::vector<Feed> f;
        for (const Value& x : items(v)) f.push_back(feedOf(x));
        j.feed = FeedPolicy::list(std::move(f));
      } else {
        // The false marks a single value, so getSlot gives back the plain value and not a list of
        // one.
        j.feed = {{feedOf(v)}, false};
      }
      break;
    case 25:
      j.skip = jobFn(v);
      break;
    case 26:
      if (v.isBlock())
        j.whileFn = [this, rt, v](PrintJob&) {
          Value r = rt->callBlock(v, {self()});
          return r.isLogical() && r.logical();
        };
      else
        j.whileFn = {};
      break;
    case 27:
      j.before = jobFn(v);
      break;
    case 28:
      j.after = jobFn(v);
      break;
    case 29:
      j.printerType = toText(v);
      break;
    case 30:
      j.paperType = toText(v);
      break;
    case 31:
      j.initSeq = toText(v);
      break;
    case 32:
      j.charTable = toText(v);
      break;
    case 33: {
      auto it = items(v);
      // Font 7 becomes 4, 0 becomes 1 and a text becomes 1; nil or an empty list leaves the font
      // as it is.
      if (!it.empty()) j.font = std::clamp(toInt(it[0], 1), 1, 4);
      // A shorter list leaves the remaining sequences as they were, and items after the fifth are
      // ignored.
      for (std::size_t i = 1; i < it.size() && i <= 4; ++i) j.fontSeq[i - 1] = toText(it[i]);
      break;
    }
    case 34: {
      auto it = items(v);
      // Unlike slot 33, a missing sequence is cleared: a plain 8 sets lpi to 8 and lpiSeq to "".
      // Nil keeps lpi but still clears lpiSeq.
      if (!it.empty()) j.lpi = toInt(it[0], 6);
      j.lpiSeq = it.size() > 1 ? toText(it[1]) : std::string();
      break;
    }
    case 35: {
      auto it = items(v);
      if (!it.empty()) j.cpi = toInt(it[0], 10);
      j.cpiSeq = it.size() > 1 ? toText(it[1]) : std::string();
      break;
    }
    case 36:
      j.bold = emphasisOf(v);
      break;
    case 37:
      j.italic = emphasisOf(v);
      break;
    case 38:
      j.underline = emphasisOf(v);
      break;
    case 39:
      j.rightOdd = toInt(v);
      break;
    case 40:
      j.rightEven = toInt(v);
      break;
    case 41:
      if (v.isLogical())
        j.summary = v.logical();
      else
        j.summary.reset();
      break;
    default:
      break;
  }
  return true;
}

// The lists are built anew from the formula objects, so what the old columns and groups held, such
// as formatted or keyValue, is lost. Changes made to a column or group object reach the job the
// next time this runs.
void JobObject::sync() {
  PrintJob& j = job_;
  Runtime* rt = rt_;
  j.columns.clear();
  // Counts accepted columns and not list places, to match j.columns: in {nil, A, B} column A gets
  // index 0 and B gets 1.
  int index = 0;
  for (const Value& cv : items(raw_[9])) {
    auto* co = cv.isObject() ? dynamic_cast<ColumnObject*>(cv.objectRef().get()) : nullptr;
    if (!co) continue;
    // A weak link, since the job already holds the column through raw_[9]; a shared one would keep
    // both alive for ever. A column placed in two jobs belongs to the one that synced last.
    co->owner = weak_from_this();
    co->index = index++;
    const auto& s = co->slots;
    Column c;
    c.captionIsList = s[1].isArray();
    for (const Value& x : items(s[1])) c.caption.push_back(toText(x));
    c.valuesIsList = s[2].isArray();
    for (const Value& x : items(s[2])) {
      if (x.isBlock())
        c.values.push_back([rt, x] { return rt->callBlock(x, {}); });
      else
        c.values.push_back({});
    }
    c.picturesIsList = s[3].isArray();
    for (const Value& x : items(s[3]))
      c.pictures.push_back(x.isText() ? std::optional<std::string>(x.str()) : std::nullopt);
    c.width = toInt(s[4]);
    if (s[8].isText()) c.separators = s[8].str();
    j.columns.push_back(std::move(c));
  }
  j.groups.clear();
  index = 0;
  for (const Value& gv : items(raw_[22])) {
    auto* go = gv.isObject() ? dynamic_cast<GroupObject*>(gv.objectRef().get()) : nullptr;
    if (!go) continue;
    go->owner = weak_from_this();
    go->index = index++;
    const auto& s = go->slots;
    Group g;
    g.titlesIsList = s[1].isArray();
    for (const Value& x : items(s[1])) {
      if (x.isBlock())
        g.titles.push_back([rt, x](bool first, const Value& key) {
          return textResult(rt->callBlock(x, {Value::logical(first), key}));
        });
      else
        g.titles.push_back({});
    }
    g.footersIsList = s[2].isArray();
    for (const Value& x : items(s[2])) {
      if (x.isBlock())
        g.footers.push_back([rt, x](const Value& key) {
          // The nil fills the place of the first flag, so title and footer blocks both find the
          // key as their second argument.
          return textResult(rt->callBlock(x, {Value(), key}));
        });
      else
        g.footers.push_back({});
    }
    if (s[3].isBlock()) {
      Value k = s[3];
      g.key = [rt, k] { return rt->callBlock(k, {}); };
    }
    g.eject = s[4].isLogical() && s[4].logical();
    for (const Value& x : items(s[5])) g.totals.push_back(cellKind(x));
    g.blankLines = toInt(s[6], 1);
    j.groups.push_back(std::move(g));
  }
  // Comes last because it works on the finished lists; a column added after it would be left out.
  computeWidths(j);
}

// ---- columns and groups ---------------------------------------------------------

bool ColumnObject::getSlot(long n, Value& out) const {
  if (n < 1 || n > 8) return false;
  auto job = owner.lock();
  // The owner may be gone or have fewer columns since this index was given, so both are checked;
  // otherwise the column's own slots answer.
  if (job && index >= 0 && index < static_cast<int>(job->job().columns.size())) {
    const Column& c = job->job().columns[static_cast<std::size_t>(index)];
    switch (n) {
      case 4:
        out = Value::num(c.width);
        return true;
      case 5:
        out = Value::num(c.pos);
        return true;
      case 6:
        out = Value::chr(c.formatted);
        return true;
      case 7:
        out = Value::chr(c.rest);
        return true;
      default:
        break;
    }
  }
  out = slots[static_cast<std::size_t>(n)];
  return true;
}

bool ColumnObject::setSlot(long n, const Value& v) {
  if (n < 1 || n > 8) return false;
  // This changes the object alone: the job's Column keeps its old data until sync runs, and until
  // then slot 4 of an owned column still reads the job's width.
  slots[static_cast<std::size_t>(n)] = v;
  return true;
}

bool GroupObject::getSlot(long n, Value& out) const {
  if (n < 1 || n > 7) return false;
  auto job = owner.lock();
  if (n == 7 && job && index >= 0 && index < static_cast<int>(job->job().groups.size())) {
    out = job->job().groups[static_cast<std::size_t>(index)].keyValue;
    return true;
  }
  out = slots[static_cast<std::size_t>(n)];
  return true;
}

bool GroupObject::setSlot(long n, const Value& v) {
  if (n < 1 || n > 7) return false;
  slots[static_cast<std::size_t>(n)] = v;
  return true;
}

// ---- constructors -----------------------------------------------------------------

Value newPrintValue(Runtime& rt, const Value* a, int count) {
  // The job must be owned by a shared_ptr before slots 9 and 22 are set, because sync takes
  // weak_from_this, which would be empty otherwise.
  auto job = std::make_shared<JobObject>(rt);
  auto arg = [&](int i) { return i < count ? a[i] : Value(); };
  auto num = [&](int i, int dflt) {
    Value v = arg(i);
    // A negative number counts as not given: -3 for slot 19 gives 1.
    return v.isNum() && v.num() >= 0 ? Value::num(v.num()) : Value::num(dflt);
  };
  job->setSlot(1, arg(0).isText() ? arg(0) : Value::chr(""));
  // The filter is applied here and not in setSlot, so a code set later through slot 2 is kept as
  // given.
  job->setSlot(2, Value::chr(filterListCode(toText(arg(1)))));
  job->setSlot(3, Value::chr(toText(arg(2))));
  job->setSlot(6, arg(3));
  job->setSlot(7, arg(4));
  job->setSlot(8, arg(5));
  job->setSlot(9, arg(6).isArray() ? arg(6) : Value::array());
  job->setSlot(22, arg(7).isArray() ? arg(7) : Value::array());
  job->setSlot(17, num(8, 0));
  job->setSlot(18, num(9, 0));
  job->setSlot(19, num(10, 1));
  job->setSlot(20, arg(11).isNum() ? arg(11) : Value::num(10));
  job->setSlot(21, arg(12).isNum() ? arg(12) : Value::num(10));
  job->setSlot(24, arg(13));
  job->setSlot(25, arg(14));
  job->setSlot(26, arg(15));
  job->setSlot(27, arg(16));
  job->setSlot(28, arg(17));
  PrintJob& j = job->job();
  // num lets 0 through, and setSlot cuts 0.5 to 0, so the lower limit is enforced here on the
  // engine's field.
  if (j.bottomMargin < 1) j.bottomMargin = 1;
  int pos = j.leftEven;
  // With leftEven 10 and widths 8 and 12 the columns start at 10 and 18. This has to follow slots
  // 9 and 21: the first creates the columns, the second gives the margin.
  for (Column& c : j.columns) {  // first positions from the even margin
    c.pos = pos;
    pos += c.width;
  }
  return job->self();
}

Value newColumnValue(const Value& caption, const Value& value, const Value& picture,
                     const Value& separators) {
  auto c = std::make_shared<ColumnObject>();
  c->slots[1] = caption;
  c->slots[2] = value;
  c->slots[3] = picture.isNil() ? Value::chr("") : picture;
  int width = 0;
  // The longest caption line in bytes sets the width: {"Cod", "Denumire"} gives 8, and no caption
  // gives 0.
  for (const Value& x : items(caption))
    width = std::max<int>(width, static_cast<int>(toText(x).size()));
  c->slots[4] = Value::num(width);
  // Slots 5 to 7 are placeholders that show until a job holds the column; then getSlot reads them
  // from the job.
  c->slots[5] = Value::num(0);
  c->slots[6] = Value::chr("");
  c->slots[7] = Value::chr("");
  c->slots[8] = separators;
  return Value::object(c);
}

Value newGroupValue(const Value& title, const Value& footer, const Value& key, const Value& eject,
                    const Value& totals, const Value& blankLines) {
  auto g = std::make_shared<GroupObject>();
  g->slots[1] = title;
  g->slots[2] = footer;
  g->slots[3] = key;
  g->slots[4] = Value::logical(eject.isLogical() && eject.logical());
  g->slots[5] = totals.isArray() ? totals : Value::array();
  g->slots[6] = blankLines.isNum() ? blankLines : Value::num(1);
  return Value::object(g);
}

// The pointer is borrowed: it lives as long as something holds the object, and it is null for
// values other than a job.
JobObject* jobOf(const Value& v) {
  return v.isObject() ? dynamic_cast<JobObject*>(v.objectRef().get()) : nullptr;
}

}  // namespace qv::output
