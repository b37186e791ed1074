// Messages to objects in formulas, over the recording object layer: what is
// sent, in which order, how messages bind among the other operators, and
// the errors of texts and of runs.
#include "platform/formula/object_sends.h"

#include <gtest/gtest.h>

#include "platform/formula/runtime.h"
#include "platform/formula/test_support.h"
#include "platform/formula/testing/object_layer.h"

namespace qv {
namespace {

using testing::FakeObjectLayer;
using testing::show;
using Log = std::vector<std::string>;

class ObjectSendsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setObjectSends(rt, layer);
    rt.setVar("O", FakeObjectLayer::object("xl"));
    reset();
  }
  void reset() {
    layer->log.clear();
    layer->props = {{"xl.COUNT", Value::num(41)},
                    {"xl.NAME", Value::chr("Carte")},
                    {"xl.VISIBLE", Value::logical(false)},
                    {"xl.ITEMS", Value::array({Value::num(1), Value::num(2), Value::num(3)})}};
  }
  // The error a run of text raised, or nothing.
  std::optional<Error> raised(const char* text) {
    return rt.protect([&] { return rt.eval(text); }).error;
  }

  Runtime rt;
  std::shared_ptr<FakeObjectLayer> layer = std::make_shared<FakeObjectLayer>();
};

TEST_F(ObjectSendsTest, MessagesChainBindAndRunInOrder) {
  const struct {
    const char* text;
    const char* value;
    Log sent;
  } cases[] = {
      {"o:Visible", ".F.", {"xl:Visible"}},
      {"o:Visible := .T.", ".T.", {"xl:Visible := .T."}},
      {"o:Visible:=.T.", ".T.", {"xl:Visible := .T."}},
      {"o : Count", "41", {"xl:Count"}},
      {"o:Workbooks:Add()", "O", {"xl:Workbooks", "xl.Workbooks:Add()"}},
      {"o:Cells(1, 'B'):Value := 2.5", "2.5", {"xl:Cells(1,\"B\")", "xl.Cells:Value := 2.5"}},
      {"o:Item('lei') := o:Count", "41", {"xl:Count", "xl:Item(\"lei\") := 41"}},
      {"o:wOrkBooks:aDD", "O", {"xl:wOrkBooks", "xl.wOrkBooks:aDD"}},  // the case as written
      {"o:Sum(1, , 3)", "O", {"xl:Sum(1,NIL,3)"}},
      {"o:Quit()", "O", {"xl:Quit()"}},
      // Among the other operators a message binds like an index.
      {"o:Count + 1", "42", {"xl:Count"}},
      {"-o:Count * 2", "-82", {"xl:Count"}},
      {"o:Count * 2 = 82 .AND. !o:Visible", ".T.", {"xl:Count", "xl:Visible"}},
      {"o:Name $ 'O Carte'", ".T.", {"xl:Name"}},
      {"o:Items[2]", "2", {"xl:Items"}},
      {"o:Items()[3] + o:Count", "44", {"xl:Items()", "xl:Count"}},
      {"o:Count += 1", "42", {"xl:Count", "xl:Count := 42"}},
      {"o:Count++", "41", {"xl:Count", "xl:Count := 42"}},
      {"++o:Count", "42", {"xl:Count", "xl:Count := 42"}},
      // The arguments are evaluated before the message, left to right.
      {"o:Add(o:Count, 'x' + o:Name)", "O", {"xl:Count", "xl:Name", "xl:Add(41,\"xCarte\")"}},
      // Any expression may receive: parentheses, array items, blocks, calls.
      {"(o):Quit()", "O", {"xl:Quit()"}},
      {"{o}[1]:Quit()", "O", {"xl:Quit()"}},
      {"EVAL({|x| x:Close()}, o)", "O", {"xl:Close()"}},
      {"IIF(o:Visible, o:A(), o:B())", "O", {"xl:Visible", "xl:B()"}},
      {"w := o:Workbooks, w:Count", "O", {"xl:Workbooks", "xl.Workbooks:Count"}},
      {"o:Visible := .T., o:Visible", ".T.", {"xl:Visible := .T.", "xl:Visible"}},
  };
  for (const auto& c : cases) {
    reset();
    auto out = rt.protect([&] { return rt.eval(c.text); });
    ASSERT_TRUE(out.ok) << c.text << ": " << (out.error ? out.error->message() : "BREAK");
    EXPECT_EQ(show(out.value), c.value) << c.text;
    EXPECT_EQ(layer->log, c.sent) << c.text;
  }
}

