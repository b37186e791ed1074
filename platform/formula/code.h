// The compiled form of a formula: a tree of nodes with bound slots.
//
// Layer: platform/formula (internal). The parser (parser.cpp) builds the
// tree once per text; evaluation (eval_*.cpp) walks it. Bindings made at
// compile time:
//   - memory variables: a Symbol pointer (no name look-up per run);
//   - block parameters: an index into the block's activation;
//   - functions: the registry entry (looked up again by name only when the
//     function was unknown at compile time);
//   - fields: the field position per work area, cached until the area's
//     stamp changes.
// Node kinds (one class each):
//   Const          a literal value
//   Local          a parameter of the innermost block (index)
//   Outer          a parameter of an enclosing block (depth, index)
//   Name           bare NAME: field of the current area, else memory variable
//   MemVar         M->NAME / MEMVAR->NAME
//   Field          FIELD->NAME, alias->NAME, (expr)->NAME
//   AliasExpr      alias->(expr)
//   Call           NAME(args); IIF/IF compile to Iif
//   Iif            IIF(c, a, b): evaluates one branch
//   Unary          - + (numbers), .NOT. !
//   Binary         + - * / % ^
//   Compare        = == != < <= > >= $
//   Logic          .AND. .OR. (short-circuit)
//   Assign         lvalue := e, and += -= *= /= %= ^=
//   IncDec         ++x --x x++ x--
//   Index          a[i]
//   ArrayLit       {a, b}
//   BlockLit       {|x, y| e1, e2}
//   Seq            (e1, e2, e3): the last value
//   Macro          &var, NAME&var.suffix, &(expr)
//   Ref            @var (only as a call argument)
//   Send           obj:NAME, obj:NAME(args); assignable (object_sends.h)
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/formula/error.h"
#include "platform/formula/lexer.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/formula/symbol.h"

namespace qv::formula {

// A heap activation of a block whose parameters are captured by blocks
// created inside it (they may outlive the call).
struct Env {
  std::vector<Value> slots;
  std::shared_ptr<Env> parent;
};

// The state of one evaluation.
struct Exec {
  Runtime& rt;
  const Formula* formula = nullptr;  // the text being run (owner of the nodes)
  Value* locals = nullptr;           // the running block's parameters
  Env* outer = nullptr;              // the enclosing activations (depth 1, 2, ...)
  std::shared_ptr<Env> self;         // this activation when blocks capture it
  bool probe = false;                // type test: no calls, no assignments
  Reach reach = Reach::Formula;
};

// Thrown in a type test to stop with a verdict ("U", "UI", "UE").
struct ProbeStop {
  const char* verdict;
};

class Node {
 public:
  explicit Node(int pos) : pos_(pos) {}
  virtual ~Node() = default;
  virtual Value eval(Exec& x) const = 0;
  // Lvalues: the assignable nodes override these.
  virtual bool assignable() const { return false; }
  virtual void assign(Exec& x, Value v) const;
  // The storage behind the node ("@var"), or null.
  virtual Value* cell(Exec&) const { return nullptr; }
  // The value eval() would return, read in place without a copy when the
  // node is a plain read (a literal, a block parameter, a defined memory
  // variable not hidden by a field); null otherwise. Reading has no side
  // effect, so a caller may peek before or instead of evaluating.
  virtual const Value* peek(Exec&) const { return nullptr; }
  int pos() const { return pos_; }

 private:
  int pos_;
};
using NodePtr = std::unique_ptr<Node>;

// A few Values on the C++ stack, constructed only as far as used: argument
// lists and block activations of up to kInline values allocate nothing.
class ValueBuffer {
 public:
  static constexpr int kInline = 6;
  explicit ValueBuffer(int n) : n_(n) {
    if (n_ <= kInline) {
      data_ = reinterpret_cast<Value*>(inline_);
      for (int i = 0; i < n_; ++i) new (&data_[i]) Value();
    } else {
      heap_.resize(static_cast<std::size_t>(n_));
      data_ = heap_.data();
    }
  }
  ~ValueBuffer() {
    if (n_ <= kInline)
      for (int i = 0; i < n_; ++i) data_[i].~Value();
  }
  ValueBuffer(const ValueBuffer&) = delete;
  ValueBuffer& operator=(const ValueBuffer&) = delete;
  Value* data() { return data_; }
  Value& operator[](int i) { return data_[i]; }

