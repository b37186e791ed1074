// Messages to objects (see object_sends.h): the object layer of the run and
// the evaluation of a message node.
#include "platform/formula/object_sends.h"

#include "platform/formula/code.h"

namespace qv {
namespace {

// The run's object layer (an extension of its runtime).
struct SendsSlot {
  std::shared_ptr<ObjectSends> layer;
  bool quiet = false;
};

}  // namespace

void setObjectSends(Runtime& rt, std::shared_ptr<ObjectSends> layer) {
  rt.ext<SendsSlot>().layer = std::move(layer);
}

ObjectSends* objectSends(Runtime& rt) {
  const SendsSlot* s = rt.findExt<SendsSlot>();
  return s ? s->layer.get() : nullptr;
}

QuietSends::QuietSends(Runtime& rt, bool quiet) : rt_(rt), before_(rt.ext<SendsSlot>().quiet) {
  rt.ext<SendsSlot>().quiet = quiet;
}

QuietSends::~QuietSends() {
  rt_.ext<SendsSlot>().quiet = before_;
}

namespace formula {

Value Send::eval(Exec& x) const {
  if (x.probe) throw ProbeStop{"UI"};
  return send(x, nullptr);
}

void Send::assign(Exec& x, Value v) const {
  send(x, &v);
}

Value Send::send(Exec& x, const Value* assigned) const {
  Value object = object_->eval(x);
  std::vector<Value> args;
  args.reserve(args_.size());
  for (const NodePtr& a : args_) args.push_back(a->eval(x));
  if (!object.isObject())
    return raiseIn(x, ErrorKind::NoFunction, 1004, "No exported method", name_, {object});
  SendsSlot* slot = x.rt.findExt<SendsSlot>();
  if (!slot || !slot->layer)
    return raiseIn(x, ErrorKind::NoFunction, 1004, kNoObjectLayer, name_, {object});
  const SendKind kind = assigned ? SendKind::Put : call_ ? SendKind::Call : SendKind::Get;
  Value result;
  std::string why;
  // The layer may run formulas that replace it: hold it for the call.
  std::shared_ptr<ObjectSends> layer = slot->layer;
  if (layer->send(object, kind, name_, args, assigned, &result, &why)) return result;
  if (x.rt.ext<SendsSlot>().quiet) return Value();
  Error e;
  e.subsystem = "OLE";
  e.subcode = kSendFailedSubcode;
  e.description = why;
  e.operation = name_;
  e.args = std::move(args);
  e.canSubstitute = true;
  return raiseIn(x, std::move(e));
}

}  // namespace formula
}  // namespace qv
