// Index key bytes and the plain field-key compiler. Layer: platform/table.
#include "platform/table/key.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/table/field.h"
#include "platform/table/table.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::table {

// An index takes its fixed key width from one sample value, so a character sample must already
// have the full length wanted for each key. On failure the outputs may be partly set; use them
// only when the status is ok.
Status keyShape(const Value& v, int* keySize, int* keyDec) {
  *keyDec = 0;
  switch (v.type()) {
    case Type::Character:
    case Type::Memo:
      *keySize = static_cast<int>(v.str().size());
      break;
    case Type::Date:
      *keySize = 8;
      break;
    case Type::Logical:
      *keySize = 1;
      break;
    // A number without a width gets 10 positions, and negative decimals count as none.
    case Type::Numeric:
      *keySize = v.width() > 0 ? v.width() : 10;
      *keyDec = v.decimals() > 0 ? v.decimals() : 0;
      break;
    default:
      return Status(StatusCode::Invalid, "key expression has no key type");
  }
  // Catches an empty character sample, whose size is 0, as well as text longer than 256 bytes.
  if (*keySize < 1 || *keySize > 256) return Status(StatusCode::Invalid, "key size out of range");
  return Status::Ok();
}

// The bytes must compare in the order of the values, because the index compares keys with memcmp.
// keySize and keyDec are the index's own, so a sought value and a stored one get the same form.
Status keyBytes(const Value& v, int keySize, int keyDec, bool pad, std::string* out) {
  switch (v.type()) {
    case Type::Character:
    case Type::Memo:
      *out = v.str().substr(0, static_cast<std::size_t>(keySize));
      // Without padding a short text stays short: "AB" for a key of 4 remains two bytes and
      // matches each key beginning with AB. With padding it becomes "AB" and two blanks.
      if (pad) out->resize(static_cast<std::size_t>(keySize), ' ');
      return Status::Ok();
    case Type::Date: {
      char b[8];
      v.date().toDtos(b);
      out->assign(b, 8);
      break;
    }
    case Type::Logical:
      out->assign(1, v.logical() ? 'T' : 'F');
      break;
    case Type::Numeric: {
      // The digits of the value layer's decimal rounding, zero-padded; a
      // negative number's digits are complemented so it sorts first.
      double d = v.num();
      // Infinity and NaN have no digits to file, so they are refused before the conversion to
      // text.
      if (!std::isfinite(d)) return Status(StatusCode::Overflow, "numeric key is not a number");
      std::string digits = decimalText(d, keyDec);
      // This test must precede the padding below: the subtraction is unsigned and would wrap to a
      // huge count if the digits were longer than the key.
      if (static_cast<int>(digits.size()) > keySize)
        return Status(StatusCode::Overflow, "numeric key does not fit its width");
      out->assign(static_cast<std::size_t>(keySize) - digits.size(), '0');
      out->append(digits);
      // Text of zeros and a point alone is left as it is, so a negative number rounded to zero
      // files with zero.
      if (d < 0 && digits.find_first_not_of("0.") != std::string::npos) {
        // Runs after the padding so that the leading zeros are mapped too. Digit 0 becomes ',' and
        // 9 becomes '#', all below '0'. Padded digits 012 give ",+*" and 005 give ",,'", so -12
        // sorts before -5, and both before any positive key.
        for (char& c : *out)
          if (c >= '0' && c <= '9') c = static_cast<char>(',' - (c - '0'));
      }
      break;
    }
    default:
      return Status(StatusCode::Invalid, "key value of a wrong type");
  }
  if (pad) out->resize(static_cast<std::size_t>(keySize), ' ');
  return Status::Ok();
}

