// The formula sections: reader, compiler and check.
//
// Layer: scripts/doctypes. See formula_section.h.
#include "scripts/doctypes/formula_section.h"

#include <cstdio>

#include "core/textutil.h"
#include "scripts/doctypes/sections.h"
#include "scripts/doctypes/texts.h"

namespace qv::doctypes {
namespace {

constexpr std::size_t kLineWidth = 254;
// The trailing blank is part of the match, and the test runs on text trimmed only at the left, so
// a keyword followed by nothing but a blank is still recognised, with an empty parameter.
constexpr const char* kOneLineKeywords[] = {"#DACA ", "#EXECUTA ", "# ", "#ABANDON"};
constexpr const char* kHeaders[] = {"#INCEPUT", "#RIND", "#SFIRSIT"};

// The text in physical lines of at most 254 characters.
std::vector<std::string> physicalLines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The body runs at least once, so an empty line keeps its place in the numbering. A line of
    // 300 characters becomes two entries, of 254 and 46, and error positions count both.
    do {
      out.push_back(line.substr(0, kLineWidth));
      line = line.size() > kLineWidth ? line.substr(kLineWidth) : std::string();
    } while (!line.empty());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

bool isComment(const std::string& trimmed) {
  return trimmed.empty() || trimmed.starts_with("//");
}

// ---- the reader -------------------------------------------------------------------
enum class Token { Plain, Keyword, Header, EndBlock, EndForm };

struct Logical {
  Token token = Token::EndForm;
  std::string keyword;  // "#DACA " ... for Keyword; the header's name
  std::string text;     // the parameter, or the plain line
  int line = 0;
};

// Hands out logical lines on demand; the caller names the column it expects. A line that ends a
// block or a continuation is left unread at pos_, so the next read, at whichever level, meets it
// again.
class Reader {
 public:
  explicit Reader(const std::string& text) : lines_(physicalLines(text)) {}

  // One logical line at indentation column `col`; throws SectionError.
  Logical read(int col) {
    Logical out;
    bool building = false;
    while (pos_ < lines_.size()) {
      std::string line = lines_[pos_];
      const std::string trimmed = trimBlanks(line);
      // While a line is being built, a comment or empty line closes it and is consumed; between
      // logical lines it is just passed over.
      if (isComment(trimmed)) {
        ++pos_;
        if (building) return out;
        continue;
      }
      if (std::size_t cut = line.find("//"); cut != std::string::npos) line.erase(cut);
      const int indent = static_cast<int>(line.find_first_not_of(' ')) + 1;
      const std::string lead = ltrimBlanks(line), body = trimBlanks(line);
      // The shallower line is not consumed, so each enclosing level sees it in turn. After rows in
      // column 9, a line in column 1 ends the reads at 9 and at 5, and read(1) then takes it.
      if (indent < col) {
        if (!building) out.token = Token::EndBlock;
        return out;
      }
      if (building) {
        // The same column starts a new logical line; only deeper lines continue this one. They are
        // joined trimmed and with no separator, so "a;b" followed by a deeper ";c" gives "a;b;c".
        if (indent == col) return out;
        if (body.starts_with("#")) fail(text::kStructure);
        out.text += body;
        ++pos_;
        continue;
      }
      out.line = static_cast<int>(pos_) + 1;
      // The first line must stand exactly in the expected column, since shallower ones have
      // already returned above.
      if (indent != col) fail(text::kStructure);
      for (const char* k : kOneLineKeywords)
        if (lead.starts_with(k)) {
          ++pos_;
          out.token = Token::Keyword;
          out.keyword = k;
          out.text = trimBlanks(lead.substr(std::string(k).size()));
          return out;
        }
      for (const char* h : kHeaders)
        if (body.starts_with(h)) {
          // A header in column 1 never gets this far while a body is read in column 5: it returns
          // as EndBlock first. One met here at a deeper column is therefore misplaced.
          if (col != 1) fail(text::kStructure);
          ++pos_;
          out.token = Token::Header;
          out.keyword = h;
          return out;
        }
      out.token = Token::Plain;
      out.text = body;
      building = true;
      ++pos_;
    }
    // At the end of the text the deeper levels get EndBlock and unwind one by one, until the top
    // level reads once more and gets EndForm.
    if (!building) out.token = col == 1 ? Token::EndForm : Token::EndBlock;
    return out;
  }

  // The position comes from pos_, so this must be called before the offending line is consumed.
  [[noreturn]] void fail(const std::string& reason, int expr = 0) const {
    throw SectionError{reason, static_cast<int>(pos_) + 1, expr};
  }

 private:
  std::vector<std::string> lines_;
  std::size_t pos_ = 0;
};

// ---- the compiler -----------------------------------------------------------------
class Compiler {
 public:
  Compiler(Runtime* rt, const std::string& text, SectionKind kind, bool check)
      : rt_(rt), reader_(text), kind_(kind), check_(check) {}

