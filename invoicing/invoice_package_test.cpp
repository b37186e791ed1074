// The exits' import: rows spread over the stock lots, the header's checks
// and refusals leaving nothing behind, the transactions per document and
// per package, and the validation joining the import's transaction.
#include "invoicing/invoice_package.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "core/journal_binding.h"
#include "core/schema_demo_packages.h"
#include "invoicing/invoice_testkit.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/packages/packages_testkit.h"
#include "scripts/testing/test_screen.h"

namespace qv::invoicing {
namespace {

using packages::testing::writeBytes;

// A line of the demo layout: the header, then the row.
struct Line {
  std::string journal = "MVF", type = "FACT", nr = "000500", day = "20240310", due = "",
              client = "0001", currency = "", rate = "0", gest = "01", item = "CALC01", qty = "2",
              delivery = "0", sale = "0";
};
std::string text(const Line& l) {
  return l.journal + "|" + l.type + "|" + l.nr + "||A|" + l.day + "|" + l.due + "|F|" + l.client +
         "||" + l.currency + "|" + l.rate + "|0|0|0|" + l.gest + "|" + l.item + "||" + l.qty + "|" +
         l.delivery + "|" + l.sale + "|0|\r\n";
}

class ExitImport : public testing::Invoices {
 protected:
  void SetUp() override {
    Invoices::SetUp();
    packages::testing::preparePackages(ws->rt, &told);
    ws->rt.declarePublic("X_PACDIR", Value::chr(path + "/"));
    ws->rt.declarePublic("X_PACJUR", Value::chr("D"));
    ws->rt.declarePublic("X_PACVAL", Value::chr("N"));
    // The messages caught again (the packages' functions brought the screen's).
    for (const char* name : {"H_MESERR", "H_MESWAR"})
      ws->rt.registry().addCallable(name, [this](Runtime&, Args& a) {
        ws->messages.push_back(a[0].str());
        return Value::chr("");
      });
  }
  packages::ImportOutcome import(const std::string& bytes, const std::string& mode = "D") {
    writeBytes(path + "/FAC.TXT", bytes);
    ws->rt.setVar("X_PACJUR", Value::chr(mode));
    return facImport(ws->rt, "IFAC_1");
  }
  // The validated receipt's lot of CALC01 in warehouse 01 with `stock`, and
  // one more validated receipt with a lot of `next` (none when 0).
  void lots(double stock, double next) {
    table::Table& l = ws->t("lotm");
    (void)l.setOrder(1);
    ASSERT_TRUE(l.seek(Value::chr(std::string(stock::testing::kValidated) + "CALC01         01  "),
                       table::SeekMode::Exact)
                    .ok() &&
                l.found());
    ws->set("lotm", {{"STOCI", Value::num(stock)}, {"PCONT", Value::num(2000)}});
    if (next == 0) return;
    ws->append("tran", {{"NRJUR", Value::chr("MR")},
                        {"NRTRAN", Value::chr("240009")},
                        {"TIPDCM", Value::chr("NIRC")},
                        {"MODEL", Value::chr("A")},
                        {"STARE", Value::chr("V")}});
    ws->append("lotm", {{"NRTRAN", Value::chr("240009")},
                        {"CODMAT", Value::chr("CALC01")},
                        {"GEST", Value::chr("01")},
                        {"TIPGEST", Value::chr("MR")},
                        {"GRUPA", Value::chr("MARF")},
                        {"PCONT", Value::num(1900)},
                        {"PINI", Value::num(1900)},
                        {"STOCI", Value::num(next)}});
  }
  // The rows of a document: receipt and quantity, in order.
  std::string rowsOf(const std::string& nr) {
    EXPECT_TRUE(h_UseAlias(ws->rt, {"facr"}));
    table::Table& r = ws->t("facr");
    (void)r.setOrder(1);
    std::string out;
    const std::string key = "FACT " + nr;
    for ((void)r.seek(Value::chr(key), table::SeekMode::Soft);
         !r.eof() && r.get(r.fieldPos("TIP")).str() + r.get(r.fieldPos("NRFAC")).str() == key;
         (void)r.skip(1))
      if (!r.deleted())
        out += r.get(r.fieldPos("NRTRAN")).str() + ":" +
               std::to_string(static_cast<int>(r.get(r.fieldPos("CANT")).num())) + " ";
    return out;
  }
  // The live header of a document, positioned; false when there is none.
  bool header(const std::string& nr) {
    EXPECT_TRUE(h_UseAlias(ws->rt, {"fac"}));
    table::Table& f = ws->t("fac");
    (void)f.setOrder(1);
    return f.seek(Value::chr("FACT " + nr), table::SeekMode::Exact).ok() && f.found() &&
           !f.deleted();
  }
  Value field(const char* alias, const char* name) {
    table::Table& t = ws->t(alias);
    return t.get(t.fieldPos(name));
  }
  std::vector<std::string> told;
};

TEST_F(ExitImport, TwoRowsOfOneItemGoOnInTheSameLot) {
  lots(10, 5);
  const packages::ImportOutcome out =
      import(text({.qty = "6", .sale = "2975"}) + text({.qty = "6", .sale = "2975"}));
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.documents, 1);
  EXPECT_EQ(rowsOf("000500"), "240003:6 240003:4 240009:2 ");
  ASSERT_TRUE(header("000500"));
  EXPECT_EQ(field("fac", "STARE").str(), "   ");
  EXPECT_EQ(field("fac", "CODBENEF").str(), "0001   ");
  // The sale price given, the delivery price from it at the item's rate.
  table::Table& r = ws->t("facr");
  (void)r.setOrder(1);
  ASSERT_TRUE(r.seek(Value::chr("FACT 000500"), table::SeekMode::Exact).ok());
  EXPECT_DOUBLE_EQ(field("facr", "PUVIN").num(), 2975);
  EXPECT_DOUBLE_EQ(field("facr", "PULIV").num(), 2500);
  EXPECT_DOUBLE_EQ(field("facr", "PUCONT").num(), 2000);
}

TEST_F(ExitImport, HeaderValuesAndAZeroRow) {
  lots(10, 0);
  // A due date before the date: the date + "SCADENTA-C" (30 days); a row of
  // quantity 0 creates nothing and is taken; no prices: the lot's book price.
  const packages::ImportOutcome out =
      import(text({.due = "20240301", .qty = "0"}) + text({.due = "20240301", .qty = "1"}));
  ASSERT_TRUE(out.ok) << out.message;
  ASSERT_TRUE(header("000500"));
  EXPECT_EQ(field("fac", "DSCAD").date().day, Date::fromYmd(2024, 4, 9).day);
  EXPECT_EQ(field("fac", "DATAFAC").date().day, Date::fromYmd(2024, 3, 10).day);
  EXPECT_EQ(rowsOf("000500"), "240003:1 ");
  ASSERT_TRUE(ws->t("facr").seek(Value::chr("FACT 000500"), table::SeekMode::Exact).ok());
  EXPECT_DOUBLE_EQ(field("facr", "PULIV").num(), 2000);
  EXPECT_DOUBLE_EQ(field("facr", "PUVIN").num(), 2000);
}

TEST_F(ExitImport, RefusedDocumentsLeaveNothing) {
  lots(10, 0);
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"unknown journal", text({.journal = "MX"}), "Tip jurnal inexistent: MX    !"},
      {"unknown type", text({.type = "NIMIC"}), "Tip document INEXISTENT: MVF  NIMICA"},
      {"unknown client", text({.client = "9999"}), "Client INEXISTENT: F-9999"},
      {"another client in a row", text({}) + text({.client = "0002"}),
       "Antet diferit in cadrul documentului 000500/20240310 !"},
      {"another currency in a row", text({}) + text({.currency = "EUR"}),
       "Antet diferit in cadrul documentului 000500/20240310 !"},
      {"unknown item", text({.item = "NIMIC"}), "Articolul NIMIC nu exista in nomenclator !"},
      {"an item without lots", text({.item = "ZAH01"}),
       "ZAH01-Zahar s-a vindut, si nu exista in loturi"},
      {"dated a year back", text({.day = "20230310"}),
       "Data nu este in luna curenta, F6 - modificare luna curenta"},
      {"dated the month after", text({.day = "20240401"}),
       "Data nu este in luna curenta, F6 - modificare luna curenta"},
      {"impossible date", text({.day = "20240231"}),
       "Valoare incorecta in campul DOC_DATA: 20240231 ! (linia 1)"},
      {"quantity overflowing", text({.qty = "1234567890123"}),
       "Valoare incorecta in campul CANT: 1234567890123 ! (linia 1)"},
      {"mistyped price", text({.sale = "12a"}),
       "Valoare incorecta in campul PUVIN: 12a ! (linia 1)"},
      {"number too long", text({.nr = "1234567"}),
       "Valoare incorecta in campul DOC_NR: 1234567 ! (linia 1)"},
      {"file cut mid-line", text({}).substr(0, 30), ""},
  };
  coreState(ws->rt).areas.closeAll();
  auto live = [&](const char* file) { return stock::testing::dbfLiveRecords(path + "/" + file); };
  const std::string fac = live("FAC.DBF"), facr = live("FACR.DBF");
  for (const Case& c : cases) {
    const packages::ImportOutcome out = import(c.bytes);
    EXPECT_FALSE(out.ok) << c.name;
    if (!c.message.empty()) {
      EXPECT_EQ(out.message, c.message) << c.name;
    }
    EXPECT_FALSE(out.message.empty()) << c.name;
    coreState(ws->rt).areas.closeAll();
    EXPECT_EQ(live("FAC.DBF"), fac) << c.name;
    EXPECT_EQ(live("FACR.DBF"), facr) << c.name;
  }
}

