// Formula bindings of the operations log, the journal, the run records, the
// parameter sections and the access gate (see register_records.h).
//
// Functions with plain arguments go through the registry's typed adapter;
// those with "@var" arguments, lists of pairs or run state are raw functions,
// each a thin layer over the typed function of its own file.
#include "core/register_records.h"

#include <cstdio>
#include <memory>

#include "core/columns/columns.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/exit_hook.h"
#include "core/journal.h"
#include "core/journal_binding.h"
#include "core/oplog.h"
#include "core/params.h"
#include "core/scramble.h"
#include "core/station.h"
#include "core/xparam_edit.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// ---- The run's records state -------------------------------------------------

struct RecordsRun {
  // Filled only when runLog() has to create a log itself; a log handed in through useRunLog()
  // stays the property of its caller.
  std::unique_ptr<OpLog> ownLog;
  // The log in use, either ownLog or the one given to useRunLog(). Null until one of the two is
  // set, so go through runLog() instead of reading it directly.
  OpLog* log = nullptr;
  // Created by journal() on first use; the append hook treats a null pointer as "no transaction".
  std::unique_ptr<Journal> journal;
  // Hooks may be empty. The callbacks built here look them up when they fire, so hooks set after
  // the log or the journal was created still take effect.
  RecordsUiHooks ui;
  int attempts = 0;  // X_VALPAROLA from scripts
};

// One state per Runtime. Callbacks in this file capture the Runtime and come back here instead of
// keeping a pointer to the state.
RecordsRun& run(Runtime& rt) {
  return rt.ext<RecordsRun>();
}

// Compares the alias exactly, so callers pass it trimmed and in lower case. The pointer leads into
// the registry vector and must not be kept across an insertion such as the one in mapW.
const CatalogueEntry* entryOf(Runtime& rt, const std::string& alias) {
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == alias) return &e;
  return nullptr;
}

// An empty path means that the catalogue has no live entry for the alias.
std::string tablePath(Runtime& rt, const std::string& alias) {
  const CatalogueEntry* e = entryOf(rt, alias);
  return e ? table::tableFileName(runTableSettings(rt), e->file, ".DBF") : std::string();
}

void say(Runtime& rt, const std::string& m) {
  if (run(rt).ui.message) run(rt).ui.message(m);
}

// Builds the journal on the first call and returns the same object afterwards. The same step
// installs the append hook on the work areas, so before any journal function is used appends take
// their ordinary way.
Journal& journal(Runtime& rt) {
  RecordsRun& r = run(rt);
  if (!r.journal) {
    JournalConfig c = journalConfigFor(rt);
    // Saved before c.warn is replaced, since the new callback falls back to it when no warning
    // hook is set.
    JournalConfig::Warn window = c.warn;
    c.warn = [&rt, window](const std::vector<std::string>& lines) {
      if (run(rt).ui.warn)
        run(rt).ui.warn(lines);
      else if (window)
        window(lines);
    };
    // A run with no screen: nobody sees the window, so the reason goes to
    // the error output and into the operations log as an operation of its
    // own (opened and closed at once, inside whatever operation is open).
    c.waitRefused = [&rt](const std::string& reason) {
      if (!batchMode(rt)) return;
      CoreState& cs = coreState(rt);
      if (cs.errorLine)
        cs.errorLine(reason);
      else
        std::fprintf(stderr, "%s\n", reason.c_str());
      OpLog& log = runLog(rt);
      OpContext ctx = logContext(rt);
      // Without the lock the reason has only reached the error output; the log entry is given up
      // rather than waited for here.
      if (!log.lock(ctx)) return;
      // The closing mark is written only if the opening one succeeded, so no '>' stands in the log
      // without its '<'.
      if (log.log('<', ctx, false, reason)) (void)log.log('>', ctx, false);
      log.unlock();
    };
    r.journal = std::make_unique<Journal>(std::move(c));
    // Appends of work areas (H_ADDREC, DBAPPEND, H_PUTREC...) inside the
    // transaction are journalled before the record exists.
    coreState(rt).areas.setAppendHook([&rt](table::Table& t, int area) {
      // Looked up at each append. With no journal or no active transaction the record is appended
      // directly, without journalling.
      Journal* j = run(rt).journal.get();
      if (!j || !j->active()) return t.append();
      // The alias gets the same trimming and lower case as in writeTransaction, so a table goes by
      // one name in the journal whichever way a record reaches it.
      return j->appendRecord(t, lowerAscii(trimBlanks(coreState(rt).areas.alias(area))));
    });
  }
  return *r.journal;
}