 private:
  int n_;
  Value* data_;
  alignas(Value) unsigned char inline_[kInline * sizeof(Value)];
  std::vector<Value> heap_;
};

// Counts nested block calls and macro runs; past kMaxNesting the
// evaluation raises an error instead of exhausting the C++ stack (a block
// that calls itself without end, a macro that expands to itself).
class NestingGuard {
 public:
  static constexpr int kMaxNesting = 400;
  explicit NestingGuard(Runtime& rt) : n_(rt.nesting()) { ++n_; }
  ~NestingGuard() { --n_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool tooDeep() const { return n_ > kMaxNesting; }

 private:
  int& n_;
};

// Raises an error from inside an evaluation: in a type test it stops the
// test with "UE"; otherwise it goes through the runtime's error route.
Value raiseIn(Exec& x, Error e);
Value raiseIn(Exec& x, ErrorKind kind, int subcode, const char* description, std::string operation,
              std::vector<Value> args);

// ---- Nodes ----------------------------------------------------------------

class Const : public Node {
 public:
  Const(int pos, Value v) : Node(pos), v_(std::move(v)) {}
  Value eval(Exec&) const override { return v_; }
  const Value* peek(Exec&) const override { return &v_; }
  const Value& value() const { return v_; }

 private:
  Value v_;
};

class Local : public Node {
 public:
  Local(int pos, int index) : Node(pos), index_(index) {}
  Value eval(Exec& x) const override { return x.locals[index_]; }
  bool assignable() const override { return true; }
  void assign(Exec& x, Value v) const override;
  Value* cell(Exec& x) const override { return &x.locals[index_]; }
  const Value* peek(Exec& x) const override { return &x.locals[index_]; }

 private:
  int index_;
};

class Outer : public Node {
 public:
  Outer(int pos, int depth, int index) : Node(pos), depth_(depth), index_(index) {}
  Value eval(Exec& x) const override { return *slot(x); }
  bool assignable() const override { return true; }
  void assign(Exec& x, Value v) const override;
  Value* cell(Exec& x) const override { return slot(x); }
  const Value* peek(Exec& x) const override { return slot(x); }

 private:
  Value* slot(Exec& x) const;
  int depth_, index_;
};

// The field-position cache of a node that reads fields.
struct FieldCache {
  int area = -1;
  std::uint64_t stamp = 0;
  int pos = 0;
};

class Name : public Node {
 public:
  Name(int pos, Symbol* sym) : Node(pos), sym_(sym) {}
  Value eval(Exec& x) const override;
  bool assignable() const override { return true; }
  void assign(Exec& x, Value v) const override;
  Value* cell(Exec& x) const override;
  const Value* peek(Exec& x) const override;
  Symbol* symbol() const { return sym_; }

 private:
  int fieldPos(Exec& x, int area) const;
  Symbol* sym_;
  mutable FieldCache cache_;
};

class MemVar : public Node {
 public:
  MemVar(int pos, Symbol* sym) : Node(pos), sym_(sym) {}
  Value eval(Exec& x) const override;
  bool assignable() const override { return true; }
  void assign(Exec& x, Value v) const override;
  Value* cell(Exec& x) const override;
  const Value* peek(Exec&) const override { return sym_->defined() ? &sym_->value : nullptr; }

 private:
  Symbol* sym_;
};

// FIELD->NAME (alias empty, no area expression), ALIAS->NAME, (expr)->NAME.
class Field : public Node {
 public:
  Field(int pos, std::string alias, NodePtr areaExpr, std::string name)
      : Node(pos),
        alias_(std::move(alias)),
        areaExpr_(std::move(areaExpr)),
        name_(std::move(name)) {}
  Value eval(Exec& x) const override;
  bool assignable() const override { return true; }
  void assign(Exec& x, Value v) const override;

