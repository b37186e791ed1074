// HMAC-SHA-256 and Ed25519 through OpenSSL's EVP interface (see crypto.h).
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>

#include <memory>

#include "platform/crypto/crypto.h"

namespace qv::crypto {

namespace {

// Wraps OpenSSL's EVP and PEM calls so that keys, BIOs and digest contexts are freed on every
// return path by the owning pointers below. Keys arrive as PEM text, are read through a memory BIO
// and are checked to be Ed25519 before they sign or verify. The Ed25519 functions empty the
// thread's error queue before they return, so their failures do not show up in later OpenSSL
// calls.
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct MdFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Bio = std::unique_ptr<BIO, BioFree>;
using Md = std::unique_ptr<EVP_MD_CTX, MdFree>;

// The BIO reads the caller's bytes in place without copying them, so text must outlive it.
Bio memoryBio(std::string_view text) {
  return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

bool verifyWith(EVP_PKEY* key, std::string_view bytes, std::string_view signature) {
  Md ctx(EVP_MD_CTX_new());
  // The digest argument is null because Ed25519 does its own hashing; naming one makes the init
  // fail. For the same reason the message goes in as a whole, not in pieces.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                          bytes.size()) == 1;
}

// Writes the key as PEM, the private one without encryption; an empty string means failure.
std::string pemOf(EVP_PKEY* key, bool isPrivate) {
  Bio out(BIO_new(BIO_s_mem()));
  if (!out) return {};
  int ok = isPrivate
               ? PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
               : PEM_write_bio_PUBKEY(out.get(), key);
  if (ok != 1) return {};
  char* data = nullptr;
  long n = BIO_get_mem_data(out.get(), &data);
  // data points into the BIO's own buffer, so it is copied before out is freed.
  return std::string(data, static_cast<std::size_t>(n));
}

}  // namespace

std::string hmacSha256(std::string_view key, std::string_view data) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLength = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &macLength);
  return std::string(reinterpret_cast<const char*>(mac), macLength);
}

bool ed25519Verify(std::string_view bytes, std::string_view signature,
                   std::string_view trustedKeysPem) {
  bool ok = false;
  // The limit of 1 MiB also keeps the size within the int that memoryBio passes on.
  if (signature.size() == kEd25519SignatureBytes && trustedKeysPem.size() < (1u << 20)) {
    Bio in = memoryBio(trustedKeysPem);
    // Each read takes the next key from the text, so several keys may stand one after another. The
    // loop ends at the first key that verifies, or when no further key can be read.
    while (in && !ok) {
      Key key(PEM_read_bio_PUBKEY(in.get(), nullptr, nullptr, nullptr));
      if (!key) break;
      if (EVP_PKEY_id(key.get()) == EVP_PKEY_ED25519) ok = verifyWith(key.get(), bytes, signature);
    }
  }
  // Running out of keys is itself an error to the PEM reader and leaves an entry in the queue.
  ERR_clear_error();
  return ok;
}

bool ed25519Sign(std::string_view bytes, std::string_view privateKeyPem, std::string* signature) {
  signature->clear();
  Bio in = memoryBio(privateKeyPem);
  Key key(in ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr) : nullptr);
  bool ok = false;
  if (key && EVP_PKEY_id(key.get()) == EVP_PKEY_ED25519) {
    Md ctx(EVP_MD_CTX_new());
    // n goes in as the room available and comes back as the length written, hence the check after
    // signing.
    std::size_t n = kEd25519SignatureBytes;
    signature->assign(n, '\0');
    ok = ctx && EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature->data()), &n,
                        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1 &&
         n == kEd25519SignatureBytes;
  }
  // The buffer was already sized to 64 zero bytes, which must not pass for a signature after a
  // failure.
  if (!ok) signature->clear();
  ERR_clear_error();
  return ok;
}

bool ed25519NewKeyPair(std::string* privateKeyPem, std::string* publicKeyPem) {
  Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  if (key) {
    *privateKeyPem = pemOf(key.get(), true);
    *publicKeyPem = pemOf(key.get(), false);
  }
  ERR_clear_error();
  return key && !privateKeyPem->empty() && !publicKeyPem->empty();
}

}  // namespace qv::crypto
