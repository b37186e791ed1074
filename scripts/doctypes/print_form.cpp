// The print form: field list, reader, compiler, checks and renderer.
//
// Layer: scripts/doctypes. See print_form.h.
#include "scripts/doctypes/print_form.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <map>

#include "core/interaction.h"
#include "core/textutil.h"
#include "output/printjob.h"
#include "platform/value/numfmt.h"
#include "scripts/doctypes/sections.h"
#include "scripts/doctypes/texts.h"

namespace qv::doctypes {
namespace {

// Turns the two texts of a print form into printed output. The field text becomes a list of
// formula blocks and the form text a tree of sections and rows; rendering then takes one section
// at a time, evaluates its fields and fills the placeholders' columns. Page, row and counters live
// in the FCALL array of a FormState, which the renderer and the formulas share, so one state has
// to follow a print run from section to section. A formula may ask for a page skip while it is
// evaluated, and the renderer carries it out when the row ends. The checks use the same readers
// and report the first error as text.
constexpr unsigned char kSingleRule = 179, kDoubleRule = 186;
// The trailing blank belongs to a keyword that takes a parameter: "#DACA X" matches, while
// "#DACAX" in the first column is read as a section heading.
constexpr const char* kFormKeywords[] = {"#DACA ", "#SFIRSITDACA", "#EXECUTA ", "# "};

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  // An empty text has no lines, whereas a text of one line break gives two empty lines.
  if (text.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (end == std::string::npos) {  // after a last CR LF: one empty line
      out.push_back(line);
      break;
    }
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

// ---- FORMULE ------------------------------------------------------------------
struct LogicalField {
  std::string text;
  int line = 0;  // first physical line, 1-based
};

// Joins physical lines into field definitions. A line starting with a blank continues the field
// above, trimmed and with nothing put between: "A;;X+" followed by "  1" gives "A;;X+1". A comment
// line or an empty line ends the field, and an indented line after that starts a new one.
std::vector<LogicalField> logicalFields(const std::string& text) {
  std::vector<LogicalField> out;
  bool open = false;
  int n = 0;
  for (std::string line : splitLines(text)) {
    ++n;
    // Cut before trimming, so leading blanks count towards the 254 characters; a longer formula
    // has to be continued on the next line.
    line = line.substr(0, std::min<std::size_t>(line.size(), 254));
    const std::string trimmed = trimBlanks(line);
    if (trimmed.starts_with("//")) {
      open = false;
      continue;
    }
    // A line of blanks also lands here while a field is open: it adds nothing and keeps the field
    // open, unlike a line with no characters.
    if (open && !line.empty() && line[0] == ' ') {
      out.back().text += trimmed;
      continue;
    }
    if (trimmed.empty()) {
      open = false;
      continue;
    }
    out.push_back({trimmed, n});
    open = true;
  }
  return out;
}

// "C12", "N10.2": letter, length, decimals; nullopt when malformed.
struct FieldType {
  char letter = 0;
  int length = 0, decimals = 0;
  bool hasDecimals = false;
};
// Each letter needs a length, so "D" alone fails. Only N may carry decimals: "C12.1" stops at the
// point and fails the test for leftover characters. On nullopt the reason is in *why.
std::optional<FieldType> parseType(const std::string& s, std::string* why) {
  FieldType t;
  if (s.empty() || std::string("CDNL").find(s[0]) == std::string::npos) {
    *why = text::kNoFieldType;
    return std::nullopt;
  }
  t.letter = s[0];
  std::size_t i = 1;
  auto digits = [&](int* out) {
    std::size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == from) return false;
    *out = std::atoi(s.substr(from, i - from).c_str());
    return true;
  };
  if (!digits(&t.length)) {
    *why = text::kFieldLength;
    return std::nullopt;
  }
  if (i < s.size() && s[i] == '.' && t.letter == 'N') {
    ++i;
    t.hasDecimals = digits(&t.decimals);
    if (!t.hasDecimals) {
      *why = text::kFieldLength;
      return std::nullopt;
    }
  }
  if (i != s.size()) {
    *why = text::kFieldLength;
    return std::nullopt;
  }
  return t;
}

// ---- MODEL --------------------------------------------------------------------
// A text's placeholders: "{name}" (no "{" inside, not empty) become fields.
std::vector<FormPart> parts(const std::string& line) {
  std::vector<FormPart> out;
  std::string literal;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t open = line.find('{', i);
    if (open == std::string::npos) {
      literal += line.substr(i);
      break;
    }
    std::size_t close = line.find('}', open + 1);
    std::size_t nextOpen = line.find('{', open + 1);
    // An unclosed, empty or interrupted brace stays text: the scan resumes right after this "{",
    // so "{a{b}" gives the text "{a" and the field B.
    if (close == std::string::npos || close == open + 1 ||
        (nextOpen != std::string::npos && nextOpen < close)) {
      literal += line.substr(i, open + 1 - i);
      i = open + 1;
      continue;
    }
    literal += line.substr(i, open - i);
    if (!literal.empty()) out.push_back({false, literal, 0});
    literal.clear();
    std::string name = upperAscii(trimBlanks(line.substr(open + 1, close - open - 1)));
    // Blanks inside a name become underscores, so "{net total}" is looked up as NET_TOTAL and the
    // field list has to spell it that way.
    for (char& c : name)
      if (c == ' ') c = '_';
    // The width counts the braces too: "{total}" reserves 7 columns.
    out.push_back({true, name, static_cast<int>(close - open + 1)});
    i = close + 1;
  }
  if (!literal.empty()) out.push_back({false, literal, 0});
  return out;
}

// Tabs advance to the next multiple of `tab`: with 4, a tab after "ab" adds two blanks and one
// after "abcd" adds four. A tab size of zero or less leaves them in place.
std::string expandTabs(const std::string& s, int tab) {
  std::string out;
  for (char c : s) {
    if (c == '\t' && tab > 0) {
      out.append(static_cast<std::size_t>(tab - static_cast<int>(out.size()) % tab), ' ');
    } else {
      out += c;
    }
  }
  return out;
}

// Reads the lines once and builds the section tree. A structural error leaves by a thrown
// FormError, and `check` changes only the wording of its reason.
class FormCompiler {
 public:
  FormCompiler(const std::string& text, bool check, int width, int tab)
      : check_(check), width_(width), tab_(tab), lines_(splitLines(text)) {}

