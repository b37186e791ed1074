// Messages to objects in formulas: "o:Name(args)" calls a method,
// "o:Name" reads a property, "o:Name := v" (or "o:Name(args) := v") sets
// one; chains such as "o:Workbooks:Add()" send to what the previous message
// gave back.
//
// Layer: platform/formula. The language only carries the messages; what an
// object does with them is up to the object layer a program installs here
// (the Windows edition installs its automation objects). Without one no
// object answers.
//
// Guarantees:
//   1. A message to a value that is no object raises BASE/1004 "No exported
//      method" (operation: the message name).
//   2. With no object layer installed, a message to an object raises
//      BASE/1004 with the description kNoObjectLayer.
//   3. A message the object refuses raises an error of subsystem "OLE"
//      (kSendFailedSubcode) whose description is the object layer's text;
//      while a QuietSends is alive it yields NIL instead, and the caller
//      reads the layer's failure code afterwards.
//   4. The receiver and the arguments are evaluated once, left to right,
//      before the message is sent; "o:Name += v" reads and then sets, so its
//      receiver is evaluated twice.
//   5. The type test of a text with a message answers "UI" (its value needs
//      a call); it sends nothing.
//
// Contents: SendKind, ObjectSends, setObjectSends, objectSends, QuietSends,
// kNoObjectLayer, kSendFailedSubcode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace qv {

class Runtime;

enum class SendKind : std::uint8_t {
  Call,  // o:Name(args)
  Get,   // o:Name
  Put,   // o:Name := v, o:Name(args) := v
};

// The object layer behind the messages.
class ObjectSends {
 public:
  virtual ~ObjectSends() = default;
  // Sends one message. `assigned` is the value of a Put (null otherwise);
  // *result receives a Call's or Get's answer (NIL when there is none).
  // False when the object refused: *why holds the layer's error text.
  virtual bool send(const Value& object, SendKind kind, const std::string& name,
                    const std::vector<Value>& args, const Value* assigned, Value* result,
                    std::string* why) = 0;
  // The code and text of the first failure the layer recorded since
  // clearFailure() (0 and "" when none; a later success does not hide it),
  // and forgetting it.
  virtual long failureCode() const = 0;
  virtual std::string failureText() const = 0;
  virtual void clearFailure() = 0;
};

// Installs the run's object layer (null removes it).
void setObjectSends(Runtime& rt, std::shared_ptr<ObjectSends> layer);
// The installed layer, or null.
ObjectSends* objectSends(Runtime& rt);

// While alive, a message the object refuses yields NIL instead of raising.
class QuietSends {
 public:
  QuietSends(Runtime& rt, bool quiet);
  ~QuietSends();
  QuietSends(const QuietSends&) = delete;
  QuietSends& operator=(const QuietSends&) = delete;

 private:
  Runtime& rt_;
  bool before_;
};

// The words of the editions that have no automation objects.
inline constexpr const char* kNoObjectLayer =
    "Pentru aceasta operatie utilizati versiunea Windows a programului !";
inline constexpr int kSendFailedSubcode = 1;

}  // namespace qv
