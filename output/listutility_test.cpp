/*
 * Exercises the print utility at two levels: the catalogue functions on a real table file in a
 * temporary directory, and the whole utility on a virtual terminal. For the second, a test fills
 * the catalogue, queues its keys and calls printUtility, which consumes them while an idle hook
 * records each screen it waits on. The checks then search those screens, the list of commands run
 * and the files left on disk. The fixture's table stays open beside the one the utility opens, so
 * changes can be read back through it.
 */
#include "output/listutility.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>

#include <filesystem>
#include <fstream>

#include "core/core_state.h"
#include "core/schema.h"
#include "output/commands.h"
#include "output/register_output.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/os/env.h"
#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::output {
namespace {

namespace fs = std::filesystem;

struct Catalogue {
  // The process id keeps test programs that run at the same time in separate directories.
  fs::path dir = fs::temp_directory_path() / ("qv_lstutil_" + std::to_string(::getpid()));
  std::unique_ptr<table::Table> t;
  Catalogue() {
    fs::create_directories(dir);
    std::string path = (dir / "LISTE.DBF").string();
    EXPECT_TRUE(table::Table::create(Env::posix(), path, schema::structureOf("lst")).ok());
    EXPECT_TRUE(table::Table::open(Env::posix(), path, {}, nullptr, &t).ok());
  }
  ~Catalogue() {
    // The table is closed before its directory is removed under it.
    t->close();
    fs::remove_all(dir);
  }
  std::string listDir() const { return dir.string() + "/"; }
  // Makes both halves of a stored list, the catalogue record and its file. The code goes into the
  // file name unchanged, so "sub/X" writes sub/X.LST and needs that directory to exist.
  ListEntry add(std::string app, std::string code, int pages) {
    ListEntry e;
    e.appCode = std::move(app);
    e.code = std::move(code);
    e.name = "Lista " + e.code;
    e.date = Date::fromYmd(2026, 3, 9);
    e.time = "14:05";
    e.width = 80;
    e.pageLength = 66;
    e.pages = pages;
    EXPECT_TRUE(registerList(*t, e).ok());
    std::ofstream(dir / (e.code + ".LST")) << "x\f";
    return e;
  }
};

TEST(ListUtility, CatalogueFollowsTheApplicationAndDeleteRemovesRecordAndFile) {
  Catalogue c;
  c.add("I", "FACT", 2);
  c.add("O", "STOC", 1);
  c.add("I", "CASA", 3);
  EXPECT_EQ(readListCatalogue(*c.t, "I").size(), 2u);
  EXPECT_EQ(readListCatalogue(*c.t, "u").size(), 3u);
  auto all = readListCatalogue(*c.t, "");
  ASSERT_EQ(all.size(), 3u);
  // Entries come in the order they were added, so CASA, the third, is at index 2.
  EXPECT_EQ(all[2].name, "Lista CASA");
  EXPECT_EQ(all[2].pages, 3);

  ASSERT_TRUE(deleteStoredList(Env::posix(), *c.t, "FACT", c.listDir()).ok());
  EXPECT_FALSE(fs::exists(c.dir / "FACT.LST"));
  EXPECT_TRUE(fs::exists(c.dir / "STOC.LST"));
  EXPECT_EQ(readListCatalogue(*c.t, "I").size(), 1u);
  // The record went with the first delete, so the second finds nothing and fails.
  EXPECT_FALSE(deleteStoredList(Env::posix(), *c.t, "FACT", c.listDir()).ok());
}

// A list code that names a path never reaches a file outside the list
// directory: the record and every file stay.
TEST(ListUtility, DeleteRefusesACodeWithAPath) {
  Catalogue c;
  fs::create_directories(c.dir / "sub");
  // The files that the refused codes would lead to really exist, so a wrong erase would show up
  // below.
  std::ofstream(c.dir / "sub" / "X.LST") << "keep";
  std::ofstream(c.dir.parent_path() / "UP.LST") << "keep";
  for (const char* code : {"sub/X", "../UP", "..", "A\\B"}) {
    c.add("I", code, 1);
    Status s = deleteStoredList(Env::posix(), *c.t, code, c.listDir());
    EXPECT_TRUE(s.is(StatusCode::Invalid)) << code;
    EXPECT_FALSE(listCodeIsPlain(code)) << code;
  }
  EXPECT_TRUE(fs::exists(c.dir / "sub" / "X.LST"));
  EXPECT_TRUE(fs::exists(c.dir.parent_path() / "UP.LST"));
  // Four codes were registered and four records remain: the refusal comes before the record is
  // touched as well as before the file.
  EXPECT_EQ(readListCatalogue(*c.t, "I").size(), 4u);
  // This file lies outside the fixture's directory, so the destructor would leave it behind.
  fs::remove(c.dir.parent_path() / "UP.LST");
  EXPECT_TRUE(listCodeIsPlain("FACT"));
}

TEST(ListUtility, ViewingAGoneFileSaysSo) {
  Catalogue c;
  ListEntry e = c.add("I", "FACT", 1);
  std::string seen;
  int width = 0;
  auto view = [&](const std::string& f, const std::string&, int w, int) {
    seen = f;
    width = w;
  };
  std::string err;
  EXPECT_TRUE(viewStoredList(Env::posix(), e, c.listDir(), view, &err));
  EXPECT_EQ(seen, c.listDir() + "FACT.LST");
  // The list is 80 wide and the viewer is given two columns more.
  EXPECT_EQ(width, 82);
  fs::remove(c.dir / "FACT.LST");
  EXPECT_FALSE(viewStoredList(Env::posix(), e, c.listDir(), view, &err));
  EXPECT_EQ(err, "Lista nu mai EXISTA pe disc !");
}

TEST(ListUtility, SpoolCommandGetsTheListRecordAndItsSuccessFlag) {
  Catalogue c;
  ListEntry e = c.add("I", "FACT", 1);
  Runtime rt;
  std::vector<Value> seen;
  // How the run ends and whether the script clears the success flag.
  struct Case {
    bool ok;
    std::string endCode;
    bool clearsFlag;
    bool result;
  };
  // The runner below captures this by reference, so setting it before each call chooses how the
  // command behaves.
  Case now{};
  setCommandRunner(rt, [&](Runtime& r, const std::string& code) {
    // A default result says that nothing was run, which is how execSpool learns that PRINT3 does
    // not exist.
    if (code != "PRINT2") return CommandRun{};
    // The slots are copied before the flag is cleared, so seen[1] below is the flag as execSpool
    // handed it over, true in every case.
    seen = r.getVar("H_GCMDPARAM").arrayRef()->items;
    // Changes the array inside the variable, as a script would, without setting the variable
    // again.
    if (now.clearsFlag) r.getVar("H_GCMDPARAM").arrayRef()->items[1] = Value::logical(false);
    return CommandRun{true, now.ok, now.endCode};
  });
  // The expected result is ok and flag together: the second case ends normally but clears the
  // flag, so true and false give false. The last three keep the flag true and fail on ok alone.
  for (const Case& c0 : {Case{true, "R", false, true}, Case{true, "R", true, false},
                         Case{false, "C", false, false},  // Esc: the flag alone is not enough
                         Case{false, "A", false, false}, Case{false, "R", false, false}}) {
    now = c0;
    seen.clear();
    EXPECT_EQ(execSpool(rt, "PRINT2", e, c.listDir()), c0.result) << c0.endCode << c0.ok;
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[0].str(), "PRINT2");
    EXPECT_TRUE(seen[1].logical());
    EXPECT_EQ(seen[2].str(), "FACT");
    EXPECT_EQ(seen[3].str(), c.listDir() + "FACT.LST");
    EXPECT_EQ(seen[8].str(), "14:05");
  }
  EXPECT_FALSE(execSpool(rt, "PRINT3", e, c.listDir()));  // no such command
  setCommandRunner(rt, {});
  EXPECT_FALSE(runCommand(rt, "PRINT2"));  // no runner: the hook is skipped
}

