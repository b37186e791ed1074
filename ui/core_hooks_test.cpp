// The records layer's windows on a headless terminal: the special-password
// prompt with scripted keys, its masking, and the refusal window.
#include "ui/core_hooks.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "core/access.h"
#include "core/core_state.h"
#include "core/register_records.h"
#include "core/schema.h"
#include "core/scramble.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "platform/term/keys.h"
#include "ui/testkit.h"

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
    setAccessHooks({});
    resetAccessState();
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
  resetAccessState();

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

}  // namespace
}  // namespace qv::ui