// A refused invoice leaves every table file of the data folder byte for
// byte as it was before it began: its records, their index keys and memo
// blocks gone with it, however far it went (a package of two refused at its
// second invoice included).
TEST_F(ExitImport, ARefusedInvoiceLeavesEveryTableFileByteForByte) {
  lots(10, 0);
  ASSERT_TRUE(import(text({.nr = "000400"})).ok);  // the one a duplicate meets
  struct Case {
    const char* name;
    std::string bytes;
    std::string mode;
  };
  const std::vector<Case> cases = {
      {"value too large", text({.qty = "1E20"}), "D"},
      {"value too large in the second row", text({}) + text({.qty = "1E20"}), "D"},
      {"bad date", text({.day = "20240231"}), "D"},
      {"missing item", text({}) + text({.item = "NIMIC"}), "D"},
      {"unknown partner", text({.client = "9999"}), "D"},
      {"duplicate", text({.nr = "000400"}), "D"},
      {"a package refused at its second invoice", text({}) + text({.nr = "000501", .qty = "1E20"}),
       "P"},
  };
  for (const Case& c : cases) {
    coreState(ws->rt).areas.closeAll();
    const auto before = packages::testing::tableFiles(path, packages::testing::kOperationsLog);
    const packages::ImportOutcome out = import(c.bytes, c.mode);
    EXPECT_FALSE(out.ok) << c.name;
    coreState(ws->rt).areas.closeAll();
    EXPECT_EQ(packages::testing::differingFiles(
                  before, packages::testing::tableFiles(path, packages::testing::kOperationsLog)),
              "")
        << c.name << ": " << out.message;
  }
}

