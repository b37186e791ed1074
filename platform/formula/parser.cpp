// The parser and binder of the formula language: tokens to a node tree.
//
// Layer: platform/formula. Grammar, lowest precedence first:
//
//   formula   := list End
//   list      := assign { "," assign }
//   assign    := or [ (":=" | "+=" | "-=" | "*=" | "/=" | "%=" | "^=") assign ]
//   or        := and { ".OR." and }
//   and       := not { ".AND." not }
//   not       := (".NOT." | "!") not | rel
//   rel       := add { ("=" | "==" | "!=" | "<>" | "#" | "<" | "<=" | ">" | ">=" | "$") add }
//   add       := mul { ("+" | "-") mul }
//   mul       := pow { ("*" | "/" | "%") pow }
//   pow       := unary { ("^" | "**") unary }
//   unary     := ("-" | "+") unary | ("++" | "--") unary | postfix
//   postfix   := primary { "[" assign { "," assign } "]" | ":" NAME [ "(" args ")" ]
//                         | "++" | "--" }
//   primary   := number [ "->" (NAME | "(" list ")") ] | text | ".T." | ".F." | "NIL"
//              | NAME [ "(" args ")" ] [ "->" (NAME | "(" list ")") ]
//              | "(" list ")" [ "->" NAME ]
//              | "{" [ elem { "," elem } ] "}"
//              | "{" "|" [ NAME { "," NAME } ] "|" list "}"
//              | macroname | "&(" list ")"
//   args      := [ arg ] { "," [ arg ] }          (a missing argument is NIL)
//   arg       := "@" NAME | assign
//
// A message "obj:NAME" binds like an index: "o:A:B(1)[2] + 1" sends A to o,
// B(1) to its answer, indexes that and adds 1. Its name keeps the case it is
// written in; its arguments are those of a call without "@".
//
// Names bind while parsing: block parameters to slots, other names to
// symbols, function names to registry entries.
#include <string>
#include <vector>

#include "platform/formula/code.h"
#include "platform/formula/lexer.h"

namespace qv::formula {

namespace {

// Builds the node tree of one text by recursive descent and wraps it in a Formula. compileText()
// fills the token vector, then a Parser walks it: the method for a looser operator calls the one
// for the next tighter operator to get its operands and joins them in a node on the way back. The
// methods share the cursor i_, which only moves forward, and the open block scopes, which must be
// pushed before a block's body is parsed because names bind at once. A syntax error unwinds as a
// ParseError and reaches the caller as a filled CompileError and a null result.
struct ParseError {
  int pos;
  std::string msg;
};

// The parameters of one block being parsed; a name's index in params is its slot. hasNested turns
// true when another block literal opens directly inside, so it is final only after the body has
// been parsed.
struct Scope {
  std::vector<std::string> params;
  bool hasNested = false;
};

// Good for one text: it keeps a view of the text and a reference to the tokens, so both must
// outlive it. The tokens must end with End; no rule consumes that one, which is why cur() needs no
// bounds check.
class Parser {
 public:
  Parser(Runtime& rt, std::string_view text, std::vector<Token>& toks)
      : rt_(rt), text_(text), t_(toks) {}

  NodePtr formula() {
    NodePtr n = list();
    // list() stops at the first token it cannot use, so leftovers show up here: in "o:Add(1))" the
    // second ")" is still unread.
    if (cur().kind != Tok::End) fail("operator sau sfarsit asteptat");
    return n;
  }

 private:
  const Token& cur() const { return t_[i_]; }
  const Token& peek(int k = 1) const {
    std::size_t j = i_ + static_cast<std::size_t>(k);
    return j < t_.size() ? t_[j] : t_.back();
  }
  bool is(Tok k) const { return cur().kind == k; }
  bool accept(Tok k) {
    if (!is(k)) return false;
    ++i_;
    return true;
  }
  // Points at the current token, so a check that should blame an operator has to run before the
  // cursor moves past it.
  [[noreturn]] void fail(const std::string& msg) const { throw ParseError{cur().pos, msg}; }
  void expect(Tok k, const char* what) {
    if (!accept(k)) fail(std::string(what) + " asteptat");
  }

  // list := assign { "," assign }
  NodePtr list() {
    int pos = cur().pos;
    std::vector<NodePtr> items;
    items.push_back(assign());
    while (accept(Tok::Comma)) items.push_back(assign());
    // A single item is returned without a Seq around it, so "(x)" remains as assignable as "x".
    if (items.size() == 1) return std::move(items[0]);
    return std::make_unique<Seq>(pos, std::move(items));
  }

