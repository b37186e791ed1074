// The texts exchanged with the VAT-status service.
//
// Layer: parties. See anaf_answer.h.
#include "parties/vatstatus/anaf_answer.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "platform/term/cp852.h"
#include "platform/value/text.h"

namespace qv::parties::vatstatus {
namespace {

using json = nlohmann::json;

// Code page 1252 at 0x80..0x9F; the five bytes it leaves undefined read as
// the control character of the same number.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// A letter's UTF-8 bytes read as code page 1252 and written again in UTF-8.
std::string doublyEncoded(char32_t letter) {
  std::string once;
  cp852::appendUtf8(once, letter);
  std::string twice;
  for (unsigned char b : once)
    cp852::appendUtf8(twice, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
  return twice;
}

struct Repair {
  std::string from;
  char to;
};

const std::vector<Repair>& repairs() {
  static const std::vector<Repair> table = [] {
    const std::pair<char32_t, char> letters[] = {
        {0x15E, 'S'}, {0x15F, 's'}, {0x162, 'T'}, {0x163, 't'}, {0xC2, 'A'},  {0xE2, 'a'},
        {0xCE, 'I'},  {0xEE, 'i'},  {0x102, 'A'}, {0x103, 'a'}, {0xC9, 'E'},  {0xE9, 'e'},
        {0xC1, 'A'},  {0xE1, 'a'},  {0xDA, 'U'},  {0xFA, 'u'},  {0xD3, 'O'},  {0xF3, 'o'},
        {0xCD, 'I'},  {0xED, 'i'},  {0x170, 'U'}, {0x171, 'u'}, {0x150, 'O'}, {0x151, 'o'},
        {0xDC, 'U'},  {0xFC, 'u'}};
    std::vector<Repair> t;
    for (auto [cp, plain] : letters) t.push_back({doublyEncoded(cp), plain});
    return t;
  }();
  return table;
}

// The member of an object whose key equals `key` but for case.
const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (equalsNoCase(it.key(), key)) return &it.value();
  return nullptr;
}

Value textOf(const json* v) {
  if (!v || v->is_null()) return Value::chr("");
  if (v->is_string()) return Value::chr(cp852::fromUtf8(v->get<std::string>()));
  if (v->is_boolean()) return Value::logical(v->get<bool>());
  if (v->is_number()) return Value::num(v->get<double>());
  return Value::nil();
}

// A flat answer from the members of the objects given, each key taken from
// the first object that has it.
Value flatAnswer(const std::vector<const json*>& sources) {
  auto find = [&](std::string_view key) -> const json* {
    for (const json* s : sources)
      if (const json* v = s ? member(*s, key) : nullptr) return v;
    return nullptr;
  };
  Value answer = Value::hash();
  HashData& h = *answer.hashRef();
  if (const json* cui = find("cui")) {
    Value v = textOf(cui);
    if (!v.isNil()) h.put(Value::chr("cui"), v);
  }
  for (const char* key : kAnswerTexts) h.put(Value::chr(key), textOf(find(key)));
  for (const char* key : kAnswerLogicals)
    if (const json* v = find(key); v && !v->is_null()) h.put(Value::chr(key), textOf(v));
  return answer;
}

// The service's own shape, its sections flattened.
Value serviceAnswer(const json& found) {
  static const json none = json::object();
  const json* general = member(found, "date_generale");
  const json* scope = member(found, "inregistrare_scop_Tva");
  const json* period = &none;
  if (const json* periods = scope ? member(*scope, "perioade_TVA") : nullptr;
      periods && periods->is_array() && !periods->empty() && periods->front().is_object())
    period = &periods->front();
  return flatAnswer({general, scope, period, member(found, "inregistrare_RTVAI"),
                     member(found, "stare_inactiv")});
}

}  // namespace

std::string isoDate(Date d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.dayOfMonth());
  return buf;
}

std::string requestText(const std::vector<AnafQuery>& queries) {
  std::string out = "[";
  for (std::size_t i = 0; i < queries.size(); ++i) {
    if (i > 0) out += ",";
    out += "\r\n{\"cui\":" + std::to_string(queries[i].cui) + ",\"data\":\"" +
           isoDate(queries[i].date) + "\"}";
  }
  return out + "\r\n]";
}

std::string repairDoubleEncoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (static_cast<unsigned char>(text[i]) >= 0x80)
      for (const Repair& r : repairs())
        if (text.substr(i, r.from.size()) == r.from) {
          out += r.to;
          i += r.from.size();
          replaced = true;
          break;
        }
    if (!replaced) out += text[i++];
  }
  return out;
}

DecodedAnswer decodeAnswer(std::string_view text) {
  DecodedAnswer out;
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return out;
  const json* message = member(doc, "message");
  const json* found = member(doc, "found");
  if (!message || !message->is_string() || !found || !found->is_array()) return out;
  if (upperAscii(message->get<std::string>()).rfind("SUCCES", 0) != 0) return out;
  for (const json& f : *found) {
    if (!f.is_object()) {
      out.found.clear();
      out.shape = AnswerShape::BadElement;
      return out;
    }
    out.found.push_back(member(f, "date_generale") ? serviceAnswer(f) : flatAnswer({&f}));
  }
  out.shape = AnswerShape::Ok;
  return out;
}

Value answerKey(const Value& answer, std::string_view key) {
  if (!answer.isHash()) return Value::nil();
  const Value* v = answer.hashRef()->find(Value::chr(key));
  return v ? *v : Value::nil();
}

}  // namespace qv::parties::vatstatus
