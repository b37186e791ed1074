// Formula bindings of the core (see register_core.h).
#include "core/register_core.h"

#include <memory>
#include <utility>

#include "core/catalogue.h"
#include "core/columns/columns.h"
#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/error_handler.h"
#include "core/errorlog.h"
#include "core/exit_hook.h"
#include "core/ext_use.h"
#include "core/external.h"
#include "core/files.h"
#include "core/locks.h"
#include "core/paths.h"
#include "core/printer_codes.h"
#include "core/records.h"
#include "core/shutdown.h"
#include "core/startup.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/windows_paths.h"
#include "platform/formula/registry.h"
#include "platform/os/build_kind.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// Connects the core's C++ functions to the names formulas and scripts call. A binding turns its
// arguments into C++ values, calls the core function and wraps the answer as a Value; further
// results go back through setRef into the caller's variables. registerCoreFunctions fills the
// registry, and in the Windows build registerWindowsPathFunctions then replaces some entries, so
// that order matters. State between calls lives in the Runtime or, for tables of another database,
// in an object the formula holds.
std::optional<double> waitArg(const Args& a, int i) {
  return a[i].isNum() ? std::optional<double>(a[i].num()) : std::nullopt;
}

// A text gives a list of one, an array gives its text items in order, and other values give an
// empty list. Nil and an empty array therefore look alike here; a caller that needs the difference
// must test the argument itself, as closeAlias does.
std::vector<std::string> aliasList(const Value& v) {
  std::vector<std::string> out;
  if (v.isText()) out.push_back(v.str());
  if (v.isArray())
    for (const auto& x : v.arrayRef()->items)
      if (x.isText()) out.push_back(x.str());
  return out;
}

Value strArray(const std::vector<std::string>& v) {
  std::vector<Value> items;
  for (const auto& s : v) items.push_back(Value::chr(s));
  return Value::array(std::move(items));
}

// Turns directory entries into arrays of five: name, size, date, time and attributes. Date and
// time are local time, both taken from the same modification stamp.
Value entries(const std::vector<DirEntry>& list) {
  std::vector<Value> items;
  for (const auto& e : list) {
    std::tm tm{};
    localtime_r(&e.mtime, &tm);
    char time[16];
    std::strftime(time, sizeof time, "%H:%M:%S", &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 become the year 2024 and month 3.
    items.push_back(
        Value::array({Value::chr(e.name), Value::num(static_cast<double>(e.size)),
                      Value::date(Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)),
                      Value::chr(time), Value::chr(e.attr)}));
  }
  return Value::array(std::move(items));
}

// ---- Paths ---------------------------------------------------------------
Value osPath(Runtime&, Args& a, bool sep) {
  std::string err;
  std::string out = sep ? h_OsPath(a[0].str(), a[1].logical(), &err)
                        : h_MapPath(a[0].str(), a[1].logical(), &err);
  // The caller's variable is written on failure alone. After a success it keeps its earlier
  // content, so a script that tests it must clear it before the call.
  if (!err.empty()) a.setRef(2, Value::chr(err));
  return Value::chr(out);
}

// The depth goes back through the second argument whether the path is valid or not; it is 0 unless
// h_PathValid sets it.
Value pathValid(Runtime&, Args& a) {
  int depth = 0;
  bool ok = h_PathValid(a[0].str(), &depth, a[2].str());
  a.setRef(1, Value::num(depth));
  return Value::logical(ok);
}

// ---- Tables ----------------------------------------------------------------
Value useAlias(Runtime& rt, Args& a) {
  // A borrowed pointer into the caller's array, which the argument keeps alive during the call.
  // Without an array it is null.
  ArrayData* save = a[1].isArray() ? a[1].arrayRef().get() : nullptr;
  return Value::logical(h_UseAlias(rt, aliasList(a[0]), save, a[2].str(), waitArg(a, 3)));
}

Value closeAlias(Runtime& rt, Args& a) {
  std::vector<std::string> list = aliasList(a[0]);
  ArrayData* save = a[1].isArray() ? a[1].arrayRef().get() : nullptr;
  // Nil becomes a null list, while another value without texts becomes an empty list; h_CloseAlias
  // sees the two as different requests.
  h_CloseAlias(rt, a[0].isNil() ? nullptr : &list, save);
  return Value();
}