  // assign := or [ op assign ]
  NodePtr assign() {
    NodePtr lhs = orExpr();
    Tok k = cur().kind;
    bool compound = true;
    BinOp op = BinOp::Add;
    switch (k) {
      case Tok::Assign:
        compound = false;
        break;
      case Tok::PlusAssign:
        op = BinOp::Add;
        break;
      case Tok::MinusAssign:
        op = BinOp::Sub;
        break;
      case Tok::StarAssign:
        op = BinOp::Mul;
        break;
      case Tok::SlashAssign:
        op = BinOp::Div;
        break;
      case Tok::PercentAssign:
        op = BinOp::Mod;
        break;
      case Tok::CaretAssign:
        op = BinOp::Pow;
        break;
      default:
        return lhs;
    }
    int pos = cur().pos;
    // Tested while the cursor is still on the operator, so the error position is the operator's.
    if (!lhs->assignable()) fail("atribuire unei valori care nu este variabila");
    ++i_;
    // Recursing instead of looping makes assignment group to the right: "a := b := 1" sets b first
    // and gives its value to a.
    NodePtr rhs = assign();
    return std::make_unique<Assign>(pos, std::move(lhs), std::move(rhs), compound, op);
  }

  NodePtr orExpr() {
    NodePtr l = andExpr();
    while (is(Tok::Or)) {
      int pos = cur().pos;
      ++i_;
      // The move only passes a reference; l is emptied inside make_unique, after andExpr() has
      // returned. The other loops that build left-grouped nodes rely on this too.
      l = std::make_unique<Logic>(pos, false, std::move(l), andExpr());
    }
    return l;
  }

  NodePtr andExpr() {
    NodePtr l = notExpr();
    while (is(Tok::And)) {
      int pos = cur().pos;
      ++i_;
      l = std::make_unique<Logic>(pos, true, std::move(l), notExpr());
    }
    return l;
  }

  // Takes a whole comparison as its operand: ".NOT. a = b" negates the result of "a = b", not a.
  NodePtr notExpr() {
    if (is(Tok::Not)) {
      int pos = cur().pos;
      ++i_;
      return std::make_unique<Unary>(pos, UnOp::Not, notExpr());
    }
    return rel();
  }

  // Comparisons chain to the left: "1 < 2 = .T." compares the result of "1 < 2" with .T.
  NodePtr rel() {
    NodePtr l = add();
    for (;;) {
      CmpOp op;
      switch (cur().kind) {
        case Tok::Eq:
          op = CmpOp::Eq;
          break;
        case Tok::EqEq:
          op = CmpOp::ExactEq;
          break;
        case Tok::NotEq:
          op = CmpOp::Ne;
          break;
        case Tok::Lt:
          op = CmpOp::Lt;
          break;
        case Tok::Le:
          op = CmpOp::Le;
          break;
        case Tok::Gt:
          op = CmpOp::Gt;
          break;
        case Tok::Ge:
          op = CmpOp::Ge;
          break;
        case Tok::Dollar:
          op = CmpOp::In;
          break;
        default:
          return l;
      }
      int pos = cur().pos;
      ++i_;
      l = std::make_unique<Compare>(pos, op, std::move(l), add());
    }
  }

  // Wrapping the tree so far as the left operand keeps the order of subtraction: "10 - 3 - 2" is
  // (10 - 3) - 2 = 5.
  NodePtr add() {
    NodePtr l = mul();
    for (;;) {
      BinOp op;
      if (is(Tok::Plus))
        op = BinOp::Add;
      else if (is(Tok::Minus))
        op = BinOp::Sub;
      else
        return l;
      int pos = cur().pos;
      ++i_;
      l = std::make_unique<Binary>(pos, op, std::move(l), mul());
    }
  }

  NodePtr mul() {
    NodePtr l = pow();
    for (;;) {
      BinOp op;
      if (is(Tok::Star))
        op = BinOp::Mul;
      else if (is(Tok::Slash))
        op = BinOp::Div;
      else if (is(Tok::Percent))
        op = BinOp::Mod;
      else
        return l;
      int pos = cur().pos;
      ++i_;
      l = std::make_unique<Binary>(pos, op, std::move(l), pow());
    }
  }

  // Groups to the left, so "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2 = 64, not 512. The operands come from
  // unary(), so a sign binds tighter than the power: "-2 ^ 2" squares -2.
  NodePtr pow() {
    NodePtr l = unary();
    while (is(Tok::Caret)) {
      int pos = cur().pos;
      ++i_;
      l = std::make_unique<Binary>(pos, BinOp::Pow, std::move(l), unary());
    }
    return l;
  }

