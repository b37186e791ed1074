// TableBinding: name resolution and formula keys. Layer: platform/table/formula.
#include "platform/table/formula/formula_binding.h"

#include <cctype>

namespace qv::table {

namespace {

// Selects an area for a key's evaluation and gives the caller's back however
// the evaluation ends.
class AreaScope {
 public:
  AreaScope(TableBinding& b, int area) : b_(b), saved_(b.currentArea()) {
    if (area) b_.selectArea(area);
  }
  ~AreaScope() { b_.selectArea(saved_); }
  AreaScope(const AreaScope&) = delete;
  AreaScope& operator=(const AreaScope&) = delete;

 private:
  TableBinding& b_;
  int saved_;
};

// An index key as a formula. A run-time error inside it goes to the run's
// error handler like any other: the handler's answer (a default or a
// substitute) becomes part of the key, or the handler unwinds to the
// caller's recovery point, through the table, which stays whole.
class FormulaKey final : public KeyExpr {
 public:
  FormulaKey(TableBinding& b, Table& t, FormulaRef f) : b_(b), t_(t), f_(std::move(f)) {}
  Status eval(Value* out) override {
    AreaScope area(b_, b_.areaOfTable(&t_));
    *out = f_->run(b_.runtime());
    return Status::Ok();
  }
  bool fieldsRead(std::vector<int>* fields) const override {
    if (!known_) return false;
    *fields = fields_;
    return true;
  }
  // The key reads these fields of its own table and nothing else.
  void readsOnly(std::vector<int> fields) {
    fields_ = std::move(fields);
    known_ = true;
  }