Value vfCode(Runtime& rt, Args& a) {
  // The closure holds its own copy of the block, so it does not depend on the argument list.
  Value block = a[1];
  auto check = [&rt, block] {
    // Without a block each record passes, and a seek then depends just on the key and the deleted
    // mark.
    if (!block.isBlock()) return true;
    Value v = rt.callBlock(block, {});
    // A block that returns something other than a logical counts as a refusal. With an index
    // order, a second refusal makes h_VfCode end the run, so the block must really answer .T. for
    // a good record.
    return v.isLogical() && v.logical();
  };
  // A missing order means 1. An explicit 0 selects the sequential search, which does not use the
  // key at all.
  return Value::logical(h_VfCode(rt, a[0], check, a[2].isNum() ? static_cast<int>(a[2].num()) : 1));
}

Value newAlias(Runtime& rt, Args& a) {
  NewAliasRequest r;
  r.alias = a[0].str();
  r.path = a[1].str();
  r.name = a[2].str();
  // The title, like the mode below, is set just when a text was given; otherwise the default of
  // NewAliasRequest stays.
  if (a[3].isText()) r.title = a[3].str();
  // An empty array must still create the list: "no indexes" is then distinct from "indexes not
  // stated", which leaves the optional unset.
  if (a[4].isArray()) r.indexes = std::vector<std::string>();
  if (a[4].isArray())
    for (const auto& x : a[4].arrayRef()->items) r.indexes->push_back(x.str());
  r.key = a[5].str();
  if (a[6].isText()) r.mode = a[6].str();
  r.logKey = a[7];
  h_NewAlias(rt, r);
  return Value::logical(true);
}

// Accepts one number or an array of numbers and passes both on as a list, with fractions cut off
// by the cast to int.
Value getAccesMode(Runtime& rt, Args& a) {
  std::vector<int> list;
  if (a[0].isNum()) list.push_back(static_cast<int>(a[0].num()));
  if (a[0].isArray())
    for (const auto& x : a[0].arrayRef()->items) list.push_back(static_cast<int>(x.num()));
  h_GetAccesMode(rt, list);
  return Value();
}

// ---- Shutdown and log -------------------------------------------------------
Value hEnd(Runtime& rt, Args& a) {
  int level = a[0].isNum() ? static_cast<int>(a[0].num()) : 0;
  std::string msg = a[1].str();
  std::vector<std::string> lines;
  bool titled = false;
  if (a[2].isArray()) {
    const auto& items = a[2].arrayRef()->items;
    // The first item decides: a text there marks the lines as titled. It stays in lines as well,
    // so h_End receives the title as element 0.
    titled = !items.empty() && items[0].isText();
    for (const auto& x : items) lines.push_back(x.str());
  }
  // Nothing is returned after this because h_End ends the run. The null pointers keep an absent
  // message or list apart from an empty one.
  h_End(rt, level, a[1].isText() ? &msg : nullptr, a[2].isArray() ? &lines : nullptr, titled);
}

// LOGERROR(oError, xMessage): the error object of a recovery (or nil) and a
// text or an array of texts.
Value logErr(Runtime& rt, Args& a) {
  std::vector<std::string> msg = aliasList(a[1]);
  // errorOf gives null for nil, and the log entry is then written without its error details.
  return Value::logical(logError(rt, errorOf(a[0]), msg));
}

// H_ERROR(oError): the run-time error handler's answer for an error object:
// the substitute value, .T. to retry, .F. to fail (also the default action);
// the errors it ends the run for do not come back.
Value hError(Runtime& rt, Args& a) {
  const Error* e = errorOf(a[0]);
  if (!e) return Value::logical(false);
  // The handler works on a copy, so the error object held by the script stays as it was.
  Error error = *e;
  ErrorAction act = h_Error(rt, error);
  if (act.kind == ErrorAction::Kind::Substitute) return act.value;
  return Value::logical(act.kind == ErrorAction::Kind::Retry);
}

// ---- h_ExtUse ------------------------------------------------------------------
// The object as formulas hold it: H_EXTUSE(cPath, cApplCode, [cMode], [nWait])
// makes it (Init); H_EXTUSE_AFIS, H_EXTUSE_LOCAL, H_EXTUSE_OPEN,
// H_EXTUSE_CLOSE, H_EXTUSE_ERROR and H_EXTUSE_AREA are its operations.
class ExtUseObject : public ObjectData {
 public:
  explicit ExtUseObject(ExtUse e) : ext(std::move(e)) {}
  std::string_view className() const override { return "H_EXTUSE"; }
  // Lives inside the object, so a pointer from extUseOf is good just as long as some Value still
  // holds that object.
  ExtUse ext;
};

