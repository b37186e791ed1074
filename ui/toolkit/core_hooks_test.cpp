// The records layer's windows on a headless terminal: the special-password
// prompt with scripted keys, its masking, and the refusal window.
#include "ui/toolkit/core_hooks.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "core/access.h"
#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/errorlog.h"
#include "core/locks.h"
#include "core/register_core.h"
#include "core/register_dates.h"
#include "core/register_records.h"
#include "core/schema.h"
#include "core/schema_demo.h"
#include "core/scramble.h"
#include "core/startup.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "platform/term/keys.h"
#include "ui/form/field_input.h"
#include "ui/form/form.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

namespace fs = std::filesystem;

struct HooksKit : TestKit {
  HooksKit() {
    tk.hooks().idle = [this](std::string_view s) {
      if (++waits > 5000) throw std::runtime_error("read loop never ended");
      (void)s;
      screens.push_back(text());
    };
    dir = fs::temp_directory_path() / ("qv_core_hooks_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  ~HooksKit() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The characters of every row (a dump of the terminal's cells).
  std::string text() const {
    std::string all;
    for (int r = 0; r <= term.maxRow(); ++r) all += rowText(r) + "\n";
    return all;
  }
  void keys(std::initializer_list<int> codes) {
    for (int c : codes) vb->push(term::Event{c});
  }
  void type(const char* s) {
    for (; *s; ++s) vb->push(term::Event{static_cast<unsigned char>(*s)});
  }
  bool seen(const std::string& text) const {
    for (const auto& s : screens)
      if (s.find(text) != std::string::npos) return true;
    return this->text().find(text) != std::string::npos;
  }
  int waits = 0;
  std::vector<std::string> screens;
  fs::path dir;
};

TEST(CoreUiHooks, WrongSpecialPasswordIsMaskedThenRefused) {
  HooksKit k;
  Runtime rt;
  registerRecordFunctions(rt.registry());
  // The application record "O" with a special password.
  std::string apl = (k.dir / "APL.DBF").string();
  std::string stored = h_Encode("TAINA     ");
  ASSERT_TRUE(passwordMatches("taina", stored));
  ASSERT_TRUE(table::Table::create(Env::posix(), apl, schema::structureOf("apl")).ok());
  {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::open(Env::posix(), apl, {true, false}, nullptr, &t).ok());
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(t->fieldPos("CODE"), Value::chr("O")).ok());
    ASSERT_TRUE(t->put(t->fieldPos("PW2"), Value::chr(stored)).ok());
  }
  CatalogueEntry e;
  e.alias = "apl";
  e.dir = k.dir.string() + "/";
  e.file = (k.dir / "APL").string();
  e.title = "Aplicatii";
  coreState(rt).registry.push_back(e);
  rt.setVar("H_APPLCODE", Value::chr("O"));
  installCoreUiHooks(rt, k.tk);
  resetAccessState(rt);

  // Three wrong entries, each followed by a key for "Parola eronata !".
  for (const char* wrong : {"zzqx1", "zzqx2", "zzqx3"}) {
    k.type(wrong);
    k.keys({key::Enter, ' '});
  }
  EXPECT_FALSE(rt.eval("X_ACCESTEST('U')").logical());
  EXPECT_TRUE(k.seen("Parola speciala"));
  EXPECT_TRUE(k.seen("Parola eronata !"));
  for (const auto& s : k.screens) {
    EXPECT_EQ(s.find("zzqx"), std::string::npos);
    EXPECT_EQ(s.find("ZZQX"), std::string::npos);
  }
  // Every later check of the special password is refused with the window.
  k.screens.clear();
  k.keys({key::Enter});
  EXPECT_FALSE(rt.eval("X_ACCESTEST('U')").logical());
  EXPECT_TRUE(k.seen(kAccessRefused));
  EXPECT_TRUE(k.seen("Operatia:"));
  EXPECT_FALSE(k.seen("Parola speciala"));
}

