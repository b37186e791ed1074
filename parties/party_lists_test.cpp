// The firm and person lists printed to the screen destination over the demo
// database: the simple lists' count, the persons grouped by firm and by
// locality, the complete lists' information lines and a firm's persons
// under it.
#include "parties/party_lists.h"

#include <gtest/gtest.h>

#include "entity/entity_lists.h"
#include "output/list_testkit.h"
#include "output/printer.h"
#include "parties/parties_testkit.h"
#include "parties/places.h"
#include "platform/os/textfile.h"
#include "ui/toolkit/testkit.h"

namespace qv::parties {
namespace {

class PartyLists : public testing::Parties, public ui::TestKit {
 protected:
  void SetUp() override {
    testing::Parties::SetUp();
    ASSERT_TRUE(h_UseAlias(rt, {"firm", "per", "loc", "tari", "jud"}));
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 5000) throw std::runtime_error("the list dialog never ended");
    };
  }
  std::string toScreen(const char* alias, output::JobSpec spec) {
    table::Table& t = table(alias);
    (void)t.goTop();
    output::PrintJob job = output::newPrint(std::move(spec));
    job.atEnd = [&t] { return t.eof(); };
    return list.print(tk, *vb, std::move(job));
  }
  std::string firms(int n) { return toScreen("firm", firmListJob(rt, table("firm"), n)); }
  std::string persons(int n, int order) {
    EXPECT_TRUE(table("per").setOrder(order).ok());
    return toScreen("per", personListJob(rt, table("per"), n));
  }

  output::testing::ScreenList list{d.path};
  int waits = 0;
};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(PartyLists, TheSimpleListsCountTheirRowsAndGroupThePersons) {
  std::string f = firms(1);
  EXPECT_TRUE(has(f, "RO49AAAA1B31007593840000")) << f;
  EXPECT_TRUE(has(f, " TOTAL:   4")) << f;
  std::string byFirm = persons(1, 3);
  EXPECT_TRUE(has(byFirm, "ALFA COM SRL - ")) << byFirm;
  EXPECT_TRUE(has(byFirm, "    Localitatea     "));
  EXPECT_FALSE(has(byFirm, "             Firma            "));  // the group says it
  EXPECT_TRUE(has(byFirm, " TOTAL:    1"));
  std::string byPlace = persons(1, 4);
  EXPECT_TRUE(has(byPlace, "BUCURESTI")) << byPlace;
  EXPECT_FALSE(has(byPlace, "    Localitatea     "));
  EXPECT_TRUE(has(byPlace, "ALFA COM SRL"));
}

TEST_F(PartyLists, TheCompleteListsGiveTheInformationLines) {
  std::string f = firms(2);
  EXPECT_TRUE(has(f, "Telefon  : 0040-021-3101010")) << f;
  EXPECT_TRUE(has(f, "Web      : https://www.alfacom.ro"));
  EXPECT_TRUE(has(f, "Adr.posta: 400001- CP 12, Oficiul postal 1"));
  EXPECT_TRUE(has(f, "Telefon  : 0049-"));  // Berlin's country
  // The firm's person under it, before the next firm.
  EXPECT_LT(f.find("POPESCU ION"), f.find("BETA DISTRIBUTIE SRL")) << f;
  EXPECT_TRUE(has(f, "Functia  : Director"));
  EXPECT_TRUE(has(f, " TOTAL:    4"));
  std::string p = persons(2, 1);
  EXPECT_TRUE(has(p, "Functia: Director")) << p;
  EXPECT_TRUE(has(p, "Tel.acasa:   0040-"));
  EXPECT_TRUE(has(p, "Tel.firma:   0040-021-3101010 sau   fax "));
  EXPECT_TRUE(has(p, " TOTAL:    1"));
}

