// The syntax check of scripts (see script_syntax.h).
#include "scripts/interpreter/script_syntax.h"

#include <cstdio>
#include <vector>

#include "core/interaction.h"
#include "platform/value/text.h"
#include "scripts/interpreter/script_reader.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

namespace {

// Reads a script once from the top and returns its first error, either in the pairing of blocks or
// in an expression that fails to compile. A stack of open #WHILE and #IF carries the pairing from
// one statement to the next. The check itself shows nothing; tdocVfpSintax() turns its result into
// a message and a yes or no.
std::string pad4(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4d", n);
  return buf;
}

SyntaxError expressionError(int line, int number) {
  return {"de sintaxa. Linia:" + pad4(line) + ", expresia:" + pad4(number), line};
}

}  // namespace

std::optional<SyntaxError> checkScriptSyntax(Runtime& rt, std::string_view text) {
  StatementReader reader(text);
  std::vector<Keyword> open;  // While / If, innermost last
  auto compiles = [&](const std::string& e) { return rt.compile(e, Reach::Script) != nullptr; };
  auto closing = [](Keyword k) { return k == Keyword::While ? "#ENDDO" : "#ENDIF"; };
  auto unpaired = [](const Statement& st) {
    return SyntaxError{"model, " + std::string(keywordText(st.keyword)) + " fara pereche, linia " +
                           std::to_string(st.line) + ": " + st.text,
                       st.line};
  };
  for (;;) {
    Statement st = reader.next();
    auto mustClose = [&]() -> SyntaxError {
      return {"model, trebuia sa urmeze " + std::string(closing(open.back())) + " " + st.text,
              st.line};
    };
    switch (st.keyword) {
      case Keyword::End:
      case Keyword::EoModel:
      case Keyword::Return:
        if (!open.empty()) return mustClose();
        return std::nullopt;
      case Keyword::While:
      case Keyword::If:
      case Keyword::ElseIf: {
        if (st.keyword == Keyword::ElseIf) {
          if (open.empty()) return unpaired(st);
          if (open.back() != Keyword::If) return mustClose();
        }
        std::string c = firstField(st.argument);
        if (c.empty() || !compiles(c)) return expressionError(st.line, 1);
        // #ELSEIF continues the #IF already on the stack; pushing it as well would demand a second
        // #ENDIF.
        if (st.keyword != Keyword::ElseIf) open.push_back(st.keyword);
        break;
      }
      case Keyword::Else:
      case Keyword::EndIf:
        if (open.empty()) return unpaired(st);
        if (open.back() != Keyword::If) return mustClose();
        if (st.keyword == Keyword::EndIf) open.pop_back();
        break;
      case Keyword::EndDo:
        if (open.empty()) return unpaired(st);
        if (open.back() != Keyword::While) return mustClose();
        open.pop_back();
        break;
      case Keyword::Exit:
      case Keyword::Loop: {
        bool inLoop = false;
        // The whole stack is searched because the innermost block may be an #IF inside the loop,
        // as in #WHILE, #IF, #EXIT.
        for (Keyword k : open) inLoop = inLoop || k == Keyword::While;
        if (!inLoop)
          return SyntaxError{"model, " + std::string(keywordText(st.keyword)) +
                                 " in afara unui #WHILE, linia " + std::to_string(st.line) + ": " +
                                 st.text,
                             st.line};
        break;
      }
      case Keyword::Executa: {
        int n = 0;
        for (std::string_view piece : splitExpressions(st.argument)) {
          // Empty pieces are counted but not compiled, so "A:=1;;C:=+*3" reports expression 3. A
          // blank line is one empty piece and passes.
          ++n;
          std::string e = trimBlanks(piece, " \t");
          if (!e.empty() && !compiles(e)) return expressionError(st.line, n);
        }
        break;
      }
      case Keyword::Do:
      case Keyword::SDo:
      case Keyword::Declare:
        break;
    }
  }
}

bool tdocVfpSintax(Runtime& rt, std::string_view text) {
  auto err = checkScriptSyntax(rt, text);
  if (!err) return true;
  std::string msg = "EROARE: " + err->message;
  if (auto* tk = ui::uiOf(rt))
    tk->mesErr(msg, 0);
  else
    showCoreMessage(rt, msg);
  return false;
}

}  // namespace qv::scripts
