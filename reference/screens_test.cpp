// The reference tables' screens on the headless terminal with scripted
// keys: the VAT types' layouts and chapter keys, the customs form's levels,
// the dictionary's refusal before the form and its terms pick list, the
// units' delete guard told on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/access.h"
#include "core/textutil.h"
#include "entity/entity_lists.h"
#include "output/list_testkit.h"
#include "platform/term/keys.h"
#include "reference/dictionary/dictionary.h"
#include "reference/reference_testkit.h"
#include "reference/vat/vat_types.h"
#include "scripts/testing/test_screen.h"

namespace qv::reference {
namespace {

using namespace testing;

class ReferenceScreens : public DemoDatabase {
 protected:
  void SetUp() override {
    DemoDatabase::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt());
    access.emplace(rt());
  }
  void TearDown() override { access.reset(); }
  Value run(const std::string& formula) {
    screen->screens.clear();
    return rt().eval(formula, Reach::Script);
  }
  bool shown(const std::string& text) const { return screen->shown(text); }
  term::VirtualBackend& keys() { return *screen->vb; }
  std::string field(const char* alias, const char* keyField, const char* code, const char* name) {
    std::string out = "?";
    ws->find(*std::make_shared<entity::EntityDef>(entity::EntityDef{.alias = alias}),
             [&](table::Table& t) {
               if (rtrimBlanks(ws->text(t, keyField)) != code) return false;
               out = ws->text(t, name);
               return true;
             });
    return out;
  }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
  std::optional<scripts::testing::OpenAccess> access;
};

TEST_F(ReferenceScreens, VatTypesShowTheirLayoutsAndChapters) {
  // Fereastra, the third layout; Ctrl PgUp the chapters; Esc.
  keys().keys({key::Enter, key::Down, key::Down, key::Enter});
  keys().keys({key::CtrlPgUp, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_ICM('')").logical());
  EXPECT_TRUE(shown("Cote TVA [1. Cote curente]"));
  EXPECT_TRUE(shown("Cote TVA [3. Tip urmator/precedent]"));
  EXPECT_TRUE(shown("TipPrc"));
  // The valid-from dates read "aaaa.ll.zz".
  EXPECT_TRUE(shown("2017.01.01   DA  AR"));
  EXPECT_FALSE(shown("01/01/2017"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // The last screen: only the chapter.
  bool chapters = false;
  for (const std::string& s : screen->screens)
    chapters = chapters || (s.find("Cote TVA in vigoare") != std::string::npos &&
                            s.find("Cota redusa") == std::string::npos);
  EXPECT_TRUE(chapters);
  if (!chapters)
    for (const std::string& s : screen->screens) std::cerr << s;
}

// In each layout the name takes what the other columns leave, at most 60.
TEST_F(ReferenceScreens, VatTypesNameTakesTheRoomLeft) {
  // The first layout; Fereastra, the second; Fereastra, the third; Esc.
  keys().keys({key::Enter, key::Down, key::Enter, key::Esc, key::Enter, key::Down, key::Down,
               key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_ICM('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  const std::string bar = "\xb3";
  for (const std::string& heads :
       {bar + "N" + bar + "TipTVA" + bar + "Denumire" + std::string(52, ' ') + bar + " % ",
        bar + " De la... " + bar + "N" + bar + "TipTVA" + bar + "Denumire" + std::string(46, ' ') +
            bar + " % ",
        "TipTVA" + bar + "Denumire" + std::string(28, ' ') + bar + " % " + bar + "TipPrc"})
    EXPECT_TRUE(shown(heads)) << heads << "\n" << screen->screens.front();
}

// The pick list heads its date "Data modif"; the list heads it " De la ... ",
// gives the name its whole width and prints the rate "999 %", blank on a
// chapter.
TEST_F(ReferenceScreens, VatTypesPickListAndListHeadTheirOwnColumns) {
  keys().keys({key::Esc});
  (void)run("HLP_ICM(5, NIL, 20)");
  EXPECT_TRUE(shown("Data modif"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  auto def = vatTypesEntity();
  table::Table* t = ws->open("icm");
  ASSERT_NE(t, nullptr);
  output::PrintJob job = entity::entityListJob(rt(), *def, 1, *t);
  // Captions by their last line (the tall ones have two).
  auto column = [&job](const std::string& caption) -> output::Column* {
    for (output::Column& c : job.columns)
      if (!c.caption.empty() && rtrimBlanks(c.caption.back()) == rtrimBlanks(caption)) return &c;
    return nullptr;
  };
  ASSERT_NE(column(" De la ... "), nullptr);
  // The name (60 characters) fits its column, so the rate is not printed
  // over it.
  const auto name = std::find_if(job.columns.begin(), job.columns.end(), [](const auto& c) {
    return !c.caption.empty() && c.caption.back().starts_with("Denumire");
  });
  ASSERT_NE(name, job.columns.end());
  EXPECT_EQ(name->width, 60);
  output::Column* rate = column("Cota ");
  ASSERT_NE(rate, nullptr);
  struct Row {
    const char* type;
    const char* date;
    const char* rate;
  } rows[] = {{"A", "2000.01.01", "     "}, {"AS", "2017.01.01", " 19 %"}};
  for (const Row& r : rows) {
    ws->find(*def, [&](table::Table& i) {
      return rtrimBlanks(ws->text(i, "ICMPOZ")) == r.type && i.get(i.fieldPos("CRT")).logical();
    });
    EXPECT_EQ(column(" De la ... ")->values[0]().str(), r.date) << r.type;
    EXPECT_EQ(rate->values[0]().str(), r.rate) << r.type;
  }
}

// The printed list: the previous and next types head "TipTVA" over " prec."
// and " urm. "; the single headings stand on the second caption line, each
// apart from its neighbour ("N TipTVA", not "NTipTVA").
TEST_F(ReferenceScreens, VatTypeListHeadsTheLinkedTypesOnTwoLines) {
  auto def = vatTypesEntity();
  table::Table* t = ws->open("icm");
  ASSERT_NE(t, nullptr);
  (void)t->goTop();
  output::PrintJob job = entity::entityListJob(rt(), *def, 1, *t);
  const std::string text =
      output::testing::printJobToFile(d.path, std::move(job), Date::fromYmd(2026, 12, 18));
  std::vector<std::string> lines;
  for (std::size_t at = 0, nl; at < text.size(); at = nl + 1) {
    nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(rtrimBlanks(text.substr(at, nl - at)));
  }
  const auto top = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("TipTVA TipTVA") != std::string::npos;
  });
  ASSERT_NE(top, lines.end()) << text;
  ASSERT_NE(top + 1, lines.end()) << text;
  const std::string& under = *(top + 1);
  EXPECT_EQ(top->find("Denumire"), std::string::npos) << *top;
  EXPECT_NE(under.find(" De la ... N TipTVA Denumire"), std::string::npos) << under;
  // " prec." under the first "TipTVA", " urm. " under the second.
  const std::size_t prev = top->find("TipTVA TipTVA");
  EXPECT_EQ(under.substr(prev, 13), " prec.  urm. ") << under;
  EXPECT_NE(under.find(" urm. Crt"), std::string::npos) << under;
  // A row's rate stands apart from its previous type.
  EXPECT_NE(text.find("19 % AS"), std::string::npos) << text;
}

// HLP_OPTVA offers the valid codes of the kind's list as "code - names",
// starting on the current one, and types Ctrl-Y, the code and Enter back;
// READ_1OPTVA gives the first valid one, padded to 5.
TEST_F(ReferenceScreens, TheVatOperationPickListOffersTheValidCodes) {
  rt().declarePublic("XF_LOPTVA",
                     Value::array({Value::chr("1A"), Value::chr("1Aa"), Value::chr("1Ab")}));
  EXPECT_EQ(run("READ_1OPTVA('E')").str(), "1Aa  ");
  // Opened on 1Ab; Up, Enter takes 1Aa.
  keys().keys({key::Up, key::Enter});
  EXPECT_TRUE(run("HLP_OPTVA('E', '1Ab')").logical());
  EXPECT_TRUE(shown("Operatii TVA"));
  EXPECT_TRUE(shown("1Aa  - Livrare, Taxabila, Cota standard"));
  EXPECT_TRUE(shown("1Ab  - Livrare, Taxabila, Cota redusa"));
  EXPECT_FALSE(shown("1A   - "));  // incomplete: left out
  std::string typed;
  while (screen->tk->term().keysWaiting()) {
    const int k = screen->tk->inkey(0);
    typed += k == key::CtrlY ? '^' : k == key::Enter ? '|' : static_cast<char>(k);
  }
  EXPECT_EQ(typed, "^1Aa|");
}

// The VAT type's form is 77 x 13, centred (its frame's corners stand there),
// with the rate's "%" and the explanations of the linked types.
TEST_F(ReferenceScreens, TheVatTypeFormHasItsOwnSize) {
  ws->find(*vatTypesEntity(), [&](table::Table& i) {
    return rtrimBlanks(ws->text(i, "ICMPOZ")) == "AS" && i.get(i.fieldPos("CRT")).logical();
  });
  keys().keys({key::Esc});
  EXPECT_TRUE(run("ICM_VIEW()").logical());
  ASSERT_FALSE(screen->screens.empty());
  const std::string& s = screen->screens.back();
  std::vector<std::string> lines;
  for (std::size_t from = 0, nl; from < s.size(); from = nl + 1) {
    nl = s.find('\n', from);
    if (nl == std::string::npos) nl = s.size();
    lines.push_back(s.substr(from, nl - from));
  }
  std::size_t title = 0;
  while (title < lines.size() && lines[title].find("VIZUALIZARE COTE TVA") == std::string::npos)
    ++title;
  ASSERT_TRUE(title > 0 && title < lines.size()) << s;
  const std::string& top = lines[title - 1];
  const std::size_t left = top.find_first_not_of(' '), right = top.find_last_not_of(' ');
  EXPECT_EQ(right - left + 1, 77u) << s;
  std::size_t bottom = title;
  while (bottom + 1 < lines.size() && lines[bottom + 1].size() > left &&
         lines[bottom + 1][left] != ' ')
    ++bottom;
  EXPECT_EQ(bottom - title + 2, 13u) << s;
  // The rate's "%" and the explanations of the previous and next types.
  for (const char* text :
       {"Cota       :  19 %", "(este TipTVA utilizat pentru perioada precedenta)",
        "(se modifica in perioada urmatoare si", "  se completeaza cu TipTVA urmator recomandat)"})
    EXPECT_NE(s.find(text), std::string::npos) << text << "\n" << s;
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(ReferenceScreens, AGroupLevelLocksAndClearsTheDuty) {
  table::Table* t = ws->open("vama");
  ws->find(*std::make_shared<entity::EntityDef>(entity::EntityDef{.alias = "vama"}),
           [&](table::Table& v) { return rtrimBlanks(ws->text(v, "VAMAPOZ")) == "8471300000"; });
  ASSERT_FALSE(t->eof());
  // The level "G"; Ctrl-W ends the form (the duty locked), "Salvati ?" D.
  keys().keys({key::ctrl('Y')});
  keys().type("G");
  keys().keys({key::Enter, key::ctrl('W'), key::Enter});
  EXPECT_TRUE(run("VAMA_EDIT()").logical());
  EXPECT_TRUE(shown("MODIFICARE TAXA VAMALA"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_EQ(field("vama", "VAMAPOZ", "8471300000", "NIVEL"), "G");
}

TEST_F(ReferenceScreens, AReservedTermIsRefusedBeforeItsForm) {
  table::Table* t = ws->open("dict");
  ws->find(*std::make_shared<entity::EntityDef>(entity::EntityDef{.alias = "dict"}),
           [&](table::Table& d) { return rtrimBlanks(ws->text(d, "TERM")) == "RON"; });
  ASSERT_FALSE(t->eof());
  keys().keys({key::Enter});  // the message waits for a key
  EXPECT_FALSE(run("DICT_EDIT()").logical());
  EXPECT_TRUE(shown("Rezervat de programator. Modificare abandonata !"));
  EXPECT_FALSE(shown("MODIFICARE"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(ReferenceScreens, TheTermsPickListHandsTheTermBack) {
  // The currencies, from the first: Down to RON, Enter.
  keys().keys({key::Down, key::Enter});
  EXPECT_TRUE(run("OP_DICT('H', {5, NIL, 20, {|c| c}, 'Moneda      ', NIL, .T.})").logical());
  EXPECT_TRUE(shown("Moneda"));
  EXPECT_TRUE(shown("Leu romanesc"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  std::string typed;
  EXPECT_EQ(screen->tk->inkey(0), key::ctrl('Y'));
  for (int i = 0; i < 3; ++i) typed += static_cast<char>(screen->tk->inkey(0));
  EXPECT_EQ(typed, "RON");
}

// Adding a rubric another application already has: the form ends on the
// name and asks at once whether to include it; the terms get our code.
TEST_F(ReferenceScreens, AnExistingRubricOfOthersEndsTheFormAndAsksForTheInclusion) {
  rt().declarePublic("H_APPLCODE", Value::chr("M"));
  table::Table* t = ws->open("dict");
  for (const char* term : {"C1", "C2"}) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(t->fieldPos("RUB"), Value::chr("Centre      ")).ok());
    ASSERT_TRUE(t->put(t->fieldPos("TERM"), Value::chr(term)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("LUNG"), Value::num(2)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("TIP"), Value::chr("C")).ok());
    ASSERT_TRUE(t->put(t->fieldPos("NB_UPD"), Value::num(0)).ok());
    ASSERT_TRUE(t->flush().ok());
  }
  (void)t->unlockAll();
  // The name, Enter; the question's answer D with Enter, nothing else.
  keys().type("Centre");
  keys().keys({key::Enter});
  keys().type("D");
  keys().keys({key::Enter});
  EXPECT_TRUE(run("DICT_ADDR()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("? [D/N] : ")) << (screen->screens.empty() ? "" : screen->screens.back());
  EXPECT_EQ(field("dict", "TERM", "C1", "TIP"), "CM        ");
  EXPECT_EQ(field("dict", "TERM", "C2", "TIP"), "CM        ");
}

// The rubric form: its three rows above a line across the form, then the
// term's rows.
TEST_F(ReferenceScreens, TheRubricFormSetsItsRowsApartByALine) {
  rt().declarePublic("H_APPLCODE", Value::chr("M"));
  keys().keys({key::Esc, key::Esc});
  (void)run("DICT_ADDR()");
  ASSERT_FALSE(screen->screens.empty());
  const std::string s = screen->screens.front();
  std::vector<std::string> rows;
  for (std::size_t at = 0, nl; at < s.size(); at = nl + 1) {
    nl = s.find('\n', at);
    if (nl == std::string::npos) nl = s.size();
    rows.push_back(s.substr(at, nl - at));
  }
  auto rowOf = [&rows](const char* text) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].find(text) != std::string::npos) return i;
    return rows.size();
  };
  const std::size_t width = rowOf("Latime    :"), term = rowOf("Termen    :");
  ASSERT_LT(width, rows.size()) << s;
  ASSERT_EQ(term, width + 2) << s;
  // The line runs from one side of the frame to the other.
  const std::string& line = rows[width + 1];
  const std::size_t left = rows[width].find('\xB3'), right = rows[width].rfind('\xB3');
  ASSERT_LT(left, right) << s;
  EXPECT_EQ(line.substr(left + 1, right - left - 1), std::string(right - left - 1, '\xC4')) << s;
  EXPECT_LT(rowOf("Rubrica   :"), width);
}

// The dictionary's list: the second name on a line under the first, and
// whether this application uses the term in a word.
TEST_F(ReferenceScreens, TheDictionaryListPutsTheSecondNameUnderTheFirst) {
  rt().declarePublic("H_APPLCODE", Value::chr("M"));
  auto def = dictionaryEntity();
  table::Table* t = ws->open("dict");
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->fieldPos("DEN2"));
  ASSERT_TRUE(ws->find(*def, [&](table::Table& d) {
    return rtrimBlanks(ws->text(d, "RUB")) == "Moneda" && rtrimBlanks(ws->text(d, "TERM")) == "EUR";
  }));
  ASSERT_TRUE(t->lockRecord().ok());
  ASSERT_TRUE(t->put(t->fieldPos("DEN2"), Value::chr("Moneda unica")).ok());
  output::PrintJob job = entity::entityListJob(rt(), *def, 1, *t);
  const output::Column* name = nullptr;
  for (const output::Column& c : job.columns) {
    ASSERT_FALSE(!c.caption.empty() && c.caption[0].starts_with("Denumire 2")) << "a column alone";
    if (!c.caption.empty() && c.caption[0].starts_with("Denumire")) name = &c;
  }
  ASSERT_NE(name, nullptr);
  ASSERT_EQ(name->values.size(), 2u);
  EXPECT_EQ(rtrimBlanks(name->values[0]().str()), "Euro");
  EXPECT_EQ(rtrimBlanks(name->values[1]().str()), "Moneda unica");
  EXPECT_EQ(job.columns.back().values[0]().str(), "Da");
  ASSERT_TRUE(t->put(t->fieldPos("TIP"), Value::chr("C")).ok());
  EXPECT_EQ(job.columns.back().values[0]().str(), "Nu");
  ASSERT_TRUE(t->flush().ok());
  (void)t->unlockAll();
}

TEST_F(ReferenceScreens, AUnitInUseIsToldAndKept) {
  // Stergere (the fourth command) on the first unit, BUC; "Stergeti ?" D;
  // the guard's message waits for a key; Esc.
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Enter, key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_UM('')").logical());
  EXPECT_TRUE(shown("Unitati de masura"));
  EXPECT_TRUE(shown("Unitate de masura existenta in Nomenclator velturi. STERGERE ABANDONATA !"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_EQ(field("um", "COD", "BUC", "COD"), "BUC");
}

TEST_F(ReferenceScreens, TheDictionaryShowsOneNameOrTheOther) {
  // Fereastra, "02 Denumire 2"; Esc closes the pull-down, Esc leaves.
  keys().keys({key::Enter, key::Down, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_DICT('')").logical());
  EXPECT_TRUE(shown("Dictionar / Denumire 1"));
  EXPECT_TRUE(shown("01 Denumire 1"));
  EXPECT_TRUE(shown("Dictionar / Denumire 2"));
  // The second name's layouts leave the lists a shorter caption.
  EXPECT_TRUE(shown("Listare sel."));
  EXPECT_FALSE(shown("Listare selectiva"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(ReferenceScreens, TheTermsMenuRefusesReservedTermsAndANewRubricStartsBlank) {
  table::Table* t = ws->open("dict");
  ws->find(*std::make_shared<entity::EntityDef>(entity::EntityDef{.alias = "dict"}),
           [&](table::Table& d) { return rtrimBlanks(ws->text(d, "TERM")) == "RON"; });
  ASSERT_FALSE(t->eof());
  keys().keys({key::Enter, key::Enter});  // each message waits for a key
  EXPECT_FALSE(run("X_F10OP('E')").logical());
  EXPECT_FALSE(run("X_F10OP('D')").logical());
  EXPECT_TRUE(shown("Moneda rezervat. Stergere interzisa !"));
  EXPECT_FALSE(shown("MODIFICARE"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // DICT_INITR: a blank rubric 30 wide, of this application, free text.
  Runtime::Frame f(rt(), "T");
  for (const char* v : {"DICT_RUB", "DICT_LUNG", "DICT_TIP", "DICT_TIPCT"}) rt().declarePrivate(v);
  ASSERT_TRUE(rt().eval("DICT_INITR()", Reach::Script).logical());
  EXPECT_EQ(rt().getVar("DICT_RUB").str(), std::string(12, ' '));
  EXPECT_EQ(rt().getVar("DICT_LUNG").num(), 30);
  EXPECT_EQ(rt().getVar("DICT_TIP").str(), "M         ");
  EXPECT_EQ(rt().getVar("DICT_TIPCT").str(), "T");
}

TEST_F(ReferenceScreens, TheGroupFormNamesItsUnitAndTheExcisePickListOnlyChooses) {
  ws->find(*std::make_shared<entity::EntityDef>(entity::EntityDef{.alias = "grm"}),
           [&](table::Table& g) { return rtrimBlanks(ws->text(g, "COD")) == "ALIM"; });
  keys().keys({key::Esc});
  EXPECT_TRUE(run("GRM_VIEW()").logical());
  EXPECT_TRUE(shown("--> Kilogram"));
  // HLP_ACC: Alt V views nothing, F10 offers nothing; Esc.
  keys().keys({key::alt('V'), key::F10, key::Esc});
  EXPECT_FALSE(run("HLP_ACC(5, 10, 20, .F.)").logical());
  EXPECT_FALSE(shown("VIZUALIZARE ACCIZA"));
  EXPECT_FALSE(shown("Operatii/"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // The chapter move answers false outside the customs browse.
  EXPECT_FALSE(run("VAMA_RASFOIRE(" + std::to_string(key::CtrlPgUp) + ")").logical());
}

// The screen row holding `text`, or "" when no screen shows it.
std::string rowWith(const std::vector<std::string>& screens, const std::string& text) {
  for (auto s = screens.rbegin(); s != screens.rend(); ++s) {
    std::size_t at = s->find(text);
    if (at == std::string::npos) continue;
    std::size_t from = s->rfind('\n', at);
    from = from == std::string::npos ? 0 : from + 1;
    return s->substr(from, s->find('\n', at) - from);
  }
  return "";
}

TEST_F(ReferenceScreens, TheCataloguesShowTheirOwnTextsAndFormSizes) {
  // The customs browse keeps its title.
  keys().keys({key::Esc});
  EXPECT_TRUE(run("OP_VAMA('')").logical());
  EXPECT_TRUE(shown("Taxe vamale"));
  EXPECT_FALSE(shown("Tarif vamal"));
  // The units form is 48 columns wide, centred.
  ws->find(*std::make_shared<entity::EntityDef>(entity::EntityDef{.alias = "um"}),
           [&](table::Table& u) { return rtrimBlanks(ws->text(u, "COD")) == "KG"; });
  keys().keys({key::Esc});
  EXPECT_TRUE(run("UM_VIEW()").logical());
  std::string row = rowWith(screen->screens, "Cod UN/ECE:");
  ASSERT_FALSE(row.empty());
  EXPECT_EQ(row.find("Cod UN/ECE:"), 18u) << row;
  // The group and customs forms, 72 and 74 wide.
  struct Size {
    const char *alias, *key, *code, *formula, *label;
    std::size_t column;
  } sizes[] = {{"grm", "COD", "ALIM", "GRM_VIEW()", "Cod grupa:", 6},
               {"vama", "VAMAPOZ", "8471300000", "VAMA_VIEW()", "Pozitia:", 5}};
  for (const Size& z : sizes) {
    ws->find(*std::make_shared<entity::EntityDef>(entity::EntityDef{.alias = z.alias}),
             [&](table::Table& t) { return rtrimBlanks(ws->text(t, z.key)) == z.code; });
    keys().keys({key::Esc});
    EXPECT_TRUE(run(z.formula).logical()) << z.formula;
    const std::string r = rowWith(screen->screens, z.label);
    EXPECT_EQ(r.find(z.label), z.column) << r;
  }
  // The excise rate stands inside "Cota:     %".
  ws->find(*std::make_shared<entity::EntityDef>(entity::EntityDef{.alias = "acc"}),
           [&](table::Table& a) { return rtrimBlanks(ws->text(a, "ACCPOZ")) == "A1"; });
  keys().keys({key::Esc});
  EXPECT_TRUE(run("ACC_VIEW()").logical());
  EXPECT_TRUE(shown("Cota:   5 %")) << rowWith(screen->screens, "Cota:");
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(ReferenceScreens, TheConstantsBarHasItsOwnCaptionsOnly) {
  keys().keys({key::Esc});
  EXPECT_TRUE(run("OP_CF('')").logical());
  // The bar: the Part's own entries, whole.
  std::string bar = rowWith(screen->screens, "Esc-revenire");
  EXPECT_NE(bar.find("Listare selectiva"), std::string::npos) << bar;
  EXPECT_EQ(bar.find("Intervale"), std::string::npos) << bar;
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

}  // namespace
}  // namespace qv::reference
