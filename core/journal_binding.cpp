// The journal and the log bound to a run (see journal_binding.h).
#include "core/journal_binding.h"

#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/locks.h"
#include "core/station.h"

#include <memory>

#include "core/columns/columns.h"

namespace qv {
namespace {

const CatalogueEntry* entryOf(CoreState& s, const std::string& alias) {
  for (const CatalogueEntry& e : s.registry)
    if (!e.removed && e.alias == alias) return &e;
  return nullptr;
}

// The table of a catalogue entry for the rollback: exclusively and without
// its indexes, whose files are listed for the rebuild that follows.
Status openForRollback(Env& env, const table::TableSettings& settings, const CatalogueEntry& e,
                       RollbackTable* out, table::KeyCompiler* keys) {
  table::OpenMode m;
  m.exclusive = true;
  m.settings = &settings;
  QV_TRY(table::Table::open(env, table::tableFileName(settings, e.file, ".DBF"), m, keys,
                            &out->owned));
  out->table = out->owned.get();
  for (const std::string& idx : e.indexes) {
    if (idx.empty()) break;
    out->indexFiles.push_back(table::tableFileName(settings, idx, ".NTX"));
  }
  return Status::Ok();
}

}  // namespace

JournalConfig journalConfigFor(Runtime& rt) {
  CoreState& s = coreState(rt);
  JournalConfig c;
  c.env = &s.areas.env();
  if (const CatalogueEntry* j = entryOf(s, "jrn")) c.dir = j->dir;
  c.station = h_StatId();
  c.applCode = rt.getVar("H_APPLCODE").str();
  c.openTable = [&s](const std::string& alias, RollbackTable* out) {
    const CatalogueEntry* e = entryOf(s, alias);
    if (!e) return Status(StatusCode::NotFound, alias + ": not in the catalogue");
    int area = s.areas.areaOf(alias);
    if (area > 0 && s.areas.table(area)) {
      out->table = s.areas.table(area);  // its pending change: the rollback decides
      return Status::Ok();
    }
    return openForRollback(s.areas.env(), s.areas.settings(), *e, out, s.areas.keyCompiler());
  };
  c.commitAll = [&s] { return s.areas.commitAll(true); };
  c.faults = &s.areas.faults();
  c.settings = &s.areas.settings();
  // "Asteptati !" on the message line while the rollback runs; the row as it
  // was afterwards.
  Runtime* r = &rt;
  auto shown = std::make_shared<bool>(false);
  c.message = [r, shown](const std::string& text) {
    const CoreScreen& scr = coreScreen(*r);
    if (!text.empty()) {
      if (!*shown) scr.saveBottomRow();
      *shown = true;
      scr.messageLine(text);
    } else if (*shown) {
      *shown = false;
      scr.restoreBottomRow();
    }
  };
  // The "Atentie !" window (never in batch mode: nobody would answer it).
  c.warn = [r](const std::vector<std::string>& lines) {
    if (batchMode(*r)) return;
    OptionRequest w;
    w.kind = "W";
    w.palette = col::WARNING;
    w.title = "Atentie !";
    w.lines = lines;
    w.buttons = {" Continuare "};
    coreScreen(*r).optionWindow(w);
  };
  // Waiting for another workstation's transaction: the message line, the
  // idle hook around each pause, the retry-or-abandon box.
  c.askRetry = [r](const std::string& text) { return waitForLan(*r, text); };
  c.pause = [r](int ms) { return coreScreen(*r).keyWait(ms / 1000.0) == 27; };  // Esc
  c.waitBox = [r](const std::vector<std::string>& lines) {
    if (!batchMode(*r)) coreScreen(*r).waitBox(lines);
  };
  c.title = [&s](const std::string& alias) {
    const CatalogueEntry* e = entryOf(s, alias);
    return e ? e->title : std::string();
  };
  return c;
}

OpLogConfig opLogConfigFor(Runtime& rt) {
  CoreState& s = coreState(rt);
  OpLogConfig c;
  c.env = &s.areas.env();
  if (const CatalogueEntry* e = entryOf(s, "hlog")) {
    c.path = table::tableFileName(s.areas.settings(), e->file, ".DBF");
    c.access = e->access;
    c.fileName = e->file;
    c.title = e->title;
  }
  // The log waits as every lock of the run does: the message line, the
  // idle hook around each pause, then " Reluare " / " Abandon ".
  c.wait = [&rt](const std::function<bool()>& attempt, const std::string& message, double step) {
    return retryRule(rt, attempt, std::nullopt, step, message);
  };
  c.readOnlyRun = [&s] { return s.accessMode == "R"; };
  c.applCode = rt.getVar("H_APPLCODE").str();
  Value idnt = rt.getVar("H_APPLIDNT");
  if (idnt.isArray() && idnt.arrayRef()->items.size() >= 3)
    c.version = idnt.arrayRef()->items[2].str();
  Value day = rt.getVar("DATAAPPL");
  if (day.isDate()) c.applDate = day.date();
  c.applDateNow = [&rt] {
    Value d = rt.hasVar("DATAAPPL") ? rt.getVar("DATAAPPL") : Value();
    return d.isDate() ? d.date() : Date{};
  };
  c.station = h_StatId();
  std::string jrnDir;
  if (const CatalogueEntry* j = entryOf(s, "jrn")) jrnDir = j->dir;
  Env* env = &s.areas.env();
  c.changesBlocked = [jrnDir, env, appl = c.applCode] {
    return !jrnDir.empty() && changesBlockedFor(*env, jrnDir, appl);
  };
  c.commitAll = [&s] { (void)s.areas.commitAll(false); };
  return c;
}

bool viewPrintLogged(Runtime& rt) {
  return xparam_Gdanu(rt, "JURNAL_OPERATII", "JRN_VIEWPRINT", "NU");
}

void installParamContext(Runtime& rt) {
  CoreState& s = coreState(rt);
  ParamContext ctx;
  ctx.stateMemo = [&s]() -> std::optional<std::string> {
    const CatalogueEntry* e = entryOf(s, "stat");
    if (!e) return std::nullopt;
    std::unique_ptr<table::Table> t;
    table::OpenMode m;
    m.readOnly = true;
    m.settings = &s.areas.settings();
    if (!table::Table::open(s.areas.env(), table::tableFileName(*m.settings, e->file, ".DBF"), m,
                            nullptr, &t)
             .ok() ||
        !t->goTo(1).ok() || t->eof())
      return std::nullopt;
    int pos = t->fieldPos(col::DESCR);
    return pos ? t->get(pos).str() : std::string();
  };
  ctx.reader = formulaParamReader(rt);
  setParamContext(rt, std::move(ctx));
}

void installFatalLog(Runtime& rt, OpLog& log) {
  coreState(rt).logFatal = [&log](const std::string& message) {
    OpContext c;
    c.oper = '!';
    if (!log.lock(c)) return false;
    bool ok = log.log('<', c, false, message);
    log.unlock();
    return ok;
  };
}

}  // namespace qv
