// The script interpreter: a recursive reader over the statements of a text.
// Every structure is a call that reads statements until a closing keyword,
// with a skip flag that passes statements over without evaluating them.
#include "scripts/interpreter/interpreter.h"

#include <memory>
#include <utility>

#include "core/core_state.h"
#include "core/exit_hook.h"
#include "core/interaction.h"
#include "core/paths.h"
#include "platform/os/env.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/interpreter/script_messages.h"
#include "scripts/interpreter/script_reader.h"
#include "scripts/store/command_store.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

namespace {

// Runs a script text: prgExec builds a Run, whose block method reads statements one by one and
// calls itself through the loop, branch and nested-text methods. The keyword block returns tells
// its caller which structure was closed, and a mismatch ends the program through structureError.
// Text passed over is still read, so that nested structures stay paired. #EXIT and #LOOP work by
// flags that turn execution into passing over until the loop's end. Esc and abandon leave by
// AbandonSignal, which prgExec turns into false and an end code.
class Run;

// At most a request to the innermost loop: exit leaves it, loop goes to its next pass. While
// either is set, block evaluates nothing.
struct LoopFlags {
  bool exit = false;
  bool loop = false;
};

struct InterpreterState {
  LoopFlags flags;         // shared by every loop of every run
  std::vector<Run*> runs;  // the runs in progress, innermost last
  InterpreterHooks hooks;
};

InterpreterState& interp(Runtime& rt) {
  return rt.ext<InterpreterState>();
}

[[noreturn]] void structureError(const std::string& text) {
  fatalExit(2, text);
}

// Whether Esc was pressed, without losing other keys: keys typed ahead or
// stuffed by the script stay in the keyboard buffer for whoever reads next.
bool escWaiting(term::Terminal& t) {
  // Only the first key in the buffer is looked at. An Esc behind another key is not noticed until
  // that key has been read.
  if (t.keysWaiting()) {
    if (t.peek() != key::Esc) return false;
    (void)t.read(0);
    return true;
  }
  auto e = t.read(0);
  if (!e) return false;
  if (e->code == key::Esc) return true;
  // The key came from the terminal, not the buffer, so it is put back for the script's next read.
  t.stuff(e->code);
  return false;
}

// One PRG_EXEC: the run state, the reader of the text being read and the
// frames of the "#DO" / "#SDO" texts in progress.
class Run {
 public:
  // The array is built last, once the line count is known. It is then updated in place, so whoever
  // holds it sees the run move on.
  Run(Runtime& rt, const std::string& text, const ScriptOrigin& origin)
      : rt_(rt), flags_(interp(rt).flags), store_(commandState(rt)) {
    state_.text = text;
    state_.code = origin.code;
    state_.section = origin.section;
    state_.sectionLine = origin.sectionLine;
    reader_ = std::make_unique<StatementReader>(text);
    state_.lineCount = reader_->lineCount();
    pobj_ = state_.toValue().arrayRef();
  }

  const ArrayRef& pobj() const { return pobj_; }
  // A copy, so the caller's picture does not change as the run goes on.
  RunState snapshot() const { return state_; }
  void dropFrames() { frames_.clear(); }

  // The top-level text: it must end with "#EOMODEL" or "#RETURN".
  void top() {
    // A text that simply ends is accepted too, because block reports the end of the outermost text
    // as EoModel. What fails here is a stray closing keyword such as #ENDIF.
    Keyword k = block(false);
    if (k == Keyword::EoModel || k == Keyword::Return) return;
    structureError("model, " + std::string(keywordText(k)) + " fara pereche, linia " +
                   std::to_string(state_.sectionLine + cur_.line) + ": " + cur_.text);
  }

 private:
  // Everything needed to go on with the calling text, including its reader, which keeps its own
  // position.
  struct Frame {
    std::string text;
    int line, lineCount;
    std::size_t position;
    std::string statement;
    int statementLine;
    std::optional<std::string> file;
    std::unique_ptr<StatementReader> reader;
  };

  bool flagged() const { return flags_.exit || flags_.loop; }