  CompiledForm run() {
    CompiledForm out;
    std::deque<FormSection> sections;  // stable addresses while rows are added
    FormSection anonymous{"#RIND", 0, {}};
    FormSection* current = &anonymous;
    // The row lists still open: the section's own at the bottom, then one for each open #DACA.
    // These pointers stay valid because only the top list grows; an outer list is appended to
    // again only after the inner one is popped.
    std::vector<std::vector<FormRow>*> levels{&anonymous.rows};
    std::vector<int> openLines;
    auto closeSection = [&](int line) {
      if (levels.size() > 1)
        fail(check_ ? "structura, #DACA  fara pereche." : "#DACA  fara pereche.", line);
    };
    for (std::size_t n = 0; n < lines_.size(); ++n) {
      const int lineNo = static_cast<int>(n) + 1;
      // Tabs go first, so that the width limit below counts printed columns.
      std::string line = expandTabs(lines_[n], tab_);
      if (static_cast<int>(line.size()) > width_) line.resize(static_cast<std::size_t>(width_));
      line = rtrimBlanks(line);
      const std::string lead = ltrimBlanks(line);
      if (lead.starts_with("//")) continue;
      if (lead == "#DACA" || lead == "#EXECUTA" || lead == "#")
        fail(lead + " " + text::kNoParameter, lineNo);
      std::string keyword;
      for (const char* k : kFormKeywords)
        if (lead.starts_with(k)) keyword = k;
      // Only a "#" in the first column starts a section, while keywords may be indented; an
      // indented unknown word stays text. The heading also ends the section before it, so a #DACA
      // still open is reported at the heading's line.
      if (keyword.empty() && line.starts_with("#")) {
        closeSection(lineNo);
        std::size_t blank = line.find(' ');
        FormSection s;
        s.name = line.substr(0, blank);
        // The number after the name is the rows the section needs on the page: "#RIND 5" gives 5,
        // a bare "#RIND" gives 0, which asks for no room.
        s.need = blank == std::string::npos ? 0 : std::atoi(line.substr(blank + 1).c_str());
        sections.push_back(std::move(s));
        current = &sections.back();
        levels = {&current->rows};
        continue;
      }
      FormRow row;
      row.line = lineNo;
      if (keyword == "#SFIRSITDACA") {
        if (levels.size() == 1)
          fail(check_ ? std::string("structura: #SFIRSITDACA") + text::kUnpaired
                      : current->name + text::kUnpaired,
               lineNo);
        levels.pop_back();
        continue;
      }
      if (keyword.empty()) {
        // Text rows keep their leading blanks because their columns matter; keyword rows take only
        // what follows the keyword.
        row.parts = parts(line);
        levels.back()->push_back(std::move(row));
        continue;
      }
      const bool opens = keyword == "#DACA ";
      row.kind = opens ? FormRowKind::If : FormRowKind::Execute;
      row.parts = parts(lead.substr(keyword.size()));
      levels.back()->push_back(std::move(row));
      // The row is already stored in its list, so the rows up to #SFIRSITDACA are added directly
      // inside it.
      if (opens) levels.push_back(&levels.back()->back().nested);
    }
    closeSection(static_cast<int>(lines_.size()));
    // A form without headings becomes the single section "#RIND". Once there is a heading, rows
    // above the first one are left out.
    if (sections.empty())
      out.sections.push_back(std::move(anonymous));
    else
      out.sections.assign(std::make_move_iterator(sections.begin()),
                          std::make_move_iterator(sections.end()));
    return out;
  }

