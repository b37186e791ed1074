// The numbering of a new outgoing document. See invoice_numbering.h.
//
// Layer: invoicing.
#include "invoicing/invoice_numbering.h"

#include <set>
#include <vector>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/number_text.h"
#include "core/shutdown.h"
#include "invoicing/invoice_header.h"
#include "platform/table/kept_place.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

// Proposes the series, special-regime number and invoice number of a new outgoing document and
// checks typed numbers against the declared ranges. openNumbering settles the mode for the run;
// proposeNumbers, which does nothing before that, then either runs the numbering scripts or picks
// a series and hands it to valIntrsg. Results go into the FAC_ buffer variables. The steps share
// two things: the NumberingRun kept on the runtime, and the current record of x2, which one step
// places on a range and later steps read. closeNumbering ends any active command and resets the
// run.
constexpr std::size_t kNumberWidth = 6;

// The numbering mode and command of the run.
struct NumberingRun {
  bool open = false;
  // Three states: true refuses a number outside the ranges, false reports it without refusing, and
  // empty hands the numbering to the scripts.
  std::optional<bool> mode;
  std::string command;  // the numbering command made active, "" none
  // The answers of VF_GCMD for the two override commands, asked for once and kept until
  // closeNumbering; overridesKnown tells "not asked yet" from "asked, and absent".
  bool overridesKnown = false, af = false, afa = false;
};

NumberingRun& run(Runtime& rt) {
  return rt.ext<NumberingRun>();
}

table::Table* tableOf(Runtime& rt, const char* alias) {
  auto& areas = coreState(rt).areas;
  const int a = areas.areaOf(alias);
  return a ? areas.table(a) : nullptr;
}

// A column the table lacks reads as "", the same as an empty one, so callers need no separate test
// for it.
std::string field(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p ? t.get(p).str() : std::string();
}

// The value is padded and then cut, so the buffer variable has exactly `width` characters whatever
// the caller passes; passing "" blanks the field.
void setText(Runtime& rt, const char* name, const std::string& v, std::size_t width) {
  rt.setVar(std::string("FAC_") + name, Value::chr(padRight(v, width).substr(0, width)));
}

Date bufferDate(Runtime& rt) {
  const Value v = rt.getVar("FAC_DATAFAC");
  return v.isDate() ? v.date() : Date{};
}

bool flag(Runtime& rt, char c) {
  return bufferText(rt, "FL").find(c) != std::string::npos;
}

// name(args...) with every argument by reference; nullopt when the run has
// not registered it.
std::optional<Value> callRefs(Runtime& rt, const char* name, std::vector<Value>& args) {
  const Registry::Entry* e = rt.registry().find(name);
  if (!e) return std::nullopt;
  std::vector<Value*> refs;
  for (Value& v : args) refs.push_back(&v);
  Args a(args.data(), refs.data(), static_cast<int>(args.size()));
  return e->call(rt, a);
}

// A function that is not registered and one that returns something other than a logical both count
// as a refusal.
bool isTrue(const std::optional<Value>& v) {
  return v && v->isLogical() && v->logical();
}

// Compares against the key of the current record in the order now set, so the caller must set the
// order first. A key that cannot be read ends the callers' loops like a key outside the prefix.
bool keyStarts(table::Table& t, const std::string& prefix) {
  std::string k;
  return t.orderKey(&k).ok() && k.compare(0, prefix.size(), prefix) == 0;
}

// Whether a live row has a key beginning with `key` in the order.
bool held(table::Table& t, int order, const std::string& key) {
  table::KeptPlace keep(t);
  (void)t.setOrder(order);
  // The soft seek stops at the first key not below `key`, and the loop steps over deleted rows
  // sharing the prefix. A bare journal such as "MVF  " therefore asks whether that journal has any
  // live document.
  for ((void)t.seek(Value::chr(key), table::SeekMode::Soft); !t.eof() && keyStarts(t, key);
       (void)t.skip(1))
    if (!t.deleted()) return true;
  return false;
}