  // Brings the state, the shared array and the runtime's line number up to the statement just
  // read, before it is executed, so an error in it is reported at the right place.
  void sync() {
    state_.line = static_cast<int>(reader_->position());
    state_.position = reader_->offset();
    state_.statement = cur_.text;
    state_.statementLine = cur_.line;
    auto& it = pobj_->items;
    // The array can also be reached through PRG_EXEC_POBJ, so its size is tested before items are
    // written. The indexes are those of RunState::toValue.
    if (it.size() >= 7) {
      it[1] = Value::num(state_.line);
      it[3] = Value::num(static_cast<double>(state_.position));
      it[5] = Value::chr(state_.statement);
      it[6] = Value::num(state_.statementLine);
    }
    rt_.setLine(state_.sectionLine + cur_.line);
  }

  void pollEsc() {
    // With interruption switched off the keyboard is not touched at all.
    if (!store_.interrupt) return;
    auto& h = interp(rt_).hooks;
    bool esc = false;
    // The hook takes the place of the terminal, not an addition to it.
    if (h.escPressed) {
      esc = h.escPressed();
    } else if (auto* tk = ui::uiOf(rt_)) {
      esc = escWaiting(tk->term());
    }
    if (!esc) return;
    if (h.message)
      h.message(std::string(kInterrupted));
    else
      showCoreMessage(rt_, kInterrupted);
    // The signal skips popFrame, so the frames are dropped here.
    frames_.clear();
    throw AbandonSignal(std::string(kEndInterrupted));
  }

  bool condition(const Statement& st) {
    std::string c = firstField(st.argument);
    Value v;
    if (c.empty()) {
      // When raise returns, its value stands in for the condition and is read as a logical below.
      v = rt_.raise(ErrorKind::Syntax, 0, "Conditie lipsa", std::string(keywordText(st.keyword)));
    } else {
      v = rt_.eval(c, Reach::Script);
      if (!v.isLogical())
        v = rt_.raise(ErrorKind::Argument, 0, "Argument error",
                      std::string(keywordText(st.keyword)), {v});
    }
    return v.logical();
  }

  void expect(Keyword got, Keyword want) {
    if (got == want) return;
    structureError("model, trebuia sa urmeze " + std::string(keywordText(want)) + " " + cur_.text);
  }

  void pushFrame(std::string text, std::optional<std::string> file) {
    // Members are taken in the order Frame declares them. The text and the reader are moved out,
    // so both must be replaced below before the next statement is read.
    Frame f{std::move(state_.text), state_.line,          state_.lineCount, state_.position,
            state_.statement,       state_.statementLine, state_.file,      std::move(reader_)};
    frames_.push_back(std::move(f));
    state_.text = std::move(text);
    state_.file = std::move(file);
    // Built from state_.text, so the new text must already be in place.
    reader_ = std::make_unique<StatementReader>(state_.text);
    state_.lineCount = reader_->lineCount();
    publishText();
  }

  void popFrame() {
    Frame& f = frames_.back();
    state_.text = std::move(f.text);
    state_.line = f.line;
    state_.lineCount = f.lineCount;
    state_.position = f.position;
    state_.statement = std::move(f.statement);
    state_.statementLine = f.statementLine;
    state_.file = std::move(f.file);
    reader_ = std::move(f.reader);
    // Last use of f: the reference is dead after this, so everything must have been moved out
    // before.
    frames_.pop_back();
    publishText();
  }

  void publishText() {
    auto& it = pobj_->items;
    // The same caution as in sync; item 10 is the highest one written here.
    if (it.size() < 11) return;
    it[0] = Value::chr(state_.text);
    it[2] = Value::num(state_.lineCount);
    // Three cases: no value for the command's own text, an empty string for an #SDO text, a path
    // for a #DO file.
    it[10] = state_.file ? Value::chr(*state_.file) : Value();
  }