TEST(CoreUiHooks, TheErrorLogsScreenDumpNeverHoldsAHiddenEntry) {
  HooksKit k;
  Runtime rt;
  installCoreUiHooks(rt, k.tk);
  std::vector<std::string> dumps;
  k.tk.hooks().idle = [&](std::string_view) {
    if (++k.waits > 5000) throw std::runtime_error("read loop never ended");
    dumps.push_back(errorLogEntry(rt, nullptr, {"proba"}));
  };
  k.type("ascuns7");
  k.keys({key::Enter});
  PasswordPrompt p;
  p.text = "Introduceti parola:";
  std::optional<std::string> typed = passwordPrompt(k.tk, p);
  ASSERT_TRUE(typed);
  EXPECT_EQ(*typed, "ASCUNS7");
  ASSERT_FALSE(dumps.empty());
  EXPECT_NE(dumps.back().find(" Video Screen Dump "), std::string::npos);
  EXPECT_NE(dumps.back().find("|" + k.rowText(0) + "|"), std::string::npos);
  bool promptSeen = false;
  for (const auto& d : dumps) {
    promptSeen = promptSeen || d.find("Introduceti parola:") != std::string::npos;
    EXPECT_EQ(d.find("ASCUNS"), std::string::npos);
    EXPECT_EQ(d.find("ascuns"), std::string::npos);
  }
  EXPECT_TRUE(promptSeen);
}

TEST(CoreUiHooks, StartScreenSplashAndMessageLineGoThroughTheToolkit) {
  HooksKit k;
  Runtime rt;
  registerCoreFunctions(rt.registry());
  installCoreUiHooks(rt, k.tk);
  k.fillScreen();
  std::string before = k.screen();
  coreScreen(rt).saveStartScreen();
  EXPECT_EQ(rt.eval("H_SCREENBUF()").str(), before);

  rt.declarePublic("H_APPLIDNT", rt.eval("{'Velto Soft', 'qVELTO', '0.1.0', '1995-2026'}"));
  splashHook(rt)({"Numarul statiei   : 12", "Parametrii VORLAXE: F40"});
  EXPECT_EQ(k.rowText(19).substr(25, 22), "Numarul statiei   : 12");
  EXPECT_EQ(k.rowText(20).substr(25, 23), "Parametrii VORLAXE: F40");
  EXPECT_NE(k.rowText(8).find("qVELTO"), std::string::npos);
  EXPECT_NE(k.rowText(10).find("versiunea 0.1.0"), std::string::npos);
  EXPECT_EQ(static_cast<unsigned char>(k.term.cell(18, 15).ch), 0xDA);  // single box corner
  EXPECT_EQ(static_cast<unsigned char>(k.term.cell(23, 64).ch), 0xD9);

  // The message line keeps the row beneath it and gives it back.
  std::string bottom = k.rowText(24);
  coreScreen(rt).saveBottomRow();
  coreScreen(rt).messageLine("Asteptati !");
  EXPECT_NE(k.rowText(24).find("Asteptati !"), std::string::npos);
  coreScreen(rt).restoreBottomRow();
  EXPECT_EQ(k.rowText(24), bottom);

  // The shutdown gives the start screen back.
  coreScreen(rt).restoreStartScreen();
  EXPECT_EQ(k.screen(), before);
  splashHook(rt) = nullptr;
}

