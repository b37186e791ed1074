// The printing and export functions that formulas and scripts call: see
// register_output.h.
//
// Layer: output.
#include "output/register_output.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/columns/columns.h"
#include "core/company.h"
#include "core/core_state.h"
#include "output/frm.h"
#include "output/jobvalue.h"
#include "output/listdialog.h"
#include "output/listdriver.h"
#include "output/listdriver_browse.h"
#include "output/listutility.h"
#include "output/memoprint.h"
#include "output/printer.h"
#include "output/printjob.h"
#include "output/printwindow.h"
#include "output/register_lists.h"
#include "output/userreports.h"
#include "output/xlsxml.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/value/text.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv {

namespace {

// The one spreadsheet export of a run, kept between its phases.
struct XlsState {
  // Both H_EXPXLSXML and H_DBF2XLSXML reach this one object through rt.ext, so what one phase call
  // leaves in it is there for the next.
  std::unique_ptr<output::XlsXmlExport> exporter;
  output::XlsXmlExport& of(Runtime& rt) {
    if (!exporter) exporter = std::make_unique<output::XlsXmlExport>(rt);
    return *exporter;
  }
};

// The print engine of a run, made when a job first opens.
struct PrintState {
  // Filled either by the first call of of() or beforehand by setPrintContext(). In the second case
  // of() finds it set and never builds a context from the runtime.
  std::unique_ptr<output::Printer> printer;
  // hostFromRuntime() is asked only when there is no printer yet; later calls return the same
  // engine with the context it was built with.
  output::Printer& of(Runtime& rt) {
    if (!printer) printer = std::make_unique<output::Printer>(output::hostFromRuntime(rt).context);
    return *printer;
  }
};
// The print functions here share this engine, which is why PROW, PCOL and SETPRC work on the same
// position that H_PDEVOUT prints at.
output::Printer& printerOf(Runtime& rt) {
  return rt.ext<PrintState>().of(rt);
}

// The job argument; raises nothing: a wrong value gives null.
output::JobObject* job(const Args& a, int i) {
  return output::jobOf(a[i]);
}

// Without skip and while callbacks a job walks the current work area.
void bindRecords(Runtime& rt, output::PrintJob& j) {
  // The two callbacks stay on the job after this function returns. They hold a pointer to the
  // runtime, so the runtime must outlive their use.
  Runtime* r = &rt;
  j.nextRecord = [r] {
    if (!r->registry().find("DBSKIP")) return;
    std::vector<Value> none;
    r->callFunction("DBSKIP", none);
  };
  j.atEnd = [r] {
    // With no EOF function the table counts as finished; otherwise a loop waiting for the end
    // might never stop.
    if (!r->registry().find("EOF")) return true;
    std::vector<Value> none;
    Value v = r->callFunction("EOF", none);
    // Only an explicit false means that there are more records. An answer of any other type ends
    // the walk.
    return !v.isLogical() || v.logical();
  };
}

Value newPrint(Runtime& rt, Args& a) {
  return output::newPrintValue(rt, a.begin(), a.count());
}
Value newPColumn(Runtime&, Args& a) {
  return output::newColumnValue(a[0], a[1], a[2], a[3]);
}
Value newGroup(Runtime&, Args& a) {
  return output::newGroupValue(a[0], a[1], a[2], a[3], a[4], a[5]);
}

Value begPrint(Runtime& rt, Args& a) {
  auto* j = job(a, 0);
  if (!j) return Value::logical(false);
  // Sync comes first, then the fields set from here, then begin. The other functions that open a
  // job keep this order, so the sync cannot undo what they set on the job.
  j->sync();
  bindRecords(rt, j->job());
  return Value::logical(printerOf(rt).begin(j->job()));
}
Value report(Runtime& rt, Args& a) {
  auto* j = job(a, 0);
  if (!j) return Value::logical(false);
  bool totals = a[1].isLogical() && a[1].logical();
  return Value::logical(printerOf(rt).report(j->job(), totals));
}
Value prLine(Runtime& rt, Args& a) {
  auto* j = job(a, 0);
  if (!j) return Value::logical(false);
  // The engine leaves an abandoned job by exception. It is turned into false here so that a
  // script's own print loop can test the result and stop.
  try {
    printerOf(rt).printRecord(j->job(), a[1].isLogical() && a[1].logical());
  } catch (const output::PrintAbandoned&) {
    return Value::logical(false);  // Esc or the last page passed
  }
  return Value::logical(true);
}
Value endPrint(Runtime& rt, Args& a) {
  auto* j = job(a, 0);
  if (!j) return Value::logical(false);
  return Value::logical(printerOf(rt).end(j->job()));
}
Value newPg(Runtime& rt, Args& a) {
  auto* j = job(a, 0);
  if (!j) return Value::logical(false);
  int lines = a[1].isNum() ? static_cast<int>(a[1].num()) : 0;
  bool titles = a[2].isLogical() && a[2].logical();
  // Text is used as it is, a logical value of either kind means no flags, and anything else, a
  // missing argument included, means "CDP".
  std::string flags = a[3].isText() ? a[3].str() : a[3].isLogical() ? "" : "CDP";
  try {
    return Value::logical(printerOf(rt).newPage(j->job(), lines, titles, flags));
  } catch (const output::PrintAbandoned&) {
    // Esc or the last page passed: the caller's list ends here.
    return Value::logical(false);
  }
}
Value eject(Runtime& rt, Args& a) {
  if (auto* j = job(a, 0)) printerOf(rt).eject(j->job());
  return Value();
}
Value pDevOut(Runtime& rt, Args& a) {
  std::string pic = a[1].isText() ? a[1].str() : std::string();
  bool raw = a[2].isLogical() && a[2].logical();
  try {
    // Text with a picture is formatted unless raw is set. Text without a picture, or with raw,
    // goes out as it stands and any picture is dropped. A value that is not text goes through the
    // picture path, where raw has no effect.
    if (a[0].isText() && !pic.empty() && !raw)
      printerOf(rt).devOutValue(a[0], pic);
    else if (a[0].isText())
      printerOf(rt).devOut(a[0].str(), {}, raw);
    else
      printerOf(rt).devOutValue(a[0], pic);
  } catch (const output::PrintAbandoned&) {
    return Value::logical(false);
  }
  return Value::logical(true);
}
Value pgOffset(Runtime&, Args& a) {
  auto* j = job(a, 0);
  // Worked out from the job alone through a static method, so asking for it does not create the
  // run's printer. H_PRINISEQ does likewise.
  return Value::num(j ? output::Printer::pageOffset(j->job()) : 0);
}
Value priniSeq(Runtime&, Args& a) {
  auto* j = job(a, 0);
  return Value::chr(j ? output::Printer::initText(j->job()) : std::string());
}
Value printTest(Runtime& rt, Args& a) {
  output::Printer& p = printerOf(rt);
  // Stands in when no job is current, so that the device can be named and tested before anything
  // is printed.
  output::PrintJob blank;
  std::string dev = p.deviceName(p.current() ? *p.current() : blank, ">");
  return Value::logical(p.printTest(dev, a[0].isLogical() && a[0].logical()));
}
Value prnStatus(Runtime& rt, Args& a) {
  output::Printer& p = printerOf(rt);
  // Read before the change, so that a script can keep the returned status and pass it back later
  // to restore it. Without a number the call only asks.
  int old = p.status();
  if (a[0].isNum()) p.setStatus(static_cast<int>(a[0].num()));
  return Value::num(old);
}
Value stEscSecv(Runtime& rt, Args& a) {
  output::Printer& p = printerOf(rt);
  // The count is tested, not the value: a call with no arguments resets the emphasis, while one
  // with an explicit NIL sets an empty emphasis.
  if (a.count() == 0)
    p.resetEmphasis();
  else
    p.setEmphasis(a[0].isText() ? a[0].str() : std::string(), a[1].isLogical() && a[1].logical());
  return Value();
}
Value escSecv(Runtime& rt, Args& a) {
  auto* j = job(a, 0);
  if (j && a[1].isText()) printerOf(rt).sectionMark(j->job(), a[1].str());
  return Value();
}
Value pDevice(Runtime& rt, Args& a) {
  output::Printer& p = printerOf(rt);
  output::PrintJob blank;
  auto* j = job(a, 2);
  // The job given wins, then the one being printed, then an empty job, so that a name can be asked
  // for at any time.
  const output::PrintJob& jb = j ? j->job() : p.current() ? *p.current() : blank;
  std::string mode = a[1].isText() ? a[1].str() : std::string();
  std::string name = p.deviceName(jb, mode);
  // Done after the name was fetched, so "-" affects the calls that follow and not the answer of
  // this one.
  if (a[0].isText() && a[0].str() == "-") p.clearDeviceCache();
  return Value::chr(name);
}
Value printMemoFn(Runtime& rt, Args& a) {
  auto* j = job(a, 0);
  if (!j) return Value::logical(false);
  j->sync();
  output::Printer& p = printerOf(rt);
  // A job that did not begin is not ended either; the return here skips both the memo and the end.
  if (!p.begin(j->job())) return Value::logical(false);
  // Without numbers from the caller the tab is 4 and the width 254, the same defaults as in
  // H_PRINTTEXT.
  int tab = a[2].isNum() ? static_cast<int>(a[2].num()) : 4;
  int width = a[4].isNum() ? static_cast<int>(a[4].num()) : 254;
  bool ok = output::printMemo(p, j->job(), a[1].isText() ? a[1].str() : std::string(), tab,
                              a[3].isLogical() && a[3].logical(), width);
  // Ends the job even when printMemo answered false. The result of the function is that of the
  // memo, not of the end.
  p.end(j->job());
  return Value::logical(ok);
}
// The whole content of a file opened by FOPEN, read from its start through
// the run's own file functions; its position is given back afterwards. A
// read error keeps what was read and answers false.
bool readOpenHandle(Runtime& rt, double handle, std::string* text) {
  // The file functions are looked up by name because the handle belongs to them. If one of the
  // three is missing, the answer is false before the file's position has been touched.
  const Registry::Entry* seek = rt.registry().find("FSEEK");
  const Registry::Entry* read = rt.registry().find("FREAD");
  const Registry::Entry* ferr = rt.registry().find("FERROR");
  if (!seek || !read || !ferr) return false;
  // Args only points at the vector's data, and the by-value parameter keeps that data alive until
  // the call returns. refs has one pointer per argument, null where the argument is not passed by
  // reference.
  auto call = [&rt](const Registry::Entry* e, std::vector<Value> v, Value* const* refs = nullptr) {
    Args a(v.data(), refs, static_cast<int>(v.size()));
    return e->call(rt, a);
  };
  // Has to be asked straight after each call, since FERROR tells about the latest file operation
  // only.
  auto failed = [&] { return call(ferr, {}).num() != 0; };
  Value h = Value::num(handle);
  // Moving by 0 from the current position (origin 1) changes nothing and returns where the file
  // stands. That value is used at the end to go back.
  Value was = call(seek, {h, Value::num(0), Value::num(1)});
  if (failed()) return false;
  call(seek, {h, Value::num(0), Value::num(0)});
  bool ok = !failed();
  // A file of 5000 bytes read from its start comes in as 2048, 2048 and 904 bytes, and a read of 0
  // then ends the loop. When a read fails but still delivers bytes, they are added first and the
  // loop stops on ok.
  while (ok) {
    Value block = Value::chr("");
    // The second argument is passed by reference as well as by value, and the bytes read come back
    // through that reference into block.
    Value* refs[3] = {nullptr, &block, nullptr};
    double n = call(read, {h, block, Value::num(2048)}, refs).num();
    if (failed()) ok = false;
    if (n <= 0) break;
    *text += block.str();
  }
  // Runs after a read error too, so the script that owns the handle finds its position as it left
  // it.
  call(seek, {h, was, Value::num(0)});
  return ok;
}

Value printTextFn(Runtime& rt, Args& a) {
  auto* j = job(a, 0);
  std::string src = a[1].isText() ? a[1].str() : std::string();
  output::Printer& p = printerOf(rt);
  // Its refusals stay on the screen until a key is pressed.
  auto alert = [&rt, &p](const std::string& text) {
    // With a screen the warning goes through the toolkit; otherwise it goes to the message
    // function of the print context, if one is set.
    if (ui::Toolkit* tk = ui::uiOf(rt))
      tk->mesWar(text, 0);
    else if (p.context().message)
      p.context().message(text);
  };
  auto refuse = [&alert](const std::string& text) {
    alert(text);
    return Value::logical(false);
  };
  // The prefix picks the source and is cut off later by its length, 5 for "file:" and 7 for
  // "handle:". The match is exact, so "File:" is refused.
  bool byName = src.rfind("file:", 0) == 0, byHandle = src.rfind("handle:", 0) == 0;
  if (!j || (!byName && !byHandle))
    return refuse("Eroare parametru h_PrintText(): nu s-a transmis un nume de fisier !");
  double handle = 0;
  std::string text;
  if (byHandle) {
    std::string number = trimBlanks(src.substr(7));
    handle = std::atof(number.c_str());
    // atof gives 0 for text that is not a number, so "handle:abc" is refused by the same test as
    // "handle:0".
    if (handle <= 0) return refuse("Eroare numar handle !");
    bool readOk = readOpenHandle(rt, handle, &text);
    if (!readOk) {
      // After a read error the text read so far is still printed, with the error as its last line.
      // The line break is added only if the text does not already end in one, so the message
      // starts on a line of its own.
      if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
      text += "Eroare citire fisier: " + number;
    }
  }
  j->sync();
  // Set after the sync and before begin, so that the job already carries its source when it opens.
  if (byName) j->job().source = src.substr(5);
  if (!p.begin(j->job())) return Value::logical(false);
  int tab = a[2].isNum() ? static_cast<int>(a[2].num()) : 4;
  int width = a[4].isNum() ? static_cast<int>(a[4].num()) : 254;
  bool noPageNumber = a[3].isLogical() && a[3].logical();
  std::string error;
  // A handle's text is already in memory and prints as a memo; a named file is left to
  // printTextFile, the only one of the two that can fill error.
  bool ok = byHandle ? output::printMemo(p, j->job(), text, tab, noPageNumber, width)
                     : output::printTextFile(p, j->job(), src.substr(5), &error, tab, noPageNumber,
                                             width);
  p.end(j->job());
  // Shown only once the job has been ended, so a message waiting for a key does not hold the job
  // open.
  if (!error.empty()) alert(error);
  return Value::logical(ok);
}
Value pRow(Runtime& rt, Args&) {
  return Value::num(printerOf(rt).row());
}
Value pCol(Runtime& rt, Args&) {
  return Value::num(printerOf(rt).col());
}
Value setPrc(Runtime& rt, Args& a) {
  printerOf(rt).devPos(a[0].isNum() ? static_cast<int>(a[0].num()) : 0,
                       a[1].isNum() ? static_cast<int>(a[1].num()) : 0);
  return Value();
}

Value cHeader(Runtime& rt, Args& a);

// The list driver's defaults for what the caller left empty: the header,
// the code and name of the current table, the titles.
void listDefaults(Runtime& rt, output::PrintJob& j) {
  // Each default is filled only where the job has nothing, so values set by the caller win. The
  // order matters: the titles are built from the name, which may itself have just been taken from
  // the registry.
  std::vector<Value> none;
  std::string alias;
  if (rt.registry().find("ALIAS")) {
    Value v = rt.callFunction("ALIAS", none);
    if (v.isText()) alias = v.str();
  }
  if (j.header.empty()) j.header = defaultHeader(rt, j.lineWidth);
  if (j.code.empty()) j.code = output::filterListCode(alias);
  if (j.name.empty() && !alias.empty()) {
    std::string lower = lowerAscii(alias);
    // The registry is searched by the alias in lower case. The slot counts from 1, and 0 or less
    // leaves the name empty.
    int n = slotOf(rt, lower);
    auto& reg = coreState(rt).registry;
    if (n > 0 && static_cast<std::size_t>(n) <= reg.size())
      j.name = reg[static_cast<std::size_t>(n - 1)].title;
  }
  if (j.titles.empty()) {
    std::string n = j.name;
    // The first letter is lowered only if no capital follows it: "Clienti" gives "Lista de
    // clienti", while "NIR intrari" keeps its capitals. A name of one letter is left alone, and so
    // is an empty one, which has no n[0] to change.
    bool restLower = n.size() > 1 && std::none_of(n.begin() + 1, n.end(), [](char c) {
                       return std::isupper(static_cast<unsigned char>(c));
                     });
    if (restLower) n[0] = lowerAscii(n[0]);
    // The titles are functions called later, so each one holds its own copy of the text and does
    // not depend on the local n.
    auto fixed = [](std::string t) { return [t] { return std::optional<std::string>(t); }; };
    j.titles = {fixed(""), fixed("Lista de " + n), {}, fixed("")};
  }
}

// The window a formula gave, or the one of a memory variable.
ui::WindowRef windowArg(Runtime& rt, const Value& v, std::string_view var) {
  ui::WindowRef w = ui::windowOf(v);
  return w ? w : ui::windowOf(rt.getVar(var));
}

// The standard dialog of a job, or nothing when the printer tables cannot
// be opened.
ui::WindowRef printWindowFor(Runtime& rt, ui::Toolkit& tk, const Value& job,
                             const output::OutputHost& host) {
  auto* j = output::jobOf(job);
  // The null answer covers a value that is not a job, a host with no table source and tables that
  // do not open; callers treat the three alike.
  if (!j || !host.tables) return nullptr;
  std::optional<output::DialogTables> tables = host.tables();
  if (!tables) return nullptr;
  (void)rt;
  return output::newPrintWindow(tk, j->job(), std::move(*tables), host.station, {}, {},
                                host.context.listDir, job.objectRef());
}

// X_LIST / X_HFLIST (job, dialog window, body block, browse window): the
// dialog, then the body block (given the job) or the report engine, then
// the destination shown.
Value runListFn(Runtime& rt, Args& a, bool document) {
  auto* j = job(a, 0);
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!j || !tk) return Value::logical(false);
  // The frame comes before the privates so that they belong to it and end with it on every return
  // below. Code called from here, such as the body block, sees them by name.
  Runtime::Frame frame(rt, document ? "X_LIST" : "X_HFLIST");
  rt.declarePrivate("X_OPRINT", a[0]);
  ui::WindowRef browse = ui::windowOf(a[3]);
  rt.declarePrivate("X_WFILE", browse ? a[3] : Value());
  rt.declarePrivate("X_WPRINT");
  // Kept as a local so that it lasts for the whole listing; the selection and the two filter texts
  // below are read from it.
  output::ListTableScope scope(rt, browse.get(), document);
  j->sync();
  bindRecords(rt, j->job());
  // The defaults go before the selection, so that applySelection works on a job whose empty code,
  // name and titles have already been filled.
  listDefaults(rt, j->job());
  output::applySelection(j->job(), scope.selection());
  rt.declarePrivate("X_FILT", Value::chr(scope.savedFilter()));
  rt.declarePrivate("X_PRINTFILT", Value::chr(scope.printFilter()));
  if (document) rt.declarePrivate("H_DOCOPEL", Value::chr("imprim"));
  output::OutputHost host = output::hostFromRuntime(rt);
  ui::WindowRef dialog = ui::windowOf(a[1]);
  // The standard dialog is built only when the caller gave no window, so a caller with its own
  // dialog does not need the printer tables at this point.
  if (!dialog) dialog = printWindowFor(rt, *tk, a[0], host);
  if (!dialog) return Value::logical(false);  // no printer tables: no list
  // Set before the list runs, because X_VALPRINT and the other dialog functions look the window up
  // under this name when called without one.
  rt.setVar("X_WPRINT", ui::windowValue(dialog));
  // The body block (given the job), or the report engine; H_DOCOPEL tells
  // the help and the error handler that a list prints.
  Value blk = a[2], self = a[0];
  Runtime* r = &rt;
  // The block and the job are captured as copies, so the body does not depend on the argument
  // list.
  output::ListBody body = [r, blk, self, document](output::Printer& p, output::PrintJob& pj) {
    if (document) r->setVar("H_DOCOPEL", Value::chr("imprim"));
    // Without a block the report engine prints, and its result counts; a summary that was never
    // set means false. With a block the answer is true whatever the block returns.
    if (!blk.isBlock()) return p.report(pj, pj.summary.value_or(false));
    r->callBlock(blk, {self});
    return true;
  };
  // The run's own engine is passed in, so PRLINE or H_PDEVOUT called from the body block print
  // into this same list.
  bool printed = output::runList(*tk, host, j->job(), body, {}, {}, &printerOf(rt), dialog).printed;
  return Value::logical(printed);
}
Value xList(Runtime& rt, Args& a) {
  return runListFn(rt, a, true);
}
Value xHfList(Runtime& rt, Args& a) {
  return runListFn(rt, a, false);
}