ExtUse* extUseOf(const Value& v) {
  if (!v.isObject()) return nullptr;
  // isObject is true for other kinds of object too; the cast yields null for those, and callers
  // must test for it.
  auto* o = dynamic_cast<ExtUseObject*>(v.objectRef().get());
  return o ? &o->ext : nullptr;
}

// Creates the object and does no opening itself; that happens in the H_EXTUSE_OPEN operation. The
// settings and the opened state stay in the same object between calls.
Value extUseNew(Runtime&, Args& a) {
  ExtUse e(a[0].str(), a[1].str(), a[2].str(), waitArg(a, 3));
  return Value::object(std::make_shared<ExtUseObject>(std::move(e)));
}

// set_afis: one alias, or a list of aliases and {internal alias, alias to open under}.
Value extUseAfis(Runtime&, Args& a) {
  ExtUse* e = extUseOf(a[0]);
  if (!e) return Value::logical(false);
  std::vector<std::pair<std::string, std::string>> list;
  // Adds one pair per usable item: {'a', {'b', 'c'}} gives (a, "") and (b, c). An empty second
  // part means no other alias was named. Items of another shape are left out.
  auto one = [&list](const Value& v) {
    if (v.isText()) list.emplace_back(v.str(), "");
    if (v.isArray() && !v.arrayRef()->items.empty() && v.arrayRef()->items[0].isText()) {
      const auto& p = v.arrayRef()->items;
      list.emplace_back(p[0].str(), p.size() > 1 && p[1].isText() ? p[1].str() : "");
    }
  };
  // The outer array is read as the list, so a renaming pair must itself be wrapped: {{'b', 'c'}}
  // is one pair, while {'b', 'c'} is two aliases.
  if (a[1].isArray())
    for (const auto& v : a[1].arrayRef()->items) one(v);
  else
    one(a[1]);
  e->setAfis(list);
  return Value::logical(true);
}

// One body serves five registered operations, chosen by the letter in their lambdas, so the object
// check stands in one place. A new operation needs its own case, since unknown letters reach the
// default and return the error text.
Value extUseOp(Runtime& rt, Args& a, char op) {
  ExtUse* e = extUseOf(a[0]);
  // With a wrong first argument the error query still answers with a text, an empty one; the other
  // operations answer .F., the area query included.
  if (!e) return op == 'e' ? Value::chr("") : Value::logical(false);
  switch (op) {
    case 'o':
      return Value::logical(e->open(rt));
    case 'c':
      e->close(rt);
      return Value::logical(true);
    case 'l':
      e->setLocalCatalogue(a[1].str());
      return Value::logical(true);
    case 'a':
      return Value::num(e->areaOf(a[1].str()));
    default:
      return Value::chr(e->error());
  }
}

Value hBegin(Runtime& rt, Args& a) {
  BeginRequest r;
  if (a[0].isText()) r.dataPath = a[0].str();
  if (a[1].isBlock()) {
    Value b = a[1];
    // The block is copied into the closure and rt is held by reference, so the callback must not
    // be used after the Runtime is gone.
    r.firstScreen = [&rt, b] { return rt.callBlock(b, {}); };
  }
  // The two switches have opposite defaults. The splash is on unless .F. is given, and reinit is
  // off unless .T. is given; nil or a value of another type leaves the default.
  r.splash = !(a[2].isLogical() && !a[2].logical());
  r.reinit = a[3].isLogical() && a[3].logical();
  h_Begin(rt, r);
  return Value();
}

