// Company, application and state records (see company.h).
#include "core/company.h"

#include <algorithm>
#include <memory>

#include "core/columns/columns.h"
#include "core/exit_hook.h"
#include "core/paths.h"
#include "core/status_text.h"
#include "core/textutil.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// Right-aligns s in exactly n characters. A longer text loses its left part: padL("abcd", 3) gives
// "bcd", and padL("ab", 4) gives two blanks and "ab".
std::string padL(const std::string& s, std::size_t n) {
  return s.size() >= n ? s.substr(s.size() - n) : std::string(n - s.size(), ' ') + s;
}

Env& envOf(Env* e) {
  return e ? *e : Env::posix();
}

// An empty path means the catalogue has no such entry, so it is answered with NotFound before the
// file system is asked.
Status openReadOnly(Env& env, const std::string& path, std::unique_ptr<table::Table>* out) {
  if (path.empty()) return Status(StatusCode::NotFound, "not in the catalogue");
  table::OpenMode m;
  m.readOnly = true;
  return table::Table::open(env, path, m, nullptr, out);
}

// Reads the record the table stands on. Position 0 means the table has no such field and gives an
// empty text; blanks are left in place, so callers trim where they compare or join.
std::string fieldText(table::Table& t, const char* field) {
  int p = t.fieldPos(field);
  return p ? t.get(p).str() : "";
}

// The current company: the second record, else the first.
Status goCurrentCompany(table::Table& t) {
  // The second record is tried only when lastRec says it exists, so a table with a single record
  // stays on the first.
  QV_TRY(t.goTo(1));
  if (t.lastRec() >= 2) QV_TRY(t.goTo(2));
  return Status::Ok();
}

// Finds the running application's record; false when there is none.
bool findApl(table::Table& t, const std::string& code) {
  // A table without the CODE field gives p = 0, and the loop never starts.
  int p = t.fieldPos(col::CODE);
  for (std::uint32_t r = 1; p && r <= t.lastRec(); ++r) {
    if (!t.goTo(r).ok() || t.deleted()) continue;
    // Only the beginning is compared, which copes with a blank-padded field but also lets code "I"
    // match "IX". On success the table stays on the matching record, and callers read their fields
    // from there.
    if (t.get(p).str().compare(0, code.size(), code) == 0) return true;
  }
  return false;
}

}  // namespace

CompanyCache& companyCache(Runtime& rt) {
  return rt.ext<CompanyCache>();
}

// A failed reload leaves the cached version as it was and still returns it, so the caller has to
// look at error, not at the result, to notice the failure. error is not cleared on success; pass
// it in empty.
std::string x_VerDb(Runtime& rt, const RunRecordsHost& host, bool reload, std::string* error) {
  if (!reload) return companyCache(rt).dbVersion;
  std::unique_ptr<table::Table> apl;
  if (!openReadOnly(envOf(host.env), host.aplPath, &apl).ok()) {
    if (error) *error = "Fisierul Aplicatii nu poate fi deschis!";
  } else if (findApl(*apl, host.applCode)) {
    companyCache(rt).dbVersion = trimBlanks(fieldText(*apl, "V"));
  } else if (error) {
    *error = host.applCode + " -aplicatie nedefinita in Aplicatii!";
  }
  return companyCache(rt).dbVersion;
}

bool vf_Apl(const RunRecordsHost& host, const std::string& code, std::string* exeFile,
            double* nbUpd) {
  std::unique_ptr<table::Table> apl;
  // Both results get their defaults before the lookup, so after a false return the caller holds
  // twelve blanks and 0, not values of an earlier call.
  if (exeFile) *exeFile = std::string(12, ' ');
  if (nbUpd) *nbUpd = 0;
  if (!openReadOnly(envOf(host.env), host.aplPath, &apl).ok() || !findApl(*apl, code)) return false;
  if (exeFile) *exeFile = fieldText(*apl, col::EXE_FILE);
  int p = apl->fieldPos(col::NB_UPD);
  if (nbUpd && p) *nbUpd = apl->get(p).num();
  return true;
}

