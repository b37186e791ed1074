// Filling the current definable file from another source (see fill.h).
#include "definable/fill.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/exit_hook.h"
#include "core/locks.h"
#include "core/tables.h"
#include "definable/field_vars.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// Ends the run with code 1. It never returns, so the code after a check may use the checked value
// without a further test.
[[noreturn]] void fatal(const std::string& text) {
  fatalExit(1, text);
}

// The text line EXT_FIST_ADAUGARE is on, for TFLD.
struct TextImport {
  // Set only while ext_FistAdaugare walks its lines; tFld ends the run when it is not set.
  bool active = false;
  std::string line;
  bool positioned = false;  // cleared at the start and past the end of a line
  // Zero-based offset in line where the next unnumbered TFLD goes on; it has a meaning only while
  // positioned is true.
  std::size_t pos = 0;
};

// One assignment of the fill: the variable to set and the formula giving its value, compiled once
// and run for each record taken.
struct Pair {
  std::string var;
  FormulaRef expr;
};

// Reads the third argument, a list of {variable, formula text}. Items past the second are ignored
// and an empty list gives no pairs. A wrong shape or a formula that does not compile ends the run
// with the text in bad, before the target file is touched.
std::vector<Pair> pairsOf(Runtime& rt, const Args& a, const std::string& bad) {
  std::vector<Pair> out;
  auto add = [&](const Value& var, const Value& expr) {
    FormulaRef f = expr.isText() ? rt.compile(expr.str()) : nullptr;
    if (!var.isText() || !f) fatal(bad);
    out.push_back({rtrimBlanks(var.str()), f});
  };
  if (a[2].isArray()) {
    for (const Value& p : a[2].arrayRef()->items) {
      if (!p.isArray() || p.arrayRef()->items.size() < 2) fatal(bad);
      add(p.arrayRef()->items[0], p.arrayRef()->items[1]);
    }
  } else {
    fatal(bad);
  }
  return out;
}

// Writes records into the current file, reusing its deleted rows first.
class Writer {
 public:
  Writer(Runtime& rt, table::Table& t, int area) : rt_(rt), t_(t), area_(area) {}
  // Takes the file lock (shared use) and empties the file for a replace.
  bool begin(bool replace) {
    // h_FilLock works on the current area, so the target is selected around the call and the
    // caller's area put back whatever the answer. A table open exclusively needs no lock.
    CoreState& s = coreState(rt_);
    const int caller = s.areas.current();
    s.areas.select(area_);
    locked_ = !t_.exclusive();
    bool ok = !locked_ || h_FilLock(rt_);
    s.areas.select(caller);
    if (!ok) {
      // Cleared so that end() does not release a lock that was never obtained.
      locked_ = false;
      return false;
    }
    if (!replace) return true;
    // Without a lock of our own the table is exclusive and can be emptied physically. In shared
    // use the rows are only marked deleted and kept for write() to fill again.
    if (!locked_) return t_.zap().ok();
    // Order 0 is the physical order, so the walk meets every row whatever index was active; that
    // index is set again at the end.
    const int order = t_.order();
    (void)t_.setOrder(0);
    for ((void)t_.goTop(); !t_.eof(); (void)t_.skip(1)) {
      if (!t_.deleted()) {
        // The update counter goes up by one on each row deleted here and wraps to fit its three
        // digits: 41 becomes 42, 999 becomes 0.
        if (int p = t_.fieldPos(col::NB_UPD))
          (void)t_.put(p, Value::num((static_cast<int>(t_.get(p).num()) + 1) % 1000, 3, 0));
        (void)t_.deleteRecord();
      }
    }
    // The deleted rows, in physical order, to be used again.
    for (std::uint32_t r = 1; r <= t_.lastRec(); ++r) {
      (void)t_.goTo(r);
      // Rows that were already deleted before the replace are taken too, not just those deleted
      // above.
      if (t_.deleted()) reuse_.push_back(r);
    }
    (void)t_.setOrder(order);
    return true;
  }
  // Writes the field variables as one record.
  bool write() {
    // Reusable rows are used up in ascending record number before the file grows. Without a
    // replace the list is empty and each record is appended.
    if (next_ < reuse_.size()) {
      (void)t_.goTo(reuse_[next_++]);
      (void)t_.recall();
      // A reused row passes on the counter it holds, a new one starts from 0; SAL_NB_UPD has to be
      // set before sal_Write runs.
      const int p = t_.fieldPos(col::NB_UPD);
      rt_.setVar("SAL_NB_UPD", Value::num(p ? t_.get(p).num() : 0));
    } else {
      CoreState& s = coreState(rt_);
      const int caller = s.areas.current();
      s.areas.select(area_);
      const bool ok = s.areas.append().ok();
      s.areas.select(caller);
      if (!ok) return false;
      rt_.setVar("SAL_NB_UPD", Value::num(0));
    }
    return sal_Write(rt_, t_);
  }
  // Flushes before unlocking, so the records are written out while the lock is still held. The
  // destructor does neither: a caller whose begin() succeeded must call this.
  void end() {
    (void)t_.flush();
    if (locked_) (void)t_.unlockAll();
  }