 private:
  int area(Exec& x) const;  // 0 after raising when unknown
  int pos(Exec& x, int area) const;
  std::string alias_;
  NodePtr areaExpr_;
  std::string name_;
  mutable FieldCache cache_;
};

class AliasExpr : public Node {
 public:
  AliasExpr(int pos, std::string alias, NodePtr areaExpr, NodePtr body)
      : Node(pos),
        alias_(std::move(alias)),
        areaExpr_(std::move(areaExpr)),
        body_(std::move(body)) {}
  Value eval(Exec& x) const override;

 private:
  std::string alias_;
  NodePtr areaExpr_;
  NodePtr body_;
};

class Call : public Node {
 public:
  Call(int pos, std::string name, const Registry::Entry* entry, std::vector<NodePtr> args,
       bool hasRefs)
      : Node(pos),
        name_(std::move(name)),
        entry_(entry),
        args_(std::move(args)),
        hasRefs_(hasRefs) {}
  Value eval(Exec& x) const override;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  mutable const Registry::Entry* entry_;
  std::vector<NodePtr> args_;
  bool hasRefs_;
};

class Iif : public Node {
 public:
  Iif(int pos, NodePtr c, NodePtr a, NodePtr b)
      : Node(pos), c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {}
  Value eval(Exec& x) const override;

 private:
  NodePtr c_, a_, b_;
};

enum class UnOp : std::uint8_t { Neg, Plus, Not };
class Unary : public Node {
 public:
  Unary(int pos, UnOp op, NodePtr e) : Node(pos), op_(op), e_(std::move(e)) {}
  Value eval(Exec& x) const override;

 private:
  UnOp op_;
  NodePtr e_;
};

enum class BinOp : std::uint8_t { Add, Sub, Mul, Div, Mod, Pow };
const char* binOpText(BinOp op);
// Applies an arithmetic operator with the language's rules (errors raised).
Value arith(Exec& x, BinOp op, const Value& a, const Value& b);

class Binary : public Node {
 public:
  Binary(int pos, BinOp op, NodePtr l, NodePtr r)
      : Node(pos), op_(op), l_(std::move(l)), r_(std::move(r)) {}
  Value eval(Exec& x) const override;

 private:
  BinOp op_;
  NodePtr l_, r_;
};

enum class CmpOp : std::uint8_t { Eq, ExactEq, Ne, Lt, Le, Gt, Ge, In };
class Compare : public Node {
 public:
  Compare(int pos, CmpOp op, NodePtr l, NodePtr r)
      : Node(pos), op_(op), l_(std::move(l)), r_(std::move(r)) {}
  Value eval(Exec& x) const override;

 private:
  CmpOp op_;
  NodePtr l_, r_;
};

class Logic : public Node {
 public:
  Logic(int pos, bool isAnd, NodePtr l, NodePtr r)
      : Node(pos), and_(isAnd), l_(std::move(l)), r_(std::move(r)) {}
  Value eval(Exec& x) const override;

 private:
  bool and_;
  NodePtr l_, r_;
};

class Assign : public Node {
 public:
  // op: the operator of "op=", or no value for ":=".
  Assign(int pos, NodePtr target, NodePtr value, bool compound, BinOp op)
      : Node(pos),
        target_(std::move(target)),
        value_(std::move(value)),
        compound_(compound),
        op_(op) {}
  Value eval(Exec& x) const override;

 private:
  NodePtr target_, value_;
  bool compound_;
  BinOp op_;
};

class IncDec : public Node {
 public:
  IncDec(int pos, NodePtr target, bool inc, bool prefix)
      : Node(pos), target_(std::move(target)), inc_(inc), prefix_(prefix) {}
  Value eval(Exec& x) const override;