 private:
  TableBinding& b_;
  Table& t_;
  FormulaRef f_;
  std::vector<int> fields_;
  bool known_ = false;
};

// The fields a key formula reads, when the engine's field keys understand
// it too: its own table's fields (no alias), literals and DTOS, UPPER, STR
// and DESCEND of them, each a function of its argument alone.
bool ownFieldsRead(Table& t, std::string_view text, std::vector<int>* fields) {
  if (text.find("->") != std::string_view::npos) return false;
  std::unique_ptr<KeyExpr> probe;
  if (!fieldKeyCompiler().compile(t, text, &probe).ok()) return false;
  return probe->fieldsRead(fields);
}

// A key of the table's own fields and nothing else: one field (not a memo),
// or character fields joined by "+". Such a key reads the same through the engine's field
// keys, many times faster than a formula run per record (every index build
// and every write of an indexed record evaluates the keys).
bool plainFieldKey(const Table& t, std::string_view text) {
  std::vector<int> fields;
  std::string name;
  auto take = [&] {
    const int pos = t.fieldPos(name);
    if (pos == 0 || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    fields.push_back(pos);
    name.clear();
    return true;
  };
  for (char c : text) {
    if (c == ' ') continue;
    if (c == '+') {
      if (!take()) return false;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      name += c;
    } else {
      return false;
    }
  }
  if (!take()) return false;
  for (int pos : fields) {
    const char type = t.fields()[static_cast<std::size_t>(pos - 1)].type;
    if (type != 'C' && (fields.size() > 1 || type == 'M')) return false;
  }
  return true;
}

// The first name in a key expression that reads as a field of its table but
// is none (nor a memory variable): "" when every such name is there. Names
// of functions, aliases and fields behind an alias, words between dots
// (.AND., .T.) and anything in quotes or brackets are not looked at.
std::string strangeName(const Table& t, Runtime& rt, std::string_view text) {
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '"' || c == '\'' || c == '[') {
      std::size_t end = text.find(c == '[' ? ']' : c, i + 1);
      i = end == std::string_view::npos ? text.size() : end + 1;
      continue;
    }
    if (!word(c)) {
      ++i;
      continue;
    }
    std::size_t start = i;
    while (i < text.size() && word(text[i])) ++i;
    std::string name(text.substr(start, i - start));
    if (std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::size_t after = i;
    while (after < text.size() && text[after] == ' ') ++after;
    std::size_t before = start;
    while (before > 0 && text[before - 1] == ' ') --before;
    bool call = after < text.size() && text[after] == '(';
    bool aliased =
        text.substr(after, 2) == "->" || (before >= 2 && text.substr(before - 2, 2) == "->");
    bool dotted =
        before > 0 && text[before - 1] == '.' && after < text.size() && text[after] == '.';
    if (call || aliased || dotted) continue;
    if (t.fieldPos(name.substr(0, 10)) == 0 && !rt.hasVar(name)) return name;
  }
  return "";
}

}  // namespace

TableBinding::TableBinding(Runtime& rt, WorkAreas& areas) : rt_(rt), areas_(areas) {
  rt_.setWorkAreas(this);
  areas_.setKeyCompiler(this);
}

TableBinding::~TableBinding() {
  if (rt_.workAreas() == this) rt_.setWorkAreas(nullptr);
  if (areas_.keyCompiler() == this) areas_.setKeyCompiler(nullptr);
}

TableBinding* TableBinding::of(Runtime& rt) {
  return dynamic_cast<TableBinding*>(rt.workAreas());
}

int TableBinding::areaOfTable(const Table* t) const {
  if (areas_.table() == t) return areas_.current();
  for (int i = 1; i <= WorkAreas::kMaxAreas; ++i)
    if (areas_.table(i) == t) return i;
  return 0;
}

int TableBinding::fieldPos(int area, std::string_view name) {
  Table* t = areas_.table(area);
  return t ? t->fieldPos(name) : 0;
}

Value TableBinding::getField(int area, int pos) {
  Table* t = areas_.table(area);
  if (!t) return Value();
  Value v;
  Status s = t->readField(pos, &v);
  if (!s.ok()) raise(s, "FIELDGET");
  return v;
}

void TableBinding::putField(int area, int pos, const Value& v) {
  Table* t = areas_.table(area);
  if (!t) {
    rt_.raise(ErrorKind::NoAlias, 1002, "Alias does not exist", "FIELDPUT");
    return;
  }
  Status s = t->put(pos, v);
  if (!s.ok()) raise(s, "FIELDPUT");
}

void TableBinding::raise(const Status& s, const char* operation, const std::string& file) {
  Error e;
  e.fileName = file;
  e.subsystem = "DBFNTX";
  e.operation = operation;
  e.description = s.toString();
  e.osCode = s.dosCode();
  switch (s.code()) {
    case StatusCode::Overflow:
      e.kind = ErrorKind::Overflow, e.subcode = 1021;
      break;
    case StatusCode::Locked:
      e.kind = ErrorKind::Lock, e.subcode = 1022;
      break;
    case StatusCode::NotFound:
    case StatusCode::NoDirectory:
    case StatusCode::AccessDenied:
    case StatusCode::TooManyFiles:
      e.kind = ErrorKind::Open, e.subcode = 1001;
      break;
    case StatusCode::Corrupt:
      e.kind = ErrorKind::Read, e.subcode = 1012;
      (void)areas_.areaOfIndexIn(s.detail(), &e.fileName);  // a damaged index names its file
      break;
    case StatusCode::IoError:
    case StatusCode::DiskFull:
      e.kind = ErrorKind::Write, e.subcode = 1011;
      break;
    default:
      e.kind = ErrorKind::Argument, e.subcode = 1020;
      break;
  }
  e.canDefault = true;
  rt_.raise(std::move(e));
}

Status TableBinding::compile(Table& t, std::string_view text, std::unique_ptr<KeyExpr>* out) {
  CompileError err;
  FormulaRef f = rt_.compile(text, Reach::Formula, &err);
  if (!f)
    return Status(StatusCode::Invalid, "key expression " + std::string(text) + ": " + err.message);
  // A key of names the table does not have (another table's index copied
  // over this one's) is damage, found before the key is ever evaluated.
  if (std::string name = strangeName(t, rt_, text); !name.empty())
    return Status(StatusCode::Corrupt, "cheia indexului \"" + std::string(text) +
                                           "\" foloseste cimpul " + name +
                                           ", care nu exista in fisier");
  if (areaOfTable(&t) == 0 || plainFieldKey(t, text))
    return fieldKeyCompiler().compile(t, text, out);  // plain fields only
  auto key = std::make_unique<FormulaKey>(*this, t, std::move(f));
  if (std::vector<int> fields; ownFieldsRead(t, text, &fields)) key->readsOnly(std::move(fields));
  *out = std::move(key);
  return Status::Ok();
}

}  // namespace qv::table