// X_SELLIST / X_HFSELLIST: a job of the columns and groups only, listed
// over the current browse window X_WFILE.
Value selList(Runtime& rt, Args& a, bool document) {
  // Laid out as the 18 arguments of H_NEWPRINT, so the job is made just as a formula would make
  // it. The slots not assigned here stay empty, as if left out of the call.
  Value args[18];
  args[6] = a[0];
  args[7] = a[1];
  args[8] = Value::num(0);
  // Only a number replaces the default of 10, so a missing argument or one of another type gives
  // 10.
  args[11] = a[3].isNum() ? a[3] : Value::num(10);
  args[12] = a[4].isNum() ? a[4] : Value::num(10);
  Value job = output::newPrintValue(rt, args, 18);
  // Arranged as the four arguments of X_LIST. The empty second one brings up the standard dialog.
  // X_WFILE is read here, before runListFn declares a private of the same name that hides the
  // caller's.
  Value callArgs[4] = {job, Value(), a[2], rt.getVar("X_WFILE")};
  Args b(callArgs, nullptr, 4);
  return runListFn(rt, b, document);
}
Value xSelList(Runtime& rt, Args& a) {
  return selList(rt, a, true);
}
Value xHfSelList(Runtime& rt, Args& a) {
  return selList(rt, a, false);
}