bool x_Citeste(Runtime& rt, const RunRecordsHost& host, RunState* out, bool probe) {
  Env& env = envOf(host.env);
  // The whole read runs inside a lambda so that each early return still comes out at the logOn
  // call below.
  bool ok = [&] {
    if (probe) {
      if (host.statPath.empty()) fatalExit(1, "Fisierul Stare absent !");
      std::unique_ptr<File> f;
      OpenOptions o;
      o.write = true;
      // Tries a writing open just to learn whether it is allowed; the handle closes at the end of
      // this block, before the tables are opened. Only AccessDenied makes the run read-only. Other
      // failures still report "W" here and are left to the table opening that follows.
      Status s = env.open(host.statPath, o, &f);
      if (host.setAccessMode) host.setAccessMode(s.is(StatusCode::AccessDenied) ? "R" : "W");
    }
    std::unique_ptr<table::Table> comp, apl, stat;
    // Opens in the order company, application, state and stops at the first failure, before
    // anything in the cache has changed.
    for (auto [path, table] :
         {std::pair{&host.compPath, &comp}, {&host.aplPath, &apl}, {&host.statPath, &stat}}) {
      Status st = openReadOnly(env, *path, table);
      if (st.ok()) continue;
      // Which file and why: the start-up stops on this message.
      if (host.message) host.message(statusText(Status(st.code(), *path, st.sysErrno())));
      return false;
    }
    CompanyCache& c = companyCache(rt);
    // Must come before goCurrentCompany, which moves the same table on to the second record. With
    // one record, program owner and data owner are the same.
    if (comp->goTo(1).ok()) c.programOwner = trimBlanks(fieldText(*comp, col::SH_NAME));
    if (goCurrentCompany(*comp).ok()) {
      // Cleared only once the record has been reached, so a failure keeps the earlier fields.
      c.company.clear();
      // Field positions count from 1 while fields() is indexed from 0, hence p - 1 for the name.
      for (int p = 1; p <= comp->fieldCount(); ++p) {
        Value v = comp->get(p);
        if (v.isChar()) v = Value::chr(trimBlanks(v.str()));
        c.company.emplace_back(comp->fields()[p - 1].name, v);
      }
      for (int i = 0; i < 3; ++i) {
        std::string n = std::to_string(i + 1);
        c.signatories[i] = {trimBlanks(fieldText(*comp, ("TIT" + n).c_str())),
                            trimBlanks(fieldText(*comp, ("NAME" + n).c_str()))};
      }
    }
    // A caller that passes no RunState skips this part; the state table has still been opened
    // above, so it must exist either way. A field missing from the table gives nil.
    if (stat->goTo(1).ok() && out) {
      for (auto [field, slot] : {std::pair{col::DATA, &out->month},
                                 {col::ARHDATA, &out->archive},
                                 {col::STARE, &out->state},
                                 {col::CONFIG, &out->config}}) {
        int p = stat->fieldPos(field);
        *slot = p ? stat->get(p) : Value();
      }
    }
    // With both result pointers null this only asks whether the application has a record; without
    // one the read ends here with no message.
    if (!vf_Apl(host, host.applCode, nullptr, nullptr)) return false;
    std::string error;
    std::string version = x_VerDb(rt, host, true, &error);
    if (!error.empty()) {
      if (host.message) host.message(error);
      return false;
    }
    // Program version "0.1.0 (linux)" is cut to "0.1.0" and accepts a database version "0.1.0" or
    // "0.1.07". A database version shorter than those five characters, such as "0.1", is refused.
    if (version.compare(0, 5, host.programVersion.substr(0, 5)) != 0) {
      if (host.message)
        host.message("Programul: " + host.programVersion + ", iar baza de date: " + version);
      return false;
    }
    // Called only after every check has passed, so a refused run does not switch the opening mode.
    if (host.sharedOpening) host.sharedOpening();
    return true;
  }();
  if (host.logOn) host.logOn(host.viewPrintParam ? host.viewPrintParam() : false);
  return ok;
}

std::string x_SocProg(Runtime& rt) {
  return companyCache(rt).programOwner;
}

std::string x_SocData(Runtime& rt, const std::string& field) {
  // Names are compared exactly, including case, and the first match decides. A field that is not
  // text gives an empty result, the same as an unknown name.
  for (const auto& [name, v] : companyCache(rt).company)
    if (name == field) return v.isChar() ? v.str() : "";
  return "";
}