  // Runs a nested text (a "#DO" file or an "#SDO" text): it must end with
  // "#RETURN"; its end counts as one.
  void nested(std::string text, std::optional<std::string> file) {
    // A "#DO" file names the module of the error log's trace while it runs.
    struct ModuleScope {
      Runtime& rt;
      std::optional<std::string> former;
      // A destructor, so the former module name comes back also when an AbandonSignal passes
      // through.
      ~ModuleScope() {
        if (former) rt.setModule(*former);
      }
    } scope{rt_, {}};
    if (file && !file->empty() && !rt_.callStack().empty()) {
      scope.former = rt_.callStack().back().module;
      rt_.setModule(*file);
    }
    pushFrame(std::move(text), std::move(file));
    Keyword k = block(false);
    // An #EOMODEL inside a nested text fails here; it may close only the outermost text.
    expect(k, Keyword::Return);
    popFrame();
  }

  void doFile(const Statement& st) {
    std::string path = firstField(st.argument);
    if (path.empty() || !h_PathValid(path)) structureError("argument #DO: " + path);
    // The extension is added before the folder: "CALC" becomes "CALC.TXT" and is then looked up
    // under HOMEPATH. A path starting with "/" is taken as it stands.
    if (h_FileExt(path).empty()) path += ".TXT";
    if (path[0] != '/') path = h_AddPath(path, rt_.getVar("HOMEPATH").str());
    std::string content;
    if (!readWholeFile(runEnv(rt_), path, &content).ok()) structureError("argument #DO: " + path);
    nested(std::move(content), path);
  }

  void doText(const Statement& st) {
    std::string arg = trimBlanks(st.argument, " \t");
    Value v = rt_.eval(arg, Reach::Script);
    if (!v.isText()) structureError("argument #SDO: " + arg);
    // The empty file name marks a text that came from an expression; runPlace words it differently
    // from a file.
    nested(v.str(), std::string());
  }

  void whileLoop(const Statement& head, bool passing) {
    // A false condition and a loop that is passed over are handled alike: the body is read without
    // executing, up to its own #ENDDO.
    if (passing || !condition(head)) {
      expect(block(true), Keyword::EndDo);
      return;
    }
    // The reader already stands behind the #WHILE statement, so this is the start of the body.
    std::size_t body = reader_->position();
    for (;;) {
      expect(block(false), Keyword::EndDo);
      // #LOOP has done its work once #ENDDO is reached. It must be cleared before the next pass,
      // or that pass would be skipped too.
      flags_.loop = false;
      // The reader now stands behind #ENDDO, so returning goes on after the loop. The condition is
      // not evaluated again.
      if (flags_.exit) {
        flags_.exit = false;
        return;
      }
      if (!condition(head)) return;
      // Goes back only after the condition proved true; when it is false the reader is already in
      // the right place.
      reader_->seek(body);
    }
  }

  void ifChain(const Statement& head, bool passing) {
    Keyword k;
    if (passing) {
      // No condition is evaluated on the way; the branches are only read to find the matching
      // #ENDIF.
      k = block(true);
      while (k == Keyword::ElseIf || k == Keyword::Else) k = block(true);
      expect(k, Keyword::EndIf);
      return;
    }
    // done means that a branch has been taken. For a false #IF, a true #ELSEIF and an #ELSE, the
    // blocks are skipped, run and skipped in turn.
    bool done = condition(head);
    k = block(!done);
    while (k == Keyword::ElseIf) {
      if (!done && !flagged()) {
        Statement branch = cur_;
        bool c = condition(branch);
        k = block(!c);
        done = c;
      } else {
        // The condition of a later #ELSEIF is not evaluated once a branch was taken, so its side
        // effects do not happen.
        k = block(true);
      }
    }
    if (k == Keyword::Else) k = block(done);
    expect(k, Keyword::EndIf);
  }

