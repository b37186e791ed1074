// One run of an edition driven a key at a time (see program_session.h).
#include "tools/sweep/program_session.h"

#include <chrono>
#include <optional>

#include "core/core_state.h"
#include "platform/term/terminal.h"
#include "platform/term/virtual_backend.h"
#include "programs/operations/operations_program.h"
#include "programs/operations/operations_run.h"
#include "programs/operator/operator_edition.h"
#include "programs/operator/operator_menu.h"
#include "programs/operator/operator_program.h"
#include "programs/startup/program_shell.h"
#include "programs/utility/register_corrections.h"
#include "programs/utility/register_utility.h"
#include "programs/utility/utility_edition.h"
#include "programs/utility/utility_run.h"

namespace qv::sweep {

// The turn both sides take: the run waits for a key (idle) or is over.
struct ProgramSession::Shared {
  // The mutex guards all the fields below; both threads read and write them only while holding it.
  std::mutex m;
  std::condition_variable cv;
  bool idle = false, over = false;
  std::optional<int> key;
  std::string text;
  ui::Toolkit* tk = nullptr;
};

namespace {

// How long a step may take before the run counts as not answering; the
// machine may be busy, so this is generous.
constexpr auto kNoAnswer = std::chrono::seconds(120);
// Polls in a row after which a poll counts as a wait for a key.
constexpr int kPollsAsWait = 2000;

// Not derived from std::exception, so run() catches it with a handler of its own and can tell an
// ending by level from a failure.
struct RunEnded {
  int level;
};

class SweepBackend : public term::VirtualBackend {
 public:
  SweepBackend(std::shared_ptr<ProgramSession::Shared> sh, int rows, int cols)
      : VirtualBackend(rows, cols, /*mouse=*/true), sh_(std::move(sh)) {}
  std::optional<term::Event> read(long timeoutMs) override {
    // With a limit of 2000, the first 1999 zero-timeout polls in a row return no key and the
    // 2000th blocks like a real wait. Any other timeout blocks at once, whatever its length, and
    // resets the count.
    if (timeoutMs == 0 && ++polls_ < kPollsAsWait) return std::nullopt;
    polls_ = 0;
    std::unique_lock lk(sh_->m);
    sh_->idle = true;
    sh_->cv.notify_all();
    // This wait has no time limit: a run whose session is dropped stays here.
    sh_->cv.wait(lk, [&] { return sh_->key.has_value(); });
    sh_->idle = false;
    // Taking the key empties the slot, so the next read blocks until press() fills it again.
    return term::Event{*std::exchange(sh_->key, std::nullopt)};
  }

 private:
  std::shared_ptr<ProgramSession::Shared> sh_;
  int polls_ = 0;
};

}  // namespace

const char* programName(Program p) {
  switch (p) {
    case Program::Operations:
      return "QBRANI";
    case Program::Utility:
      return "QBRANU";
    case Program::Operator:
      return "QBRANO";
  }
  return "?";
}

ProgramSession::ProgramSession(Program p, std::string dataDir, int rows, int cols)
    : program_(p),
      dir_(std::move(dataDir)),
      rows_(rows),
      cols_(cols),
      sh_(std::make_shared<Shared>()) {}

ProgramSession::~ProgramSession() {
  // Joining could hang on a run still waiting for a key, and destroying a joinable std::thread
  // terminates the process.
  if (thread_.joinable()) thread_.detach();
}

void ProgramSession::run() {
  // The thread's own reference keeps the shared state alive after a detached run outlasts its
  // session.
  std::shared_ptr<Shared> sh = sh_;
  std::string text;
  try {
    auto backend = std::make_unique<SweepBackend>(sh, rows_, cols_);
    // The run's state lives on past the run, as in the real programs.
    operations::EditionHooks* ed = nullptr;
    operations::MainArgs args;
    args.dataPath = dir_;
    args.startLineShown = true;
    if (program_ == Program::Operations) ed = new operations::EditionHooks;
    if (program_ == Program::Utility) ed = new utility::UtilityEdition;
    if (program_ == Program::Operator) {
      ed = new operator_edition::OperatorEdition(operator_edition::applicationCode(nullptr));
      args.menu = operator_edition::operatorMenu;
    }
    auto [rt, tk] = operations::openProgram(*ed, std::move(backend));
    if (program_ == Program::Operator)
      operator_edition::registerOperatorProgram(
          rt, static_cast<operator_edition::OperatorEdition&>(*ed));
    else
      operations::registerOperationsProgram(rt, *ed);
    if (program_ == Program::Utility) {
      utility::registerUtilityFunctions(rt, tk);
      utility::registerCorrectionFunctions(rt.registry());
      // This replaces the whole of args, so startLineShown has to be set again after it.
      args = utility::utilityArgs(rt, tk, dir_, "");
      args.startLineShown = true;
    }
    CoreState& cs = coreState(rt);
    cs.console = [](const std::string&) {};
    // The exception unwinds runMain back to the handler below, which records the level.
    cs.endHook = [](int level) { throw RunEnded{level}; };
    {
      std::lock_guard lk(sh->m);
      // Published before runMain, so the pointer is set by the time the run first waits for a key
      // there.
      sh->tk = &tk;
    }
    operations::runMain(rt, tk, *ed, args);
  } catch (const RunEnded& e) {
    text = "ended with level " + std::to_string(e.level);
  } catch (const std::exception& e) {
    text = std::string("threw: ") + e.what();
  } catch (...) {
    text = "threw";
  }
  std::lock_guard lk(sh->m);
  // Reached on every path out of the try; a plain return from runMain leaves the text empty.
  sh->over = true;
  sh->text = text;
  sh->cv.notify_all();
}

bool ProgramSession::waitIdle() {
  std::unique_lock lk(sh_->m);
  // After a timeout over_ stays true, so later presses are refused even if the run wakes up.
  bool answered = sh_->cv.wait_for(lk, kNoAnswer, [&] { return sh_->idle || sh_->over; });
  tk_ = sh_->tk;
  if (!answered) {
    over_ = true;
    endText_ = "no answer";
  } else if (sh_->over) {
    over_ = true;
    endText_ = sh_->text;
  }
  return !over_;
}

bool ProgramSession::start() {
  thread_ = std::thread([this] { run(); });
  return waitIdle();
}

bool ProgramSession::press(int key) {
  if (over_) return false;
  {
    std::lock_guard lk(sh_->m);
    // Cleared here and not left to the run's thread: waitIdle() could otherwise see the old idle
    // before that thread wakes, and return with the screen from before the key.
    sh_->idle = false;
    sh_->key = key;
  }
  sh_->cv.notify_all();
  return waitIdle();
}

term::CellBuffer ProgramSession::cells() const {
  return tk_->term().cells();
}

}  // namespace qv::sweep