 private:
  Runtime& rt_;
  table::Table& t_;
  int area_;
  bool locked_ = false;
  std::vector<std::uint32_t> reuse_;
  std::size_t next_ = 0;
};

// Only a logical .T. counts; nil, numbers and texts are taken as false and raise no error.
bool truthy(const Value& v) {
  return v.isLogical() && v.logical();
}

}  // namespace

// The current file's table, open in the run's way when it is not yet.
table::Table* currentFileTable(Runtime& rt) {
  // X_FIL is both the work area's number and the one-based place in the registry, hence the minus
  // one below. Zero or less means there is no current file and gives null.
  const int fil = static_cast<int>(rt.getVar("X_FIL").num());
  if (fil <= 0) return nullptr;
  CoreState& s = coreState(rt);
  if (!s.areas.table(fil)) {
    const int caller = s.areas.current();
    const bool ok = h_UseAlias(rt, {s.registry[static_cast<std::size_t>(fil - 1)].alias});
    s.areas.select(caller);
    if (!ok) return nullptr;
  }
  return s.areas.table(fil);
}

// Copies the records of another file that meet the condition into the current file. Wrong
// arguments end the run; a file that cannot be opened or locked, or a failed write, gives .F.
// instead.
Value ext_FisAdaugare(Runtime& rt, Args& a) {
  const std::string alias = lowerAscii(trimBlanks(a[0].isText() ? a[0].str() : ""));
  if (slotOf(rt, alias) <= 0) fatal("fisier inexistent " + alias);
  FormulaRef cond = a[1].isText() ? rt.compile(a[1].str()) : nullptr;
  if (!cond) fatal("parametru conditie din ext_fis_adaugare() !");
  std::vector<Pair> pairs =
      pairsOf(rt, a, "lista de parametri incorecta pentru functia ext_fis_adaugare !");
  // Replacing is the default: a missing fourth argument empties the target first, while .F. or any
  // value that is not logical adds to it.
  const bool replace = a[3].isNil() || truthy(a[3]);
  CoreState& s = coreState(rt);
  const int caller = s.areas.current();
  FieldVars vars(rt, "EXT_FIS_ADAUGARE");
  table::Table* t = vars.ok() ? currentFileTable(rt) : nullptr;
  if (!t) return Value::logical(false);
  if (registeredCode(rt, alias)) (void)ensureDataFile(rt, alias);
  int src = s.areas.areaOf(alias);
  if (!src && h_UseAlias(rt, {alias})) src = s.areas.areaOf(alias);
  // Opening the source may have changed the current area, so the caller's is put back before any
  // early return below.
  s.areas.select(caller);
  table::Table* from = src ? s.areas.table(src) : nullptr;
  if (!from) return Value::logical(false);
  Writer w(rt, *t, static_cast<int>(rt.getVar("X_FIL").num()));
  if (!w.begin(replace)) return Value::logical(false);
  bool ok = true;
  s.areas.select(src);
  for ((void)from->goTop(); !from->eof(); (void)from->skip(1)) {
    // The source is the current area here, so that field names in the condition and in the pairs
    // are read from its record.
    if (from->deleted() || !truthy(cond->run(rt))) continue;
    // Runs before the pairs, for each record, so that it cannot overwrite the values they set.
    sal_Init(rt);
    for (const Pair& p : pairs) rt.setVar(p.var, p.expr->run(rt));
    // The source's position is kept across the write, and area and record are both restored, so
    // that the skip goes on from the right place.
    const std::uint32_t at = from->recNo();
    // The write stands on the left of && so that it still runs after an earlier failure; one
    // failed record makes the result .F. but does not stop the copy.
    ok = w.write() && ok;
    s.areas.select(src);
    (void)from->goTo(at);
  }
  w.end();
  s.areas.select(caller);
  return Value::logical(ok);
}