// The utility on the virtual terminal: a run whose catalogue is the
// fixture's, the store's "PRINT" commands listed by a GCMD_LIST of the test.
struct UtilityRun {
  // The catalogue is the first member and so the last destroyed: its directory outlives the
  // runtime and the terminal that use it.
  Catalogue c;
  Runtime rt;
  ui::TestKit k;
  std::vector<std::string> screens;
  std::vector<std::string> ran;      // the commands run, with their list code
  std::vector<std::string> docUtil;  // H_DOCUTIL seen by them
  bool reentered = false;
  UtilityRun() {
    CatalogueEntry lst;
    lst.alias = "lst";
    lst.dir = c.listDir();
    // Without the extension, because openListCatalogue adds ".DBF" itself.
    lst.file = c.listDir() + "LISTE";
    CatalogueEntry tmp;
    tmp.alias = "tmp";
    tmp.dir = c.listDir();
    // The order matters: FIL_LST and FIL_TMP below give the places 1 and 2 in this registry. The
    // temporary directory is the list directory too.
    coreState(rt).registry = {lst, tmp};
    rt.setVar("FIL_LST", Value::num(1));
    rt.setVar("FIL_TMP", Value::num(2));
    rt.setVar("H_APPLCODE", Value::chr("I"));
    // Stands in for the command store. Its records have four items, of which spoolCommands reads
    // the first two.
    rt.registry().addCallable("GCMD_LIST", [](Runtime&, Args& a) {
      EXPECT_EQ(a[0].str(), "PRINT");
      return Value::array({Value::array({Value::chr("PRINT1"), Value::chr("Lansare imprimare"),
                                         Value::array(), Value::chr("e")}),
                           Value::array({Value::chr("PRINT7"), Value::chr("Imprimanta din birou"),
                                         Value::array(), Value::chr("e")})});
    });
    setCommandRunner(rt, [this](Runtime& r, const std::string& code) {
      if (code.rfind("PRINT", 0) != 0) return CommandRun{};
      ran.push_back(code + " " + r.getVar("H_GCMDPARAM").arrayRef()->items[2].str());
      docUtil.push_back(r.getVar("H_DOCUTIL").str());
      // A second utility from inside the first returns at once.
      std::size_t before = screens.size();
      printUtility(k.tk, r);
      reentered = screens.size() != before;
      return CommandRun{true, true, "R"};
    });
    // Called while the terminal waits for a key, so each wait leaves a picture of the screen. The
    // limit turns a loop that finds no more keys into a failure that shows the last screen.
    k.tk.hooks().idle = [this](std::string_view) {
      if (screens.size() > 5000)
        throw std::runtime_error("utility loop never ended:\n" + screens.back());
      std::string s;
      for (int r = 0; r <= k.tk.maxRow(); ++r) s += k.rowText(r) + "\n";
      screens.push_back(s);
    };
  }
  // Looks through the screens of the whole run, so a false answer means that the text was on none
  // of the recorded ones.
  bool seen(const std::string& text) const {
    for (const auto& s : screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST(ListUtility, MenuBarOverTheCatalogueRunsAStoreSpoolCommand) {
  UtilityRun u;
  u.c.add("I", "FACT", 2);
  u.c.add("O", "STOC", 1);
  u.c.add("I", "CASA", 3);
  // Right to "Utilitare", Enter opens its pull-down, Down to the second
  // command, Enter runs it; Esc closes the pull-down, Esc leaves the bar.
  u.k.vb->keys({key::Right, key::Enter, key::Down, key::Enter, key::Esc, key::Esc});
  printUtility(u.k.tk, u.rt);
  // With no key left over, the utility did not end before the script did.
  EXPECT_EQ(u.k.vb->scriptLeft(), 0u);
  EXPECT_EQ(u.k.tk.activeWindow(), nullptr);
  ASSERT_EQ(u.ran.size(), 1u);
  // FACT was added first and is under the highlight at the start; Down moved from PRINT1 to
  // PRINT7.
  EXPECT_EQ(u.ran[0], "PRINT7 FACT");
  EXPECT_EQ(u.docUtil[0], "uimprim");
  EXPECT_FALSE(u.reentered);
  EXPECT_TRUE(u.rt.getVar("H_DOCUTIL").isNil());  // given back after the run
  EXPECT_TRUE(u.seen("Utilitar de imprimare"));
  EXPECT_TRUE(u.seen("Imprimare directa"));
  EXPECT_TRUE(u.seen("Esc-revenire"));
  EXPECT_TRUE(u.seen("Imprimanta din birou"));
  EXPECT_TRUE(u.seen("Lansare imprimare"));
  // The running application's lists only, with date and time.
  EXPECT_TRUE(u.seen("FACT    "));
  EXPECT_TRUE(u.seen("26.03.09 14:05"));
  EXPECT_TRUE(u.seen("CASA"));
  EXPECT_FALSE(u.seen("STOC"));
}

TEST(ListUtility, ViewOfAGoneFileAndDeleteFromTheBar) {
  UtilityRun u;
  u.rt.setVar("H_APPLCODE", Value::chr("u"));  // every application's lists
  u.c.add("I", "FACT", 2);
  u.c.add("O", "STOC", 1);
  // Only the file goes, the record stays: viewing must fail with the message, yet the delete must
  // still succeed.
  fs::remove(u.c.dir / "FACT.LST");
  // "Vizualizare" on FACT: the message, a key; "Stergere" on FACT: "D"
  // and Enter; Esc leaves.
  u.k.vb->keys({key::Right, key::Right, key::Enter, ' ', key::Right, key::Enter});
  u.k.vb->type("D");
  u.k.vb->keys({key::Enter, key::Esc});
  printUtility(u.k.tk, u.rt);
  EXPECT_EQ(u.k.vb->scriptLeft(), 0u);
  EXPECT_TRUE(u.seen("Lista nu mai EXISTA pe disc !"));
  EXPECT_TRUE(u.seen("Stergeti ? [D/N] :"));
  EXPECT_TRUE(u.seen("STOC"));
  // Read through the fixture's own table and not the one the utility had open, so the delete must
  // have reached the file.
  auto left = readListCatalogue(*u.c.t, "u");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].code, "STOC");
}

// "Vizualizare" shows the list's text without the printer's sequences,
// through a copy that is gone afterwards.
TEST(ListUtility, ViewShowsTheTextWithoutPrinterSequences) {
  UtilityRun u;
  u.c.add("I", "FACT", 2);
  // The literal is split after the first escape because E is a hexadecimal digit and would be
  // taken into "\x1B". With the sequences removed, "Factura 12" and " total" join into the text
  // looked for below.
  std::ofstream(u.c.dir / "FACT.LST", std::ios::binary)
      << "\x1B"
         "E\x1B(s3TFactura 12\x1B(s1B total\r\n\f";
  u.k.vb->keys({key::Right, key::Right, key::Enter, key::Esc, key::Esc});
  printUtility(u.k.tk, u.rt);
  EXPECT_EQ(u.k.vb->scriptLeft(), 0u);
  EXPECT_TRUE(u.seen("Factura 12 total"));
  EXPECT_FALSE(u.seen("(s3T"));
  // The temporary directory of this run is the list directory, so a copy left behind would be
  // found here. Searching back from position 0 matches only names that begin with VIEW.
  for (const auto& f : fs::directory_iterator(u.c.dir))
    EXPECT_EQ(f.path().filename().string().rfind("VIEW", 0), std::string::npos);
}

TEST(ListUtility, NothingWithoutACatalogue) {
  UtilityRun u;
  // Without a slot there is no entry either, so printUtility leaves out even the message about a
  // file it can't open.
  u.rt.setVar("FIL_LST", Value());
  printUtility(u.k.tk, u.rt);  // no catalogue: nothing shown, no key read
  EXPECT_TRUE(u.screens.empty());
}

TEST(ListUtility, SpoolCommandsWithoutTheStoreAreTheBuiltInOne) {
  Runtime rt;
  // A bare runtime has no GCMD_LIST registered, which is what brings in the built-in command.
  auto cmds = spoolCommands(rt);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].code, "PRINT1");
  EXPECT_EQ(cmds[0].name, "Lansare imprimare");
}

