#include "ui/touch/touch.h"

#include <gtest/gtest.h>

#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

using table::testing::fld;
using table::testing::TempDir;

TEST(Touch, NumberCheck) {
  struct Case {
    const char* text;
    int ints, decs;
    bool notZero, notNeg;
    const char* message;
  } cases[] = {
      {"-12.50", 5, 2, false, false, ""},  // trailing zero dropped: 1 decimal
      {"-12.55", 5, 2, false, false, ""},
      {"12-5", 5, 2, false, false, "Numar invalid!"},
      {"1.2.3", 5, 2, false, false, "Numar invalid!"},
      {"12a", 5, 2, false, false, "Numar invalid!"},
      {"-3", 5, 2, false, true, "Numar<0!"},
      {"0.00", 5, 2, true, false, "Numar=0!"},
      {"1.234", 5, 2, false, false, "Numar cu prea multe zecimale!"},
      {"1.230", 5, 2, false, false, ""},
      {"123456", 5, 2, false, false, "Numar prea mare!"},
      {"000123", 3, 0, false, false, ""},
      {"-", 5, 2, false, false, "Numar invalid!"},  // no digit: no number
      {".", 5, 2, false, false, "Numar invalid!"},
      {"-.", 5, 2, false, false, "Numar invalid!"},
      {"", 5, 2, false, false, ""},  // an empty field reads as 0
      {"", 5, 2, true, false, "Numar=0!"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(valSnr(c.text, c.ints, c.decs, c.notZero, c.notNeg), c.message) << c.text;
}

// A description table of alias "tw": one button per row, an edit field, a
// list and a label; one row of another window, one unused row.
std::unique_ptr<table::Table> descriptions(TempDir& d) {
  std::string p = "STW";
  std::string path = d.file("TOUCHW.DBF");
  EXPECT_TRUE(
      table::Table::create(Env::posix(), path,
                           {fld((p + "06").c_str(), 'C', 8), fld((p + "07").c_str(), 'C', 8),
                            fld((p + "0702").c_str(), 'C', 5), fld((p + "0711").c_str(), 'C', 20),
                            fld((p + "0712").c_str(), 'C', 20), fld((p + "0713").c_str(), 'C', 20),
                            fld((p + "0721").c_str(), 'C', 10), fld((p + "A1").c_str(), 'C', 1),
                            fld((p + "A3").c_str(), 'C', 1), fld((p + "A5").c_str(), 'N', 4),
                            fld((p + "B11").c_str(), 'N', 3), fld((p + "B12").c_str(), 'N', 3),
                            fld((p + "B13").c_str(), 'N', 3), fld((p + "B14").c_str(), 'N', 3),
                            fld((p + "C1").c_str(), 'C', 20), fld((p + "C2").c_str(), 'C', 20)})
          .ok());
  std::unique_ptr<table::Table> t;
  EXPECT_TRUE(
      table::Table::open(Env::posix(), path, {true, false}, &table::fieldKeyCompiler(), &t).ok());
  struct Row {
    const char *win, *comp, *type, *t1, *t2, *t3, *fmt, *used, *framed;
    int hot, top, left, bottom, right;
    const char *access, *action;
  } rows[] = {
      {"CASA", "PLATA", "Buton", "Plata", "numerar", "", "", "D", "", key::fkey(5), 0, 0, 3, 15, "",
       "plata"},
      {"CASA", "ANUL", "Buton", "Anulare", "", "", "", "D", "N", 0, 0, 20, 3, 35, "refuz",
       "anulare"},
      {"CASA", "CANT", "Edit ", "", "", "", "99999.99", "D", "", 0, 5, 0, 7, 15, "", "cant"},
      {"CASA", "LISTA", "Grid1", "Produse", "Paine", "Lapte", "", "D", "", 0, 9, 0, 16, 30, "",
       "lista"},
      {"CASA", "ETIC", "TextL", "Total:", "", "", "", "D", "N", 0, 18, 0, 18, 20, "", ""},
      {"CASA", "VECHI", "Buton", "Vechi", "", "", "", "N", "", 0, 0, 40, 3, 50, "", "vechi"},
      {"ALTA", "ALT", "Buton", "Alt", "", "", "", "D", "", 0, 0, 0, 3, 10, "", "alt"},
  };
  for (const auto& r : rows) {
    EXPECT_TRUE(t->append().ok());
    int i = 0;
    for (const char* v : {r.win, r.comp, r.type, r.t1, r.t2, r.t3, r.fmt, r.used, r.framed})
      t->put(++i, Value::chr(v));
    for (int v : {r.hot, r.top, r.left, r.bottom, r.right}) t->put(++i, Value::num(v));
    t->put(++i, Value::chr(r.access));
    t->put(++i, Value::chr(r.action));
  }
  t->flush();
  return t;
}

struct TouchKit : TestKit {
  TouchKit() : TestKit(true) {
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 2000) throw std::runtime_error("touch loop never ended");
      if (first.empty())
        for (int r = 0; r <= term.maxRow(); ++r) first.push_back(rowText(r));
    };
  }
  int waits = 0;
  std::vector<std::string> first;  // the screen at the first key wait
};

