// FileMap: a shared memory mapping of a table file on a local disk, so that
// shared use reads and writes the hot bytes (the DBF record count, records,
// NTX pages) without a system call each.
//
// Layer: platform/table, over platform/os and Linux mmap. Only files on a
// local filesystem are mapped (ext2/3/4, xfs, btrfs, tmpfs, f2fs, jfs, zfs):
// there the page cache keeps a mapping and every process's pread/pwrite
// coherent, so workstations that map and workstations that do not see the
// same bytes at once. On network shares (nfs, cifs, smb2, ...), on overlay
// filesystems and for Files without a descriptor, nothing is mapped and
// callers keep positional reads and writes.
//
// Guarantees:
//  1. at() hands out bytes only below size(), the file size as last seen or
//     grown by our own writes: a mapping faults beyond the end of its file,
//     so the caller grows the file with writeAt() and then calls grown().
//  2. The reserved address range grows as the file does (the mapping is
//     remade); a pointer from at() is good until the next at() or refresh().
//  3. load32()/store32() read and store an aligned little-endian 32-bit
//     field (the DBF record count) in one access: a store is ordered after
//     the bytes it counts, a load before the reads that follow it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/env.h"

namespace qv::table {

class FileMap {
 public:
  FileMap() = default;
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;
  ~FileMap();

  // Maps f (read-write when `write`) when it lies on a local filesystem;
  // otherwise active() stays false.
  void attach(File& f, bool write);
  void detach();
  bool active() const { return base_ != nullptr; }
  bool writable() const { return base_ != nullptr && write_; }
  std::uint64_t size() const { return size_; }
  // Reads the file size again (another workstation grew the file).
  Status refresh();
  // Our own write made the file at least `end` bytes long.
  void grown(std::uint64_t end) {
    if (end > size_) size_ = end;
  }
  // The file is `len` bytes long now (cut by pack, zap or a rebuilt index).
  void setSize(std::uint64_t len) { size_ = len; }
  // The mapped bytes [off, off+n) when they lie below size() (refreshing the
  // size once when they do not), else nullptr: the caller reads or writes
  // through the File instead.
  unsigned char* at(std::uint64_t off, std::size_t n);

  // The pages mapped in so far are handed back to the page cache (a read
  // after it maps them in again from there): a walk over a whole file does
  // not keep all of it resident in this process. Nothing is lost, written
  // pages included: the mapping is shared, its bytes are the file's.
  void forgetPages();

  std::uint32_t load32(std::uint64_t off);               // at(off, 4) must hold
  void store32(std::uint64_t off, std::uint32_t value);  // at(off, 4) must hold

 private:
  bool reserve(std::uint64_t end);
  File* file_ = nullptr;
  int fd_ = -1;
  bool write_ = false;
  unsigned char* base_ = nullptr;
  std::uint64_t cap_ = 0, size_ = 0;
};

// True when the descriptor's filesystem keeps mappings and read/write
// coherent across processes (a local disk or memory filesystem).
bool localFilesystem(int fd);

}  // namespace qv::table
