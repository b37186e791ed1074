#include "ui/form/form.h"

#include <gtest/gtest.h>

#include "platform/os/env_wrapper.h"
#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

// A kit that keeps the message line seen at every key wait, and that fails a
// loop reading no keys.
struct FormKit : TestKit {
  explicit FormKit(bool mouse = false) : TestKit(mouse) {
    tk.hooks().idle = [this](std::string_view s) {
      if (++waits > 5000) throw std::runtime_error("read loop never ended");
      if (s == "<") {
        lines.push_back(rowText(term.maxRow()));
        screens.push_back(screen());
      }
    };
  }
  bool saw(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  void keys(std::initializer_list<int> codes, long afterMs = 0) {
    bool first = true;
    for (int c : codes) {
      vb->push(term::Event{c}, first ? afterMs : 0);
      first = false;
    }
  }
  void type(const char* s) {
    for (; *s; ++s) vb->push(term::Event{static_cast<unsigned char>(*s)});
  }
  int waits = 0;
  std::vector<std::string> lines, screens;
};

struct Record {
  std::shared_ptr<Value> name = std::make_shared<Value>(Value::chr("          "));
  std::shared_ptr<Value> qty = std::make_shared<Value>(Value::num(0, 3, 0));
  std::shared_ptr<Value> code = std::make_shared<Value>(Value::chr("A01  "));
  GetRef gName, gQty, gCode;
};

// Name (mandatory), quantity in 1..10, code (valid from the record).
WindowRef recordForm(FormKit& k, Record& r) {
  r.gName = newGet("NAME", bindValue(r.name), 1, 12);
  r.gName->postValidate = [](Get& g, bool) { return valName(g.varGet()); };
  r.gQty = newGet("QTY", bindValue(r.qty), 2, 12, "999");
  r.gQty->postValidate = [](Get& g, bool) {
    return valRange(Value::num(1), Value::num(10), g.varGet());
  };
  r.gCode = newGet("CODE", bindValue(r.code), 3, 12, "@!");
  auto w = newGetWindow(k.tk, "", 5, 10, 12, 60, std::string("Articol"), Value(),
                        {sayItem(1, 1, "Denumire:"), r.gName, sayItem(2, 1, "Cantitate:"), r.gQty,
                         sayItem(3, 1, "Cod:"), r.gCode});
  setGetStatus(k.tk, r.gCode.get(), kGetValid, true);
  return w;
}

TEST(Form, ValidationErrorFinishCheckAndSave) {
  FormKit k;
  Record r;
  auto w = recordForm(k, r);
  k.type("Pix");
  k.keys({key::Enter});
  k.type("12");
  k.keys({key::Enter});            // out of range: stays on the quantity
  k.keys({key::Down});             // leaves it in error (the message shows 1 s)
  k.keys({key::ctrl('W')}, 1500);  // refused: back to the quantity
  k.keys({key::CtrlY}, 1500);
  k.type("5");
  k.keys({key::ctrl('W')});
  Value v = k.tk.popupWindow(w);
  EXPECT_TRUE(v.logical());
  EXPECT_TRUE(k.saw("Eroare interval: 1 - 10,  ESC - abandon"));
  EXPECT_TRUE(k.saw("Cimpuri necompletate sau eronate !  ESC - abandon"));
  EXPECT_EQ(r.name->str(), "Pix       ");
  EXPECT_DOUBLE_EQ(r.qty->num(), 5);
  EXPECT_EQ(r.gQty->cargo.status, kGetValid);
  EXPECT_TRUE(updated());
}

// Shift-F1 offers the key pages, the moves between fields only when the
// form has more than one field.
TEST(Form, KeyHelpPages) {
  FormKit k;
  Record r;
  auto w = recordForm(k, r);
  std::string shown;
  k.tk.hooks().idle = [&](std::string_view) {
    if (++k.waits > 5000) throw std::runtime_error("read loop never ended");
    for (int row = 0; row <= k.term.maxRow(); ++row) shown += k.rowText(row) + "\n";
  };
  k.keys({key::ShiftF1, key::Esc, key::Esc});
  k.keys({0}, 1500);
  EXPECT_FALSE(k.tk.popupWindow(w).logical());
  EXPECT_NE(shown.find("Taste de navigare intre cimpuri"), std::string::npos);
  EXPECT_NE(shown.find("Taste de editare a unui cimp"), std::string::npos);
}

TEST(Form, EnterOnTheLastFieldFinishesAndTheCheckCanRefuse) {
  FormKit k;
  Record r;
  auto w = recordForm(k, r);
  int asked = 0;
  setFinishCheck(*w, [&](Toolkit&, Window&) { return ++asked > 1; });
  k.type("Pix");
  k.keys({key::Enter});
  k.type("3");
  k.keys({key::Enter, key::Enter});  // last field: finish, check refuses
  k.keys({key::End, key::Enter});    // back on the first field; End, Enter
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(asked, 2);
}

// The message line of a field entered: its help text, else the line the
// read found. A message a refused finish check shows stays until the next
// key, whether the field entered after it has help text or not.
TEST(Form, FieldLinesAndACheckMessageThatStaysUntilTheNextKey) {
  const std::string check = "Lg.pagina: 100 > lg.hartie:  70";
  const std::string help = "Shift F1-ajutor, Esc-abandon";
  auto refusing = [&](int* asked, int accept) {
    return [=](Toolkit& t, Window&) {
      if (++*asked == accept) return true;
      t.mesErr(check);
      return false;
    };
  };
  auto has = [](const std::string& line, const std::string& text) {
    return line.find(text) != std::string::npos;
  };
  {  // A with help text, B without
    FormKit k;
    auto a = std::make_shared<Value>(Value::chr("abc"));
    auto b = std::make_shared<Value>(Value::chr("def"));
    auto gA = newGet("A", bindValue(a), 1, 1);
    auto gB = newGet("B", bindValue(b), 2, 1);
    gA->cargo.help = help;
    for (auto& g : {gA, gB}) g->cargo.status = kGetValid;
    int asked = 0;
    auto w = newGetWindow(k.tk, "", 5, 10, 10, 40, std::nullopt, Value(), {gA, gB}, 1,
                          refusing(&asked, 3));
    k.keys({key::Down, key::ctrl('W')});  // B, then refused: back on A
    k.keys({key::Right, key::Down});      // the first key shows A's help
    k.keys({key::ctrl('W'), key::Down});  // refused again; B straight after
    k.keys({key::ctrl('W')});             // accepted
    ASSERT_TRUE(k.tk.popupWindow(w).logical());
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(k.lines.size(), 7u);
    const std::string base = k.lines[1];  // B: the line the read found
    EXPECT_TRUE(has(k.lines[0], help));
    EXPECT_FALSE(has(base, help) || has(base, check));
    EXPECT_TRUE(has(k.lines[2], check) && !has(k.lines[2], help));  // kept on A
    EXPECT_TRUE(has(k.lines[3], help));
    EXPECT_EQ(k.lines[4], base);
    EXPECT_TRUE(has(k.lines[5], check));
    EXPECT_EQ(k.lines[6], base);
  }
  {  // one field without help text
    FormKit k;
    auto a = std::make_shared<Value>(Value::chr("abc"));
    auto gA = newGet("A", bindValue(a), 1, 1);
    gA->cargo.status = kGetValid;
    int asked = 0;
    auto w =
        newGetWindow(k.tk, "", 5, 10, 10, 40, std::nullopt, Value(), {gA}, 1, refusing(&asked, 2));
    k.keys({key::ctrl('W'), key::Right, key::ctrl('W')});
    ASSERT_TRUE(k.tk.popupWindow(w).logical());
    ASSERT_EQ(k.lines.size(), 3u);
    EXPECT_FALSE(has(k.lines[0], check));
    EXPECT_TRUE(has(k.lines[1], check));
    EXPECT_EQ(k.lines[2], k.lines[0]);
  }
}

TEST(Form, EscRestoresTheFieldAndAbandons) {
  FormKit k;
  Record r;
  *r.name = Value::chr("Creion    ");
  auto w = recordForm(k, r);
  k.type("XYZ");
  k.keys({key::Esc});
  k.keys({0}, 1500);  // nothing pressed during the warning
  Value v = k.tk.popupWindow(w);
  EXPECT_FALSE(v.logical());
  EXPECT_TRUE(k.saw("ESC apasat => Abandon"));
  EXPECT_EQ(r.name->str(), "Creion    ");
}

TEST(Form, CtrlUAndCtrlY) {
  FormKit k;
  Record r;
  *r.name = Value::chr("Creion    ");
  auto w = recordForm(k, r);
  k.type("AB");
  k.keys({key::ctrl('U'), key::Down, key::Up, key::CtrlY});
  k.type("Guma");
  k.keys({key::Down});
  k.type("2");
  k.keys({key::ctrl('W')});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(r.name->str(), "Guma      ");
}

TEST(Form, FinishNeverSpinsAndEscLeaves) {
  // A mandatory field that can never be entered and a check that always
  // refuses: the read waits for a key instead of looping, and Esc ends it.
  FormKit k;
  auto v = std::make_shared<Value>(Value::chr("   "));
  auto g = newGet("X", bindValue(v), 1, 1);
  g->preValidate = [](Get&) { return false; };
  auto w = newGetWindow(k.tk, "", 5, 10, 10, 40, std::nullopt, Value(), {g}, 1,
                        [](Toolkit&, Window&) { return false; });
  k.keys({key::Enter, key::Esc});
  EXPECT_FALSE(k.tk.popupWindow(w).logical());
  EXPECT_LT(k.waits, 50);
}

TEST(Form, DependentFailureMarksTheChangedField) {
  FormKit k;
  auto a = std::make_shared<Value>(Value::num(1, 3, 0));
  auto b = std::make_shared<Value>(Value::num(0, 3, 0));
  auto ga = newGet("A", bindValue(a), 1, 1, "999");
  auto gb = newGet("B", bindValue(b), 2, 1, "999");
  gb->cargo.computed = [a] { return Value::num(a->num() * 2, 3, 0); };
  gb->postValidate = [](Get& g, bool) { return hValid(g.varGet().num() <= 10, "B prea mare"); };
  ga->cargo.dependents.push_back([gb] { return Dependent{nullptr, gb}; });
  auto w = newGetWindow(k.tk, "", 5, 10, 10, 40, std::nullopt, Value(), {ga, gb});
  setGetStatus(k.tk, gb.get(), kGetLocked, true);
  k.type("8");
  k.keys({key::Enter});  // 16 > 10: A stays with B's message
  k.keys({key::CtrlY});
  k.type("4");
  k.keys({key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_TRUE(k.saw("B prea mare"));
  EXPECT_DOUBLE_EQ(b->num(), 8);
  EXPECT_EQ(ga->cargo.status, kGetValid);
}

TEST(Form, PickListHandBackIntoAField) {
  // F1 opens a pick list that hands its choice back as Ctrl-Y, the code and
  // Enter through the keyboard buffer.
  FormKit k;
  Record r;
  auto w = recordForm(k, r);
  r.gCode->cargo.f1 = [](Toolkit& tk, Get&) {
    tk.term().stuff(key::CtrlY);
    tk.term().stuffText("b02");
    tk.term().stuff(key::Enter);
  };
  k.type("Pix");
  k.keys({key::Enter});
  k.type("1");
  k.keys({key::Enter, key::F1});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(r.code->str(), "B02  ");
}

TEST(Form, HiddenInputNeverOnScreen) {
  FormKit k;
  auto user = std::make_shared<Value>(Value::chr("ION     "));
  auto pass = std::make_shared<Value>(Value::chr("        "));
  auto gu = newGet("USER", bindValue(user), 1, 10);
  auto gp = newGet("PAROLA", bindValue(pass), 2, 10);
  gp->cargo.blind = true;
  auto w = newGetWindow(k.tk, "", 5, 10, 10, 40, std::nullopt, Value(),
                        {sayItem(1, 1, "Nume:"), gu, sayItem(2, 1, "Parola:"), gp});
  setGetStatus(k.tk, gu.get(), kGetValid, true);
  k.keys({key::Down});
  k.type("tainic7");
  k.keys({key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(pass->str(), "tainic7 ");
  k.screens.push_back(k.screen());
  for (const auto& s : k.screens) EXPECT_EQ(s.find("tainic"), std::string::npos);
}

TEST(Form, AllLockedHasNoEscButtonAndEnterEnds) {
  FormKit k;
  auto v = std::make_shared<Value>(Value::chr("abc"));
  auto g = newGet("X", bindValue(v), 1, 1);
  auto w = newGetWindow(k.tk, "", 5, 10, 10, 40, std::nullopt, Value(), {g});
  setGetStatus(k.tk, g.get(), kGetLocked, true);
  k.keys({key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_TRUE(w->has('x'));
}

// On Windows the bottom row has the paste button "Lipire" before "Enter";
// elsewhere it has none.
TEST(Form, PasteButtonOnWindowsOnly) {
  struct WindowsEnv : EnvWrapper {
    using EnvWrapper::EnvWrapper;
    std::string systemName() override { return "Windows 10.0.19045"; }
  } windows(Env::posix());
  for (bool onWindows : {false, true}) {
    FormKit k(true);
    if (onWindows) k.tk.setEnv(windows);
    Record r;
    auto w = recordForm(k, r);
    k.type("Guma");
    k.keys({key::Down});
    k.type("2");
    k.keys({key::ctrl('W')});
    EXPECT_TRUE(k.tk.popupWindow(w).logical());
    EXPECT_EQ(r.name->str(), "Guma      ");
    ASSERT_FALSE(k.lines.empty());
    EXPECT_EQ(k.lines.front().find(">|   Lipire   Enter") != std::string::npos, onWindows)
        << k.lines.front();
  }
}

// With a mouse: a right click moves to the field under it and runs F1 there;
// the left button held elsewhere in the window drags the form, its fields
// with it; the bottom-row buttons act as their keys.
TEST(Form, RightClickDragAndButtons) {
  FormKit k(true);
  Record r;
  auto w = recordForm(k, r);
  int helped = 0;
  std::string helpedOn;
  r.gCode->cargo.f1 = [&](Toolkit& tk, Get& g) {
    ++helped;
    helpedOn = getActive() ? getActive()->name() : "";
    EXPECT_EQ(tk.activeWindow()->lastKey, key::F1);
    g.varPut(Value::chr("Z99  "));
  };
  k.tk.begWindow(w);
  int codeRow = r.gCode->row, codeCol = r.gCode->col, top = w->top;
  k.type("Pix");
  k.vb->click(key::RightDown, codeRow, codeCol + 1);  // to the code, then F1
  k.keys({key::Up}, 600);                             // the quantity
  k.type("4");
  // Held on the title row and moved two rows down, three columns right.
  k.vb->click(key::LeftDown, top, w->left + 4);
  k.vb->click(key::MouseMove, top + 2, w->left + 7, 600);
  k.vb->click(key::LeftUp, top + 2, w->left + 7);
  // A click on the code where it stands now: the field moved with the form.
  k.vb->click(key::LeftDown, codeRow + 2, codeCol + 3 + 3, 600);
  k.vb->push(term::Event{'Q'}, 600);
  k.keys({key::ctrl('W')});
  EXPECT_TRUE(readForm(k.tk, *w).logical());
  EXPECT_EQ(helped, 1);
  EXPECT_EQ(helpedOn, "CODE");
  EXPECT_EQ(w->top, top + 2);
  EXPECT_EQ(r.gCode->row, codeRow + 2);
  EXPECT_EQ(r.gCode->col, codeCol + 3);
  EXPECT_EQ(r.code->str(), "Z99Q ");
  EXPECT_DOUBLE_EQ(r.qty->num(), 4);
  EXPECT_NE(k.rowText(codeRow + 2).find("Z99Q"), std::string::npos);

  // The "Esc" button restores the field and abandons; "Enter" finishes.
  auto zone = [&](const char* id) {
    for (const auto& z : *w->zones)
      if (z.id == id) return z;
    ADD_FAILURE() << "no zone " << id;
    return MouseZone{};
  };
  k.type("XY");
  MouseZone esc = zone("x");
  k.vb->click(key::LeftDown, esc.top, esc.left, 600);
  EXPECT_FALSE(readForm(k.tk, *w).logical());
  EXPECT_EQ(r.name->str(), "Pix       ");
  MouseZone enter = zone("S");
  k.vb->click(key::LeftDown, enter.top, enter.left, 600);
  EXPECT_TRUE(readForm(k.tk, *w).logical());
  k.tk.endWindow(w);
  EXPECT_EQ(r.gCode->row, 3);  // relative again once the form is gone
  EXPECT_EQ(r.gCode->col, 12);
}

}  // namespace
}  // namespace qv::ui
