// The table catalogue (see catalogue.h).
#include "core/catalogue.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/paths.h"
#include "core/shutdown.h"
#include "platform/value/text.h"

namespace qv {
namespace {

std::string text(table::Table& t, const char* field) {
  int pos = t.fieldPos(field);
  return pos > 0 ? trimBlanks(t.get(pos).str()) : std::string();
}

// PATH converted and taken relative to base unless absolute, with a trailing separator.
std::string entryDir(const std::string& base, const std::string& path) {
  std::string p = h_OsPath(path);
  std::string dir = (!p.empty() && p[0] == '/') ? p : base + p;
  return dir.empty() ? dir : h_AddSl(dir);
}

void fillEntry(CatalogueEntry& e, const CatalogueRow& row, const std::string& base, bool* printer) {
  std::string converted = h_OsPath(row.path);
  e.dir = entryDir(base, row.path);
  if (row.alias.rfind("prn", 0) == 0 && converted.rfind("../", 0) != 0) {
    e.dir = converted;
    e.file = row.name;
  } else {
    e.file = e.dir + row.name;
    if (row.alias.rfind("prn", 0) == 0 && printer) *printer = true;
  }
  e.title = row.user;
  e.access = "W";
  e.logKey = Value();
  e.removed = false;
  e.indexes = {};
  e.indexKeys = {};
  for (int i = 0; i < 8 && !row.indf[static_cast<std::size_t>(i)].empty(); ++i) {
    e.indexes[static_cast<std::size_t>(i)] = e.dir + row.indf[static_cast<std::size_t>(i)];
    e.indexKeys[static_cast<std::size_t>(i)] = row.indk[static_cast<std::size_t>(i)];
  }
  e.key = row.indk[0];
}

}  // namespace

std::vector<CatalogueRow> readCatalogueRows(table::Table& t, const std::string& applCode) {
  std::vector<CatalogueRow> rows;
  (void)t.setOrder(0);
  (void)t.goTop();
  std::string code = upperAscii(trimBlanks(applCode));
  while (!t.eof()) {
    if (!t.deleted()) {
      CatalogueRow r;
      r.open = text(t, col::OPEN);
      if (r.open.empty() || (!code.empty() && upperAscii(r.open).find(code) != std::string::npos)) {
        r.alias = lowerAscii(text(t, col::ALIAS));
        r.name = text(t, col::NAME);
        r.path = text(t, col::PATH);
        r.user = text(t, col::USER);
        for (int i = 0; i < 8; ++i) {
          r.indf[static_cast<std::size_t>(i)] = text(t, ("INDF" + std::to_string(i + 1)).c_str());
          r.indk[static_cast<std::size_t>(i)] = text(t, ("INDK" + std::to_string(i + 1)).c_str());
        }
        rows.push_back(std::move(r));
      }
    }
    if (!t.skip(1).ok()) break;
  }
  return rows;
}

bool registerRow(Runtime& rt, const CatalogueRow& row, const std::string& baseDir, bool* printer) {
  if (row.alias.empty()) return false;
  if (rt.getVar("FIL_" + upperAscii(row.alias)).isNum()) return false;
  if (row.name.empty() && h_OsPath(row.path).empty()) return false;
  CoreState& s = coreState(rt);
  CatalogueEntry e;
  e.alias = row.alias;
  fillEntry(e, row, baseDir, printer);
  s.registry.push_back(std::move(e));
  setSlot(rt, row.alias, static_cast<int>(s.registry.size()));
  return true;
}

void applyLocalRow(Runtime& rt, const CatalogueRow& row, const std::string& mainDir,
                   const std::string& localDir, bool* printer) {
  const std::string& base = row.alias.rfind("arch", 0) == 0 ? mainDir : localDir;
  int n = slotOf(rt, row.alias);
  if (n <= 0) {
    registerRow(rt, row, base, printer);
    return;
  }
  CoreState& s = coreState(rt);
  CatalogueEntry& e = s.registry[static_cast<std::size_t>(n - 1)];
  if (row.name.empty() && h_OsPath(row.path).empty()) {
    std::string alias = e.alias;
    e = CatalogueEntry{};
    e.alias = alias;
    e.removed = true;
    setSlot(rt, row.alias, 0);
    return;
  }
  fillEntry(e, row, base, printer);
}

void h_NewAlias(Runtime& rt, const NewAliasRequest& r) {
  CoreState& s = coreState(rt);
  std::string alias = lowerAscii(trimBlanks(r.alias));
  if (alias.empty() || r.path.empty() || r.name.empty())
    h_End(rt, 1, "h_NewAlias(...) cu parametrii eronati");
  int n = slotOf(rt, alias);
  std::array<std::string, 8> idx{};
  if (r.indexes) {
    if (trimBlanks(r.key).empty()) h_End(rt, 1, "h_NewAlias(...) fara cheia primara !");
    for (std::size_t i = 0; i < 8 && i < r.indexes->size(); ++i) idx[i] = (*r.indexes)[i];
  }
  Value logKey = r.logKey.isNil() ? Value::chr(r.key) : r.logKey;
  if (n <= 0) {
    CatalogueEntry e;
    e.alias = alias;
    e.dir = h_AddSl(r.path);
    e.file = e.dir + r.name;
    e.title = r.title.value_or("");
    e.access = r.mode.value_or("W");
    e.indexes = idx;
    e.key = r.indexes ? r.key : "";
    e.logKey = logKey;
    s.registry.push_back(std::move(e));
    setSlot(rt, alias, static_cast<int>(s.registry.size()));
  } else {
    if (s.areas.used(n)) h_End(rt, 1, "h_NewAlias(...) apelat peste un fisier deschis !");
    CatalogueEntry& e = s.registry[static_cast<std::size_t>(n - 1)];
    e.removed = false;
    e.dir = h_AddSl(r.path);
    e.file = e.dir + r.name;
    if (r.title) e.title = *r.title;
    if (r.mode) e.access = *r.mode;
    if (r.indexes) {
      e.indexes = idx;
      e.indexKeys = {};  // the caller names the files; their keys are its own
      e.key = r.key;
    }
    e.logKey = logKey;
  }
  publishRegistry(rt);
}

}  // namespace qv