// The series of the last live document of a journal (order 5).
std::string lastSeriesOf(table::Table& t, const std::string& journal) {
  table::KeptPlace keep(t);
  (void)t.setOrder(5);
  (void)t.seek(Value::chr(journal + std::string(kNumberWidth, '\xFF')), table::SeekMode::Soft);
  // At the end of the file there is no record to step back from, so the search starts again from
  // the last one.
  if (t.eof())
    (void)t.goBottom();
  else
    (void)t.skip(-1);
  while (!t.bof() && !t.eof() && keyStarts(t, journal) && t.deleted()) (void)t.skip(-1);
  if (t.bof() || t.eof() || !keyStarts(t, journal)) return "";
  return padRight(field(t, col::NRRS), kSeriesWidth).substr(0, kSeriesWidth);
}

// The highest live number after `prefix` in the order that is not above
// `high`; *reached when `high` itself is held. "" when there is none.
std::string highestUpTo(table::Table& t, int order, const std::string& prefix,
                        const std::string& high, std::size_t width, bool* reached) {
  table::KeptPlace keep(t);
  (void)t.setOrder(order);
  // `high` is padded to the full key width so that the prefix test matches that exact number and
  // not a longer one beginning with the same characters.
  const std::string top = prefix + padRight(high, width);
  *reached = false;
  (void)t.seek(Value::chr(top), table::SeekMode::Soft);
  // Several rows may carry the key of `high`. One live row is enough to call it reached; if they
  // are all deleted, the search goes on downwards.
  for (; !t.eof() && keyStarts(t, top); (void)t.skip(1))
    if (!t.deleted()) {
      *reached = true;
      return high;
    }
  if (t.eof())
    (void)t.goBottom();
  else
    (void)t.skip(-1);
  // Walks down over deleted rows to the nearest live one. Leaving the prefix means that the
  // sequence has no live number below `high`.
  for (; !t.bof() && !t.eof() && keyStarts(t, prefix); (void)t.skip(-1)) {
    if (t.deleted()) continue;
    std::string k;
    (void)t.orderKey(&k);
    return rtrimBlanks(k.substr(prefix.size(), width));
  }
  return "";
}

// The next number of a sequence: after the highest below the range's
// highest when that is not below the range's first, else the first.
std::string nextAfter(const std::string& highest, const std::string& first) {
  // The comparison is by text. With first "000100", a highest of "000120" is counted on from,
  // while "000050" lies below the range and gives "000100".
  if (!highest.empty() && highest >= first) return h_IncNrDoc(highest);
  return first;
}

// The current range row of x2 when it is open and on a record.
table::Table* currentRange(Runtime& rt) {
  table::Table* x2 = tableOf(rt, "x2");
  return x2 && !x2->eof() ? x2 : nullptr;
}

std::string rangeField(table::Table& x2, const char* name) {
  return trimBlanks(field(x2, name));
}

// VAL_1X2: the current range suits the journal, the series and the date.
bool currentRangeSuits(Runtime& rt, const std::string& series) {
  table::Table* x2 = currentRange(rt);
  if (!x2 || x2->deleted()) return false;
  const std::string journal = rangeField(*x2, col::SX2B1);
  // The range's journal may be a prefix of the document's: "MV" serves both "MVF" and "MVR", while
  // "MVF" serves invoices and not returns.
  if (journal.empty() || journal.compare(0, 2, "MV") != 0 ||
      bufferText(rt, col::NRJUR).compare(0, journal.size(), journal) != 0)
    return false;
  if (rtrimBlanks(padRight(rangeField(*x2, col::SX2D0), 3)) != rtrimBlanks(series)) return false;
  const Date day = bufferDate(rt);
  const int from = x2->fieldPos(col::SX2A1), to = x2->fieldPos(col::SX2A2);
  if (!from || !to || day.empty()) return false;
  const Date a = x2->get(from).date(), b = x2->get(to).date();
  // An empty end date leaves the range open-ended; both bounds are inclusive.
  return a <= day && (b.empty() || day <= b);
}