// Builds the address from the locality, which is never cut, and whichever optional pieces still
// fit. Pieces are tried in order of importance but joined in the order of a written address, so
// the flags remember what was accepted until the end.
std::string x_SocAdresa(Runtime& rt, int width) {
  std::size_t w = static_cast<std::size_t>(std::max(width, 20));
  std::string locality = x_SocData(rt, col::LOCALITATE);
  // A sector takes the place of the county; the two are never shown together.
  std::string county = !x_SocData(rt, col::SECTOR).empty()  ? ",sec." + x_SocData(rt, col::SECTOR)
                       : !x_SocData(rt, col::JUDET).empty() ? ",jud." + x_SocData(rt, col::JUDET)
                                                            : "";
  std::string street;
  if (!x_SocData(rt, col::STRADA).empty())
    street = ",str." + x_SocData(rt, col::STRADA) +
             (x_SocData(rt, col::NR).empty() ? "" : ",nr." + x_SocData(rt, col::NR));
  std::string bl = x_SocData(rt, col::BLOC), sc = x_SocData(rt, col::SCARA),
              ap = x_SocData(rt, col::AP);
  // The first part present, from block through staircase to apartment, chooses the form: block A,
  // staircase 2, apartment 14 give ",bl.A/2/14", and without the block ",sc.2/14".
  std::string building = !bl.empty()   ? ",bl." + bl + "/" + sc + "/" + ap
                         : !sc.empty() ? ",sc." + sc + "/" + ap
                         : !ap.empty() ? ",ap." + ap
                                       : "";
  std::string postal =
      x_SocData(rt, col::COD_POSTAL).empty() ? "" : x_SocData(rt, col::COD_POSTAL) + "-";
  std::size_t len = locality.size();
  bool withCounty = false, withStreet = false, withBuilding = false, withPostal = false;
  // A piece goes in whole or not at all, and one that is refused does not stop the shorter ones
  // after it. With "Cluj-Napoca" (11) and ",jud.Cluj" (9) in a width of 27, a street of 25 is
  // refused, yet the postal piece "400114-" (7) still fits.
  auto fits = [&](const std::string& piece, bool& flag) {
    if (!piece.empty() && len + piece.size() <= w) {
      len += piece.size();
      flag = true;
    }
  };
  fits(county, withCounty);
  fits(street, withStreet);
  // A building makes no sense without its street, so it is tried only after the street was
  // accepted.
  if (withStreet) fits(building, withBuilding);
  fits(postal, withPostal);
  return (withPostal ? postal : "") + locality + (withStreet ? street : "") +
         (withBuilding ? building : "") + (withCounty ? county : "");
}

std::string x_Semnatura(Runtime& rt, const std::string& layout, int width, int line,
                        const std::string& product, const std::string& version) {
  const CompanyCache& c = companyCache(rt);
  bool otherOwner = x_SocData(rt, col::SH_NAME) != c.programOwner;
  std::string own = "Intocmit cu " + product + " " + version + ",";
  // A column is as wide as the longer of its two rows, which makes the width independent of the
  // line asked for.
  auto tokWidth = [&](char t) -> std::size_t {
    if (t == 'V') return std::string("Verificat,").size();
    if (t == 'I') return std::max(own.size(), otherOwner ? c.programOwner.size() : 0);
    const auto& s = c.signatories[static_cast<std::size_t>(t - '1')];
    return std::max(s.first.size(), s.second.size());
  };
  std::string tokens;
  // Other characters in layout are ignored, which also guarantees that t - '1' stays within 0..2
  // for signatories.
  for (char t : layout)
    if (std::string("123VI").find(t) != std::string::npos) tokens += t;
  // The narrowest possible row: the columns plus one blank between neighbours.
  auto total = [&] {
    std::size_t sum = 0;
    for (char t : tokens) sum += tokWidth(t);
    return sum + (tokens.empty() ? 0 : tokens.size() - 1);
  };
  // Columns are given up in this order until the rest fits: signatories first, the program's own
  // text last. Columns of 8 and 12 need 21, so a width of 14 drops "1" and keeps "2". Each step
  // removes all repeats of that character.
  const char* dropOrder = "123VI";
  for (int i = 0;
       i < 5 && !tokens.empty() && total() > static_cast<std::size_t>(std::max(width, 0)); ++i)
    tokens.erase(std::remove(tokens.begin(), tokens.end(), dropOrder[i]), tokens.end());
  if (tokens.empty()) return "";
  if (line == 0)
    return otherOwner ? padL("Intocmit de " + c.programOwner, static_cast<std::size_t>(width)) : "";
  std::size_t sum = 0;
  for (char t : tokens) sum += tokWidth(t);
  std::size_t room =
      static_cast<std::size_t>(width) > sum ? static_cast<std::size_t>(width) - sum : 0;
  std::size_t gaps = tokens.size() + 1;
  // Free room is shared between the margins and the gaps, and the remainder goes to the left
  // margin. Width 60 with columns 8 and 12 leaves 40 for 3 gaps: 14 + 8 + 13 + 12 + 13 = 60.
  std::size_t gap = room / gaps, first = gap + room % gaps;
  // With less than one blank per gap the margins vanish and single blanks separate the columns.
  // Width 22 with columns 8 and 12 gives a row of 21, shorter than the width.
  bool shortRoom = gap == 0;
  std::string out = shortRoom ? "" : std::string(first, ' ');
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    char t = tokens[i];
    std::string piece;
    if (t == 'V')
      piece = line == 1 ? "Verificat," : "";
    else if (t == 'I')
      piece = line == 1 ? own : (otherOwner ? c.programOwner : "");
    else
      piece = line == 1 ? c.signatories[t - '1'].first : c.signatories[t - '1'].second;
    // An empty piece is padded too, otherwise the columns to its right would shift.
    out += h_PadC(piece, static_cast<int>(tokWidth(t)));
    if (i + 1 < tokens.size()) out += shortRoom ? " " : std::string(gap, ' ');
  }
  if (!shortRoom) out += std::string(gap, ' ');
  return out;
}