  CompiledSection run() {
    CompiledSection out;
    out.kind = kind_;
    // Rows outside a header collect here and are used only when no header follows. They are
    // compiled all the same, so an error in them still fails the section.
    std::vector<Row> anonymous;
    for (;;) {
      Logical l = reader_.read(1);
      if (l.token == Token::EndForm) break;
      if (l.token == Token::Header) {
        Block b{l.keyword, {}};
        level(5, b.rows);
        out.blocks.push_back(std::move(b));
        continue;
      }
      // Once a header has been seen, top-level text may only be another header.
      if (!out.blocks.empty()) throw SectionError{text::kBlockStructure, l.line, 0};
      add(l, 1, anonymous);
    }
    if (out.blocks.empty() && !anonymous.empty())
      out.blocks.push_back({"#RIND", std::move(anonymous)});
    return out;
  }

 private:
  void level(int col, std::vector<Row>& rows) {
    for (;;) {
      Logical l = reader_.read(col);
      if (l.token == Token::EndBlock || l.token == Token::EndForm) return;
      add(l, col, rows);
    }
  }

  void add(const Logical& l, int col, std::vector<Row>& rows) {
    Row r;
    r.line = l.line;
    if (l.token == Token::Plain) {
      if (kind_ != SectionKind::Posting) throw SectionError{text::kPlainLine, l.line, 0};
      r.kind = RowKind::Line;
      expressions(l, r);
      if (check_) checkPosting(l, r);
      rows.push_back(std::move(r));
      return;
    }
    if (l.keyword == "#ABANDON") {
      // In a posting section the keyword is accepted but leaves no row.
      if (kind_ == SectionKind::Posting) return;
      r.kind = RowKind::Abandon;
      rows.push_back(std::move(r));
      return;
    }
    if (check_ && l.text.empty()) throw SectionError{l.keyword + text::kNoParameter, l.line, 0};
    r.kind = l.keyword == "#DACA " ? RowKind::If : RowKind::Execute;
    expressions(l, r);
    // The nested level is read right after the condition, four columns further: 5 for a top-level
    // "#DACA ", 9 for one inside a header's body.
    if (r.kind == RowKind::If) level(col + 4, r.nested);
    rows.push_back(std::move(r));
  }

  // Each ";"-separated expression compiled (an empty one as '').
  void expressions(const Logical& l, Row& r) {
    std::vector<std::string> parts = splitAt(l.text, ';');
    // A condition keeps only its first expression and a posting line its first twelve; the rest is
    // dropped before compiling, so errors in it are not reported.
    if (r.kind == RowKind::If && parts.size() > 1) parts.resize(1);
    if (r.kind == RowKind::Line && parts.size() > 12) parts.resize(12);
    int n = 0;
    for (const std::string& part : parts) {
      ++n;
      const std::string e = trimBlanks(part);
      // Each kept expression gets an entry here, and one in `calls` when there is a runtime, so
      // both share the same index. Without a runtime `calls` stays empty.
      r.empty.push_back(e.empty());
      if (!rt_) continue;
      CompileError ce;
      FormulaRef f = rt_->compile(e.empty() ? "''" : e, Reach::Formula, &ce);
      if (!f) throw SectionError{text::kSyntax, l.line, n};
      r.calls.push_back(std::move(f));
    }
  }

  void checkPosting(const Logical& l, const Row& r) const {
    // The required expressions are tested before the count, which gives the more exact message:
    // "a;b;c;d;e;;g" is refused for its empty expression 6, not for having seven.
    for (int n : {1, 6, 7, 8})
      if (n <= static_cast<int>(r.empty.size()) && r.empty[static_cast<std::size_t>(n - 1)])
        throw SectionError{text::kEmptyExpr, l.line, n};
    if (r.empty.size() < 8) throw SectionError{text::kTooFew, l.line, 0};
  }

  Runtime* rt_;
  Reader reader_;
  SectionKind kind_;
  bool check_;
};

}  // namespace

std::optional<SectionKind> sectionKind(const std::string& name) {
  if (name == kInit) return SectionKind::Init;
  if (name == kValidation) return SectionKind::Validation;
  if (name == kPosting) return SectionKind::Posting;
  return std::nullopt;
}

const Block* CompiledSection::find(const std::string& name) const {
  // The first block of the name wins. The pointer leads into `blocks` and is valid only while the
  // section lives unchanged.
  for (const Block& b : blocks)
    if (b.name == name) return &b;
  return nullptr;
}

std::shared_ptr<CompiledSection> compileSection(Runtime* rt, const std::string& text,
                                                SectionKind kind, SectionError* err) {
  try {
    return std::make_shared<CompiledSection>(Compiler(rt, text, kind, false).run());
  } catch (const SectionError& e) {
    // The error is written only on failure; after a success the caller's `err` holds whatever it
    // held before.
    if (err) *err = e;
    return nullptr;
  }
}

std::optional<SectionError> checkSection(Runtime& rt, const std::string& text, SectionKind kind) {
  try {
    (void)Compiler(&rt, text, kind, true).run();
  } catch (const SectionError& e) {
    return e;
  }
  return std::nullopt;
}

std::string errorPosition(const SectionError& e, const std::string& typeKey) {
  const int page = e.line / 100 + 1, line = e.line % 100;
  std::string s = typeKey.empty() ? " Pag:" + threePos(page) + ", linia:" + threePos(line)
                                  : " Tip doc:" + typeKey + ", pag:" + threePos(page) +
                                        ", linia:" + threePos(line);
  if (e.expr) s += ", expr:" + threePos(e.expr);
  return s;
}

}  // namespace qv::doctypes
