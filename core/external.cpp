// External programs and the command agent (see external.h).
#include "core/external.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/files.h"
#include "core/interaction.h"
#include "core/paths.h"
#include "core/station.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// Runs commands in two ways: h_Dos() starts a local program from split words, while
// runAgentRequest() leaves a batch and a request file for another process and polls for the result
// file the batch writes. h_RunQsonri() and h_StFileEx() both take their directories from
// agentPlace() and their key wait from runKeyWait() before going through it. A result counts only
// when it begins with the stamp written into the batch, made of request name, station and time.
// Failures come back as text in the out-parameters and are shown only on request.
constexpr int kEsc = 27;
constexpr double kRenameLimit = 10;  // seconds a refused rename is retried

std::string slurp(Env& env, const std::string& path) {
  std::string text;
  (void)readWholeFile(env, path, &text);
  return text;
}

bool writeFile(Env& env, const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return writeWholeFile(env, path, text).ok();
}

// True when the file is gone afterwards, so a missing file is a success; the second look catches a
// removal that reported success but left the file.
bool eraseIfThere(Env& env, const std::string& path) {
  return !h_FileEx(env, path) || (env.remove(path).ok() && !h_FileEx(env, path));
}

// Writes under ".~~~" and renames to the final name, retrying a refused
// rename for a bounded time; true when the final file exists.
bool publish(Env& env, const std::string& tmp, const std::string& final,
             const std::vector<std::string>& lines) {
  if (!writeFile(env, tmp, lines)) return false;
  auto start = std::chrono::steady_clock::now();
  while (!env.rename(tmp, final).ok()) {
    // The steady clock keeps the limit independent of changes to the system time. With the pause
    // below this makes at most about 100 tries.
    if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(kRenameLimit))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  (void)env.remove(tmp);
  return h_FileEx(env, final);
}

std::string stampNow(const std::string& ns) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y.%m.%d-%H:%M:%S", &tm);
  return ns + "-" + buf + ":";
}

}  // namespace

