// The posting run: the month's entries built afresh in cexp from the
// validated documents. The run empties cexp, lets each document family
// (receipts TRAN_CONTARE, invoices FAC_CONTARE, cash and bank INC_CONTARE,
// reached by registry name) write raw rows into the work table cexp1,
// totals equal consecutive rows into cexp and keeps a text log of notes
// ("*   ") and errors ("***").
//
// Layer: accounting, over the tables by alias, the operations log and the
// posting hooks of the document types' engine. No windows: the run window
// (posting_window.h) asks the criteria and shows the log.
//
// States: Idle --runPosting()--> Running (the filters and the log answer
// the families) --> Idle. The criteria live in PostingRun for the length of
// one run only.
//
// Guarantees:
//  1. Every abandon after the run started (a family refusing, a lock not
//     had, the work table not made, Esc while totalling) leaves cexp empty.
//  2. The operations log's closing record ">" follows its opening record
//     "<" whenever that was written, abandon or not.
//  3. The work table and its index file are removed at the end.
//  4. AN and LUNA are filled only for a run over one whole calendar month
//     with a journal prefix of at most 2 characters and no type or number.
//
// Contents: PostingCriteria, PostingOutcome, PostingRun, postingRun,
//           wholeMonth, periodYearMonth, documentAccepted, runPosting,
//           postingLogPath, workTablePath, logEmpty.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::accounting {

struct PostingCriteria {
  Date start, end;
  std::string journal, type, number;  // prefixes ("" = every one)
  bool lock = false;                  // file-lock the families' tables
};

struct PostingOutcome {
  bool done = false;        // the entries are in cexp
  std::string error;        // the message that ended it ("" none)
  std::string log;          // the log file
  bool logHasMore = false;  // more than its header
  bool logHasErrors = false;
  int written = 0, erroneous = 0, quantities = 0;
};

// The run's criteria while a run is going (what the filters answer), its
// log lines and the length of the log's header.
struct PostingRun {
  bool running = false;
  PostingCriteria c;
  std::vector<std::string> log;
  std::size_t headerLength = 0;
  // CEXP_MONITOR's drawing (phase, data), set by the run window.
  std::function<void(const std::string&, const Value&)> monitor;
};
PostingRun& postingRun(Runtime& rt);

// Whether [start, end] is one whole calendar month.
bool wholeMonth(Date start, Date end);
// The AN and LUNA of the run's rows: "yy" and "mm", or blanks (guarantee 4).
std::pair<std::string, std::string> periodYearMonth(const PostingCriteria& c);

// TRAN_FILTER / FAC_FILTER / INC_FILTER over the family's current document:
// mode "D" the date within the run period, else journal, type and number
// each beginning with the run's trimmed prefix. True when no run goes on.
bool documentAccepted(Runtime& rt, const std::string& alias, const std::string& mode);

// Polled between rows while totalling: true when the user pressed Esc.
using PostingEscape = std::function<bool()>;

// The whole run (steps after the window); cexp must be open exclusively.
PostingOutcome runPosting(Runtime& rt, const PostingCriteria& c, const PostingEscape& esc = {});

// "CEXP_" + workstation + ".TXT" and "EXPMAN" + workstation (".DBF" and
// ".NTX" added by the caller) in the temporary folder.
std::string postingLogPath(Runtime& rt);
std::string workTablePath(Runtime& rt);
// LOG_VID: true when the log holds nothing beyond its header.
bool logEmpty(Runtime& rt, const std::string& file);

inline constexpr const char* kPostingTitle = "Contare automata";
inline constexpr const char* kEscAbandon = "ESC apasat => Abandon";
inline constexpr const char* kWorkCopyFailed = "Copiere fisier manevra nereusita !";

}  // namespace qv::accounting
