// DbfFile: header parsing and checks, record I/O. Layer: platform/table.
#include "platform/table/dbf.h"

#include <algorithm>

#include <cstring>
#include <vector>

#include "platform/table/bytes.h"
#include "platform/table/dbf_format.h"
#include "platform/table/lock_scheme.h"

namespace qv::table {

namespace {
bool validFlag(unsigned char c) {
  return c == ' ' || c == '*';
}
Status badFlag(const std::string& path, std::uint32_t recno) {
  return Status(StatusCode::Corrupt, path + ": record " + std::to_string(recno) +
                                         " does not start with a deletion flag");
}
}  // namespace

Status parseDbfHeader(const unsigned char* p, std::size_t n, std::uint64_t fileSize,
                      Structure* fields, int* hdrLen, int* recLen, std::uint32_t* count,
                      bool* hasMemo) {
  using namespace dbf;
  auto corrupt = [](const std::string& why) { return Status(StatusCode::Corrupt, why); };
  if (n < static_cast<std::size_t>(kHeaderSize) + 1) return corrupt("table header truncated");
  unsigned v = p[kVersion];
  if ((v & 0x07) != 0x03) return corrupt("not a dBase III table (version byte)");
  *hasMemo = (v & 0x80) != 0;
  *count = get32(p + kRecordCount);
  *hdrLen = get16(p + kHeaderLength);
  *recLen = get16(p + kRecordLength);
  if (*hdrLen < kHeaderSize + kFieldSize + 1 || static_cast<std::size_t>(*hdrLen) > n)
    return corrupt("header length out of range");
  fields->clear();
  int off = 1;
  bool ended = false;
  for (int pos = kHeaderSize; pos + 1 <= *hdrLen; pos += kFieldSize) {
    if (p[pos] == kTerminator) {
      ended = true;
      break;
    }
    if (pos + kFieldSize > *hdrLen) return corrupt("field descriptors overrun the header");
    const unsigned char* d = p + pos;
    FieldDesc f;
    for (int i = 0; i < kFieldNameLen && d[i]; ++i) f.name += static_cast<char>(d[i]);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    f.type = static_cast<char>(d[kFieldType]);
    f.width = d[kFieldWidth];
    f.dec = d[kFieldDecimals];
    if (f.type == 'F') f.type = 'N';
    if (f.type == 'C') {
      f.width += f.dec * 256;
      f.dec = 0;
    }
    switch (f.type) {
      case 'C':
      case 'N':
      case 'D':
      case 'L':
      case 'M':
        break;
      default:
        return corrupt("field " + f.name + ": unsupported type");
    }
    if (f.name.empty() || f.width <= 0)
      return corrupt("field descriptor " + std::to_string(fields->size() + 1) + " is damaged");
    if ((f.type == 'D' && f.width != 8) || (f.type == 'L' && f.width != 1) ||
        (f.type == 'M' && f.width != 10) || (f.type == 'N' && f.width > 32))
      return corrupt("field " + f.name + ": width does not fit its type");
    f.offset = off;
    off += f.width;
    fields->push_back(f);
    if (fields->size() > static_cast<std::size_t>(kMaxFields)) return corrupt("too many fields");
  }
  if (!ended) return corrupt("field descriptors not terminated");
  if (fields->empty()) return corrupt("table without fields");
  // The records start right after the terminator, or after one zero padding
  // byte (written by some xBase programs); any other length would read
  // every record shifted.
  int exact = kHeaderSize + kFieldSize * static_cast<int>(fields->size()) + 1;
  if (*hdrLen != exact && !(*hdrLen == exact + 1 && (p[exact] == 0 || *count == 0)))
    return corrupt("header length disagrees with the field descriptors");
  if (off != *recLen) return corrupt("record length disagrees with the fields");
  std::uint64_t need =
      static_cast<std::uint64_t>(*hdrLen) + static_cast<std::uint64_t>(*count) * *recLen;
  if (fileSize < need)
    return corrupt("table truncated: header says " + std::to_string(*count) + " records");
  // The first record, when the header region read covers it, starts with a
  // deletion flag: a header length that is off shows here.
  if (*count > 0 && static_cast<std::size_t>(*hdrLen) < n && !validFlag(p[*hdrLen]))
    return corrupt("record 1 does not start with a deletion flag");
  return Status::Ok();
}

Status DbfFile::create(Env& env, const std::string& path, Structure fields) {
  using namespace dbf;
  QV_TRY(normalizeStructure(fields));
  bool memo = false;
  for (const auto& f : fields) memo |= f.type == 'M';
  int hdrLen = kHeaderSize + kFieldSize * static_cast<int>(fields.size()) + 1;
  std::vector<unsigned char> h(static_cast<std::size_t>(hdrLen) + 1, 0);
  h[kVersion] = memo ? kWithMemo : kPlain;
  int y, m, d;
  env.today(&y, &m, &d);
  h[kUpdateYear] = static_cast<unsigned char>(y - 1900);
  h[kUpdateYear + 1] = static_cast<unsigned char>(m);
  h[kUpdateYear + 2] = static_cast<unsigned char>(d);
  put16(&h[kHeaderLength], static_cast<std::uint32_t>(hdrLen));
  put16(&h[kRecordLength], static_cast<std::uint32_t>(table::recordLength(fields)));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    unsigned char* p = &h[kHeaderSize + kFieldSize * i];
    std::memcpy(p, fields[i].name.data(), fields[i].name.size());
    p[kFieldType] = static_cast<unsigned char>(fields[i].type);
    p[kFieldWidth] = static_cast<unsigned char>(fields[i].width & 0xFF);
    p[kFieldDecimals] =
        static_cast<unsigned char>(fields[i].type == 'C' ? fields[i].width >> 8 : fields[i].dec);
  }
  h[static_cast<std::size_t>(hdrLen) - 1] = kTerminator;
  h[static_cast<std::size_t>(hdrLen)] = kEofMark;
  std::unique_ptr<File> f;
  OpenOptions o;
  // A table another workstation has open is not made anew under it (its
  // open sentinel says so). Written over an old file first and cut to size
  // after: a file never shrinks below a header while it is looked at.
  // A new file whose header could not be written (disk full) is removed:
  // a file without its header would refuse every later open.
  o.write = o.create = true;
  bool existed = env.exists(path);
  QV_TRY(env.open(path, o, &f));
  Status busy = f->tryLock(locks::kOpenSentinel, 1, LockKind::Exclusive);
  if (busy.is(StatusCode::Locked))
    return Status(StatusCode::Locked, path + ": in use by another workstation", busy.sysErrno());
  Status s = f->writeAt(0, h.data(), h.size());
  if (s.ok()) s = f->truncate(h.size());
  if (!s.ok() && !existed) {
    f.reset();
    (void)env.remove(path);
  }
  return s;
}