// A name it does not know, or a value of the wrong type, leaves the cache untouched.
void x_WriteXs(Runtime& rt, const std::string& name, const Value& value) {
  CompanyCache& c = companyCache(rt);
  if (name == "xSocProg" && value.isChar()) c.programOwner = value.str();
  if (name == "xSocObj" && value.isArray()) {
    // The new list replaces all the fields; elements that are not {name, value} lists are skipped.
    c.company.clear();
    for (const Value& p : value.arrayRef()->items)
      if (p.isArray() && p.arrayRef()->items.size() >= 2)
        c.company.emplace_back(p.arrayRef()->items[0].str(), p.arrayRef()->items[1]);
  }
  if (name == "xSocFunctii" && value.isArray()) {
    const auto& items = value.arrayRef()->items;
    // Unlike the company fields, signatories are overwritten slot by slot: a short list or a
    // malformed element keeps the earlier entry.
    for (std::size_t i = 0; i < 3 && i < items.size(); ++i)
      if (items[i].isArray() && items[i].arrayRef()->items.size() >= 2)
        c.signatories[i] = {items[i].arrayRef()->items[0].str(),
                            items[i].arrayRef()->items[1].str()};
  }
}

std::string x_FileRight(const std::string& path, std::size_t n) {
  if (path.size() <= n) return path;
  // Four characters are set aside for the dots, so with n above 4 the result has at most n - 1.
  // With n of 4 or less only the dots remain.
  std::size_t keep = n > 4 ? n - 4 : 0;
  std::string right = path.substr(path.size() - keep);
  std::size_t sep = right.find('/');
  if (sep != std::string::npos) right = right.substr(sep);
  return "..." + right;
}

LinkRefusal& linkRefusal(Runtime& rt) {
  // The local struct gives the hook a type of its own, by which the runtime's extension is asked
  // for.
  struct Hook {
    LinkRefusal show;
  };
  return rt.ext<Hook>().show;
}