std::vector<std::string> splitCommand(const std::string& command) {
  std::vector<std::string> words;
  std::string cur;
  // Tracked apart from cur so that an empty pair of quotes still yields a word. Quotes may also
  // open inside a word: a"b c"d is the single word "ab cd".
  bool inWord = false;
  char quote = 0;
  for (std::size_t i = 0; i < command.size(); ++i) {
    char c = command[i];
    if (quote) {
      // Inside single quotes a backslash is an ordinary character. As the last character of the
      // command it has nothing to escape and is kept.
      if (c == quote)
        quote = 0;
      else if (c == '\\' && quote == '"' && i + 1 < command.size())
        cur += command[++i];
      else
        cur += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      inWord = true;
    } else if (c == '\\' && i + 1 < command.size()) {
      cur += command[++i];
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(cur);
      cur.clear();
      inWord = false;
    } else {
      cur += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(cur);
  return words;
}

int runProgram(Env& env, const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  ProcessEnd end;
  if (!env.run(argv, &end).ok()) return -1;
  if (end.exited) return end.code == 127 ? -1 : end.code;  // 127: the program was not found
  // Signal 9 gives 137.
  return end.signal ? 128 + end.signal : -1;
}

int h_Dos(Runtime& rt, const std::string& command, bool clear, bool echo) {
  const CoreScreen& scr = coreScreen(rt);
  (void)rt;
  scr.suspend();
  if (clear) std::fputs("\x1b[0m\x1b[2J\x1b[H", stdout);
  if (echo) {
    std::string here = runEnv(rt).currentDir();
    std::printf("qVELTO - %s>%s\n\n", here.c_str(), command.c_str());
  }
  // The program writes to the terminal directly; text still in our buffer could otherwise appear
  // after its output.
  std::fflush(stdout);
  int status = runProgram(runEnv(rt), splitCommand(command));
  // In batch mode the prompt is printed but no key is awaited.
  if (clear) {
    std::printf("%s...", rt.getVar("H_MESANYKEY").str().c_str());
    std::fflush(stdout);
    // One key of the terminal still lent out ends the wait, the program's
    // output on the screen until then.
    if (!batchMode(rt)) (void)scr.keyWait(0);
  }
  scr.resume();
  return status;
}

// *out is usable only on true, since a refusal can leave part of the text in it. Doubling applies
// inside quotes too, because a batch file expands % there as well.
bool agentCommandText(const std::string& command, std::string* out, std::string* why) {
  out->clear();
  bool quoted = false;
  for (char c : command) {
    // A line end is refused even inside quotes: it would start another batch line.
    if (c == '\r' || c == '\n' ||
        (!quoted && std::string_view("&|<>^").find(c) != std::string_view::npos)) {
      *why = "Comanda contine caractere nepermise !";
      return false;
    }
    if (c == '"') quoted = !quoted;
    if (c == '%') *out += '%';
    *out += c;
  }
  if (quoted) {
    *why = "Comanda contine caractere nepermise !";
    return false;
  }
  return true;
}

// keyWait also paces the polling. There is no other sleep in the loop, so a function that returns
// at once makes it spin until the limit.
bool runAgentRequest(Env& env, const AgentPlace& place, const AgentRequest& req,
                     std::string* result, const AgentKeyWait& keyWait) {
  std::string ns = req.name + place.station;
  std::string rez = place.tempDir + ns + ".REZ", bat = place.tempDir + ns + ".BAT",
              batTmp = place.tempDir + ns + ".~~~", cmd = place.requestDir + ns + ".CMD",
              cmdTmp = place.requestDir + ns + ".~~~";
  // 2. Old files of the same name go first.
  if (!eraseIfThere(env, rez) || !eraseIfThere(env, bat) || !eraseIfThere(env, batTmp)) {
    *result = "Generare fisier comanda nereusita !";
    return false;
  }
  // 3. The batch, then the request.
  std::string command, why;
  // h_StFileEx() needs this way round the check, as its command contains a ">" of its own.
  if (req.rawCommand)
    command = req.command;
  else if (!agentCommandText(req.command, &command, &why)) {
    *result = why;
    return false;
  }
  std::string title;
  // The title is only echoed, so special characters become blanks instead of failing the request:
  // "A&B" shows as "A B".
  for (char c : req.title)
    title += std::string_view("&|<>^%\"\r\n").find(c) == std::string_view::npos ? c : ' ';
  std::string stamp = stampNow(ns);
  std::vector<std::string> lines = {"@echo off", "echo Ruleaza: " + title, "echo."};
  // Adds only the notice; how long we wait depends on req.wait.
  if (lowerAscii(req.command).find("/wait") != std::string::npos) {
    lines.push_back("echo Asteptati ... nu inchideti fereastra de comanda !");
    lines.push_back("echo.");
  }
  lines.push_back(command);
  lines.push_back("");
  // The blank before ">" is echoed into the result file after the code and is trimmed when the
  // file is read.
  lines.push_back("echo " + stamp + "%ERRORLEVEL% >" + h_StPath(rez));
  bool ok = publish(env, batTmp, bat, lines);
  if (!ok) {
    *result = "Generare fisier comanda nereusita !";
    eraseIfThere(env, bat);
    return false;
  }
  // The request goes last, when the batch it names is complete; in the other order the agent could
  // start a batch that is not there yet.
  if (!publish(env, cmdTmp, cmd,
               {"[RUN]", "MODE=/MIN", "DIRECTORY=", "EXE=" + h_StPath(bat), "PARAMETERS="})) {
    *result = "Generare fisier comanda qSONRI nereusita !";
    eraseIfThere(env, bat);
    return false;
  }
  // 4. The wait for the result file, a second at a time.
  double limit = req.wait ? *req.wait : -1;
  auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  bool abandoned = false;
  while (!h_FileEx(env, rez)) {
    // A negative limit means no bound. Time is checked between key waits, so the end can come up
    // to one wait late.
    if (limit >= 0 && elapsed() >= limit) break;
    if (keyWait(1.0) == kEsc) {
      abandoned = true;
      break;
    }
  }
  bool timedOut = limit >= 0 && elapsed() >= limit;
  // 5. The result must carry the stamp.
  ok = false;
  // Looks once more, because the file may have appeared just as the time ran out or Esc was
  // pressed.
  if (h_FileEx(env, rez)) {
    // Redirection creates the file before echo fills it, so a missing stamp may only mean a file
    // caught half written. Four readings, a second apart, give it time; Esc is ignored here.
    for (int i = 0; i < 4; ++i) {
      std::string got = slurp(env, rez);
      if (got.compare(0, stamp.size(), stamp) == 0) {
        // What follows the stamp is the exit code with its blank and line end: "5 \r\n" becomes
        // "5".
        std::string code = got.substr(stamp.size());
        while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back())))
          code.pop_back();
        while (!code.empty() && code.front() == ' ') code.erase(0, 1);
        *result = code;
        ok = true;
        break;
      }
      if (i < 3) keyWait(1.0);
    }
    if (!ok) {
      timedOut = limit >= 0 && elapsed() >= limit;
      *result = timedOut ? "Timpul disponibil pentru asteptare a epuizat !"
                         : "Rularea porgramului extern nu a decurs corect !";
    }
  } else {
    *result = abandoned && !timedOut ? "Asteptare abandonata !"
                                     : "Timpul disponibil pentru asteptare a epuizat !";
  }
  // 6. Clean up.
  eraseIfThere(env, rez);
  eraseIfThere(env, bat);
  // An unanswered request is withdrawn, or the agent could find it later and look for a batch
  // already deleted.
  if (!ok) eraseIfThere(env, cmd);
  return ok;
}