Status DbfFile::open(Env& env, const std::string& path, bool write, std::unique_ptr<DbfFile>* out) {
  std::unique_ptr<DbfFile> t(new DbfFile());
  t->env_ = &env;
  OpenOptions o;
  o.write = write;
  QV_TRY(env.open(path, o, &t->file_));
  // The header first, the size after: another workstation appends by writing
  // the record before the count, so the size read later always covers it.
  std::vector<unsigned char> h(65535);
  std::size_t got = 0;
  QV_TRY(t->file_->readAt(0, h.data(), h.size(), &got));
  std::uint64_t size = 0;
  QV_TRY(t->file_->size(&size));
  std::uint32_t count = 0;
  Status s = parseDbfHeader(h.data(), got, size, &t->fields_, &t->hdrLen_, &t->recLen_, &count,
                            &t->hasMemo_);
  if (!s.ok()) return Status(s.code(), path + ": " + s.detail());
  bool memoField = false;
  for (const auto& f : t->fields_) memoField |= f.type == 'M';
  t->hasMemo_ = memoField;
  *out = std::move(t);
  return Status::Ok();
}

Status DbfFile::peekCount(std::uint32_t* count) {
  if (map_.at(dbf::kRecordCount, 4)) {
    *count = map_.load32(dbf::kRecordCount);
    return Status::Ok();
  }
  unsigned char b[4];
  QV_TRY(file_->readExact(dbf::kRecordCount, b, 4));
  *count = get32(b);
  return Status::Ok();
}

Status DbfFile::readCount(std::uint32_t* count) {
  QV_TRY(peekCount(count));
  return checkSize(*count);
}

Status DbfFile::checkSize(std::uint32_t count) {
  if (map_.active()) {
    // The size last seen (or grown by our own appends) is enough when it
    // covers the count; otherwise it is read again.
    if (map_.size() < recordOffset(count + 1)) QV_TRY(map_.refresh());
    if (map_.size() < recordOffset(count + 1))
      return Status(StatusCode::Corrupt, path() + ": table truncated below its record count");
    return Status::Ok();
  }
  std::uint64_t size = 0;
  QV_TRY(file_->size(&size));
  if (size < recordOffset(count + 1))
    return Status(StatusCode::Corrupt, path() + ": table truncated below its record count");
  return Status::Ok();
}

