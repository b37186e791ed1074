// The print utility: see listutility.h.
//
// Layer: output.
#include "output/listutility.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/station.h"
#include "core/status_text.h"
#include "core/textutil.h"
#include "output/commands.h"
#include "output/listdriver.h"
#include "output/sysprinters.h"
#include "output/table_rows.h"
#include "platform/formula/runtime.h"
#include "platform/os/env.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/browse/filemenu.h"
#include "ui/form/form.h"
#include "ui/form/record_save.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/toolkit.h"
#include "ui/viewer/textview.h"

namespace qv::output {

namespace {

// Used for window titles: "Facturi emise" becomes "facturi emise". Only the first byte changes,
// and an empty name comes back as it is.
std::string aliasLowerFirst(std::string n) {
  if (!n.empty()) n[0] = lowerAscii(n[0]);
  return n;
}

// Finds the registry entry behind an alias, or null when the alias has no slot, the slot lies past
// the registry or the entry is marked removed. The pointer refers to the registry's own element,
// so use it only while the registry stays unchanged.
const CatalogueEntry* catalogueEntry(Runtime& rt, std::string_view alias) {
  int slot = slotOf(rt, alias);
  auto& reg = coreState(rt).registry;
  // Slots count from 1 and the registry from 0. Slot 0 has to be refused here, since slot - 1
  // would turn into a huge index.
  if (slot <= 0 || static_cast<std::size_t>(slot) > reg.size()) return nullptr;
  const CatalogueEntry& e = reg[static_cast<std::size_t>(slot - 1)];
  return e.removed ? nullptr : &e;
}

// The utility's run: the catalogue it browses and the list under the
// highlight, for the formula functions its commands call.
struct UtilityRun {
  bool running = false;
  // Borrowed from printUtility, which owns the table and clears this pointer when it ends.
  table::Table* lst = nullptr;
  // Answers the number of the record under the highlight; utilityList takes 0 as no record.
  std::function<std::uint32_t()> record;
};

}  // namespace

// ---- The catalogue -------------------------------------------------------

ListEntry listEntryAt(table::Table& t) {
  ListEntry e;
  e.appCode = rowText(t, col::APPL_CODE);
  e.code = rowText(t, col::LISTCODE);
  e.name = rowText(t, col::LISTNAME);
  // Position 0 means that the table has no such field; then, or when the value is not a date, the
  // entry keeps its default date.
  int dp = t.fieldPos(col::LDATE);
  if (dp && t.get(dp).isDate()) e.date = t.get(dp).date();
  e.time = rowText(t, col::LTIME);
  e.width = rowNumber(t, col::PG_WIDTH);
  e.pageLength = rowNumber(t, col::PG_LEN);
  e.pages = rowNumber(t, col::PG_NB);
  e.printer = rowText(t, col::LPRT);
  e.paper = rowText(t, col::LPAP);
  e.seqLength = rowNumber(t, col::LSEQ);
  return e;
}

// Walks the whole table and keeps the rows in the order they are visited. Rows with an empty code
// are left out even when every application is wanted, because no list file could be named from
// them.
std::vector<ListEntry> readListCatalogue(table::Table& t, std::string_view appCode) {
  std::vector<ListEntry> out;
  std::string app = trimBlanks(appCode);
  bool all = app.empty() || app == "u";
  forEachRow(t, [&] {
    ListEntry e = listEntryAt(t);
    if (!e.code.empty() && (all || e.appCode == app)) out.push_back(std::move(e));
  });
  return out;
}

std::optional<ListEntry> findStoredList(table::Table& t, std::string_view code,
                                        std::uint32_t* record) {
  std::string want = trimBlanks(code);
  std::optional<ListEntry> found;
  // An empty code is refused before the search, otherwise it would match a record whose code is
  // blank.
  if (want.empty()) return found;
  forEachRow(t, [&] {
    // The walk can't be stopped from inside, so after the first match the remaining rows return at
    // once. With duplicate codes the first one wins, and *record is written only for it.
    if (found || rowText(t, col::LISTCODE) != want) return;
    found = listEntryAt(t);
    if (record) *record = t.recNo();
  });
  return found;
}

// A missing entry, an entry without a file name and a failed open all give null. printUtility
// tells the first from the others by asking catalogueEntry again.
std::unique_ptr<table::Table> openListCatalogue(Runtime& rt) {
  std::unique_ptr<table::Table> t;
  const CatalogueEntry* e = catalogueEntry(rt, "lst");
  if (!e || e->file.empty() ||
      !table::Table::open(runEnv(rt), e->file + ".DBF", {false, false}, nullptr, &t).ok())
    return nullptr;
  return t;
}

// Callers join a file name straight onto the result, so the directory must carry its own
// separator. Without an entry the result is empty and the bare file name is left.
std::string runListDir(Runtime& rt) {
  const CatalogueEntry* e = catalogueEntry(rt, "lst");
  return e ? e->dir : std::string();
}

std::string runTmpDir(Runtime& rt) {
  const CatalogueEntry* e = catalogueEntry(rt, "tmp");
  return e ? e->dir : std::string();
}

// ---- Operations on one list ----------------------------------------------

bool viewStoredList(Env& env, const ListEntry& e, const std::string& listDir,
                    const ListViewer& view, std::string* error) {
  std::string file = listDir + e.code + ".LST";
  if (!env.exists(file)) {
    if (error) *error = "Lista nu mai EXISTA pe disc !";
    return false;
  }
  // Without a viewer the call only tests that the file is there. With one, a list of width 80 is
  // shown 82 columns wide.
  if (view) view(file, e.name, e.width + 2, e.pageLength);
  return true;
}

// The two dots are refused wherever they stand, so "A..B" fails as well as "../UP"; a single dot
// is accepted. Both kinds of slash count as a path on every platform.
bool listCodeIsPlain(const std::string& code) {
  return !code.empty() && code.find_first_of("/\\") == std::string::npos &&
         code.find("..") == std::string::npos;
}

// Runs in a fixed order: checks, search, lock, logged change, unlock, and the file last. Each
// failure before the last step returns with the list file still in place.
Status deleteStoredList(Env& env, table::Table& t, const std::string& code,
                        const std::string& listDir, const LoggedChange& logged) {
  if (t.fieldPos(col::LISTCODE) == 0) return Status(StatusCode::Invalid, col::LISTCODE);
  // A list's file is its code in the list directory: a code that names a
  // path would erase a file elsewhere.
  if (!listCodeIsPlain(code)) return Status(StatusCode::Invalid, code);
  std::uint32_t rec = 0;
  if (!findStoredList(t, code, &rec)) return Status(StatusCode::NotFound, code);
  // Nothing has been changed yet, so a lock that can't be had needs no clean-up.
  QV_TRY(t.lockRecord(rec));
  Status s;
  // The search has walked past the record, hence the goTo before the delete. The shared status s
  // keeps the exact error for the caller, while the log sees only true or false.
  auto change = [&] {
    s = t.goTo(rec);
    if (s.ok()) s = t.deleteRecord();
    if (s.ok()) s = t.commit(false);
    return s.ok();
  };
  bool went = logged ? logged(change) : change();
  // Unlocked before any of the returns below, so that a failed change doesn't leave the record
  // locked. Its own status waits in u, because an error of the change matters more.
  Status u = t.unlockRecord(rec);
  // A false answer with s still ok means that no step of the change failed, so the refusal came
  // from the log. It is reported as Locked, and deleteListAsked shows the record-locked message
  // for it.
  if (!went && s.ok()) return Status(StatusCode::Locked, code);  // the log refused
  QV_TRY(s);
  // The file goes only once the record is deleted and unlocked. The result of the erase is
  // dropped, so a list whose file is already gone can still be removed from the catalogue.
  QV_TRY(u);
  (void)env.removeEntry(listDir + code + ".LST");
  return Status();
}

bool execSpool(Runtime& rt, const std::string& command, const ListEntry& e,
               const std::string& listDir) {
  std::string path = listDir + e.code + ".LST";
  // Scripts count these slots from 1, the code here from 0: the success flag is slot 2 or
  // items[1], the full path is slot 4 or items[3]. listImpl and the flag test below depend on this
  // order.
  Value params = Value::array({Value::chr(command), Value::logical(true), Value::chr(e.code),
                               Value::chr(path), Value::chr(e.name), Value::chr(e.printer),
                               Value::chr(e.paper), Value::date(e.date), Value::chr(e.time)});
  rt.setVar("H_GCMDPARAM", params);
  // Read again from the variable after the run, since the command may have changed it. If the
  // command left something that is no array, is too short or has no logical in slot 2, that counts
  // as success.
  auto flag = [&rt] {
    Value p = rt.getVar("H_GCMDPARAM");
    if (p.isArray() && p.arrayRef()->items.size() >= 2 && p.arrayRef()->items[1].isLogical())
      return p.arrayRef()->items[1].logical();
    return true;
  };
  CommandRun run = runUserCommand(rt, command);
  // Both parts are needed: a command left with Esc has the flag still true but run.ok false, and a
  // command that ended normally may have cleared the flag.
  if (run.ran) return run.ok && flag();
  // No command of this code was run. Only PRINT1 has a built-in replacement; another unknown code,
  // such as PRINT3, is a failure.
  if (command != "PRINT1") return false;
  // The built-in text of PRINT1.
  return listImpl(rt) && flag();
}

bool listImpl(Runtime& rt) {
  // Too few slots, or a fourth slot that is not text, gives false without touching the flag.
  Value p = rt.getVar("H_GCMDPARAM");
  if (!p.isArray() || p.arrayRef()->items.size() < 4 || !p.arrayRef()->items[3].isText())
    return false;
  std::string path = p.arrayRef()->items[3].str();
  Env& env = runEnv(rt);
  // The file is looked for first, so no print command starts for a list that is gone. The station
  // in the answer file's name keeps workstations that share the temporary directory apart.
  bool ok = env.exists(path) &&
            runSpool(env, spoolCommand(path), runTmpDir(rt) + "PRINT" + h_StatId() + ".LST");
  // The array is shared with H_GCMDPARAM, so writing into it is enough for execSpool to see the
  // cleared flag; no setVar is needed. A success leaves the flag as it was.
  if (!ok) p.arrayRef()->items[1] = Value::logical(false);
  return ok;
}

// Whether GCMD_LIST is registered decides the source. When it is, its answer stands even if it is
// empty or no array, and the built-in PRINT1 is not added behind it.
std::vector<SpoolCommand> spoolCommands(Runtime& rt) {
  std::vector<SpoolCommand> out;
  if (rt.registry().find("GCMD_LIST")) {
    std::vector<Value> args{Value::chr("PRINT"), Value::chr("PRINT1"),
                            Value::chr("Lansare imprimare"), Value::chr(kBuiltinSpoolText)};
    Value list = rt.callFunction("GCMD_LIST", args);
    if (list.isArray())
      for (const Value& rec : list.arrayRef()->items) {
        // Only the code and the name are read from a record, so longer records are accepted and
        // shorter ones skipped.
        if (!rec.isArray() || rec.arrayRef()->items.size() < 2) continue;
        const auto& f = rec.arrayRef()->items;
        std::string code = f[0].isText() ? trimBlanks(f[0].str()) : std::string();
        // A record without a code can't be run and is dropped. One without a name stays, and
        // printUtility then shows its code in the pull-down.
        if (!code.empty())
          out.push_back({code, f[1].isText() ? trimBlanks(f[1].str()) : std::string()});
      }
    return out;
  }
  out.push_back({"PRINT1", "Lansare imprimare"});
  return out;
}

// ---- Screens ---------------------------------------------------------------

std::optional<std::pair<int, int>> askPageRange(ui::Toolkit& tk, const ListEntry& e) {
  if (e.pages <= 0) return std::nullopt;
  // Held by shared pointers because the fields, their validators and the code after the window all
  // work on the same two numbers.
  auto first = std::make_shared<Value>(Value::num(1));
  auto last = std::make_shared<Value>(Value::num(e.pages));
  auto gFirst = ui::newGet("PAG1", ui::bindValue(first), 5, 18, "999");
  auto gLast = ui::newGet("PAG2", ui::bindValue(last), 5, 24, "999");
  // Compares the text being edited in this field with the stored value of the other one. In a list
  // of 5 pages with the last page still at 5, a first page of 6 or 0 is refused.
  gFirst->postValidate = [last](ui::Get& g, bool) {
    int f = static_cast<int>(g.bufferValue().num());
    return ui::hValid(f >= 1 && f <= static_cast<int>(last->num()), "Prima pagina > Ultima pagina");
  };
  int pages = e.pages;
  // Tests the list's end before the order of the two pages, so each mistake gets its own message.
  // With 5 pages and a first page of 2, 9 fails the first test, 1 the second, and 3 passes.
  gLast->postValidate = [first, pages](ui::Get& g, bool) {
    int l = static_cast<int>(g.bufferValue().num());
    if (l > pages) return ui::hValid(false, "Ultima pagina > nr.pagini din lista");
    return ui::hValid(l >= static_cast<int>(first->num()), "Prima pagina > Ultima pagina");
  };
  gFirst->cargo.status = gLast->cargo.status = ui::kGetValid;
  // Page length 66 and width 80 give "  66 x  80". Two ints of the greatest length still fit in
  // the 32 bytes.
  char format[32];
  std::snprintf(format, sizeof format, "%4d x %3d", e.pageLength, e.width);
  std::vector<ui::FormItem> items = {ui::sayItem(1, 2, "Cod lista:"),
                                     ui::sayItem(1, 18, e.code),
                                     ui::sayItem(2, 2, "Tip imprimanta:"),
                                     ui::sayItem(2, 18, e.printer),
                                     ui::sayItem(3, 2, "Tip hartie:"),
                                     ui::sayItem(3, 18, e.paper),
                                     ui::sayItem(4, 2, "Format pag:"),
                                     ui::sayItem(4, 18, format),
                                     ui::sayItem(5, 2, "Nr.pagina:"),
                                     gFirst,
                                     ui::sayItem(5, 22, "-"),
                                     gLast,
                                     ui::sayItem(6, 2, "Destinatia:"),
                                     ui::sayItem(6, 18, "IMPRIMANTA")};
  // Frame, title and its rule, then the client rows 0 to 6; the values stand
  // one blank after the longest label.
  int rows = 11, cols = 44;
  // The client rows 0 to 6 are seven; two frame lines, the title and its rule make eleven. The
  // corners passed below are inclusive, hence the - 1.
  int top = tk.wTop(rows), left = tk.wLeft(cols);
  auto w = ui::newGetWindow(tk, "", top, left, top + rows - 1, left + cols - 1,
                            "Listare " + aliasLowerFirst(e.name), Value::chr("*"), items, 10);
  if (!tk.popupWindow(w).logical()) return std::nullopt;
  // The pair is tested once more as a whole, so the caller gets 1 <= first <= last <= pages by
  // whatever way the fields were left.
  int f = static_cast<int>(first->num()), l = static_cast<int>(last->num());
  if (f < 1 || l < f || l > e.pages) return std::nullopt;
  return std::make_pair(f, l);
}

// False stands both for a window the user left and for a failed print; only the failure brings a
// message.
bool directPrint(ui::Toolkit& tk, Runtime& rt, const ListEntry& e) {
  auto range = askPageRange(tk, e);
  if (!range) return false;
  // Declared before the printer, so that the context it is built from outlives it.
  OutputHost host = hostFromRuntime(rt);
  Printer printer(host.context);
  std::string error;
  bool ok = printStoredList(printer, e, host.context.listDir + e.code + ".LST", range->first,
                            range->second, &error);
  if (!ok && !error.empty()) tk.mesErr(error, 0);
  return ok;
}

std::optional<ListEntry> utilityList(Runtime& rt) {
  UtilityRun& u = rt.ext<UtilityRun>();
  if (!u.running || !u.lst || !u.record) return std::nullopt;
  // The highlight is asked anew on each call and the table is moved to that record, so the entry
  // holds the values as they are now. A record deleted in the meantime counts as no list.
  std::uint32_t rec = u.record();
  if (rec == 0 || !u.lst->goTo(rec).ok() || u.lst->deleted()) return std::nullopt;
  return listEntryAt(*u.lst);
}

namespace {

// The delete of a list under the operations-log protocol of the run.
LoggedChange runLogged(Runtime& rt, table::Table& lst, const std::string& code) {
  // The runtime and the table are captured by reference, so the returned function must be used
  // while both live; deleteListAsked passes it on at once. The code is copied.
  return [&rt, &lst, code](const std::function<bool()>& change) {
    OpContext ctx;
    ctx.oper = 'D';
    ctx.table = &lst;
    ctx.alias = "lst";
    ctx.title = "Liste";
    ctx.key = [code] { return code; };
    return loggedChange(runLog(rt), ctx, change);
  };
}

// The browse columns: "Ap" limited to the running application unless its
// code is "u" (F1 the applications' pick list), then the list's code, name,
// date and time, printer, paper and pages.
std::vector<ui::FColumn> catalogueColumns(Runtime& rt, table::Table& t, const std::string& app) {
  // Looked up once for all the rows; 0 makes the date column blank. The column functions keep a
  // plain pointer to the table, which therefore has to outlive the browse.
  int pDate = t.fieldPos(col::LDATE);
  table::Table* tp = &t;
  ui::FColumn ap =
      ui::fieldColumn(t, "Ap", col::APPL_CODE, [](const Value& v, const std::string& f) {
        return trimBlanks(v.isText() ? v.str() : std::string()) == trimBlanks(f);
      });
  if (!app.empty() && app != "u") {
    ap.filter = app;
    ap.flags += "L";
  } else {
    ap.match = ui::hFcar;
    Runtime* r = &rt;
    ap.f1 = [r](ui::Toolkit&, ui::FColumn&) {
      if (r->registry().find("HLP_PRAPL")) {
        std::vector<Value> none;
        r->callFunction("HLP_PRAPL", none);
      }
    };
  }
  return {
      ap,
      ui::fieldColumn(t, "Id.lista", col::LISTCODE, ui::hFcar),
      ui::fieldColumn(t, "       Nume lista        ", col::LISTNAME, ui::hFcar),
      ui::newFColumn("  Data - Ora  ",
                     [tp, pDate] {
                       // Eight characters of date, a blank and five of time fill the 14 columns,
                       // as in "26.03.09 14:05". A missing date is replaced by eight blanks so
                       // that the time stays in its place.
                       Value d = pDate ? tp->get(pDate) : Value();
                       std::string date =
                           d.isDate() ? dtocFormat(d.date(), "yy.mm.dd") : std::string(8, ' ');
                       return Value::chr(h_PadR(date + " " + rowText(*tp, col::LTIME), 14));
                     }),
      ui::fieldColumn(t, "Imprimanta", col::LPRT, ui::hFcar),
      ui::fieldColumn(t, "Tip hartie", col::LPAP, ui::hFcar),
      ui::newFColumn(
          "Npg", [tp] { return Value::num(rowNumber(*tp, col::PG_NB)); }, "999"),
  };
}

}  // namespace

bool viewList(ui::Toolkit& tk, Runtime& rt, const ListEntry& e) {
  std::string error;
  auto view = [&tk, &rt, &e](const std::string& file, const std::string& title, int width,
                             int length) {
    // The screen shows the text without the printer's control sequences: a
    // copy of the list in the temporary directory, gone after the view.
    Env& env = runEnv(rt);
    // Starts as the list file itself, so that if the copy can't be made the user still sees the
    // list, control sequences included.
    std::string bytes, shown = file;
    // Without a temporary directory the copy is made beside the list.
    std::string dir = runTmpDir(rt).empty() ? runListDir(rt) : runTmpDir(rt);
    std::string copy = dir + "VIEW" + h_StatId() + ".LST";
    if (readWholeFile(env, file, &bytes).ok() &&
        writeWholeFile(env, copy, screenListText(bytes, e.seqLength)).ok())
      shown = copy;
    // Printing from the viewer only for lists without an initialisation
    // text: the viewer prints plain text.
    ui::viewFile(tk, shown, title, width, length, std::string(e.seqLength > 0 ? "V" : "VL"));
    // The test protects the stored list: when the copy failed, shown is still the original file
    // and must not be removed.
    if (shown == copy) (void)env.remove(copy);
  };
  if (viewStoredList(runEnv(rt), e, runListDir(rt), view, &error)) return true;
  tk.mesErr(error, 0);
  return false;
}

bool deleteListAsked(ui::Toolkit& tk, Runtime& rt, table::Table& lst, const ListEntry& e) {
  // The same test stands in deleteStoredList; here it comes before the question, so the user isn't
  // asked to confirm a delete that would be refused.
  if (!listCodeIsPlain(e.code)) {
    tk.mesErr(kListCodeWithPath + e.code, 0);
    return false;
  }
  std::string answer;
  if (!tk.mesQry("Stergeti ? [D/N] : ", "DN", answer) || answer != "D") return false;
  Status s = deleteStoredList(runEnv(rt), lst, e.code, runListDir(rt), runLogged(rt, lst, e.code));
  if (s.ok()) return true;
  if (s.code() == StatusCode::Locked)
    tk.mesErr(ui::text::kRecordLocked, 0);
  else
    tk.mesErr(statusText(s), 0);
  return false;
}

void printUtility(ui::Toolkit& tk, Runtime& rt) {
  UtilityRun& run = rt.ext<UtilityRun>();
  // The state is kept per runtime, so a command that calls the utility again lands here and
  // returns before the table, the help names or the screen are touched.
  if (run.running) return;
  std::unique_ptr<table::Table> lst = openListCatalogue(rt);
  if (!lst) {
    // A run that has no such catalogue ends silently; only a catalogue that is named but can't be
    // opened gives a message.
    const CatalogueEntry* e = catalogueEntry(rt, "lst");
    if (e) tk.mesErr("Fisierul " + e->file + ".DBF nu poate fi deschis !", 0);
    return;
  }
  // H_DOCUTIL and H_DOCOPEL name the utility's help while it runs.
  Value keepUtil = rt.getVar("H_DOCUTIL"), keepOpel = rt.getVar("H_DOCOPEL");
  rt.setVar("H_DOCUTIL", Value::chr("uimprim"));
  rt.setVar("H_DOCOPEL", Value::chr("uimprim"));
  std::string app =
      rt.getVar("H_APPLCODE").isText() ? trimBlanks(rt.getVar("H_APPLCODE").str()) : std::string();
  std::string listDir = runListDir(rt);
  table::Table& t = *lst;

  auto browse = ui::newFileWindow(tk, "", 6, 0, tk.maxRow() - 1, tk.maxCol(), std::nullopt, Value(),
                                  catalogueColumns(rt, t, app), t);
  ui::Window* bw = browse.get();
  run.running = true;
  run.lst = &t;
  run.record = [bw] { return ui::browseInfo(*bw).record; };
  // Also on an error a script raises inside a command.
  struct Guard {
    Runtime& rt;
    UtilityRun& run;
    Value keepUtil, keepOpel;
    // The guard is declared after the table and the browse, so it is destroyed before them: the
    // pointers in run are cleared while what they point to still exists. A later call can then
    // start afresh.
    ~Guard() {
      run.running = false;
      run.lst = nullptr;
      run.record = nullptr;
      rt.setVar("H_DOCUTIL", keepUtil);
      rt.setVar("H_DOCOPEL", keepOpel);
    }
  } guard{rt, run, keepUtil, keepOpel};

  // Every command acts on the list under the highlight; an empty view beeps.
  auto onList = [&](std::function<void(const ListEntry&)> act) {
    // act is copied because the parameter is gone by the time the menu calls the command; the rest
    // are locals of printUtility, which live until the menu loop ends. True keeps that loop going.
    return [&, act](ui::Toolkit&, ui::Window&) {
      std::optional<ListEntry> e = utilityList(rt);
      if (!e) {
        tk.beepErr();
        return Value::logical(true);
      }
      act(*e);
      return Value::logical(true);
    };
  };
  std::vector<ui::PCmd> spool;
  for (const SpoolCommand& c : spoolCommands(rt)) {
    // Copied for the command, which is run long after this turn of the loop.
    std::string code = c.code;
    spool.push_back(
        ui::newPCmd(c.name.empty() ? code : c.name, onList([&, code](const ListEntry& e) {
                      if (!execSpool(rt, code, e, listDir))
                        tk.mesErr("Lansare imprimare nereusita !", 0);
                    })));
  }
  // The user reaches an item by its place in the bar, so a new order changes the keys:
  // "Vizualizare" is two steps right of the start.
  std::vector<ui::BCmd> bar{
      ui::newBCmd("Imprimare directa ",
                  onList([&](const ListEntry& e) { directPrint(tk, rt, e); })),
      ui::newBCmd("Utilitare ", spool),
      ui::newBCmd("Vizualizare ", onList([&](const ListEntry& e) { viewList(tk, rt, e); })),
      ui::newBCmd("Stergere ", onList([&](const ListEntry& e) {
                    // The view is refreshed whatever the answer was, since a refusal has already
                    // been shown and a delete must take the row off the screen.
                    deleteListAsked(tk, rt, t, e);
                    ui::hfRefrAll(tk, *bw);
                  })),
      ui::newBCmd("Esc-revenire ", [](ui::Toolkit&, ui::Window&) { return Value::logical(false); }),
  };
  auto menu = ui::newMenuBar(tk, "", 1, 0, tk.maxCol(), std::string("Utilitar de imprimare"),
                             Value::chr("MENU"), bar);
  // Only a logical false, which "Esc-revenire" returns, ends the loop; other results open the menu
  // again. The bound keeps a menu that returns at once from looping without end.
  for (int guardLoops = 0; guardLoops < 100000; ++guardLoops) {
    Value v = ui::fileMenu(tk, browse, menu);
    if (v.isLogical() && !v.logical()) break;
  }
  (void)lst->close();
}

}  // namespace qv::output
