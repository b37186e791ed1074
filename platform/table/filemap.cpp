// FileMap: mapping a local table file, growing the mapping with the file.
// Layer: platform/table.
#include "platform/table/filemap.h"

#ifndef _WIN32
#include <sys/mman.h>
#include <sys/vfs.h>
#endif

#include <algorithm>

namespace qv::table {

namespace {
// Mappings reserve address space well ahead of the file, so that a growing
// table rarely remaps; nothing beyond the file is ever touched.
constexpr std::uint64_t kMinReserve = 16ull << 20;
constexpr std::uint64_t kPage = 4096;

bool littleEndianHost() {
  return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
}
}  // namespace

#ifdef _WIN32
// Windows keeps to positional I/O: a mapped view would stop a pack or zap
// from cutting the file, and its byte-range locks do not cover views.
bool localFilesystem(int) {
  return false;
}

bool FileMap::reserve(std::uint64_t) {
  return false;
}
#else
bool localFilesystem(int fd) {
  struct statfs st;
  if (fd < 0 || ::fstatfs(fd, &st) != 0) return false;
  switch (static_cast<unsigned long>(st.f_type)) {
    case 0xEF53ul:      // ext2, ext3, ext4
    case 0x58465342ul:  // xfs
    case 0x9123683Eul:  // btrfs
    case 0x01021994ul:  // tmpfs
    case 0xF2F52010ul:  // f2fs
    case 0x3153464Aul:  // jfs
    case 0x2FC12FC1ul:  // zfs
      return true;
    default:  // nfs, cifs, smb2, fuse, overlay, ...: positional I/O only
      return false;
  }
}

bool FileMap::reserve(std::uint64_t end) {
  if (base_ && end <= cap_) return true;
  std::uint64_t cap = std::max(kMinReserve, end * 2);
  cap = (cap + kPage - 1) / kPage * kPage;
  int prot = PROT_READ | (write_ ? PROT_WRITE : 0);
  void* p = ::mmap(nullptr, cap, prot, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) return false;
  if (base_) ::munmap(base_, cap_);
  base_ = static_cast<unsigned char*>(p);
  cap_ = cap;
  return true;
}
#endif

FileMap::~FileMap() {
  detach();
}

void FileMap::detach() {
#ifndef _WIN32
  if (base_) ::munmap(base_, cap_);
#endif
  base_ = nullptr;
  cap_ = size_ = 0;
  file_ = nullptr;
  fd_ = -1;
}

void FileMap::attach(File& f, bool write) {
  detach();
  if (!littleEndianHost()) return;
  int fd = f.nativeHandle();
  if (!localFilesystem(fd)) return;
  file_ = &f;
  fd_ = fd;
  write_ = write && f.writable();
  std::uint64_t sz = 0;
  if (!f.size(&sz).ok() || !reserve(sz)) {
    detach();
    return;
  }
  size_ = sz;
}

Status FileMap::refresh() {
  if (!file_) return Status::Ok();
  std::uint64_t sz = 0;
  QV_TRY(file_->size(&sz));
  size_ = sz;
  return Status::Ok();
}

unsigned char* FileMap::at(std::uint64_t off, std::size_t n) {
  if (!base_) return nullptr;
  if (off + n > size_ && (!refresh().ok() || off + n > size_)) return nullptr;
  if (off + n > cap_ && !reserve(off + n)) return nullptr;
  return base_ + off;
}

void FileMap::forgetPages() {
#ifndef _WIN32
  if (base_) (void)::madvise(base_, cap_, MADV_DONTNEED);
#endif
}

std::uint32_t FileMap::load32(std::uint64_t off) {
  auto* p = reinterpret_cast<std::uint32_t*>(base_ + off);
  return __atomic_load_n(p, __ATOMIC_ACQUIRE);
}

void FileMap::store32(std::uint64_t off, std::uint32_t value) {
  auto* p = reinterpret_cast<std::uint32_t*>(base_ + off);
  __atomic_store_n(p, value, __ATOMIC_RELEASE);
}

}  // namespace qv::table
