// The lexer of the formula language: text to tokens.
//
// Layer: platform/formula (internal). Tokens carry their 0-based offset in
// the text, for syntax errors. Names are upper-cased. A name may hold macro
// parts ("FIL_&c", "&c.X"); those come as one MacroName token whose parts
// alternate literal text and variable names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::formula {

enum class Tok : std::uint8_t {
  End,
  Number,     // num, decimals
  String,     // text
  Name,       // text (upper case)
  MacroName,  // parts
  MacroOpen,  // "&(" : the parser reads the expression and ")"
  True,
  False,
  Nil,
  // operators and punctuation
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Caret,
  Eq,
  EqEq,
  NotEq,
  Lt,
  Le,
  Gt,
  Ge,
  Dollar,
  And,
  Or,
  Not,
  Assign,
  PlusAssign,
  MinusAssign,
  StarAssign,
  SlashAssign,
  PercentAssign,
  CaretAssign,
  Inc,
  Dec,
  LParen,
  RParen,
  LBracket,
  RBracket,
  LBrace,
  RBrace,
  Pipe,
  Comma,
  Arrow,
  At,
  Colon,
};

struct MacroPart {
  bool isVar;        // true: the value of the variable `text`; false: literal text
  std::string text;  // upper case for variables
};

struct Token {
  Tok kind = Tok::End;
  int pos = 0;
  double num = 0;
  int decimals = 0;
  int width = 0;  // a number's own width (0: the usual one)
  std::string text;
  std::vector<MacroPart> parts;
};

// Splits the whole text; false with *errPos/*errMsg on a bad character or an
// unterminated text.
bool tokenize(std::string_view text, std::vector<Token>& out, int* errPos, std::string* errMsg);

}  // namespace qv::formula
