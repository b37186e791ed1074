// The start-up (see startup.h).
#include "core/startup.h"

#include <cctype>
#include <cstdio>

#include "core/catalogue.h"
#include "core/columns/columns.h"
#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/error_handler.h"
#include "core/files.h"
#include "core/interaction.h"
#include "core/paths.h"
#include "core/shutdown.h"
#include "core/windows_console.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// A slot holds the 1-based number of an entry in the registry, and 0 means none. These names are
// set to 0 before the catalogue is read, so one without a row counts as absent.
const char* const kFrameworkSlots[] = {"FILE", "FIL0", "COMP", "APL",  "DOC",  "LST",
                                       "TMP",  "IMG",  "ANX",  "DEMO", "PRN",  "JRN",
                                       "HLOG", "PRTS", "PAPS", "PDF",  "SCAT", "SPRO"};

// Declares the name or overwrites its value, so the start-up also works when the program has
// already declared it.
void publicVar(Runtime& rt, const char* name, Value v) {
  if (!rt.hasVar(name))
    rt.declarePublic(name, std::move(v));
  else
    rt.setVar(name, std::move(v));
}

void createPublics(Runtime& rt) {
  publicVar(rt, "H_OSPATHS", Value::chr("/"));
  publicVar(rt, "H_APPLNAME", Value::chr(""));
  // H_APPLIDNT must be set before h_Begin. Its second item, in lower case, becomes H_DOCUTIL;
  // without an array of at least two items that stays empty.
  Value idnt = rt.getVar("H_APPLIDNT");
  std::string product;
  if (idnt.isArray() && idnt.arrayRef()->items.size() >= 2)
    product = lowerAscii(idnt.arrayRef()->items[1].str());
  publicVar(rt, "H_DOCUTIL", Value::chr(product));
  publicVar(rt, "H_DOCOPEL", Value::chr(""));
  publicVar(rt, "H_SAYGETOBJ", Value());
  publicVar(rt, "H_MESESC", Value::chr("Shift F1-ajutor, Esc-abandon"));
  publicVar(rt, "H_MESANYKEY", Value::chr("Tastati orice pentru continuare"));
  publicVar(rt, "H_MESF1ESC", Value::chr("Shift F1-ajutor, F1-lista de valori, Esc-abandon"));
  publicVar(rt, "H_MESLOGIC", Value::chr("Shift F1-ajutor, D-da, N-nu, Esc-abandon"));
  publicVar(rt, "H_MESCALENDAR", Value::chr("Shift F1-ajutor, F1-calendar, Esc-abandon"));
  publicVar(rt, "H_MESWAIT", Value::chr("Asteptati !"));
  publicVar(rt, "H_LINKER", Value::chr(h_Build(runEnv(rt).systemName())));
  publicVar(rt, "H_JURCRRECNB", Value::num(1000000));
  publicVar(rt, "H_LBUTTONDOWN", Value::logical(false));
}

// Opens a catalogue file read-only and shared in an area under an alias.
bool openCatalogue(CoreState& s, int area, const std::string& file, const std::string& alias) {
  // The area is selected first because the table opens in the current one. Callers pass the
  // entry's number as the area.
  s.areas.select(area);
  return s.areas.use(file, alias, table::OpenMode{false, true}).ok();
}

}  // namespace

namespace {
// The toolkit's splash, an extension of the runtime.
struct Splash {
  std::function<void(const std::vector<std::string>&)> show;
};
}  // namespace

// Returns a reference, so a caller installs the splash by assigning to it; while it is empty no
// splash is shown.
std::function<void(const std::vector<std::string>&)>& splashHook(Runtime& rt) {
  return rt.ext<Splash>().show;
}

std::vector<std::string> splashLines(Env& env, const std::string& dataDir) {
  // The disk figure is in millions of bytes and the memory figure in units of 1024: 5000000000
  // free bytes appear as "   5000 Mo".
  double freeDisk = static_cast<double>(env.freeDiskSpace(dataDir)) / 1e6;
  double freeMem = static_cast<double>(env.freeMemory()) / 1024.0;
  char disk[32], mem[32];
  std::snprintf(disk, sizeof disk, "%7.0f", freeDisk);
  std::snprintf(mem, sizeof mem, "%7.0f", freeMem);
  return {"Numarul statiei   : " + envValue("STATION"),
          "Parametrii VORLAXE: " + envValue("VORLAXE"),
          std::string("Spatiu disc liber : ") + disk + " Mo",
          std::string("Memorie libera    : ") + mem + " Ko"};
}