// ---- Files, printers, external ---------------------------------------------
Value trsfFname(Runtime& rt, Args& a) {
  TemplateDefaults d;
  Value day = rt.getVar("DATAAPPL");
  // Without a usable date the year and month keep the defaults of TemplateDefaults. For 1 March
  // 2024 they become 2024 and 3.
  if (day.isDate() && !day.date().empty()) d.year = day.date().year(), d.month = day.date().month();
  d.station = h_StatId();
  if (slotOf(rt, "comp") > 0) {
    ArrayData save;
    // save carries the state from before the opening to h_CloseAlias below. The two calls belong
    // together, so an early return between them would leave the work areas changed.
    if (h_UseAlias(rt, {"comp"}, &save, "R", 0)) {
      table::Table* t = coreState(rt).areas.table();
      int pos = t ? t->fieldPos(col::COD_FISCAL) : 0;
      // The data owner's code: the second record when there is one, else the first.
      if (pos > 0 && t->goTop().ok() && !t->eof()) {
        // After goTop, skip(1) stands on the second record. In a table with one record it runs to
        // the end, and goTop returns to the first. With RO111 and RO123 the code taken is RO123.
        if (!t->skip(1).ok() || t->eof()) (void)t->goTop();
        d.fiscalCode = trimBlanks(t->get(pos).str());
      }
    }
    h_CloseAlias(rt, nullptr, &save);
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  // Nil means no pairs; another value that is not an array ends the run at once.
  if (!a[1].isNil() && !a[1].isArray()) fatalExit(1, "tip parametru eronat in h_TrsfFname()");
  if (a[1].isArray()) {
    for (const auto& p : a[1].arrayRef()->items) {
      // Each item must be an array of exactly two texts. The checks run item by item, and a bad
      // one stops the run before the template is filled.
      if (!p.isArray() || p.arrayRef()->items.size() != 2)
        fatalExit(1, "parametru eronat in h_TrsfFname()");
      const auto& kv = p.arrayRef()->items;
      if (!kv[0].isText() || !kv[1].isText()) fatalExit(1, "tip parametru eronat in h_TrsfFname()");
      pairs.emplace_back(kv[0].str(), kv[1].str());
    }
  }
  return Value::chr(h_TrsfFname(a[0].str(), d, pairs));
}

// Builds the name of the printer list file from the station number, so stations sharing the
// directory do not write over each other: station 12 uses PRINTR12.TXT.
std::string printerFile(Runtime& rt) {
  int tmp = slotOf(rt, "tmp");
  // Slots count from 1 and the registry from 0. Without a "tmp" slot the directory is empty.
  std::string dir = tmp > 0 ? coreState(rt).registry[static_cast<std::size_t>(tmp - 1)].dir : "";
  return h_AddPath("PRINTR" + h_StatId() + ".TXT", dir);
}

Value getPrinters(Runtime& rt, Args& a) {
  const auto& list = runPrinters(rt, printerFile(rt));
  // The first argument chooses the shape of the answer: plain names, or an array of four texts per
  // printer. The second limits both shapes to local printers.
  if (!a[0].logical()) return strArray(getPrinterNames(list, a[1].logical()));
  std::vector<Value> items;
  for (const auto& p : list)
    if (!a[1].logical() || p.local())
      items.push_back(Value::array(
          {Value::chr(p.name), Value::chr(p.detail2), Value::chr(p.where), Value::chr(p.detail4)}));
  return Value::array(std::move(items));
}

Value runQsonri(Runtime& rt, Args& a) {
  AgentRequest r;
  r.name = a[0].str();
  r.command = a[1].str();
  r.title = a[2].str();
  r.wait = waitArg(a, 3);
  std::string result;
  bool ok = h_RunQsonri(rt, r, &result, a[5].logical());
  // The result text goes to the fifth argument even when the run failed, so the caller has to look
  // at the logical answer first.
  a.setRef(4, Value::chr(result));
  return Value::logical(ok);
}

Value stFileEx(Runtime& rt, Args& a) {
  std::string err;
  bool ok = h_StFileEx(rt, a[0].str(), &err, a[2].logical());
  // Written in both outcomes, unlike the error of osPath, so an old message does not survive a
  // success.
  a.setRef(1, Value::chr(err));
  return Value::logical(ok);
}

// Spreads the route over arguments three to six in the order kind, name, rest, named. mergeSini
// reads the same positions, so the variables filled here can be passed to it unchanged.
Value splitSini(Runtime&, Args& a) {
  SeqRoute r = x_SplitSIni(a[0].str(), a[1].str());
  a.setRef(2, Value::chr(r.kind));
  a.setRef(3, Value::chr(r.name));
  a.setRef(4, Value::chr(r.rest));
  a.setRef(5, Value::logical(r.named));
  return Value::logical(true);
}

Value mergeSini(Runtime&, Args& a) {
  // The braces fill SeqRoute by member order, so reordering its members would silently mix up the
  // texts.
  SeqRoute r{a[2].str(), a[3].str(), a[4].str(), a[5].logical()};
  std::string out = x_MergeSIni(a[0].str(), r);
  // The merged sequence is both stored in the second argument and returned.
  a.setRef(1, Value::chr(out));
  return Value::chr(out);
}

}  // namespace