  NodePtr unary() {
    int pos = cur().pos;
    // Each nesting level of the text passes here: bound the recursion.
    struct Depth {
      int& d;
      explicit Depth(int& v) : d(v) { ++d; }
      // Runs on every way out of unary(), so operands side by side do not add up; only nesting
      // counts.
      ~Depth() { --d; }
    } depth(depth_);
    // The count includes this call: depth 200 passes and 201 fails. A parenthesis or a sign costs
    // one level each, so "((1))" reaches 3 and "-5" reaches 2.
    if (depth_ > kMaxDepth) fail("expresie prea complexa");
    if (accept(Tok::Minus)) {
      // The operand is itself a unary, so signs fold from the inside out: "- -5" becomes the
      // constant -5, then 5. "-o:Count * 2" negates the answer of the message before multiplying.
      NodePtr e = unary();
      // Fold a negative literal so "-5" keeps its decimals as a constant; as
      // any negated number its width is no longer fixed.
      if (auto* c = dynamic_cast<Const*>(e.get()); c && c->value().isNum()) {
        const Value& v = c->value();
        return std::make_unique<Const>(pos, Value::num(-v.num(), 0, v.decimals()));
      }
      return std::make_unique<Unary>(pos, UnOp::Neg, std::move(e));
    }
    if (accept(Tok::Plus)) return std::make_unique<Unary>(pos, UnOp::Plus, unary());
    if (is(Tok::Inc) || is(Tok::Dec)) {
      bool inc = is(Tok::Inc);
      ++i_;
      // Takes in the whole postfix chain, so "++o:Count" changes the property Count, not o.
      NodePtr target = unary();
      if (!target->assignable()) fail("++/-- cere o variabila");
      return std::make_unique<IncDec>(pos, std::move(target), inc, true);
    }
    return postfix();
  }

  NodePtr postfix() {
    NodePtr e = primary();
    for (;;) {
      // Taken anew for each step, so a node carries the position of its own "[" or ":": the two
      // messages of "o:A:B" have positions 1 and 3.
      int pos = cur().pos;
      if (accept(Tok::LBracket)) {
        // Further subscripts index the result of the one before: "a[1, 2]" builds the same nesting
        // as "a[1][2]".
        e = std::make_unique<Index>(pos, std::move(e), assign());
        while (accept(Tok::Comma)) e = std::make_unique<Index>(pos, std::move(e), assign());
        expect(Tok::RBracket, "]");
      } else if (accept(Tok::Colon)) {
        e = send(pos, std::move(e));
      } else if ((is(Tok::Inc) || is(Tok::Dec)) && e->assignable()) {
        // Reached only for an assignable value. After another value "++" is left unread, and the
        // caller that expects an end or a separator reports it.
        bool inc = is(Tok::Inc);
        ++i_;
        e = std::make_unique<IncDec>(pos, std::move(e), inc, false);
      } else {
        return e;
      }
    }
  }

  // After an opening "(" or "{": items separated by commas up to `close`,
  // a missing one NIL; `item` parses one that is there.
  template <class Item>
  std::vector<NodePtr> listUntil(Tok close, const char* closeText, Item item) {
    std::vector<NodePtr> items;
    // Only an immediate close gives no items. After a comma an item is always counted: "(1,)"
    // yields 1 and NIL, and "(,)" yields two NILs.
    if (accept(close)) return items;
    for (;;) {
      if (is(Tok::Comma) || is(close))
        items.push_back(std::make_unique<Const>(cur().pos, Value()));
      else
        items.push_back(item());
      if (accept(Tok::Comma)) continue;
      expect(close, closeText);
      return items;
    }
  }

  // After "obj:": the message name and its arguments.
  NodePtr send(int pos, NodePtr object) {
    if (!is(Tok::Name)) fail("nume de metoda asteptat dupa :");
    // Cut from the source text instead of the token, so that "o:wOrkBooks" is sent in the case as
    // written. It must happen before the cursor moves on.
    std::string name(text_.substr(static_cast<std::size_t>(cur().pos), cur().text.size()));
    ++i_;
    // Remembered apart from the arguments, because "o:Quit()" and "o:Quit" both have none, yet one
    // is a call and the other a property read.
    const bool call = accept(Tok::LParen);
    std::vector<NodePtr> args;
    // Items are plain assign() expressions, so "@x" is no argument here and fails in primary().
    if (call) args = listUntil(Tok::RParen, ")", [this] { return assign(); });
    return std::make_unique<Send>(pos, std::move(object), std::move(name), std::move(args), call);
  }

