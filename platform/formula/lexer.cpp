// The lexer of the formula language (see lexer.h).
//
//   number   := digits [ "." digits ] | "." digits        (no "." before a letter: 1.AND.)
//   text     := '"' any* '"' | "'" any* "'"
//   name     := (letter | "_") (letter | digit | "_")*  with "&var[.]" parts anywhere
//   dotword  := ".T." ".F." ".Y." ".N." ".AND." ".OR." ".NOT."  (any case)
#include "platform/formula/lexer.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace qv::formula {

namespace {

// The cast matters because isalpha() is undefined for a negative char, which a byte above 127 can
// be.
bool isNameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Changes only a to z, whatever the locale, so other bytes in a name stay as written.
char up(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A cursor i moves over s. Each reader starts at i, appends its token to out and leaves i just
// past the text it took. Since out also serves as the look-back for "[", tokens must be pushed in
// text order.
struct Lexer {
  std::string_view s;
  std::size_t i = 0;
  std::vector<Token>& out;
  int errPos = -1;
  std::string errMsg;

  // The constant false lets a caller record the error and stop in one return statement.
  bool fail(std::size_t at, std::string msg) {
    errPos = static_cast<int>(at);
    errMsg = std::move(msg);
    return false;
  }
  bool more(std::size_t k = 0) const { return i + k < s.size(); }
  // Past the end this gives '\0', which is no digit, name character or operator, so lookahead and
  // scanning loops stop there without their own bounds checks.
  char at(std::size_t k = 0) const { return i + k < s.size() ? s[i + k] : '\0'; }

  // Also moves i, by len, so a caller must not advance it again. Only kind and pos are set; tokens
  // with a value are built by hand elsewhere.
  void push(Tok k, std::size_t pos, std::size_t len) {
    Token t;
    t.kind = k;
    t.pos = static_cast<int>(pos);
    out.push_back(std::move(t));
    i += len;
  }

  // ".WORD." at i; true when one was read.
  bool dotWord() {
    static const struct {
      const char* w;
      Tok t;
    } kWords[] = {{"T", Tok::True},  {"F", Tok::False}, {"Y", Tok::True}, {"N", Tok::False},
                  {"AND", Tok::And}, {"OR", Tok::Or},   {"NOT", Tok::Not}};
    for (const auto& w : kWords) {
      std::size_t n = std::char_traits<char>::length(w.w);
      // The 2 counts both dots: ".AND." needs 5 characters from i. This check keeps the direct
      // s[...] reads below inside the text.
      if (i + n + 2 > s.size()) continue;
      bool ok = s[i + n + 1] == '.';
      for (std::size_t k = 0; ok && k < n; ++k) ok = up(s[i + 1 + k]) == w.w[k];
      if (ok) {
        push(w.t, i, n + 2);
        return true;
      }
    }
    return false;
  }

  // Takes no sign and no exponent: "-5" is Minus then a number, and "1E5" is the number 1 followed
  // by the name E5.
  void number() {
    std::size_t start = i;
    while (std::isdigit(static_cast<unsigned char>(at()))) ++i;
    int dec = 0;
    // A dot joins the number when a digit follows, so "12.50" has 2 decimals. In "1.AND." the
    // letter after the dot leaves it unread, for dotWord() to start on.
    if (at() == '.' && std::isdigit(static_cast<unsigned char>(at(1)))) {
      ++i;
      while (std::isdigit(static_cast<unsigned char>(at()))) ++i, ++dec;
    } else if (at() == '.' && !isNameStart(at(1)) && i > start) {
      ++i;  // "1." : a number with no decimals written
    }
    Token t;
    t.kind = Tok::Number;
    t.pos = static_cast<int>(start);
    // strtod() needs a terminated string, which a slice of a string_view is not.
    std::string digits(s.substr(start, i - start));
    t.num = std::strtod(digits.c_str(), nullptr);
    t.decimals = dec;
    // A literal of 10 or more integer digits keeps the width it is written
    // with: one position more than its text when whole, its text's length
    // when it has decimals; smaller ones take the usual 10 positions.
    if (t.num >= 999999999.5) {
      // "1234567890" gets width 11, and so does "1234567890." because its bare dot is not counted.
      // "1234567890.25" gets 13, its full length.
      std::size_t len = digits.size() - (digits.back() == '.' ? 1 : 0);
      t.width = static_cast<int>(dec > 0 ? len : len + 1);
    }
    out.push_back(std::move(t));
  }

  // A name, possibly with macro parts; i at its first character ('&' or a letter).
  bool name() {
    std::size_t start = i;
    std::vector<MacroPart> parts;
    std::string lit;
    bool macro = false;
    // "fil_&c.x" gives the literal "FIL_", the variable "C" and the literal "X". Two macros side
    // by side, as in "&a&b", give two variable parts with no literal between them.
    while (more()) {
      char c = at();
      if (c == '&' && isNameStart(at(1))) {
        macro = true;
        // The clear() is needed because a moved-from string has unspecified content, and lit goes
        // on to collect the text after the macro.
        if (!lit.empty()) parts.push_back({false, std::move(lit)}), lit.clear();
        ++i;
        std::string var;
        while (isNameChar(at())) var.push_back(up(at())), ++i;
        parts.push_back({true, std::move(var)});
        if (at() == '.') ++i;  // "&var." ends the macro name
        continue;
      }
      if (isNameChar(c)) {
        lit.push_back(up(c));
        ++i;
        continue;
      }
      break;
    }
    Token t;
    t.pos = static_cast<int>(start);
    if (macro) {
      if (!lit.empty()) parts.push_back({false, std::move(lit)});
      t.kind = Tok::MacroName;
      t.parts = std::move(parts);
    } else {
      // The text is already upper-cased, so nil is recognised in any case. A name with macro parts
      // never becomes Nil here.
      t.kind = lit == "NIL" ? Tok::Nil : Tok::Name;
      t.text = std::move(lit);
    }
    out.push_back(std::move(t));
    return true;
  }

  // Looks at the last token, not the last character, so blanks before "[" make no difference: "a
  // [1]" still indexes. At the start of the text there is no token, and "[" opens a text.
  bool indexes() const {
    if (out.empty()) return false;
    switch (out.back().kind) {
      case Tok::Name:
      case Tok::MacroName:
      case Tok::RParen:
      case Tok::RBracket:
      case Tok::RBrace:
        return true;
      default:
        return false;
    }
  }

  // Each pass either consumes something and continues the while loop, from inside the switch too,
  // or returns. A new case must do the same, or the loop would never end.
  bool run() {
    while (i < s.size()) {
      char c = s[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++i;
        continue;
      }
      // Tested before the lone dot below, so ".5" is read as a number and not tried as a dotted
      // word.
      if (std::isdigit(static_cast<unsigned char>(c)) ||
          (c == '.' && std::isdigit(static_cast<unsigned char>(at(1))))) {
        number();
        continue;
      }
      if (c == '.') {
        if (dotWord()) continue;
        return fail(i, "caracter neasteptat '.'");
      }
      // An "&" with no name after it is left to the switch, which accepts only "&(".
      if (isNameStart(c) || (c == '&' && isNameStart(at(1)))) {
        name();
        continue;
      }
      // A "[" where an operand is expected opens a text that ends at "]"; after
      // a name, ")", "]" or "}" it indexes.
      bool bracketText = c == '[' && !indexes();
      if (c == '"' || c == '\'' || bracketText) {
        // The first closing character ends the text, as there is no escape: "it's" may hold the
        // other quote, but a doubled quote gives two texts. An unterminated one is reported at its
        // opening character.
        std::size_t end = s.find(bracketText ? ']' : c, i + 1);
        if (end == std::string_view::npos) return fail(i, "text neterminat");
        Token t;
        t.kind = Tok::String;
        t.pos = static_cast<int>(i);
        t.text.assign(s.substr(i + 1, end - i - 1));
        out.push_back(std::move(t));
        i = end + 1;
        continue;
      }
      std::size_t p = i;
      char n = at(1);
      // Longer operators are tried first, so "5--3" yields Dec between the numbers, while "5- -3"
      // yields two Minus tokens.
      switch (c) {
        case '&':
          if (n == '(') {
            push(Tok::MacroOpen, p, 2);
            continue;
          }
          return fail(p, "macro incorect");
        case '+':
          if (n == '+')
            push(Tok::Inc, p, 2);
          else if (n == '=')
            push(Tok::PlusAssign, p, 2);
          else
            push(Tok::Plus, p, 1);
          continue;
        case '-':
          if (n == '-')
            push(Tok::Dec, p, 2);
          else if (n == '=')
            push(Tok::MinusAssign, p, 2);
          else if (n == '>')
            push(Tok::Arrow, p, 2);
          else
            push(Tok::Minus, p, 1);
          continue;
        // "**" and "^" share a token, as do "**=" and "^=", so only this case needs a third
        // character.
        case '*':
          if (n == '*') {
            if (at(2) == '=')
              push(Tok::CaretAssign, p, 3);
            else
              push(Tok::Caret, p, 2);
          } else if (n == '=')
            push(Tok::StarAssign, p, 2);
          else
            push(Tok::Star, p, 1);
          continue;
        case '/':
          if (n == '=')
            push(Tok::SlashAssign, p, 2);
          else
            push(Tok::Slash, p, 1);
          continue;
        case '%':
          if (n == '=')
            push(Tok::PercentAssign, p, 2);
          else
            push(Tok::Percent, p, 1);
          continue;
        case '^':
          if (n == '=')
            push(Tok::CaretAssign, p, 2);
          else
            push(Tok::Caret, p, 1);
          continue;
        case '=':
          if (n == '=')
            push(Tok::EqEq, p, 2);
          else
            push(Tok::Eq, p, 1);
          continue;
        case '!':
          if (n == '=')
            push(Tok::NotEq, p, 2);
          else
            push(Tok::Not, p, 1);
          continue;
        case '#':
          push(Tok::NotEq, p, 1);
          continue;
        case '<':
          if (n == '=')
            push(Tok::Le, p, 2);
          else if (n == '>')
            push(Tok::NotEq, p, 2);
          else
            push(Tok::Lt, p, 1);
          continue;
        case '>':
          if (n == '=')
            push(Tok::Ge, p, 2);
          else
            push(Tok::Gt, p, 1);
          continue;
        case ':':
          if (n == '=')
            push(Tok::Assign, p, 2);
          else
            push(Tok::Colon, p, 1);
          continue;
        case '$':
          push(Tok::Dollar, p, 1);
          continue;
        case '(':
          push(Tok::LParen, p, 1);
          continue;
        case ')':
          push(Tok::RParen, p, 1);
          continue;
        // Reached only when indexes() is true; any other "[" was taken as a text above.
        case '[':
          push(Tok::LBracket, p, 1);
          continue;
        case ']':
          push(Tok::RBracket, p, 1);
          continue;
        case '{':
          push(Tok::LBrace, p, 1);
          continue;
        case '}':
          push(Tok::RBrace, p, 1);
          continue;
        // Pipes are never paired: "{||" gives LBrace, Pipe, Pipe.
        case '|':
          push(Tok::Pipe, p, 1);
          continue;
        case ',':
          push(Tok::Comma, p, 1);
          continue;
        case '@':
          push(Tok::At, p, 1);
          continue;
        default:
          return fail(p, std::string("caracter neasteptat '") + c + "'");
      }
    }
    // The closing End token means a successful run never leaves out empty, and gives errors at the
    // end of the text an offset.
    Token end;
    end.kind = Tok::End;
    end.pos = static_cast<int>(s.size());
    out.push_back(std::move(end));
    return true;
  }
};

}  // namespace

// Whatever out held is dropped. On failure it keeps the tokens read before the error, without an
// End token, so the result must be checked first. Either error pointer may be null.
bool tokenize(std::string_view text, std::vector<Token>& out, int* errPos, std::string* errMsg) {
  out.clear();
  Lexer lx{text, 0, out};
  if (lx.run()) return true;
  if (errPos) *errPos = lx.errPos;
  if (errMsg) *errMsg = lx.errMsg;
  return false;
}

}  // namespace qv::formula