// The log-key callback of a registry entry: the element of the public
// H_LOGKEY (formulas may have put a block there), else the entry's own.
Value logKeyOf(Runtime& rt, const CatalogueEntry& e) {
  const auto& reg = coreState(rt).registry;
  // The position comes from the address, so e must refer to the element inside the registry; a
  // copy would give a meaningless index.
  std::size_t i = static_cast<std::size_t>(&e - reg.data());
  // H_LOGKEY runs parallel to the registry. A missing variable, a list too short for this position
  // or a nil element all lead to the entry's own key.
  Value all = rt.hasVar("H_LOGKEY") ? rt.getVar("H_LOGKEY") : Value();
  if (all.isArray() && i < all.arrayRef()->items.size() && !all.arrayRef()->items[i].isNil())
    return all.arrayRef()->items[i];
  return e.logKey;
}

}  // namespace

// Describes the current operation for the log: operation letter, table and title of the current
// work area, key and number. The key is stored as a callback and worked out only when called, so
// it reflects the record current at that moment. The callback holds the Runtime by reference, so a
// context must not outlive it.
OpContext logContext(Runtime& rt) {
  OpContext c;
  std::string oper = rt.getVar("X_OPER").str();
  // Only the first character counts; an empty X_OPER becomes '?', which belongs to no letter group
  // below and therefore takes its number from X_NROPER.
  c.oper = oper.empty() ? '?' : oper[0];
  CoreState& s = coreState(rt);
  c.table = s.areas.table(0);
  c.alias = lowerAscii(trimBlanks(s.areas.alias(0)));
  // An area without an alias, or with one not in the catalogue, gets the title "?" and no key.
  const CatalogueEntry* e = c.alias.empty() ? nullptr : entryOf(rt, c.alias);
  c.title = e ? e->title : "?";
  // A block is called, a text is evaluated as an expression, and any other value falls back to the
  // key expression of the entry. An empty text is a choice of its own: it switches the key off
  // even if the entry has one.
  Value cb = e ? logKeyOf(rt, *e) : Value();
  if (cb.isBlock()) {
    c.key = [&rt, cb] {
      Value v = rt.callBlock(cb, {});
      return v.isText() ? v.str() : std::string();
    };
  } else if (e && (cb.isText() ? !cb.str().empty() : !e->key.empty())) {
    // Copied into the callback, because the entry may move or change before the key is asked for.
    std::string key = cb.isText() ? cb.str() : e->key;
    c.key = [&rt, key] {
      Value v = rt.eval(key);
      return v.isText() ? v.str() : std::string();
    };
  }
  // The number of the window (view, edit, add, delete), of the list (print)
  // or of the operation (any other); "" when that variable holds no text.
  const char* number = std::string_view("VEAD").find(c.oper) != std::string_view::npos ? "NRFER"
                       : c.oper == 'P'                                                 ? "NRLIST"
                                                                                       : "X_NROPER";
  Value n = rt.hasVar(number) ? rt.getVar(number) : Value();
  c.number = n.isText() ? n.str() : std::string();
  return c;
}

