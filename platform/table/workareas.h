// WorkAreas: the numbered slots that hold the open tables of a run.
//
// Layer: platform/table. Areas 1..600 exist; catalogue tables live in the area
// of their catalogue number and ad-hoc opens take the first free area from 201
// (firstFree). Each open area has one alias (upper case, unique). The
// network-error flag (NETERR) reports the last open or append that another
// workstation refused; such a refusal is not an error, callers retry. One
// instance per run; not shared between threads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/table/table.h"

namespace qv::table {

class WorkAreas {
 public:
  static constexpr int kMaxAreas = 600;
  static constexpr int kAdHocFirst = 201;

  explicit WorkAreas(Env& env = Env::posix()) : env_(&env) { settings_.faults = &faults_; }
  ~WorkAreas() {
    holds_.clear();
    closeAll();
  }

  // The Env every table of the run is opened through. setEnv changes it for
  // the opens that follow (tables open already keep theirs).
  Env& env() { return *env_; }
  void setEnv(Env& env) { env_ = &env; }
  // The run's engine settings, handed to every table opened here; a table
  // the run opens elsewhere takes them through OpenMode::settings.
  TableSettings& settings() { return settings_; }
  // The writes refused to the run's tables (settings().faults).
  const WriteFaults& faults() const { return faults_; }
  // The compiler used for the index keys of every table opened from now on.
  void setKeyCompiler(KeyCompiler* k) { keys_ = k; }
  KeyCompiler* keyCompiler() { return keys_; }

  int current() const { return current_; }
  // Selects an area (1..600); false for a number out of range.
  bool select(int area);
  // The area open under an alias (case-insensitive), 0 when none.
  int areaOf(std::string_view alias) const;
  int firstFree(int from = kAdHocFirst) const;
  bool used(int area = 0) const { return table(area) != nullptr; }
  std::string alias(int area = 0) const;
  Table* table(int area = 0) const;
  // Changes whenever the area's table is opened or closed.
  std::uint64_t stamp(int area) const;
  // The area whose table has an index file that a status text of the
  // engine names (it starts with the file's path), 0 when none; *file gets
  // that path. A damaged index is reported this way.
  int areaOfIndexIn(const std::string& text, std::string* file) const;

  // Opens a table in the current area (closing what was there) under an
  // alias ("" = the file's base name), with these settings unless the mode
  // names others. The file name gets ".DBF" when it has no extension and is
  // upper-cased while the setting is on. A table held by
  // another workstation sets NETERR and returns StatusCode::Locked.
  Status use(const std::string& file, const std::string& alias, OpenMode mode);
  // Opens an index file of the current area's table (".NTX" added).
  Status openIndex(const std::string& file);
  Status close(int area = 0);
  void closeAll();
  // A run that must leave the tables open now to their users (a user
  // command run over a browse): from hold() on, closing an area that was
  // open then, or opening another table in it, only sets its table aside;
  // release() closes what the run left in those areas (and a table opened
  // meanwhile under one of their aliases), puts the tables set aside back
  // as they were and selects the area current at hold(). Holds nest.
  void hold();
  void release();
  // Appends a blank locked record to the current area's table; a refusal by
  // another workstation sets NETERR. With an append hook set (the core's
  // journal, while its transaction runs) the hook appends instead.
  Status append();
  using AppendHook = std::function<Status(Table& t, int area)>;
  void setAppendHook(AppendHook hook) { appendHook_ = std::move(hook); }
  Status unlockAll();  // every area
  Status commitAll(bool sync);

  bool netErr() const { return netErr_; }
  void setNetErr(bool v) { netErr_ = v; }

 private:
  struct Slot {
    std::unique_ptr<Table> table;
    std::string alias;
    std::uint64_t stamp = 0;
  };
  Env* env_;
  WriteFaults faults_;
  TableSettings settings_;
  KeyCompiler* keys_ = nullptr;
  std::array<Slot, kMaxAreas + 1> slots_;
  struct Hold {
    int current = 0;
    std::vector<int> held;                    // the areas open at hold()
    std::vector<std::pair<int, Slot>> aside;  // their tables set aside since
  };
  std::vector<Hold> holds_;
  int current_ = 1;
  bool netErr_ = false;
  AppendHook appendHook_;
  std::uint64_t nextStamp_ = 1;
};

// WorkAreas::hold() for the life of a scope.
class AreasHeld {
 public:
  explicit AreasHeld(WorkAreas& areas) : areas_(areas) { areas_.hold(); }
  ~AreasHeld() { areas_.release(); }
  AreasHeld(const AreasHeld&) = delete;
  AreasHeld& operator=(const AreasHeld&) = delete;

 private:
  WorkAreas& areas_;
};

}  // namespace qv::table
