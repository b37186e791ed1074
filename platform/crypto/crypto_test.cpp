// The keyed hash against published test vectors and the comparison of
// secrets: built and run on Linux and, cross-compiled, under wine.
#include "platform/crypto/crypto.h"

#include <gtest/gtest.h>

namespace qv::crypto {
namespace {

// Checks hmacSha256, sameBytes and wipe through the public header alone, so the same tests serve
// either implementation. Digests are turned into lowercase hex here to compare them with the
// expected texts.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(Crypto, HmacSha256MatchesThePublishedVectors) {
  // The keys are 20, 4 and 131 bytes long. The last exceeds the 64-byte block of SHA-256, so HMAC
  // must hash it before use.
  struct Case {
    std::string key, data, mac;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(hmacSha256(c.key, c.data)), c.mac) << c.data;
}

TEST(Crypto, SameBytesAndWipe) {
  EXPECT_TRUE(sameBytes("ABCD", "ABCD"));
  EXPECT_FALSE(sameBytes("ABCD", "ABCE"));
  EXPECT_FALSE(sameBytes("ABC", "ABCD"));
  EXPECT_TRUE(sameBytes("", ""));
  std::string secret = "s3cret";
  wipe(secret);
  // Wiping keeps the length: six characters become six zero bytes, not an empty string.
  EXPECT_EQ(secret, std::string(6, '\0'));
}

}  // namespace
}  // namespace qv::crypto