namespace {

OpContext currentContext(Runtime& rt) {
  return logContext(rt);
}

// Anything but a logical, an omitted argument included, becomes "not given" rather than false,
// which lets the called function tell the two apart.
std::optional<bool> optBool(const Value& v) {
  if (v.isLogical()) return v.logical();
  return std::nullopt;
}
std::optional<std::string> optText(const Value& v) {
  if (v.isText()) return v.str();
  return std::nullopt;
}
// Keeps three answers apart for the script: .T., .F. and nil when the journal gave no answer.
Value optResult(std::optional<bool> b) {
  return b ? Value::logical(*b) : Value();
}

// ---- Operations log ----------------------------------------------------------

Value logLock(Runtime& rt, Args& a) {
  // Only a capital "R", blanks aside, asks for the record-only lock; any other argument requests
  // the ordinary one.
  bool recordOnly = a[0].isText() && trimBlanks(a[0].str()) == "R";
  return Value::logical(runLog(rt).lock(currentContext(rt), recordOnly));
}
Value logUnlock(Runtime& rt, Args&) {
  runLog(rt).unlock();
  return Value::logical(true);
}
Value logWrite(Runtime& rt, Args& a) {
  // The first character is the mark to be logged, '?' for an empty text. The last two arguments
  // are passed on as absent when they are not texts, which differs from passing "".
  std::string what = a[0].str();
  return Value::logical(runLog(rt).log(what.empty() ? '?' : what[0], currentContext(rt),
                                       optBool(a[1]), a[2].str(), optText(a[3]), optText(a[4])));
}
Value logClose(Runtime& rt, Args&) {
  runLog(rt).close();
  return Value::logical(true);
}
Value logState(Runtime& rt, Args& a) {
  return Value::logical(runLog(rt).state(optBool(a[0]), optBool(a[1])));
}
Value logVpState(Runtime& rt, Args&) {
  return Value::logical(runLog(rt).vpState());
}

// ---- Journal -------------------------------------------------------------------

std::string transactionName(const Value& v) {
  // A blank or omitted name stands for kTransactionName, so begin, rollback and exists agree on
  // the transaction when a script names none.
  std::string n = trimBlanks(v.str());
  return n.empty() ? std::string(kTransactionName) : n;
}

Value begTransaction(Runtime& rt, Args& a) {
  return optResult(journal(rt).begin(transactionName(a[0])));
}
Value writeTransaction(Runtime& rt, Args& a) {
  std::string alias = lowerAscii(trimBlanks(a[0].str()));
  CoreState& s = coreState(rt);
  // Areas count from 1 here; zero or less means that no area has this alias open.
  int area = s.areas.areaOf(alias);
  table::Table* t = area > 0 ? s.areas.table(area) : nullptr;
  std::string op = a[2].str();
  // Tested before journal() is called, so unusable arguments neither create a journal nor install
  // the append hook.
  if (!t || op.empty() || !a[1].isNum()) return Value::logical(false);
  journal(rt).write(*t, alias, static_cast<std::uint32_t>(a[1].num()), op[0]);
  return Value::logical(true);
}
Value endTransaction(Runtime& rt, Args&) {
  return Value::logical(journal(rt).end(false));  // the script sees a failure
}
Value rollbackTransaction(Runtime& rt, Args& a) {
  return optResult(journal(rt).rollback(transactionName(a[0])));
}
// H_EXISTTRANSACTION(cName, aInfo): aInfo receives {station, code, date, time},
// the blank values {15 blanks, " ", empty date, "  :  "} when no journal was read.
Value existTransaction(Runtime& rt, Args& a) {
  TransactionInfo info;
  // The answer and the details travel separately: the return value is .T., .F. or nil, while the
  // list is filled in all three cases.
  std::optional<bool> r = journal(rt).exists(transactionName(a[0]), &info);
  if (a[1].isArray()) {
    auto& items = a[1].arrayRef()->items;
    Value fill[] = {Value::chr(info.station), Value::chr(info.applCode),
                    Value::date(ctodFormat(info.date, "dd/mm/yy", 1950)), Value::chr(info.time)};
    // A shorter list is extended to four elements, and elements after the fourth keep their
    // values. The caller's own list is changed, so it needs no "@".
    if (items.size() < 4) items.resize(4);
    for (int i = 0; i < 4; ++i) items[static_cast<std::size_t>(i)] = fill[i];
  }
  return optResult(r);
}

// ---- Company, application and state ---------------------------------------------

RunRecordsHost recordsHost(Runtime& rt) {
  // Put together anew for each call, so the paths and the application code follow the present
  // catalogue and variables.
  CoreState& s = coreState(rt);
  RunRecordsHost h;
  h.compPath = tablePath(rt, "comp");
  h.aplPath = tablePath(rt, "apl");
  h.statPath = tablePath(rt, "stat");
  h.applCode = rt.getVar("H_APPLCODE").str();
  // The version is the third element of H_APPLIDNT; with a shorter list or another type it stays
  // empty.
  Value idnt = rt.getVar("H_APPLIDNT");
  if (idnt.isArray() && idnt.arrayRef()->items.size() >= 3)
    h.programVersion = idnt.arrayRef()->items[2].str();
  // The mode stored here is the one that the readOnlyRun hook compares with "R".
  h.setAccessMode = [&s](const std::string& m) { s.accessMode = m; };
  h.logOn = [&rt](bool vp) { runLog(rt).state(true, vp); };
  h.viewPrintParam = [&rt] { return viewPrintLogged(rt); };
  h.message = [&rt](const std::string& m) { say(rt, m); };
  return h;
}

// X_CITESTE(@dMonth, @dArchive, @cState, @cConfig, [lProbe])
Value citeste(Runtime& rt, Args& a) {
  RunState st;
  // Probing is the default: only an explicit .F. as fifth argument turns it off.
  bool ok = x_Citeste(rt, recordsHost(rt), &st, !a[4].isLogical() || a[4].logical());
  // The four references are written whether or not the read succeeded, so a script must look at
  // the result before using them.
  a.setRef(0, st.month);
  a.setRef(1, st.archive);
  a.setRef(2, st.state);
  a.setRef(3, st.config);
  return Value::logical(ok);
}
// X_VERDB([lReload], @cError)
Value verDb(Runtime& rt, Args& a) {
  std::string error;
  std::string v = x_VerDb(rt, recordsHost(rt), a[0].logical(), &error);
  a.setRef(1, Value::chr(error));
  return Value::chr(v);
}
// VF_APL(cCode, @cExeFile, @nNbUpd)
Value vfApl(Runtime& rt, Args& a) {
  std::string exe;
  double nb = 0;
  bool ok = vf_Apl(recordsHost(rt), a[0].str(), &exe, &nb);
  // Not found: the program file comes back blank and the counter 0.
  a.setRef(1, Value::chr(exe));
  a.setRef(2, Value::num(nb));
  return Value::logical(ok);
}
Value hlpApl(Runtime& rt, Args& a) {
  const RecordsUiHooks& ui = run(rt).ui;
  // Without a pick window the answer is nil.
  if (!ui.pickApplication) return Value();
  ApplicationPick p;
  p.top = a[0].isNum() ? static_cast<int>(a[0].num()) : 0;
  p.left = a[1].isNum() ? static_cast<int>(a[1].num()) : 0;
  // An omitted bottom keeps the default of ApplicationPick, whereas an omitted top or left becomes
  // 0.
  if (a[2].isNum()) p.bottom = static_cast<int>(a[2].num());
  p.value = a[3].isText() ? a[3].str() : std::string();
  p.colour = a[4].isLogical() && a[4].logical();
  return ui.pickApplication(p);
}
Value socData(Runtime& rt, Args& a) {
  return Value::chr(a[0].isText() ? x_SocData(rt, a[0].str()) : x_SocData(rt));
}
Value socAdresa(Runtime& rt, Args& a) {
  return Value::chr(x_SocAdresa(rt, a[0].isNum() ? static_cast<int>(a[0].num()) : 999));
}
Value semnatura(Runtime& rt, Args& a) {
  Value idnt = rt.getVar("H_APPLIDNT");
  std::string product, version;
  // Product and version are taken together: if the list has fewer than three elements, both stay
  // empty.
  if (idnt.isArray() && idnt.arrayRef()->items.size() >= 3) {
    product = idnt.arrayRef()->items[1].str();
    version = idnt.arrayRef()->items[2].str();
  }
  return Value::chr(x_Semnatura(rt, a[0].str(), static_cast<int>(a[1].num()),
                                static_cast<int>(a[2].num()), product, version));
}
Value writeXs(Runtime& rt, Args& a) {
  x_WriteXs(rt, a[0].str(), a[1]);
  return Value();
}

// X_MAPW(cCode, cProduct, aTables, [xChecks], [lQuiet])
Value mapW(Runtime& rt, Args& a) {
  // x_MapW reaches the run only through this host: it asks for the linked directory, hands over
  // each entry to register and reports refusals and warnings through the callbacks.
  MapHost h;
  h.linkedDir = [&rt](const std::string& code) -> std::optional<std::string> {
    // Slots count from 1 and the registry from 0, so slot 3 is registry[2]; zero or less means
    // there is no such table.
    int slot = slotOf(rt, code);
    if (slot <= 0) return std::nullopt;
    return coreState(rt).registry[static_cast<std::size_t>(slot - 1)].dir;
  };
  h.ownerName = trimBlanks(x_SocData(rt));
  h.registerEntry = [&rt](const MappedEntry& m) {
    CoreState& s = coreState(rt);
    CatalogueEntry* e = nullptr;
    // The search runs to the end, so among several live entries with the alias the last one is
    // updated.
    for (CatalogueEntry& c : s.registry)
      if (!c.removed && c.alias == m.alias) e = &c;
    if (!e) {
      // Growing the vector can move its elements, which invalidates pointers obtained earlier from
      // entryOf; e is therefore taken afterwards.
      s.registry.emplace_back();
      e = &s.registry.back();
      e->alias = m.alias;
    }
    e->dir = m.dir;
    e->file = m.file;
    e->title = m.title;
    e->indexes = m.indexes;
    e->indexKeys = {};  // the linked database's indexes keep their own keys
    // An entry mapped without a key leaves the existing key expression in place.
    if (!m.key.empty()) e->key = m.key;
    e->access = m.access;
    // Turns the position back into a slot: the first entry has slot 1.
    setSlot(rt, m.alias, static_cast<int>(e - s.registry.data()) + 1);
    // Published last, when the fields and the slot are already set.
    publishRegistry(rt);
  };
  h.refuse = [&rt](const std::vector<std::string>& l) {
    // The refusal handler of the run comes first, the screen hook second; with neither, the
    // refusal shows only in the result.
    if (linkRefusal(rt))
      linkRefusal(rt)(l);
    else if (run(rt).ui.refuse)
      run(rt).ui.refuse(l);
  };
  h.warn = [&rt](const std::vector<std::string>& l) {
    if (run(rt).ui.warn) run(rt).ui.warn(l);
  };
  std::vector<std::pair<std::string, std::string>> tables;
  if (a[2].isArray())
    for (const Value& v : a[2].arrayRef()->items) {
      // A plain text serves as both alias and table name: 'x' gives (x, x), {'x', 'y'} gives (x,
      // y) and {'x'} gives (x, x). Empty lists and other types are passed over.
      if (v.isText()) {
        tables.emplace_back(v.str(), v.str());
      } else if (v.isArray() && !v.arrayRef()->items.empty()) {
        const auto& it = v.arrayRef()->items;
        std::string alias = it[0].str();
        tables.emplace_back(alias, it.size() > 1 && it[1].isText() ? it[1].str() : alias);
      }
    }
  // Quiet is the default; only an explicit .F. changes it.
  return Value::logical(x_MapW(h, trimBlanks(a[0].str()), a[1].str(), tables, a[3],
                               !a[4].isLogical() || a[4].logical()));
}

// ---- Parameter sections ----------------------------------------------------------

ParamPairs pairsOf(const Value& list) {
  // Elements that are not lists, or are empty lists, are left out, and a pair without a value gets
  // nil: {{'A', 1}, {'B'}, 5} becomes A = 1, B = nil.
  ParamPairs p;
  if (!list.isArray()) return p;
  for (const Value& v : list.arrayRef()->items)
    if (v.isArray() && !v.arrayRef()->items.empty()) {
      const auto& it = v.arrayRef()->items;
      p.push_back({it[0].str(), it.size() > 1 ? it[1] : Value()});
    }
  return p;
}
Value listOf(const ParamPairs& p) {
  std::vector<Value> out;
  for (const ParamPair& pp : p) out.push_back(Value::array({Value::chr(pp.name), pp.value}));
  return Value::array(std::move(out));
}
// Hands the pairs back in the caller's list (the list is shared, not copied).
void storePairs(const Value& list, const ParamPairs& p) {
  if (!list.isArray()) return;
  // The whole content is replaced, so elements that pairsOf left out are gone from the caller's
  // list afterwards.
  list.arrayRef()->items = listOf(p).arrayRef()->items;
}

Value xSsct(Runtime& rt, Args& a) {
  // The memo text is required: any other type ends the run before the list is touched.
  if (!a[3].isText()) fatalExit(1, "parametru in xparam_Ssct()");
  ParamPairs p = pairsOf(a[2]);
  std::string section = a[1].str();
  // A null section pointer says that no section was named, which is not the same as a section
  // named "". The local string only has to live through this call.
  xparam_Ssct(a[3].str(), a[1].isText() ? &section : nullptr, p, formulaParamReader(rt));
  storePairs(a[2], p);
  return Value::logical(true);
}
Value xSct(Runtime& rt, Args& a) {
  ParamPairs p = pairsOf(a[2]);
  bool ok = xparam_Sct(rt, a[0].str(), a[1].str(), p);
  // Written back even when the section call answered false, so the list then holds whatever the
  // pairs contain at that point.
  storePairs(a[2], p);
  return Value::logical(ok);
}
Value xIsct(Runtime& rt, Args& a) {
  ParamPairs p = pairsOf(a[2]);
  bool ok = xparam_Isct(runEnv(rt), a[0].str(), a[1].str(), p, a[3].str());
  storePairs(a[2], p);
  return Value::logical(ok);
}
Value xGv(Runtime&, Args& a) {
  Value v;
  bool ok = xparam_Gv(pairsOf(a[0]), a[1].str(), &v);
  // A name that is not found leaves the reference as it was, so a script can put its default there
  // beforehand.
  if (ok) a.setRef(2, v);
  return Value::logical(ok);
}
Value xGdanu(Runtime& rt, Args& a) {
  return Value::logical(xparam_Gdanu(rt, a[0].str(), a[1].str(), a[2].str()));
}
Value xV(Runtime& rt, Args& a) {
  return xparam_V(rt, a[0].str(), a[1].str(), a[2]);
}
Value xList(Runtime& rt, Args& a) {
  return listOf(xparam_List(rt, a[0].str(), a[1].str()));
}
Value xEv(Runtime& rt, Args& a) {
  return xparam_Ev(rt, a[0].str(), a[1].str(), a[2].str(), a[3]);
}
Value xSgm(Runtime& rt, Args& a) {
  std::optional<std::string> s = xparam_Sgm(rt, a[0].str());
  // Nil means there is no such text, which keeps it apart from one that exists but is empty.
  return s ? Value::chr(*s) : Value();
}

// OP_XPARAM(cOp, cSubMemo, cTitle)
Value opXParam(Runtime& rt, Args& a) {
  RecordsRun& r = run(rt);
  ParamEditHost h;
  h.env = &runEnv(rt);
  h.statPath = tablePath(rt, "stat");
  int tmp = slotOf(rt, "tmp");
  // Without a "tmp" entry the directory keeps the default of ParamEditHost.
  if (tmp > 0) h.tempDir = coreState(rt).registry[static_cast<std::size_t>(tmp - 1)].dir;
  h.station = h_StatId();
  h.os = "linux_wp";
  h.log = &runLog(rt);
  // The gate sees the state table, whatever area is current.
  h.access = [&rt](const std::string& op, const std::string& sub) {
    return x_AccesTest(rt, op, sub, gateTableOf(rt, "stat"));
  };
  h.memoWindow = r.ui.memoWindow;
  h.ask = r.ui.question;
  h.message = r.ui.message;
  return Value::logical(op_XParam(h, a[0].str(), a[1].str(), a[2].str()));
}

// ---- Access ------------------------------------------------------------------------

Value accesTest(Runtime& rt, Args& a) {
  return Value::logical(x_AccesTest(rt, a[0].str(), a[1].str()));
}
// X_VALPAROLA(cPromptText, cStoredField): up to three attempts of the run.
Value valParola(Runtime& rt, Args& a) {
  PasswordPrompt p;
  if (a[0].isText()) p.text = a[0].str();
  std::string last;
  // The counter lives in the run's state and is not reset here, so attempts add up over separate
  // calls.
  return Value::logical(x_ValParola(rt, p, a[1].str(), run(rt).attempts, last));
}
Value purgeAlias(Runtime& rt, Args& a) {
  std::vector<std::string> in;
  if (a[0].isArray())
    for (const Value& v : a[0].arrayRef()->items) in.push_back(v.str());
  std::vector<Value> out;
  for (const std::string& s : h_PurgeAlias(in, [&rt](const std::string& alias) {
         // Names are trimmed and put in lower case before the lookup, so " COMP " finds "comp"; an
         // entry marked as removed counts as unknown.
         return entryOf(rt, lowerAscii(trimBlanks(alias))) != nullptr;
       }))
    out.push_back(Value::chr(s));
  return Value::array(std::move(out));
}
bool veltpFn(Runtime& rt, std::string text) {
  return veltp(rt, text);
}

// The stored passwords of an application record of the apl table.
std::optional<StoredPasswords> storedPasswords(Runtime& rt, const std::string& code) {
  std::string path = tablePath(rt, "apl");
  if (path.empty()) return std::nullopt;
  std::unique_ptr<table::Table> t;
  table::OpenMode m;
  // Looking up passwords never writes, so the table is opened read-only; it is opened anew for
  // each lookup.
  m.readOnly = true;
  if (!table::Table::open(runEnv(rt), path, m, nullptr, &t).ok()) return std::nullopt;
  // Position 0 means that the field is missing. Without the code field no record can be found,
  // whereas a missing password field just leaves its text at the default.
  int codePos = t->fieldPos(col::CODE), pw1 = t->fieldPos(col::PW1), pw2 = t->fieldPos(col::PW2);
  if (!codePos) return std::nullopt;
  std::string want = trimBlanks(code);
  // Reads from the top record by record; a read error ends the loop and gives the same empty
  // answer as a code that is not there.
  for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1)) {
    // rfind(want, 0) == 0 holds when the record's code begins with the wanted text, so "AB" also
    // matches "ABC" and the first such record wins. An empty text would match any code and is
    // excluded for that reason.
    if (t->deleted() || want.empty() || trimBlanks(t->get(codePos).str()).rfind(want, 0) != 0)
      continue;
    StoredPasswords p;
    if (pw1) p.pw1 = t->get(pw1).str();
    if (pw2) p.pw2 = t->get(pw2).str();
    return p;
  }
  return std::nullopt;
}

}  // namespace