// A bad value or a bad line is quoted by its first 80 characters and its
// line's number, however long it is.
TEST_F(ExitImport, LongBadValuesAreQuotedShort) {
  lots(10, 0);
  const std::string huge(4 << 20, '9');
  const std::string first80(80, '9');
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a quantity of megabytes on line 2", text({.nr = "000501"}) + text({.qty = huge}),
       "Valoare incorecta in campul CANT: " + first80 + "... ! (linia 2)"},
      {"a line of megabytes without its fields", text({.nr = "000502"}) + "\r\n" + huge + "\r\n",
       "Linie eronata in pachet (linia 3): " + first80 + "..."},
  };
  for (const Case& c : cases) {
    const packages::ImportOutcome out = import(c.bytes);
    EXPECT_FALSE(out.ok) << c.name;
    EXPECT_EQ(out.message, c.message) << c.name;
    EXPECT_LT(out.message.size(), 200u) << c.name;
  }
}

TEST_F(ExitImport, AnExistingNumberIsRefused) {
  lots(10, 0);
  ASSERT_TRUE(import(text({})).ok);
  const packages::ImportOutcome again = import(text({}));
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.message, "Document EXISTENT: FACT 000500");
}

// Every document keeps the number its package gives, whatever the add's
// numbering would propose: 20 invoices of 3 rows each go in whole by
// document, a few more as one package; a second import of one says it is
// there.
TEST_F(ExitImport, EveryInvoiceKeepsItsNumberFromThePackage) {
  lots(1000, 0);
  auto number = [](int n) {
    char nr[8];
    std::snprintf(nr, sizeof nr, "%06d", n);
    return std::string(nr);
  };
  struct Run {
    const char* mode;
    int first, count;
  };
  for (const Run& r : {Run{"D", 600, 20}, Run{"P", 700, 5}}) {
    std::string bytes;
    for (int d = 0; d < r.count; ++d)
      for (const char* qty : {"1", "2", "3"})
        bytes += text({.nr = number(r.first + d), .qty = qty});
    const packages::ImportOutcome out = import(bytes, r.mode);
    ASSERT_TRUE(out.ok) << r.mode << ": " << out.message;
    EXPECT_EQ(out.documents, r.count) << r.mode;
    for (int d = 0; d < r.count; ++d) {
      EXPECT_TRUE(header(number(r.first + d))) << number(r.first + d);
      EXPECT_EQ(rowsOf(number(r.first + d)), "240003:1 240003:2 240003:3 ") << number(r.first + d);
    }
  }
  const packages::ImportOutcome again = import(text({.nr = "000619"}));
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.message, "Document EXISTENT: FACT 000619");
}

