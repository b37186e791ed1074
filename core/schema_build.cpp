// Schema build (see schema_build.h).
#include "core/schema_build.h"

#include <vector>

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/files.h"
#include "core/submemo_port.h"

namespace qv::schema {

namespace {

// A slash is added only where none ends the text, so joined paths do not get a double one.
std::string withSlash(std::string d) {
  if (d.empty() || d.back() != '/') d += '/';
  return d;
}

}  // namespace

// The result ends in a slash, so callers append a file name directly: "data" with the path "x"
// gives "data/x/".
std::string entryDirectory(const std::string& dataDir, const TableSchema& t) {
  std::string d = withSlash(dataDir);
  if (!t.path.empty()) d = withSlash(d + t.path);
  return d;
}

// An empty fileName means the entry's own name; another name gives a second table of the same
// structure in the same directory.
std::string tableFile(const std::string& dataDir, const TableSchema& t, std::string_view fileName) {
  return entryDirectory(dataDir, t) +
         std::string(fileName.empty() ? std::string_view(t.name) : fileName) + ".DBF";
}

// n counts from 0, unlike the table's order numbers, which start at 1; at() throws when the entry
// has no such index.
std::string indexFile(const std::string& dataDir, const TableSchema& t, std::size_t n) {
  return entryDirectory(dataDir, t) + t.indexes.at(n).file + ".NTX";
}

Status makeDirectory(Env& env, const std::string& path) {
  QV_TRY(env.makeDirs(path));
  // The path is looked up again after creation, so success means that a directory really stands
  // there.
  if (!directoryExists(env, path))
    return Status(StatusCode::NoDirectory, path + ": not a directory");
  return Status::Ok();
}

// A failed stat counts as no directory, so a missing path and an unreadable one give the same
// answer.
bool directoryExists(Env& env, const std::string& path) {
  FileInfo fi;
  return env.stat(path, &fi).ok() && fi.isDir();
}

namespace {

// A table that stores passwords (apl PW1, PW2) is kept from other users
// where the installation shares its data through a group: a directory whose
// new files take its group (set-group-ID) gets the table readable and
// writable by owner and group only. Elsewhere the usual mode stays, so no
// workstation is locked out.
Status keepPasswordsInGroup(Env& env, const TableSchema& t, const std::string& file) {
  bool secret = false;
  for (const auto& f : t.fields) secret = secret || isPasswordField(f.name);
  if (!secret) return Status::Ok();
  // The cut keeps the final slash. A name without a slash gives an empty text, because npos + 1
  // wraps to 0, and then "." is asked instead.
  std::string dir = file.substr(0, file.find_last_of('/') + 1);
  int mode = h_RAttrib(env, dir.empty() ? "." : dir);
  // 02000 is the set-group-ID bit, in octal. A negative mode means the attributes could not be
  // read, and the file then keeps its mode without an error.
  if (mode < 0 || !(mode & 02000)) return Status::Ok();
  return h_Chmod(env, file, 0660) == 0 ? Status::Ok() : Status(StatusCode::AccessDenied, file);
}

}  // namespace

// The directory comes first, because a directory entry or an outside file needs nothing more. An
// existing table is refused, not overwritten. The new file is then reopened for exclusive use to
// build its indexes, and its access mode is set last, once it is closed.
Status createTable(Env& env, const std::string& dataDir, const TableSchema& t,
                   std::string_view fileName) {
  QV_TRY(makeDirectory(env, entryDirectory(dataDir, t)));
  if (t.isDirectory() || t.isOutsideFile()) return Status::Ok();
  std::string file = tableFile(dataDir, t, fileName);
  if (env.exists(file)) return Status(StatusCode::Exists, file + ": table exists already");
  QV_TRY(table::Table::create(env, file, t.fields));
  std::unique_ptr<table::Table> tab;
  QV_TRY(table::Table::open(env, file, {.exclusive = true, .readOnly = false}, nullptr, &tab));
  for (std::size_t i = 0; i < t.indexes.size(); ++i)
    QV_TRY(tab->createIndex(indexFile(dataDir, t, i), t.indexes[i].key));
  QV_TRY(tab->close());
  return keepPasswordsInGroup(env, t, file);
}

// Opens the table with all its indexes in schema order, which makes order 1 the primary key and
// lets appended rows reach each index. The caller's pointer is set only after every step has
// succeeded.
Status openForBuild(Env& env, const std::string& dataDir, const TableSchema& t,
                    std::unique_ptr<table::Table>* out, std::string_view fileName) {
  if (t.isDirectory())
    return Status(StatusCode::Invalid, t.alias + ": a directory entry has no table");
  std::unique_ptr<table::Table> tab;
  QV_TRY(table::Table::open(env, tableFile(dataDir, t, fileName),
                            {.exclusive = true, .readOnly = false}, nullptr, &tab));
  for (std::size_t i = 0; i < t.indexes.size(); ++i)
    QV_TRY(tab->openIndex(indexFile(dataDir, t, i)));
  if (!t.indexes.empty()) QV_TRY(tab->setOrder(1));
  *out = std::move(tab);
  return Status::Ok();
}

// The alias must be one the schema knows. The first row that fails ends the filling, and the rows
// before it stay in the table.
Status fillRows(Env& env, const std::string& dir, const char* alias, const std::vector<Row>& rows,
                std::string_view file) {
  std::unique_ptr<table::Table> t;
  QV_TRY(openForBuild(env, dir, *findTable(alias), &t, file));
  for (const Row& r : rows) QV_TRY(appendRow(*t, r));
  return t->close();
}

Status appendRow(table::Table& t, const Row& row) {
  // Check every value before the record exists, so a bad row leaves nothing.
  std::vector<int> pos;
  for (const auto& [name, v] : row) {
    // Field positions start at 1 and 0 means no such field, hence the p - 1 when indexing the
    // list.
    int p = t.fieldPos(name);
    if (p == 0) return Status(StatusCode::Invalid, t.path() + ": no field " + name);
    const table::FieldDesc& f = t.fields()[static_cast<std::size_t>(p - 1)];
    if (f.type == 'M') {
      if (!v.isText()) return Status(StatusCode::Invalid, name + ": a memo takes a text");
    } else {
      if ((f.type == 'C') && v.isText() && v.str().size() > static_cast<std::size_t>(f.width))
        return Status(StatusCode::Invalid,
                      name + ": text longer than its field (" + std::to_string(f.width) + ")");
      // The value is encoded into a throwaway buffer only to learn whether it fits the field; the
      // real write comes after the append.
      std::vector<char> scratch(static_cast<std::size_t>(f.width));
      QV_TRY(table::encodeField(f, v, scratch.data()));
    }
    pos.push_back(p);
  }
  QV_TRY(t.append());
  // pos was filled in the order of the row, so the same index gives a value and its field.
  for (std::size_t i = 0; i < row.size(); ++i) QV_TRY(t.put(pos[i], row[i].second));
  return t.flush();
}

// Creates the catalogue, which must not exist yet, and writes one row per entry in the order
// given.
Status writeCatalogue(Env& env, const std::string& dataDir,
                      const std::vector<TableSchema>& tables) {
  const TableSchema& cat = catalogueSchema();
  QV_TRY(createTable(env, dataDir, cat));
  std::unique_ptr<table::Table> t;
  QV_TRY(openForBuild(env, dataDir, cat, &t));
  for (const auto& e : tables) {
    Row r = {{col::ALIAS, Value::chr(e.alias)},      {col::NAME, Value::chr(e.name)},
             {col::PATH, Value::chr(e.path)},        {col::USER, Value::chr(e.title)},
             {col::USER_SG, Value::chr(e.titleOne)}, {col::OPEN, Value::chr(e.open)}};
    if (e.indexes.size() > 8) return Status(StatusCode::Invalid, e.alias + ": more than 8 indexes");
    for (std::size_t i = 0; i < e.indexes.size(); ++i) {
      r.push_back({"INDF" + std::to_string(i + 1), Value::chr(e.indexes[i].file)});
      // The first key is left out here because it is written once after the loop, also for tables
      // without an index. For cnts the loop adds INDF1, INDF2 and INDK2 = GRUPA, and INDK1 =
      // GEST+GRUPA follows.
      if (i > 0) r.push_back({"INDK" + std::to_string(i + 1), Value::chr(e.indexes[i].key)});
    }
    r.push_back({col::INDK1, Value::chr(e.indexes.empty() ? e.key : e.indexes[0].key)});
    QV_TRY(appendRow(*t, r));
  }
  return t->close();
}

// Puts the named parts one after another into a single memo text, which subMemoPut changes in
// place; its result is dropped.
std::string sections(std::initializer_list<std::pair<const char*, const char*>> parts) {
  std::string c;
  for (const auto& [name, text] : parts) (void)subMemoPut(c, name, text);
  return c;
}

}  // namespace qv::schema