Journal& runJournal(Runtime& rt) {
  return journal(rt);
}

// Creates the log on first use unless useRunLog() has set one. Its messages go through say(),
// which drops them when no message hook is present.
OpLog& runLog(Runtime& rt) {
  RecordsRun& r = run(rt);
  if (!r.log) {
    OpLogConfig c = opLogConfigFor(rt);
    c.message = [&rt](const std::string& m) { say(rt, m); };
    r.ownLog = std::make_unique<OpLog>(std::move(c));
    r.log = r.ownLog.get();
  }
  return *r.log;
}

// Answers for any alias: one that is blank or unknown gets access "W" and no title from the
// catalogue.
GateTable gateTableOf(Runtime& rt, const std::string& alias) {
  GateTable g;
  g.alias = lowerAscii(trimBlanks(alias));
  if (const CatalogueEntry* e = g.alias.empty() ? nullptr : entryOf(rt, g.alias)) {
    g.access = e->access;
    g.title = e->title;
  } else {
    g.access = "W";
  }
  return g;
}

// Only the pointer is kept, so the log must live as long as this Runtime can use it. References
// taken earlier from runLog() still lead to the previous log.
void useRunLog(Runtime& rt, OpLog& log) {
  run(rt).log = &log;
}

void setRecordsUiHooks(Runtime& rt, RecordsUiHooks hooks) {
  // Stored first, because the argument is moved from here and the access hooks below take ask,
  // message and refuse from the stored set. Calling this again renews both sets.
  run(rt).ui = std::move(hooks);
  AccessHooks a;
  a.passwords = [&rt](const std::string& code) { return storedPasswords(rt, code); };
  a.applCode = [&rt] { return rt.getVar("H_APPLCODE").str(); };
  a.readOnlyRun = [&rt] { return coreState(rt).accessMode == "R"; };
  // Worked out at each call, so the gate follows a change of the current work area.
  a.current = [&rt] { return gateTableOf(rt, coreState(rt).areas.alias(0)); };
  a.ask = run(rt).ui.ask;
  a.message = run(rt).ui.message;
  a.refuse = run(rt).ui.refuse;
  setAccessHooks(rt, std::move(a));
}

