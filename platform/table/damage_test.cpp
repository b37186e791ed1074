// Damaged input: every kind of broken DBF, NTX and DBT gives a clear status,
// never a crash or a silently wrong answer; a full disk leaves the table as
// it was.
#include <fstream>

#include <gtest/gtest.h>

#include "platform/os/fault_env.h"
#include "platform/table/bytes.h"
#include "platform/table/table.h"
#include "platform/table/test_util.h"

namespace qv::table {
namespace {

using testing::fld;
using testing::TempDir;

class Damage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        Table::create(Env::posix(), d.file("T.DBF"), {fld("K", 'C', 8), fld("N", 'N', 5)}).ok());
    std::unique_ptr<Table> t;
    ASSERT_TRUE(Table::open(Env::posix(), d.file("T.DBF"), {true, false}, nullptr, &t).ok());
    for (int i = 0; i < 300; ++i) {
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(1, Value::chr("K" + std::to_string(1000 + i))).ok());
    }
    ASSERT_TRUE(t->createIndex(d.file("T.NTX"), "K").ok());
    ASSERT_TRUE(t->close().ok());
  }
  // Overwrites bytes of a file.
  void patch(const std::string& name, std::uint64_t off, const std::string& bytes) {
    std::fstream f(d.file(name), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(off));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string le32(std::uint32_t v) {
    unsigned char b[4];
    put32(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
  }
  std::string le16(std::uint32_t v) {
    unsigned char b[2];
    put16(b, v);
    return std::string(reinterpret_cast<char*>(b), 2);
  }
  Status openTable(std::unique_ptr<Table>* t) {
    return Table::open(Env::posix(), d.file("T.DBF"), {}, nullptr, t);
  }
  // Opens table and index and walks the whole index; the first failure.
  Status walkIndex() {
    std::unique_ptr<Table> t;
    QV_TRY(openTable(&t));
    QV_TRY(t->openIndex(d.file("T.NTX")));
    QV_TRY(t->goTop());
    for (int guard = 0; !t->eof() && guard < 10000; ++guard) QV_TRY(t->skip(1));
    QV_TRY(t->seek(Value::chr("K1150"), SeekMode::Exact));
    return t->goBottom();
  }
  TempDir d;
};

TEST_F(Damage, BrokenTablesAreRefusedWithAReason) {
  std::uint64_t size = std::filesystem::file_size(d.file("T.DBF"));
  struct Case {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"truncated", [&] { std::filesystem::resize_file(d.file("T.DBF"), size - 40); }},
      {"record length", [&] { patch("T.DBF", 10, le16(20)); }},
      {"header length", [&] { patch("T.DBF", 8, le16(40000)); }},
      {"record count", [&] { patch("T.DBF", 4, le32(0x7FFFFFFF)); }},
      {"field type", [&] { patch("T.DBF", 32 + 11, "X"); }},
      {"terminator", [&] { patch("T.DBF", 32 + 64, "A"); }},
      {"version", [&] { patch("T.DBF", 0, "\x07"); }},
  };
  std::string good;
  {
    std::ifstream f(d.file("T.DBF"), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(f), {});
  }
  for (auto& c : cases) {
    c.damage();
    std::unique_ptr<Table> t;
    Status s = openTable(&t);
    EXPECT_EQ(s.code(), StatusCode::Corrupt) << c.what << ": " << s.toString();
    EXPECT_NE(s.detail().find("T.DBF"), std::string::npos) << c.what;
    std::ofstream(d.file("T.DBF"), std::ios::binary | std::ios::trunc) << good;
  }
  std::unique_ptr<Table> t;
  EXPECT_TRUE(openTable(&t).ok());
}