// X_PRINTWINDOW: the dialog window of the current job X_OPRINT; nothing
// when the printer tables cannot be opened.
Value printWindowFn(Runtime& rt, Args&) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return Value();
  // Uses the job that runListFn put in X_OPRINT; called outside a list, the function gives nothing
  // unless that variable holds a job.
  ui::WindowRef w = printWindowFor(rt, *tk, rt.getVar("X_OPRINT"), output::hostFromRuntime(rt));
  return w ? ui::windowValue(w) : Value();
}

// X_VALPRINT, X_VALPRTS, X_VALDEST, X_HLPDEST on the dialog window given,
// or X_WPRINT.
Value valPrintFn(Runtime& rt, Args& a) {
  ui::Toolkit* tk = ui::uiOf(rt);
  ui::WindowRef w = windowArg(rt, a[0], "X_WPRINT");
  // This check needs the screen as well as the window, unlike the two after it, which take only
  // the window. Without either the answer is false.
  return Value::logical(tk && w && output::valPrint(*tk, *w));
}
Value valPrtsFn(Runtime& rt, Args& a) {
  ui::WindowRef w = windowArg(rt, a[0], "X_WPRINT");
  return Value::logical(w && output::valPrinterType(*w));
}
Value valDestFn(Runtime& rt, Args& a) {
  ui::WindowRef w = windowArg(rt, a[0], "X_WPRINT");
  return Value::logical(w && output::valDestination(*w));
}
Value hlpDestFn(Runtime& rt, Args& a) {
  ui::Toolkit* tk = ui::uiOf(rt);
  ui::WindowRef w = windowArg(rt, a[0], "X_WPRINT");
  if (tk && w) output::destinationHelp(*tk, *w);
  return Value();
}