TEST(CoreUiHooks, ApplicationPickListHandsTheCodeBackIntoTheField) {
  HooksKit k;
  Runtime rt;
  std::string db = (k.dir / "db").string();
  ASSERT_TRUE(schema::buildDemoDatabase(db).ok());
  registerCoreFunctions(rt.registry());
  registerRecordFunctions(rt.registry());
  rt.declarePublic("H_APPLCODE", Value::chr("M"));
  installCoreUiHooks(rt, k.tk);
  BeginRequest br;
  br.dataPath = db;
  br.splash = false;
  h_Begin(rt, br);
  CoreState& cs = coreState(rt);
  cs.areas.select(1);

  // F1 on the code field opens the list on the current value; Down, Enter.
  auto code = std::make_shared<Value>(Value::chr(" "));
  auto name = std::make_shared<Value>(Value::chr("     "));
  auto gCode = newGet("CODE", bindValue(code), 1, 8, "@!");
  auto gName = newGet("NAME", bindValue(name), 2, 8);
  Value shown;
  gCode->cargo.f1 = [&](Toolkit&, Get&) { shown = rt.eval("HLP_APL(3, 10, 12, 'M')"); };
  auto form = newGetWindow(k.tk, "", 15, 10, 20, 40, std::nullopt, Value(), {gCode, gName});
  k.keys({key::F1, key::Down, key::Enter});
  k.type("x");
  k.keys({key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(form).logical());
  EXPECT_EQ(shown.str(), "O");
  EXPECT_EQ(code->str(), "O");
  EXPECT_EQ(name->str().substr(0, 1), "x");
  EXPECT_TRUE(k.seen(" Cod "));
  EXPECT_TRUE(k.seen("Aplicatii"));
  // Nothing was left open, and Esc chooses nothing; colour mode lists the sets.
  EXPECT_EQ(cs.areas.areaOf("apl"), 0);
  k.screens.clear();
  k.keys({key::Esc});
  EXPECT_TRUE(rt.eval("HLP_APL(3, 10, 12, '', .T.)").isNil());
  EXPECT_TRUE(k.seen("Alegere fisier culori"));
  EXPECT_TRUE(k.seen(" Fisier culori "));
  EXPECT_EQ(cs.areas.current(), 1);
}

// H_WAITBLOCK: the window titled by the text given (or an untitled one)
// with "Asteptati !" is on the screen while the action runs, and the screen
// is as it was afterwards.
TEST(CoreUiHooks, WaitBlockShowsItsWindowWhileTheActionRuns) {
  Runtime rt;
  registerDateFunctions(rt.registry());
  Toolkit& tk = attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(
                                 new term::VirtualBackend(25, 80, false))));
  auto screen = [&tk] {
    std::string all;
    for (int r = 0; r <= tk.term().maxRow(); ++r) all += tk.term().cells().rowText(r) + "\n";
    return all;
  };
  std::vector<std::string> during;
  rt.registry().addCallable("ECRAN_ACUM", [&](Runtime&, Args&) {
    during.push_back(screen());
    return Value::num(42);
  });
  const std::string before = screen();
  EXPECT_EQ(rt.eval("H_WAITBLOCK(' Incarcare descrieri ', {|| ECRAN_ACUM()})").num(), 42);
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(rt.eval("H_WAITBLOCK(NIL, {|| ECRAN_ACUM()})").num(), 42);
  EXPECT_EQ(screen(), before);
  ASSERT_EQ(during.size(), 2u);
  EXPECT_NE(during[0].find(" Incarcare descrieri "), std::string::npos) << during[0];
  EXPECT_NE(during[0].find("Asteptati !"), std::string::npos) << during[0];
  EXPECT_NE(during[1].find("Asteptati !"), std::string::npos) << during[1];
}

// An unattended run has no terminal to wait on, yet a lock held by another
// workstation must still be waited for: the retries keep their half-second
// steps, and the retry-or-abandon box gives up with its text in the run's
// messages.
TEST(CoreUiHooks, RetriesWithoutATerminalKeepTheirPaceThenGiveUpWithTheText) {
  Runtime rt;
  registerCoreFunctions(rt.registry());
  Toolkit& tk = attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(
                                 new term::VirtualBackend(25, 80, false))));
  installCoreUiHooks(rt, tk);
  rt.declarePublic("APELBAT", Value::logical(true));
  ASSERT_TRUE(tk.batch());
  struct Case {
    std::optional<double> wait;
    std::vector<long> triedAt;  // ms after the first try
    bool gaveUpWithText;
  };
  const Case cases[] = {
      {-3, {0, 500, 1000, 1500, 2000, 2500}, false},
      {0, {0}, false},
      {-2, {0, 500, 1000, 1500}, false},
      {1, {0, 500}, true},
  };
  for (const Case& c : cases) {
    const long start = tk.term().now();
    const std::size_t said = tk.batchList().size();
    std::vector<long> at;
    EXPECT_FALSE(retryRule(
        rt, [&] { return at.push_back(tk.term().now() - start), false; }, c.wait, 0.5,
        "Incerc sa blochez un articol in fis. NOMM.DBF"));
    EXPECT_EQ(at, c.triedAt) << *c.wait;
    ASSERT_EQ(tk.batchList().size(), said + (c.gaveUpWithText ? 1 : 0)) << *c.wait;
    if (c.gaveUpWithText) {
      EXPECT_EQ(tk.batchList().back(), "*   Incerc sa blochez un articol in fis. NOMM.DBF");
    }
  }
}

// The save question of the parameter editor is asked on the message line:
// the letter proposed is D, typed letters answer it.
TEST(CoreUiHooks, SaveQuestionOnTheMessageLine) {
  struct Case {
    const char* typed;
    bool saved;
  };
  for (const Case& c : {Case{"", true}, Case{"n", false}, Case{"d", true}}) {
    HooksKit k;
    k.type(c.typed);
    k.keys({key::Enter});
    EXPECT_EQ(saveQuestion(k.tk, "Salvati ? [D/N] : "), c.saved) << c.typed;
    ASSERT_FALSE(k.screens.empty());
    EXPECT_NE(k.screens.front().find("Salvati ? [D/N] : D"), std::string::npos)
        << k.screens.front();
    EXPECT_EQ(k.vb->scriptLeft(), 0u);
  }
}

}  // namespace
}  // namespace qv::ui
