// The parties' screens on the headless terminal with scripted keys: the
// firm form's save-time question on a wrong fiscal code, its modes, the web
// page given only plain addresses, and the pick lists' typed prefixes.
#include <gtest/gtest.h>

#include <set>

#include "core/access.h"
#include "core/params.h"
#include "core/register_records.h"
#include "core/submemo_port.h"
#include "entity/screens.h"
#include "parties/firms.h"
#include "parties/parties_testkit.h"
#include "parties/places.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/testing/test_screen.h"
#include "ui/form/field_input.h"
#include "ui/form/form.h"

namespace qv::parties {
namespace {

using namespace coretest;

class PartyScreens : public testing::Parties {
 protected:
  void SetUp() override {
    testing::Parties::SetUp();
    runLog(rt).state(true);
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
  }
  Value run(const std::string& formula) {
    screen->screens.clear();
    try {
      return rt.eval(formula, Reach::Script);
    } catch (const std::exception&) {
      ADD_FAILURE() << formula << " stopped on:\n"
                    << (screen->screens.empty() ? "" : screen->screens.back());
      throw;
    }
  }
  bool shown(const std::string& text) const { return screen->shown(text); }
  term::VirtualBackend& keys() { return *screen->vb; }
  // What a pick list handed back through the keyboard.
  std::string handedBack() {
    std::string got;
    while (screen->tk->term().keysWaiting()) {
      int k = screen->tk->inkey(0);
      got += k == key::CtrlY ? std::string("^Y") : std::string(1, static_cast<char>(k));
    }
    return got;
  }
  std::string firmField(const char* code, const char* field) {
    EXPECT_TRUE(h_UseAlias(rt, {"firm"}));
    table::Table& t = table("firm");
    (void)t.setOrder(1);
    (void)t.seek(Value::chr(code), table::SeekMode::Exact);
    return t.found() ? t.get(t.fieldPos(field)).str() : "?";
  }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(PartyScreens, AWrongFiscalCodeIsOfferedForCorrectionBeforeTheSave) {
  // The proposed code 0005 (after the demo's four firms); a name; the fiscal code one digit off;
  // the locality; Ctrl-W: "corectati ?" preset D takes the form back to the fiscal code, corrected;
  // Ctrl-W and the save.
  keys().keys({key::Enter});
  keys().type("TEST SRL");
  keys().keys({key::Enter, key::Enter, key::Enter});
  keys().type("1590083");
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("Bucuresti");
  keys().keys({key::Enter, key::ctrl('W'), key::Enter, key::ctrl('Y')});
  keys().type("1590082");
  keys().keys({key::ctrl('W'), key::Enter});
  EXPECT_TRUE(run("OP_FIRM('A', 'r')").logical());
  EXPECT_TRUE(shown("ADAUGARE FIRMA"));
  EXPECT_TRUE(shown("CIF: cifra de control eronata, corectati ? [D,N]:"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_EQ(firmField("0005", "COD1").substr(0, 8), "1590082 ");
  EXPECT_EQ(firmField("0005", "CODPOSTAL"), "010011 ");  // the locality's
}

// A new locality whose country the user changes takes that country's hour
// offset, shown and saved; the country's and the county's names stand
// beside their codes.
TEST_F(PartyScreens, ALocalityTakesItsCountrysOffsetAndNamesCountryAndCounty) {
  // Graz; the country RO changed to DE; Ctrl-W and "Salvati ?" preset D.
  keys().type("Graz");
  keys().keys({key::Enter, key::ctrl('Y')});
  keys().type("DE");
  keys().keys({key::Enter, key::ctrl('W'), key::Enter});
  EXPECT_TRUE(run("OP_LOC('A')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("--> Romania"));  // the new record's country at first
  EXPECT_TRUE(shown("--> Germania"));
  EXPECT_TRUE(shown("Decalaj orar:  -1"));
  ASSERT_TRUE(h_UseAlias(rt, {"loc"}));
  table::Table& t = table("loc");
  (void)t.setOrder(1);
  ASSERT_TRUE(t.seek(Value::chr("Graz"), table::SeekMode::Exact).ok());
  ASSERT_TRUE(t.found());
  EXPECT_EQ(t.get(t.fieldPos("TARA")).str(), "DE ");
  EXPECT_EQ(t.get(t.fieldPos("DECORA")).num(), -1);
  // A Romanian locality shows its county's name.
  ASSERT_TRUE(t.seek(Value::chr("Cluj-Napoca"), table::SeekMode::Exact).ok());
  keys().keys({key::Esc});
  EXPECT_TRUE(run("LOC_VIEW()").logical());
  EXPECT_TRUE(shown("--> Cluj"));
  EXPECT_TRUE(shown("--> Romania"));
}

TEST_F(PartyScreens, TheModesOfTheFirmForm) {
  ASSERT_TRUE(h_UseAlias(rt, {"firm"}));
  ASSERT_TRUE(table("firm").seek(Value::chr("0001"), table::SeekMode::Exact).ok());
  keys().keys({key::Esc});
  EXPECT_TRUE(run("FIRM_VIEW('F')").logical());
  EXPECT_TRUE(shown("VIZUALIZARE FIRMA"));
  EXPECT_TRUE(shown("RO49AAAA1B31007593840000"));
  keys().keys({key::Esc});
  EXPECT_TRUE(run("FIRM_VIEW('B')").logical());
  EXPECT_TRUE(shown("4.Banca:"));
  keys().keys({key::Esc});
  EXPECT_TRUE(run("FIRM_VIEW('O')").logical());
  EXPECT_TRUE(shown("Observatii:"));
  // "W": the opener gets a plain address; anything else only beeps.
  rt.declarePublic("X_1", Value());
  keys().keys({key::Esc});  // the message of a missing "RUND" command
  EXPECT_TRUE(run("FIRM_VIEW('W')").logical());
  EXPECT_EQ(rt.eval("X_1[2]").str(), "https://www.alfacom.ro");
  rt.setVar("X_1", Value());
  table::Table& t = table("firm");
  ASSERT_TRUE(t.lockRecord().ok());
  ASSERT_TRUE(t.put(t.fieldPos("WEB"), Value::chr("www.alfa.ro;rm -rf ~")).ok());
  ASSERT_TRUE(t.flush().ok());
  (void)t.unlockAll();
  EXPECT_TRUE(run("FIRM_VIEW('W')").logical());
  EXPECT_TRUE(rt.getVar("X_1").isNil());
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(PartyScreens, PickListsHandBackTheirPrefix) {
  struct Case {
    const char *formula, *handed;
  } cases[] = {
      {"HLP_PER(5, 0, 20, .F., .T.)", "^YP-00001"},
      {"HLP_GEST(5, 0, 20, .F., .T.)", "^YG-01"},
      {"HLP_SECT(5, 0, 20, .F., .T.)", "^YS-S1"},
      {"HLP_FIRM(5, 0, 20, .F., .T.)", "^YF-0001"},
      {"HLP_PART(5, 0, 20, .F., 'G')", "^YG-01"},
      {"HLP_GEST(5, 0, 20, .F., .F.)", "^Y01"},
      {"HLP_FIRC(5, 0, 20, .F.)", "^YRO18547290"},
      // A select flag that is a callback: its result is typed instead.
      {"HLP_GEST(5, 0, 20, {|c| '<' + c + '>'}, .T.)", "^Y<01>"},
      {"HLP_FIRM(5, 0, 20, {|c| 'F' + c}, .T.)", "^YF0001"},
  };
  for (const Case& c : cases) {
    keys().keys({key::Enter});
    EXPECT_TRUE(run(c.formula).logical()) << c.formula;
    EXPECT_EQ(handedBack(), c.handed) << c.formula;
  }
}

TEST_F(PartyScreens, ThePersonFormShowsItsFirmAndItsPlace) {
  ASSERT_TRUE(h_UseAlias(rt, {"per"}));
  ASSERT_TRUE(table("per").seek(Value::chr("00001"), table::SeekMode::Exact).ok());
  keys().keys({key::Esc});
  EXPECT_TRUE(run("PER_VIEW()").logical());
  EXPECT_TRUE(shown("VIZUALIZARE PERSOANA"));
  EXPECT_TRUE(shown("--> ALFA COM SRL"));
  EXPECT_TRUE(shown("Tara: Romania (0040)"));
  EXPECT_TRUE(shown("0040-021-3101010  fax:"));
  for (const std::string& s : screen->screens)
    EXPECT_TRUE(scripts::testing::openRightEdges(s).empty()) << s;
  // The firm's form under its locality too.
  ASSERT_TRUE(h_UseAlias(rt, {"firm"}));
  ASSERT_TRUE(table("firm").seek(Value::chr("0003"), table::SeekMode::Exact).ok());
  keys().keys({key::Esc});
  EXPECT_TRUE(run("FIRM_VIEW('F')").logical());
  EXPECT_TRUE(shown("Tara: Germania (0049)"));
}

TEST_F(PartyScreens, TheFirmBrowseViewsByModeAndListsAFirmsPersons) {
  // Vizual. (after Fereastra, the fiscal-code order existing): its modes,
  // the observations chosen; Esc leaves the form, Esc the pull-down, Esc
  // the browse.
  keys().keys({key::Right, key::Enter, key::Down, key::Enter, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_FIRM('')").logical());
  EXPECT_TRUE(shown("Vizualizare Observatii"));
  EXPECT_TRUE(shown("Conturi la banci"));
  EXPECT_TRUE(shown("Pagina web"));
  EXPECT_TRUE(shown("Observatii:"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // The persons of the current firm, titled with it.
  ASSERT_TRUE(h_UseAlias(rt, {"firm"}));
  ASSERT_TRUE(table("firm").seek(Value::chr("0001"), table::SeekMode::Exact).ok());
  keys().keys({key::Esc});
  EXPECT_TRUE(run("FIRM_PERSOANE()").logical());
  EXPECT_TRUE(shown("Persoane / ALFA COM SRL"));
  EXPECT_TRUE(shown("POPESCU ION"));
}

// Ins on the name column of the firms' and the persons' browses: the names
// searched anywhere, or from their beginning in their index (the firms start
// there when ORDINE_DENUM says so); a browse of one firm's persons beeps.
// "GAMMA" holds an "A" but does not begin with one.
TEST_F(PartyScreens, InsSwitchesTheNameColumnBetweenASearchAnywhereAndItsIndex) {
  const ParamContext saved = paramContext(rt);
  struct Case {
    const char *what, *formula, *parameters;
    bool ins;
    const char *typed, *shows, *hides;
  } cases[] = {
      {"firms: anywhere", "OP_FIRM('')", "", false, "O", "ALFA COM SRL", ""},
      {"firms, Ins: from the beginning", "OP_FIRM('')", "", true, "O", "", "ALFA COM SRL"},
      {"firms, Ins: A from the beginning", "OP_FIRM('')", "", true, "A", "ALFA COM SRL", "GAMMA"},
      {"firms, Ins: a beginning", "OP_FIRM('')", "", true, "BETA", "BETA DISTRIBUTIE", "ALFA"},
      {"ORDINE_DENUM: from the beginning", "OP_FIRM('')", "ORDINE_DENUM=\"DA\"", false, "O", "",
       "ALFA COM SRL"},
      {"persons: anywhere", "OP_PER('')", "", false, "I", "POPESCU ION", ""},
      {"persons, Ins: from the beginning", "OP_PER('')", "", true, "I", "", "POPESCU ION"},
      {"one firm's persons: Ins beeps", "FIRM_PERSOANE()", "", true, "I", "POPESCU ION", ""},
  };
  // The keys one at a time, each once the browse waits (0: a wait without a
  // key, in which the browse settles on the text typed).
  std::vector<int> pending;
  auto record = screen->tk->hooks().idle;
  screen->tk->hooks().idle = [&, record](std::string_view s) {
    record(s);
    if (s == "<" && !pending.empty() && keys().scriptLeft() == 0) {
      if (pending.front()) keys().keys({pending.front()});
      pending.erase(pending.begin());
    }
  };
  for (const Case& c : cases) {
    std::string memo;
    ASSERT_TRUE(subMemoPut(memo, kParamSubMemo, std::string("[FIRME]\r\n") + c.parameters));
    ParamContext ctx;
    ctx.stateMemo = [memo]() -> std::optional<std::string> { return memo; };
    setParamContext(rt, std::move(ctx));
    if (std::string(c.formula) == "FIRM_PERSOANE()") {
      ASSERT_TRUE(h_UseAlias(rt, {"firm"}));
      ASSERT_TRUE(table("firm").seek(Value::chr("0001"), table::SeekMode::Exact).ok());
    }
    // The name column, Ins, the text typed; Esc.
    pending = {key::CtrlRight};
    if (c.ins) pending.push_back(key::Ins);
    for (char ch : std::string(c.typed)) pending.push_back(static_cast<unsigned char>(ch));
    pending.push_back(0);
    pending.push_back(key::Esc);
    EXPECT_TRUE(run(c.formula).logical()) << c.what;
    EXPECT_TRUE(pending.empty()) << c.what;
    ASSERT_GE(screen->screens.size(), 2u) << c.what;
    // The screen that waited for the Esc.
    const std::string& last = screen->screens[screen->screens.size() - 1];
    if (*c.shows) {
      EXPECT_NE(last.find(c.shows), std::string::npos) << c.what << "\n" << last;
    }
    if (*c.hides) {
      EXPECT_EQ(last.find(c.hides), std::string::npos) << c.what << "\n" << last;
    }
  }
  setParamContext(rt, saved);
}

// The firm table made again with a supplementary field ZONA after NB_UPD,
// its rows copied in their order.
void withZone(const std::string& file, int count = 1) {
  std::unique_ptr<table::Table> old;
  ASSERT_TRUE(table::Table::open(Env::posix(), file, {}, nullptr, &old).ok());
  table::Structure fields = old->fields();
  const std::size_t own = fields.size();
  fields.push_back({"ZONA", 'C', 8, 0});
  for (int i = 2; i <= count; ++i) fields.push_back({"ZONA" + std::to_string(i), 'C', 8, 0});
  std::vector<std::vector<Value>> rows;
  for ((void)old->goTop(); !old->eof(); (void)old->skip(1)) {
    rows.emplace_back();
    for (std::size_t i = 1; i <= own; ++i) rows.back().push_back(old->get(static_cast<int>(i)));
  }
  ASSERT_TRUE(old->close().ok());
  ASSERT_TRUE(table::Table::create(Env::posix(), file, fields).ok());
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), file, {true, false}, nullptr, &t).ok());
  for (const auto& row : rows) {
    ASSERT_TRUE(t->append().ok());
    for (std::size_t i = 0; i < row.size(); ++i)
      ASSERT_TRUE(t->put(static_cast<int>(i + 1), row[i]).ok());
  }
  ASSERT_TRUE(t->close().ok());
}

// The firm's supplementary fields are edited in an add and in an edit of
// mode F, only while PART_CSUPL allows it; in modes O and B, in a view and
// without H_CAMPSUPL they are never editable. The other parties follow
// PART_CSUPL.
TEST_F(PartyScreens, SupplementaryFieldsAreEditedOnlyWhereTheyMayBe) {
  withZone(d.path + "/FIRM.DBF");
  withZone(d.path + "/LOC.DBF");
  struct Case {
    entity::EntityRef def;
    const char* alias;
    entity::FormMode mode;
    bool allowed;
    bool editable;  // shown editable; otherwise locked, or left out where no row is free
  } cases[] = {
      {firmsEntity(), "firm", {'E', false, 1, "F"}, true, true},
      {firmsEntity(), "firm", {'A', false, 1, "r"}, true, true},
      {firmsEntity(), "firm", {'E', false, 1, "O"}, true, false},
      {firmsEntity(), "firm", {'E', false, 1, "B"}, true, false},
      {firmsEntity(), "firm", {'V', false, 1, "F"}, true, false},
      {firmsEntity(), "firm", {'E', false, 1, "F"}, false, false},
      {firmsEntity(), "firm", {'A', false, 1, "r"}, false, false},
      {localitiesEntity(), "loc", {'E', false, 1, ""}, true, true},
      {localitiesEntity(), "loc", {'E', false, 1, ""}, false, false},
  };
  if (!rt.hasVar("H_CAMPSUPL")) rt.declarePublic("H_CAMPSUPL", Value());
  for (const Case& c : cases) {
    const std::string what = c.mode.op + c.mode.arg + (c.allowed ? " D " : " N ") + c.alias;
    ASSERT_TRUE(h_UseAlias(rt, {c.alias}));
    table::Table& t = table(c.alias);
    ASSERT_TRUE(t.fieldPos("ZONA")) << what;
    (void)t.goTop();
    rt.setVar("H_CAMPSUPL", Value::logical(c.allowed));
    Runtime::Frame frame(rt, "SUPL");
    entity::declareBuffer(rt, *c.def);
    ASSERT_TRUE(entity::readBuffer(rt, *c.def)) << what;
    ui::WindowRef form = entity::getsEntity(rt, *c.def, c.mode);
    int status = 0;
    for (const ui::FormItem& item : *ui::formItems(*form))
      if (const auto* g = std::get_if<ui::GetRef>(&item); g && (*g)->name().ends_with("_ZONA"))
        status = (*g)->cargo.status;
    if (c.editable)
      EXPECT_EQ(status, ui::kGetValid) << what;
    else
      EXPECT_TRUE(status == 0 || status == ui::kGetLocked) << what << ": " << status;
  }
}

// Each place browse shows its own captions on the bar; the localities and
// countries offer their two lists under "Lista selectiva".
TEST_F(PartyScreens, ThePlaceBrowsesShowTheirOwnCaptions) {
  struct Case {
    const char* formula;
    const char* lists;
  } cases[] = {{"OP_LOC('')", "Lista selectiva"},
               {"OP_JUD('')", "Listare selectiva"},
               {"OP_TARI('')", "Lista selectiva"}};
  for (const Case& c : cases) {
    keys().keys({key::Esc});
    EXPECT_TRUE(run(c.formula).logical()) << c.formula;
    for (const char* caption : {"Vizualizare", "Modificare", "Esc-revenire", c.lists})
      EXPECT_TRUE(shown(caption)) << c.formula << " " << caption << "\n" << screen->screens.back();
    EXPECT_FALSE(shown("Vizual.")) << c.formula;
    EXPECT_EQ(keys().scriptLeft(), 0u);
  }
  // The localities' lists pull-down: "Simpla" and "Completa".
  keys().keys({key::Left, key::Left, key::Enter, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_LOC('')").logical());
  EXPECT_TRUE(shown("Completa")) << screen->screens.back();
}

// The localities' "Fereastra" is offered only over a table with
// supplementary fields: the names, or the supplementary fields beside them,
// the chosen view marked.
TEST_F(PartyScreens, TheLocalitiesOfferTheirSupplementaryFieldsAsAView) {
  keys().keys({key::Esc});
  EXPECT_TRUE(run("OP_LOC('')").logical());
  EXPECT_FALSE(shown("Fereastra")) << screen->screens.back();
  withZone(d.path + "/LOC.DBF");
  // Fereastra, the second view; Fereastra again to see the mark; Esc, Esc.
  keys().keys({key::Enter, key::Down, key::Enter, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_LOC('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  ASSERT_GE(screen->screens.size(), 3u);
  const std::string first = screen->screens[1];
  EXPECT_NE(first.find("\x10 Denumire            "), std::string::npos) << first;
  EXPECT_NE(first.find("  Campuri suplimentare"), std::string::npos) << first;
  EXPECT_TRUE(shown("\x10 Campuri suplimentare"));
  EXPECT_TRUE(shown("Localitati [Campuri suplimentare]"));
  EXPECT_TRUE(shown("     Localitate     \xB3  Zona"));
}

// The locality's observations open under their line, at the form's right;
// a form grown by supplementary fields takes the editor up by as many rows
// (at most 4; this screen lets the form grow by 3).
TEST_F(PartyScreens, TheLocalityNotesGoUpAsTheFormGrows) {
  struct Case {
    int fields;  // supplementary
    int up;
  } cases[] = {{0, 0}, {11, 3}};
  rt.declarePublic("H_CAMPSUPL", Value::logical(true));
  for (const Case& c : cases) {
    coreState(rt).areas.closeAll();
    if (c.fields) withZone(d.path + "/LOC.DBF", c.fields);
    ASSERT_TRUE(h_UseAlias(rt, {"loc"}));
    (void)table("loc").setOrder(1);
    ASSERT_TRUE(table("loc").seek(Value::chr("Bucuresti"), table::SeekMode::Soft).ok());
    // Tara, Judetul, Cod postal, Prefix; "D" opens the notes; Esc leaves
    // them, Esc the form.
    keys().keys({key::Enter, key::Enter, key::Enter, key::Enter});
    keys().type("D");
    keys().keys({key::Enter, key::Esc, key::Esc});
    (void)run("LOC_EDIT()");
    EXPECT_EQ(keys().scriptLeft(), 0u) << c.fields;
    std::vector<std::string> rows;
    std::size_t form = 0, notes = 0;
    for (const std::string& s : screen->screens) {
      rows.clear();
      for (std::size_t at = 0, nl; at < s.size(); at = nl + 1) {
        nl = s.find('\n', at);
        rows.push_back(s.substr(at, nl - at));
      }
      for (form = 0; form < rows.size(); ++form)
        if (rows[form].find("MODIFICARE LOCALITATE") != std::string::npos) break;
      for (notes = 0; notes < rows.size(); ++notes)
        if (rows[notes].find("Observatii") != std::string::npos &&
            rows[notes].find("Observatii:") == std::string::npos)
          break;
      if (form < rows.size() && notes < rows.size()) break;
    }
    ASSERT_LT(notes, rows.size()) << c.fields << "\n" << screen->screens.back();
    ASSERT_LT(form, rows.size());
    // The title rows: the form's one under its top edge, the editor's too.
    EXPECT_EQ(static_cast<int>(notes) - static_cast<int>(form), 11 - c.up) << c.fields;
    // Its right edge one column inside the form's.
    const std::size_t right = rows[form].rfind('\xB3');
    ASSERT_GT(right, 0u);
    EXPECT_EQ(rows[notes][right - 1], '\xB3') << c.fields << "\n" << screen->screens.back();
  }
}

// The place pick lists called from a form field: each offers its own
// record keys and its own F10 text; the firms' list the observations' edit
// (the keys of the window waiting, taken
// each time it waits).
TEST_F(PartyScreens, ThePlacePickListsOfferTheirOwnKeys) {
  std::set<std::string> seen;
  screen->tk->hooks().idle = [&](std::string_view) {
    if (++screen->waits > 3000)
      throw std::runtime_error("the screen waited for a key nobody types");
    if (ui::WindowRef w = screen->tk->activeWindow())
      for (const ui::Key& k : w->funcKeys) seen.insert(k.help);
  };
  struct Case {
    const char *formula, *alias, *key;
    std::vector<int> keys;  // to the field, F1, out
    std::vector<std::string> offered, absent;
  } cases[] = {
      {"LOC_EDIT()",
       "loc",
       "Bucuresti",
       {key::F1, key::Esc, key::Esc},
       {"Alt A      - Adaugare", "F10        - Meniu "},
       {"Alt M      - Modificare", "Alt C      - Copiere", "F10        - Meniu de operatii"}},
      {"LOC_EDIT()",
       "loc",
       "Bucuresti",
       {key::Enter, key::F1, key::Esc, key::Esc},
       {"F10        - Meniu de operatii"},
       {"Alt A      - Adaugare judet", "Alt M      - Modificare judet",
        "Alt C      - Copiere judet"}},
      {"JUD_EDIT()",
       "jud",
       "B",
       {key::Enter, key::F1, key::Esc, key::Esc},
       {"Alt M      - Modificare localitate", "Alt A      - Adaugare localitate",
        "F10        - Meniu "},
       {"Alt C      - Copiere localitate", "F10        - Meniu de operatii"}},
      // The firms' list from the person's "Firma:" (name, place, the two
      // address lines, postal code, telephone before it) edits observations.
      {"PER_EDIT()",
       "per",
       "",
       {key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::F1, key::Esc,
        key::Esc},
       {"Alt N      - Modificare firma -observatii", "Alt C      - Copiere firma",
        "Ins        - Ordonare DA/NU pt.filtru vid"},
       {}},
  };
  for (const Case& c : cases) {
    seen.clear();
    ASSERT_TRUE(h_UseAlias(rt, {c.alias}));
    (void)table(c.alias).setOrder(1);
    ASSERT_TRUE(table(c.alias).seek(Value::chr(c.key), table::SeekMode::Soft).ok());
    for (int k : c.keys) keys().keys({k});
    (void)run(c.formula);
    EXPECT_EQ(keys().scriptLeft(), 0u) << c.formula;
    for (const std::string& k : c.offered) EXPECT_TRUE(seen.count(k)) << c.formula << " " << k;
    for (const std::string& k : c.absent) EXPECT_FALSE(seen.count(k)) << c.formula << " " << k;
  }
}

// The section form's ruler of 50 columns under the description.
// The section and locality forms take their own size, centred on the
// screen: the frame's corners stand at the columns and rows of that size.
TEST_F(PartyScreens, TheSectionAndLocalityFormsHaveTheirOwnSize) {
  ASSERT_TRUE(h_UseAlias(rt, {"sect", "loc"}));
  (void)table("sect").goTop();
  (void)table("loc").goTop();
  struct Size {
    const char *formula, *title;
    std::size_t columns, rows;  // rows 0: as many as the fields take
  } sizes[] = {{"SECT_VIEW()", "VIZUALIZARE SECTIE", 73, 0},
               {"LOC_VIEW()", "VIZUALIZARE LOCALITATE", 73, 20}};
  for (const Size& z : sizes) {
    keys().keys({key::Esc});
    EXPECT_TRUE(run(z.formula).logical()) << z.formula;
    const std::string s = screen->screens.back();
    std::vector<std::string> lines;
    for (std::size_t at = 0, nl; at < s.size(); at = nl + 1) {
      nl = s.find('\n', at);
      if (nl == std::string::npos) nl = s.size();
      lines.push_back(s.substr(at, nl - at));
    }
    std::size_t title = 0;
    while (title < lines.size() && lines[title].find(z.title) == std::string::npos) ++title;
    ASSERT_TRUE(title > 0 && title < lines.size()) << z.title << "\n" << s;
    // The top edge is the row over the title; the left edge runs down from
    // its corner to the bottom one.
    const std::string& top = lines[title - 1];
    const std::size_t left = top.find_first_not_of(' '), right = top.find_last_not_of(' ');
    ASSERT_NE(left, std::string::npos) << s;
    EXPECT_EQ(right - left + 1, z.columns) << z.title << "\n" << s;
    std::size_t bottom = title;
    while (bottom + 1 < lines.size() && lines[bottom + 1].size() > left &&
           lines[bottom + 1][left] != ' ')
      ++bottom;
    if (z.rows) {
      EXPECT_EQ(bottom - (title - 1) + 1, z.rows) << z.title << "\n" << s;
    }
  }
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(PartyScreens, TheSectionFormRulesItsDescription) {
  ASSERT_TRUE(h_UseAlias(rt, {"sect"}));
  (void)table("sect").goTop();
  keys().keys({key::Esc});
  EXPECT_TRUE(run("SECT_VIEW()").logical());
  EXPECT_TRUE(shown(std::string("1234567890123456789012345678901234567890") + "1234567890 "))
      << screen->screens.back();
}

// The pick lists' columns follow HLP_COL of their section: the persons'
// firm and locality only when it is empty or names them, and after them the
// supplementary columns it names (persons and sections alike).
TEST_F(PartyScreens, ThePickListsTakeTheColumnsHlpColNames) {
  withZone(d.path + "/PER.DBF");
  withZone(d.path + "/SECT.DBF");
  const ParamContext saved = paramContext(rt);
  struct Case {
    const char *what, *section, *setting, *formula;
    std::vector<const char*> shows, hides;
  } cases[] = {
      {"persons, no setting",
       "PERSOANE",
       "",
       "HLP_PER(3, 0, 20, .F.)",
       {" Firma ", "    Localitatea     "},
       {"Zona"}},
      {"persons, the locality and a field",
       "PERSOANE",
       "HLP_COL={\"Localitatea\",\"zona\"}",
       "HLP_PER(3, 0, 20, .F.)",
       {"    Localitatea     ", "Zona"},
       {" Firma "}},
      {"sections, a field",
       "SECTII",
       "HLP_COL={\"ZONA\"}",
       "HLP_SECT(3, 0, 20, .F.)",
       {"Zona"},
       {}},
      {"sections, no setting", "SECTII", "", "HLP_SECT(3, 0, 20, .F.)", {}, {"Zona"}},
  };
  for (const Case& c : cases) {
    std::string memo;
    ASSERT_TRUE(subMemoPut(memo, kParamSubMemo,
                           "[" + std::string(c.section) + "]\r\n" + c.setting + "\r\n"));
    ParamContext ctx;
    ctx.stateMemo = [memo]() -> std::optional<std::string> { return memo; };
    setParamContext(rt, std::move(ctx));
    keys().keys({key::Esc});
    EXPECT_FALSE(run(c.formula).logical()) << c.what;
    ASSERT_FALSE(screen->screens.empty());
    const std::string& last = screen->screens.back();
    for (const char* t : c.shows)
      EXPECT_NE(last.find(t), std::string::npos) << c.what << "\n" << last;
    for (const char* t : c.hides)
      EXPECT_EQ(last.find(t), std::string::npos) << c.what << "\n" << last;
  }
  setParamContext(rt, saved);
}

// In the application "S" the persons' pick list keeps the filter typed on
// its firm column for the next call; elsewhere each call starts unfiltered.
TEST_F(PartyScreens, ThePersonsPickListKeepsItsFirmFilterInTheApplicationS) {
  std::vector<int> pending;
  auto record = screen->tk->hooks().idle;
  screen->tk->hooks().idle = [&, record](std::string_view s) {
    record(s);
    if (s == "<" && !pending.empty() && keys().scriptLeft() == 0) {
      if (pending.front()) keys().keys({pending.front()});
      pending.erase(pending.begin());
    }
  };
  // A second person, of another firm.
  ASSERT_TRUE(h_UseAlias(rt, {"per"}));
  table::Table& per = table("per");
  ASSERT_TRUE(per.append().ok());
  ASSERT_TRUE(per.put(per.fieldPos("MARCA"), Value::chr("00002")).ok());
  ASSERT_TRUE(per.put(per.fieldPos("NUME"), Value::chr("IONESCU ANA")).ok());
  ASSERT_TRUE(per.put(per.fieldPos("CODFIRMA"), Value::chr("0002")).ok());
  ASSERT_TRUE(per.put(per.fieldPos("NB_UPD"), Value::num(0)).ok());
  ASSERT_TRUE(per.flush().ok());
  (void)per.unlockAll();
  if (!rt.hasVar("H_APPLCODE")) rt.declarePublic("H_APPLCODE", Value::chr("I"));
  for (const char* app : {"S", "I"}) {
    rt.setVar("H_APPLCODE", Value::chr(app));
    // The firm column (after the name, where the list starts), "0002"; Esc.
    pending = {key::CtrlRight, '0', '0', '0', '2', 0, key::Esc};
    EXPECT_FALSE(run("HLP_PER(3, 0, 20, .F.)").logical()) << app;
    EXPECT_TRUE(pending.empty()) << app;
    const std::string typed = screen->screens.back();
    // The next call, left at once.
    pending = {key::Esc};
    EXPECT_FALSE(run("HLP_PER(3, 0, 20, .F.)").logical()) << app;
    const std::string& first = screen->screens.front();
    EXPECT_EQ(first.find("POPESCU ION") == std::string::npos, std::string(app) == "S")
        << app << "\n"
        << typed << first;
  }
}

}  // namespace
}  // namespace qv::parties
