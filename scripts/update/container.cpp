// The "HUPD:" container: reading with every length checked, writing in
// chunks of at most 999 bytes.
#include "scripts/update/container.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

#include "platform/value/text.h"

namespace qv::scripts::update {

namespace {

// Inflates exactly `in` into *out, which must come to `expected` bytes.
bool inflateChunk(std::string_view in, std::size_t expected, std::string* out) {
  // Zeroed fields make zlib use its own allocator and tell inflateInit that no input is present
  // yet.
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  std::size_t start = out->size();
  char buf[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    std::size_t got = sizeof buf - zs.avail_out;
    // Checked before appending, so *out never grows past the declared length; setting an error
    // code and not returning lets inflateEnd still free the stream state.
    if (out->size() - start + got > expected) {
      rc = Z_DATA_ERROR;
      break;
    }
    out->append(buf, got);
    if (rc == Z_BUF_ERROR && got == 0) break;  // input ended before the stream
    if (rc == Z_BUF_ERROR) rc = Z_OK;
  }
  // Bytes left over after the stream's end are refused, as well as a short or unfinished stream.
  bool ok = rc == Z_STREAM_END && zs.avail_in == 0 && out->size() - start == expected;
  inflateEnd(&zs);
  return ok;
}

std::string deflateAll(std::string_view in) {
  uLongf cap = compressBound(static_cast<uLong>(in.size()));
  std::string out(cap, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &cap, reinterpret_cast<const Bytef*>(in.data()),
            static_cast<uLong>(in.size()), Z_BEST_COMPRESSION);
  out.resize(cap);
  return out;
}

// A chunk's body: the 8-byte length and the stream.
std::string chunkBody(std::string_view piece) {
  std::string body(8, '\0');
  std::uint64_t n = piece.size();
  for (int i = 0; i < 8; ++i) body[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return body + deflateAll(piece);
}

// The body behind its complemented three-digit length (it fits: <= 999).
std::string withLength(const std::string& body) {
  std::string digits = std::to_string(body.size());
  // A body of 95 bytes gives 095. More than three digits would wrap the unsigned count, so callers
  // must keep the body within kMaxChunkBytes.
  digits.insert(0, 3 - digits.size(), '0');
  for (char& c : digits) c = static_cast<char>(~static_cast<unsigned char>(c));
  return digits + body;
}

}  // namespace

bool readContainer(std::string_view bytes, std::string* text) {
  text->clear();
  if (bytes.substr(0, kContainerMagic.size()) != kContainerMagic) return false;
  std::size_t at = kContainerMagic.size();
  if (at == bytes.size()) return false;  // no chunk at all
  while (at < bytes.size()) {
    if (bytes.size() - at < 3) return text->clear(), false;
    std::size_t len = 0;
    for (int i = 0; i < 3; ++i) {
      unsigned char d = static_cast<unsigned char>(~static_cast<unsigned char>(bytes[at + i]));
      if (d < '0' || d > '9') return text->clear(), false;
      len = len * 10 + (d - '0');
    }
    at += 3;
    // The lower bound keeps len - 8 below from wrapping; comparing with the bytes left keeps every
    // later read of this chunk inside the input.
    if (len < 8 || len > bytes.size() - at) return text->clear(), false;
    std::uint64_t declared = 0;
    for (int i = 7; i >= 0; --i)
      declared = (declared << 8) | static_cast<unsigned char>(bytes[at + i]);
    // The cap on declared must be tested first: once it holds, the sum in the second test cannot
    // overflow.
    if (declared > kMaxChunkText || text->size() + declared > kMaxUpdateText)
      return text->clear(), false;
    if (!inflateChunk(bytes.substr(at + 8, len - 8), static_cast<std::size_t>(declared), text))
      return text->clear(), false;
    at += len;
  }
  return true;
}

// An empty text gives the magic alone, which readContainer refuses.
std::string writeContainer(std::string_view text) {
  std::string out(kContainerMagic);
  while (!text.empty()) {
    std::size_t take = std::min<std::size_t>(text.size(), 16384);
    std::string body = chunkBody(text.substr(0, take));
    // Each try compresses a shorter piece afresh: 16384, 12288, 9216 bytes and so on. It ends
    // because a few hundred bytes fit even when they do not compress.
    while (body.size() > kMaxChunkBytes) {
      take = take * 3 / 4;
      body = chunkBody(text.substr(0, take));
    }
    out += withLength(body);
    text.remove_prefix(take);
  }
  return out;
}

std::string packageName(std::string_view product, std::string_view programVersion) {
  std::string name = upperAscii(std::string(product.substr(0, 5)));
  // From 0.1.0 this takes 1 and 0; a version too short for a position adds nothing for it.
  if (programVersion.size() > 2) name += programVersion[2];
  if (programVersion.size() > 4) name += programVersion[4];
  return name + ".UPD";
}

std::string signatureName(std::string_view packageFile) {
  std::string s(packageFile);
  // The suffix is matched in any letter case; a name without it just gains .SIG.
  if (s.size() >= 4 && upperAscii(s.substr(s.size() - 4)) == ".UPD") s.resize(s.size() - 4);
  return s + ".SIG";
}

}  // namespace qv::scripts::update
