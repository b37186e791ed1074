// Tests of the access gate, the password checks and the scramble.
#include "core/access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "core/scramble.h"
#include "platform/formula/runtime.h"

namespace qv {
namespace {

std::string stored(const std::string& clear) {
  std::string s = clear;
  s.resize(10, ' ');
  return h_Encode(s);
}

struct Gate {
  Runtime rt;
  StoredPasswords pw;
  bool readable = true;
  bool readOnly = false;
  GateTable table;
  std::deque<std::optional<std::string>> entries;
  std::vector<std::string> prompts, refusals, messages;

  Gate() {
    AccessHooks h;
    h.passwords = [this](const std::string& code) -> std::optional<StoredPasswords> {
      if (!readable) return std::nullopt;
      if (code == "p") return StoredPasswords{stored("POSTA"), ""};
      return pw;
    };
    h.applCode = [] { return std::string("I"); };
    h.readOnlyRun = [this] { return readOnly; };
    h.current = [this] { return table; };
    h.ask = [this](const PasswordPrompt& p) -> std::optional<std::string> {
      EXPECT_TRUE(p.masked);
      prompts.push_back(p.text);
      if (entries.empty()) return std::nullopt;
      auto e = entries.front();
      entries.pop_front();
      return e;
    };
    h.message = [this](const std::string& m) { messages.push_back(m); };
    h.refuse = [this](const std::vector<std::string>& l) { refusals.push_back(l[1] + "|" + l[2]); };
    setAccessHooks(rt, h);
  }
};

TEST(Scramble, DecodeInvertsEncodeForEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(h_Decode(h_Encode(all)), all);
  std::string enc = h_Encode(all);
  std::sort(enc.begin(), enc.end());
  std::string sorted = all;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(enc, sorted);  // one-to-one
  EXPECT_NE(h_Encode("SECRET"), "SECRET");
}

TEST(AccessRules, WhichOperationsNeedTheSpecialPassword) {
  struct Case {
    const char* alias;
    const char* op;
    const char* context;
    bool special;
  } cases[] = {
      {"tdoc", "E", "MODEL", false}, {"tdoc", "E", "format_1", false},
      {"tdoc", "E", "", true},       {"tdoc", "A", "", true},
      {"tdoc", "D", "", true},       {"tdoc", "P", "", true},
      {"tdoc", "V", "", false},      {"tjur", "E", "", true},
      {"tjur", "V", "", false},      {"icm", "A", "", true},
      {"icm", "P", "", false},       {"lotm", "O", "", true},
      {"lotm", "E", "", false},      {"stat", "E", "S_PARAM", true},
      {"stat", "E", "X", false},     {"x2", "", "", true},
      {"x2", "O", "", true},         {"x2", "E", "", false},
      {"", "U", "", true},           {"nom", "U", "", true},
      {"nom", "E", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(needsSpecialPassword(c.op, c.context, {c.alias, "W", "T"}), c.special)
        << c.alias << " " << c.op << " " << c.context;
}

TEST(AccessGate, ModelContextAsksOnlyTheApplicationPassword) {
  Gate g;
  g.pw = {stored("UNU"), stored("DOI")};
  g.table = {"tdoc", "W", "Tipuri documente"};
  g.entries = {std::string("unu")};
  EXPECT_TRUE(x_AccesTest(g.rt, "E", "MODEL"));
  EXPECT_EQ(g.prompts, std::vector<std::string>{"Introduceti parola:"});
  g.entries = {std::string("DOI")};
  EXPECT_TRUE(x_AccesTest(g.rt, "A"));
  EXPECT_EQ(g.prompts.back(), " Parola speciala : ");
  EXPECT_TRUE(x_AccesTest(g.rt, "D"));  // no second prompt in the run
  EXPECT_TRUE(x_AccesTest(g.rt, "E", "MODEL"));
  EXPECT_EQ(g.prompts.size(), 2u);
}

TEST(AccessGate, EmptySpecialPasswordLetsTheOperationThrough) {
  Gate g;
  g.pw = {"", ""};
  g.table = {"tdoc", "W", "Tipuri documente"};
  EXPECT_TRUE(x_AccesTest(g.rt, "A"));
  EXPECT_TRUE(x_AccesTest(g.rt, "E"));
  EXPECT_TRUE(g.prompts.empty());
}

TEST(AccessGate, ThreeWrongEntriesRefuseEveryLaterCheck) {
  Gate g;
  g.pw = {stored("UNU"), stored("DOI")};
  g.table = {"nom", "W", "Nomenclator"};
  g.entries = {std::string("x"), std::string("y"), std::string("z"), std::string("UNU")};
  EXPECT_FALSE(x_AccesTest(g.rt, "V"));
  EXPECT_EQ(g.messages.size(), 3u);
  EXPECT_EQ(g.messages[0], "Parola eronata !");
  EXPECT_FALSE(x_AccesTest(g.rt, "V"));
  EXPECT_FALSE(x_AccesTest(g.rt, "E"));
  EXPECT_EQ(g.prompts.size(), 3u);  // never asked again
  EXPECT_TRUE(g.refusals.empty());  // silently

  g.table = {"tdoc", "W", "Tipuri documente"};
  g.entries = {std::nullopt};  // Esc at the special prompt
  EXPECT_FALSE(x_AccesTest(g.rt, "A"));
  EXPECT_FALSE(x_AccesTest(g.rt, "A"));
  ASSERT_EQ(g.refusals.size(), 1u);  // the later check shows the refusal
  EXPECT_EQ(g.refusals[0], " Fisierul: Tipuri documente | Operatia: Adaugare ");
}

TEST(AccessGate, ReadOnlyRunsAndTablesRefuseWriting) {
  Gate g;
  g.readOnly = true;
  g.table = {"nom", "W", "Nomenclator"};
  EXPECT_TRUE(x_AccesTest(g.rt, "V"));
  EXPECT_TRUE(x_AccesTest(g.rt, "P"));
  for (const char* op : {"E", "A", "D", "O", "I"}) EXPECT_FALSE(x_AccesTest(g.rt, op)) << op;
  ASSERT_EQ(g.refusals.size(), 5u);
  EXPECT_EQ(g.refusals[0], " Fisierul: Nomenclator | Operatia: Modificare ");
  EXPECT_EQ(g.refusals[4], " Fisierul: Nomenclator | Operatia: Import ");
  g.readOnly = false;
  g.table = {"", "", ""};
  EXPECT_TRUE(x_AccesTest(g.rt, "E"));
  g.table = {"kald", "R", "Plan de conturi"};
  EXPECT_FALSE(x_AccesTest(g.rt, "E"));
  EXPECT_EQ(g.refusals.back(), " Fisierul: Plan de conturi | Operatia: Modificare ");
  EXPECT_EQ(refusalLines("", {})[1], " Fisierul: Toate ");
}

TEST(AccessGate, UnreadableRecordRefusesSilently) {
  Gate g;
  g.readable = false;
  EXPECT_FALSE(x_AccesTest(g.rt, "V"));
  EXPECT_TRUE(g.refusals.empty() && g.prompts.empty());
}

TEST(AccessHelpers, PurgeAliasAndVeltp) {
  Gate g;
  auto known = [](const std::string& a) { return a == "nomm"; };
  EXPECT_EQ(h_PurgeAlias({"nomm", "xyz"}, known), std::vector<std::string>{"nomm"});
  EXPECT_TRUE(veltp(g.rt, "POSTA"));
  EXPECT_FALSE(veltp(g.rt, "POST"));
  EXPECT_TRUE(passwordMatches("unu", stored("UNU")));
  EXPECT_TRUE(passwordMatches("", "          "));
}

}  // namespace
}  // namespace qv