 private:
  [[noreturn]] void fail(const std::string& reason, int line) const {
    throw FormError{reason, line, 0};
  }

  bool check_;
  int width_, tab_;
  std::vector<std::string> lines_;
};

// ---- rendering ----------------------------------------------------------------
// A picture whose function letters (after "@", up to the first blank) hold "T".
bool unpadded(const std::string& pic) {
  if (!pic.starts_with("@")) return false;
  // For "@T 999" this looks at "T" alone; without a blank it looks at everything after the "@".
  return pic.substr(1, pic.find(' ') - 1).find('T') != std::string::npos;
}

// Positions in the FCALL array. The FormState constructor fills the array in this same order, so
// the two have to change together.
enum Slot {
  kCount = 0,
  kPage,
  kRow,
  kCol,
  kWidth,
  kTextLen,
  kTextWidth,
  kSeps,
  kNone,
  kFieldList,
  kTab
};

// The run's form being rendered (for XF_NEWPG).
struct FormRun {
  FormState* current = nullptr;
};

// The text of a field with separators that did not fit on the first line, with its 1-based column
// and width for the continuation lines.
struct Remainder {
  std::string text;
  int col = 0, width = 0;
  std::string seps;
};

// Appends to `out` and keeps row and page in the state's array in step with it. It holds
// references to the state and to the array's items, so both must outlive it.
class Renderer {
 public:
  // Names are indexed in upper case, as parts() writes them. When a name occurs twice, the later
  // entry is used.
  Renderer(Runtime& rt, FormState& st) : rt_(rt), st_(st), items_(st.fcall.arrayRef()->items) {
    const Value& fields = items_[kFieldList];
    if (fields.isArray())
      for (std::size_t i = 0; i < fields.arrayRef()->items.size(); ++i) {
        const Value& f = fields.arrayRef()->items[i];
        if (f.isArray() && !f.arrayRef()->items.empty())
          index_[upperAscii(trimBlanks(f.arrayRef()->items[0].str()))] = f;
      }
  }

  void section(const FormSection& s) { rows(s.rows, true); }
  std::string out;

 private:
  int get(Slot s) const { return static_cast<int>(items_[s].num()); }
  void set(Slot s, int v) { items_[s] = Value::num(v); }