namespace {

// term  := [FIELD->|alias->]NAME | DTOS(term) | UPPER(term) | STR(term[,w[,d]])
//          | "text" (a separator such as "-", without blanks)
//          | DESCEND(one of those): each byte c becomes 256 - c, as the
//          formula DESCEND() makes it, so a date sorts newest first
// expr  := term { + term }
class FieldKey final : public KeyExpr {
 public:
  // One operand of the '+' chain. `field` is a 1-based position and stays 0 for a literal; `width`
  // and `dec` matter to Str alone. `descend` is a flag beside the kind because it is applied to
  // the result of the other function.
  struct Term {
    enum Kind { Field, Dtos, Upper, Str, Literal } kind = Field;
    bool descend = false;
    std::string text;  // Literal
    int field = 0;
    int width = 10, dec = 0;
  };
  // Keeps a reference to the table, which must outlive this expression.
  FieldKey(Table& t, std::vector<Term> terms) : t_(t), terms_(std::move(terms)) {}
  // A lone term returns its value with its own type, so a date or number key stays one. Several
  // terms are joined into one character value, and each must then be text.
  Status eval(Value* out) override {
    std::string acc;
    for (std::size_t i = 0; i < terms_.size(); ++i) {
      const Term& tm = terms_[i];
      // A character field joined to others: its bytes as stored, which is
      // what reading it gives (a record written computes two keys an index
      // when a field of the key changed).
      if (terms_.size() > 1 && tm.kind == Term::Field && !tm.descend && !t_.eof() &&
          tm.field >= 1 && tm.field <= t_.fieldCount()) {
        const FieldDesc& f = t_.fields()[static_cast<std::size_t>(tm.field - 1)];
        if (f.type == 'C') {
          acc.append(t_.rawRecord().data() + f.offset, static_cast<std::size_t>(f.width));
          continue;
        }
      }
      Value v = tm.kind == Term::Literal ? Value::chr(tm.text) : t_.get(tm.field);
      switch (tm.kind) {
        case Term::Field:
        case Term::Literal:
          break;
        // Gives a date the eight-character text that can be joined or complemented. The length is
        // passed explicitly because the buffer has no room for a terminator.
        case Term::Dtos: {
          char b[8];
          v.date().toDtos(b);
          v = Value::chr(std::string_view(b, 8));
          break;
        }
        case Term::Upper: {
          std::string s = v.str();
          s = upperText(s);
          v = Value::chr(s);
          break;
        }
        case Term::Str: {
          std::string s;
          // A number that cannot be formatted becomes a full width of stars, so the terms after it
          // keep their position in the key.
          if (!formatNumber(v.num(), tm.width, tm.dec, &s))
            s.assign(static_cast<std::size_t>(tm.width), '*');
          v = Value::chr(s);
          break;
        }
      }
      // Comes after DTOS, UPPER or STR, so DESCEND(DTOS(D)) works on the text they made. 'A' (65)
      // becomes 191 and 'B' (66) becomes 190, which reverses their order; byte 0 maps to itself.
      if (tm.descend) {
        if (!v.isText())
          return Status(StatusCode::Invalid, "key: DESCEND of a character value only");
        std::string d = v.str();
        for (char& c : d)
          c = static_cast<char>(static_cast<unsigned char>(256 - static_cast<unsigned char>(c)));
        v = Value::chr(d);
      }
      if (terms_.size() == 1) {
        *out = v;
        return Status::Ok();
      }
      // Types are checked here, when a record is evaluated; compile accepts a numeric field in a
      // sum without complaint.
      if (!v.isText()) return Status(StatusCode::Invalid, "key: '+' joins character values only");
      acc += v.str();
    }
    *out = Value::chr(acc);
    return Status::Ok();
  }
  // Can answer true because eval takes its values from these fields and fixed literals alone. A
  // field used in two terms is listed twice. A new kind of term that reads anything else must
  // change this answer.
  bool fieldsRead(std::vector<int>* fields) const override {
    fields->clear();
    for (const Term& tm : terms_)
      if (tm.kind != Term::Literal) fields->push_back(tm.field);
    return true;
  }

