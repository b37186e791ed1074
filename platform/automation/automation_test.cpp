// Automation objects: on Windows (under wine in the cross-build) through the
// system's dictionary object; elsewhere every call refuses.
#include "platform/automation/automation.h"

#include <gtest/gtest.h>

namespace qv::automation {
namespace {

// Checks automation both ways: where it exists, a dictionary object is created, filled and read
// back by name; where it does not, creation must refuse. Each test asks available() and returns
// early without it, so the rest runs only against a real object. Numbers, dates and texts are sent
// across and compared on return.
TEST(Automation, ADictionaryObjectIsCreatedCalledAndReadByName) {
  Value dict;
  if (!available()) {
    // A refused creation must also leave the value NIL.
    EXPECT_FALSE(create("Scripting.Dictionary", &dict).ok());
    EXPECT_TRUE(dict.isNil());
    return;
  }
  ASSERT_TRUE(create("Scripting.Dictionary", &dict).ok()) << lastError().text;
  EXPECT_TRUE(isAutomationObject(dict));
  ASSERT_TRUE(call(dict, "Add", {Value::chr("lei"), Value::num(4.97)}).ok()) << lastError().text;
  ASSERT_TRUE(
      call(dict, "Add", {Value::chr("data"), Value::date(Date::fromYmd(2026, 12, 16))}).ok());
  Value v;
  ASSERT_TRUE(get(dict, "Count", {}, &v).ok());
  EXPECT_EQ(v.num(), 2);
  ASSERT_TRUE(get(dict, "Item", {Value::chr("lei")}, &v).ok());
  EXPECT_DOUBLE_EQ(v.num(), 4.97);
  ASSERT_TRUE(get(dict, "Item", {Value::chr("data")}, &v).ok());
  EXPECT_EQ(v.date(), Date::fromYmd(2026, 12, 16));
  ASSERT_TRUE(put(dict, "Item", {Value::chr("lei")},
                  Value::chr("\xA0"
                             "ntreg"))
                  .ok());
  ASSERT_TRUE(get(dict, "Item", {Value::chr("lei")}, &v).ok());
  EXPECT_EQ(v.str(),
            "\xA0"
            "ntreg");  // a code-page-852 letter there and back
  // The successful calls above leave no error behind.
  EXPECT_EQ(lastError().code, 0);
}

TEST(Automation, FailuresKeepTheErrorCodeAndText) {
  Value none;
  EXPECT_FALSE(create("Qvelto.No.Such.Object", &none).ok());
  EXPECT_TRUE(none.isNil());
  // A text is no automation object, so this fails on every system.
  EXPECT_FALSE(call(Value::chr("x"), "Add", {}).ok());
  // Without automation lastError() stays at 0, so the checks on its code cannot apply.
  if (!available()) return;
  EXPECT_NE(lastError().code, 0);
  Value dict;
  ASSERT_TRUE(create("Scripting.Dictionary", &dict).ok());
  Status st = call(dict, "NoSuchMethod", {});
  EXPECT_FALSE(st.ok());
  EXPECT_NE(lastError().code, 0);
  EXPECT_FALSE(lastError().text.empty());
}

}  // namespace
}  // namespace qv::automation