// Observations longer than a page of 40 lines: the block goes on under the
// partner's name + " (continuare)" on the next page, and only there.
TEST_F(PartyLists, ABlockPastAPageBreakGoesOnUnderItsName) {
  std::string memo;
  for (int i = 1; i <= 50; ++i) memo += "Linia " + std::to_string(i) + "\r\n";
  struct Case {
    const char *alias, *key, *name, *file;
  } cases[] = {{"firm", "0001", "ALFA COM SRL", "FIRMC.LST"},
               {"per", "00001", "POPESCU ION", "PERC.LST"}};
  for (const Case& c : cases) {
    table::Table& t = table(c.alias);
    ASSERT_TRUE(t.setOrder(1).ok());
    ASSERT_TRUE(t.seek(Value::chr(c.key), table::SeekMode::Exact).ok() && t.found()) << c.key;
    ASSERT_TRUE(t.lockRecord().ok());
    ASSERT_TRUE(t.put(t.fieldPos("OBS"), Value::chr(memo)).ok());
    ASSERT_TRUE(t.flush().ok());
    (void)t.unlockAll();
    (void)t.goTop();
    output::JobSpec spec =
        std::string(c.alias) == "firm" ? firmListJob(rt, t, 2) : personListJob(rt, t, 2);
    spec.flags = "D";
    spec.pageLength = 40;
    spec.feed = output::FeedPolicy::formFeed();
    output::PrintJob job = output::newPrint(std::move(spec));
    job.atEnd = [&t] { return t.eof(); };
    output::PrintContext ctx;
    ctx.listDir = d.path + "/";
    output::Printer printer(ctx);
    ASSERT_TRUE(printer.begin(job) && printer.report(job, false) && printer.end(job)) << c.name;
    std::string text;
    ASSERT_TRUE(readWholeFile(Env::posix(), d.path + "/" + c.file, &text).ok()) << c.file;
    const std::string continued = std::string(c.name) + " (continuare)";
    std::size_t at = text.find(continued);
    ASSERT_NE(at, std::string::npos) << text;
    // On the next page, first under its headings, between two lines of the
    // observations; no other block goes on.
    std::size_t page2 = text.find("Pag.  2");
    EXPECT_LT(page2, at) << text;
    EXPECT_EQ(text.find('\n', text.find("I n f o r m a t i i", page2)) + 1,
              text.rfind('\n', at) + 1)
        << text;
    EXPECT_LT(text.find("Linia 1\r"), at) << c.name;
    EXPECT_GT(text.find("Linia 50"), at) << c.name;
    EXPECT_EQ(text.find(" (continuare)"), text.rfind(" (continuare)")) << text;
  }
}

// The complete lists of the places: the localities a page per country in
// country order (the browse's order back afterwards), the countries with
// their information lines; each ends with its own total.
TEST_F(PartyLists, TheSimplePlaceListNamesCountryAndCountyAndGroupsByCountry) {
  ASSERT_TRUE(table("loc").setOrder(1).ok());
  std::string byName = toScreen("loc", localitySimpleJob(rt, table("loc")));
  // Every heading apart from its neighbour: "Cod postal" and "Prefix" too.
  EXPECT_TRUE(
      has(byName, "     Localitate             Tara             Judet     Cod postal Prefix"))
      << byName;
  // The names where the rows hold codes; a foreign place has no county.
  for (const char* row : {"Cluj-Napoca         Romania             Cluj           400001     0264",
                          "Berlin              Germania                           10115      030",
                          "Chisinau            Republica Moldova                "})
    EXPECT_TRUE(has(byName, row)) << row << "\n" << byName;
  EXPECT_FALSE(has(byName, " Tara: ")) << byName;
  EXPECT_TRUE(has(byName, " TOTAL:   6")) << byName;
  ASSERT_TRUE(table("loc").setOrder(2).ok());
  std::string byCountry = toScreen("loc", localitySimpleJob(rt, table("loc")));
  EXPECT_FALSE(has(byCountry, "        Tara        ")) << byCountry;
  EXPECT_TRUE(has(byCountry, " Tara: GERMANIA  Prefix tara: 0049")) << byCountry;
  EXPECT_TRUE(has(byCountry, " Tara: ROMANIA  Prefix tara: 0040")) << byCountry;
  // Berlin under its country, before the Romanian heading.
  EXPECT_LT(byCountry.find(" Tara: GERMANIA"), byCountry.find("Berlin")) << byCountry;
  EXPECT_LT(byCountry.find("Berlin"), byCountry.find(" Tara: ROMANIA")) << byCountry;
  EXPECT_TRUE(has(byCountry, " TOTAL:   6")) << byCountry;
}