TEST_F(ExitImport, ByDocumentKeepsTheGoodOnesByPackageNone) {
  lots(10, 0);
  const std::string bytes =
      text({.nr = "000501"}) + text({.nr = "000502"}) + text({.nr = "000503", .item = "NIMIC"});
  EXPECT_FALSE(import(bytes, "P").ok);
  EXPECT_FALSE(header("000501"));
  EXPECT_FALSE(import(bytes, "D").ok);
  EXPECT_TRUE(header("000501"));
  EXPECT_TRUE(header("000502"));
  EXPECT_FALSE(header("000503"));
  EXPECT_EQ(rowsOf("000503"), "");
}

TEST_F(ExitImport, ValidationJoinsTheImportsTransaction) {
  lots(10, 0);
  ws->rt.setVar("X_PACVAL", Value::chr("D"));
  const packages::ImportOutcome out = import(text({.qty = "3"}));
  ASSERT_TRUE(out.ok) << out.message;
  ASSERT_TRUE(header("000500"));
  EXPECT_NE(field("fac", "STARE").str().find('V'), std::string::npos);
  table::Table& l = ws->t("lotm");
  (void)l.setOrder(1);
  ASSERT_TRUE(l.seek(Value::chr(std::string(stock::testing::kValidated) + "CALC01         01  "),
                     table::SeekMode::Exact)
                  .ok());
  EXPECT_DOUBLE_EQ(field("lotm", "IESIRI").num(), 3);
}

