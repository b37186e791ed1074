// Test helpers of the journalled transaction and the operations log: a
// temporary database directory, small tables by alias, a journal wired to
// them.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/journal.h"
#include "platform/table/table.h"
#include "platform/value/text.h"

namespace qv::testing {

struct TempDb {
  TempDb() {
    char t[] = "/tmp/qv_core6_XXXXXX";
    path = std::string(::mkdtemp(t)) + "/";
  }
  ~TempDb() { std::filesystem::remove_all(path); }
  std::string path;
};

inline table::FieldDesc field(const char* name, char type, int width = 0, int dec = 0) {
  table::FieldDesc f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.dec = dec;
  return f;
}

// One test table: ALIAS.DBF with an index ALIAS.NTX on `key` (when given).
struct TableSpec {
  std::string alias;
  table::Structure fields;
  std::string key;
};

inline std::string tablePath(const std::string& dir, const std::string& alias) {
  std::string up;
  for (char c : alias) up += upperAscii(c);
  return dir + up + ".DBF";
}

inline std::string indexPath(const std::string& dir, const std::string& alias) {
  std::string p = tablePath(dir, alias);
  return p.replace(p.size() - 3, 3, "NTX");
}

inline Status createTable(const std::string& dir, const TableSpec& s) {
  QV_TRY(table::Table::create(Env::posix(), tablePath(dir, s.alias), s.fields));
  if (s.key.empty()) return Status::Ok();
  std::unique_ptr<table::Table> t;
  QV_TRY(table::Table::open(Env::posix(), tablePath(dir, s.alias), {true, false}, nullptr, &t));
  return t->createIndex(indexPath(dir, s.alias), s.key);
}

inline Status openTable(const std::string& dir, const std::string& alias, bool exclusive,
                        std::unique_ptr<table::Table>* out) {
  QV_TRY(table::Table::open(Env::posix(), tablePath(dir, alias), {exclusive, false}, nullptr, out));
  std::string ntx = indexPath(dir, alias);
  if (Env::posix().exists(ntx)) QV_TRY((*out)->openIndex(ntx));
  return Status::Ok();
}

// A journal over dir whose rollback opens tables by alias from dir
// (exclusively, without their index), or borrows those in `open`.
inline JournalConfig journalConfig(const std::string& dir,
                                   std::map<std::string, table::Table*>* open = nullptr) {
  JournalConfig c;
  c.dir = dir;
  c.station = "07";
  c.applCode = "I";
  c.lockWaitSeconds = 0;
  c.openTable = [dir, open](const std::string& alias, RollbackTable* out) {
    if (open) {
      auto it = open->find(alias);
      if (it != open->end()) {
        out->table = it->second;
        return Status::Ok();
      }
    }
    Status s = table::Table::open(Env::posix(), tablePath(dir, alias), {true, false}, nullptr,
                                  &out->owned);
    out->table = out->owned.get();
    std::string ntx = indexPath(dir, alias);
    if (Env::posix().exists(ntx)) out->indexFiles.push_back(ntx);
    return s;
  };
  c.commitAll = [open] {
    if (open)
      for (auto& [a, t] : *open) QV_TRY(t->commit(true));
    return Status::Ok();
  };
  return c;
}

}  // namespace qv::testing
