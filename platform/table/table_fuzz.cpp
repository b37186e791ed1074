// libFuzzer target: damaged DBF, NTX and DBT files must give a status, never
// a crash, a hang or a read out of bounds. The first input byte picks the
// file under test; the rest is its contents:
//   0  the table file itself: open it and read every field of its records
//   1  the index of a known good table: walk and seek, then (on a fresh
//      copy of the table, exclusive or shared by the first byte) append,
//      replace keys and delete through it
//   2  the memo file of a known good table: read each record's memo
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/table/table.h"

namespace {

using namespace qv;
using namespace qv::table;

struct Files {
  std::string dir;
  std::string good, memoTable, goodNtx;
  std::string goodBytes;  // the good table as first written
  Files() {
    char t[] = "/tmp/qv_fuzz_XXXXXX";
    dir = ::mkdtemp(t);
    good = dir + "/GOOD.DBF";
    memoTable = dir + "/MEMO.DBF";
    FieldDesc k{"K", 'C', 6, 0, 0}, n{"N", 'N', 6, 1, 0}, m{"M", 'M', 10, 0, 0};
    (void)Table::create(Env::posix(), good, {k, n});
    std::unique_ptr<Table> tb;
    if (Table::open(Env::posix(), good, {true, false}, nullptr, &tb).ok()) {
      for (int i = 0; i < 80; ++i) {
        (void)tb->append();
        (void)tb->put(1, Value::chr("K" + std::to_string(i * 37 % 100)));
      }
      (void)tb->close();
    }
    std::ifstream in(good, std::ios::binary);
    goodBytes.assign(std::istreambuf_iterator<char>(in), {});
    (void)Table::create(Env::posix(), memoTable, {k, m});
    if (Table::open(Env::posix(), memoTable, {true, false}, nullptr, &tb).ok()) {
      for (int i = 1; i <= 6; ++i) {
        (void)tb->append();
        std::string digits = std::to_string(i * 2 - 1);
        std::string f(10 - digits.size(), ' ');
        (void)tb->put(1, Value::chr("R"));
        (void)tb->flush();
        // Point straight at blocks 1, 3, 5, ... of whatever DBT the input is.
        std::fstream raw(memoTable, std::ios::in | std::ios::out | std::ios::binary);
        raw.seekp(static_cast<std::streamoff>(32 * 3 + 1 + (i - 1) * 17 + 1 + 6));
        raw << f << digits;
      }
      (void)tb->close();
    }
  }
};

void write(const std::string& p, const std::uint8_t* d, std::size_t n) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(d), static_cast<std::streamsize>(n));
}

void readAll(Table& t) {
  std::uint32_t n = std::min<std::uint32_t>(t.lastRec(), 300);
  for (std::uint32_t r = 1; r <= n; ++r) {
    if (!t.goTo(r).ok()) return;
    for (int i = 1; i <= t.fieldCount(); ++i) (void)t.get(i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Files files;
  if (size < 1) return 0;
  int mode = data[0] % 3;
  bool exclusive = (data[0] / 3) & 1;
  ++data;
  --size;
  std::unique_ptr<Table> t;
  if (mode == 0) {
    std::string p = files.dir + "/T.DBF";
    write(p, data, size);
    static const std::uint8_t emptyMemo[512] = {1};
    write(files.dir + "/T.DBT", emptyMemo, sizeof emptyMemo);
    if (Table::open(Env::posix(), p, {true, true}, nullptr, &t).ok()) readAll(*t);
  } else if (mode == 1) {
    std::string p = files.dir + "/T.NTX";
    write(p, data, size);
    if (!Table::open(Env::posix(), files.good, {true, false}, nullptr, &t).ok()) return 0;
    if (!t->openIndex(p).ok()) return 0;
    if (t->goTop().ok())
      for (int i = 0; i < 500 && !t->eof() && t->skip(1).ok(); ++i) {
      }
    (void)t->seek(Value::chr("K5"), SeekMode::Exact);
    (void)t->seek(Value::chr("K5"), SeekMode::Last);
    if (t->goBottom().ok())
      for (int i = 0; i < 500 && !t->bof() && t->skip(-1).ok(); ++i) {
      }
    (void)t->close();
    t.reset();
    // The write paths, on a copy of the table the writes cannot spoil.
    std::string copy = files.dir + "/W.DBF";
    write(copy, reinterpret_cast<const std::uint8_t*>(files.goodBytes.data()),
          files.goodBytes.size());
    if (!Table::open(Env::posix(), copy, {exclusive, false}, nullptr, &t).ok()) return 0;
    if (!t->openIndex(p).ok()) return 0;
    for (int i = 0; i < 40; ++i) {
      if (!t->append().ok() || !t->put(1, Value::chr("A" + std::to_string(i * 7919 % 100))).ok())
        break;
      (void)t->unlockAll();
    }
    for (std::uint32_t r = 3; r < 80; r += 9) {
      if (!t->goTo(r).ok() || !t->lockRecord().ok()) continue;
      (void)t->put(1, Value::chr("ZZ" + std::to_string(r)));
      (void)(r % 2 ? t->deleteRecord() : t->flush());
      (void)t->unlockAll();
    }
    (void)t->verifyIndexes();
    (void)t->close();
  } else {
    write(files.dir + "/MEMO.DBT", data, size);
    if (Table::open(Env::posix(), files.memoTable, {true, true}, nullptr, &t).ok()) readAll(*t);
  }
  return 0;
}
