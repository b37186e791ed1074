// An object layer for the tests of messages to objects: objects that answer
// every message and write each one down.
//
// A Get or Call answers what a Put stored under that object and name (case
// blind), else a new object named "<object>.<Name>"; a message named
// "Missing" (any case) is refused with the code and text of an unknown
// member. Every message is logged as "<object>:<Name>", then "(<args>)" for
// a call or a put with arguments, " := <value>" for a put, values as
// testing::show writes them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/formula/object_sends.h"
#include "platform/formula/test_support.h"
#include "platform/value/text.h"

namespace qv::testing {

class FakeObject final : public ObjectData {
 public:
  explicit FakeObject(std::string name) : name(std::move(name)) {}
  std::string_view className() const override { return "FAKE"; }
  std::string name;
};

class FakeObjectLayer final : public ObjectSends {
 public:
  static constexpr long kUnknownName = static_cast<long>(0x80020006L);

  static Value object(const std::string& name) {
    return Value::object(std::make_shared<FakeObject>(name));
  }
  static std::string nameOf(const Value& v) {
    auto* f = dynamic_cast<FakeObject*>(v.objectRef().get());
    return f ? f->name : "?";
  }

  bool send(const Value& object, SendKind kind, const std::string& name,
            const std::vector<Value>& args, const Value* assigned, Value* result,
            std::string* why) override {
    const std::string who = nameOf(object);
    std::string entry = who + ":" + name;
    if (kind == SendKind::Call || !args.empty()) {
      entry += "(";
      for (std::size_t i = 0; i < args.size(); ++i) entry += (i ? "," : "") + show(args[i]);
      entry += ")";
    }
    if (assigned) entry += " := " + show(*assigned);
    log.push_back(entry);
    if (equalsNoCase(name, "Missing")) {
      *why = "Nume necunoscut: " + name;
      if (code == 0) {
        code = kUnknownName;
        text = *why;
      }
      return false;
    }
    const std::string key = who + "." + upperAscii(name);
    if (kind == SendKind::Put) {
      props[key] = *assigned;
      return true;
    }
    auto it = props.find(key);
    *result = it != props.end() ? it->second : FakeObjectLayer::object(who + "." + name);
    return true;
  }
  long failureCode() const override { return code; }
  std::string failureText() const override { return text; }
  void clearFailure() override {
    code = 0;
    text.clear();
  }

  std::vector<std::string> log;
  std::map<std::string, Value> props;  // "<object>.<NAME>"
  long code = 0;                       // the first failure since clearFailure()
  std::string text;
};

}  // namespace qv::testing