  // Each break moves one row down, and passing the last row starts a page: with a text length of
  // 60, a break on row 60 leads to row 1 of the next page.
  void newLines(int n) {
    for (int i = 0; i < n; ++i) {
      out += "\r\n";
      set(kRow, get(kRow) + 1);
      if (get(kRow) > get(kTextLen)) {
        set(kPage, get(kPage) + 1);
        set(kRow, 1);
      }
    }
  }

  void rows(const std::vector<FormRow>& rs, bool) {
    for (const FormRow& r : rs) {
      switch (r.kind) {
        case FormRowKind::Text:
          text(r);
          break;
        case FormRowKind::Execute:
          // Evaluated only for what the formulas do; the results are dropped.
          for (const FormPart& p : r.parts)
            if (p.field) (void)value(p, 1);
          break;
        case FormRowKind::If: {
          // The first field alone decides, and only a logical true opens the nested rows: NIL,
          // another type or a name not in the list counts as false.
          bool yes = false;
          for (const FormPart& p : r.parts)
            if (p.field) {
              Value v = value(p, 1);
              yes = v.isLogical() && v.logical();
              break;
            }
          if (yes) rows(r.nested, true);
          break;
        }
      }
      // Text rows use up a skip in endLine, so one still pending here came from a #EXECUTA or
      // #DACA field. A nested row may already have carried out the skip its condition asked for.
      if (st_.pendingSkip) {
        int n = st_.pendingSkip;
        st_.pendingSkip = 0;
        newLines(n);
      }
    }
  }

  // Evaluates a field (its record found by name); nullopt when not in the list.
  Value value(const FormPart& p, int col, const Value** field = nullptr) {
    // A name not in the list gives a logical false. text() tests for that case itself before
    // calling.
    auto it = index_.find(p.text);
    if (it == index_.end()) return Value::logical(false);
    auto& slots = it->second.arrayRef()->items;
    // Seven items is the layout buildFieldList makes; filling up a shorter entry lets text() read
    // items 3 to 5 without testing the size.
    slots.resize(7);
    // Item 6 counts the evaluations. It is raised before the call, so the first evaluation after
    // "#INCEPUT" sees 1.
    slots[6] = Value::num(slots[6].num() + 1);
    set(kCount, static_cast<int>(slots[6].num()));
    set(kCol, col);
    set(kWidth, p.width);
    items_[kSeps] = slots[5];
    if (field) *field = &it->second;
    // The formula reads its surroundings from FCALL, so the count, column, width and separators
    // have to be set before the block is called.
    rt_.setVar("FCALL", st_.fcall);
    if (!slots[2].isBlock()) return Value();
    std::vector<Value> none;
    return rt_.callBlock(slots[2], none);
  }

  // A picture wins over the type. Without one, "N10.2" formats a number with length 10 and 2
  // decimals, since atoi stops at the point.
  static std::string formatted(const Value& v, const std::vector<Value>& f) {
    const std::string type = f.size() > 3 ? f[3].str() : "", pic = f.size() > 4 ? f[4].str() : "";
    if (!pic.empty()) return transform(v, pic);
    if (!type.empty() && type[0] == 'D' && v.isDate()) return transform(v, "");
    if (!type.empty() && type[0] == 'N' && v.isNum()) {
      int len = std::atoi(type.c_str() + 1), dec = 0;
      if (std::size_t dot = type.find('.'); dot != std::string::npos)
        dec = std::atoi(type.c_str() + dot + 1);
      return formatNumber(v.num(), len, dec);
    }
    if (v.isText()) return v.str();
    return transform(v, "");
  }

