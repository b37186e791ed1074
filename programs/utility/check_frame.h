// What every check of the database shares: its tables opened shared and
// read-only by alias, its frame when run alone from the menu (title and
// description, EXECUTATI, the operations-log records, the end text) or
// inside the global check, its progress on the bottom row or in the
// progress window.
//
// Layer: programs, over core's tables by alias and the operations log.
//
// Guarantees:
//  1. The tables are read in natural order and never locked; a table that
//     cannot be opened interrupts the check (an unattended run never waits
//     for it).
//  2. An interrupted check (Esc, a refused question, a table or log record
//     that cannot be had, a report line that cannot be written) shows its
//     interrupted text through XU_MESERR0 and leaves no closing log record;
//     run() answers false.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::utility {

// Whether a record's state (STARE) says it is validated.
inline bool validatedState(const std::string& state) {
  return state.find('V') != std::string::npos;
}

// The tables of one check, closed again (those it opened) when it ends.
class CheckTables {
 public:
  explicit CheckTables(Runtime& rt) : rt_(rt) {}
  ~CheckTables();
  CheckTables(const CheckTables&) = delete;
  CheckTables& operator=(const CheckTables&) = delete;
  // False when one cannot be opened (not catalogued, missing, held).
  bool open(const std::vector<std::string>& aliases);
  table::Table& operator[](const std::string& alias);

 private:
  Runtime& rt_;
  std::vector<std::string> opened_;
};

// The field positions of a table, looked up once.
class Fields {
 public:
  explicit Fields(table::Table& t) : t_(t) {}
  std::string text(const char* name);
  double num(const char* name);
  Value value(const char* name);

 private:
  int pos(const char* name);
  table::Table& t_;
  std::vector<std::pair<const char*, int>> cache_;
};

struct CheckTexts {
  std::string log, end, interrupted;
  std::vector<std::string> intro;  // the title and description when alone
};

// Runs `body` in the frame of a check: alone (the menu's) or within the
// global check. False when the check was interrupted.
bool runCheck(Runtime& rt, bool alone, const CheckTexts& texts, const std::function<bool()>& body);

// The progress of a pass: "nnnnn.n%" of the record number over the count,
// shown only when it changes. False when Esc ends the check.
class Progress {
 public:
  Progress(Runtime& rt, table::Table& t, std::string where = "");
  bool step();

 private:
  Runtime& rt_;
  table::Table& t_;
  std::string where_, shown_;
  std::uint32_t count_;
};

// Every live record of the table in natural order; `each` false stops the
// pass (false answered). The progress is shown.
bool eachRecord(Runtime& rt, table::Table& t, const std::function<bool()>& each,
                const std::string& where = "");

// Seeks `key` (a prefix of the order's keys) and stays on the first live
// record with it; false when there is none.
bool seekLive(table::Table& t, int order, const std::string& key);
// Each live record whose key on `order` begins with `key`; `each` false
// stops (false answered).
bool eachWithKey(table::Table& t, int order, const std::string& key,
                 const std::function<bool()>& each);

// Whether the text holds any of the letters.
bool holds(const std::string& text, const char* letters);
// A number as the messages show it: width and decimals.
std::string amount(double v, int width, int decimals);

}  // namespace qv::utility
