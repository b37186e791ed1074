// The supplier item list's table screen on the headless terminal with
// scripted keys: without supplementary fields the bar has no "Fereastra "
// entry and its long captions; with them the entry offers the notes and the
// supplementary fields, marks the layout chosen, drops the notes column
// when the fields need its room, and the last two captions shorten.
#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "reference/itemlists/item_lists.h"
#include "reference/reference_testkit.h"
#include "scripts/testing/test_screen.h"

namespace qv::reference {
namespace {

using namespace testing;

constexpr char kNotes[] = "Observatii";

class ItemListScreens : public DemoDatabase {
 protected:
  void SetUp() override {
    DemoDatabase::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt());
    access.emplace(rt());
  }
  void TearDown() override { access.reset(); }
  // Rows of two firms, their notes telling them apart.
  void rows() {
    for (const char* firm : {"0001", "0002"})
      ASSERT_TRUE(
          ws->add(*itemListEntity(false), {{"FURN", Value::chr(firm)},
                                           {"GRUPA", Value::chr("MARF")},
                                           {"OBS1", Value::chr(std::string("Note ") + firm)}})
              .ok());
  }
  Value run(const std::string& formula) {
    screen->screens.clear();
    return rt().eval(formula, Reach::Script);
  }
  // The first screen shown after `n` waits for a key.
  const std::string& at(std::size_t n) const { return screen->screens.at(n); }
  bool has(std::size_t n, const std::string& text) const {
    return at(n).find(text) != std::string::npos;
  }
  term::VirtualBackend& keys() { return *screen->vb; }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
  std::optional<scripts::testing::OpenAccess> access;
};

TEST_F(ItemListScreens, WithoutSupplementaryFieldsTheBarHasNoWindowEntry) {
  keys().keys({key::Esc});
  EXPECT_TRUE(run("OP_FURN('')").logical());
  ASSERT_FALSE(screen->screens.empty());
  const std::string& s = at(0);
  EXPECT_NE(s.find("Vizualizare "), std::string::npos) << s;
  EXPECT_NE(s.find("Listare selectiva "), std::string::npos) << s;
  EXPECT_NE(s.find("Esc-revenire"), std::string::npos) << s;
  EXPECT_EQ(s.find("Fereastra"), std::string::npos) << s;
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

// Each twin titles its bar with its own name, whatever the catalogue calls
// the table, and edits in a form of 66 x 12 centred on the screen.
TEST_F(ItemListScreens, EachTwinHasItsOwnTitleAndFormSize) {
  struct Twin {
    const char *alias, *browse, *add, *title, *formTitle;
  } twins[] = {
      {"furn", "OP_FURN('')", "FURN_ADD('r')", "Furnizori - articole",
       "ADAUGARE FURNIZOR DE ARTICOL"},
      {"clie", "OP_CLIE('')", "CLIE_ADD('r')", "Clienti - articole", "ADAUGARE CLIENT ARTICOL"}};
  for (const Twin& w : twins) {
    keys().keys({key::Esc});
    EXPECT_TRUE(run(w.browse).logical()) << w.browse;
    ASSERT_FALSE(screen->screens.empty());
    // Without supplementary fields there is no layout to name.
    EXPECT_TRUE(has(0, w.title)) << at(0);
    EXPECT_FALSE(has(0, std::string(w.title) + " [")) << at(0);
    ASSERT_NE(ws->open(w.alias), nullptr);
    keys().keys({key::Esc});
    (void)run(w.add);
    ASSERT_FALSE(screen->screens.empty());
    std::vector<std::string> lines;
    for (std::size_t from = 0, nl; from < at(0).size(); from = nl + 1) {
      nl = at(0).find('\n', from);
      if (nl == std::string::npos) nl = at(0).size();
      lines.push_back(at(0).substr(from, nl - from));
    }
    std::size_t title = 0;
    while (title < lines.size() && lines[title].find(w.formTitle) == std::string::npos) ++title;
    ASSERT_TRUE(title > 0 && title < lines.size()) << at(0);
    // The top edge over the title; the left edge down to the bottom corner.
    const std::string& top = lines[title - 1];
    const std::size_t left = top.find_first_not_of(' '), right = top.find_last_not_of(' ');
    EXPECT_EQ(left, 7u) << at(0);
    EXPECT_EQ(right - left + 1, 66u) << at(0);
    std::size_t bottom = title;
    while (bottom + 1 < lines.size() && lines[bottom + 1].size() > left &&
           lines[bottom + 1][left] != ' ')
      ++bottom;
    EXPECT_EQ(bottom - title + 2, 12u) << at(0);
  }
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(ItemListScreens, SupplementaryFieldsBringTheWindowEntryWithItsMark) {
  restructure(d.file("FURN.DBF"), {{"ZONA", 'C', 30, 0}});
  rows();
  (void)ws->open("furn")->goTop();
  // A filter typed on the firm column ("0002"); Fereastra, Down to the
  // supplementary fields, Enter (the pull-down stays open); Esc closes it,
  // Esc leaves.
  keys().type("0002");
  keys().keys({key::Enter, key::Down, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_FURN('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  const std::vector<std::string>& s = screen->screens;
  ASSERT_GE(s.size(), 4u);
  // The bar over such a table.
  for (const char* caption : {"Fereastra ", "Vizualizare ", "Listare sel. ", "Esc-rev."})
    EXPECT_TRUE(has(0, caption)) << caption << "\n" << at(0);
  EXPECT_FALSE(has(0, "Listare selectiva")) << at(0);
  EXPECT_TRUE(has(0, "Furnizori - articole [Observatii]")) << at(0);
  // The first layout is the notes', marked; the typed filter keeps one row.
  std::size_t opened = 0;
  while (opened < s.size() && s[opened].find("  Campuri suplimentare") == std::string::npos)
    ++opened;
  ASSERT_LT(opened, s.size());
  EXPECT_TRUE(has(opened, std::string("\x10 ") + kNotes)) << at(opened);
  EXPECT_TRUE(has(opened, "Note 0002")) << at(opened);
  EXPECT_FALSE(has(opened, "Note 0001")) << at(opened);
  EXPECT_NE(at(opened).find("0002"), at(opened).rfind("0002")) << at(opened);
  // Chosen, the supplementary fields' layout: the mark moved to it in the
  // pull-down still open, the notes column gave its room to the field, and
  // the typed filter is gone.
  std::size_t chosen = opened;
  while (chosen < s.size() && s[chosen].find("Zona") == std::string::npos) ++chosen;
  ASSERT_LT(chosen, s.size());
  EXPECT_TRUE(has(chosen, "\x10 Campuri suplimentare")) << at(chosen);
  EXPECT_TRUE(has(chosen, std::string("  ") + kNotes)) << at(chosen);
  EXPECT_FALSE(has(chosen, "Note 0002")) << at(chosen);
  // "0002" once: on its row, no more on the filter line.
  EXPECT_EQ(at(chosen).find("0002"), at(chosen).rfind("0002")) << at(chosen);
}

// A second row of a firm is added as the first was: the firm is checked
// only for its existence, whatever group and item follow.
TEST_F(ItemListScreens, ASecondRowOfAFirmIsAdded) {
  ASSERT_TRUE(
      ws->add(*itemListEntity(false), {{"FURN", Value::chr("0002")}, {"GRUPA", Value::chr("ALIM")}})
          .ok());
  ASSERT_NE(ws->open("furn"), nullptr);
  for (const char* group : {"MARF", "ALIM"}) {
    keys().type("0002");
    keys().keys({key::Enter});
    keys().type(group);
    keys().keys({key::Enter, key::ctrl('W'), key::Enter});
    (void)run("FURN_ADD('r')");
    EXPECT_FALSE(screen->shown("Cod EXISTENT !")) << group;
    EXPECT_TRUE(screen->shown("--> BETA DISTRIBUTIE SRL")) << group;
    EXPECT_EQ(keys().scriptLeft(), 0u) << group;
  }
  table::Table& t = *ws->open("furn");
  std::vector<std::string> rows;
  (void)t.setOrder(0);
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
    if (!t.deleted()) rows.push_back(ws->text(t, "FURN") + ws->text(t, "GRUPA"));
  EXPECT_EQ(rows, (std::vector<std::string>{"0002   ALIM  ", "0002   MARF  ", "0002   ALIM  "}));
}

// The form shows the table's supplementary fields after the notes and
// saves what is typed in them on an edit.
TEST_F(ItemListScreens, TheFormEditsTheSupplementaryFields) {
  restructure(d.file("FURN.DBF"), {{"ZONA", 'C', 8, 0}});
  rows();
  table::Table& t = *ws->open("furn");
  ASSERT_TRUE(t.goTop().ok());
  // Enter over firm, group, item and the two notes; "Nord"; Ctrl-W, save.
  for (int i = 0; i < 5; ++i) keys().keys({key::Enter});
  keys().type("Nord");
  keys().keys({key::ctrl('W'), key::Enter});
  EXPECT_TRUE(run("FURN_EDIT()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("Zona      :"));
  ASSERT_TRUE(t.goTop().ok());
  EXPECT_EQ(ws->text(t, "ZONA"), "Nord    ");
}

}  // namespace
}  // namespace qv::reference