// On success x2 is expected to stand on the range found, as valIntrsg reads its current record
// straight afterwards.
bool seriesRange(Runtime& rt, const std::string& series, Date day) {
  std::vector<Value> args{Value::chr(""), Value::chr("MV"), Value::date(day),
                          Value::chr(rtrimBlanks(series))};
  return isTrue(callRefs(rt, "X2_1SRINT", args));
}

// The series of the first range with special-regime numbers (a series,
// kind other than "FA" and "FB") declared for the document's journal and
// valid at its date, the range row positioned on it; blanks when none.
std::string seriesOfJournalRange(Runtime& rt) {
  table::Table* x2 = tableOf(rt, "x2");
  const Date day = bufferDate(rt);
  if (!x2 || day.empty()) return "";
  const int from = x2->fieldPos(col::SX2A1), to = x2->fieldPos(col::SX2A2);
  if (!from || !to) return "";
  std::string found;
  {
    // The scan must not leave x2 moved when nothing suits, so its place is kept for this block.
    // That also undoes the position of the row found, which is why seriesRange is called after the
    // block has closed.
    table::KeptPlace keep(*x2);
    for (Status s = x2->goTop(); s.ok() && !x2->eof(); s = x2->skip(1)) {
      if (x2->deleted()) continue;
      const std::string journal = rangeField(*x2, col::SX2B1), kind = rangeField(*x2, col::SX2C0);
      const std::string series = rangeField(*x2, col::SX2D0);
      if (journal.size() < 2 || journal.compare(0, 2, "MV") != 0 ||
          bufferText(rt, col::NRJUR).compare(0, journal.size(), journal) != 0 || series.empty() ||
          kind == "FA" || kind == "FB")
        continue;
      const Date a = x2->get(from).date(), b = x2->get(to).date();
      if (a <= day && (b.empty() || day <= b)) {
        found = series;
        break;
      }
    }
  }
  if (found.empty() || !seriesRange(rt, found, day)) return "";
  return padRight(found, kSeriesWidth);
}

// Tests the whole document, with its type, series and both numbers, where seriesRange looks at
// series and date alone. X2_2SRINT reports its findings through the first argument, which
// rangeCheck passes on to the message function.
bool fullRange(Runtime& rt, std::string* flags) {
  std::vector<Value> args{Value::chr(""),
                          Value::chr("MV"),
                          Value::date(bufferDate(rt)),
                          Value::chr(bufferText(rt, col::TIP)),
                          Value::chr(rtrimBlanks(bufferText(rt, "INTRS"))),
                          Value::chr(trimBlanks(bufferText(rt, col::NRRS))),
                          Value::chr(trimBlanks(bufferText(rt, col::NRFAC)))};
  const bool ok = isTrue(callRefs(rt, "X2_2SRINT", args));
  if (flags) *flags = args[0].isText() ? args[0].str() : "";
  return ok;
}

std::string rangeMax(Runtime& rt, const char* name) {
  const std::optional<Value> v = callByName(rt, name);
  return v && v->isText() ? trimBlanks(v->str()) : std::string();
}

std::string fiscalReceiptType(Runtime& rt) {
  const std::optional<Value> v = callByName(rt, "GET_BONF");
  return v && v->isText() ? padRight(v->str(), 5) : std::string();
}

// An unknown receipt type gives "", and without this test for it the answer would rest on
// comparing with nothing; a run without GET_BONF thus treats no document as a fiscal receipt.
bool ofFiscalReceiptType(Runtime& rt) {
  const std::string bonf = fiscalReceiptType(rt);
  return !bonf.empty() && padRight(bufferText(rt, col::TIP), 5) == bonf;
}