// The same fill from a text file, one record per line, with the formulas reading the line through
// TFLD. The text is read whole before begin(), so an unreadable file leaves the target as it was.
Value ext_FistAdaugare(Runtime& rt, Args& a) {
  const std::string alias = lowerAscii(trimBlanks(a[0].isText() ? a[0].str() : ""));
  const int slot = slotOf(rt, alias);
  if (slot <= 0) fatal("fisier inexistent " + alias);
  FormulaRef cond = a[1].isText() ? rt.compile(a[1].str()) : nullptr;
  if (!cond) fatal("parametru conditie din ext_fisT_adaugare() !");
  std::vector<Pair> pairs =
      pairsOf(rt, a, "lista de parametri incorecta pentru functia ext_fisT_adaugare !");
  const bool replace = a[3].isNil() || truthy(a[3]);
  CoreState& s = coreState(rt);
  std::string path = s.registry[static_cast<std::size_t>(slot - 1)].file;
  // Only the part after the last slash is searched for a dot: "a.b/list" becomes "a.b/list.TXT",
  // while "list.prn" is kept.
  const std::string base = path.substr(path.find_last_of('/') + 1);
  if (base.find('.') == std::string::npos) path += ".TXT";
  std::string text;
  if (!readWholeFile(runEnv(rt), path, &text).ok()) return Value::logical(false);
  FieldVars vars(rt, "EXT_FIST_ADAUGARE");
  table::Table* t = vars.ok() ? currentFileTable(rt) : nullptr;
  if (!t) return Value::logical(false);
  Writer w(rt, *t, static_cast<int>(rt.getVar("X_FIL").num()));
  if (!w.begin(replace)) return Value::logical(false);
  TextImport& in = rt.ext<TextImport>();
  // Clears the flag on every way out of the function, an exception from a formula included.
  struct Active {
    TextImport& in;
    ~Active() { in.active = false; }
  } active{in};
  in.active = true;
  bool ok = true;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t nl = text.find('\n', at);
    std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An empty line at the very end of the text is no record; empty lines further up still go to
    // the condition.
    if (line.empty() && at >= text.size()) break;
    in.line = line;
    // Reset once per line and not between the condition and the pairs, so a position set by a TFLD
    // in the condition carries over to the first pair.
    in.positioned = false;
    if (!truthy(cond->run(rt))) continue;
    sal_Init(rt);
    for (const Pair& p : pairs) rt.setVar(p.var, p.expr->run(rt));
    ok = w.write() && ok;
  }
  w.end();
  return Value::logical(ok);
}

// Cuts one field from the current line, by separator (text) or by width (number). The second
// argument positions by field or character number; without it the cut goes on where the last one
// ended. On "A;B;C", TFLD(';', 2) gives B and a following TFLD(';') gives C. With no position the
// answer is an empty text.
Value tFld(Runtime& rt, Args& a) {
  TextImport* in = rt.findExt<TextImport>();
  if (!in || !in->active) fatal("tFLD() nu este apelat din ext_fisT_adaugare()");
  if (!a[1].isNil() && !a[1].isNum())
    fatal("parametru numar ordine cimp/numar ordine caracter in tFLD()");
  const std::string& line = in->line;
  std::string v;
  if (a[0].isText() && !a[0].str().empty()) {
    const std::string sep = a[0].str();
    if (a[1].isNum()) {
      in->positioned = true;
      in->pos = 0;
      // Steps over n - 1 separators. If the line has fewer, the position is lost: field 3 of "A;B"
      // is empty. A number of 1 or less gives the first field.
      for (int n = static_cast<int>(a[1].num()); n > 1 && in->positioned; --n) {
        std::size_t e = line.find(sep, in->pos);
        if (e == std::string::npos)
          in->positioned = false;
        else
          in->pos = e + sep.size();
      }
    }
    if (in->positioned) {
      std::size_t e = line.find(sep, in->pos);
      v = line.substr(in->pos, e == std::string::npos ? std::string::npos : e - in->pos);
      if (e == std::string::npos)
        in->positioned = false;  // the last field ends the line
      else
        in->pos = e + sep.size();
    }
  } else if (a[0].isNum()) {
    // A negative width counts as 0, and a start column below 1 as 1. On "ABCDEF", width 2 from
    // column 3 gives "CD", the next call "EF", and the one after that an empty text.
    const std::size_t width = static_cast<std::size_t>(std::max(0.0, a[0].num()));
    if (a[1].isNum()) {
      in->positioned = true;
      in->pos = static_cast<std::size_t>(std::max(1.0, a[1].num())) - 1;
    }
    if (in->positioned && in->pos < line.size()) {
      v = line.substr(in->pos, width);
      in->pos += width;
    } else {
      in->positioned = false;
    }
  } else {
    fatal("parametru caracter separator/lungime cimp in tFLD()");
  }
  // Takes off one pair of the given quote character, only when it stands at both ends; the length
  // check keeps a lone quote from being taken as both.
  if (a[2].isText() && a[2].str().size() == 1 && v.size() >= 2 && v.front() == a[2].str()[0] &&
      v.back() == a[2].str()[0])
    v = v.substr(1, v.size() - 2);
  return Value::chr(v);
}

}  // namespace qv::definable
