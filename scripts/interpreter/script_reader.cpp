// The statement reader of scripts (see script_reader.h for the rules).
#include "scripts/interpreter/script_reader.h"

#include <array>
#include <utility>

#include "platform/value/text.h"

namespace qv::scripts {

namespace {

// The constructor cuts the text into trimmed lines, each with its byte offset, and next() joins
// continued lines into one statement, which classify() splits into keyword and argument. After
// that only the reading index changes, so a caller can return to an earlier statement by its line
// index. The splitting functions work on an argument alone and keep nothing between calls.
constexpr int kTabSize = 4;

// "#ELSEIF" must stay before "#ELSE": the first prefix that fits wins, so the other order would
// read "#ELSEIF X" as Else with the argument "IF X".
constexpr std::array<std::pair<std::string_view, Keyword>, 14> kKeywords{{
    {"#DO", Keyword::Do},
    {"#SDO", Keyword::SDo},
    {"#RETURN", Keyword::Return},
    {"#WHILE", Keyword::While},
    {"#EXIT", Keyword::Exit},
    {"#LOOP", Keyword::Loop},
    {"#ENDDO", Keyword::EndDo},
    {"#IF", Keyword::If},
    {"#ELSEIF", Keyword::ElseIf},
    {"#ELSE", Keyword::Else},
    {"#ENDIF", Keyword::EndIf},
    {"#EXECUTA", Keyword::Executa},
    {"#DECLARE", Keyword::Declare},
    {"#EOMODEL", Keyword::EoModel},
}};

}  // namespace

std::string_view keywordText(Keyword k) {
  for (const auto& [text, kw] : kKeywords)
    if (kw == k) return text;
  return "";
}

// The argument keeps its leading blank: "#IF A" gives If and " A". Lower-case "#if A" fits no
// entry and comes back whole as Executa.
Keyword classify(std::string_view statement, std::string* argument) {
  if (!statement.empty() && statement[0] == '#') {
    for (const auto& [text, kw] : kKeywords) {
      if (statement.substr(0, text.size()) == text) {
        if (argument) *argument = std::string(statement.substr(text.size()));
        return kw;
      }
    }
  }
  if (argument) *argument = std::string(statement);
  return Keyword::Executa;
}

// Quote and bracket state starts fresh at `from`, which must therefore lie outside both.
// Parentheses are not tracked, so "B:=(; C" has a separator after "(".
std::size_t separatorAt(std::string_view argument, std::size_t from) {
  char quote = 0;
  int brackets = 0;
  for (std::size_t i = from; i < argument.size(); ++i) {
    char c = argument[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']' && brackets > 0) {
      --brackets;
    } else if (c == ';' && brackets == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

// "A;;C" gives "A", "" and "C", and an empty argument gives one empty piece, so a piece's place
// can serve as its number. The pieces are views into the argument's text.
std::vector<std::string_view> splitExpressions(std::string_view argument) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (;;) {
    std::size_t p = separatorAt(argument, from);
    if (p == std::string_view::npos) {
      out.push_back(argument.substr(from));
      return out;
    }
    out.push_back(argument.substr(from, p - from));
    from = p + 1;
  }
}

std::string firstField(std::string_view argument) {
  return std::string(trimView(argument.substr(0, separatorAt(argument, 0)), " \t"));
}

StatementReader::StatementReader(std::string_view text) : textSize_(text.size()) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    std::size_t next = eol == std::string_view::npos ? text.size() : eol + 1;
    std::string_view raw =
        text.substr(pos, (eol == std::string_view::npos ? text.size() : eol) - pos);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string expanded;
    expanded.reserve(raw.size());
    for (char c : raw) {
      if (c == '\t') {
        // Fills up to the next multiple of 4: after "ab" a tab adds 2 blanks. This runs before
        // trimming, so columns count from the start of the raw line.
        expanded.append(kTabSize - expanded.size() % kTabSize, ' ');
      } else {
        expanded.push_back(c);
      }
    }
    lines_.push_back({std::string(trimView(expanded, " \t")), pos});
    pos = next;
  }
}

std::size_t StatementReader::offset() const {
  return next_ < lines_.size() ? lines_[next_].offset : textSize_;
}

Statement StatementReader::next() {
  Statement st;
  bool continuing = false;
  while (next_ < lines_.size()) {
    const std::string& line = lines_[next_].text;
    if (line.size() >= 2 && line[0] == '/' && line[1] == '/') {
      ++next_;
      if (continuing) break;  // a comment ends a continued statement
      continue;
    }
    st.line = static_cast<int>(++next_);
    if (!line.empty() && line.back() == ';') {
      st.text.append(line, 0, line.size() - 1);
      continuing = true;
      continue;
    }
    st.text += line;
    continuing = false;
    break;
  }
  // A blank line does not end up here: it has a line number and becomes an Executa statement with
  // empty text.
  if (st.line == 0) return st;  // the end of the text
  st.keyword = classify(st.text, &st.argument);
  return st;
}

}  // namespace qv::scripts