TEST_F(PartyLists, TheCompletePlaceListsGoByCountryAndCountTheirRows) {
  table::Table& loc = table("loc");
  ASSERT_TRUE(loc.setOrder(1).ok());
  (void)loc.goTop();
  output::JobSpec spec = localityListJob(rt, loc);
  spec.flags = "D";
  spec.feed = output::FeedPolicy::formFeed();
  output::PrintJob job = output::newPrint(std::move(spec));
  job.atEnd = [&loc] { return loc.eof(); };
  output::PrintContext ctx;
  ctx.listDir = d.path + "/";
  output::Printer printer(ctx);
  ASSERT_TRUE(printer.begin(job) && printer.report(job, false) && printer.end(job));
  std::string l;
  ASSERT_TRUE(readWholeFile(Env::posix(), d.path + "/LOCC.LST", &l).ok());
  EXPECT_TRUE(has(l, "GERMANIA  Prefix tara: 0049")) << l;
  EXPECT_TRUE(has(l, "ROMANIA  Prefix tara: 0040")) << l;
  EXPECT_LT(l.find("GERMANIA"), l.find("ROMANIA")) << l;  // DE before RO, a page each
  EXPECT_LT(l.find("Pag.  2"), l.find("REPUBLICA MOLDOVA")) << l;
  EXPECT_TRUE(has(l, "Decalaj orar:-1")) << l;  // Berlin
  EXPECT_TRUE(has(l, "Judetul  : Cluj")) << l;
  EXPECT_TRUE(has(l, " TOTAL LOCALITATI:    6")) << l;
  EXPECT_EQ(loc.order(), 1);
  std::string c = toScreen("tari", countryListJob(rt, table("tari")));
  EXPECT_TRUE(has(c, "Prefix          : 00373")) << c;
  EXPECT_TRUE(has(c, "Decalaj orar    : ")) << c;
  EXPECT_TRUE(has(c, " TOTAL TARI:")) << c;
}

// The countries' simple list heads its columns as its own and leaves an
// offset of 0 blank (Romania has 0, Germany -1).
TEST_F(PartyLists, TheSimpleCountryListLeavesANoughtOffsetBlank) {
  entity::EntityRef tari = countriesEntity();
  table::Table& t = table("tari");
  ASSERT_TRUE(t.setOrder(1).ok());
  (void)t.goTop();
  output::PrintJob job = entity::entityListJob(rt, *tari, 1, t);
  const std::string c = list.print(tk, *vb, std::move(job));
  // "Cod ", "        Tara        ", "Prefix", "Decalaj orar": a blank keeps
  // the last two apart.
  EXPECT_TRUE(has(c, "\nCod         Tara        Prefix Decalaj orar")) << c;
  std::string ro, de;
  for (std::size_t at = 0, nl; at < c.size(); at = nl + 1) {
    nl = c.find('\n', at);
    if (nl == std::string::npos) nl = c.size();
    const std::string line = c.substr(at, nl - at);
    if (has(line, "Romania")) ro = line;
    if (has(line, "Germania")) de = line;
  }
  EXPECT_EQ(ro.find_last_not_of(" \r"), ro.find("0040") + 3) << ro;
  EXPECT_TRUE(has(de, " -1")) << de;
  EXPECT_TRUE(has(c, " TOTAL:")) << c;
}

}  // namespace
}  // namespace qv::parties