  // After "alias ->" or "(expr) ->": a field name, or "(list)" run in that area.
  NodePtr afterArrow(int pos, std::string alias, NodePtr areaExpr) {
    // The cursor is just past "->". The area comes as a name in alias or as an expression in
    // areaExpr; with "" and null, as after "FIELD->", the text names no area.
    if (accept(Tok::LParen)) {
      NodePtr body = list();
      expect(Tok::RParen, ")");
      return std::make_unique<AliasExpr>(pos, std::move(alias), std::move(areaExpr),
                                         std::move(body));
    }
    if (!is(Tok::Name)) fail("nume de camp asteptat dupa ->");
    std::string field = cur().text;
    ++i_;
    return std::make_unique<Field>(pos, std::move(alias), std::move(areaExpr), std::move(field));
  }

  NodePtr primary() {
    const Token& tk = cur();
    int pos = tk.pos;
    switch (tk.kind) {
      case Tok::Number: {
        Value v = Value::num(tk.num, tk.width, tk.decimals);
        ++i_;
        NodePtr e = std::make_unique<Const>(pos, std::move(v));
        if (accept(Tok::Arrow)) return afterArrow(pos, "", std::move(e));  // 200->(...)
        return e;
      }
      case Tok::String: {
        Value v = Value::chr(tk.text);
        ++i_;
        return std::make_unique<Const>(pos, std::move(v));
      }
      case Tok::True:
        ++i_;
        return std::make_unique<Const>(pos, Value::logical(true));
      case Tok::False:
        ++i_;
        return std::make_unique<Const>(pos, Value::logical(false));
      case Tok::Nil:
        ++i_;
        return std::make_unique<Const>(pos, Value());
      case Tok::Name:
        return name();
      case Tok::MacroName: {
        std::vector<MacroPart> parts = tk.parts;
        ++i_;
        // A Macro has either parts and a null expression, as here, or empty parts and the
        // expression inside "&( )".
        return std::make_unique<Macro>(pos, std::move(parts), nullptr);
      }
      case Tok::MacroOpen: {
        ++i_;
        NodePtr e = list();
        expect(Tok::RParen, ")");
        return std::make_unique<Macro>(pos, std::vector<MacroPart>{}, std::move(e));
      }
      case Tok::LParen: {
        ++i_;
        // Parentheses leave no node of their own; the grouping lives in the shape of the tree.
        // "(a, b)" gives a Seq.
        NodePtr e = list();
        expect(Tok::RParen, ")");
        if (is(Tok::Arrow)) {
          ++i_;
          return afterArrow(pos, "", std::move(e));
        }
        // Keep "(x)" distinct from "x" for the arrow test only.
        return e;
      }
      case Tok::LBrace:
        return brace();
      // A text that stops too early, such as "1 +", gets its own message; a token that cannot
      // start a value, as in "1 + )", gets the one below.
      case Tok::End:
        fail("expresie incompleta");
      default:
        fail("expresie asteptata");
    }
  }

  NodePtr name() {
    int pos = cur().pos;
    std::string nm = cur().text;
    ++i_;
    // What follows the name decides before block parameters are looked up: inside "{|x| ...}",
    // "x(1)" still calls a function x and "x->f" still takes x as an alias.
    if (is(Tok::LParen)) return call(pos, nm);
    if (is(Tok::Arrow)) {
      ++i_;
      if (nm == "M" || nm == "MEMVAR") {
        if (!is(Tok::Name)) fail("nume de variabila asteptat dupa M->");
        std::string var = cur().text;
        ++i_;
        // Goes straight to the symbol, so "M->x" reaches the variable even where a block parameter
        // x would hide it.
        return std::make_unique<MemVar>(pos, rt_.symbol(var));
      }
      if (nm == "FIELD" || nm == "_FIELD") return afterArrow(pos, "", nullptr);
      return afterArrow(pos, nm, nullptr);
    }
    // A block parameter, innermost block first.
    for (std::size_t d = scopes_.size(); d-- > 0;) {
      const auto& ps = scopes_[d].params;
      for (std::size_t k = 0; k < ps.size(); ++k) {
        if (ps[k] == nm) {
          // Counts blocks outward from the innermost. In "{|a| {|b| a + b}}" b is Local slot 0,
          // while a is found one block out and becomes Outer with depth 1, slot 0.
          int depth = static_cast<int>(scopes_.size() - 1 - d);
          if (depth == 0) return std::make_unique<Local>(pos, static_cast<int>(k));
          return std::make_unique<Outer>(pos, depth, static_cast<int>(k));
        }
      }
    }
    return std::make_unique<Name>(pos, rt_.symbol(nm));
  }

