// The table built-ins of the formula language (RECNO, DBSEEK, RLOCK, ...).
//
// Layer: platform/table/formula. Each acts on the current work
// area of the runtime's TableBinding; with no table there it answers as an
// unused area does (RECNO 0, EOF .T., "" ...). Sections: helpers, position
// and state, fields and structure, orders and filters, locks and changes,
// areas and files.
#include <cctype>

#include "platform/table/bulk.h"
#include "platform/table/formula/formula_binding.h"

namespace qv::table {

namespace {

// ---- helpers ----------------------------------------------------------------

TableBinding* binding(Runtime& rt) {
  return TableBinding::of(rt);
}

// Null covers two cases, no binding and an area without a table, so a built-in that needs just the
// table gets by with one test.
Table* current(Runtime& rt) {
  TableBinding* b = binding(rt);
  return b ? b->areas().table() : nullptr;
}

// Runs a table step; a failure goes through the error route (naming `file`,
// the table or index the step opens or creates).
bool check(Runtime& rt, const Status& s, const char* op, const std::string& file = {}) {
  // On a failure the caller gets false; without a binding nothing is raised, so that false is then
  // the sole sign of it.
  if (s.ok()) return true;
  if (TableBinding* b = binding(rt)) b->raise(s, op, file);
  return false;
}

// The file a name given to an open or create step stands for.
std::string fileOf(Runtime& rt, const std::string& name, const char* ext) {
  TableBinding* b = binding(rt);
  return tableFileName(b ? b->areas().settings() : defaultTableSettings(), name, ext);
}

// The area named by a number or an alias argument (current when NIL).
int areaArg(Runtime& rt, const Value& v) {
  // 0 answers for a missing binding, and DBSELECTAREA also reads it as an alias that was not
  // found. A number is cut to an integer and not checked against the areas in use: 3.7 gives 3.
  TableBinding* b = binding(rt);
  if (!b) return 0;
  if (v.isNum()) return static_cast<int>(v.num());
  if (v.isText()) return b->areas().areaOf(v.str());
  return b->areas().current();
}

bool callCond(Runtime& rt, const Value& block) {
  if (!block.isBlock()) return true;
  Value r = rt.callBlock(block, {});
  return r.logical();
}

// ---- position and state -----------------------------------------------------

Value fRecno(Runtime& rt, Args&) {
  Table* t = current(rt);
  return Value::num(t ? t->recNo() : 0, 7, 0);
}
Value fLastrec(Runtime& rt, Args&) {
  Table* t = current(rt);
  return Value::num(t ? t->lastRec() : 0, 7, 0);
}
Value fEof(Runtime& rt, Args&) {
  Table* t = current(rt);
  // With no table EOF and BOF are both .T., so a script loop that runs until EOF ends at once.
  return Value::logical(!t || t->eof());
}
Value fBof(Runtime& rt, Args&) {
  Table* t = current(rt);
  return Value::logical(!t || t->bof());
}
Value fFound(Runtime& rt, Args&) {
  Table* t = current(rt);
  return Value::logical(t && t->found());
}
Value fDeleted(Runtime& rt, Args&) {
  Table* t = current(rt);
  return Value::logical(t && t->deleted());
}
Value fDbgotop(Runtime& rt, Args&) {
  if (Table* t = current(rt)) check(rt, t->goTop(), "DBGOTOP");
  return Value();
}
Value fDbgobottom(Runtime& rt, Args&) {
  if (Table* t = current(rt)) check(rt, t->goBottom(), "DBGOBOTTOM");
  return Value();
}
Value fDbgoto(Runtime& rt, Args& a) {
  // The clamp comes before the cast because converting a negative double to an unsigned integer is
  // undefined in C++. DBGOTO(-5) therefore asks for record 0.
  if (Table* t = current(rt))
    check(rt, t->goTo(static_cast<std::uint32_t>(std::max(0.0, a[0].num()))), "DBGOTO");
  return Value();
}
Value fDbskip(Runtime& rt, Args& a) {
  // A missing or non-numeric argument moves one record on, while an explicit 0 is passed as 0. The
  // sign is kept, so DBSKIP(-2) asks for two records back.
  if (Table* t = current(rt))
    check(rt, t->skip(a[0].isNum() ? static_cast<long>(a[0].num()) : 1), "DBSKIP");
  return Value();
}
// DBSEEK(key, [lSoft], [lLast])
Value fDbseek(Runtime& rt, Args& a) {
  Table* t = current(rt);
  if (!t) return Value::logical(false);
  // lLast is tested first and wins: DBSEEK(k, .T., .T.) seeks with Last and the soft flag has no
  // effect.
  SeekMode m = a[2].logical() ? SeekMode::Last : a[1].logical() ? SeekMode::Soft : SeekMode::Exact;
  check(rt, t->seek(a[0], m), "DBSEEK");
  // The answer is the table's found state, the one FOUND reads, and not the status of the seek,
  // which check has already dealt with.
  return Value::logical(t->found());
}

// ---- fields and structure ---------------------------------------------------

Value fFieldpos(Runtime& rt, Args& a) {
  Table* t = current(rt);
  return Value::num(t ? t->fieldPos(a[0].str()) : 0, 3, 0);
}
Value fFieldget(Runtime& rt, Args& a) {
  Table* t = current(rt);
  return t ? t->get(static_cast<int>(a[0].num())) : Value();
}
Value fFieldput(Runtime& rt, Args& a) {
  Table* t = current(rt);
  if (!t) return Value();
  int pos = static_cast<int>(a[0].num());
  // A refused value is raised and answers NIL. On success the caller gets back the argument as
  // passed, not the field as stored.
  if (!check(rt, t->put(pos, a[1]), "FIELDPUT")) return Value();
  return a[1];
}
Value fFieldname(Runtime& rt, Args& a) {
  Table* t = current(rt);
  int n = static_cast<int>(a[0].num());
  // Scripts count fields from 1 and the vector from 0, so the range test must come before the n -
  // 1 below. Position 0, or one past the last field, gives "" and no error.
  if (!t || n < 1 || n > t->fieldCount()) return Value::chr("");
  return Value::chr(t->fields()[static_cast<std::size_t>(n - 1)].name);
}
Value fFcount(Runtime& rt, Args&) {
  Table* t = current(rt);
  return Value::num(t ? t->fieldCount() : 0, 3, 0);
}
// Rows hold name, type, width and decimals, the column order DBCREATE reads, so the array can be
// fed back to it. No table gives an empty array.
Value fDbstruct(Runtime& rt, Args&) {
  Table* t = current(rt);
  std::vector<Value> rows;
  if (t)
    for (const auto& f : t->fields())
      rows.push_back(Value::array({Value::chr(f.name), Value::chr(std::string(1, f.type)),
                                   Value::num(f.width, 3, 0), Value::num(f.dec, 3, 0)}));
  return Value::array(std::move(rows));
}

// ---- orders and filters -----------------------------------------------------

Value fIndexkey(Runtime& rt, Args& a) {
  Table* t = current(rt);
  if (!t) return Value::chr("");
  // A missing, zero or negative number falls back to the order now set.
  int n = a[0].isNum() && a[0].num() > 0 ? static_cast<int>(a[0].num()) : t->order();
  return Value::chr(t->indexKey(n));
}
Value fIndexord(Runtime& rt, Args&) {
  Table* t = current(rt);
  return Value::num(t ? t->order() : 0, 1, 0);
}
Value fDbsetorder(Runtime& rt, Args& a) {
  if (Table* t = current(rt)) check(rt, t->setOrder(static_cast<int>(a[0].num())), "DBSETORDER");
  return Value();
}
Value fDbsetindex(Runtime& rt, Args& a) {
  TableBinding* b = binding(rt);
  if (b && b->areas().table())
    check(rt, b->areas().openIndex(a[0].str()), "DBSETINDEX", fileOf(rt, a[0].str(), ".NTX"));
  return Value();
}
Value fDbfilter(Runtime& rt, Args&) {
  Table* t = current(rt);
  return Value::chr(t ? t->filterText() : "");
}
// DBSETFILTER(bCondition, [cText])
Value fDbsetfilter(Runtime& rt, Args& a) {
  Table* t = current(rt);
  if (!t) return Value();
  Value block = a[0];
  std::string text = a[1].isText() ? a[1].str() : "";
  // Anything but a block, NIL included, takes the filter off, and a text passed with it is
  // dropped.
  if (!block.isBlock()) {
    t->clearFilter();
    return Value();
  }
  // The filter is called after this function has returned, so the lambda owns a copy of the block.
  // The runtime is held by pointer and must outlive the filter.
  Runtime* r = &rt;
  t->setFilter([r, block] { return callCond(*r, block); }, text);
  return Value();
}
Value fDbclearfilter(Runtime& rt, Args&) {
  if (Table* t = current(rt)) t->clearFilter();
  return Value();
}

// ---- locks and changes ------------------------------------------------------

Value fNeterr(Runtime& rt, Args& a) {
  TableBinding* b = binding(rt);
  if (!b) return Value::logical(false);
  // Read before the write, so the caller sees the old flag: with it set, NETERR(.F.) answers .T.
  // and clears it.
  bool was = b->areas().netErr();
  if (a[0].isLogical()) b->areas().setNetErr(a[0].logical());
  return Value::logical(was);
}
// A refusal by another workstation is a plain .F.; other failures raise.
Value lockResult(Runtime& rt, const Status& s, const char* op) {
  // Locked has to be caught ahead of check, which would raise it like an error.
  if (s.is(StatusCode::Locked)) return Value::logical(false);
  return Value::logical(check(rt, s, op));
}
Value fRlock(Runtime& rt, Args&) {
  Table* t = current(rt);
  if (!t || t->eof()) return Value::logical(false);
  return lockResult(rt, t->lockRecord(), "RLOCK");
}
Value fDbrlock(Runtime& rt, Args& a) {
  Table* t = current(rt);
  if (!t) return Value::logical(false);
  std::uint32_t r = a[0].isNum() ? static_cast<std::uint32_t>(a[0].num()) : t->recNo();
  // With 10 records, DBRLOCK(11) gives .F. quietly: no lock is tried and no error raised.
  if (r < 1 || r > t->lastRec()) return Value::logical(false);
  return lockResult(rt, t->lockRecord(r), "DBRLOCK");
}
Value fFlock(Runtime& rt, Args&) {
  Table* t = current(rt);
  if (!t) return Value::logical(false);
  return lockResult(rt, t->lockFile(), "FLOCK");
}
Value fDbrunlock(Runtime& rt, Args& a) {
  Table* t = current(rt);
  if (!t) return Value();
  // Without a record number this makes the same call as DBUNLOCK; it does not stop at the current
  // record.
  if (a[0].isNum())
    check(rt, t->unlockRecord(static_cast<std::uint32_t>(a[0].num())), "DBRUNLOCK");
  else
    check(rt, t->unlockAll(), "DBRUNLOCK");
  return Value();
}
Value fDbunlock(Runtime& rt, Args&) {
  if (Table* t = current(rt)) check(rt, t->unlockAll(), "DBUNLOCK");
  return Value();
}
Value fDbunlockall(Runtime& rt, Args&) {
  if (TableBinding* b = binding(rt)) check(rt, b->areas().unlockAll(), "DBUNLOCKALL");
  return Value();
}
// DBAPPEND([lReleaseLocks]): record locks are kept unless .T. is passed.
Value fDbappend(Runtime& rt, Args& a) {
  TableBinding* b = binding(rt);
  Table* t = current(rt);
  if (!b || !t) return Value();
  // The release comes before the append so that it cannot drop a lock the append itself takes.
  if (a[0].logical()) check(rt, t->unlockAll(), "DBAPPEND");
  Status s = b->areas().append();
  // A locked append is not raised, and NIL comes back as it does on success, so the return value
  // does not tell a script whether a record was added.
  if (!s.is(StatusCode::Locked)) check(rt, s, "DBAPPEND");
  return Value();
}
Value fDbcommit(Runtime& rt, Args&) {
  if (Table* t = current(rt)) check(rt, t->commit(false), "DBCOMMIT");
  return Value();
}
Value fDbcommitall(Runtime& rt, Args&) {
  if (TableBinding* b = binding(rt)) check(rt, b->areas().commitAll(false), "DBCOMMITALL");
  return Value();
}
Value fDbdelete(Runtime& rt, Args&) {
  if (Table* t = current(rt)) check(rt, t->deleteRecord(), "DBDELETE");
  return Value();
}
Value fDbrecall(Runtime& rt, Args&) {
  if (Table* t = current(rt)) check(rt, t->recall(), "DBRECALL");
  return Value();
}
// DBEVAL(bBlock, [bFor], [bWhile], [nNext], [nRecord], [lRest])
Value fDbeval(Runtime& rt, Args& a) {
  Table* t = current(rt);
  if (!t || !a[0].isBlock()) return Value();
  Scope s;
  // The lambdas below capture these copies by reference, which holds because evalRecords runs to
  // its end inside this function. A scope kept for later would have to own them.
  Value forB = a[1], whileB = a[2], block = a[0];
  if (forB.isBlock()) s.forCond = [&] { return callCond(rt, forB); };
  if (whileB.isBlock()) s.whileCond = [&] { return callCond(rt, whileB); };
  // The first match wins: a record number beats a count, and a count beats lRest. DBEVAL(b,,,5,3)
  // works on record 3 and ignores the 5.
  if (a[4].isNum()) {
    s.kind = Scope::Record;
    s.n = static_cast<std::uint32_t>(a[4].num());
  } else if (a[3].isNum()) {
    s.kind = Scope::Next;
    s.n = static_cast<std::uint32_t>(a[3].num());
  } else if (a[5].logical() || whileB.isBlock()) {
    // A while block is enough to choose Rest, so the walk starts at the current record and not at
    // the top, where the condition might fail at once.
    s.kind = Scope::Rest;
  }
  check(rt,
        evalRecords(*t, s,
                    [&] {
                      // The block's own value is dropped and true returned in its place, so a
                      // block that ends in .F. does not steer the walk.
                      rt.callBlock(block, {});
                      return true;
                    }),
        "DBEVAL");
  return Value();
}

// ---- areas and files --------------------------------------------------------

Value fSelect(Runtime& rt, Args& a) {
  TableBinding* b = binding(rt);
  if (!b) return Value::num(0, 3, 0);
  if (a.count() == 0 || a[0].isNil()) return Value::num(b->areas().current(), 3, 0);
  return Value::num(areaArg(rt, a[0]), 3, 0);
}
Value fAlias(Runtime& rt, Args& a) {
  TableBinding* b = binding(rt);
  if (!b) return Value::chr("");
  return Value::chr(b->areas().alias(a[0].isNum() ? static_cast<int>(a[0].num()) : 0));
}
Value fUsed(Runtime& rt, Args&) {
  return Value::logical(current(rt) != nullptr);
}
Value fDbselectarea(Runtime& rt, Args& a) {
  TableBinding* b = binding(rt);
  if (!b) return Value();
  int n = areaArg(rt, a[0]);
  // An unknown alias yields 0 too; the isNum test keeps a misspelt name from landing in a free
  // area, and it goes on to the error below.
  if (n == 0 && a[0].isNum()) n = b->areas().firstFree(1);  // SELECT 0: a free area
  if (n == 0) {
    rt.raise(ErrorKind::NoAlias, 1002, "Alias does not exist", "DBSELECTAREA", {a[0]});
    return Value();
  }
  b->areas().select(n);
  return Value();
}
// DBUSEAREA([lNewArea], [cDriver], cFile, [cAlias], [lShared], [lReadOnly])
Value fDbusearea(Runtime& rt, Args& a) {
  TableBinding* b = binding(rt);
  if (!b) return Value();
  // The new area is selected before the open, and this function does not switch back if the open
  // fails.
  if (a[0].logical()) b->areas().select(b->areas().firstFree(1));
  OpenMode m;
  // Sharing is the default: it takes an explicit .F. for lShared to open the table exclusively,
  // and NIL leaves it shared.
  m.exclusive = a[4].isLogical() && !a[4].logical();
  m.readOnly = a[5].logical();
  Status s = b->areas().use(a[2].str(), a[3].isText() ? a[3].str() : "", m);
  // There are three outcomes: success moves to the top, a locked table returns NIL without an
  // error, and other failures are raised with the .DBF name.
  if (s.ok()) {
    check(rt, b->areas().table()->goTop(), "DBUSEAREA");  // a table opens on its first record
  } else if (!s.is(StatusCode::Locked)) {
    check(rt, s, "DBUSEAREA", fileOf(rt, a[2].str(), ".DBF"));
  }
  return Value();
}
Value fDbclosearea(Runtime& rt, Args&) {
  if (TableBinding* b = binding(rt)) check(rt, b->areas().close(), "DBCLOSEAREA");
  return Value();
}
Value fDbcloseall(Runtime& rt, Args&) {
  if (TableBinding* b = binding(rt)) b->areas().closeAll();
  return Value();
}
// DBCREATE(cFile, aStruct): aStruct rows {name, type, width, decimals}.
Value fDbcreate(Runtime& rt, Args& a) {
  Structure s;
  if (a[1].isArray())
    for (const Value& row : a[1].arrayRef()->items) {
      // Rows that are not arrays or have fewer than three items are skipped without an error, and
      // the create goes on with the fields that remain.
      if (!row.isArray() || row.arrayRef()->items.size() < 3) continue;
      const auto& it = row.arrayRef()->items;
      FieldDesc f;
      f.name = it[0].str();
      // Just the first character counts: "NUMERIC" becomes 'N'. An empty type becomes 'C'.
      f.type = it[1].str().empty() ? 'C' : it[1].str()[0];
      f.width = static_cast<int>(it[2].num());
      f.dec = it.size() > 3 ? static_cast<int>(it[3].num()) : 0;
      s.push_back(f);
    }
  TableBinding* b = TableBinding::of(rt);
  // The create works without a binding too, on the POSIX environment and the default settings,
  // since it writes a file and needs no work area.
  Env& env = b ? b->areas().env() : Env::posix();
  const TableSettings& ts = b ? b->areas().settings() : defaultTableSettings();
  const std::string file = tableFileName(ts, a[0].str(), ".DBF");
  check(rt, Table::create(env, file, s), "DBCREATE", file);
  return Value();
}

}  // namespace

// Adds the built-ins above to the registry from one table of name, function, and lowest and
// highest argument count. Two names may share a function, as RECCOUNT does with LASTREC.
void registerTableFunctions(Registry& reg) {
  struct {
    const char* name;
    Registry::RawFn fn;
    int min, max;
  } const table[] = {
      {"RECNO", fRecno, 0, 0},
      {"LASTREC", fLastrec, 0, 0},
      {"RECCOUNT", fLastrec, 0, 0},
      {"EOF", fEof, 0, 0},
      {"BOF", fBof, 0, 0},
      {"FOUND", fFound, 0, 0},
      {"DELETED", fDeleted, 0, 0},
      {"SELECT", fSelect, 0, 1},
      {"ALIAS", fAlias, 0, 1},
      {"USED", fUsed, 0, 0},
      {"FIELDPOS", fFieldpos, 1, 1},
      {"FIELDGET", fFieldget, 1, 1},
      {"FIELDPUT", fFieldput, 2, 2},
      {"FIELDNAME", fFieldname, 1, 1},
      {"FCOUNT", fFcount, 0, 0},
      {"DBSTRUCT", fDbstruct, 0, 0},
      {"INDEXKEY", fIndexkey, 0, 1},
      {"INDEXORD", fIndexord, 0, 0},
      {"DBFILTER", fDbfilter, 0, 0},
      {"NETERR", fNeterr, 0, 1},
      {"RLOCK", fRlock, 0, 0},
      {"FLOCK", fFlock, 0, 0},
      {"DBRLOCK", fDbrlock, 0, 1},
      {"DBRUNLOCK", fDbrunlock, 0, 1},
      {"DBUNLOCK", fDbunlock, 0, 0},
      {"DBUNLOCKALL", fDbunlockall, 0, 0},
      {"DBAPPEND", fDbappend, 0, 1},
      {"DBCOMMIT", fDbcommit, 0, 0},
      {"DBCOMMITALL", fDbcommitall, 0, 0},
      {"DBSEEK", fDbseek, 1, 3},
      {"DBSKIP", fDbskip, 0, 1},
      {"DBGOTOP", fDbgotop, 0, 0},
      {"DBGOBOTTOM", fDbgobottom, 0, 0},
      {"DBGOTO", fDbgoto, 1, 1},
      {"DBDELETE", fDbdelete, 0, 0},
      {"DBRECALL", fDbrecall, 0, 0},
      {"DBEVAL", fDbeval, 1, 6},
      {"DBCREATE", fDbcreate, 2, 4},
      {"DBUSEAREA", fDbusearea, 0, 7},
      {"DBCLOSEAREA", fDbclosearea, 0, 0},
      {"DBCLOSEALL", fDbcloseall, 0, 0},
      {"DBSELECTAREA", fDbselectarea, 1, 1},
      {"DBSETINDEX", fDbsetindex, 1, 1},
      {"DBSETORDER", fDbsetorder, 1, 1},
      {"DBSETFILTER", fDbsetfilter, 0, 2},
      {"DBCLEARFILTER", fDbclearfilter, 0, 0},
  };
  for (const auto& e : table) {
    auto& entry = reg.add(e.name, e.fn, e.min, e.max);
    std::string n = e.name;
    // The match is by name, so a row added or renamed in the table gets this restriction only if
    // it is listed here as well. Comparing through std::string matters: == on two const char*
    // would compare addresses.
    if (n == "DBCREATE" || n == "DBUSEAREA" || n == "DBCLOSEAREA" || n == "DBCLOSEALL")
      entry.scriptsOnly();
  }
}

}  // namespace qv::table
