// Index checks at open (see index_check.h).
#include "core/index_check.h"

#include <vector>

#include "core/status_text.h"
#include "platform/value/text.h"

namespace qv {
namespace {

Status damaged(const std::string& path, const std::string& why) {
  return Status(StatusCode::Corrupt, path + ": " + why);
}

Status otherKey(const std::string& path, const std::string& expr, const std::string& catalogueKey) {
  return damaged(
      path, "cheia indexului este \"" + expr + "\", iar catalogul cere \"" + catalogueKey + "\"");
}

}  // namespace

IndexChecks& indexChecksOf(Runtime& rt) {
  return rt.ext<IndexChecks>();
}

Status checkIndexKey(Env& env, const std::string& path, const std::string& catalogueKey) {
  table::NtxFile::Shape shape;
  if (upperNoBlanks(catalogueKey).empty() || !table::NtxFile::readShape(env, path, &shape).ok())
    return Status::Ok();
  if (!sameKeyExpression(shape.expr, catalogueKey)) return otherKey(path, shape.expr, catalogueKey);
  return Status::Ok();
}

bool sameKeyExpression(const std::string& a, const std::string& b) {
  return upperNoBlanks(a) == upperNoBlanks(b);
}

// The key is compared on each call, even for a file already walked, because done remembers the
// path alone and not the catalogue key it was held against.
Status checkIndex(table::Table& t, int n, const std::string& catalogueKey, IndexChecks& done) {
  table::NtxFile* x = t.index(n);
  if (!x) return Status(StatusCode::Invalid, "order " + std::to_string(n));
  const std::string& path = x->path();
  if (!upperNoBlanks(catalogueKey).empty() && !sameKeyExpression(x->expr(), catalogueKey))
    return otherKey(path, x->expr(), catalogueKey);
  if (done.walked.count(path)) return Status::Ok();
  std::uint32_t records = t.lastRec();
  // Indexed directly by record number; slot 0 stays unused because numbering starts at 1.
  std::vector<bool> seen(static_cast<std::size_t>(records) + 1, false);
  std::string bad;
  QV_TRY(x->beginRead());
  // The callback returns nothing, so it cannot stop the walk: the first fault stays in bad and
  // later entries are passed over.
  Status s = x->check([&](const table::NtxFile::Entry& e) {
    if (!bad.empty()) return;
    if (e.recno == 0 || e.recno > records) {
      // Another workstation may have appended since the count was read.
      if (e.recno > records && e.recno <= t.lastRec()) {
        records = t.lastRec();
        // Growing keeps the marks already set, so duplicates are still caught. With 10 records at
        // the start, an entry for 12 and a count now at 12, seen gets 13 slots and 12 is then
        // checked like the rest.
        seen.resize(static_cast<std::size_t>(records) + 1, false);
      } else {
        bad = "articolul " + std::to_string(e.recno) + " nu exista in tabela";
        return;
      }
    }
    if (seen[e.recno]) {
      bad = "articolul " + std::to_string(e.recno) + " apare de doua ori";
      return;
    }
    seen[e.recno] = true;
  });
  // Ends the read before either verdict returns, so a refused index does not leave it begun.
  x->endRead();
  if (!s.ok()) return damaged(path, "paginile nu pot fi parcurse (" + damageText(s.detail()) + ")");
  if (!bad.empty()) return damaged(path, bad);
  // Reached after a walk without faults; a refused file is not recorded and would be walked again
  // on the next call.
  done.walked.insert(path);
  return Status::Ok();
}

}  // namespace qv
