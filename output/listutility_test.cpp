#include "output/listutility.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/schema.h"
#include "output/commands.h"
#include "platform/formula/runtime.h"
#include "platform/os/env.h"

namespace qv::output {
namespace {

namespace fs = std::filesystem;

struct Catalogue {
  fs::path dir = fs::temp_directory_path() / ("qv_lstutil_" + std::to_string(::getpid()));
  std::unique_ptr<table::Table> t;
  Catalogue() {
    fs::create_directories(dir);
    std::string path = (dir / "LISTE.DBF").string();
    EXPECT_TRUE(table::Table::create(Env::posix(), path, schema::structureOf("lst")).ok());
    EXPECT_TRUE(table::Table::open(Env::posix(), path, {}, nullptr, &t).ok());
  }
  ~Catalogue() {
    t->close();
    fs::remove_all(dir);
  }
  std::string listDir() const { return dir.string() + "/"; }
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
  EXPECT_EQ(all[2].name, "Lista CASA");
  EXPECT_EQ(all[2].pages, 3);

  ASSERT_TRUE(deleteStoredList(*c.t, "FACT", c.listDir()).ok());
  EXPECT_FALSE(fs::exists(c.dir / "FACT.LST"));
  EXPECT_TRUE(fs::exists(c.dir / "STOC.LST"));
  EXPECT_EQ(readListCatalogue(*c.t, "I").size(), 1u);
  EXPECT_FALSE(deleteStoredList(*c.t, "FACT", c.listDir()).ok());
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
  EXPECT_TRUE(viewStoredList(e, c.listDir(), view, &err));
  EXPECT_EQ(seen, c.listDir() + "FACT.LST");
  EXPECT_EQ(width, 82);
  fs::remove(c.dir / "FACT.LST");
  EXPECT_FALSE(viewStoredList(e, c.listDir(), view, &err));
  EXPECT_EQ(err, "Lista nu mai EXISTA pe disc !");
}

TEST(ListUtility, SpoolCommandGetsTheListRecordAndItsSuccessFlag) {
  Catalogue c;
  ListEntry e = c.add("I", "FACT", 1);
  Runtime rt;
  std::vector<Value> seen;
  setCommandRunner([&](Runtime& r, const std::string& code) {
    if (code != "PRINT2") return false;
    seen = r.getVar("H_GCMDPARAM").arrayRef()->items;
    r.getVar("H_GCMDPARAM").arrayRef()->items[1] = Value::logical(false);
    return true;
  });
  EXPECT_FALSE(execSpool(rt, "PRINT2", e, c.listDir(), c.listDir(), "07"));
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen[0].str(), "PRINT2");
  EXPECT_EQ(seen[2].str(), "FACT");
  EXPECT_EQ(seen[3].str(), c.listDir() + "FACT.LST");
  EXPECT_EQ(seen[8].str(), "14:05");
  EXPECT_FALSE(execSpool(rt, "PRINT3", e, c.listDir(), c.listDir(), "07"));  // no such command
  setCommandRunner({});
}

}  // namespace
}  // namespace qv::output