// The numbering command this document needs made active; false when it
// does not exist (under the scripts the run ends).
bool activeCommand(Runtime& rt) {
  NumberingRun& r = run(rt);
  const std::string code =
      isSalesJournal(bufferText(rt, col::NRJUR)) && ofFiscalReceiptType(rt) ? "NRD_MB" : "NRD_MV";
  if (r.command == code) return true;
  if (!r.command.empty()) (void)callByName(rt, "GCMD_END");
  r.command.clear();
  if (callByNameTrue(rt, "GCMD_BEGIN", {Value::chr(code)})) {
    r.command = code;
    return true;
  }
  if (!r.mode) h_End(rt, 1, code + " -comanda generala inexistenta!");
  return false;
}

void runSection(Runtime& rt, const char* section) {
  if (activeCommand(rt)) (void)callByName(rt, "GCMD_RUN", {Value::chr(section)});
}

// Whether the number is held by the type (order 1) or, for invoices and
// returns, by either journal (order 5).
bool numberTaken(Runtime& rt, const std::string& number) {
  table::Table* fac = tableOf(rt, "fac");
  if (!fac || trimBlanks(number).empty()) return false;
  const std::string n = padRight(number, kNumberWidth);
  if (held(*fac, 1, padRight(bufferText(rt, col::TIP), 5) + n)) return true;
  if (!isSalesJournal(bufferText(rt, col::NRJUR))) return false;
  return held(*fac, 5, "MVF  " + n) || held(*fac, 5, "MVR  " + n);
}

// Blanks a proposed number that is already in use instead of looking for another one.
void clearTakenNumber(Runtime& rt) {
  if (numberTaken(rt, bufferText(rt, col::NRFAC))) setText(rt, col::NRFAC, "", kNumberWidth);
}

// "X2_AF " / "X2_AFA": the user's last word on the numbers of a range.
void rangeOverride(Runtime& rt, const std::string& kind) {
  NumberingRun& r = run(rt);
  if (!r.overridesKnown) {
    r.overridesKnown = true;
    r.af = callByNameTrue(rt, "VF_GCMD", {Value::chr("X2_AF ")});
    r.afa = callByNameTrue(rt, "VF_GCMD", {Value::chr("X2_AFA")});
  }
  const bool plain = kind.empty() || kind == "F" || kind == "FB";
  // Kinds "", "F" and "FB" use the first command and "FA" the second; for other kinds, or when the
  // command does not exist, the proposed numbers stand.
  const char* code = plain && r.af ? "X2_AF " : kind == "FA" && r.afa ? "X2_AFA" : nullptr;
  if (!code) return;
  // The X2_ variables are private to this frame, so they must be copied back before it closes.
  // Type, model and journal are input for the command: changes it makes to them are dropped.
  Runtime::Frame frame(rt, "X2_AF");
  rt.declarePrivate("X2_INTRS", Value::chr(bufferText(rt, "INTRS")));
  rt.declarePrivate("X2_NRRS", Value::chr(bufferText(rt, col::NRRS)));
  rt.declarePrivate("X2_NRFAC", Value::chr(bufferText(rt, col::NRFAC)));
  rt.declarePrivate("X2_TDOC", Value::chr(bufferText(rt, col::TIP)));
  rt.declarePrivate("X2_MODEL", Value::chr(bufferText(rt, col::MODEL)));
  rt.declarePrivate("X2_NRJUR", Value::chr(bufferText(rt, col::NRJUR)));
  (void)callByName(rt, "GCMD_EXEC", {Value::chr(code), Value::chr("")});
  auto back = [&](const char* var, const char* name, std::size_t width) {
    const Value v = rt.getVar(var);
    if (v.isText()) setText(rt, name, v.str(), width);
  };
  back("X2_INTRS", "INTRS", kSeriesWidth);
  back("X2_NRRS", col::NRRS, kSpecialWidth);
  back("X2_NRFAC", col::NRFAC, kNumberWidth);
}