// X_PRINTMONIT (job): the dialog shows the page being printed.
Value printMonitFn(Runtime& rt, Args& a) {
  ui::Toolkit* tk = ui::uiOf(rt);
  // Only a missing argument falls back to X_OPRINT. A value that was given but is not a job does
  // nothing.
  auto* j = output::jobOf(a[0].isNil() ? rt.getVar("X_OPRINT") : a[0]);
  if (tk && j) output::printMonitor(*tk, j->job());
  return Value();
}

// X_PRINTTITLE (browse window): the selection of the browse (X_WFILE by
// default) described in the code, name and titles of X_OPRINT; returns the
// description.
Value printTitleFn(Runtime& rt, Args& a) {
  ui::WindowRef w = windowArg(rt, a[0], "X_WFILE");
  if (!w) return Value::chr("");
  std::string d = output::selectionDescription(*w);
  // The job is optional here: without one in X_OPRINT the description is still returned.
  if (auto* j = output::jobOf(rt.getVar("X_OPRINT"))) output::applySelection(j->job(), d);
  return Value::chr(d);
}

Value xRepoFn(Runtime& rt, Args& a) {
  if (ui::Toolkit* tk = ui::uiOf(rt))
    output::xRepo(*tk, rt, a[0].isText() ? a[0].str() : std::string(),
                  a[1].isText() ? a[1].str() : std::string(),
                  a[2].isText() ? a[2].str() : std::string());
  return Value::logical(true);
}