Status DbfFile::writeCount(std::uint32_t count) {
  unsigned char b[8];
  int y, m, d;
  env_->today(&y, &m, &d);
  b[0] = static_cast<unsigned char>(y - 1900);
  b[1] = static_cast<unsigned char>(m);
  b[2] = static_cast<unsigned char>(d);
  put32(b + 3, count);
  QV_TRY(guard(dbf::kUpdateYear, 7));
  if (unsigned char* m = map_.writable() ? map_.at(dbf::kUpdateYear, 7) : nullptr) {
    // The date, then the count in one store after the records it counts.
    std::memcpy(m, b, 3);
    map_.store32(dbf::kRecordCount, count);
    return Status::Ok();
  }
  return file_->writeAt(dbf::kUpdateYear, b, 7);
}

Status DbfFile::readRecord(std::uint32_t recno, char* buf) {
  if (const unsigned char* m = map_.at(recordOffset(recno), static_cast<std::size_t>(recLen_)))
    std::memcpy(buf, m, static_cast<std::size_t>(recLen_));
  else
    QV_TRY(file_->readExact(recordOffset(recno), buf, static_cast<std::size_t>(recLen_)));
  if (!validFlag(static_cast<unsigned char>(buf[0]))) return badFlag(path(), recno);
  return Status::Ok();
}

Status DbfFile::peekRecord(std::uint32_t recno, std::vector<char>* scratch, const char** out) {
  const std::size_t n = static_cast<std::size_t>(recLen_);
  if (const unsigned char* m = map_.at(recordOffset(recno), n)) {
    *out = reinterpret_cast<const char*>(m);
  } else {
    scratch->resize(n);
    QV_TRY(file_->readExact(recordOffset(recno), scratch->data(), n));
    *out = scratch->data();
  }
  if (!validFlag(static_cast<unsigned char>(**out))) return badFlag(path(), recno);
  return Status::Ok();
}

Status DbfFile::readRecords(std::uint32_t first, std::uint32_t count, char* buf) {
  QV_TRY(file_->readExact(recordOffset(first), buf, static_cast<std::size_t>(recLen_) * count));
  for (std::uint32_t i = 0; i < count; ++i)
    if (!validFlag(static_cast<unsigned char>(buf[static_cast<std::size_t>(i) * recLen_])))
      return badFlag(path(), first + i);
  return Status::Ok();
}

Status DbfFile::writeRecord(std::uint32_t recno, const char* buf, bool last) {
  std::size_t n = static_cast<std::size_t>(recLen_);
  QV_TRY(guard(recordOffset(recno), last ? n + 1 : n));
  if (!last) {
    if (unsigned char* m = map_.writable() ? map_.at(recordOffset(recno), n) : nullptr) {
      std::memcpy(m, buf, n);
      return Status::Ok();
    }
    return file_->writeAt(recordOffset(recno), buf, n);
  }
  // The record and its end mark in one write (it grows the file).
  scratch_.assign(buf, buf + recLen_);
  scratch_.push_back(static_cast<char>(dbf::kEofMark));
  QV_TRY(file_->writeAt(recordOffset(recno), scratch_.data(), scratch_.size()));
  map_.grown(recordOffset(recno) + scratch_.size());
  return Status::Ok();
}

// Cut first, then the end mark written over the byte kept after the last
// record: a disk with no room left still takes it (nothing grows), and a
// mark that cannot be written leaves no more than one byte past the records.
Status DbfFile::truncateTo(std::uint32_t count) {
  char eof = static_cast<char>(dbf::kEofMark);
  const std::uint64_t end = recordOffset(count + 1);
  std::uint64_t size = 0;
  QV_TRY(file_->size(&size));
  QV_TRY(guard(end + 1, 0));
  if (size > end + 1) QV_TRY(file_->truncate(end + 1));
  map_.setSize(std::min(size, end + 1));
  QV_TRY(guard(end, 1));
  QV_TRY(file_->writeAt(end, &eof, 1));
  map_.grown(end + 1);
  return Status::Ok();
}

Status DbfFile::writeRaw(std::uint64_t off, const char* buf, std::size_t n) {
  QV_TRY(guard(off, n));
  QV_TRY(file_->writeAt(off, buf, n));
  map_.grown(off + n);
  return Status::Ok();
}

Status DbfFile::resync() {
  if (!map_.active()) return Status::Ok();
  std::uint64_t size = 0;
  QV_TRY(file_->size(&size));
  map_.setSize(size);
  return Status::Ok();
}

}  // namespace qv::table
