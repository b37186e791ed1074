// Parameter sections (see params.h).
#include "core/params.h"

#include <cctype>
#include <cstdlib>

#include "core/exit_hook.h"
#include "core/submemo_port.h"
#include "platform/formula/runtime.h"
#include "platform/os/textfile.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// Reads settings from text divided into "[SECTION]" blocks and answers single values, yes/no
// switches or lists from them. The text comes from the state memo, through the callback in the
// run's ParamContext, or from a file. xparam_Ssct cuts it into lines, splits each into name and
// value text, and passes the value to a reader: the context's for the state table, the literal
// parser for files. The single-value getters seed the pairs with their default and read the first
// pair back, which works because setPair replaces in place. Until setParamContext has supplied a
// stateMemo callback, the state table counts as unreadable.
constexpr std::size_t kParamLineWidth = 254;

bool nameChar(char c) {
  // The cast matters: isalnum is undefined for negative values, which accented bytes have where
  // char is signed.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// ---- literal reader ---------------------------------------------------------
// literal := text | number | logical | NIL | date | "{" [literal {"," literal}] "}"
class LiteralParser {
 public:
  // Keeps only a view, so the text must outlive the parser. A failed compound literal may leave p_
  // midway; that is harmless because failure rejects the whole text.
  explicit LiteralParser(std::string_view s) : s_(s) {}

  std::optional<Value> parseAll() {
    std::optional<Value> v = literal();
    blanks();
    // The whole text must be used up: "12 abc" reads 12, stops at "a" and is rejected.
    if (!v || p_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  void blanks() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
  }
  // Matches w without regard to the text's case, so w must be given in upper case. A word ending
  // in a name character must also end there in the text: NIL does not match "NILA". On failure p_
  // stays put, so the caller can try the next word.
  bool word(std::string_view w) {
    if (s_.size() - p_ < w.size()) return false;
    for (std::size_t i = 0; i < w.size(); ++i)
      if (upperAscii(s_[p_ + i]) != w[i]) return false;
    std::size_t after = p_ + w.size();
    if (nameChar(w.back()) && after < s_.size() && nameChar(s_[after])) return false;
    p_ = after;
    return true;
  }
  std::optional<std::string> text() {
    if (p_ >= s_.size()) return std::nullopt;
    char open = s_[p_], close = open == '[' ? ']' : open;
    if (open != '"' && open != '\'' && open != '[') return std::nullopt;
    // The first closing mark ends the text; there is no escape. A text containing one kind of
    // quote has to be enclosed in another.
    std::size_t e = s_.find(close, p_ + 1);
    if (e == std::string_view::npos) return std::nullopt;
    std::string out(s_.substr(p_ + 1, e - p_ - 1));
    p_ = e + 1;
    return out;
  }
  // Counts decimals while scanning, so "-12.50" becomes -12.5 shown with 2 decimals. A sign or
  // point without digits restores p_ and fails. A second point or an exponent letter ends the
  // scan, and parseAll then rejects the remainder.
  std::optional<Value> number() {
    std::size_t b = p_;
    if (p_ < s_.size() && (s_[p_] == '-' || s_[p_] == '+')) ++p_;
    std::size_t digits = 0, dec = 0;
    bool point = false;
    while (p_ < s_.size()) {
      char c = s_[p_];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        ++digits;
        if (point) ++dec;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        break;
      }
      ++p_;
    }
    if (digits == 0) {
      p_ = b;
      return std::nullopt;
    }
    // strtod needs a terminated string, and the copy also confines it to the characters accepted
    // above.
    std::string t(s_.substr(b, p_ - b));
    return Value::num(std::strtod(t.c_str(), nullptr), 0, point ? static_cast<int>(dec) : 0);
  }
  std::optional<Value> dateCall(bool stod) {
    blanks();
    if (p_ >= s_.size() || s_[p_] != '(') return std::nullopt;
    ++p_;
    blanks();
    std::optional<std::string> t = text();
    blanks();
    if (!t || p_ >= s_.size() || s_[p_] != ')') return std::nullopt;
    ++p_;
    // The qualifier is needed because the bool parameter stod hides the function of the same name.
    return Value::date(stod ? qv::stod(*t) : ctod(*t));
  }
  std::optional<Value> literal() {
    blanks();
    if (p_ >= s_.size()) return std::nullopt;
    char c = s_[p_];
    if (c == '"' || c == '\'' || c == '[') {
      std::optional<std::string> t = text();
      if (!t) return std::nullopt;
      return Value::chr(*t);
    }
    if (c == '{') {
      ++p_;
      std::vector<Value> items;
      blanks();
      if (p_ < s_.size() && s_[p_] == '}') {
        ++p_;
        return Value::array(std::move(items));
      }
      // Each round needs a literal followed by "," or "}". After a comma another literal must
      // come, so "{1,}" is rejected, while "{}" was handled above.
      for (;;) {
        std::optional<Value> v = literal();
        if (!v) return std::nullopt;
        items.push_back(*v);
        blanks();
        if (p_ >= s_.size()) return std::nullopt;
        if (s_[p_] == '}') {
          ++p_;
          return Value::array(std::move(items));
        }
        if (s_[p_] != ',') return std::nullopt;
        ++p_;
      }
    }
    if (word(".T.") || word(".Y.")) return Value::logical(true);
    if (word(".F.") || word(".N.")) return Value::logical(false);
    if (word("NIL")) return Value::nil();
    if (word("CTOD")) return dateCall(false);
    if (word("STOD")) return dateCall(true);
    // Numbers come last, as the fallback for whatever matched no mark or word; number() fails on
    // anything else.
    return number();
  }

  std::string_view s_;
  std::size_t p_ = 0;
};

// Splits a text into lines (CR LF, LF or CR), each cut into pieces of at
// most the parameter line width.
std::vector<std::string_view> paramLines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t p = 0;
  // The bound includes text.size(), so an empty text, or one ending in a line break, yields a
  // final empty line. The caller skips blank lines.
  while (p <= text.size()) {
    std::size_t e = text.find_first_of("\r\n", p);
    std::string_view line = text.substr(p, e == std::string_view::npos ? text.size() - p : e - p);
    // Runs at least once, so an empty line still gives one piece. A line of 600 characters gives
    // pieces of 254, 254 and 92, each then parsed as a line of its own.
    do {
      out.push_back(line.substr(0, kParamLineWidth));
      line.remove_prefix(std::min(line.size(), kParamLineWidth));
    } while (!line.empty());
    if (e == std::string_view::npos) break;
    p = e + ((text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2 : 1);
  }
  return out;
}

// One setting line; false when it is not of the form name (= | :=) value.
bool parseLine(std::string_view raw, std::string* name, std::string* valueText) {
  // The comment goes first, so "A := 1 // x" gives the name A and the text "1". The name may
  // already be stored when false is returned, so callers must test the result before using it.
  std::string line = paramCutComment(raw);
  std::string_view l = trimView(line, kCSpace);
  std::size_t n = 0;
  while (n < l.size() && nameChar(l[n])) ++n;
  if (n == 0) return false;
  *name = std::string(l.substr(0, n));
  std::string_view rest = l.substr(n);
  while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
  if (rest.substr(0, 2) == ":=")
    rest.remove_prefix(2);
  else if (rest.substr(0, 1) == "=")
    rest.remove_prefix(1);
  else
    return false;
  *valueText = std::string(trimView(rest, kCSpace));
  return true;
}

// Replaces in place, so a seeded default keeps its position and a later duplicate of a name wins.
// New names go to the end in reading order.
void setPair(ParamPairs& pairs, const std::string& name, Value v) {
  for (ParamPair& p : pairs)
    if (p.name == name) {
      p.value = std::move(v);
      return;
    }
  pairs.push_back({name, std::move(v)});
}

// The run's context lives on its runtime.
ParamContext& context(Runtime& rt) {
  return rt.ext<ParamContext>();
}

// S_PARAM read into pairs; false when the state table cannot be read.
bool readStateSection(Runtime& rt, const std::string& section, ParamPairs& pairs) {
  return xparam_Sct(rt, kParamSubMemo, section, pairs);
}

}  // namespace

