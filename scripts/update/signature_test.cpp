#include "scripts/update/signature.h"

#include <gtest/gtest.h>

namespace qv::scripts::update {
namespace {

TEST(UpdateSignature, OnlyTheTrustedKeysSignatureOverTheExactBytesVerifies) {
  std::string priv, pub, otherPriv, otherPub;
  ASSERT_TRUE(newKeyPair(&priv, &pub));
  ASSERT_TRUE(newKeyPair(&otherPriv, &otherPub));
  const std::string package = "HUPD:package bytes";
  std::string sig, otherSig;
  ASSERT_TRUE(signBytes(package, priv, &sig));
  ASSERT_TRUE(signBytes(package, otherPriv, &otherSig));
  EXPECT_EQ(sig.size(), kSignatureBytes);

  EXPECT_TRUE(verifySignature(package, sig, pub));
  EXPECT_TRUE(verifySignature(package, sig, otherPub + pub)) << "any trusted key of the file";

  std::string flipped = package;
  flipped[7] ^= 1;
  std::string badSig = sig;
  badSig[10] ^= 1;
  struct Case {
    const char* what;
    std::string bytes, signature, keys;
  } cases[] = {
      {"flipped package byte", flipped, sig, pub},
      {"flipped signature byte", package, badSig, pub},
      {"another key's signature", package, otherSig, pub},
      {"empty signature", package, "", pub},
      {"signature with a byte more", package, sig + "x", pub},
      {"no key", package, sig, ""},
      {"a private key in place of the public", package, sig, priv},
      {"garbage keys", package, sig,
       "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"},
  };
  for (const Case& c : cases) EXPECT_FALSE(verifySignature(c.bytes, c.signature, c.keys)) << c.what;
}

TEST(UpdateSignature, SigningNeedsAnEd25519PrivateKey) {
  std::string sig = "x";
  EXPECT_FALSE(signBytes("abc", "not a key", &sig));
  EXPECT_EQ(sig, "");
}

}  // namespace
}  // namespace qv::scripts::update