TEST(ListUtility, FormulaFunctionsOfTheCatalogue) {
  UtilityRun u;
  registerOutputFunctions(u.rt.registry());
  u.c.add("I", "FACT", 2);
  u.c.add("I", "CASA", 3);
  EXPECT_TRUE(u.rt.eval("VF_LST3('CASA')").logical());
  EXPECT_FALSE(u.rt.eval("VF_LST3('NUEXISTA')").logical());
  // The variables exist before the call, which gets them by reference and fills them in.
  u.rt.setVar("N", Value());
  u.rt.setVar("C", Value());
  EXPECT_TRUE(u.rt.eval("VF_LST3('FACT', @N, @C)").logical());
  EXPECT_EQ(u.rt.getVar("N").str(), "Lista FACT");
  EXPECT_EQ(u.rt.getVar("C").num(), 0);
  EXPECT_EQ(u.rt.eval("A__()").str(), u.rt.eval("DESCEND('A')").str());
  EXPECT_EQ(u.rt.eval("EXP_ERR(130)").str(), "Cod:130.Erorare parametrii!");
  EXPECT_EQ(u.rt.eval("EXP_ERR(201, 'X.XML')").str(), "Cod:201.Eroare fisier X.XML!");
  // Outside the utility and without a code there is no list to act on.
  EXPECT_FALSE(u.rt.eval("X_VIEWLIST()").logical());
  // The built-in spool command on a list whose file is gone: false, and
  // the success flag of H_GCMDPARAM cleared.
  fs::remove(u.c.dir / "CASA.LST");
  // Four slots are the fewest that LIST_IMPL accepts. The path is well formed, so the failure
  // comes from the missing file and not from the shape of the array.
  u.rt.setVar("H_GCMDPARAM",
              Value::array({Value::chr("PRINT1"), Value::logical(true), Value::chr("CASA"),
                            Value::chr(u.c.listDir() + "CASA.LST")}));
  EXPECT_FALSE(u.rt.eval("LIST_IMPL()", Reach::Script).logical());
  // Read back through the variable, which proves that LIST_IMPL changed the shared array and not a
  // copy of its own.
  EXPECT_FALSE(u.rt.getVar("H_GCMDPARAM").arrayRef()->items[1].logical());
}