// X_MAXWIDTH: the widest line the usable printers and papers give.
Value xMaxWidth(Runtime& rt, Args&) {
  auto tables = output::hostFromRuntime(rt).tables();
  // 0 means that the tables could not be opened, so a caller must not take it for a real width.
  return Value::num(tables ? output::maxWidth(tables->printers, tables->papers) : 0);
}

Value hPrint(Runtime& rt, Args&) {
  if (ui::Toolkit* tk = ui::uiOf(rt)) output::printUtility(*tk, rt);
  return Value();
}

// X_LHEADERI: whether the default header carries locality and fiscal code.
struct HeaderInfo {
  // Kept once per run and off at the start, so the header is the company name alone until
  // X_LHEADERI(.T.) is called.
  bool on = false;
};
Value lHeaderI(Runtime& rt, Args& a) {
  // The former setting is returned, so a script can switch the information on for one list and
  // then put back what was there. Anything but a logical value only asks.
  bool old = rt.ext<HeaderInfo>().on;
  if (a[0].isLogical()) rt.ext<HeaderInfo>().on = a[0].logical();
  return Value::logical(old);
}

// X_CHEADER: the company name, and with the header info its locality and
// fiscal code, on one line or two.
Value cHeader(Runtime& rt, Args& a) {
  std::string name = x_SocData(rt, col::SH_NAME);
  // Only the trailing blanks are cut; the locality and the fiscal code are trimmed at both ends.
  name = rtrimBlanks(name);
  if (!rt.ext<HeaderInfo>().on) return Value::chr(name);
  std::string loc = trimBlanks(x_SocData(rt, col::LOCALITATE)),
              cif = trimBlanks(x_SocData(rt, col::COD_FISCAL));
  // Joins what there is: "Iasi" and "123" give "Iasi, CIF: 123", the locality alone gives "Iasi",
  // the code alone "CIF: 123". With neither, the text is empty and the name goes out by itself.
  std::string info = loc.empty()   ? (cif.empty() ? "" : "CIF: " + cif)
                     : cif.empty() ? loc
                                   : loc + ", CIF: " + cif;
  if (info.empty()) return Value::chr(name);
  int width = a[0].isNum() ? static_cast<int>(a[0].num()) : 80;
  // With a name of 20 characters and an information text of 24, one line needs a width of 20 + 24
  // + 31 = 75. At 80 the result is a single text; at 74 it is an array of two lines.
  if (width < static_cast<int>(name.size() + info.size()) + 31)
    return Value::array({Value::chr(name), Value::chr(info)});
  return Value::chr(name + ", " + info);
}

}  // namespace

