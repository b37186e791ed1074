// The template engine's entry points.
//
// Layer: scripts/doctypes. See process.h.
#include "scripts/doctypes/process.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/shutdown.h"
#include "entity/record/table_scope.h"
#include "scripts/doctypes/journals.h"
#include "scripts/doctypes/section_runner.h"
#include "scripts/doctypes/sections.h"
#include "scripts/doctypes/texts.h"

namespace qv::doctypes {
namespace {

// With six entries held, the new one makes seven in front and the cut keeps it with the first
// four; the next miss then appends as the sixth.
constexpr std::size_t kCacheFull = 6, kCacheCut = 5;

// A compiled section held in a formula value (a cache entry).
struct SectionObject : ObjectData {
  // Shared ownership lets a section already handed out outlive its entry when the cache list is
  // cut.
  explicit SectionObject(std::shared_ptr<CompiledSection> s) : section(std::move(s)) {}
  std::string_view className() const override { return "TDOCSECTION"; }
  std::shared_ptr<CompiledSection> section;
};

const char* sectionName(SectionKind k) {
  return k == SectionKind::Init ? kInit : k == SectionKind::Validation ? kValidation : kPosting;
}

// Entries that are not a {key, section object} pair are passed over rather than rejected, so a
// miss and an unusable cache both answer null and the caller compiles.
std::shared_ptr<CompiledSection> cached(const Value& cache, const std::string& key) {
  if (!cache.isArray()) return nullptr;
  for (const Value& e : cache.arrayRef()->items) {
    if (!e.isArray() || e.arrayRef()->items.size() < 2) continue;
    const auto& pair = e.arrayRef()->items;
    if (pair[0].str() != key || !pair[1].isObject()) continue;
    if (auto* o = dynamic_cast<SectionObject*>(pair[1].objectRef().get())) return o->section;
  }
  return nullptr;
}

// Does not look for an entry with the same key: compiledSection gets here only after cached() has
// missed. The list is edited in place through the array reference.
void remember(const Value& cache, const std::string& key, std::shared_ptr<CompiledSection> s) {
  if (!cache.isArray()) return;
  auto& items = cache.arrayRef()->items;
  Value entry =
      Value::array({Value::chr(key), Value::object(std::make_shared<SectionObject>(std::move(s)))});
  if (items.size() >= kCacheFull) {
    items.insert(items.begin(), entry);
    items.resize(kCacheCut);
  } else {
    items.push_back(entry);
  }
}

}  // namespace

void tell(Runtime& rt, const std::string& text) {
  showCoreMessage(rt, text);
}

std::optional<TypeRecord> readType(Runtime& rt, const std::string& key) {
  entity::TableScope ts(rt, "tdoc", 1);
  table::Table* t = ts.table();
  // The lookup must come before the two reads, which take the fields from the record it leaves
  // current; both are copied out before the table scope closes.
  if (!t || !findDocType(rt, key, false, true)) return std::nullopt;
  return TypeRecord{t->get(t->fieldPos(col::OK)).str(), t->get(t->fieldPos(col::DESCR)).str()};
}

std::shared_ptr<CompiledSection> compiledSection(Runtime& rt, const std::string& key,
                                                 SectionKind kind, const Value& cache) {
  // A cached posting section is returned before the type record is read, so neither the lookup nor
  // the flag test runs again while the caller keeps that cache.
  if (kind == SectionKind::Posting)
    if (auto s = cached(cache, key)) return s;
  std::optional<TypeRecord> type = readType(rt, key);
  if (!type) {
    tell(rt, text::kNoType + key);
    return nullptr;
  }
  const char* name = sectionName(kind);
  if (flagged(type->ok, name)) h_End(rt, 1, text::kFlagged + key);
  SectionError err;
  auto s = compileSection(&rt, sectionOf(type->descr, name), kind, &err);
  // Relies on h_End not returning: a null section must reach neither the cache nor the caller from
  // here. The key is added to the position only for posting sections.
  if (!s) h_End(rt, 1, err.reason + errorPosition(err, kind == SectionKind::Posting ? key : ""));
  if (kind == SectionKind::Posting) remember(cache, key, s);
  return s;
}

bool iniProcess(Runtime& rt, const std::string& key, const Value& cache) {
  auto s = compiledSection(rt, key, SectionKind::Init, cache);
  if (!s) return true;
  const Block* b = s->find("#RIND");
  // Only an abandoned run gives false; a section without "#RIND" has nothing to run and passes.
  return !b || !runBlock(rt, *s, *b).abandoned;
}

bool valProcess(Runtime& rt, const std::string& key, const std::string& block, const Value& cache) {
  auto s = compiledSection(rt, key, SectionKind::Validation, cache);
  if (!s) return false;
  const Block* b = s->find(block);
  return !b || !runBlock(rt, *s, *b).abandoned;
}

int cntProcess(Runtime& rt, const std::string& key, const std::string& block, const Value& cache) {
  auto s = compiledSection(rt, key, SectionKind::Posting, cache);
  if (!s) return 0;
  const Block* b = s->find(block);
  if (!b) return 0;
  auto& areas = coreState(rt).areas;
  // The caller's work area is noted before "cexp1" is selected and restored after the run, so the
  // block may change areas freely. When areaOf finds none (0), the block starts in the caller's
  // area.
  const int caller = areas.current();
  if (int a = areas.areaOf("cexp1")) areas.select(a);
  RunOutcome out = runBlock(rt, *s, *b);
  areas.select(caller);
  return out.appended;
}

bool blockExists(Runtime& rt, const std::string& key, SectionKind kind, const std::string& block,
                 const Value& cache, int* rows) {
  // Asking goes through the full compile, so it can show the missing type message or end the run;
  // for a posting section it also fills the cache for a later cntProcess.
  auto s = compiledSection(rt, key, kind, cache);
  const Block* b = s ? s->find(block) : nullptr;
  if (rows) *rows = b ? static_cast<int>(b->rows.size()) : 0;
  return b != nullptr;
}

}  // namespace qv::doctypes