  // Builds one line from left to right, then the continuation lines of its fields with separators.
  // Nothing is written until all fields are evaluated, which is what lets a NIL drop the line.
  void text(const FormRow& r) {
    std::string line;
    std::vector<Remainder> rest;
    for (const FormPart& p : r.parts) {
      if (!p.field) {
        line += p.text;
        continue;
      }
      // Columns count from 1: after five characters the field is at column 6. The count follows
      // the line as built, so a longer unpadded value moves the fields after it.
      const int col = static_cast<int>(line.size()) + 1;
      if (!index_.count(p.text)) {
        line.append(static_cast<std::size_t>(p.width), ' ');
        continue;
      }
      const Value* field = nullptr;
      Value v = value(p, col, &field);
      if (v.isNil()) {
        // A skip asked for by an earlier field of this row is dropped with the line.
        st_.pendingSkip = 0;
        return;  // the whole line disappears
      }
      const auto& f = field->arrayRef()->items;
      std::string s = formatted(v, f);
      const std::string seps = f[5].isText() ? f[5].str() : "";
      const std::size_t w = static_cast<std::size_t>(p.width);
      if (!seps.empty()) {
        std::string piece = output::strLine(s, p.width, seps);
        line += padRight(piece, w);
        // Queued only if something other than blanks is left after strLine took the first piece.
        if (!trimBlanks(s).empty()) rest.push_back({s, col, p.width, seps});
        continue;
      }
      const std::string type = f[3].str(), pic = f[4].str();
      // A number too wide for its placeholder is not cut: 1234567 in "{sum}" prints as five
      // asterisks, and a message names the field.
      if (!type.empty() && type[0] == 'N' && s.size() > w) {
        showCoreMessage(rt_, std::string(text::kNoSpace) + p.text + " !");
        line.append(w, '*');
      } else if (unpadded(pic)) {
        line += s;
      } else {
        // In the 7 columns of "{total}", "123" gets four blanks after it and text beyond 7
        // characters is cut.
        line += padRight(s.substr(0, std::min(s.size(), w)), w);
      }
    }
    endLine(line);
    const std::string first = line;
    // Each pass prints one more line for the fields with text left. It ends because strLine takes
    // its piece off the text; an entry whose text is used up is erased.
    while (!rest.empty()) {
      std::string cont;
      for (auto it = rest.begin(); it != rest.end();) {
        std::string piece = output::strLine(it->text, it->width, it->seps);
        const std::size_t at = static_cast<std::size_t>(it->col - 1);
        // Blanks fill the line up to the field's column, so each piece stands under its first
        // line.
        if (cont.size() < at) cont.resize(at, ' ');
        cont.replace(at, std::min(cont.size() - at, piece.size()), piece);
        if (trimBlanks(it->text).empty())
          it = rest.erase(it);
        else
          ++it;
      }
      // Brought to the first line's length so that a rule at its right end can be repeated too.
      if (cont.size() < first.size()) cont.resize(first.size(), ' ');
      for (std::size_t i = 0; i < first.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(first[i]);
        // Rules drawn in the first line run on through the continuation lines, replacing whatever
        // stands at those positions.
        if (c == kSingleRule || c == kDoubleRule) cont[i] = first[i];
      }
      out += rtrimBlanks(cont);
      newLines(1);
    }
  }

  void endLine(const std::string& line) {
    out += rtrimBlanks(line);
    // A pending skip replaces the usual single break: with 3 rows left, 3 breaks end the page.
    // Continuation lines then come after the skip.
    int n = st_.pendingSkip ? st_.pendingSkip : 1;
    st_.pendingSkip = 0;
    newLines(n);
  }

  Runtime& rt_;
  FormState& st_;
  std::vector<Value>& items_;
  std::map<std::string, Value> index_;
};

}  // namespace

// Gives exactly six trimmed parts for each field, missing ones empty and extra ones dropped. Part
// 0 is the name, 2 the formula, 3 the type, 4 the picture and 5 the separators.
std::vector<std::vector<std::string>> fieldTexts(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  for (const LogicalField& l : logicalFields(text)) {
    std::vector<std::string> p = splitAt(l.text, ';');
    p.resize(6);
    for (std::string& s : p) s = trimBlanks(s);
    out.push_back(std::move(p));
  }
  return out;
}