  NodePtr call(int pos, const std::string& nm) {
    expect(Tok::LParen, "(");
    bool hasRefs = false;
    std::vector<NodePtr> args = listUntil(Tok::RParen, ")", [&]() -> NodePtr {
      if (!is(Tok::At)) return assign();
      int apos = cur().pos;
      ++i_;
      // Parses no binary operator, so "@a[1]" refers to the item, while "@a + 1" fails at the "+".
      NodePtr target = postfix();
      if (!target->assignable()) fail("@ cere o variabila");
      hasRefs = true;
      return std::make_unique<Ref>(apos, std::move(target));
    });
    if (nm == "IIF" || nm == "IF") {
      // Thrown directly because fail() would point past the ")"; this position is that of the
      // function name. Fewer arguments are filled up with NIL, so "IIF(a, 1)" has NIL as its
      // third.
      if (args.size() > 3) throw ParseError{pos, "IIF cere 3 argumente"};
      while (args.size() < 3) args.push_back(std::make_unique<Const>(pos, Value()));
      return std::make_unique<Iif>(pos, std::move(args[0]), std::move(args[1]), std::move(args[2]));
    }
    // An unregistered name does not stop the parse: find() returns null, and the node receives
    // that null together with the name.
    return std::make_unique<Call>(pos, nm, rt_.registry().find(nm), std::move(args), hasRefs);
  }

  // "{" ... "}": an array literal or a code block.
  NodePtr brace() {
    int pos = cur().pos;
    ++i_;
    if (accept(Tok::Pipe)) {
      Scope sc;
      // "{|| 1}" closes the parameter list at once. Otherwise a name must follow each comma, so
      // "{|a,| 1}" is an error.
      if (!accept(Tok::Pipe)) {
        for (;;) {
          if (!is(Tok::Name)) fail("nume de parametru asteptat");
          sc.params.push_back(cur().text);
          ++i_;
          if (accept(Tok::Comma)) continue;
          expect(Tok::Pipe, "|");
          break;
        }
      }
      // Has to come before the push, while back() is still the enclosing block. Blocks further out
      // were marked when that one opened.
      if (!scopes_.empty()) scopes_.back().hasNested = true;
      scopes_.push_back(std::move(sc));
      std::vector<NodePtr> body;
      body.push_back(assign());
      while (accept(Tok::Comma)) body.push_back(assign());
      // Noted before "}" is consumed, so the stored source includes both braces: "{|x| x}" runs
      // from 0 to 6 and gives 7 characters.
      int endPos = cur().pos;
      expect(Tok::RBrace, "}");
      // Taken only now because a block inside the body may have set hasNested meanwhile. The pop
      // makes the parameters invisible to the text after "}".
      Scope done = std::move(scopes_.back());
      scopes_.pop_back();
      std::string text(
          text_.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(endPos - pos + 1)));
      int n = static_cast<int>(done.params.size());
      return std::make_unique<BlockLit>(pos, std::move(text), n, n, done.hasNested,
                                        std::move(body));
    }
    return std::make_unique<ArrayLit>(pos,
                                      listUntil(Tok::RBrace, "}", [this] { return assign(); }));
  }

  Runtime& rt_;
  std::string_view text_;
  std::vector<Token>& t_;
  std::size_t i_ = 0;
  // The blocks open at the cursor, outermost first; empty outside block literals.
  std::vector<Scope> scopes_;
  static constexpr int kMaxDepth = 200;
  int depth_ = 0;
};

}  // namespace

// Writes err only on failure, so a caller has to judge by the null result, not by what err holds.
FormulaRef compileText(Runtime& rt, std::string_view text, Reach reach, CompileError& err) {
  std::vector<Token> toks;
  int epos = 0;
  std::string emsg;
  if (!tokenize(text, toks, &epos, &emsg)) {
    err.position = epos;
    err.message = emsg;
    return nullptr;
  }
  // The only token is then the End marker: there is nothing to parse.
  if (toks.size() == 1) {
    err.position = 0;
    err.message = "expresie vida";
    return nullptr;
  }
  try {
    Parser p(rt, text, toks);
    NodePtr root = p.formula();
    // The formula gets its own copy of the text, since the view may not outlive this call.
    return std::make_shared<Formula>(std::string(text), reach, std::move(root), 0);
  } catch (const ParseError& e) {
    // Only syntax errors are turned into a result; other exceptions pass through. Nodes built so
    // far are freed as their owners unwind.
    err.position = e.pos;
    err.message = e.msg;
    return nullptr;
  }
}

}  // namespace qv::formula
