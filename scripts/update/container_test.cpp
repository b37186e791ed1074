/*
 * Checks the container reader against chunks built by hand and against the writer's own output.
 * rawChunk repeats the chunk layout without using the writer and takes the declared length apart
 * from the data, so a test can make the two disagree. The damage cases start from a good
 * container, from such a chunk or from literal bytes, and must give false and an empty text. The
 * last test covers the file names alone.
 */
#include "scripts/update/container.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>

namespace qv::scripts::update {
namespace {

// A chunk written by hand: length digits complemented, the declared length,
// the stream.
std::string rawChunk(std::string_view piece, std::uint64_t declared) {
  uLongf cap = compressBound(piece.size());
  std::string z(cap, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &cap, reinterpret_cast<const Bytef*>(piece.data()),
           piece.size());
  z.resize(cap);
  std::string body(8, '\0');
  for (int i = 0; i < 8; ++i) body[i] = static_cast<char>((declared >> (8 * i)) & 0xFF);
  body += z;
  // The body must stay below 1000 bytes, or the padding count wraps.
  std::string d = std::to_string(body.size());
  d.insert(0, 3 - d.size(), '0');
  for (char& c : d) c = static_cast<char>(~static_cast<unsigned char>(c));
  return d + body;
}

TEST(UpdateContainer, TwoChunksRoundTrip) {
  // The first piece is 23 bytes with its CR and LF; the pieces join with nothing between them.
  std::string bytes = "HUPD:" + rawChunk("//Inceput update: 0.2\r\n", 23) + rawChunk("rest", 4);
  std::string text;
  ASSERT_TRUE(readContainer(bytes, &text));
  EXPECT_EQ(text, "//Inceput update: 0.2\r\nrest");
}

TEST(UpdateContainer, WriterCutsLargeTextsIntoThreeDigitChunks) {
  std::string text;
  // Scattered numbers compress poorly, and the text is longer than the writer's first cut of 16384
  // bytes, so several chunks are needed.
  for (int i = 0; i < 4000; ++i) text += std::to_string(i * 7919 % 10007) + ";";
  std::string bytes = writeContainer(text);
  std::string back;
  ASSERT_TRUE(readContainer(bytes, &back));
  EXPECT_EQ(back, text);
  EXPECT_GT(bytes.size(), 1000u);  // more than one chunk
}

TEST(UpdateContainer, DamagedContainersAreRefused) {
  const std::string good = writeContainer("//Inceput update: 0.2\nsome text\n");
  struct Case {
    const char* what;
    std::function<std::string()> bytes;
  } cases[] = {
      {"empty file", [] { return std::string(); }},
      {"magic only", [] { return std::string("HUPD:"); }},
      {"wrong magic", [&] { return "HUPX:" + good.substr(5); }},
      {"length byte not a digit",
       [&] {
         std::string b = good;
         // Offsets 5 to 7 hold the length digits; A (0x41) complements to 0xBE, which is no digit.
         b[6] = 'A';
         return b;
       }},
      {"length byte off by one digit",
       [&] {
         std::string b = good;
         // Flipping the lowest bit gives a neighbouring digit, still valid, so the chunk either
         // runs one byte past the file or loses its stream's last byte.
         b[7] = static_cast<char>(b[7] ^ 0x01);
         return b;
       }},
      {"chunk cut", [&] { return good.substr(0, good.size() - 3); }},
      {"trailing byte", [&] { return good + "x"; }},
      {"lying length (more)", [] { return "HUPD:" + rawChunk("abcdef", 7); }},
      {"lying length (less)", [] { return "HUPD:" + rawChunk("abcdef", 5); }},
      {"declared above 1 MiB", [] { return "HUPD:" + rawChunk("abc", (1u << 20) + 1); }},
      {"declared huge", [] { return "HUPD:" + rawChunk("abc", ~0ull); }},
      {"chunk shorter than its length field",
       [] { return std::string("HUPD:") + "\xCF\xCF\xCA" + "12345"; }},
      {"stream damaged",
       [&] {
         std::string b = good;
         // The last four bytes are the zlib checksum, so this hits the compressed data just before
         // it.
         b[b.size() - 6] = static_cast<char>(b[b.size() - 6] ^ 0x5A);
         return b;
       }},
  };
  for (const Case& c : cases) {
    // Old content shows that the text is cleared even when the magic is refused.
    std::string text = "stale";
    EXPECT_FALSE(readContainer(c.bytes(), &text)) << c.what;
    EXPECT_EQ(text, "") << c.what;
  }
}

TEST(UpdateContainer, TextAbove64MiBIsRefused) {
  const std::size_t piece = 900 * 1024;  // its stream fits a three-digit chunk
  std::string one = rawChunk(std::string(piece, 'a'), piece);
  std::string bytes = "HUPD:";
  // Adds 73 pieces: 72 come to 64800 KiB, under the limit of 65536, and the last brings 65700.
  for (std::size_t total = 0; total <= kMaxUpdateText; total += piece) bytes += one;
  std::string text;
  EXPECT_FALSE(readContainer(bytes, &text));
}

TEST(UpdateContainer, PackageAndSignatureNames) {
  EXPECT_EQ(packageName("qVELTO", "0.1.0"), "QVELT10.UPD");
  EXPECT_EQ(packageName("abc", "1"), "ABC.UPD");
  EXPECT_EQ(signatureName("/tmp/QVELT10.UPD"), "/tmp/QVELT10.SIG");
  EXPECT_EQ(signatureName("http://h/update/QVELT10.upd"), "http://h/update/QVELT10.SIG");
}

}  // namespace
}  // namespace qv::scripts::update