Value buildFieldList(Runtime& rt, const std::string& text) {
  std::vector<Value> fields;
  for (std::vector<std::string>& p : fieldTexts(text)) {
    // A field without a formula gives nothing (its line is left out).
    Value block = rt.eval("{ || " + (p[2].empty() ? std::string("NIL") : p[2]) + "}");
    // The separators are an expression evaluated once, here, while the formula stays a block that
    // runs at each use.
    Value seps = p[5].empty() ? Value::chr("") : rt.eval(p[5]);
    // The renderer reads these by position, so the order is fixed; the last item is the evaluation
    // counter.
    fields.push_back(Value::array({Value::chr(p[0]), Value::chr(p[1]), block, Value::chr(p[3]),
                                   Value::chr(p[4]), seps, Value::num(0)}));
  }
  return Value::array(std::move(fields));
}

// Returns the first section of exactly this name, "#" included, or null. The pointer leads into
// `sections` and holds only while that list is unchanged.
const FormSection* CompiledForm::find(const std::string& name) const {
  for (const FormSection& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

// Returns null on a structural error and fills `err` when one is given; on success `err` is left
// as it was.
std::shared_ptr<CompiledForm> compileForm(const std::string& text, FormError* err, bool check,
                                          int width, int tab) {
  try {
    return std::make_shared<CompiledForm>(FormCompiler(text, check, width, tab).run());
  } catch (const FormError& e) {
    if (err) *err = e;
    return nullptr;
  }
}

// Returns the first error, or nullopt. Formulas are compiled but not run, so an error that shows
// only with real data is not found here.
std::optional<std::string> checkFields(Runtime& rt, const std::string& text, int linesPerPage) {
  if (linesPerPage <= 0) linesPerPage = 100;
  for (const LogicalField& l : logicalFields(text)) {
    std::vector<std::string> p = splitAt(l.text, ';');
    p.resize(std::max<std::size_t>(p.size(), 4));
    for (std::string& s : p) s = trimBlanks(s);
    std::string why;
    if (p[0].empty()) why = text::kNoFieldName;
    CompileError ce;
    if (why.empty() && !p[2].empty() && !rt.compile("{|FCall| " + p[2] + "}", Reach::Formula, &ce))
      why = text::kSyntax;
    if (why.empty() && !p[3].empty()) {
      std::optional<FieldType> t = parseType(p[3], &why);
      // The placeholder is as wide as the name plus two braces, so SUMA needs a length of at least
      // 6: "N6" passes, "N5" does not.
      if (t && t->length < static_cast<int>(p[0].size()) + 2) why = text::kFieldTooShort;
      // The length has to exceed the decimals: "N10.2" passes, "N2.2" does not.
      if (t && t->hasDecimals && t->length <= t->decimals) why = text::kFieldDecimals;
    }
    if (!why.empty()) {
      const int page = static_cast<int>(static_cast<double>(l.line) / linesPerPage + 1 + 0.5);
      return "EROARE: " + why + " Formula, pag:" + std::to_string(page) +
             ", lin: " + std::to_string(l.line % linesPerPage);
    }
  }
  return std::nullopt;
}

// Tests the structure first, then that each placeholder names a field of the list. The fields' own
// types and formulas are left to checkFields.
std::optional<std::string> checkForm(Runtime& rt, const std::string& form,
                                     const std::string& fields, int width, int tab) {
  auto where = [](int line) {
    return " Formular, pag:" + threePos(line / 100 + 1) + ", lin:" + threePos(line % 100);
  };
  FormError e;
  auto compiled = compileForm(form, &e, true, width, tab);
  if (!compiled) return "EROARE: " + e.reason + where(e.line);
  std::map<std::string, bool> known;
  for (const LogicalField& l : logicalFields(fields)) {
    std::string name = upperAscii(trimBlanks(splitAt(l.text, ';')[0]));
    known[name] = true;
  }
  (void)rt;
  std::optional<std::string> bad;
  // Goes through nested rows as well, and keeps the first undefined name it meets.
  std::function<void(const std::vector<FormRow>&)> walk = [&](const std::vector<FormRow>& rows) {
    for (const FormRow& r : rows) {
      for (const FormPart& p : r.parts)
        if (!bad && p.field && !known.count(p.text))
          bad = "EROARE: " + p.text + text::kUndefined + where(r.line);
      walk(r.nested);
    }
  };
  for (const FormSection& s : compiled->sections) walk(s.rows);
  return bad;
}

// Starts at page 1, row 1, column 1, with items in the order of Slot.
FormState::FormState(const Value& fieldList, int textLength, int textWidth) {
  fcall = Value::array({Value::num(0), Value::num(1), Value::num(1), Value::num(1), Value::num(0),
                        Value::num(textLength), Value::num(textWidth), Value::chr(""), Value(),
                        fieldList, Value::num(4)});
}
int FormState::page() const {
  return static_cast<int>(fcall.arrayRef()->items[kPage].num());
}
int FormState::row() const {
  return static_cast<int>(fcall.arrayRef()->items[kRow].num());
}

// Renders one section, preceded by a page change when it lacks room: footer, line breaks to the
// page end, then header. An unknown section gives an empty text and leaves the state untouched.
std::string renderSection(Runtime& rt, const CompiledForm& form, FormState& state,
                          const std::string& section, const std::string& footer,
                          const std::string& header) {
  const FormSection* s = form.find(section);
  if (!s) return "";
  const FormSection* foot = footer.empty() ? nullptr : form.find(footer);
  const FormSection* head = header.empty() ? nullptr : form.find(header);
  FormRun& run = rt.ext<FormRun>();
  FormState* outer = run.current;
  run.current = &state;
  // Puts the previous form back even when a formula throws, so a form rendered from within another
  // one's formula does not leave the outer one without its state.
  struct Restore {
    FormRun& r;
    FormState* o;
    ~Restore() { r.current = o; }
  } restore{run, outer};
  Renderer r(rt, state);
  auto& items = state.fcall.arrayRef()->items;
  auto num = [&items](Slot sl) { return static_cast<int>(items[sl].num()); };
  // The opening section starts a new count: page, row and column return to 1 and each field's
  // evaluation counter to 0.
  if (section == "#INCEPUT") {
    items[kPage] = items[kRow] = items[kCol] = Value::num(1);
    if (items[kFieldList].isArray())
      for (Value& f : items[kFieldList].arrayRef()->items)
        if (f.isArray() && f.arrayRef()->items.size() >= 7) f.arrayRef()->items[6] = Value::num(0);
  }
  // The footer's need counts too, so a section that asks for no rows can still cause a page
  // change.
  const int need = std::max(s->need, foot ? foot->need : 0);
  // With a text length of 60 and a need of 5, row 55 stays (54 + 5 = 59) and row 56 changes page
  // (55 + 5 = 60).
  if (need > 0 && num(kRow) - 1 + need >= num(kTextLen)) {
    if (foot) r.section(*foot);
    // Fills the page below the footer: from row 58 of 60, three breaks. They go straight to the
    // output, so the row is set by hand afterwards.
    if (num(kRow) != 1)
      for (int i = num(kTextLen) - num(kRow) + 1; i > 0; --i) r.out += "\r\n";
    items[kRow] = items[kCol] = Value::num(1);
    items[kPage] = Value::num(num(kPage) + 1);
    if (head) r.section(*head);
  }
  r.section(*s);
  return r.out;
}

// Only records the wish; the renderer makes the breaks when the current row ends. Outside a
// rendering it does nothing.
void requestPageSkip(Runtime& rt, std::optional<int> rows) {
  FormState* st = rt.ext<FormRun>().current;
  if (!st) return;
  auto& items = st->fcall.arrayRef()->items;
  // The breaks that lead to row 1 of the next page, the current row included: 60 - 58 + 1 = 3 on
  // row 58.
  const int left =
      static_cast<int>(items[kTextLen].num()) - static_cast<int>(items[kRow].num()) + 1;
  // Without a row count the skip is unconditional. With one, it happens only when the rows do not
  // fit: with 3 left, a request for 3 stays and one for 4 skips.
  if (!rows || *rows > left) st->pendingSkip = left;
}

}  // namespace qv::doctypes