// The form's numbers drawn again, when a form reads them (lRefresh).
void refreshForm(Runtime& rt) {
  (void)callByName(rt, "FAC_NRREFRESH");
}

}  // namespace

bool isSalesJournal(const std::string& journal) {
  const std::string j = padRight(journal, 5);
  return j == "MVF  " || j == "MVR  ";
}

// Calling it again while open changes nothing, so the mode stays fixed until closeNumbering even
// if the parameter changes.
void openNumbering(Runtime& rt) {
  NumberingRun& r = run(rt);
  if (r.open) return;
  r.open = true;
  const std::optional<Value> v = callByName(
      rt, "XPARAM_V", {Value::chr("IESIRI"), Value::chr("VAL_NRDOC"), Value::logical(true)});
  // A run that has not registered XPARAM_V gets the strict mode. A registered one that answers
  // with something other than a logical selects the scripts.
  if (!v)
    r.mode = true;
  else if (v->isLogical())
    r.mode = v->logical();
  else
    r.mode.reset();  // nothing: the scripts
}

// The active command is ended before the state is replaced, because the reset erases its name. The
// cached override answers go too and are asked for again in the next run.
void closeNumbering(Runtime& rt) {
  NumberingRun& r = run(rt);
  if (!r.command.empty()) (void)callByName(rt, "GCMD_END");
  r = NumberingRun{};
}

bool numberingOpen(Runtime& rt) {
  return run(rt).open;
}

std::optional<bool> numberingMode(Runtime& rt) {
  return run(rt).mode;
}

// Works on the range x2 stands on, so the caller must have positioned it. A number that cannot be
// proposed comes back as blanks, each of the two on its own: an exhausted special-regime sequence
// does not hold back the invoice number.
Numbers nextInRange(Runtime& rt, const std::string& series) {
  Numbers out{std::string(kSpecialWidth, ' '), std::string(kNumberWidth, ' ')};
  table::Table* x2 = currentRange(rt);
  table::Table* fac = tableOf(rt, "fac");
  if (!x2 || !fac) return out;
  const std::string kind = rangeField(*x2, col::SX2C0);
  bool reached = false;
  if (kind != "FA" && !trimBlanks(series).empty()) {
    const std::string high = rangeMax(rt, "X2_MAXNRRS");
    const std::string s = padRight(series, kSeriesWidth);
    if (!high.empty()) {
      const std::string last = highestUpTo(*fac, 6, s, high, kSpecialWidth, &reached);
      if (!reached)
        out.special = padRight(nextAfter(last, rangeField(*x2, col::SX2D1)), kSpecialWidth);
    }
  }
  const std::string high = rangeMax(rt, "X2_MAXNRDOC");
  if (high.empty()) return out;
  const std::string first = rangeField(*x2, col::SX2E1);
  std::string best;
  // Each journal yields its own candidate and the larger wins, as the sequence is shared. With a
  // first number of "000100", last invoice "000120" and last return "000115", counting goes on
  // from "000120". If either journal holds the range's highest number, the range is used up and
  // the invoice number stays blank.
  for (const char* journal : {"MVF  ", "MVR  "}) {
    const std::string last = highestUpTo(*fac, 5, journal, high, kNumberWidth, &reached);
    if (reached) return out;
    best = std::max(best, nextAfter(last, first));
  }
  out.invoice = padRight(best, kNumberWidth);
  return out;
}

