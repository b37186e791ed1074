// copyFileDurably: pieces, sync, rename.
#include "platform/os/file_copy.h"

#include <memory>
#include <vector>

namespace qv {

namespace {

// Fills tmp and reports the source's permission bits, but leaves tmp in place on failure, because
// copyFileDurably does the cleaning up.
Status copyInto(Env& env, const std::string& from, const std::string& tmp, unsigned* mode) {
  FileInfo info;
  QV_TRY(env.stat(from, &info));
  *mode = info.mode & 0777;
  std::unique_ptr<File> in, out;
  QV_TRY(env.open(from, OpenOptions{}, &in));
  OpenOptions o;
  o.write = o.create = o.truncate = true;
  // The temporary stays private to its owner while it is being filled. The source's bits are set
  // only after the copy has succeeded.
  o.createMode = 0600;
  QV_TRY(env.open(tmp, o, &out));
  std::uint64_t size = 0;
  QV_TRY(in->size(&size));
  std::vector<char> buf(kCopyPiece);
  for (std::uint64_t at = 0; at < size;) {
    std::size_t got = 0;
    QV_TRY(in->readAt(at, buf.data(), buf.size(), &got));
    // A source that became shorter after size() would otherwise loop here forever.
    if (got == 0) break;
    QV_TRY(out->writeAt(at, buf.data(), got));
    at += got;
  }
  return out->sync();
}

}  // namespace

Status copyFileDurably(Env& env, const std::string& from, const std::string& to) {
  std::string tmp = to + "~cp";
  unsigned mode = 0;
  Status s = copyInto(env, from, tmp, &mode);
  if (s.ok()) s = env.setMode(tmp, mode);
  if (s.ok()) s = env.rename(tmp, to);
  if (!s.ok()) (void)env.remove(tmp);
  return s;
}

}  // namespace qv