// What changes between two documents of one run is seen by the next
// document's walk over the lots, though where the lots and their receipts
// are filed is kept for the run: a receipt validated meanwhile by another
// workstation, and the stock the run's own validation of the first
// document took. Each case's command forgets the last allocation after
// every document (NEW_LOTM), so the second document's row walks afresh.
TEST_F(ExitImport, WhatChangesBetweenDocumentsIsSeenByTheNextWalk) {
  std::string command;
  for (const schema::DemoCommand& c : schema::demoPackageCommands())
    if (c.code == "IFAC_1") command = c.text;
  const std::string end = "#SFIRSIT_DOC_SFIRSIT";
  ASSERT_NE(command.find(end), std::string::npos);
  command.replace(command.find(end), 0, "T_ENTRE()\r\nNEW_LOTM()\r\n");
  // Receipt 240009 validated by another workstation: its own handle on
  // the file, the record locked, written and let go.
  auto validateElsewhere = [this] {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::open(Env::posix(), packages::testing::tableFile(ws->rt, "tran"),
                                   table::OpenMode{}, nullptr, &t)
                    .ok());
    bool done = false;
    for ((void)t->goTop(); !t->eof() && !done; (void)t->skip(1)) {
      if (t->get(t->fieldPos("NRTRAN")).str() != "240009") continue;
      ASSERT_TRUE(t->lockRecord().ok());
      ASSERT_TRUE(t->put(t->fieldPos("STARE"), Value::chr("V")).ok());
      ASSERT_TRUE(t->flush().ok());
      ASSERT_TRUE(t->unlockAll().ok());
      done = true;
    }
    ASSERT_TRUE(done);
    ASSERT_TRUE(t->close().ok());
  };
  struct Case {
    const char* name;
    bool openReceipt;               // 240009 starts not validated
    const char* validation;         // X_PACVAL
    std::function<void()> between;  // after the first document
    const char *first, *second;     // quantities
    const char* rows;               // the second document's rows
  };
  const std::vector<Case> cases = {
      // Seen: 240003's 10 then 2 of 240009's 5, the last lot with free
      // stock. Unseen, 240003 alone would take the 12.
      {"a receipt validated elsewhere", true, "N", validateElsewhere, "1", "12",
       "240003:10 240009:2 "},
      // Seen: 240003 has 2 left after the first document's 8 went out.
      // Unseen, it would give the 4 itself.
      {"the stock the run's validation took", false, "D", nullptr, "8", "4", "240003:2 240009:2 "},
  };
  for (const Case& c : cases) {
    if (&c != &cases.front()) SetUp();  // the demo's lots again
    packages::testing::putCommand(ws->rt, "IFAC_1", command);
    int documents = 0;
    ws->rt.registry().addCallable("T_ENTRE", [&](Runtime&, Args&) {
      if (documents++ == 0 && c.between) c.between();
      return Value::logical(true);
    });
    lots(10, 5);
    if (c.openReceipt) {
      table::Table& t = ws->t("tran");
      (void)t.setOrder(1);
      ASSERT_TRUE(t.seek(Value::chr("240009"), table::SeekMode::Exact).ok() && t.found());
      ws->set("tran", {{"STARE", Value::chr("   ")}});
    }
    coreState(ws->rt).areas.closeAll();
    ws->rt.setVar("X_PACVAL", Value::chr(c.validation));
    const packages::ImportOutcome out =
        import(text({.nr = "000501", .qty = c.first}) + text({.nr = "000502", .qty = c.second}));
    ASSERT_TRUE(out.ok) << c.name << ": " << out.message;
    EXPECT_EQ(documents, 2) << c.name;
    EXPECT_EQ(rowsOf("000502"), c.rows) << c.name;
  }
}

