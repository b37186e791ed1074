// Bulk operations: copies, text exports, locate, evaluation. Layer: platform/table.
#include "platform/table/bulk.h"

#include <vector>

#include "platform/value/text.h"

namespace qv::table {

namespace {

// Positions on the scope's first record.
Status scopeStart(Table& t, const Scope& s) {
  switch (s.kind) {
    case Scope::All:
      return t.goTop();
    case Scope::Record:
      return t.goTo(s.n);
    default:
      // Next and Rest start from the current record. If that one is hidden, the skip moves on to
      // the next visible one; at end of file there is nothing to do.
      return t.eof() ? Status::Ok() : (t.visible() ? Status::Ok() : t.skip(1));
  }
}

// Calls f on the records of the scope, moving the table itself. The limits are tested before a
// record is used, and the step to the next record comes last, so any early stop leaves the table
// on the record where it stopped.
Status forEach(Table& t, const Scope& s, const std::function<Status(bool*)>& f) {
  QV_TRY(scopeStart(t, s));
  std::uint32_t done = 0;
  while (!t.eof()) {
    if (s.kind == Scope::Next && done >= s.n) break;
    if (s.whileCond && !s.whileCond()) break;
    // Counted before forCond is asked: NEXT 2 looks at two visible records, even if forCond passes
    // over both.
    ++done;
    if (!s.forCond || s.forCond()) {
      bool more = true;
      QV_TRY(f(&more));
      // Leaves without the skip; locate() relies on this to stay on the record it found.
      if (!more) break;
    }
    if (s.kind == Scope::Record) break;
    QV_TRY(t.skip(1));
  }
  return Status::Ok();
}

Status writeText(Env& env, const std::string& path, const std::string& data) {
  std::unique_ptr<File> f;
  OpenOptions o;
  o.write = o.create = o.truncate = true;
  QV_TRY(env.open(path, o, &f));
  return f->writeAt(0, data.data(), data.size());
}

}  // namespace

Status copyStructure(Table& src, const std::string& path) {
  return Table::create(Env::posix(), path, src.fields());
}

Status appendFrom(Table& dst, Table& src, const Scope& scope) {
  std::vector<std::pair<int, int>> map;  // src pos -> dst pos
  for (int i = 1; i <= src.fieldCount(); ++i) {
    int j = dst.fieldPos(src.fields()[static_cast<std::size_t>(i - 1)].name);
    // fieldPos counts from 1 and gives 0 for a missing name, hence the test of j and the j - 1.
    if (j && dst.fields()[static_cast<std::size_t>(j - 1)].type ==
                 src.fields()[static_cast<std::size_t>(i - 1)].type)
      map.emplace_back(i, j);
  }
  return forEach(src, scope, [&](bool*) {
    QV_TRY(dst.append());
    for (auto [i, j] : map) {
      Status s = dst.put(j, src.get(i));
      if (!s.ok() && !s.is(StatusCode::Overflow))
        return s;  // a number too wide for a narrower field stays blank
    }
    if (src.deleted()) QV_TRY(dst.deleteRecord());
    // Written out before the lock is released, so that another user who then locks the record
    // finds it complete.
    QV_TRY(dst.flush());
    return dst.exclusive() ? Status::Ok() : dst.unlockRecord(dst.recNo());
  });
}

Status copyTo(Table& src, const std::string& path, const Scope& scope) {
  QV_TRY(copyStructure(src, path));
  std::unique_ptr<Table> dst;
  QV_TRY(Table::open(Env::posix(), path, {true, false, &src.settings()}, nullptr, &dst));
  QV_TRY(appendFrom(*dst, src, scope));
  // An exclusive table can hold appended records back, so a write error may show only here; the
  // status must reach the caller.
  return dst->close();
}

Status copyToSdf(Table& src, const std::string& path, const Scope& scope) {
  std::string out;
  // The whole text is gathered in memory first; if the walk fails, the output file has not been
  // opened.
  QV_TRY(forEach(src, scope, [&](bool*) {
    const auto& raw = src.rawRecord();
    for (const auto& f : src.fields()) {
      // A memo field's bytes in the record are only a reference into the memo file, not text.
      if (f.type == 'M') continue;
      out.append(raw.data() + f.offset, static_cast<std::size_t>(f.width));
    }
    out += "\r\n";
    return Status::Ok();
  }));
  out += '\x1A';
  return writeText(Env::posix(), path, out);
}

Status copyToDelimited(Table& src, const std::string& path, char delimiter, char separator,
                       const Scope& scope) {
  std::string out;
  QV_TRY(forEach(src, scope, [&](bool*) {
    const auto& raw = src.rawRecord();
    bool first = true;
    for (const auto& f : src.fields()) {
      if (f.type == 'M') continue;
      // Put before each field but the first one written, so a memo field that is passed over
      // leaves no doubled separator.
      if (!first) out += separator;
      first = false;
      std::string v(raw.data() + f.offset, static_cast<std::size_t>(f.width));
      if (f.type == 'C') {
        // Only trailing blanks go from a character field, since leading ones are content; other
        // types lose both.
        v = rtrimBlanks(v);
        out += delimiter + v + delimiter;
      } else {
        out += trimBlanks(v);
      }
    }
    out += "\r\n";
    return Status::Ok();
  }));
  out += '\x1A';
  return writeText(Env::posix(), path, out);
}

Status evalRecords(Table& t, const Scope& scope, const std::function<bool()>& f) {
  return forEach(t, scope, [&](bool* more) {
    *more = f();
    return Status::Ok();
  });
}

Status locate(Table& t, const std::function<bool()>& cond, const Scope& scope) {
  bool hit = false;
  QV_TRY(forEach(t, scope, [&](bool* more) {
    hit = cond();
    *more = !hit;
    return Status::Ok();
  }));
  // A NEXT or WHILE limit can end the search in the middle of the table; going one past the last
  // record gives the end of file that a miss promises.
  if (!hit && !t.eof()) QV_TRY(t.goTo(t.lastRec() + 1));
  t.setFound(hit);
  return Status::Ok();
}

Status continueLocate(Table& t, const std::function<bool()>& cond) {
  if (t.eof()) {
    t.setFound(false);
    return Status::Ok();
  }
  // Steps off the current record first, or the last hit would be found again.
  QV_TRY(t.skip(1));
  Scope rest;
  rest.kind = Scope::Rest;
  return locate(t, cond, rest);
}

}  // namespace qv::table