// Calls X_CHEADER's own code with the width as its argument and evens out the two kinds of answer:
// a single text becomes one line, an array one line per item. Lists that fill in a default and
// formulas that ask for the header therefore get the same text.
std::vector<std::string> defaultHeader(Runtime& rt, int width) {
  Value w[1] = {Value::num(width)};
  // Args points at w and does not own it, so w must stay alive until cHeader has returned.
  Args wa(w, nullptr, 1);
  Value h = cHeader(rt, wa);
  std::vector<std::string> lines;
  if (h.isArray())
    for (const Value& x : h.arrayRef()->items) lines.push_back(x.str());
  else
    lines.push_back(h.str());
  return lines;
}

namespace {

std::string xtr(const Value& v) {
  return output::xtr(v);
}
std::string nulPrn() {
  return "NUL";
}
std::string cvSecv(std::string text) {
  return output::decodeSequence(text);
}

Value strLine(Runtime&, Args& a) {
  std::string text = a[0].isText() ? a[0].str() : std::string();
  int width = a[1].isNum() ? static_cast<int>(a[1].num()) : 1;
  // The separators default to blank, dot, comma and semicolon when the third argument is not a
  // character value.
  std::string seps = a[2].isChar() ? a[2].str() : std::string(" .,;");
  // The local copy is passed in and afterwards written back to the first argument. A formula that
  // passes its variable by reference can thus call again with the same variable.
  std::string line = output::strLine(text, width, seps);
  a.setRef(0, Value::chr(text));
  return Value::chr(line);
}

Value expXlsXml(Runtime& rt, Args& a) {
  std::string err;
  // The fifth argument is the one that receives the error, so it is not passed as input. The count
  // goes along because an empty value alone does not show whether an argument was left out.
  bool ok = rt.ext<XlsState>().of(rt).phase(a[0], a[1], a[2], a[3], &err, a[5], a.count());
  // Written after success and failure alike, so that the text of an earlier call does not stay in
  // the caller's variable.
  a.setRef(4, Value::chr(err));
  return Value::logical(ok);
}

Value dbf2XlsXml(Runtime& rt, Args& a) {
  std::string err;
  // Works on the same exporter as H_EXPXLSXML. Here the error goes back in the fourth argument,
  // and the fifth is the optional one.
  bool ok = rt.ext<XlsState>().of(rt).exportTable(a[0], a[1], a[2], &err, a[4], a.count());
  a.setRef(3, Value::chr(err));
  return Value::logical(ok);
}

}  // namespace