// Two forms of registration are used. A lambda with plain C++ parameters leaves the argument
// conversion to the registry; one taking Args reads them itself and is followed by the smallest
// and largest argument count. The unary plus turns a lambda into a function pointer, which works
// just for lambdas without captures. Entries ending in scriptsOnly cannot be called from formulas.
void registerCoreFunctions(Registry& reg) {
  // Paths.
  reg.add(
      "H_OSPATH", +[](Runtime& rt, Args& a) { return osPath(rt, a, true); }, 1, 3);
  reg.add(
      "H_MAPPATH", +[](Runtime& rt, Args& a) { return osPath(rt, a, false); }, 1, 3);
  // An empty target means "L" here; the Windows registration uses "W" instead.
  reg.add(
      "H_TRPATH", +[](std::string p, std::string t) { return h_TrPath(p, t.empty() ? "L" : t); });
  reg.add(
      "H_STPATH", +[](std::string p) { return h_StPath(p); });
  reg.add(
      "H_ABSPATH", +[](std::string p) { return h_AbsPath(p); });
  reg.add(
      "H_TRUEPATH", +[](std::string p) { return h_TruePath(p); });
  reg.add(
      "H_ADDPATH", +[](std::string f, std::string d, bool s) { return h_AddPath(f, d, s); });
  reg.add(
      "H_ADDSL", +[](std::string p) { return h_AddSl(p); });
  reg.add(
      "H_CUTSL", +[](std::string p) { return h_CutSl(p); });
  reg.add(
      "H_PATH", +[](std::string p) { return h_Path(p); });
  reg.add(
      "H_FILENAME", +[](std::string p) { return h_FileName(p); });
  // The same function as H_FILENAME under a second name, so a change to h_FileName affects both.
  reg.add(
      "H_FILE", +[](std::string p) { return h_FileName(p); });
  reg.add(
      "H_FILEFNAME", +[](std::string p) { return h_FileFName(p); });
  reg.add(
      "H_FILEEXT", +[](std::string p) { return h_FileExt(p); });
  reg.add("H_PATHVALID", &pathValid, 1, 3);
  reg.add(
      "H_VALFNAME", +[](std::string n) { return h_ValFName(n); });
  reg.add(
      "H_VALENVNAME", +[](std::string n) { return h_ValEnvName(n); });
  // From here to H_DISKCHANGE the answers are constants for a system without drive letters. The
  // Windows registration replaces them except H_DISKCHANGE, which stays -1.
  reg.add(
      "H_ALLF", +[] { return std::string("*"); });
  reg.add(
      "H_DRIVE", +[](std::string) { return std::string(); });
  reg.add(
      "H_CURDRIVE", +[] { return std::string(); });
  reg.add(
      "H_RESOURCE", +[](std::string) { return false; });
  reg.add(
      "H_DISKCHANGE", +[](std::string) { return -1; });
  // Files and directories.
  reg.add(
      "H_FDEXIST", +[](Runtime& rt, std::string p) { return h_FdExist(runEnv(rt), p); });
  reg.add(
      "H_FILEEX", +[](Runtime& rt, std::string p) {
        // The guard needs a name: a temporary would be destroyed at the end of this statement,
        // before h_FileEx runs.
        FileCaseOff off(rt);
        return h_FileEx(runEnv(rt), p);
      });
  reg.add(
      "H_ISDIR", +[](Runtime& rt, std::string p) {
        FileCaseOff off(rt);
        return h_IsDir(runEnv(rt), p);
      });
  reg.add(
      "H_DIRECTORY", +[](Runtime& rt, std::string m, std::string at) {
        return entries(h_Directory(runEnv(rt), m, at));
      });
  reg.add(
      "H_SETFILECASE",
      +[](Runtime& rt, Args& a) {
        // A missing mode is passed as nullopt and not as 0, because 0 is a mode of its own. The
        // number returned is the mode from before the call.
        return Value::num(h_SetFileCase(
            rt, a[0].isNum() ? std::optional<int>(static_cast<int>(a[0].num())) : std::nullopt));
      },
      0, 1);
  reg.add(
         "H_MD", +[](Runtime& rt, std::string p) { return h_Md(runEnv(rt), p); })
      .scriptsOnly();
  reg.add(
         "H_HFDATTRIB", +[](Runtime& rt, std::string p) { return h_HfdAttrib(runEnv(rt), p); })
      .scriptsOnly();
  reg.add(
         "H_COPYFILE",
         +[](Runtime& rt, std::string f, std::string t) { return h_CopyFile(runEnv(rt), f, t); })
      .scriptsOnly();
  reg.add(
         "H_DIRCHANGE", +[](Runtime& rt, std::string d) { return h_DirChange(runEnv(rt), d); })
      .scriptsOnly();
  reg.add(
         "H_DIRREMOVE", +[](Runtime& rt, std::string d) { return h_DirRemove(runEnv(rt), d); })
      .scriptsOnly();
  reg.add(
         "H_PUSHD", +[](Runtime& rt, std::string d) { return h_PushD(runEnv(rt), d); })
      .scriptsOnly();
  reg.add(
         "H_POPD", +[](Runtime& rt) { return h_PopD(runEnv(rt)); })
      .scriptsOnly();
  reg.add(
      "H_DIRREC", +[](Runtime& rt, std::string d) { return entries(h_DirRec(runEnv(rt), d)); });
  reg.add(
      "H_FILEONPATH", +[](Runtime& rt, std::string f) { return h_FileOnPath(runEnv(rt), f); });
  reg.add("H_TRSFFNAME", &trsfFname, 1, 2);
  reg.add(
      "H_DELTODIGIT", +[](std::string t) { return h_DelToDigit(t); });
  reg.add(
         "H_CHMOD", +[](Runtime& rt, std::string p,
                        int m) { return h_Chmod(runEnv(rt), p, static_cast<unsigned>(m)); })
      .scriptsOnly();
  reg.add(
      "H_RATTRIB", +[](Runtime& rt, std::string p) { return h_RAttrib(runEnv(rt), p); });
  reg.add(
      "H_PROGTYPE", +[](Runtime& rt, std::string p) { return h_ProgType(runEnv(rt), p); });
  reg.add("GETPRINTERS", &getPrinters, 0, 2);
  reg.add(
      "GETDEFAULTPRINTER",
      +[](Runtime& rt, Args&) {
        // Uses the same station file and printer list as GETPRINTERS, so the two answers agree on
        // the source.
        return Value::chr(getDefaultPrinter(runPrinters(rt, printerFile(rt))));
      },
      0, 0);
  reg.add(
      "GETSHORTFILENAME", +[](std::string n) { return n; });
  // External programs.
  reg.add(
         "H_DOS",
         +[](Runtime& rt, Args& a) {
           return Value::num(h_Dos(rt, a[0].str(), a[1].logical(), a[2].logical()));
         },
         1, 3)
      .scriptsOnly();
  reg.add("H_RUNQSONRI", &runQsonri, 2, 6).scriptsOnly();
  reg.add("H_STFILEEX", &stFileEx, 1, 3).scriptsOnly();
  // Printer sequences.
  reg.add(
      "X_SHEX2SCAR",
      +[](Runtime&, Args& a) {
        std::string t;
        bool ok = x_SHex2SCar(a[0].str(), &t);
        // Stored even when the conversion fails; the text is then the input unchanged, so the
        // logical result is what tells success.
        a.setRef(1, Value::chr(t));
        return Value::logical(ok);
      },
      1, 2);
  reg.add(
      "X_SCAR2SHEX",
      +[](Runtime&, Args& a) {
        std::string h;
        bool ok = x_SCar2SHex(a[0].str(), &h);
        a.setRef(1, Value::chr(h));
        return Value::logical(ok);
      },
      1, 2);
  reg.add(
      "HEX2CAR", +[](std::string p) { return hex2Car(p); });
  // Converts the first character alone, and the test for an empty text must come before c[0] is
  // read.
  reg.add(
      "CAR2HEX", +[](std::string c) { return c.empty() ? std::string() : car2Hex(c[0]); });
  reg.add(
      "GET_HEX",
      +[](Runtime&, Args& a) {
        int pos = a[1].isNum() ? static_cast<int>(a[1].num()) : 1;
        std::string tok = getHex(a[0].str(), &pos);
        // The advanced position goes back to the caller, so repeated calls with one variable walk
        // the sequence: on "1B,45" it goes from 1 to 4 and then to 6.
        a.setRef(1, Value::num(pos));
        return Value::chr(tok);
      },
      1, 2);
  reg.add("X_SPLIT_SINI", &splitSini, 2, 6);
  reg.add("X_MERGE_SINI", &mergeSini, 2, 6);
  // Tables by alias, locks and records.
  reg.add("H_USEALIAS", &useAlias, 1, 4);
  reg.add("H_CLOSEALIAS", &closeAlias, 0, 2);
  reg.add(
      "H_NETUSE",
      +[](Runtime& rt, Args& a) {
        // waitArg passes a missing wait as nullopt, so it stays distinct from an explicit 0; the
        // lock functions below do the same.
        return Value::logical(
            h_NetUse(rt, a[0].str(), a[1].str(), waitArg(a, 2), a[3].str(), a[4].str()));
      },
      1, 5);
  reg.add(
      "H_FILLOCK",
      +[](Runtime& rt, Args& a) { return Value::logical(h_FilLock(rt, waitArg(a, 0))); }, 0, 1);
  reg.add(
      "H_RECLOCK",
      +[](Runtime& rt, Args& a) { return Value::logical(h_RecLock(rt, waitArg(a, 0))); }, 0, 1);
  reg.add(
      "H_ADDREC", +[](Runtime& rt, Args& a) { return Value::logical(h_AddRec(rt, waitArg(a, 0))); },
      0, 1);
  reg.add(
         "H_SAFEERASE",
         +[](Runtime& rt, Args& a) {
           return Value::logical(h_SafeErase(rt, a[0].str(), waitArg(a, 1)));
         },
         1, 2)
      .scriptsOnly();
  reg.add(
      "WAIT_FOR_LAN",
      +[](Runtime& rt, Args& a) { return Value::logical(waitForLan(rt, a[0].str())); }, 1, 1);
  reg.add(
      "H_UNLOCK", +[](Runtime& rt, Args&) { return Value::logical(h_Unlock(rt)); }, 0, 0);
  reg.add(
         "H_ZAP", +[](Runtime& rt, Args&) { return Value::logical(h_Zap(rt)); }, 0, 0)
      .scriptsOnly();
  reg.add(
      "H_NEWSELECT", +[](Runtime& rt, Args&) { return Value::num(h_NewSelect(rt)); }, 0, 0);
  // Just the key is required; vfCode supplies an accepting check and order 1 for the rest.
  reg.add("H_VFCODE", &vfCode, 1, 3);
  reg.add(
      "H_GETINDORD", +[](Runtime& rt, Args& a) { return Value::num(h_GetIndOrd(rt, a[0].str())); },
      1, 1);
  reg.add(
      "H_STATID", +[] { return h_StatId(); });
  reg.add(
      "H_OS", +[](std::string c) { return h_Os(c); });
  reg.add(
      "H_STOS", +[](std::string c) { return h_StOs(c); });
  reg.add(
      "H_SETACCESMODE",
      +[](Runtime& rt, Args& a) { return Value::chr(h_SetAccesMode(rt, a[0].str())); }, 0, 1);
  reg.add("H_GETACCESMODE", &getAccesMode, 1, 1);
  reg.add(
      "H_DBEXT", +[] { return h_DbExt(); });
  reg.add(
      "H_GETREC", +[](Runtime& rt, Args&) { return h_GetRec(rt); }, 0, 0);
  reg.add(
      "H_PUTREC", +[](Runtime& rt, Args& a) { return Value::logical(h_PutRec(rt, a[0])); }, 1, 1);
  reg.add(
      "H_CLONEREC", +[](Runtime& rt, Args&) { return Value::logical(h_CloneRec(rt)); }, 0, 0);
  reg.add("H_NEWALIAS", &newAlias, 3, 8).scriptsOnly();
  // Start-up, shutdown, error log.
  reg.add("H_BEGIN", &hBegin, 0, 4).scriptsOnly();
  reg.add(
      "H_QOSKSTARTED",
      +[](Runtime& rt, Args& a) {
        return Value::logical(h_QoskStarted(rt, a[0].isLogical() && a[0].logical()));
      },
      0, 1);
  reg.add(
      "H_SCREENBUF",
      +[](Runtime& rt, Args&) {
        std::string image = coreScreen(rt).startScreen();
        // An empty image becomes nil, so a script can test for a missing start screen without
        // looking at the text.
        return image.empty() ? Value() : Value::chr(std::move(image));
      },
      0, 0);
  reg.add("H_END", &hEnd, 0, 3).scriptsOnly();
  reg.add("LOGERROR", &logErr, 0, 2).scriptsOnly();
  reg.add("H_ERROR", &hError, 1, 1).scriptsOnly();
  // Tables of another database.
  reg.add("H_EXTUSE", &extUseNew, 2, 4);
  reg.add("H_EXTUSE_AFIS", &extUseAfis, 2, 2);
  reg.add(
      "H_EXTUSE_LOCAL", +[](Runtime& rt, Args& a) { return extUseOp(rt, a, 'l'); }, 2, 2);
  reg.add(
      "H_EXTUSE_OPEN", +[](Runtime& rt, Args& a) { return extUseOp(rt, a, 'o'); }, 1, 1);
  reg.add(
      "H_EXTUSE_CLOSE", +[](Runtime& rt, Args& a) { return extUseOp(rt, a, 'c'); }, 1, 1);
  reg.add(
      "H_EXTUSE_ERROR", +[](Runtime& rt, Args& a) { return extUseOp(rt, a, 'e'); }, 1, 1);
  reg.add(
      "H_EXTUSE_AREA", +[](Runtime& rt, Args& a) { return extUseOp(rt, a, 'a'); }, 2, 2);
  // Must stay after the registrations above: a later entry replaces an earlier one of the same
  // name, so an earlier call would leave the Linux forms in force.
  if (sys::kWindowsBuild) registerWindowsPathFunctions(reg);
}

