// The "Listare" pull-downs of the documents' browses: entries whose name the
// program lacks are absent, and separators or labels never stand at the top,
// twice in a row or at the end.
#include "entity/browse_window_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::entity {
namespace {

std::vector<std::string> captions(const MenuEntry& m) {
  std::vector<std::string> out;
  for (const auto& e : m.entries) out.push_back(e.first);
  return out;
}

TEST(ListMenu, LeavesOutWhatTheProgramLacksAndTheLinesLeftBare) {
  Runtime rt;
  std::vector<double> ran;
  rt.registry().addCallable("HAVE", [&ran](Runtime&, Args& a) {
    ran.push_back(a.count() ? a[0].num() : 0);
    return Value::logical(true);
  });
  ListMenu m(rt, "Listare");
  m.label("---");  // nothing above it: left out
  EXPECT_TRUE(m.add("Are", "HAVE", {Value::num(7)}));
  EXPECT_FALSE(m.add("Lipseste", "MISSING"));
  m.separator("");
  m.separator("-- Selectiv --");  // takes the place of the one before
  m.addAction("Actiune", [](Runtime&) {});
  m.label("===");
  m.label("===");  // never the same twice in a row
  m.label("Titlu:");
  EXPECT_EQ(m.size(), 5u);
  const MenuEntry done = m.done();  // the labels at the end go
  EXPECT_EQ(done.caption, "Listare");
  EXPECT_EQ(captions(done), (std::vector<std::string>{"Are", "-- Selectiv --", "Actiune"}));
  ASSERT_EQ(done.actions.size(), 3u);
  EXPECT_FALSE(done.actions[1]);
  done.actions[0](rt);
  EXPECT_EQ(ran, std::vector<double>{7});
}

}  // namespace
}  // namespace qv::entity