void valIntrsg(Runtime& rt, bool refresh, const std::string& series) {
  setText(rt, "INTRS", series, kSeriesWidth);
  rt.setVar("FAC_MODRS", Value::logical(flag(rt, '#')));
  // A range already current and suitable is kept, so one chosen earlier by proposeNumbers is not
  // replaced by another with the same series.
  const bool found = currentRangeSuits(rt, series) || seriesRange(rt, series, bufferDate(rt));
  table::Table* x2 = found ? currentRange(rt) : nullptr;
  table::Table* fac = tableOf(rt, "fac");
  if (!x2 || !fac) {
    setText(rt, col::NRRS, "", kSpecialWidth);
    setText(rt, col::NRFAC, "", kNumberWidth);
  } else {
    const std::string kind = rangeField(*x2, col::SX2C0);
    // Without a series the document has no special-regime number.
    const bool special = !trimBlanks(series).empty() && kind != "FA";
    const std::string firstSpecial = rangeField(*x2, col::SX2D1);
    const std::string firstNumber = rangeField(*x2, col::SX2E1);
    // Whether the range has been started is judged by its first number: the special-regime one
    // where the document has it, otherwise the invoice number in either journal. An unstarted
    // range gives its first numbers as declared; a started one goes through nextInRange.
    const bool used =
        special
            ? held(*fac, 6, padRight(series, kSeriesWidth) + padRight(firstSpecial, kSpecialWidth))
            : held(*fac, 5, "MVF  " + padRight(firstNumber, kNumberWidth)) ||
                  held(*fac, 5, "MVR  " + padRight(firstNumber, kNumberWidth));
    if (!used) {
      setText(rt, col::NRRS, special ? firstSpecial : "", kSpecialWidth);
      setText(rt, col::NRFAC, firstNumber, kNumberWidth);
    } else {
      const Numbers n = nextInRange(rt, series);
      setText(rt, col::NRRS, n.special, kSpecialWidth);
      setText(rt, col::NRFAC, n.invoice, kNumberWidth);
    }
    rangeOverride(rt, kind);
  }
  if (refresh) refreshForm(rt);
}

// The series step of the script mode. The section runs first because it may change the series,
// which is read after it. The special-regime number is then worked out here and replaces whatever
// the section left in that field.
void valIntrs(Runtime& rt, bool refresh) {
  runSection(rt, "NRD_MVFR2");
  const std::string series = bufferText(rt, "INTRS");
  table::Table* fac = tableOf(rt, "fac");
  bool byHand = false;
  std::string special;
  // FAC_MODRS becomes true when the number has to be typed: the '#' flag asks for it, or the
  // series has no earlier number to count on from. A blank series or a fiscal receipt gets a blank
  // number and leaves it false.
  if (flag(rt, '#')) {
    byHand = true;
  } else if (!trimBlanks(series).empty() && !ofFiscalReceiptType(rt) && fac) {
    bool reached = false;
    // The \xFF limit stands above any ordinary number, so this finds the last live number of the
    // series with no range limiting it.
    const std::string last =
        highestUpTo(*fac, 6, padRight(series, kSeriesWidth), std::string(kSpecialWidth, '\xFF'),
                    kSpecialWidth, &reached);
    if (trimBlanks(last).empty())
      byHand = true;
    else
      special = h_IncNrDoc(last);
  }
  setText(rt, col::NRRS, special, kSpecialWidth);
  rt.setVar("FAC_MODRS", Value::logical(byHand));
  clearTakenNumber(rt);
  if (refresh) refreshForm(rt);
}

