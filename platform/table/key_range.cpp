// The records filed under a key prefix. See key_range.h.
//
// Layer: platform/table.
#include "platform/table/key_range.h"

#include <string>

#include "platform/table/read_hold.h"

namespace qv::table {

Status recordsUnder(Table& t, int n, const Value& prefix, std::vector<std::uint32_t>* out) {
  out->clear();
  QV_TRY(t.flush());
  NtxFile* x = t.index(n);
  if (!x) return Status(StatusCode::Invalid, t.path() + ": no order " + std::to_string(n));
  std::string k;
  QV_TRY(keyBytes(prefix, x->keySize(), x->keyDec(), false, &k));
  std::uint32_t last = t.lastRec();
  NtxFile::Entry e;
  bool resume = false, done = false;
  while (!done) {
    QV_TRY(x->beginRead());
    NtxFile::Cursor c;
    Status s;
    if (!resume) {
      s = x->seek(k, false, &c);
    } else {
      // After the last entry read; when it went meanwhile, where it was.
      bool exact = false;
      s = x->locate(e.key, e.recno, &c, &exact);
      if (s.ok() && exact) s = x->next(&c);
    }
    for (int read = 0; s.ok(); ++read) {
      if (c.atEnd()) {
        done = true;
        break;
      }
      if (read == ReadHold::kRelaxEvery) break;
      s = x->entry(c, &e);
      if (!s.ok()) break;
      if (e.key.compare(0, k.size(), k) != 0) {
        done = true;
        break;
      }
      // A record another workstation added since the count was read.
      if (e.recno > last) last = t.lastRec();
      if (e.recno < 1 || e.recno > last) {
        s = Status(StatusCode::Corrupt, x->path() + ": index points beyond the table");
        break;
      }
      out->push_back(e.recno);
      s = x->next(&c);
    }
    x->endRead();
    QV_TRY(s);
    resume = true;
  }
  return Status::Ok();
}

}  // namespace qv::table