TEST(ListUtility, PageRangeOfADirectPrint) {
  ListEntry e;
  e.code = "FACT";
  e.name = "Facturi emise";
  e.pages = 5;
  e.pageLength = 66;
  e.width = 80;
  e.printer = "MATRICEAL";
  e.paper = "A4";
  ui::TestKit k;
  std::string shown;
  k.tk.hooks().idle = [&](std::string_view) {
    for (int r = 0; r <= k.tk.maxRow(); ++r) shown += k.rowText(r) + "\n";
  };
  // From 2; to 9 is refused, to 3 ends the window.
  k.vb->keys({key::ctrl('Y')});
  k.vb->type("2");
  k.vb->keys({key::Enter, key::ctrl('Y')});
  // 9 is more than the 5 pages, so the field is not left; Ctrl-Y then clears it for the 3, which
  // passes as 2 <= 3 <= 5.
  k.vb->type("9");
  k.vb->keys({key::Enter, key::ctrl('Y')});
  k.vb->type("3");
  k.vb->keys({key::Enter});
  auto range = askPageRange(k.tk, e);
  // On a failure only the last 2000 characters of the recorded screens are printed, where the
  // window was last seen.
  ASSERT_TRUE(range.has_value()) << shown.substr(shown.size() > 2000 ? shown.size() - 2000 : 0);
  EXPECT_EQ(range->first, 2);
  EXPECT_EQ(range->second, 3);
  EXPECT_EQ(k.vb->scriptLeft(), 0u);
  EXPECT_NE(shown.find("Listare facturi emise"), std::string::npos);
  EXPECT_NE(shown.find("Ultima pagina > nr.pagini din lista"), std::string::npos);
  EXPECT_NE(shown.find("IMPRIMANTA"), std::string::npos);
  for (const char* row : {"Cod lista:      FACT", "Tip imprimanta: MATRICEAL", "Tip hartie:     A4",
                          "Format pag:       66 x  80", "Destinatia:     IMPRIMANTA"})
    EXPECT_NE(shown.find(row), std::string::npos) << row;
  // Every row stands inside the frame, and the window leaves nothing behind.
  for (const char* label : {"Nr.pagina:", "Destinatia:"}) {
    // The last occurrence belongs to the latest screen drawn. The line is then cut out between the
    // line breaks around it; when there is none before it, npos + 1 is 0, the start of the text.
    std::size_t at = shown.rfind(label);
    ASSERT_NE(at, std::string::npos) << label;
    std::size_t from = shown.rfind('\n', at) + 1;
    std::string line = shown.substr(from, shown.find('\n', at) - from);
    // The byte is the vertical line of the DOS character set: two of them mean that the row has
    // its left and right frame and nothing has overwritten either.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\xB3'), 2) << line;
  }
  std::string after;
  // Read straight from the terminal, since no key is awaited any more and the idle hook adds
  // nothing.
  for (int r = 0; r <= k.tk.maxRow(); ++r) after += k.rowText(r) + "\n";
  EXPECT_EQ(after.find("IMPRIMANTA"), std::string::npos) << after;
  // A list without pages asks nothing.
  e.pages = 0;
  // Returns before a window is made, so no keys have to be queued for it.
  EXPECT_FALSE(askPageRange(k.tk, e).has_value());
}