// Checks the linked database step by step: directory, catalogue, application, owner, then the
// wanted tables. Entries are registered only at the very end.
bool x_MapW(const MapHost& host, const std::string& code, const std::string& product,
            const std::vector<std::pair<std::string, std::string>>& tables, const Value& checks,
            bool quiet) {
  Env& env = envOf(host.env);
  // Nil keeps 'D'. In a text, 'D' wins over 'd' and 'd' over 'x', so "xd" warns; a text with none
  // of them checks strictly.
  char mode = 'D';
  if (checks.isLogical()) mode = checks.logical() ? 'D' : 'x';
  if (checks.isChar()) {
    const std::string& s = checks.str();
    mode = s.find('D') != std::string::npos   ? 'D'
           : s.find('d') != std::string::npos ? 'd'
           : s.find('x') != std::string::npos ? 'x'
                                              : 'D';
  }
  std::vector<std::string> lines;
  auto fail = [&](const std::string& line) {
    lines.push_back(line);
    if (quiet && host.refuse) host.refuse(lines);
    return false;
  };
  // A host without linkedDir is treated like an undefined variable.
  std::optional<std::string> dir = host.linkedDir ? host.linkedDir(code) : std::nullopt;
  if (!dir) return fail("fil_" + code + " -nu este definit !");
  std::string d = *dir;
  if (!d.empty() && d.back() != '/') d += '/';
  if (!env.exists(d + "FILES.DBF")) return fail("Nu este o baza de date de tip TAVIX: " + d);
  std::unique_ptr<table::Table> cat;
  if (!openReadOnly(env, d + "FILES.DBF", &cat).ok())
    return fail("Catalogul fisierelor din baza de date " + x_FileRight(d, 40) +
                " nu poate fi deschis");
  // Moves the catalogue to the entry of an alias, which fileOf and the NAME, USER and index reads
  // then use. The alias is cut or padded to four characters and compared with the lower-cased
  // field, so callers must pass it in lower case. An entry whose OPEN is filled counts only when
  // it contains code.
  auto row = [&](const std::string& alias) {
    std::string a = alias.substr(0, 4);
    a.resize(4, ' ');
    for (std::uint32_t r = 1; r <= cat->lastRec(); ++r) {
      if (!cat->goTo(r).ok() || cat->deleted()) continue;
      std::string open = trimBlanks(fieldText(*cat, col::OPEN));
      if (!open.empty() && open.find(code) == std::string::npos) continue;
      std::string ca = fieldText(*cat, col::ALIAS);
      if (lowerAscii(ca) == a) return true;
    }
    return false;
  };
  // Gives the directory of the current entry, with its closing separator and without the file
  // name. Call it only after row() has succeeded.
  auto fileOf = [&] {
    std::string path = trimBlanks(fieldText(*cat, col::PATH));
    return path.empty() ? d : h_AddSl(x_FileFnp(path, d));
  };
  if (!row("apl")) return fail("Fisierul aplicatii nedefinit in " + d);
  std::unique_ptr<table::Table> apl;
  if (!openReadOnly(env, fileOf() + trimBlanks(fieldText(*cat, col::NAME)) + ".DBF", &apl).ok())
    return fail("aplicatii din " + d);
  // The linked database must itself list this application code; the record found is not read
  // further.
  if (!findApl(*apl, code)) return fail(product + " -aplicatie nepermisa in " + d);
  if (!row("comp")) return fail("Fisierul societate nedefinit in " + d);
  std::unique_ptr<table::Table> comp;
  if (!openReadOnly(env, fileOf() + trimBlanks(fieldText(*cat, col::NAME)) + ".DBF", &comp).ok())
    return fail("societate din " + d);
  // Mode 'x' skips the comparison altogether. The names are compared trimmed, so ownerName must
  // come without padding blanks.
  if (mode != 'x' && goCurrentCompany(*comp).ok() &&
      trimBlanks(fieldText(*comp, col::SH_NAME)) != host.ownerName) {
    std::string line = "Proprietar date diferit in " + product + " si " + host.product;
    if (mode == 'D') return fail(line);
    if (host.warn) host.warn({line});
  }
  // Collected first and registered after the loop, so one undefined alias leaves the registry
  // without a half-mapped database.
  std::vector<MappedEntry> mapped;
  for (const auto& [alias, local] : tables) {
    if (!row(alias)) return fail(alias + " - nedefinit in " + d);
    MappedEntry e;
    e.alias = local.empty() ? alias : local;
    e.dir = fileOf();
    e.file = e.dir + trimBlanks(fieldText(*cat, col::NAME));
    e.title = trimBlanks(fieldText(*cat, col::USER));
    for (int i = 0; i < 8; ++i) {
      std::string n = trimBlanks(fieldText(*cat, ("INDF" + std::to_string(i + 1)).c_str()));
      // An unused slot stays empty; prefixing it would turn it into the name of the directory.
      e.indexes[static_cast<std::size_t>(i)] = n.empty() ? "" : e.dir + n;
    }
    e.key = trimBlanks(fieldText(*cat, col::INDK1));
    mapped.push_back(e);
  }
  for (const MappedEntry& e : mapped)
    if (host.registerEntry) host.registerEntry(e);
  return true;
}

std::string x_FileFnp(const std::string& file, const std::string& dir) {
  std::string error;
  std::string p = h_OsPath(trimBlanks(file), true, &error);
  // Tested after the conversion, because a %NAME% prefix may itself expand to an absolute path,
  // which must not be placed under dir.
  if (!p.empty() && p[0] == '/') return p;
  return (dir.empty() ? std::string() : h_AddSl(dir)) + p;
}

}  // namespace qv
