// The list driver and the run's printing services: see listdriver.h.
//
// Layer: output.
#include "output/listdriver.h"

#include <chrono>
#include <cstdlib>

#include "core/columns/columns.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/station.h"
#include "core/textutil.h"
#include "output/commands.h"
#include "output/error_hooks.h"
#include "output/memoprint.h"
#include "output/printsetup.h"
#include "output/storedlists.h"
#include "platform/os/env.h"
#include "platform/table/table.h"
#include "platform/term/keys.h"
#include "ui/memo/memoedit.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/toolkit/window.h"
#include "ui/viewer/textview.h"

namespace qv::output {

namespace {

// Ties print jobs to the running application: asks for the output, prints through the engine and
// passes the finished list on. hostFromRuntime collects station, directories, tables and callbacks
// into a host, and runList uses that host for one list. installPrintHooks joins the two for memos
// and viewed files, building a host for each print. The callbacks keep plain pointers to the
// runtime and the toolkit, so both must outlive them.
const CatalogueEntry* entryOf(Runtime& rt, std::string_view alias) {
  int n = slotOf(rt, alias);
  auto& reg = coreState(rt).registry;
  // Slot numbers start at 1, so zero or less means no entry and slot n sits at index n - 1.
  if (n <= 0 || static_cast<std::size_t>(n) > reg.size()) return nullptr;
  const CatalogueEntry& e = reg[static_cast<std::size_t>(n - 1)];
  return e.removed ? nullptr : &e;
}

// Null when there is no file name or the table does not open; callers must test for it.
std::unique_ptr<table::Table> openShared(Env& env, const std::string& file) {
  std::unique_ptr<table::Table> t;
  if (file.empty()) return t;
  if (!table::Table::open(env, file + ".DBF", {false, true}, nullptr, &t).ok()) t.reset();
  return t;
}

// Returns a copy, so the callbacks built from it do not depend on the registry entry.
std::string fileOf(Runtime& rt, std::string_view alias) {
  const CatalogueEntry* e = entryOf(rt, alias);
  return e ? e->file : std::string();
}

}  // namespace

// Three ways in: a print window given by the caller, another dialog of the caller's, or a print
// window built here. `printed` stays false when the choice is refused, the tables are missing or
// the engine does not begin.
ListOutcome runList(ui::Toolkit& tk, OutputHost& host, PrintJob& job, ListBody body,
                    std::optional<int> top, std::optional<int> left, Printer* engine,
                    ui::WindowRef dialog) {
  ListOutcome out;
  // Holds the engine only when the caller gave none; it then lives as long as this call.
  std::unique_ptr<Printer> own;
  if (!engine) {
    own = std::make_unique<Printer>(host.context);
    engine = own.get();
  }
  Printer& printer = *engine;
  ui::Toolkit* t = &tk;
  // The dialog shows the page being printed.
  if (!job.monitor) job.monitor = [t](PrintJob& j) { printMonitor(*t, j); };
  // Takes the job by reference, so it prints the job as it stands at the moment of the call, with
  // what the dialog has changed by then.
  auto print = [&] {
    // A list that cannot begin is neither ended nor counted as printed.
    if (!printer.begin(job)) return;
    // A body replaces the column report. Its result does not matter for what follows: end runs
    // either way and the list counts as printed.
    bool ok = body ? body(printer, job) : printer.report(job, job.summary.value_or(false));
    printer.end(job);
    (void)ok;  // an interrupted list was told to the user and is closed normally
    out.printed = true;
  };
  DialogResult r;
  if (dialog && isPrintWindow(*dialog)) {
    r = readPrintWindow(tk, dialog, print);
  } else if (dialog) {
    // The caller's own dialog: it applies itself to the job when accepted.
    ui::WindowScope scope(tk, dialog);
    r.accepted = tk.runWindow().logical();
    if (r.accepted) {
      // This dialog returns no destination, so it is read from the job's flags. Neither value has
      // a follow-up in afterList, so no viewer opens on this path.
      r.destination.kind =
          job.flags.find('P') != std::string::npos ? Destination::Printer : Destination::Disc;
      print();
    }
    scope.end();
  } else {
    // Asked before the window is built: without printer and paper tables there is nothing to
    // choose from, and the job is left unprinted.
    std::optional<DialogTables> tables = host.tables ? host.tables() : std::nullopt;
    if (!tables) return out;
    ui::WindowRef w =
        newPrintWindow(tk, job, std::move(*tables), host.station, top, left, host.context.listDir);
    r = readPrintWindow(tk, w, print);
  }
  // The list file is handed on only after an accepted dialog and a print that began.
  if (!r.accepted || !out.printed) return out;
  AfterListHooks hooks;
  hooks.view = host.view;
  hooks.runText = host.runText;
  afterList(job, r.destination, host.context.listDir, host.station, hooks);
  return out;
}

// A width of zero or less counts as 80, which makes a line of 82. The company becomes a second
// title only when there is one.
PrintJob viewerListJob(const std::string& station, const std::string& title,
                       const std::string& company, int lineWidth) {
  PrintJob job;
  job.flags = "P";
  job.code = "LISTA_" + station;
  job.name = trimBlanks(title);
  // The title is captured by value because the job keeps the lambda after this function has
  // returned.
  job.titles = {[title] { return std::optional<std::string>(trimBlanks(title)); }};
  if (!company.empty())
    job.titles.push_back([company] { return std::optional<std::string>(company); });
  // The viewer's lines and two columns, with no margins of their own: the
  // dialog spreads the paper's slack around them.
  job.lineWidth = (lineWidth > 0 ? lineWidth : 80) + 2;
  job.leftOdd = job.leftEven = job.rightOdd = job.rightEven = 0;
  job.cpi = 10;
  return job;
}

OutputHost hostFromRuntime(Runtime& rt) {
  OutputHost h;
  h.station = h_StatId();
  PrintContext& c = h.context;
  c.env = &runEnv(rt);
  c.station = h.station;
  // A variable that is not text gives an empty code.
  c.appCode = rt.getVar("H_APPLCODE").isText() ? rt.getVar("H_APPLCODE").str() : std::string();
  if (const CatalogueEntry* e = entryOf(rt, "lst")) c.listDir = e->dir;
  if (const CatalogueEntry* e = entryOf(rt, "prn"))
    c.printerPath = printerRowPath(trimBlanks(e->dir), trimBlanks(e->file));
  std::optional<std::string> testLpt1 = c.env->variable("TEST_LPT1");
  c.testLpt1 = printerTestFromEnv(testLpt1 ? testLpt1->c_str() : nullptr);
  std::string tmpDir;
  if (const CatalogueEntry* e = entryOf(rt, "tmp")) tmpDir = e->dir;
  ui::Toolkit* tk = ui::uiOf(rt);
  // Without a toolkit the callbacks for messages, job start and end, Esc and the viewer stay
  // unset; runList hands `view` on as it is, and afterList tests it.
  if (tk) {
    c.message = [tk](const std::string& m) { tk->mesWar(m, 1); };
    // The saved bottom screen line, shared by the two callbacks that outlive this function:
    // jobStarts fills it, jobEnds puts it back.
    auto line = std::make_shared<std::string>();
    c.jobStarts = [tk, line] {
      *line = tk->term().save(tk->maxRow(), 0, tk->maxRow(), tk->maxCol());
      tk->mesHlp(ui::text::kWait);
    };
    c.jobEnds = [tk, line] {
      // Empty means nothing is saved. Clearing it afterwards keeps a second end from restoring an
      // old line.
      if (!line->empty()) tk->term().restore(tk->maxRow(), 0, tk->maxRow(), tk->maxCol(), *line);
      line->clear();
    };
    // Esc is looked for now and then: a poll on every line would slow a
    // long list down.
    auto last = std::make_shared<std::chrono::steady_clock::time_point>();
    // A call 50 ms after the last poll answers false without reading the keyboard; one 250 ms
    // after it looks again. Esc may thus be noticed up to a fifth of a second late.
    c.escPressed = [tk, last] {
      auto now = std::chrono::steady_clock::now();
      if (now - *last < std::chrono::milliseconds(200)) return false;
      *last = now;
      return tk->inkeyNm(0.001) == key::Esc;
    };
    h.view = [tk](const std::string& file, const std::string& title, int width, int pageLength) {
      ui::viewFile(*tk, file, title, width, pageLength, std::string("V"));
    };
  }
  Runtime* r = &rt;
  c.deviceCommand = [r](const PrintJob& job,
                        const std::string& path) -> std::optional<std::string> {
    // FN_PRN serves both ways: it holds the path before the command runs and is read as the result
    // afterwards. A command that does not run, or a result that is not text, gives nullopt.
    r->setVar("PRINTO", Value::chr(job.code));
    r->setVar("FN_PRN", Value::chr(path));
    if (!runCommand(*r, "FN_PRN")) return std::nullopt;
    Value v = r->getVar("FN_PRN");
    return v.isText() ? std::optional<std::string>(v.str()) : std::nullopt;
  };
  h.runText = [r](const std::string& file) {
    // Set before the command runs, because this variable is how the file name is passed.
    r->setVar("X_1", Value::chr(file));
    runCommand(*r, "RUND");
  };
  // Disc lists are registered in the list catalogue kept in the lists
  // directory; a catalogue that cannot be opened leaves the list file alone.
  if (const CatalogueEntry* e = entryOf(rt, "lst"); e && !e->file.empty()) {
    // Copied out of the entry, since the callback is called later, when the registry may have
    // changed.
    std::string file = e->file + ".DBF", app = c.appCode;
    Env* env = c.env;
    // The catalogue is opened for each registration and closed again, so it is not held open while
    // lists print.
    c.registerList = [file, app, env](PrintJob& job) {
      std::unique_ptr<table::Table> t;
      if (!table::Table::open(*env, file, {false, false}, nullptr, &t).ok()) return;
      registerList(*t, listEntryOf(job, app));
      t->close();
    };
  }
  std::string prts = fileOf(rt, "prts"), paps = fileOf(rt, "paps");
  // For station 07 the name ends in PRINTR07.TXT; without a temporary directory the path is empty.
  std::string printerList = tmpDir.empty() ? std::string() : tmpDir + "PRINTR" + h.station + ".TXT";
  Env* env = &runEnv(rt);
  // Reads the tables each time a dialog needs them, so changed printer or paper types show up in
  // the next one.
  h.tables = [prts, paps, printerList, env]() -> std::optional<DialogTables> {
    auto a = openShared(*env, prts), b = openShared(*env, paps);
    // Both tables are needed. If just one opened, its pointer releases it on return.
    if (!a || !b) return std::nullopt;
    DialogTables t;
    t.printers = readPrinterTypes(*a);
    t.papers = readPaperTypes(*b);
    a->close();
    b->close();
    t.system = systemPrinters(*env, printerList);
    return t;
  };
  return h;
}

// Must run before memos or viewed files can be printed through these hooks. Each hook makes its
// job and passes runList a body that prints text instead of columns.
void installPrintHooks(Runtime& rt) {
  installPrinterErrorHooks(rt);
  Runtime* r = &rt;
  ui::setMemoPrintHook(rt, [r](ui::Toolkit& tk, const std::string& title, const std::string& text) {
    // Built at each print, so that the station, directories and variables are the current ones.
    OutputHost host = hostFromRuntime(*r);
    PrintJob job;
    job.flags = "P";
    job.code = "MEMO" + host.station;
    // The application's identity names the job; when it is not text or is blank, the memo's title
    // does.
    Value ident = r->getVar("H_APPLIDNT");
    job.name = ident.isText() && !trimBlanks(ident.str()).empty() ? trimBlanks(ident.str()) : title;
    job.titles = {[title] { return std::optional<std::string>(trimBlanks(title)); }};
    job.lineWidth = 80;
    runList(tk, host, job, [text](Printer& p, PrintJob& j) { return printMemo(p, j, text); });
  });
  ui::setViewPrintHook(
      rt, [r](ui::Toolkit& tk, const std::string& file, const std::string& title, int lineWidth) {
        OutputHost host = hostFromRuntime(*r);
        PrintJob job =
            viewerListJob(host.station, title, trimBlanks(x_SocData(*r, col::SH_NAME)), lineWidth);
        job.source = file;
        // Holding the toolkit by reference is enough here, because runList uses the body before it
        // returns.
        runList(tk, host, job, [file, &tk](Printer& p, PrintJob& j) {
          std::string error;
          bool ok = printTextFile(p, j, file, &error);
          // The message is shown whatever the result, and the result still goes back to runList.
          if (!error.empty()) tk.mesErr(error, 0);
          return ok;
        });
      });
}

}  // namespace qv::output
