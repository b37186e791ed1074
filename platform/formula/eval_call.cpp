// Evaluation of calls, code blocks and macros; running a formula; the
// type test (see code.h).
//
// Layer: platform/formula. A call evaluates its arguments into a small
// buffer on the C++ stack (no allocation up to six arguments); arguments
// past those the function takes are evaluated and not passed; "@var"
// arguments also pass the variable's storage so the function can write
// back. A block keeps the formula that holds its nodes alive; its
// parameters live on the C++ stack unless blocks created inside it capture
// them, in which case they live in a shared heap activation (Env); when
// every parameter is passed they are the caller's argument list itself.
#include "platform/formula/code.h"

namespace qv::formula {

// ---- Calls ----------------------------------------------------------------------

Value Call::eval(Exec& x) const {
  if (x.probe) throw ProbeStop{"UI"};
  const Registry::Entry* e = entry_;
  if (!e) e = entry_ = x.rt.registry().find(name_);
  if (!e || (x.reach == Reach::Formula && !e->inFormulas)) {
    Error err;
    err.kind = ErrorKind::NoFunction;
    err.subcode = 1001;
    err.description = e ? "Function not allowed in formulas" : "Undefined function";
    err.operation = name_;
    err.canSubstitute = true;
    return raiseIn(x, std::move(err));
  }
  int n = static_cast<int>(args_.size());
  ValueBuffer vals(n);
  Value* smallRefs[ValueBuffer::kInline] = {};
  std::vector<Value*> bigRefs;
  Value** refs = smallRefs;
  if (hasRefs_ && n > ValueBuffer::kInline) {
    bigRefs.assign(static_cast<std::size_t>(n), nullptr);
    refs = bigRefs.data();
  }
  for (int i = 0; i < n; ++i) {
    const Node* a = args_[static_cast<std::size_t>(i)].get();
    if (hasRefs_ && dynamic_cast<const Ref*>(a)) {
      refs[i] = a->cell(x);
      vals[i] = refs[i] ? *refs[i] : a->eval(x);
    } else {
      vals[i] = a->eval(x);
    }
  }
  // Arguments past those the function takes are evaluated and ignored.
  Args args(vals.data(), hasRefs_ ? refs : nullptr, n > e->maxArgs ? e->maxArgs : n);
  return e->call(x.rt, args);
}

// ---- Code blocks ----------------------------------------------------------------

namespace {

class BlockValue final : public BlockData {
 public:
  BlockValue(FormulaRef owner, const BlockLit* node, std::shared_ptr<Env> captured, Reach reach)
      : owner_(std::move(owner)), node_(node), captured_(std::move(captured)), reach_(reach) {}
  Value call(Runtime& rt, std::vector<Value>& args) override {
    return node_->invoke(rt, owner_.get(), captured_, args, reach_, false);
  }
  std::string_view text() const override { return node_->text(); }