// Whole imports under random damage. A good package of three invoices is
// damaged by a seeded generator (bytes changed to separators, line ends,
// digits or letters, ranges cut out, lines doubled, the file cut short) and
// imported, by document or as one package. Refused or accepted, no row is
// left without its header, a refused package leaves every table file byte
// for byte, and every index
// of the invoices, their rows and the lots holds one key per record.
TEST_F(ExitImport, RandomlyDamagedPackagesLeaveOnlyWholeDocuments) {
  lots(1000, 0);
  std::mt19937 rng(57);
  auto below = [&rng](std::size_t n) {
    return static_cast<std::size_t>(rng() % std::max<std::size_t>(n, 1));
  };
  auto damaged = [&](std::string b) {
    static const char kBytes[] = "|\r\n0123456789.-ExZ ";
    for (int k = 1 + static_cast<int>(below(4)); k > 0 && !b.empty(); --k) {
      switch (below(4)) {
        case 0:
          b[below(b.size())] = kBytes[below(sizeof kBytes - 1)];
          break;
        case 1: {
          const std::size_t at = below(b.size());
          b.erase(at, 1 + below(12));
          break;
        }
        case 2: {
          const std::size_t at = b.find("\r\n", below(b.size()));
          if (at != std::string::npos) b.insert(at + 2, b.substr(0, b.find("\r\n") + 2));
          break;
        }
        default:
          b.resize(below(b.size()));
      }
    }
    return b;
  };
  auto live = [&](const char* alias) {
    EXPECT_TRUE(h_UseAlias(ws->rt, {alias}));
    table::Table& t = ws->t(alias);
    std::vector<std::string> keys;
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
      if (!t.deleted())
        keys.push_back(t.get(t.fieldPos("TIP")).str() + t.get(t.fieldPos("NRFAC")).str());
    return keys;
  };
  const int runs = std::getenv("QV_CI") ? 16 : 80;
  for (int run = 0; run < runs; ++run) {
    std::string good;
    for (int d = 0; d < 3; ++d) {
      char nr[16];
      std::snprintf(nr, sizeof nr, "%06d", 800 + run * 3 + d);
      for (const char* qty : {"1", "2"}) good += text({.nr = nr, .qty = qty});
    }
    const std::vector<std::string> before = live("fac");
    const char* mode = run % 2 ? "P" : "D";
    coreState(ws->rt).areas.closeAll();
    const auto files = packages::testing::tableFiles(path, packages::testing::kOperationsLog);
    const packages::ImportOutcome out = import(damaged(good), mode);
    if (!out.ok && std::string(mode) == "P") {
      coreState(ws->rt).areas.closeAll();
      EXPECT_EQ(packages::testing::differingFiles(
                    files, packages::testing::tableFiles(path, packages::testing::kOperationsLog)),
                "")
          << "run " << run << ": " << out.message;
    }
    const std::vector<std::string> headers = live("fac");
    for (const std::string& row : live("facr"))
      EXPECT_NE(std::find(headers.begin(), headers.end(), row), headers.end())
          << "run " << run << ": a row without its header " << row;
    if (!out.ok && std::string(mode) == "P") {
      EXPECT_EQ(headers, before) << "run " << run << ": " << out.message;
    }
    for (const char* alias : {"fac", "facr", "lotm"}) {
      ASSERT_TRUE(h_UseAlias(ws->rt, {alias}));
      const Status st = ws->t(alias).verifyIndexes();
      EXPECT_TRUE(st.ok()) << "run " << run << " " << alias << ": " << st.toString();
    }
  }
}

// A package whose file is missing is refused with the file's name; the
// program goes on (the file layer alone would end it).
TEST_F(ExitImport, AMissingFileRefusesThePackage) {
  const packages::ImportOutcome out = facImport(ws->rt, "IFAC_1");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "Fisierul pachetului nu exista: " + path + "/FAC.TXT");
  EXPECT_EQ(told, std::vector<std::string>{out.message});
}

// The browse's "ImpExp" pull-down (the seventh pad): Enter on the import
// runs the package; the new document shows in the browse.
TEST_F(ExitImport, TheBrowsesMenuImportsThePackage) {
  lots(10, 0);
  writeBytes(path + "/FAC.TXT", text({}));
  installParamContext(ws->rt);
  scripts::testing::RecordingScreen screen(ws->rt);
  screen.vb->keys({key::Right, key::Right, key::Right, key::Right, key::Right, key::Right,
                   key::Enter, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(ws->rt.eval("OP_FAC('')", Reach::Script).logical());
  EXPECT_EQ(screen.vb->scriptLeft(), 0u);
  EXPECT_TRUE(screen.shown("Import facturi/iesiri"));
  EXPECT_TRUE(screen.shown("000500"));
  EXPECT_EQ(told, std::vector<std::string>{});
  EXPECT_EQ(ws->messages, std::vector<std::string>{});
  EXPECT_TRUE(header("000500"));
  EXPECT_EQ(rowsOf("000500"), "240003:2 ");
}

}  // namespace
}  // namespace qv::invoicing