TEST_F(ObjectSendsTest, TextsThatAreNoValidMessage) {
  for (const char* text : {"o:", "o:1", "o:(1)", "o:'Add'", "o:Add(", "o:Add(1", "o::Add()",
                           "o:Add(@x)", "o:&m", "o:Count :=", "o:Add(1)) "}) {
    CompileError err;
    EXPECT_EQ(rt.compile(text, Reach::Formula, &err), nullptr) << text;
    EXPECT_EQ(rt.typeOf(text), "UE") << text;
  }
  CompileError err;
  rt.compile("o:1", Reach::Formula, &err);
  EXPECT_EQ(err.message, "nume de metoda asteptat dupa :");
  EXPECT_EQ(err.position, 2);
  // The type test of a message sends nothing.
  EXPECT_EQ(rt.typeOf("o:Count"), "UI");
  EXPECT_EQ(rt.typeOf("o:Count + 1"), "UI");
  rt.typeOf("o:Visible := .T.");
  EXPECT_TRUE(layer->log.empty());
}

TEST_F(ObjectSendsTest, RunErrors) {
  // To a value that is no object.
  for (const char* text : {"5:Foo()", "'x':Len", "o:Items:Count", "NIL:Quit()"}) {
    auto e = raised(text);
    ASSERT_TRUE(e) << text;
    EXPECT_EQ(e->kind, ErrorKind::NoFunction) << text;
    EXPECT_EQ(e->message().substr(0, 30), " BASE/1004  No exported method") << text;
  }
  // The object refuses: its layer's text, the message name.
  for (const char* text :
       {"o:Missing()", "o:Missing", "o:Missing := 1", "o:Workbooks:missing(2)"}) {
    auto e = raised(text);
    ASSERT_TRUE(e) << text;
    EXPECT_EQ(e->subsystem, "OLE") << text;
    EXPECT_EQ(e->description, "Nume necunoscut: " + e->operation) << text;
    EXPECT_TRUE(equalsNoCase(e->operation, "Missing")) << text;
  }
  // Quiet: the refused message gives NIL and the text goes on; the layer
  // keeps the failure for the caller.
  {
    QuietSends quiet(rt, true);
    reset();
    auto out = rt.protect([&] { return rt.eval("x := o:Missing(), o:Count"); });
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(show(out.value), "41");
    EXPECT_TRUE(rt.getVar("X").isNil());
    EXPECT_EQ(layer->log, (Log{"xl:Missing()", "xl:Count"}));
    EXPECT_EQ(layer->failureCode(), FakeObjectLayer::kUnknownName);  // kept past a success
    {
      QuietSends loud(rt, false);  // nested: loud again, then quiet
      EXPECT_TRUE(raised("o:Missing()"));
    }
    EXPECT_FALSE(raised("o:Missing()"));
  }
  EXPECT_TRUE(raised("o:Missing()"));
  // No object layer: every message to an object is refused in so many words.
  setObjectSends(rt, nullptr);
  auto e = raised("o:Count");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->description, kNoObjectLayer);
  EXPECT_EQ(e->operation, "Count");
  // Texts without messages are untouched by it all.
  EXPECT_EQ(show(rt.eval("IIF(.T., 1, 2) + LEN({1, 2})")), "3");
}

}  // namespace
}  // namespace qv