 private:
  FormulaRef owner_;
  const BlockLit* node_;
  std::shared_ptr<Env> captured_;
  Reach reach_;
};

}  // namespace

Value BlockLit::eval(Exec& x) const {
  FormulaRef owner = x.formula->shared_from_this();
  return Value::block(std::make_shared<BlockValue>(std::move(owner), this, x.self, x.reach));
}

Value BlockLit::invoke(Runtime& rt, const Formula* owner, const std::shared_ptr<Env>& captured,
                       std::vector<Value>& args, Reach reach, bool probe) const {
  NestingGuard depth(rt);
  Exec x{rt};
  x.formula = owner;
  x.reach = reach;
  x.probe = probe;
  x.outer = captured.get();
  if (depth.tooDeep())
    return raiseIn(x, ErrorKind::Overflow, 1301, "Stack overflow", "block call", {});
  std::size_t given = args.size();
  auto run = [&]() {
    if (body_.size() == 1) return body_.front()->eval(x);  // the usual {|x| expr}
    Value r;
    for (const auto& n : body_) r = n->eval(x);
    return r;
  };
  if (heap_) {
    auto env = std::make_shared<Env>();
    env->slots.resize(static_cast<std::size_t>(slots_));
    env->parent = captured;
    for (std::size_t i = 0; i < given && i < env->slots.size(); ++i) env->slots[i] = args[i];
    x.locals = env->slots.data();
    x.self = std::move(env);
    return run();
  }
  if (given >= static_cast<std::size_t>(slots_)) {
    // Every parameter is passed: the caller's argument list is the
    // activation (a block that assigns a parameter changes the list, which
    // callers fill anew for each call).
    x.locals = args.data();
    return run();
  }
  ValueBuffer buf(slots_);
  Value* locals = buf.data();
  for (std::size_t i = 0; i < given && i < static_cast<std::size_t>(slots_); ++i)
    locals[i] = args[i];
  x.locals = locals;
  return run();
}

// ---- Macros -------------------------------------------------------------------

bool Macro::text(Exec& x, std::string& out) const {
  out.clear();
  if (expr_) {
    Value v = expr_->eval(x);
    if (!v.isText()) {
      raiseIn(x, ErrorKind::Argument, 1065, "Argument error", "&", {v});
      return false;
    }
    out = v.str();
    return true;
  }
  for (const MacroPart& p : parts_) {
    if (!p.isVar) {
      out += p.text;
      continue;
    }
    formula::Symbol* s = x.rt.findSymbol(p.text);
    if (!s || !s->defined()) {
      raiseIn(x, ErrorKind::NoVariable, 1003, "Variable does not exist", p.text, {});
      return false;
    }
    if (!s->value.isText()) {
      raiseIn(x, ErrorKind::Argument, 1065, "Argument error", "&" + p.text, {s->value});
      return false;
    }
    out += s->value.str();
  }
  return true;
}

FormulaRef Macro::compiled(Exec& x, std::string& t) const {
  if (!text(x, t)) return nullptr;
  CompileError ce;
  FormulaRef f = x.rt.compile(t, x.reach, &ce);
  if (f) return f;
  Error e;
  e.kind = ErrorKind::Syntax;
  e.subcode = 1449;
  e.description = "Syntax error: " + ce.message;
  e.operation = "&";
  e.position = ce.position;
  e.text = t;
  e.canSubstitute = true;
  raiseIn(x, std::move(e));
  return nullptr;
}

Value Macro::eval(Exec& x) const {
  NestingGuard depth(x.rt);
  if (depth.tooDeep()) return raiseIn(x, ErrorKind::Overflow, 1301, "Stack overflow", "&", {});
  std::string t;
  FormulaRef f = compiled(x, t);
  if (!f) return Value();
  return runFormula(x.rt, *f, x.probe);
}

void Macro::assign(Exec& x, Value v) const {
  std::string t;
  FormulaRef f = compiled(x, t);
  if (!f) return;
  if (!f->root()->assignable()) {
    raiseIn(x, ErrorKind::ReadOnly, 1005, "Assignment to a value", "&" + t, {});
    return;
  }
  Exec y{x.rt};
  y.formula = f.get();
  y.reach = f->reach();
  f->root()->assign(y, std::move(v));
}

Value* Macro::cell(Exec& x) const {
  std::string t;
  FormulaRef f = compiled(x, t);
  if (!f) return nullptr;
  Exec y{x.rt};
  y.formula = f.get();
  y.reach = f->reach();
  return f->root()->cell(y);
}

// ---- Running ------------------------------------------------------------------

Value runFormula(Runtime& rt, const Formula& f, bool probe) {
  Exec x{rt};
  x.formula = &f;
  x.reach = f.reach();
  x.probe = probe;
  return f.root()->eval(x);
}

std::string probeType(Runtime& rt, const Formula& f) {
  try {
    Value v = runFormula(rt, f, true);
    if (v.isNil()) return "U";
    return std::string(1, v.typeLetter());
  } catch (const ProbeStop& s) {
    return s.verdict;
  } catch (const FormulaError&) {
    return "UE";
  } catch (const BreakSignal&) {
    return "UE";
  }
}

}  // namespace qv::formula

namespace qv {

Formula::Formula(std::string text, Reach reach, std::unique_ptr<formula::Node> root, int localCount)
    : text_(std::move(text)), reach_(reach), root_(std::move(root)), localCount_(localCount) {}

Formula::~Formula() = default;

Value Formula::run(Runtime& rt) const {
  SettingsInUse use(rt.settings());
  return formula::runFormula(rt, *this, false);
}

}  // namespace qv