  // Reads statements until one that ends a block; returns its keyword (the
  // statement itself stays in cur_).
  Keyword block(bool skip) {
    for (;;) {
      cur_ = reader_->next();
      pollEsc();
      sync();
      // Worked out anew for each statement, since the one before may have set a loop flag.
      bool passing = skip || flagged();
      switch (cur_.keyword) {
        case Keyword::End:
          // The end of a text closes it according to its depth: as #RETURN in a nested text, as
          // #EOMODEL in the outermost.
          return frames_.empty() ? Keyword::EoModel : Keyword::Return;
        case Keyword::EndDo:
        case Keyword::Else:
        case Keyword::ElseIf:
        case Keyword::EndIf:
        case Keyword::EoModel:
        case Keyword::Return:
          // Returned even while passing over. A #RETURN inside an #IF or #WHILE therefore reaches
          // expect and is a structure error, not an early return.
          return cur_.keyword;
        case Keyword::Do:
          // Works on a copy, because the nested reading overwrites cur_.
          if (!passing) doFile(Statement(cur_));
          break;
        case Keyword::SDo:
          if (!passing) doText(Statement(cur_));
          break;
        case Keyword::While:
          // Called even while passing over, so that this loop takes its own #ENDDO and not the
          // outer structure's.
          whileLoop(Statement(cur_), passing);
          break;
        case Keyword::Exit:
          // Outside a loop nothing clears the flag, so the rest of the run is passed over.
          if (!passing) flags_.exit = true;
          break;
        case Keyword::Loop:
          if (!passing) flags_.loop = true;
          break;
        case Keyword::If:
          ifChain(Statement(cur_), passing);
          break;
        case Keyword::Executa:
          if (!passing) pComanda(rt_, cur_.argument);
          break;
        // Nothing is executed for this keyword here.
        case Keyword::Declare:
          break;
      }
    }
  }

  Runtime& rt_;
  LoopFlags& flags_;
  CommandState& store_;
  RunState state_;
  ArrayRef pobj_;
  std::unique_ptr<StatementReader> reader_;
  std::vector<Frame> frames_;
  Statement cur_;
};

// Saves and clears the loop flags, registers the run; restores both on exit.
class RunScope {
 public:
  // Starting with clear flags and restoring the old ones keeps an #EXIT in an inner run from
  // ending a loop of the outer run.
  RunScope(Runtime& rt, Run* run) : s_(interp(rt)), saved_(s_.flags) {
    s_.flags = {};
    s_.runs.push_back(run);
  }
  ~RunScope() {
    s_.runs.pop_back();
    s_.flags = saved_;
  }
  // A copy would take a run off the list twice.
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  InterpreterState& s_;
  LoopFlags saved_;
};

}  // namespace

// ---- Run state ------------------------------------------------------------------

Value RunState::toValue() const {
  // The order is a contract: fromValue, sync and publishText use the same positions. Item 4 stays
  // empty.
  return Value::array({Value::chr(text), Value::num(line), Value::num(lineCount),
                       Value::num(static_cast<double>(position)), Value(), Value::chr(statement),
                       Value::num(statementLine), Value::chr(code), Value::chr(section),
                       Value::num(sectionLine), file ? Value::chr(*file) : Value()});
}

RunState RunState::fromValue(const Value& v) {
  RunState s;
  if (!v.isArray()) return s;
  const auto& it = v.arrayRef()->items;
  // Positions beyond the end read as an empty value, so a shorter array is accepted.
  auto at = [&](std::size_t i) -> const Value& {
    static const Value none;
    return i < it.size() ? it[i] : none;
  };
  s.text = at(0).str();
  s.line = static_cast<int>(at(1).num());
  s.lineCount = static_cast<int>(at(2).num());
  s.position = static_cast<std::size_t>(at(3).num());
  s.statement = at(5).str();
  s.statementLine = static_cast<int>(at(6).num());
  s.code = at(7).str();
  s.section = at(8).str();
  s.sectionLine = static_cast<int>(at(9).num());
  // Anything but text leaves the file unset, which keeps "no file" apart from the empty name of an
  // #SDO text.
  if (at(10).isText()) s.file = at(10).str();
  return s;
}

std::string runLine(const RunState& s) {
  if (s.statementLine <= 0 || (s.line >= s.lineCount && s.statement.empty()))
    return "sfarsit script";
  int base = s.file ? 0 : s.sectionLine;
  return "linia " + std::to_string(base + s.statementLine) + ": " + s.statement;
}