namespace {
// Slots count from 1, so slot 1 is registry[0] and zero or less means undefined. Only scat is
// required; without tmp the file names are relative to the current directory.
bool agentPlace(Runtime& rt, AgentPlace* place, std::string* error) {
  CoreState& s = coreState(rt);
  int scat = slotOf(rt, "scat"), tmp = slotOf(rt, "tmp");
  if (scat <= 0) {
    *error = "scat -nedefinit in Catalogul fisierelor !";
    return false;
  }
  place->requestDir = h_AddSl(s.registry[static_cast<std::size_t>(scat - 1)].dir);
  place->tempDir = tmp > 0 ? h_AddSl(s.registry[static_cast<std::size_t>(tmp - 1)].dir) : "";
  place->station = h_StatId();
  return true;
}

AgentKeyWait runKeyWait(Runtime& rt) {
  // Nobody can press Esc in batch mode, so this wait just sleeps and reports no key.
  if (batchMode(rt)) {
    return [](double s) {
      std::this_thread::sleep_for(std::chrono::duration<double>(s));
      return 0;
    };
  }
  // The returned function keeps this pointer and must not outlive the Runtime.
  Runtime* r = &rt;
  return [r](double s) { return coreScreen(*r).keyWait(s); };
}
}  // namespace

bool h_RunQsonri(Runtime& rt, const AgentRequest& req, std::string* result, bool showError) {
  AgentPlace place;
  AgentRequest r = req;
  // Without a key to abandon it, an unbounded wait might never end; the change is made on a copy,
  // leaving the caller's request alone.
  if (!r.wait && batchMode(rt)) r.wait = kAgentBatchWait;
  bool ok = agentPlace(rt, &place, result) &&
            runAgentRequest(runEnv(rt), place, r, result, runKeyWait(rt));
  if (!ok && showError) showCoreMessage(rt, *result);
  return ok;
}

bool h_StFileEx(Runtime& rt, const std::string& winPath, std::string* error, bool showError) {
  AgentPlace place;
  if (!agentPlace(rt, &place, error)) {
    if (showError) showCoreMessage(rt, *error);
    return false;
  }
  Env& env = runEnv(rt);
  // Removed before the request, since an old listing would be read as the new answer.
  std::string listing = place.tempDir + "DIR_" + place.station + ".TXT";
  (void)env.remove(listing);
  std::string fileName = h_FileName(h_TrPath(winPath, "L"));
  std::string quoted;
  std::string why;
  // The path is put between double quotes below, so it may not contain one. A refused path skips
  // the request, leaves no listing and ends as a failed verification.
  bool ok = winPath.find('"') == std::string::npos && agentCommandText(winPath, &quoted, &why);
  std::string result;
  if (ok) {
    AgentRequest r;
    r.name = "DIR_";
    r.command = "dir \"" + quoted + "\" /b >" + h_StPath(listing);
    r.title = "qVELTO- cautare: " + winPath;
    r.wait = 3;
    r.rawCommand = true;
    runAgentRequest(env, place, r, &result, runKeyWait(rt));
  }
  // The listing alone decides; the exit code and error text of the request are not used.
  bool there = h_FileEx(env, listing);
  std::string text = there ? slurp(env, listing) : "";
  (void)env.remove(listing);
  if (!there) {
    *error = "Verificare nereusita " + fileName + " !";
  } else if (text.find(fileName) == std::string::npos) {
    *error = fileName + " nu se gaseste in calea indicata !";
  } else {
    return true;
  }
  if (showError) showCoreMessage(rt, *error);
  return false;
}

}  // namespace qv
