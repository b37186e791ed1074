// The statement reader of scripts: lines, continuation, comments, keywords.
//
// Layer: scripts (pure text, no state beyond the reading position).
//
// Rules:
//  1. Lines end at LF (a CR before it is dropped); tabs expand to 4 columns;
//     a line is read whole, however long (a cut would split its expression).
//  2. Every line is trimmed of leading and trailing blanks.
//  3. A line whose trimmed text ends with ";" continues on the next line:
//     the ";" is dropped and the next trimmed line is appended with no
//     separator. A line beginning "//" is a comment; it also ends a
//     statement being continued. A "//" after code is part of the code.
//  4. Keywords are matched as an upper-case prefix of the statement, in the
//     order of Keyword below; no blank is needed after them. Any other
//     statement is "#EXECUTA" of the whole statement.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::scripts {

enum class Keyword {
  Do,
  SDo,
  Return,
  While,
  Exit,
  Loop,
  EndDo,
  If,
  ElseIf,
  Else,
  EndIf,
  Executa,  // also a plain statement
  Declare,
  EoModel,
  End,  // the end of the text (no statement)
};
std::string_view keywordText(Keyword k);  // "#DO" ... ("" for End)

struct Statement {
  Keyword keyword = Keyword::End;
  std::string text;      // the whole statement, joined and trimmed
  std::string argument;  // after the keyword (the whole text for a plain statement)
  int line = 0;          // 1-based number of its last line
};

// The first ";" at or after `from` that stands outside a quoted text ("..",
// '..') and outside square brackets; npos when none.
std::size_t separatorAt(std::string_view argument, std::size_t from);
// Splits an argument at those ";"; pieces are not trimmed.
std::vector<std::string_view> splitExpressions(std::string_view argument);
// The first ";"-field of an argument, trimmed.
std::string firstField(std::string_view argument);

class StatementReader {
 public:
  explicit StatementReader(std::string_view text);
  // The next statement (keyword End at the end of the text).
  Statement next();
  // Position: the index of the next line to read; seek() goes back to one.
  std::size_t position() const { return next_; }
  void seek(std::size_t pos) { next_ = pos; }
  int lineCount() const { return static_cast<int>(lines_.size()); }
  // Byte offset in the text of the next line to read.
  std::size_t offset() const;

 private:
  struct Line {
    std::string text;  // trimmed
    std::size_t offset;
  };
  std::vector<Line> lines_;
  std::size_t next_ = 0;
  std::size_t textSize_ = 0;
};

Keyword classify(std::string_view statement, std::string* argument);

}  // namespace qv::scripts
