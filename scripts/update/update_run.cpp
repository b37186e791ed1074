// X_UPDATE step by step, and the start-up's settling of a killed conversion.
#include "scripts/update/update_run.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/columns/columns.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/error_handler.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/station.h"
#include "core/tables.h"
#include "platform/os/textfile.h"
#include "platform/table/table.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "scripts/interpreter/interpreter.h"
#include "scripts/store/hooks.h"
#include "scripts/update/container.h"
#include "scripts/update/download.h"
#include "scripts/update/signature.h"
#include "scripts/update/snapshot.h"
#include "scripts/update/update_text.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/viewer/textio.h"
#include "ui/viewer/textview.h"

namespace qv::scripts::update {

namespace {

constexpr const char* kOpLogAlias = "hlog";
constexpr const char* kJournalAlias = "jrn";
constexpr const char* kNotesAlias = "j_";
constexpr std::size_t kMessageWidth = 60;

// What the update knows of its run.
struct Ctx {
  Runtime& rt;
  ui::Toolkit& tk;
  Env& env;
  std::string product, programVersion, applCode, station, tempDir;
  std::string version;  // the update's, once read
};

std::string slot(Runtime& rt, const char* var, std::size_t i) {
  Value v = rt.getVar(var);
  if (!v.isArray() || v.arrayRef()->items.size() <= i) return "";
  const Value& s = v.arrayRef()->items[i];
  return s.isText() ? trimBlanks(s.str()) : "";
}

const CatalogueEntry* entryOf(Runtime& rt, const char* alias) {
  int n = slotOf(rt, alias);
  CoreState& s = coreState(rt);
  if (n <= 0 || static_cast<std::size_t>(n) > s.registry.size()) return nullptr;
  const CatalogueEntry& e = s.registry[static_cast<std::size_t>(n - 1)];
  return e.removed ? nullptr : &e;
}

std::string tableFile(const CatalogueEntry& e) {
  return e.file + ".DBF";
}

// A window "OW", palette WARNING: the chosen button (0 for Esc).
int ask(Ctx& c, std::vector<std::string> lines, std::vector<std::string> buttons,
        std::optional<std::string> title = std::nullopt) {
  auto w = ui::newOptions(c.tk, "OW", std::nullopt, std::nullopt, std::move(title),
                          Value::chr(col::WARNING), std::move(lines), std::move(buttons), 1);
  Value v = c.tk.popupWindow(w);
  return v.logical() ? ui::optionsChoice(*w) : 0;
}

void refuse(Ctx& c, const std::string& reason) {
  (void)ask(c, {"         Update " + c.product + " " + c.version, "", reason, ""}, {" Abandon "});
}

void error(Ctx& c, const std::string& text) {
  (void)c.tk.mesErr(text, 0.0);
}

// Step 1: where the package comes from; nullopt when the user left.
std::optional<std::string> chooseSource(Ctx& c) {
  std::string server = envValue(kServerSetting);
  if (server.empty()) server = kDefaultServer;
  std::string link = envValue(kLinkSetting);
  std::string source = server;
  if (!link.empty()) {
    int width = std::max(10, c.tk.maxCol() + 1 - 8);
    int n =
        ask(c,
            {"", "Alegeti sursa de unde se descarca update-ul:",
             "-pagina TAVIX Soft (presupune legatura la internet)",
             "-sursa alternativa:", " " + x_FileRight(link, static_cast<std::size_t>(width)), ""},
            {" Pagina TAVIX Soft ", " Sursa alternativa "});
    if (n == 0) return std::nullopt;
    if (n == 2) source = link;
  }
  std::string pkg = packageName(c.product, c.programVersion);
  if (networkSource(source)) return (source.back() == '/' ? source : source + "/") + pkg;
  std::string why;
  std::string dir = h_OsPath(source, true, &why);
  return h_AddPath(pkg, dir);
}

// Step 3: the running application's database version.
bool databaseVersion(Ctx& c, std::string* version) {
  const CatalogueEntry* apl = entryOf(c.rt, "apl");
  std::unique_ptr<table::Table> t;
  table::OpenMode m;
  m.readOnly = true;
  m.settings = &runTableSettings(c.rt);
  if (!apl || !table::Table::open(c.env, tableFile(*apl), m, nullptr, &t).ok()) {
    error(c, "Nu se poate deschide fisierul aplicatii !");
    return false;
  }
  int code = t->fieldPos(col::CODE), v = t->fieldPos("V");
  for (Status s = t->goTop(); s.ok() && !t->eof(); s = t->skip(1)) {
    if (!t->deleted() && trimBlanks(t->get(code).str()) == c.applCode) {
      *version = trimBlanks(t->get(v).str());
      return true;
    }
  }
  error(c, "Aplicatie neinregistrata in Aplicatii: " + c.applCode);
  return false;
}

// Step 4: package and signature fetched, the signature checked, the
// container read; the local copies erased on any failure.
bool fetchPackage(Ctx& c, const std::string& source, const std::string& file, std::string* text) {
  DownloadPlace place{c.tempDir, c.station};
  std::string sigFile = signatureName(file);
  auto erase = [&] {
    (void)c.env.remove(file);
    (void)c.env.remove(sigFile);
  };
  std::string why;
  if (!downloadOrUnpack(c.env, place, source, file, false, &why)) {
    erase();
    error(c, why);
    return false;
  }
  if (!c.env.exists(file)) {
    erase();
    error(c, "Nu s-a descarcat fisierul de update !");
    return false;
  }
  if (!downloadOrUnpack(c.env, place, signatureName(source), sigFile, false, &why) ||
      !readSignedPackage(c.rt, file, text)) {
    bool signedWell = false;
    std::string bytes, signature, keys;
    if (readWholeFile(c.env, file, &bytes).ok() && readWholeFile(c.env, sigFile, &signature).ok() &&
        readWholeFile(c.env, trustedKeysFile(c.rt), &keys).ok())
      signedWell = verifySignature(bytes, signature, keys);
    erase();
    error(c, signedWell ? std::string(kContainerError) : std::string(kSignatureError));
    return false;
  }
  return true;
}

// The UPDATE map of the script.
Value updateMap(Ctx& c, const std::string& source, const std::string& file,
                const std::string& dbVersion, const UpdateText& u, const std::string& logFile) {
  auto h = std::make_shared<HashData>();
  auto put = [&](const char* k, Value v) { h->put(Value::chr(k), std::move(v)); };
  std::vector<Value> mes{Value::chr(" ")};
  for (const std::string& m : u.messages) mes.push_back(Value::chr(m));
  std::string script;
  for (const std::string& l : u.script) script += l + "\r\n";
  const CatalogueEntry* cat =
      coreState(c.rt).registry.empty() ? nullptr : &coreState(c.rt).registry[0];
  put("UPD_LINK", Value::chr(source));
  put("UPD_FILE", Value::chr(file));
  put("BD_VERS", Value::chr(dbVersion));
  put("UPD_STRING", Value::chr(""));
  put("UPD_VERS", Value::chr(u.version));
  put("UPD_VERSMES", Value::array(std::move(mes)));
  put("UPD_EXEC", Value::logical(u.exec));
  put("UPD_SCRIPT", Value::chr(script));
  put("BD_NAME", Value::chr(cat ? h_FileName(h_CutSl(cat->dir)) : ""));
  put("PROGRAM", Value::chr(c.product));
  put("LOG_FILE", Value::chr(logFile));
  put("ERR", Value::logical(false));
  return Value::hash(h);
}

// Steps 7 and 8: the block's messages; true when the update may go on.
bool confirm(Ctx& c, const UpdateText& u) {
  std::string title = "Update " + c.product + " " + c.version;
  std::vector<std::string> lines{" "};
  for (const std::string& m : u.messages) lines.push_back(m.substr(0, kMessageWidth));
  if (!u.exec) {
    (void)ask(c, lines, {" Abandon "}, title);
    return false;
  }
  if (u.messages.empty()) return true;
  lines.push_back("");
  lines.push_back(" Executati ?");
  return ask(c, lines, {" DA ", " NU "}, title) == 1;
}

// Step 9: every writable catalogued table but the operations log open
// exclusively in its area, then the snapshot of their directories.
bool takeTables(Ctx& c, const std::string& logPath) {
  CoreState& s = coreState(c.rt);
  s.areas.closeAll();
  SnapshotPlan plan;
  plan.snapDir = snapshotDir(c.rt);
  std::set<std::string> dirs;
  const CatalogueEntry* oplog = entryOf(c.rt, kOpLogAlias);
  if (oplog) {
    for (const char* ext : {".DBF", ".DBT"}) plan.keep.push_back(oplog->file + ext);
    for (const std::string& i : oplog->indexes)
      if (!i.empty()) plan.keep.push_back(table::tableFileName(s.areas.settings(), i, ".NTX"));
  }
  plan.keep.push_back(logPath);
  // Every table held elsewhere is named, not only the first one met: a
  // screen open at another workstation holds its own table and the tables
  // it looks names up in.
  std::vector<std::string> held;
  for (std::size_t i = 0; i < s.registry.size(); ++i) {
    const CatalogueEntry& e = s.registry[i];
    if (e.removed || e.access != "W" || e.alias == kOpLogAlias || e.alias == kJournalAlias ||
        !c.env.exists(tableFile(e)))
      continue;
    if (!h_UseAlias(c.rt, {e.alias}, nullptr, "EW", 0.0)) {
      held.push_back(e.title);
      continue;
    }
    dirs.insert(e.dir);
  }
  if (!held.empty()) {
    s.areas.closeAll();
    std::string names;
    for (const std::string& t : held) names += (names.empty() ? "" : ", ") + t;
    error(c, (held.size() == 1 ? "Fisierul " + names + " este folosit"
                               : "Fisierele " + names + " sunt folosite") +
                 " la alta statie: update-ul nu se poate executa !");
    return false;
  }
  plan.dirs.assign(dirs.begin(), dirs.end());
  std::string why;
  if (!takeSnapshot(c.env, plan, &why).ok()) {
    s.areas.closeAll();
    error(c, why);
    return false;
  }
  return true;
}

// Step 12: V := the update's version in every record of the application.
bool recordVersion(Ctx& c) {
  int n = slotOf(c.rt, "apl");
  table::Table* t = n > 0 ? coreState(c.rt).areas.table(n) : nullptr;
  if (!t) return false;
  int code = t->fieldPos(col::CODE), v = t->fieldPos("V");
  for (Status s = t->goTop(); !t->eof(); s = t->skip(1)) {
    if (!s.ok()) return false;
    if (upperAscii(trimBlanks(t->get(code).str())).rfind(upperAscii(c.applCode), 0) == 0 &&
        !t->put(v, Value::chr(c.version)).ok())
      return false;
  }
  return t->commit(true).ok();
}

// Step 14: the note of the run in J_ (skipped while the notes file or its
// numbering command is not there).
void note(Ctx& c, bool failed, const std::string& log) {
  if (!hookDefined(c.rt, kHookJIncr) || !entryOf(c.rt, kNotesAlias)) return;
  HookResult r = runHook(c.rt, kHookJIncr, "", {{"J_02A", Value()}});
  Value number = c.rt.getVar("J_02A");
  if (!r.ok()) return;
  if (!h_UseAlias(c.rt, {kNotesAlias}, nullptr, "SW", 0.0)) {
    error(c, " Eroare deschidere Notite !");
    return;
  }
  table::Table* t = coreState(c.rt).areas.table(slotOf(c.rt, kNotesAlias));
  bool ok = t && t->lockFile().ok() && t->append().ok();
  // The columns of a definable file are "S" + the field code. The number
  // goes in as the column holds it (the command may answer either).
  auto set = [&](const char* field, Value v) {
    int p = t->fieldPos(field);
    if (p > 0 && t->fields()[static_cast<std::size_t>(p - 1)].type == 'C' && v.isNum())
      v = Value::chr(trimBlanks(strDefault(v)));
    else if (p > 0 && t->fields()[static_cast<std::size_t>(p - 1)].type == 'N' && v.isText())
      v = Value::num(std::atof(trimBlanks(v.str()).c_str()));
    ok = ok && p > 0 && t->put(p, std::move(v)).ok();
  };
  if (ok) {
    set(col::SJ_02A, number);
    int y = 0, m = 0, d = 0;
    c.env.today(&y, &m, &d);
    set(col::SJ_02B, Value::date(Date::fromYmd(y, m, d)));
    set(col::SJ_02C, Value::chr("UPG"));
    set(col::SJ_A1,
        Value::chr(std::string(failed ? "Err-" : "") + "Update " + c.product + " " + c.version));
    // The log's text without the end-of-file mark of a text file (a memo
    // ends at that character).
    std::string text = log;
    while (!text.empty() && text.back() == '\x1a') text.pop_back();
    set(col::SJ_O, Value::memo(text));
    ok = ok && t->commit(true).ok();
  }
  if (t) (void)t->unlockAll();
  (void)coreState(c.rt).areas.close(slotOf(c.rt, kNotesAlias));
  if (!ok) error(c, " Eroare salvare in Notite !");
}

// The opened log file, written line by line.
struct Log {
  ui::OutFile out;
  std::string path;
  bool put(const std::string& line) { return out.putLine(line).ok(); }
};

}  // namespace

std::function<void()>& statusLineHook(Runtime& rt) {
  struct Hook {
    std::function<void()> draw;
  };
  return rt.ext<Hook>().draw;
}

std::string trustedKeysFile(Runtime& rt) {
  std::string named = envValue(kKeysSetting);
  if (!named.empty()) return named;
  return h_Path(runEnv(rt).programPath()) + kKeysFileName;
}

std::string snapshotDir(Runtime& rt) {
  const CatalogueEntry* jrn = entryOf(rt, kJournalAlias);
  std::string dir = jrn ? jrn->dir : coreState(rt).dataDir;
  return h_AddSl(dir) + "UPDSNAP/";
}

bool readSignedPackage(Runtime& rt, const std::string& file, std::string* text) {
  text->clear();
  Env& env = runEnv(rt);
  std::string bytes, signature, keys;
  if (!readWholeFile(env, file, &bytes).ok() ||
      !readWholeFile(env, signatureName(file), &signature).ok() ||
      !readWholeFile(env, trustedKeysFile(rt), &keys).ok() ||
      !verifySignature(bytes, signature, keys))
    return false;
  return readContainer(bytes, text);
}

bool xUpdate(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return false;
  // The package and the log carry the name of the product served (slot 5;
  // a run without it serves its own product).
  std::string served = slot(rt, "H_APPLIDNT", 4);
  Ctx c{rt,
        *tk,
        runEnv(rt),
        served.empty() ? slot(rt, "H_APPLIDNT", 1) : served,
        slot(rt, "H_APPLIDNT", 2),
        trimBlanks(rt.getVar("H_APPLCODE").isText() ? rt.getVar("H_APPLCODE").str() : ""),
        h_StatId(),
        "",
        ""};
  const CatalogueEntry* tmp = entryOf(rt, "tmp");
  c.tempDir = tmp ? h_AddSl(tmp->dir) : h_AddSl(coreState(rt).dataDir);

  // 1. Source.
  std::optional<std::string> source = chooseSource(c);
  if (!source) return true;
  // 2. A read-only run.
  if (coreState(rt).accessMode == "R") {
    error(c, "Baza de date este cu regim de Consultare!");
    return true;
  }
  // 3. The database version.
  std::string dbVersion;
  if (!databaseVersion(c, &dbVersion)) return true;
  // 4. The package.
  std::string file = c.tempDir + packageName(c.product, c.programVersion);
  std::string text;
  if (!fetchPackage(c, *source, file, &text)) return true;
  struct Erase {
    Env& env;
    std::string file;
    ~Erase() {
      (void)env.remove(file);
      (void)env.remove(signatureName(file));
    }
  } erase{c.env, file};
  // 5. The text.
  UpdateText u = parseUpdateText(text, dbVersion);
  if (!u.wellFormed) {
    error(c, std::string(kStructureError));
    return true;
  }
  c.version = u.version;
  // 6. Checks.
  int cmp = compareVersions(u.version, dbVersion);
  if (cmp < 0) {
    refuse(c, "Baza de date este la o versiune mai mare (" + dbVersion + ")");
    return true;
  }
  if (cmp == 0) {
    refuse(c, "Baza de date este deja la versiunea: " + u.version);
    return true;
  }
  if (!u.blockFound) {
    refuse(c, "Nu se poate executa pe baza de date:" + dbVersion);
    return true;
  }
  // 7-8. Messages, confirmation.
  if (!confirm(c, u)) return true;
  // 9. Every table exclusive, the snapshot.
  std::string plainVersion = u.version;
  plainVersion.erase(std::remove_if(plainVersion.begin(), plainVersion.end(),
                                    [](char ch) { return ch == ' ' || ch == '.'; }),
                     plainVersion.end());
  std::string logName = "U" + c.applCode + "_" + plainVersion + "_" + c.station + ".TXT";
  std::string logPath = c.tempDir + logName;
  if (!takeTables(c, logPath)) return true;
  CoreState& s = coreState(rt);
  std::string snap = snapshotDir(rt);
  bool restored = false;
  auto putBack = [&] {
    s.areas.closeAll();
    if (!restoreSnapshot(c.env, snap).ok()) error(c, kRestoreFailed);
    restored = true;
  };
  // 10. The log.
  Log log{ui::OutFile(c.env), h_AbsPath(logPath)};
  log.out.init(logPath, false);
  if (!log.out.open().ok()) {
    putBack();
    error(c, "Nu se poate deschide fisierul " + logName);
    return true;
  }
  std::string company = x_SocData(rt, col::DENUMIRE);
  if (company.empty()) company = x_SocData(rt);
  Value map = updateMap(c, *source, file, dbVersion, u, logName);
  log.put("Update " + c.product + " " + u.version);
  log.put("Societatea:   " + company);
  log.put("Baza de date: " + map.hashRef()->find(Value::chr("BD_NAME"))->str());
  log.put(std::string(63, '~'));
  log.put("Fisier jurnal upgrade: " + log.path);
  log.put("");
  // 11. The script.
  bool ranOk = false, err = false;
  try {
    Runtime::Frame frame(rt, "X_UPDATE");
    rt.declarePrivate("UPDATE", map);
    std::string scriptText;
    for (const std::string& l : u.script) scriptText += l + "\r\n";
    Runtime::Outcome o = rt.protect([&] {
      return Value::logical(prgExec(rt, scriptText, nullptr, ScriptOrigin{"UPDATE", "", 0}));
    });
    Value after = rt.getVar("UPDATE");
    const Value* e = after.isHash() ? after.hashRef()->find(Value::chr("ERR")) : nullptr;
    err = e && e->isLogical() && e->logical();
    if (o.error) {
      log.put("*** " + unexpectedErrorText(*o.error));
      err = true;
    }
    ranOk = o.ok && o.value.logical();
  } catch (...) {
    putBack();
    throw;
  }
  // 12. The version, or the error line.
  if (err) {
    log.put("*** Update cu erori, nu se actualizeaza versiunea bazei de date!");
    putBack();
  } else if (ranOk && recordVersion(c)) {
    s.areas.closeAll();
    if (!dropSnapshot(c.env, snap).ok())
      error(c, "Copia bazei de date nu poate fi stearsa: " + snap);
    if (rt.registry().find("X_VERDB")) {
      std::vector<Value> a{Value::logical(true)};
      (void)rt.callFunction("X_VERDB", a);
    }
    if (statusLineHook(rt)) statusLineHook(rt)();
  } else {
    putBack();
  }
  // 13. The tables released, the log closed.
  s.areas.closeAll();
  (void)log.out.close();
  (void)restored;
  // 14. The note.
  if (ranOk || err) {
    std::string logText;
    (void)readWholeFile(c.env, logPath, &logText);
    note(c, err, logText);
  }
  // 15. The log shown.
  (void)ui::viewFile(c.tk, logPath, "Update " + c.product + " " + u.version, 150, 60,
                     std::string("VL"));
  (void)c.tk.mesHlp("Terminat", 0.0);
  return true;
}

Settled settleInterruptedUpdate(Runtime& rt) {
  Env& env = runEnv(rt);
  std::string snap = snapshotDir(rt);
  FileInfo info;
  if (!env.stat(snap, &info).ok()) return Settled::Nothing;
  const CatalogueEntry* apl = entryOf(rt, "apl");
  std::unique_ptr<table::Table> lock;
  if (apl) {
    table::OpenMode m;
    m.exclusive = true;
    m.settings = &runTableSettings(rt);
    Status s = table::Table::open(env, tableFile(*apl), m, nullptr, &lock);
    if (s.is(StatusCode::Locked)) return Settled::Busy;
  }
  bool restored = false;
  Status s = restoreSnapshot(env, snap, &restored);
  if (lock) (void)lock->close();
  if (!s.ok()) return Settled::Failed;
  return restored ? Settled::Restored : Settled::Nothing;
}

}  // namespace qv::scripts::update