const std::vector<std::string>& recordFunctionNames() {
  // Built once and returned by reference. It names the same functions that registerRecordFunctions
  // adds, so a new binding has to be entered in both places.
  static const std::vector<std::string> names = {"H_LOGLOCK",
                                                 "H_LOG",
                                                 "H_LOGUNLOCK",
                                                 "H_LOGCLOSE",
                                                 "H_LOGSTATE",
                                                 "H_LOGVPSTATE",
                                                 "H_BEGTRANSACTION",
                                                 "H_WRITETRANSACTION",
                                                 "H_ENDTRANSACTION",
                                                 "H_ROLLBACKTRANSACTION",
                                                 "H_EXISTTRANSACTION",
                                                 "X_CITESTE",
                                                 "X_VERDB",
                                                 "VF_APL",
                                                 "HLP_APL",
                                                 "X_MAPW",
                                                 "X_FILEFNP",
                                                 "X_FILERIGHT",
                                                 "X_SOCPROG",
                                                 "X_SOCDATA",
                                                 "X_SOCADRESA",
                                                 "X_SEMNATURA",
                                                 "X_WRITE_XS",
                                                 "XPARAM_SSCT",
                                                 "XPARAM_SCT",
                                                 "XPARAM_ISCT",
                                                 "XPARAM_GV",
                                                 "XPARAM_GDANU",
                                                 "XPARAM_V",
                                                 "XPARAM_LIST",
                                                 "XPARAM_EV",
                                                 "XPARAM_SGM",
                                                 "OP_XPARAM",
                                                 "X_ACCESTEST",
                                                 "X_VALPAROLA",
                                                 "H_PURGEALIAS",
                                                 "VELTP",
                                                 "H_ENCODE",
                                                 "H_DECODE"};
  return names;
}

