// Supplementary fields: descriptors, values, form items and browse columns.
//
// Layer: ui. See suppfields.h.
#include "ui/form/suppfields.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "core/columns/columns.h"
#include "platform/value/text.h"

namespace qv::ui {
namespace {

std::string capitalised(const std::string& s) {
  std::string out = s;
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = i == 0 ? upperAscii(out[i]) : lowerAscii(out[i]);
  return out;
}
// Cuts a text that is too long and puts an odd blank on the right: 5 letters in 20 columns get 7
// blanks before and 8 after. The result is exactly width long, so csFCol, csHCol and csDCol can
// take a heading's size as the column width.
std::string centred(const std::string& text, int width) {
  std::string out(static_cast<std::size_t>(std::max(width, 0)), ' ');
  std::string t = text.substr(0, out.size());
  out.replace((out.size() - t.size()) / 2, t.size(), t);
  return out;
}
std::string repeat(char c, int n) {
  return std::string(static_cast<std::size_t>(std::max(n, 0)), c);
}

Value emptyOf(const table::FieldDesc& f) {
  switch (f.type) {
    case 'D':
      return Value::date(Date{});
    case 'N':
      return Value::num(0, f.width, f.dec);
    case 'L':
      return Value::logical(false);
    default:
      return Value::chr(repeat(' ', f.width));
  }
}

// Tells from the length whether a field holds several dictionary codes. Codes of n characters with
// commas between them fill k * (n + 1) - 1 positions, so length 11 with codes of 3 gives
// XXX,XXX,XXX; with a comma after each code, length 12 gives the same and a closing comma. The
// template is as long as the field in each case, and the commas are literals the cursor skips.
std::string characterPicture(int len, const CsField& c, int formWidth) {
  int n = c.dictLength;
  std::string pic;
  if (n > 0 && !c.upper && (len + 1) % (n + 1) == 0) {
    for (int i = 0; i < (len + 1) / (n + 1); ++i) pic += (i ? "," : "") + repeat('X', n);
  } else if (n > 0 && !c.upper && len % (n + 1) == 0) {
    for (int i = 0; i < len / (n + 1); ++i) pic += repeat('X', n) + ",";
  } else {
    pic = repeat(c.upper ? '!' : 'X', len);
  }
  // A form 40 wide leaves 24 visible columns: a 30-character field scrolls with "@xS24 ", one of
  // 24 does not scroll.
  if (formWidth > 0 && static_cast<int>(pic.size()) > formWidth - 16)
    return std::string("@") + (c.upper ? "" : "x") + "S" + std::to_string(formWidth - 16) + " " +
           pic;
  return c.upper ? pic : "@x " + pic;
}

std::string pictureOf(const table::FieldDesc& f, const CsField& c, int formWidth) {
  switch (f.type) {
    case 'D':
      return "@D";
    case 'L':
      return "@L";
    case 'N':
      // The width counts the decimal point: width 12 with 2 decimals leaves 12 - 2 - 1 = 9 digits
      // before it.
      return f.dec > 0 ? repeat('9', f.width - f.dec - 1) + "." + repeat('9', f.dec)
                       : repeat('9', f.width);
    default:
      return characterPicture(f.width, c, formWidth);
  }
}

std::string dateText(const Value& v) {
  int y = 0, m = 0, d = 0;
  if (!v.isDate() || v.date().empty()) return "    .  .  ";
  v.date().toYmd(y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", y, m, d);
  return buf;
}

// An empty filter matches everything, and a filter longer than the text matches nothing. Case
// counts here, and a number is compared as an empty text.
bool prefixMatch(const Value& v, const std::string& f) {
  std::string s = v.isText()      ? v.str()
                  : v.isDate()    ? dateText(v)
                  : v.isLogical() ? (v.logical() ? "D" : "N")
                                  : "";
  return s.compare(0, f.size(), f) == 0;
}

FColumn columnOf(table::Table& t, const CsField& c) {
  std::string label = c.label;
  std::size_t colon = label.find(':');
  // Only the first label of a group has a colon: "Adresa  :Strada" gives Strada. The indented
  // labels after it lose their blanks below.
  std::string head = colon == std::string::npos ? label : label.substr(colon + 1);
  head = rtrimBlanks(head);
  head = head.substr(std::min(head.find_first_not_of(' '), head.size()));
  int hl = static_cast<int>(head.size());
  int width = c.type == 'C'   ? std::max(hl, std::min(20, c.length))
              : c.type == 'D' ? 10
                              : std::max(hl, c.length);
  int pos = c.position;
  std::function<Value()> data;
  std::string picture, flags;
  MatchFn match;
  switch (c.type) {
    case 'C':
      // The block holds a reference to the table, so the table must outlive the columns, and it
      // reads whichever record is current when called. The text is cut to the column, so a filter
      // tested on it finds nothing past that width.
      data = [&t, pos, width] {
        return Value::chr(t.get(pos).str().substr(0, static_cast<std::size_t>(width)));
      };
      picture = repeat(c.upper ? '!' : 'X', width);
      // Fields with an index order or the upper-case rule are matched from their first character
      // with exact case; the others match anywhere, in either case.
      if (c.order || c.upper) {
        match = prefixMatch;
      } else {
        match = [](const Value& v, const std::string& f) {
          return lowerAscii(v.str()).find(lowerAscii(f)) != std::string::npos;
        };
        flags = "C";
      }
      break;
    case 'N':
      data = [&t, pos] { return t.get(pos); };
      picture = c.picture;
      match = hFnum;
      break;
    case 'L':
      data = [&t, pos] { return Value::chr(t.get(pos).logical() ? "D" : "N"); };
      picture = "!";
      match = prefixMatch;
      break;
    default:
      data = [&t, pos] { return Value::chr(dateText(t.get(pos))); };
      match = prefixMatch;
  }
  return newFColumn(centred(head, width), std::move(data), std::move(picture), std::move(flags),
                    std::move(match), {}, c.order);
}

}  // namespace

bool hasSupplementaryFields(const table::Table& t) {
  std::optional<std::vector<CsField>> cs = csupl(t);
  return cs && !cs->empty();
}

std::optional<std::vector<CsField>> csupl(const table::Table& t, int formWidth,
                                          const DictLookup& dict,
                                          const std::function<int(const std::string&)>& orderOf) {
  int upd = t.fieldPos(col::NB_UPD);
  if (!upd) return std::nullopt;
  const auto& fields = t.fields();
  std::vector<CsField> out;
  std::string groupPrefix, groupLabel;
  bool firstInGroup = false;
  // The position is 1-based, so used as a 0-based index it is already the field after the counter.
  for (std::size_t i = static_cast<std::size_t>(upd); i < fields.size(); ++i) {
    const auto& f = fields[i];
    if (f.type == 'M') continue;
    std::string prefix = f.name.substr(0, 2);
    // A logical field named like L_ADRESA opens a group only if the next field starts with the
    // same two characters; otherwise it gets a descriptor as a plain logical field.
    if (f.type == 'L' && f.name.size() > 2 && f.name[1] == '_' && i + 1 < fields.size() &&
        fields[i + 1].name.compare(0, 2, prefix) == 0) {
      groupPrefix = prefix;
      // L_ADRESA gives "Adresa  :", nine characters, and the members after the first get nine
      // blanks in its place.
      groupLabel = padRight(capitalised(f.name.substr(2)), 8) + ":";
      firstInGroup = true;
      continue;
    }
    CsField c;
    c.name = f.name;
    c.type = f.type;
    c.length = f.width;
    c.position = static_cast<int>(i) + 1;
    if (!groupPrefix.empty() && prefix == groupPrefix) {
      std::string own = capitalised(f.name.substr(2));
      c.label =
          (firstInGroup ? groupLabel : repeat(' ', static_cast<int>(groupLabel.size()))) + own;
      firstInGroup = false;
    } else {
      // A field with another prefix ends the group for good: a later one with the old prefix is
      // labelled with its whole name. A memo in between does not end it.
      groupPrefix.clear();
      c.label = capitalised(f.name);
    }
    if (dict)
      if (auto d = dict(f.name)) {
        c.term = d->code;
        c.upper = d->upper;
        c.dictLength = d->length;
      }
    if (orderOf) c.order = orderOf(f.name);
    c.value = emptyOf(f);
    // This must follow the dictionary lookup, because the picture depends on upper and dictLength.
    c.picture = pictureOf(f, c, formWidth);
    out.push_back(std::move(c));
  }
  return out;
}

int csIndex(const std::vector<CsField>& cs, const std::string& name) {
  for (std::size_t i = 0; i < cs.size(); ++i)
    if (cs[i].name == name) return static_cast<int>(i) + 1;
  return 0;
}
Value csRead(const std::vector<CsField>& cs, const std::string& name) {
  int i = csIndex(cs, name);
  return i ? cs[static_cast<std::size_t>(i - 1)].value : Value();
}
bool csWrite(std::vector<CsField>& cs, const std::string& name, const Value& v) {
  int i = csIndex(cs, name);
  if (!i) return false;
  cs[static_cast<std::size_t>(i - 1)].value = v;
  return true;
}

// Fields are reached by the positions csupl recorded, so the table must have the structure the
// list was built from.
void csReadRecord(table::Table& t, std::vector<CsField>& cs) {
  for (auto& c : cs) c.value = t.get(c.position);
}
// Stops at the first field the table refuses; the fields before it have already been put.
bool csWriteRecord(table::Table& t, const std::vector<CsField>& cs) {
  for (const auto& c : cs)
    if (!t.put(c.position, c.value).ok()) return false;
  return true;
}

// With a longest label of 15 the field stands at column 18, five to the right of 13, and "@xS24 "
// becomes "@xS19 ", which keeps the right edge in place.
CsFormPlace csFormPlace(const std::vector<CsField>& cs, const CsField& c) {
  // A group's labels (the only ones longer than 10) line up with each other.
  std::size_t width = 10;
  if (c.label.size() > width)
    for (const CsField& f : cs) width = std::max(width, f.label.size());
  CsFormPlace p;
  p.label = padRight(c.label, width) + ":";
  p.column = static_cast<int>(width) + 3;
  p.picture = c.picture;
  // "@xS<n> ..." or "@S<n> ...": the scrolling width.
  std::size_t s = p.picture.rfind('S', p.picture.find(' '));
  int shift = p.column - 13;
  // The search runs backwards from the first blank, so an S in the template is not taken for the
  // scroll letter.
  if (shift > 0 && !p.picture.empty() && p.picture[0] == '@' && s != std::string::npos &&
      s + 1 < p.picture.size() && std::isdigit(static_cast<unsigned char>(p.picture[s + 1]))) {
    std::size_t end = s + 1;
    while (end < p.picture.size() && std::isdigit(static_cast<unsigned char>(p.picture[end])))
      ++end;
    int n = std::max(1, std::stoi(p.picture.substr(s + 1, end - s - 1)) - shift);
    p.picture.replace(s + 1, end - s - 1, std::to_string(n));
  }
  return p;
}

void csGetA(int index, int row, int status, std::optional<int> dictStatus,
            std::vector<FormItem>& items, std::vector<CsField>& cs, const CsDictHooks& hooks) {
  if (index < 1 || index > static_cast<int>(cs.size())) return;
  CsField* c = &cs[static_cast<std::size_t>(index - 1)];
  CsFormPlace place = csFormPlace(cs, *c);
  items.push_back(sayItem(row, 1, place.label));
  // The accessor and the hooks hold the list's address and an index, not a pointer to the element,
  // so they survive the vector moving its elements. The list object itself must stay in place and
  // outlive the form items.
  std::vector<CsField>* list = &cs;
  std::size_t at = static_cast<std::size_t>(index - 1);
  Get::Accessor var = [list, at](const std::optional<Value>& v) {
    if (v) (*list)[at].value = *v;
    return (*list)[at].value;
  };
  auto g = newGet(c->name, std::move(var), row, place.column, place.picture);
  bool dictField = !c->term.empty();
  g->cargo.status = dictField && dictStatus ? *dictStatus : status;
  if (dictField && (c->length != c->dictLength || c->upper) && hooks.exists) {
    g->postValidate = [list, at, exists = hooks.exists](Get& get, bool) {
      return hValid(exists((*list)[at], get.varGet()), text::kNotInDictionary);
    };
  }
  if (dictField && hooks.pick)
    g->cargo.f1 = [list, at, pick = hooks.pick](Toolkit& tk, Get& get) {
      pick(tk, get, (*list)[at]);
    };
  items.push_back(g);
}

void csSayA(int hidden, int row, std::vector<FormItem>& items) {
  char n[8];
  std::snprintf(n, sizeof n, "%2d", hidden);
  items.push_back(sayItem(row, 1, std::string(text::kHiddenFields) + n));
}

// Each call uses up one pending index, even when it lies past the last item and nothing moves.
bool csCompress(std::vector<FormItem>& items, std::vector<int>& pending) {
  if (pending.empty()) return false;
  int from = pending.front();
  pending.erase(pending.begin());
  bool moved = false;
  for (std::size_t i = static_cast<std::size_t>(std::max(from - 1, 0)); i < items.size(); ++i) {
    if (auto* s = std::get_if<std::shared_ptr<SayItem>>(&items[i]))
      --(*s)->row;
    else
      std::get<GetRef>(items[i])->moveBy(-1, 0);
    moved = true;
  }
  return moved;
}

std::vector<FColumn> csFCol(table::Table& t, const std::vector<CsField>& cs, int maxCol,
                            std::optional<int> startOffset) {
  std::vector<FColumn> out;
  int used = startOffset.value_or(0);
  for (const auto& c : cs) {
    FColumn col = columnOf(t, c);
    int w = static_cast<int>(col.heading.size()) + 1;
    // The extra column is the gap after the heading. The first column that does not fit ends the
    // list; narrower ones after it are not tried.
    if (startOffset && used + w > maxCol) break;
    used += w;
    out.push_back(std::move(col));
  }
  return out;
}

void csHCol(table::Table& t, const std::vector<CsField>& cs, const std::vector<std::string>& names,
            std::vector<FColumn>& cols, int maxCol) {
  if (cs.empty() || names.empty()) return;
  int used = 1;
  for (const auto& c : cols) used += static_cast<int>(c.heading.size()) + 1;
  // Without an offset csFCol builds every column and ignores maxCol, so the limit is applied
  // below, to the chosen columns only. They are appended in the order of cs, not of names.
  for (auto& col : csFCol(t, cs, maxCol)) {
    std::string key;
    for (char ch : lowerAscii(col.heading))
      if (ch != ' ') key += ch;
    if (std::find(names.begin(), names.end(), key) == names.end()) continue;
    int w = static_cast<int>(col.heading.size());
    if (used + w + 1 > maxCol) break;
    used += w + 1;
    cols.push_back(std::move(col));
  }
}

// The two lists run in parallel, so a dropped column leaves both. Equal priorities go from the
// left, and 0 is never dropped, so the rest may still be too wide. The + 1 makes up for the gap
// counted after the last column.
void csDCol(std::vector<FColumn>& cols, std::vector<int>& priority, int maxCol) {
  auto total = [&] {
    int w = 0;
    for (const auto& c : cols) w += static_cast<int>(c.heading.size()) + 1;
    return w;
  };
  int top = priority.empty() ? 0 : *std::max_element(priority.begin(), priority.end());
  for (int p = 1; p <= top; ++p) {
    while (total() > maxCol + 1) {
      auto it = std::find(priority.begin(), priority.end(), p);
      if (it == priority.end()) break;
      auto i = it - priority.begin();
      priority.erase(it);
      if (i < static_cast<std::ptrdiff_t>(cols.size())) cols.erase(cols.begin() + i);
    }
  }
}

}  // namespace qv::ui