TEST(Touch, DescriptionsButtonsEditAndList) {
  TempDir d;
  auto t = descriptions(d);
  std::vector<std::string> ran;
  auto compile = [&](const std::string& f) -> TouchCallback {
    return [&ran, f](Window&, TouchObject& o) {
      if (f == "refuz") return false;
      ran.push_back(f + (o.type == TouchType::Grid ? std::to_string(o.activeRow) : "") +
                    (o.type == TouchType::Edit ? ":" + std::to_string(o.value.num()) : ""));
      return true;
    };
  };
  auto objs = readTouchDescr(*t, "tw", "CASA", compile);
  ASSERT_EQ(objs.size(), 5u);  // the unused row and the other window's are left out
  EXPECT_EQ(objs[0].text, (std::vector<std::string>{"Plata", "numerar"}));
  EXPECT_TRUE(objs[0].framed);   // blank: framed
  EXPECT_FALSE(objs[1].framed);  // "N"
  EXPECT_TRUE(objs[2].numeric());
  EXPECT_EQ(objs[3].type, TouchType::Grid);
  EXPECT_EQ(objs[4].type, TouchType::Label);

  TouchKit k;
  auto w = newTouchWindow(k.tk, "", 1, 1, 23, 78, std::string("Casa"), Value(), objs);
  // Origin: row 1 + frame + title (2) = 4, column 2.
  k.vb->click(key::LeftDown, 5, 25);      // "Anulare": access refuses
  k.vb->click(key::LeftDown, 5, 5);       // "Plata" by click
  k.vb->push(term::Event{key::fkey(5)});  // and by its hot key
  k.vb->type("12.5");
  k.vb->push(term::Event{key::Enter});  // the edit field confirmed
  k.vb->push(term::Event{key::Down});   // the list moves to its second row
  k.vb->push(term::Event{'~'});         // goes to the edit field (a character)
  k.vb->push(term::Event{key::F3});     // nothing takes it: a beep
  k.vb->push(term::Event{key::Esc});
  EXPECT_FALSE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(ran, (std::vector<std::string>{"plata", "plata", "cant:12.500000", "lista2"}));
  ASSERT_EQ(k.first.size(), 25u);
  EXPECT_NE(k.first[5].find("Plata"), std::string::npos);    // centred in rows 4..7
  EXPECT_NE(k.first[22].find("Total:"), std::string::npos);  // label at row 4 + 18
  bool beeped = false;
  for (const auto& tone : k.vb->tones()) beeped = beeped || tone.hz == 150;
  EXPECT_TRUE(beeped);
  EXPECT_EQ(objectByName(*w, "", key::fkey(5))->comp, "PLATA");
  EXPECT_EQ(objectByName(*w, "LISTA")->activeRow, 2);
}

TEST(Touch, ButtonUnderTheRestingMouseIsHighlighted) {
  TouchKit k;
  TouchObject b;
  b.comp = "OK";
  b.text = {"OK"};
  b.bottom = 2;
  b.right = 10;
  TouchObject far = b;
  far.comp = "ALT";
  far.left = 20;
  far.right = 30;
  auto w = newTouchWindow(k.tk, "", 1, 1, 23, 78, std::string("T"), Value(), {b, far});
  std::vector<term::Attr> under, away;  // at each wait, the cells of both buttons
  term::Attr hover = 0;
  k.tk.hooks().idle = [&](std::string_view) {
    if (++k.waits > 100) throw std::runtime_error("touch loop never ended");
    under.push_back(k.term.cells().at(5, 4).attr);
    away.push_back(k.term.cells().at(5, 24).attr);
    hover = k.tk.attrOf(3);  // in the touch window's palette
  };
  k.vb->click(key::MouseMove, 5, 4);        // the mouse comes to rest on "OK"
  k.vb->push(term::Event{key::Esc}, 1000);  // a second later: Esc
  EXPECT_FALSE(k.tk.popupWindow(w).logical());
  ASSERT_FALSE(under.empty());
  EXPECT_EQ(under.back(), hover);  // the hover colour after the short wait
  EXPECT_NE(away.back(), hover);
}

TEST(Touch, AClickPlacesTheCursorInTheEditField) {
  TouchKit k;
  TouchObject qty;
  qty.comp = "CANT";
  qty.type = TouchType::Edit;
  qty.text = {"12345"};
  qty.format = "99999";
  qty.bottom = 2;
  qty.right = 10;
  auto w = newTouchWindow(k.tk, "", 1, 1, 23, 78, std::string("T"), Value(), {qty});
  // Origin row 4, column 2; framed: the field starts at row 5, column 3.
  k.vb->click(key::LeftDown, 5, 5);  // on its third digit
  k.vb->type("9");
  k.vb->keys({key::Esc});
  EXPECT_FALSE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(objectByName(*w, "CANT")->value.num(), 12945);
}

TEST(Touch, KeyHelpListsTheHotKeysAndTheEditingKeys) {
  TouchKit k;
  TouchObject pay;
  pay.comp = "PLATA";
  pay.text = {"Plata"};
  pay.bottom = 2;
  pay.right = 10;
  pay.hotKey = key::fkey(5);
  pay.keyHelp = "F5 - Plata";
  TouchObject qty = pay;
  qty.comp = "CANT";
  qty.type = TouchType::Edit;
  qty.hotKey = 0;
  qty.keyHelp.clear();
  qty.top = 4;
  qty.bottom = 6;
  auto w = newTouchWindow(k.tk, "", 1, 1, 23, 78, std::string("T"), Value(), {pay, qty});
  std::string seen;
  k.tk.hooks().idle = [&](std::string_view) {
    if (++k.waits > 100) throw std::runtime_error("touch loop never ended");
    for (int r = 0; r <= k.term.maxRow(); ++r) seen += k.rowText(r) + "\n";
  };
  // The list of pages; the second opened, PgDn to the third, back in the window.
  k.vb->keys({key::ShiftF1, key::Down, key::Enter, key::PgDn, key::Esc, key::Esc, key::Esc});
  EXPECT_FALSE(k.tk.popupWindow(w).logical());
  for (const char* text : {"Taste de operare ale ferestrei tactile", "F5 - Plata",
                           "Taste de editare si navigare ale ferestrei tactile",
                           "Ctrl T    - Sterge cuvintul urmator din camp"})
    EXPECT_NE(seen.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace qv::ui