// The two numbers are the least and the greatest count of arguments; the raw functions read
// positions up to the greatest and tell omitted ones by their type. Entries without numbers go
// through the typed adapter, which takes the arguments from the signature. scriptsOnly() keeps a
// function out of ordinary formulas.
void registerRecordFunctions(Registry& reg) {
  // Operations log.
  reg.add("H_LOGLOCK", &logLock, 0, 1);
  reg.add("H_LOG", &logWrite, 1, 5);
  reg.add("H_LOGUNLOCK", &logUnlock, 0, 0);
  reg.add("H_LOGCLOSE", &logClose, 0, 0);
  reg.add("H_LOGSTATE", &logState, 0, 2);
  reg.add("H_LOGVPSTATE", &logVpState, 0, 0);
  // Journal: a rollback overwrites records, so it is a script's decision.
  reg.add("H_BEGTRANSACTION", &begTransaction, 0, 1);
  reg.add("H_WRITETRANSACTION", &writeTransaction, 3, 3);
  reg.add("H_ENDTRANSACTION", &endTransaction, 0, 0);
  reg.add("H_ROLLBACKTRANSACTION", &rollbackTransaction, 0, 1).scriptsOnly();
  reg.add("H_EXISTTRANSACTION", &existTransaction, 0, 2);
  // Company, application and state records.
  reg.add("X_CITESTE", &citeste, 4, 5).scriptsOnly();  // decides the run's access mode
  reg.add("X_VERDB", &verDb, 0, 2);
  reg.add("VF_APL", &vfApl, 1, 3);
  reg.add("HLP_APL", &hlpApl, 0, 5);
  reg.add("X_MAPW", &mapW, 3, 5).scriptsOnly();  // changes the table registry
  // The plus turns the lambda into a plain function pointer, the form in which the named functions
  // are passed as well.
  reg.add(
      "X_FILEFNP", +[](std::string file, std::string dir) { return x_FileFnp(file, dir); });
  reg.add(
      "X_FILERIGHT", +[](std::string p, int n) {
        // A negative count is raised to 0 first, as the cast to an unsigned type would turn -1
        // into a huge number.
        return x_FileRight(p, static_cast<std::size_t>(n < 0 ? 0 : n));
      });
  reg.add(
      "X_SOCPROG", +[](Runtime& rt) { return x_SocProg(rt); });
  reg.add("X_SOCDATA", &socData, 0, 1);
  reg.add("X_SOCADRESA", &socAdresa, 0, 1);
  reg.add("X_SEMNATURA", &semnatura, 3, 3);
  reg.add("X_WRITE_XS", &writeXs, 2, 2).scriptsOnly();
  // Parameter sections.
  reg.add("XPARAM_SSCT", &xSsct, 4, 4);
  reg.add("XPARAM_SCT", &xSct, 3, 3);
  reg.add("XPARAM_ISCT", &xIsct, 4, 4);
  reg.add("XPARAM_GV", &xGv, 3, 3);
  reg.add("XPARAM_GDANU", &xGdanu, 2, 3);
  reg.add("XPARAM_V", &xV, 3, 3);
  reg.add("XPARAM_LIST", &xList, 2, 2);
  reg.add("XPARAM_EV", &xEv, 4, 4);
  reg.add("XPARAM_SGM", &xSgm, 1, 1);
  reg.add("OP_XPARAM", &opXParam, 2, 3).scriptsOnly();  // may start the external editor
  // Access.
  reg.add("X_ACCESTEST", &accesTest, 0, 2);
  reg.add("X_VALPAROLA", &valParola, 2, 2).scriptsOnly();
  reg.add("H_PURGEALIAS", &purgeAlias, 1, 1);
  reg.add("VELTP", &veltpFn).scriptsOnly();  // a password oracle
  // The stored passwords' transform: reversible by design, it hides a
  // password from a glance at the table, not from whoever can read it.
  reg.add(
      "H_ENCODE", +[](std::string text) { return h_Encode(text); });
  reg.add(
      "H_DECODE", +[](std::string text) { return h_Decode(text); });
}

}  // namespace qv
