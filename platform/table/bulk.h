// Bulk operations over whole tables: structure copies, append from another
// table, copy to a table or to fixed-width (SDF) or delimited text, locate and
// continue, evaluation over a scope.
//
// Layer: platform/table. Records are visited in the source's controlling
// order, skipping what navigation skips (filter; deleted records while
// the source's settings hide them: the copy steps that must carry deleted
// records switch hideDeleted off around the call). Fields are matched by name; a
// field of another type is left blank. Text files are written through the
// Env with CR LF line ends and a final 0x1A, as xBase programs expect.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/table/table.h"

namespace qv::table {

// Which records an operation covers, as in "ALL", "NEXT n", "REST", "RECORD n".
struct Scope {
  enum Kind { All, Next, Rest, Record } kind = All;
  std::uint32_t n = 0;
  std::function<bool()> forCond;    // records for which it is false are passed over
  std::function<bool()> whileCond;  // stops at the first record for which it is false
};

Status copyStructure(Table& src, const std::string& path);
// Copies matching fields of the visited records of src into new records of dst.
Status appendFrom(Table& dst, Table& src, const Scope& scope = {});
Status copyTo(Table& src, const std::string& path, const Scope& scope = {});
Status copyToSdf(Table& src, const std::string& path, const Scope& scope = {});
Status copyToDelimited(Table& src, const std::string& path, char delimiter = '"',
                       char separator = ',', const Scope& scope = {});
// Runs f on each record of the scope; f returning false stops early.
Status evalRecords(Table& t, const Scope& scope, const std::function<bool()>& f);
// LOCATE: the first visible record from the top (or in the scope) for which
// cond holds; found() tells, end of file when none. continueLocate goes on
// from the next record.
Status locate(Table& t, const std::function<bool()>& cond, const Scope& scope = {});
Status continueLocate(Table& t, const std::function<bool()>& cond);

}  // namespace qv::table