// Gives code outside this unit the engine that the formula functions use, made on the spot if
// there is none yet.
output::Printer& runPrinter(Runtime& rt) {
  return printerOf(rt);
}

void setPrintContext(Runtime& rt, output::PrintContext ctx) {
  // The former printer is destroyed, so a reference taken earlier from runPrinter() is no longer
  // valid. Call this before a job is opened.
  rt.ext<PrintState>().printer = std::make_unique<output::Printer>(std::move(ctx));
}

void registerOutputFunctions(Registry& reg) {
  // These three have plain C++ signatures instead of the runtime and argument list, and so are
  // added without argument counts.
  reg.add("XTR", &xtr);
  reg.add("H_NULPRN", &nulPrn);
  reg.add("X_CVSECV", &cvSecv);
  reg.add("H_STRLINE", &strLine, 1, 3);
  reg.add("H_EXPXLSXML", &expXlsXml, 0, 6).scriptsOnly();
  reg.add("H_DBF2XLSXML", &dbf2XlsXml, 0, 5).scriptsOnly();
  // selList builds its argument array with this same maximum of 18; a change to one must be made
  // in the other.
  reg.add("H_NEWPRINT", &newPrint, 0, 18);
  reg.add("H_NEWPCOLUMN", &newPColumn, 0, 4);
  reg.add("H_NEWGROUP", &newGroup, 0, 6);
  reg.add("H_BEGPRINT", &begPrint, 1, 1);
  reg.add("H_REPORT", &report, 1, 2);
  reg.add("PRLINE", &prLine, 1, 2);
  reg.add("H_ENDPRINT", &endPrint, 1, 1);
  reg.add("H_NEWPG", &newPg, 1, 4);
  reg.add("H_EJECT", &eject, 1, 1);
  reg.add("H_PDEVOUT", &pDevOut, 1, 3);
  reg.add("H_PGOFFSET", &pgOffset, 1, 1);
  reg.add("H_PRINISEQ", &priniSeq, 1, 1);
  reg.add("H_PRINTTEST", &printTest, 0, 1);
  reg.add("H_PRNSTATUS", &prnStatus, 0, 1);
  reg.add("H_STESCSECV", &stEscSecv, 0, 2);
  reg.add("H_ESCSECV", &escSecv, 2, 2);
  reg.add("H_PDEVICE", &pDevice, 0, 3);
  reg.add("H_PRINTMEMO", &printMemoFn, 2, 5);
  reg.add("H_PRINTTEXT", &printTextFn, 2, 5);
  reg.add("X_LIST", &xList, 1, 4);
  reg.add("X_HFLIST", &xHfList, 1, 4);
  reg.add("X_SELLIST", &xSelList, 0, 5);
  reg.add("X_HFSELLIST", &xHfSelList, 0, 5);
  reg.add("X_PRINTWINDOW", &printWindowFn, 0, 0);
  reg.add("X_VALPRINT", &valPrintFn, 0, 1);
  reg.add("X_VALPRTS", &valPrtsFn, 0, 1);
  reg.add("X_VALDEST", &valDestFn, 0, 1);
  reg.add("X_HLPDEST", &hlpDestFn, 0, 1);
  reg.add("X_PRINTMONIT", &printMonitFn, 0, 1);
  reg.add("X_PRINTTITLE", &printTitleFn, 0, 1);
  reg.add("X_REPO", &xRepoFn, 0, 3);
  reg.add("H_PRINT", &hPrint, 0, 0);
  reg.add("X_MAXWIDTH", &xMaxWidth, 0, 0);
  reg.add("X_LHEADERI", &lHeaderI, 0, 1);
  reg.add("X_CHEADER", &cHeader, 0, 1);
  reg.add("PROW", &pRow, 0, 0);
  reg.add("PCOL", &pCol, 0, 0);
  reg.add("SETPRC", &setPrc, 2, 2);
  // Adds the stored-list functions too, so one call of registerOutputFunctions() brings in the
  // whole set.
  registerListFunctions(reg);
}

}  // namespace qv