 private:
  Table& t_;
  std::vector<Term> terms_;
};

class FieldKeyCompilerImpl final : public KeyCompiler {
 public:
  // Works left to right over a copy without white space and in upper case, quoted text included.
  // `i` is the next unread character, and each pass of the loop reads one term. *out is set only
  // when the whole text was understood.
  Status compile(Table& t, std::string_view text, std::unique_ptr<KeyExpr>* out) override {
    std::string s;
    for (char c : text)
      if (!std::isspace(static_cast<unsigned char>(c))) s += upperAscii(c);
    std::vector<FieldKey::Term> terms;
    std::size_t i = 0;
    auto bad = [&] {
      return Status(StatusCode::Invalid, "key expression not understood: " + std::string(text));
    };
    while (i < s.size()) {
      FieldKey::Term tm;
      // Steps over the word only if it stands at `i`; otherwise nothing moves and the next word
      // can be tried.
      auto take = [&](const char* w) {
        std::string_view sv(w);
        if (s.compare(i, sv.size(), sv) == 0) {
          i += sv.size();
          return true;
        }
        return false;
      };
      if (s[i] == '"') {
        std::size_t end = s.find('"', i + 1);
        if (end == std::string::npos) return bad();
        tm.kind = FieldKey::Term::Literal;
        tm.text = s.substr(i + 1, end - i - 1);
        i = end + 1;
        terms.push_back(tm);
        if (i < s.size() && s[i++] != '+') return bad();
        continue;
      }
      // Counts the parentheses opened before the name: DESCEND(UPPER(NAME)) leaves 2 to be closed.
      // DESCEND is tried first, so it can only be the outer function.
      int closers = 0;
      if (take("DESCEND(")) tm.descend = true, closers = 1;
      if (take("DTOS("))
        tm.kind = FieldKey::Term::Dtos, ++closers;
      else if (take("UPPER("))
        tm.kind = FieldKey::Term::Upper, ++closers;
      else if (take("STR("))
        tm.kind = FieldKey::Term::Str, ++closers;
      std::size_t arrow = s.find("->", i);
      std::size_t stop = s.find_first_of("+(),", i);
      // The arrow belongs to this term only if no delimiter comes before it. In A+B->C the first
      // term finds '+' at 1 and the arrow at 3, so A is read as a plain name.
      if (arrow != std::string::npos && (stop == std::string::npos || arrow < stop)) i = arrow + 2;
      std::size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      tm.field = t.fieldPos(s.substr(i, j - i));
      if (tm.field == 0) return bad();
      i = j;
      // STR(N,8,2) gives width 8 and 2 decimals, STR(N,8) no decimals, and STR(N) width 10. Each
      // search stops on the next delimiter, leaving `i` at the closing parenthesis for the loop
      // below.
      if (tm.kind == FieldKey::Term::Str) {
        tm.width = 10;
        if (i < s.size() && s[i] == ',')
          tm.width = std::atoi(s.c_str() + ++i), i = s.find_first_of(",)", i);
        if (i != std::string::npos && i < s.size() && s[i] == ',')
          tm.dec = std::atoi(s.c_str() + ++i), i = s.find(')', i);
        if (i == std::string::npos || tm.width < 1 || tm.width > 30) return bad();
      }
      for (; closers > 0; --closers) {
        if (i >= s.size() || s[i] != ')') return bad();
        ++i;
      }
      terms.push_back(tm);
      if (i < s.size()) {
        if (s[i] != '+') return bad();
        ++i;
      }
    }
    // A blank text never enters the loop and is refused here.
    if (terms.empty()) return bad();
    *out = std::make_unique<FieldKey>(t, std::move(terms));
    return Status::Ok();
  }
};

}  // namespace

// One shared instance, made at the first call; it has no fields, so nothing carries over between
// compilations.
KeyCompiler& fieldKeyCompiler() {
  static FieldKeyCompilerImpl c;
  return c;
}

}  // namespace qv::table