namespace {

// The drives as the system reports them: the current directory's drive and
// its directory; another drive's own current directory (its root when the
// system does not know it).
WindowsDrives runDrives(Runtime& rt) {
  Env& env = runEnv(rt);
  const std::string dir = env.currentDir();
  WindowsDrives drives;
  // A current directory without a drive letter, as on Linux, leaves drives at its defaults, with
  // no directoryOf set here.
  if (dir.size() >= 2 && dir[1] == ':') {
    drives.current = upperAscii(dir[0]);
    // The function is used after this one has returned, so the letter and the remaining path are
    // copied in, while env is a reference and must outlive it. For C:\DATE they are 'C' and \DATE.
    drives.directoryOf = [&env, current = drives.current, rest = dir.substr(2)](char drive) {
      if (upperAscii(drive) == current) return rest;
      const std::string other = env.driveDirectory(drive);
      // The answer counts just when it starts with the drive asked for: D:\WORK\LUNA gives
      // \WORK\LUNA. Otherwise the empty text makes the drive stand at its root, so e:a.txt becomes
      // E:\a.txt.
      return other.size() >= 2 && upperAscii(other[0]) == upperAscii(drive) && other[1] == ':'
                 ? other.substr(2)
                 : std::string();
    };
  }
  return drives;
}

// Keeps the argument positions of pathValid, so formulas call H_PATHVALID the same way in both
// builds.
Value winPathValidFn(Runtime&, Args& a) {
  int depth = 0;
  bool ok = winPathValid(a[0].str(), &depth, a[2].str());
  a.setRef(1, Value::num(depth));
  return Value::logical(ok);
}

}  // namespace