 private:
  NodePtr target_;
  bool inc_, prefix_;
};

class Index : public Node {
 public:
  Index(int pos, NodePtr base, NodePtr index)
      : Node(pos), base_(std::move(base)), index_(std::move(index)) {}
  Value eval(Exec& x) const override;
  bool assignable() const override { return true; }
  void assign(Exec& x, Value v) const override;
  Value* cell(Exec& x) const override;

 private:
  NodePtr base_, index_;
};

class ArrayLit : public Node {
 public:
  ArrayLit(int pos, std::vector<NodePtr> items) : Node(pos), items_(std::move(items)) {}
  Value eval(Exec& x) const override;

 private:
  std::vector<NodePtr> items_;
};

class BlockLit : public Node {
 public:
  BlockLit(int pos, std::string text, int params, int slots, bool heap, std::vector<NodePtr> body)
      : Node(pos),
        text_(std::move(text)),
        params_(params),
        slots_(slots),
        heap_(heap),
        body_(std::move(body)) {}
  Value eval(Exec& x) const override;
  // Runs the block body with the given arguments.
  Value invoke(Runtime& rt, const Formula* owner, const std::shared_ptr<Env>& captured,
               std::vector<Value>& args, Reach reach, bool probe) const;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  [[maybe_unused]] int params_;
  int slots_;
  bool heap_;  // blocks created inside capture this activation
  std::vector<NodePtr> body_;
};

class Seq : public Node {
 public:
  Seq(int pos, std::vector<NodePtr> items) : Node(pos), items_(std::move(items)) {}
  Value eval(Exec& x) const override;
  bool assignable() const override { return items_.size() == 1 && items_[0]->assignable(); }
  void assign(Exec& x, Value v) const override { items_.back()->assign(x, std::move(v)); }

 private:
  std::vector<NodePtr> items_;
};

// &var, NAME&var.suffix (parts), &(expr) (expr).
class Macro : public Node {
 public:
  Macro(int pos, std::vector<MacroPart> parts, NodePtr expr)
      : Node(pos), parts_(std::move(parts)), expr_(std::move(expr)) {}
  Value eval(Exec& x) const override;
  bool assignable() const override { return true; }
  void assign(Exec& x, Value v) const override;
  Value* cell(Exec& x) const override;
  // The text the macro stands for (raises when a part is no text).
  bool text(Exec& x, std::string& out) const;

 private:
  // The compiled macro text, or null after raising a syntax error.
  FormulaRef compiled(Exec& x, std::string& text) const;
  std::vector<MacroPart> parts_;
  NodePtr expr_;
};

class Ref : public Node {
 public:
  Ref(int pos, NodePtr target) : Node(pos), target_(std::move(target)) {}
  Value eval(Exec& x) const override { return target_->eval(x); }
  Value* cell(Exec& x) const override { return target_->cell(x); }

 private:
  NodePtr target_;
};

// obj:NAME (Get), obj:NAME(args) (Call); as a target of ":=", a Put.
class Send : public Node {
 public:
  Send(int pos, NodePtr object, std::string name, std::vector<NodePtr> args, bool call)
      : Node(pos),
        object_(std::move(object)),
        name_(std::move(name)),
        args_(std::move(args)),
        call_(call) {}
  Value eval(Exec& x) const override;
  bool assignable() const override { return true; }
  void assign(Exec& x, Value v) const override;

 private:
  Value send(Exec& x, const Value* assigned) const;
  NodePtr object_;
  std::string name_;  // as written
  std::vector<NodePtr> args_;
  bool call_;
};

// ---- Entry points -------------------------------------------------------

// Parses and binds a text (parser.cpp). Null and err filled on a syntax error.
FormulaRef compileText(Runtime& rt, std::string_view text, Reach reach, CompileError& err);
// The type test of a compiled text (eval_probe.cpp).
std::string probeType(Runtime& rt, const Formula& f);
// Runs a formula's root in a fresh evaluation state.
Value runFormula(Runtime& rt, const Formula& f, bool probe);

}  // namespace qv::formula