std::string runPlace(const RunState& s) {
  std::string out;
  if (!s.code.empty()) out += "Comanda generala: " + s.code;
  if (!s.section.empty()) out += " Sectiunea: " + s.section;
  if (s.file) {
    if (s.file->empty())
      out += " Comanda memorata in sir de caractere";
    else
      out += " Fisier comanda: " + *s.file;
  }
  out += " " + runLine(s);
  // The pieces bring their own leading blank, so one is left over in front when there is no
  // command code.
  std::size_t b = out.find_first_not_of(' ');
  return b == std::string::npos ? "" : out.substr(b);
}

std::string currentScriptPosition(Runtime& rt) {
  auto& s = interp(rt);
  // No run in progress gives an empty string.
  if (s.runs.empty()) return "";
  return runPlace(s.runs.back()->snapshot());
}

bool scriptRunning(Runtime& rt) {
  return !interp(rt).runs.empty();
}

InterpreterHooks& interpreterHooks(Runtime& rt) {
  return interp(rt).hooks;
}

// ---- Statements and runs ----------------------------------------------------------

Value pComanda(Runtime& rt, std::string_view argument, bool skip) {
  Value last;
  if (skip) return last;
  for (std::string_view piece : splitExpressions(argument)) {
    std::string e = trimBlanks(piece, " \t");
    // Empty pieces are passed over and do not clear the value of the expression before them.
    if (!e.empty()) last = rt.eval(e, Reach::Script);
  }
  return last;
}

Value hMb(Runtime& rt, std::string_view expression) {
  // Evaluated with the reach of a formula, where pComanda gives script reach.
  return rt.eval(trimBlanks(expression, " \t"), Reach::Formula);
}

void abandon(Runtime& rt, const std::string& flags, const std::string& code) {
  auto& s = interp(rt);
  // Tables are closed even when no script is running, as this comes before the test for runs.
  if (flags.find('C') != std::string::npos) {
    if (s.hooks.closeAllTables) {
      s.hooks.closeAllTables();
    } else {
      auto& areas = coreState(rt).areas;
      areas.closeAll();
      areas.select(1);
    }
  }
  if (scriptMessages(rt).open) endMsg(rt);
  // Without a run there is nothing to catch a signal, so the call returns normally and the caller
  // goes on.
  if (s.runs.empty()) return;
  s.runs.back()->dropFrames();
  // Caught by the innermost prgExec. An outer run is not ended; it goes on after the call that
  // started the inner one.
  throw AbandonSignal(code.empty() ? std::string(kEndNormal) : code);
}

bool prgExec(Runtime& rt, const std::string& text, std::string* endCode,
             const ScriptOrigin& origin) {
  Value vet = rt.getVar("GCMD_VOPT");
  // GCMD_VOPT may hold a block that judges the text before anything is set up; a text answer that
  // is not blank ends the program with that answer as message.
  if (vet.isBlock()) {
    Value answer = rt.callBlock(vet, {Value::chr(text)});
    if (answer.isText() && !trimBlanks(answer.str(), " \t").empty()) fatalExit(1, answer.str());
  }
  Runtime::Frame frame(rt, "PRG_EXEC");
  rt.setModule(origin.code);  // the command code in the error log's trace
  static constexpr const char* kVars[] = {"V0", "V1", "V2", "V3", "V4",
                                          "V5", "V6", "V7", "V8", "V9"};
  // Each run gets its own V0 to V9, so a script started from another does not overwrite the
  // caller's values.
  for (const char* v : kVars) rt.declarePrivate(v);
  Run run(rt, text, origin);
  rt.declarePrivate("PRG_EXEC_POBJ", Value::array(run.pobj()));
  // Declared after run and so destroyed before it: the pointer leaves the list while the Run still
  // exists.
  RunScope scope(rt, &run);
  std::string code(kEndNormal);
  bool ok = true;
  try {
    run.top();
  } catch (const AbandonSignal& a) {
    ok = false;
    // The three known codes pass through unchanged; any other becomes kEndOther, so callers have a
    // fixed set to compare with.
    code = a.code() == kEndNormal || a.code() == kEndInterrupted || a.code() == kEndAbandoned
               ? a.code()
               : std::string(kEndOther);
  }
  // The code may be left unasked with a null pointer. An abandoned run returns false even when its
  // code is kEndNormal.
  if (endCode) *endCode = code;
  return ok;
}

}  // namespace qv::scripts