// Expects registerCoreFunctions to have run on the same registry. It does not test the build
// itself, so it can also be applied on Linux, as the tests do.
void registerWindowsPathFunctions(Registry& reg) {
  reg.add(
      "H_ABSPATH", +[](Runtime& rt, std::string p) { return winAbsPath(p, runDrives(rt)); });
  reg.add(
      "H_TRUEPATH", +[](Runtime& rt, std::string p) { return winTruePath(p, runDrives(rt)); });
  reg.add("H_PATHVALID", &winPathValidFn, 1, 3);
  reg.add(
      "H_TRPATH", +[](std::string p, std::string t) { return h_TrPath(p, t.empty() ? "W" : t); });
  // H_SETFILECASE(nMode, lForce): the mode changes only when forced.
  reg.add(
      "H_SETFILECASE",
      +[](Runtime& rt, Args& a) {
        // Without .T. as the second argument the answer is 0 and h_SetFileCase is not reached.
        // From mode 2, the calls (1), (2, .F.), (0, .T.), (1, .T.) return 0, 0, 2, 0.
        if (!a[1].isLogical() || !a[1].logical()) return Value::num(0);
        return Value::num(h_SetFileCase(
            rt, a[0].isNum() ? std::optional<int>(static_cast<int>(a[0].num())) : std::nullopt));
      },
      0, 2);
  reg.add(
         "H_DIRCHANGE",
         +[](Runtime& rt, Args& a) {
           // The type of the answer depends on the argument: the number -1 for a name that is no
           // text, a logical otherwise.
           if (!a[0].isText()) return Value::num(-1);
           return Value::logical(h_DirChange(runEnv(rt), a[0].str()));
         },
         0, 1)
      .scriptsOnly();
  reg.add(
      "H_ALLF", +[] { return std::string("*.*"); });
  reg.add(
      "H_DRIVE", +[](std::string p) { return winDrive(p); });
  // The drives are read anew at each call, so a change of directory during the run is taken into
  // account.
  reg.add(
      "H_CURDRIVE", +[](Runtime& rt) { return winCurDrive(runDrives(rt)); });
  reg.add(
      "H_RESOURCE", +[](std::string p) { return winResource(p); });
  reg.add(
      "H_VALFNAME", +[](std::string n) { return winValFName(n); });
  // The attributes are left to Windows: nothing changes, true.
  reg.add(
         "H_HFDATTRIB", +[](std::string) { return true; })
      .scriptsOnly();
}

}  // namespace qv