// Branches in order: other journals and the script mode leave the number to command sections;
// otherwise a series is sought in the `current` document, then in the last document of the type,
// then in the other journal or a declared range. The search places fac back where it was but
// leaves x2 on the range it found, for valIntrsg to use.
void proposeNumbers(Runtime& rt, std::uint32_t current) {
  if (!numberingOpen(rt)) return;
  if (!isSalesJournal(bufferText(rt, col::NRJUR))) {
    runSection(rt, "NRD_MVI");
    clearTakenNumber(rt);
    return;
  }
  if (!numberingMode(rt)) {
    runSection(rt, "NRD_MVFR1");
    valIntrs(rt, false);
    return;
  }
  table::Table* fac = tableOf(rt, "fac");
  std::string series;
  bool chosen = false;
  const std::string type = padRight(bufferText(rt, col::TIP), 5);
  if (fac && current) {
    table::KeptPlace keep(*fac);
    // The document the user stands on serves as a model if it is live and of the same type;
    // `current` 0 means there is none.
    if (fac->goTo(current).ok() && !fac->deleted() && padRight(field(*fac, col::TIP), 5) == type) {
      const std::string nrrs = padRight(field(*fac, col::NRRS), kSeriesWidth + kSpecialWidth);
      series = nrrs.substr(0, kSeriesWidth);
      std::vector<Value> args{Value::chr(""),
                              Value::chr("MV"),
                              Value::date(fac->get(fac->fieldPos(col::DATAFAC)).date()),
                              Value::chr(type),
                              Value::chr(rtrimBlanks(series)),
                              Value::chr(trimBlanks(nrrs.substr(kSeriesWidth))),
                              Value::chr(trimBlanks(field(*fac, col::NRFAC)))};
      // The first test uses the model's own date and numbers, to find the range it was numbered
      // from; the second looks for a range of its series at the new document's date.
      chosen = isTrue(callRefs(rt, "X2_2SRINT", args)) || seriesRange(rt, series, bufferDate(rt));
    }
  }
  bool typeHasDocument = chosen;
  if (!chosen && fac) {
    // The type's last document (order 1, the last key of the type).
    table::KeptPlace keep(*fac);
    (void)fac->setOrder(1);
    (void)fac->seek(Value::chr(type + std::string(kNumberWidth, '\xFF')), table::SeekMode::Soft);
    // The same step back from beyond the last key as in lastSeriesOf, here over type and number.
    if (fac->eof())
      (void)fac->goBottom();
    else
      (void)fac->skip(-1);
    // Drops the series of a model document that was not accepted, so that it cannot pass for the
    // type's own.
    series.clear();
    while (!fac->bof() && !fac->eof() && keyStarts(*fac, type) && fac->deleted())
      (void)fac->skip(-1);
    if (!fac->bof() && !fac->eof() && keyStarts(*fac, type)) {
      typeHasDocument = true;
      series = padRight(field(*fac, col::NRRS), kSeriesWidth).substr(0, kSeriesWidth);
      (void)seriesRange(rt, series, bufferDate(rt));  // positions the range on it
    }
  }
  // The first document of its type: invoices and returns share one
  // sequence, so it goes on with the series of the other journal's last
  // document (the first return after the invoices); the first invoice or
  // return of all takes the series of a range the journal holds at the
  // date, so the numbers proposed are ones a range allows. Once documents
  // exist their numbering goes on as it stands.
  if (!typeHasDocument && trimBlanks(series).empty() && fac) {
    const std::string journal = padRight(bufferText(rt, col::NRJUR), 5);
    const std::string other = journal == "MVR  " ? "MVF  " : "MVR  ";
    // A return journal with no document of this type yet, after invoices of one series, takes over
    // that series. If the other journal is empty but this one holds documents of another type,
    // neither branch applies and the series stays blank.
    if (isSalesJournal(journal) && held(*fac, 5, other))
      series = lastSeriesOf(*fac, other);
    else if (!held(*fac, 5, "MVF  ") && !held(*fac, 5, "MVR  "))
      series = seriesOfJournalRange(rt);
  }
  valIntrsg(rt, false, series);
}

// Under the scripts the type decides; under ranges, the current range does. With no current range
// the answer is false, so the number stays required.
bool specialNumberExempt(Runtime& rt) {
  if (!numberingMode(rt)) return ofFiscalReceiptType(rt);
  table::Table* x2 = currentRange(rt);
  return x2 && (rangeField(*x2, col::SX2C0) == "FA" || rangeField(*x2, col::SX2D1).empty());
}