TEST_F(Damage, BrokenIndexesAreRefusedWithAReason) {
  ASSERT_TRUE(walkIndex().ok());
  std::string good;
  {
    std::ifstream f(d.file("T.NTX"), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(f), {});
  }
  std::uint32_t root = get32(reinterpret_cast<const unsigned char*>(good.data()) + 4);
  ASSERT_GT(root, 1024u);  // several pages: the root is a branch page
  struct Case {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"root outside", [&] { patch("T.NTX", 4, le32(1u << 30)); }},
      {"key size vs item size", [&] { patch("T.NTX", 14, le16(9)); }},
      {"key size vs expression",
       [&] { patch("T.NTX", 12, le16(7 + 8)), patch("T.NTX", 14, le16(7)); }},
      {"child outside",
       [&] { patch("T.NTX", root + 2 + 2 * 0, le16(1020)); }},  // slot offset too far
      {"child page pointer",
       [&] {
         std::uint16_t off = get16(reinterpret_cast<const unsigned char*>(good.data()) + root + 2);
         patch("T.NTX", root + off, le32(50u * 1024 * 1024));
       }},
      {"cycle",
       [&] {
         std::uint16_t off = get16(reinterpret_cast<const unsigned char*>(good.data()) + root + 2);
         std::uint32_t child =
             get32(reinterpret_cast<const unsigned char*>(good.data()) + root + off);
         std::uint16_t coff =
             get16(reinterpret_cast<const unsigned char*>(good.data()) + child + 2);
         patch("T.NTX", child + coff,
               le32(root));  // the child's first item points back at the root
       }},
      {"record beyond table",
       [&] {
         std::uint16_t off = get16(reinterpret_cast<const unsigned char*>(good.data()) + root + 2);
         patch("T.NTX", root + off + 4, le32(99999));
       }},
      {"key count", [&] { patch("T.NTX", root, le16(999)); }},
      {"truncated", [&] { std::filesystem::resize_file(d.file("T.NTX"), root); }},
  };
  for (auto& c : cases) {
    c.damage();
    Status s = walkIndex();
    EXPECT_EQ(s.code(), StatusCode::Corrupt) << c.what << ": " << s.toString();
    EXPECT_NE(s.detail().find("T.NTX"), std::string::npos) << c.what << ": " << s.toString();
    std::ofstream(d.file("T.NTX"), std::ios::binary | std::ios::trunc) << good;
  }
  EXPECT_TRUE(walkIndex().ok());
}

TEST_F(Damage, AMemoPointerOutsideTheMemoFileIsReported) {
  ASSERT_TRUE(Table::create(Env::posix(), d.file("M.DBF"), {fld("NOTE", 'M')}).ok());
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::open(Env::posix(), d.file("M.DBF"), {}, nullptr, &t).ok());
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(t->put(1, Value::memo("text")).ok());
  ASSERT_TRUE(t->unlockAll().ok());
  std::filesystem::resize_file(d.file("M.DBT"), 512);  // the text's block is gone
  ASSERT_TRUE(t->goTo(1).ok());
  Value v;
  EXPECT_EQ(t->readField(1, &v).code(), StatusCode::Corrupt);
  EXPECT_EQ(v.str(), "");
}

TEST_F(Damage, AFullDiskLeavesTheTableAsItWas) {
  FaultEnv env(Env::posix());
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::open(env, d.file("T.DBF"), {}, nullptr, &t).ok());
  ASSERT_TRUE(t->openIndex(d.file("T.NTX")).ok());
  env.plan.writeBudget = 0;
  Status s = t->append();
  EXPECT_EQ(s.code(), StatusCode::DiskFull);
  EXPECT_EQ(t->lastRec(), 300u);
  EXPECT_TRUE(t->lockedRecords().empty());
  ASSERT_TRUE(t->goTo(3).ok());
  ASSERT_TRUE(t->lockRecord().ok());
  ASSERT_TRUE(t->put(2, Value::num(5)).ok());
  EXPECT_EQ(t->flush().code(), StatusCode::DiskFull);
  std::unique_ptr<Table> other;
  ASSERT_TRUE(openTable(&other).ok());
  ASSERT_TRUE(other->goTo(3).ok());
  EXPECT_EQ(other->get(2).num(), 0);  // the files still hold the old record
  EXPECT_EQ(other->lastRec(), 300u);
  // The change stays in the buffer and goes out once there is room again.
  env.plan.writeBudget = UINT64_MAX;
  EXPECT_TRUE(t->unlockAll().ok());
  ASSERT_TRUE(other->goTo(3).ok());
  EXPECT_EQ(other->get(2).num(), 5);
  t.reset();
  other.reset();
  EXPECT_TRUE(walkIndex().ok());
}

}  // namespace
}  // namespace qv::table
