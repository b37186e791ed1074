// The list of the month's entries to the screen and to disc, compared with
// golden texts: every column as wide as what it prints (the date whole, a
// blank between the columns), no carriage return inside a row; the final
// line totals the amounts and the quantities beside the count.
#include <gtest/gtest.h>

#include <cstdio>

#include "accounting/cexp_entries.h"
#include "core/core_state.h"
#include "core/core_test_util.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/tables.h"
#include "output/listdriver.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"

namespace qv::accounting {
namespace {

using namespace coretest;

std::string golden(const std::string& name) {
  std::string text;
  (void)readWholeFile(Env::posix(), std::string(QV_SOURCE_DIR) + "/accounting/testdata/" + name,
                      &text);
  return text;
}

class CexpList : public ::testing::Test, public ui::TestKit {
 protected:
  void SetUp() override {
    ASSERT_TRUE(schema::buildDemoDatabase(d.path).ok());
    ASSERT_EQ(beginRun(rt, catcher, d.path, "M"), "");
    ASSERT_TRUE(h_UseAlias(rt, {"cexp"}, nullptr, "E"));
    t = coreState(rt).areas.table(coreState(rt).areas.areaOf("cexp"));
    ASSERT_TRUE(t->zap().ok());
    struct Entry {
      const char *type, *nr;
      int day;
      const char *ref, *db, *cr, *unit;
      double val;
    } entries[] = {
        {"NIR", "260003", 1, "Receptie marfa", "371", "401", "", 2000},
        {"NIR", "260003", 1, "TVA deductibil", "4426", "401", "", 380},
        {"NIR", "260003", 1, "Receptie marfa cantitativ", "371", "401", "BUC", 12.5},
        {"FAC", "000017", 15, "Vinzare marfa catre un client cu explicatie lunga", "4111", "707",
         "", 1234567.89},
    };
    for (const Entry& e : entries) {
      ASSERT_TRUE(t->append().ok());
      auto put = [&](const char* f, Value v) { ASSERT_TRUE(t->put(t->fieldPos(f), v).ok()); };
      put("AN", Value::chr("26"));
      put("LUNA", Value::chr("12"));
      put("NRJUR", Value::chr("MR"));
      put("CODDCM", Value::chr(e.type));
      put("NRDOC", Value::chr(e.nr));
      put("DATADOC", Value::date(Date::fromYmd(2026, 12, e.day)));
      put("REF", Value::chr(e.ref));
      put("CONTDB", Value::chr(e.db));
      put("CONTCR", Value::chr(e.cr));
      put("UMDB", Value::chr(e.unit));
      put("UMCR", Value::chr(e.unit));
      put("VAL", Value::num(e.val, 15, 3));
    }
    ASSERT_TRUE(t->flush().ok());
    rt.setVar("XX_AN", Value::chr("2026"));
    rt.setVar("XX_LUNA", Value::chr("12"));
    host.station = "07";
    host.context.listDir = d.path + "/";
    host.context.station = "07";
    host.tables = [] {
      output::DialogTables dt;
      output::PaperType a4;
      a4.code = "A4";
      a4.used = "U1";
      a4.width = 230;  // every layout fits at 10 characters an inch
      a4.len = 70;
      dt.papers.push_back(a4);
      output::PrinterType p;
      p.code = "LASER";
      p.used = "U1";
      p.s10cpi = "1B,28,73,31,30,48";
      dt.printers.push_back(p);
      return std::optional<output::DialogTables>(dt);
    };
    host.view = [this](const std::string& f, const std::string&, int, int) { viewed = f; };
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 5000) throw std::runtime_error("the list dialog never ended");
    };
  }
  // The list of layout n to a destination; the file's text, the list's own
  // date put as "zz.ll.aa" so that the text compares on any day.
  std::string list(int layout, const std::string& destination) {
    (void)t->goTop();
    output::PrintJob job = output::newPrint(cexpListJob(rt, *t, layout));
    job.atEnd = [this] { return t->eof(); };
    job.flags = "D";
    (void)std::remove((d.path + "/CEXP.LST").c_str());  // no question about an old one
    vb->push(term::Event{key::CtrlY});
    for (char c : destination) vb->push(term::Event{static_cast<unsigned char>(c)});
    vb->push(term::Event{key::Enter});
    viewed.clear();
    EXPECT_TRUE(output::runList(tk, host, job).printed);
    const std::string file = destination == "ECRAN" ? viewed : d.path + "/CEXP.LST";
    std::string text;
    EXPECT_TRUE(readWholeFile(Env::posix(), file, &text).ok()) << file;
    // The page header's date (the 8 characters before " Pag.").
    for (std::size_t at = text.find(" Pag."); at != std::string::npos && at >= 8;
         at = text.find(" Pag.", at + 1))
      text.replace(at - 8, 8, "zz.ll.aa");
    return text;
  }
  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
  output::OutputHost host;
  std::string viewed;
  table::Table* t = nullptr;
  int waits = 0;
};

TEST_F(CexpList, EveryLayoutListsWholeColumnsToScreenAndDisc) {
  struct Case {
    int layout;
    const char* file;
  } cases[] = {{2, "cexp_explicatii.txt"}, {3, "cexp_cantitativ.txt"}, {6, "cexp_centre_db.txt"}};
  for (const Case& c : cases) {
    const std::string screen = list(c.layout, "ECRAN");
    EXPECT_EQ(screen, golden(c.file)) << c.layout << "\n" << screen;
    // On disc the same lines, after the page's left margin.
    std::string disc = list(c.layout, "DISC");
    const std::string density = "\x1B(s10H";  // the printer's 10 characters an inch
    if (disc.compare(0, density.size(), density) == 0) disc.erase(0, density.size());
    const std::size_t margin = disc.find_first_not_of(' ');
    std::string unshifted;
    for (std::size_t at = 0; at < disc.size();) {
      std::size_t nl = disc.find('\n', at);
      nl = nl == std::string::npos ? disc.size() : nl + 1;
      std::string line = disc.substr(at, nl - at);
      if (line.compare(0, margin, std::string(margin, ' ')) == 0) line.erase(0, margin);
      unshifted += line;
      at = nl;
    }
    const std::string ownCode = "   CEXP ", screenCode = "ECRAN07 ";
    if (std::size_t at = unshifted.find(ownCode); at != std::string::npos)
      unshifted.replace(at, ownCode.size(), screenCode);
    EXPECT_EQ(unshifted, screen) << c.layout << "\n" << disc;
    // A carriage return only ends a line.
    for (std::size_t at = screen.find('\r'); at != std::string::npos;
         at = screen.find('\r', at + 1))
      EXPECT_EQ(screen.compare(at, 2, "\r\n"), 0) << c.layout << " at " << at;
  }
}

}  // namespace
}  // namespace qv::accounting