std::optional<Value> paramLiteral(std::string_view text) {
  return LiteralParser(text).parseAll();
}

ParamValueReader formulaParamReader(Runtime& rt) {
  // Holds the runtime by reference, so the reader must not outlive it. A text that does not
  // compile gives nullopt, which xparam_Ssct stores as "".
  return [&rt](std::string_view text) -> std::optional<Value> {
    FormulaRef f = rt.compile(text, Reach::Formula);
    if (!f) return std::nullopt;
    return f->run(rt);
  };
}

std::string paramCutComment(std::string_view line) {
  // Holds the mark that opened the current quoted text, or 0 outside one. The other kind of quote
  // inside it is plain text, and an unclosed quote keeps the rest of the line, slashes included.
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      return std::string(line.substr(0, i));
    }
  }
  return std::string(line);
}

void xparam_Ssct(std::string_view text, const std::string* section, ParamPairs& pairs,
                 const ParamValueReader& reader) {
  std::string_view body = text;
  if (section) {
    // The header must match in case and spacing. Reading starts at the line break after it, so the
    // rest of the header's line is ignored; a missing header, or one with no line after it, leaves
    // the pairs as they were.
    std::size_t at = text.find("[" + *section + "]");
    if (at == std::string_view::npos) return;
    std::size_t eol = text.find_first_of("\r\n", at);
    if (eol == std::string_view::npos) return;
    body = text.substr(eol);
  }
  for (std::string_view raw : paramLines(body)) {
    std::string_view l = trimView(raw, kCSpace);
    if (l.empty() || l.substr(0, 2) == "//") continue;
    // Applies without a section name too: the whole text is then read only up to its first line
    // beginning with "[".
    if (l[0] == '[') break;
    std::string name, valueText;
    if (!parseLine(l, &name, &valueText)) continue;
    std::optional<Value> v;
    if (!valueText.empty()) v = reader ? reader(valueText) : paramLiteral(valueText);
    // An empty or invalid value still replaces the seeded default, with "". Only an absent name
    // keeps the default.
    setPair(pairs, name, v ? *v : Value::chr(""));
  }
}

