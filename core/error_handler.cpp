// The run-time error handler (see error_handler.h).
#include "core/error_handler.h"

#include <utility>

#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/errorlog.h"
#include "core/shutdown.h"
#include "core/textutil.h"
#include "platform/value/text.h"

namespace qv {
namespace {

bool isOpen(const Error& e) {
  return e.kind == ErrorKind::Open;
}
bool isOpenOrCreate(const Error& e) {
  return e.kind == ErrorKind::Open || e.kind == ErrorKind::Create;
}

// A damaged index of an open table (the engine names its file): the title
// of the table it belongs to, its alias when it has no catalogue entry;
// "" when no open table has that index.
std::string damagedIndexTitle(CoreState& s, const Error& e) {
  if (e.kind != ErrorKind::Read || e.fileName.empty()) return "";
  std::string file;
  int area = s.areas.areaOfIndexIn(e.fileName + ":", &file);
  if (area == 0) return "";
  if (area <= static_cast<int>(s.registry.size()) &&
      !s.registry[static_cast<std::size_t>(area - 1)].title.empty())
    return s.registry[static_cast<std::size_t>(area - 1)].title;
  return s.areas.alias(area);
}

// Print errors being handled now (a print error raised while one is handled
// is a deeper level).
// Printer errors in progress, nested (an extension of the runtime).
struct PrintNesting {
  int depth = 0;
};

// A print error that may be retried: the printer test with the user; during
// an indirect device output the first level returns the head and abandons,
// deeper levels retry. A printer that is not made ready abandons the output
// with status 10. Retries are bounded, so a dead printer cannot loop.
ErrorAction printError(Runtime& rt, Error& e) {
  int& printNesting = rt.ext<PrintNesting>().depth;
  struct Nest {
    int& n;
    explicit Nest(int& depth) : n(depth) { ++n; }
    ~Nest() { --n; }
  } nest(printNesting);
  const ErrorHandlerHooks& h = errorHandlerHooks(rt);
  Value ind = rt.hasVar("H_XDEVOUTIND") ? rt.getVar("H_XDEVOUTIND") : Value();
  bool indirect = ind.isLogical() && ind.logical();
  if (e.tries < kLockRetries) {
    if (indirect && printNesting > 1) return ErrorAction::retry();
    bool ready = !batchMode(rt) && h.printTest && h.printTest();
    if (ready && !indirect) return ErrorAction::retry();
    if (ready) {
      if (h.printerReturn) h.printerReturn();
      throw FormulaError(e);  // abandoned to the nearest recovery point
    }
  }
  if (h.printerStatus) h.printerStatus(10);
  throw FormulaError(e);
}

// The commands running under a guard, and the line of the error the
// handler logged before unwinding to the innermost one.
struct CommandGuards {
  int depth = 0;
  std::string logged;
};

// Under a guard the logged error ends only the command.
void endCommand(Runtime& rt, const Error& e, const std::string& message) {
  CommandGuards& g = rt.ext<CommandGuards>();
  if (g.depth == 0) return;
  g.logged = message;
  throw FormulaError(e);
}

}  // namespace

CommandGuard::CommandGuard(Runtime& rt) : rt_(rt) {
  ++rt_.ext<CommandGuards>().depth;
}

CommandGuard::~CommandGuard() {
  --rt_.ext<CommandGuards>().depth;
}

std::string loggedCommandError(Runtime& rt) {
  return std::exchange(rt.ext<CommandGuards>().logged, std::string());
}

ErrorHandlerHooks& errorHandlerHooks(Runtime& rt) {
  return rt.ext<ErrorHandlerHooks>();
}

std::string unexpectedErrorText(const Error& e) {
  std::string m;
  if (!e.subsystem.empty()) m += " " + e.subsystem + "/" + std::to_string(e.subcode);
  if (!e.description.empty()) m += "  " + e.description;
  if (!e.operation.empty()) m += ": " + e.operation;
  if (!e.fileName.empty()) m += ": " + upperAscii(e.fileName);
  if (isOpenOrCreate(e)) m += "  (Eroare DOS " + std::to_string(e.osCode) + ")";
  return m;
}

ErrorAction h_Error(Runtime& rt, Error& e) {
  CoreState& s = coreState(rt);
  if (e.kind == ErrorKind::ZeroDiv)
    return e.canSubstitute ? ErrorAction::substitute(Value::num(0)) : ErrorAction::useDefault();
  if (isOpen(e) && s.areas.netErr() && e.canDefault) return ErrorAction::fail();
  if (isOpen(e) && (e.osCode == 5 || e.osCode == 32 || e.osCode == 65) && e.canDefault) {
    s.areas.setNetErr(true);
    return ErrorAction::fail();
  }
  if (e.kind == ErrorKind::AppendLock && e.canDefault) {
    s.areas.setNetErr(true);
    return ErrorAction::fail();
  }
  if (e.kind == ErrorKind::Lock && e.canRetry && e.tries < kLockRetries) {
    coreScreen(rt).keyWait(0.5);
    return ErrorAction::retry();
  }
  if (e.kind == ErrorKind::Lock && e.canDefault) return ErrorAction::fail();
  if (isOpenOrCreate(e) && e.osCode == 2)
    h_End(rt, 1, "Fisierul " + upperAscii(e.fileName) + " NU exista !");
  if (isOpenOrCreate(e) && e.osCode == 3)
    h_End(rt, 1, "Subdirectorul " + upperAscii(e.fileName) + " NU exista !");
  if (isOpen(e) && e.osCode == 4) h_End(rt, 1, "SET VORLAXE=Fnn sau FILES=nn insuficient !");
  if (isOpenOrCreate(e) && e.osCode == 5)
    h_End(rt, 1, "Acces nepermis in retea. (" + e.fileName + ")");
  if (e.kind == ErrorKind::Print && e.canRetry) return printError(rt, e);
  std::string damaged = damagedIndexTitle(s, e);
  if (!damaged.empty()) h_End(rt, 1, "Indecsii fisierului " + damaged + " distrusi !");
  std::string message = unexpectedErrorText(e);
  if (rt.getVar("PRG_EXEC_POBJ").isArray()) {
    std::vector<std::string> lines = {"Eroare rulare comanda generala", "EROARE: " + message};
    std::string pos =
        errorHandlerHooks(rt).scriptPosition ? errorHandlerHooks(rt).scriptPosition() : "";
    int keep = 25 - 9;  // the screen height less 9 lines
    for (std::size_t i = 0; i < pos.size() && keep > 0; i += 73, --keep)
      lines.push_back(h_PadR(pos.substr(i, 73), 73));
    logError(rt, &e, lines);
    endCommand(rt, e, message);
    h_End(rt, 3, &message, &lines, true);
  }
  logError(rt, &e, {message});
  endCommand(rt, e, message);
  h_End(rt, 3, message);
}

void installErrorHandler(Runtime& rt) {
  CoreState& s = coreState(rt);
  if (s.handlerInstalled) return;
  s.previousHandler = rt.setErrorHandler([](Runtime& r, Error& e) { return h_Error(r, e); });
  s.handlerInstalled = true;
}

}  // namespace qv