TEST(ListUtility, ApplicationPickListHandsTheCodeBack) {
  Catalogue c;
  Runtime rt;
  // The terminal takes ownership of the backend just below; this plain pointer stays only to queue
  // keys, and must not be deleted here.
  auto* vb = new term::VirtualBackend(25, 80, false);
  ui::Toolkit& tk =
      ui::attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
  ui::FixedColourTable colours(ui::standardColourRows());
  tk.setColourTable(&colours);
  tk.loadColors("/apl", "CULORI");
  registerOutputFunctions(rt.registry());
  std::string apl = c.listDir() + "APL";
  ASSERT_TRUE(table::Table::create(Env::posix(), apl + ".DBF", schema::structureOf("apl")).ok());
  {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::open(Env::posix(), apl + ".DBF", {}, nullptr, &t).ok());
    for (auto [code, exe] : {std::pair{"I", "QBRANI"}, std::pair{"O", "QBRANO"}}) {
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(t->fieldPos("CODE"), Value::chr(code)).ok());
      ASSERT_TRUE(t->put(t->fieldPos("EXE_FILE"), Value::chr(exe)).ok());
    }
    // Closed inside the block, so that the records are written before HLP_PRAPL opens the table
    // for itself.
    ASSERT_TRUE(t->close().ok());
  }
  CatalogueEntry e;
  e.alias = "apl";
  e.dir = c.listDir();
  e.file = apl;
  coreState(rt).registry = {e};
  rt.setVar("FIL_APL", Value::num(1));
  std::string shown;
  tk.hooks().idle = [&](std::string_view) {
    for (int r = 0; r <= tk.maxRow(); ++r) shown += tk.term().cells().rowText(r) + "\n";
  };
  // The list opens on the first record, I; one step down makes Enter pick O.
  vb->keys({key::Down, key::Enter});
  EXPECT_EQ(rt.eval("HLP_PRAPL()").str(), "O");
  EXPECT_NE(shown.find("Cod "), std::string::npos);
  EXPECT_NE(shown.find("  Nume DOS"), std::string::npos);
  EXPECT_NE(shown.find(" QBRANO"), std::string::npos);
  // Leaving with Esc gives nil and not an empty code, so a caller can tell that nothing was
  // picked.
  vb->keys({key::Esc});
  EXPECT_TRUE(rt.eval("HLP_PRAPL()").isNil());
}

}  // namespace
}  // namespace qv::output