// Leaves *value untouched when the name is missing, so a caller may preset it.
bool xparam_Gv(const ParamPairs& pairs, std::string_view name, Value* value) {
  for (const ParamPair& p : pairs)
    if (p.name == name) {
      *value = p.value;
      return true;
    }
  return false;
}

// Returns copies in their original order; an empty prefix selects all pairs.
ParamPairs paramsWithPrefix(const ParamPairs& pairs, std::string_view prefix) {
  ParamPairs out;
  for (const ParamPair& p : pairs)
    if (p.name.compare(0, prefix.size(), prefix) == 0) out.push_back(p);
  return out;
}

Value paramFirstOf(const ParamPairs& pairs, std::string_view prefix, std::string_view suffix,
                   const Value& dflt) {
  if (!suffix.empty()) {
    // Still a prefix match: with "P" and "02", "P_021" qualifies as well as "P_02". When nothing
    // does, the first name beginning with "P" is taken.
    ParamPairs exact = paramsWithPrefix(pairs, std::string(prefix) + "_" + std::string(suffix));
    if (!exact.empty()) return exact.front().value;
  }
  ParamPairs any = paramsWithPrefix(pairs, prefix);
  return any.empty() ? dflt : any.front().value;
}

void setParamContext(Runtime& rt, ParamContext ctx) {
  context(rt) = std::move(ctx);
}
const ParamContext& paramContext(Runtime& rt) {
  return context(rt);
}

std::optional<std::string> xparam_Sgm(Runtime& rt, std::string_view subMemo) {
  const ParamContext& c = context(rt);
  if (!c.stateMemo) return std::nullopt;
  std::optional<std::string> memo = c.stateMemo();
  if (!memo) return std::nullopt;
  std::optional<std::string> text = subMemoPort().get(*memo, subMemo);
  // An unreadable state table is reported to the caller as nullopt, but a memo from which the
  // sub-memo cannot be taken ends the run.
  if (!text) fatalExit(1, "Submemo distrus");
  return text;
}

bool xparam_Sct(Runtime& rt, std::string_view subMemo, const std::string& section,
                ParamPairs& pairs) {
  std::optional<std::string> text = xparam_Sgm(rt, subMemo);
  if (!text) return false;
  xparam_Ssct(*text, &section, pairs, context(rt).reader);
  return true;
}

bool xparam_Isct(Env& env, std::string_view subMemo, const std::string& section, ParamPairs& pairs,
                 const std::string& file) {
  std::string path = file;
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  // A dot counts as an extension only after the last slash: "a.b/conf" becomes "a.b/conf.INI",
  // while "conf.txt" stays as it is.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += ".INI";
  std::string text;
  if (!readWholeFile(env, path, &text).ok()) return false;
  // Only a text beginning with this marker is unpacked; any other file is searched for the section
  // directly, even when a sub-memo was named.
  if (!subMemo.empty() && text.compare(0, 8, "HSUBMEMO") == 0) {
    std::optional<std::string> part = subMemoPort().get(text, subMemo);
    if (!part) fatalExit(1, "Submemo distrus");
    text = *part;
  }
  xparam_Ssct(text, &section, pairs, &paramLiteral);
  return true;
}

bool xparam_Gdanu(Runtime& rt, const std::string& section, std::string_view name,
                  std::string_view dflt) {
  std::string d = upperAscii(dflt);
  if (d != "DA" && d != "NU") d = "DA";
  ParamPairs pairs{{std::string(name), Value::chr(d)}};
  if (!readStateSection(rt, section, pairs)) return d == "DA";
  Value v = pairs.front().value;
  if (!v.isText()) return false;
  std::string s = v.str();
  // Compares just the first two letters, in any case, so "Da" and "dar" both mean yes. Other
  // texts, including "" from an invalid value, mean no rather than the default.
  return s.size() >= 2 && lowerAscii(s[0]) == 'd' && lowerAscii(s[1]) == 'a';
}

Value xparam_V(Runtime& rt, const std::string& section, std::string_view name, const Value& dflt) {
  ParamPairs pairs{{std::string(name), dflt}};
  if (!readStateSection(rt, section, pairs))
    fatalExit(1, "parametru " + section + "/" + std::string(name));
  // The seeded pair is still first: it holds the setting if the section names it, otherwise dflt.
  return pairs.front().value;
}

ParamPairs xparam_List(Runtime& rt, const std::string& section, std::string_view prefix) {
  ParamPairs pairs;
  // The result is ignored on purpose of the empty seed: an unreadable state table simply gives an
  // empty list.
  readStateSection(rt, section, pairs);
  return paramsWithPrefix(pairs, prefix);
}

Value xparam_Ev(Runtime& rt, const std::string& section, std::string_view prefix,
                std::string_view suffix, const Value& dflt) {
  ParamPairs pairs;
  readStateSection(rt, section, pairs);
  // With no seed, dflt is returned both when nothing matches and when the state table cannot be
  // read.
  return paramFirstOf(pairs, prefix, suffix, dflt);
}

}  // namespace qv