// The registry is rebuilt from the main catalogue, then changed by the local one, then checked.
// h_End does not return, so the code after each check can rely on what it tested.
void h_Begin(Runtime& rt, const BeginRequest& r) {
  CoreState& s = coreState(rt);
  // 1-2. The data directory.
  s.dataDir = r.dataPath ? trimBlanks(*r.dataPath) : std::string();
  // The closing slash is needed because file names are joined on directly, as in dataDir +
  // "FILES". An empty directory stays empty and gives a relative name.
  if (!s.dataDir.empty()) s.dataDir = h_AddSl(h_OsPath(s.dataDir));
  if (!r.reinit) {
    // 3.1 Publics, registry and framework slots.
    createPublics(rt);
    s.registry.clear();
    for (const char* slot : kFrameworkSlots) setSlot(rt, slot, 0);
    // 3.2 Code pages.
    std::string termCp = upperAscii(envValue("H_TERMCP")),
                hostCp = upperAscii(envValue("H_HOSTCP"));
    if (!termCp.empty() && s.selectCodePages) s.selectCodePages(termCp, hostCp);
    // 3.3 File names upper-cased when opened.
    h_SetFileCase(rt, 2);
    // 3.4-3.5 Screen state for the shutdown; the error handler; fatal ends through H_END.
    coreScreen(rt).saveStartScreen();
    // From here an error ends through h_End, which gives back the screen saved above, so both
    // steps come before anything is drawn.
    installErrorHandler(rt);
    installFatalExit(&rt);
    // 3.6-3.7 First screen and splash.
    Value first = r.firstScreen ? r.firstScreen() : Value();
    if (r.splash && splashHook(rt)) splashHook(rt)(splashLines(s.areas.env(), s.dataDir));
    // 3.8 Global settings.
    RunSettings& rs = rt.settings();
    rs.exact = false;
    rs.epoch = 1950;
    rs.dateFormat = "dd/mm/yyyy";
    s.areas.settings().hideDeleted = true;
    publicVar(rt, "H_FIRSTSCREEN", first);
    // 3.9 The Windows console: title and Close item (nothing elsewhere).
    consoleSetUp(rt, r.dataPath);
  } else {
    // The slots are cleared while the old registry still tells their names; otherwise an alias
    // gone from the catalogue would keep a number that now belongs to another entry.
    for (const auto& e : s.registry)
      if (!e.alias.empty()) setSlot(rt, e.alias, 0);
    s.registry.clear();
    for (const char* slot : kFrameworkSlots) setSlot(rt, slot, 0);
  }
  // The number points into the old registry, so it is dropped with it.
  s.printerEntry = 0;
  // 5. Entry 1: the catalogue itself.
  CatalogueEntry cat;
  cat.alias = "file";
  cat.dir = s.dataDir;
  cat.file = s.dataDir + "FILES";
  cat.title = "CATALOG FISIERE";
  cat.key = "ALIAS";
  // The registry is empty at this point on both paths, so this entry is number 1, as the slot
  // below states.
  s.registry.push_back(cat);
  setSlot(rt, "file", 1);
  if (!openCatalogue(s, 1, cat.file, "file")) h_End(rt, 1, "Acces nereusit la FILES.DBF");
  // 6-7. The rows of the catalogue.
  std::string applCode = rt.getVar("H_APPLCODE").str();
  bool printer = false;
  for (const CatalogueRow& row : readCatalogueRows(*s.areas.table(1), applCode)) {
    bool prn = false;
    if (registerRow(rt, row, s.dataDir, &prn) && prn) {
      printer = true;
      // A newly registered row is the last entry, so the size is its 1-based number. If several
      // rows report a printer, the last one counts.
      s.printerEntry = static_cast<int>(s.registry.size());
    }
  }
  (void)s.areas.close(1);
  // 8. The local catalogue.
  std::string fil0 = envValue("H_FIL0");
  // "NUL" turns the local catalogue off even if the main one lists it. Another value names its
  // directory, and an empty one leaves the main catalogue's row in force.
  if (upperAscii(fil0) == "NUL") {
    setSlot(rt, "fil0", 0);
  } else {
    if (!fil0.empty()) {
      CatalogueEntry e;
      e.alias = "fil0";
      e.dir = fil0;
      e.file = h_AddSl(fil0) + "FILES";
      e.title = "Catalogul fisierelor local";
      int n = slotOf(rt, "fil0");
      if (n > 0) {
        // Replaced in its place, so the number in the slot stays right.
        s.registry[static_cast<std::size_t>(n - 1)] = e;
      } else {
        s.registry.push_back(e);
        setSlot(rt, "fil0", static_cast<int>(s.registry.size()));
      }
    }
    int n = slotOf(rt, "fil0");
    if (n > 0) {
      // A copy, because the file name is completed below without touching the registry, and
      // because applying rows may add entries and move the stored ones.
      CatalogueEntry local = s.registry[static_cast<std::size_t>(n - 1)];
      // A directory row names the catalogue file in it.
      if (local.file.empty() || local.file.back() == '/') local.file = h_AddSl(local.dir) + "FILES";
      // A local catalogue that does not exist is passed over; one that exists but cannot be opened
      // ends the run.
      if (h_FileEx(s.areas.env(), table::tableFileName(s.areas.settings(), local.file, ".DBF"))) {
        if (!openCatalogue(s, n, local.file, "fil0")) h_End(rt, 1, "Acces nereusit la FILES.DBF");
        std::vector<CatalogueRow> rows = readCatalogueRows(*s.areas.table(n), applCode);
        (void)s.areas.close(n);
        std::string localDir = local.dir.empty() ? local.dir : h_AddSl(local.dir);
        for (const CatalogueRow& row : rows) {
          // Rows whose alias starts with "fil0" are skipped, so the local catalogue cannot
          // redefine itself while it is being applied.
          if (row.alias.rfind("fil0", 0) == 0) continue;
          bool prn = false;
          applyLocalRow(rt, row, s.dataDir, localDir, &prn);
          if (prn) {
            printer = true;
            // The slot is asked here, not the registry's size, since a local row may concern an
            // entry that is already there.
            s.printerEntry = slotOf(rt, row.alias);
          }
        }
      }
    }
  }
  // 9. Entries the system cannot run without.
  if (slotOf(rt, "comp") <= 0) h_End(rt, 1, "Fisierul Societate absent !");
  if (slotOf(rt, "apl") <= 0) h_End(rt, 1, "Fisierul Aplicatii absent !");
  if (slotOf(rt, "lst") <= 0) h_End(rt, 1, "Catalogul de liste absent !");
  int tmp = slotOf(rt, "tmp");
  // The first test also protects the index: with no slot, tmp - 1 would point before the registry.
  if (tmp <= 0 || !h_IsDir(s.areas.env(), s.registry[static_cast<std::size_t>(tmp - 1)].dir)) {
    const std::string text = "Catalogul de fisiere temporare absent !";
    // An application code starting with "u" or "U" gets only a message and goes on, so tmp may
    // still be 0 below and is tested again.
    if (!applCode.empty() && (applCode[0] == 'u' || applCode[0] == 'U'))
      showCoreMessage(rt, text);
    else
      h_End(rt, 1, text);
  }
  // 10. Absolute temporary and printer paths.
  if (tmp > 0) {
    CatalogueEntry& t = s.registry[static_cast<std::size_t>(tmp - 1)];
    // An absolute path keeps its meaning if the current directory changes later.
    t.dir = h_AbsPath(t.dir);
    t.file = h_AbsPath(t.file);
  }
  if (printer && s.printerEntry > 0) {
    CatalogueEntry& p = s.registry[static_cast<std::size_t>(s.printerEntry - 1)];
    p.dir = h_CutSl(h_TruePath(p.dir));
    p.file = h_CutSl(h_TruePath(p.file));
  }
  // Published only after the paths above have their final form.
  publishRegistry(rt);
  // 11. The running application.
  int apl = slotOf(rt, "apl");
  // This reference is used until the colours are loaded, so no entry may be added to the registry
  // before then.
  const CatalogueEntry& aplEntry = s.registry[static_cast<std::size_t>(apl - 1)];
  if (!openCatalogue(s, apl, aplEntry.file, "apl")) h_End(rt, 1, "Acces nereusit la APLICATII");
  table::Table* t = s.areas.table(apl);
  bool found = false;
  std::string colourSet;
  (void)t->goTop();
  while (!t->eof()) {
    int code = t->fieldPos(col::CODE);
    // Both codes are trimmed, so the padding of the stored field does not matter. A table without
    // the code column matches no row and ends as an application not permitted.
    if (code > 0 && trimBlanks(t->get(code).str()) == trimBlanks(applCode) && !t->deleted()) {
      found = true;
      int name = t->fieldPos(col::NAME), color = t->fieldPos(col::COLOR);
      publicVar(rt, "H_APPLNAME", Value::chr(name > 0 ? trimBlanks(t->get(name).str()) : ""));
      colourSet = color > 0 ? trimBlanks(t->get(color).str()) : "";
      break;
    }
    // A failed move leaves the loop, which could otherwise stay on the same row for ever.
    if (!t->skip(1).ok()) break;
  }
  (void)s.areas.close(apl);
  s.areas.select(1);
  // Tested after the table is closed and area 1 selected, so both outcomes leave the areas in the
  // same state.
  if (!found) h_End(rt, 1, "Aplicatie nepermisa !");
  // 12-13. Colours, the demo hook, started.
  if (!r.reinit && s.loadColors) s.loadColors(aplEntry.dir, colourSet);
  if (s.demoScreen) s.demoScreen(rt.getVar("H_FIRSTSCREEN"), "O");
  // Set last: until then h_End shows its reason in an alert and not on the message line.
  s.started = true;
}

}  // namespace qv