// An empty text means the numbers are accepted. `refuse` tells whether the text returned blocks
// the document or merely warns.
std::string rangeCheck(Runtime& rt, bool* refuse) {
  *refuse = false;
  const std::optional<bool> mode = numberingMode(rt);
  if (!mode || !isSalesJournal(bufferText(rt, col::NRJUR))) return "";
  if (ofFiscalReceiptType(rt)) {
    table::Table* x2 = currentRange(rt);
    // This refusal holds in both range modes, whereas a number outside the range follows the mode.
    if (!x2 || rangeField(*x2, col::SX2C0) != "FA") {
      *refuse = true;
      return "Bon fiscal, Tip plaja trebuie sa fie FA!";
    }
  }
  std::string flags;
  if (fullRange(rt, &flags)) return "";
  *refuse = *mode;
  const std::optional<Value> m = callByName(
      rt, "X2_MESERR_NRDOC",
      {Value::chr(flags), Value::date(bufferDate(rt)), Value::chr(bufferText(rt, "INTRS"))});
  return m && m->isText() ? m->str() : "Nr.fac.in afara intervalului!";
}

// Lists the gaps in the range, lowest first, and then the number after the highest one held. It
// may move x2 to the range of the series.
std::vector<std::string> freeNumbers(Runtime& rt, std::size_t limit) {
  std::vector<std::string> out;
  if (limit == 0 || !numberingMode(rt) || !isSalesJournal(bufferText(rt, col::NRJUR))) return out;
  const std::string series = bufferText(rt, "INTRS");
  if (!currentRangeSuits(rt, series) && !seriesRange(rt, series, bufferDate(rt))) return out;
  table::Table* x2 = currentRange(rt);
  table::Table* fac = tableOf(rt, "fac");
  if (!x2 || !fac) return out;
  const std::string first = padRight(rangeField(*x2, col::SX2E1), kNumberWidth);
  const std::string high = padRight(rangeMax(rt, "X2_MAXNRDOC"), kNumberWidth);
  if (trimBlanks(first).empty() || trimBlanks(high).empty() || high < first) return out;
  // The numbers of the range the invoices and the returns hold.
  std::set<std::string> held;
  {
    table::KeptPlace keep(*fac);
    (void)fac->setOrder(5);
    for (const char* journal : {"MVF  ", "MVR  "}) {
      const std::string prefix = journal;
      for ((void)fac->seek(Value::chr(prefix + first), table::SeekMode::Soft);
           !fac->eof() && keyStarts(*fac, prefix); (void)fac->skip(1)) {
        std::string k;
        (void)fac->orderKey(&k);
        const std::string n = padRight(k.substr(prefix.size(), kNumberWidth), kNumberWidth);
        // Keys rise within a journal, so the first number above the range ends that journal's
        // scan; the loop then goes on to the other journal.
        if (n > high) break;
        if (!fac->deleted()) held.insert(n);
      }
    }
  }
  std::string next = first;
  if (!held.empty()) {
    const std::string top = *held.rbegin();
    // One place is reserved for the number after the last. With "000100", "000102" and "000105"
    // held, first "000100" and limit 3, the gaps "000101" and "000103" are taken, the loop stops,
    // and "000106" completes the list if the range reaches that far.
    for (std::string n = first; n < top && out.size() + 1 < limit;) {
      if (!held.count(n)) out.push_back(n);
      const std::string after = padRight(h_IncNrDoc(rtrimBlanks(n)), kNumberWidth);
      // A successor that does not sort higher, as when a counter runs over its width, would make
      // the loop run without end.
      if (after <= n) break;
      n = after;
    }
    next = padRight(h_IncNrDoc(rtrimBlanks(top)), kNumberWidth);
    if (next <= top) next.clear();
  }
  // With no number held, `next` is still the first of the range; when the highest is held it lies
  // beyond the range and is left out.
  if (!next.empty() && next <= high) out.push_back(next);
  return out;
}

}  // namespace qv::invoicing
