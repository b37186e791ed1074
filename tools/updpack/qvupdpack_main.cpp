// qvupdpack keygen PRIVATE.PEM PUBLIC.PEM
// qvupdpack pack UPDATE.TXT PRIVATE.PEM PACKAGE.UPD
//
// keygen makes the Ed25519 key pair that signs the update packages: the
// private key (owner-only file) stays with whoever publishes updates, the
// public key goes with the programs as the trusted-keys file. Existing
// files are never overwritten.
//
// pack checks that the update text is whole (header with its version, a
// script, the closing line), writes its container as PACKAGE.UPD and the
// signature over the container's exact bytes beside it as PACKAGE.SIG.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/os/env.h"
#include "platform/os/textfile.h"
#include "scripts/update/container.h"
#include "scripts/update/signature.h"
#include "scripts/update/update_text.h"

namespace {

using namespace qv;
using namespace qv::scripts::update;

int usage() {
  std::fputs(
      "Utilizare: qvupdpack keygen CHEIE_PRIVATA.PEM CHEIE_PUBLICA.PEM\n"
      "           qvupdpack pack TEXT_UPDATE.TXT CHEIE_PRIVATA.PEM PACHET.UPD\n",
      stderr);
  return 2;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

// A new file with the given bits; an existing one is refused.
Status writeNew(Env& env, const std::string& path, const std::string& data, unsigned mode) {
  std::unique_ptr<File> f;
  OpenOptions o;
  o.write = o.create = o.failIfExists = true;
  o.createMode = mode;
  Status s = env.open(path, o, &f);
  if (s.ok()) s = f->writeAt(0, data.data(), data.size());
  if (s.ok()) s = f->sync();
  if (!s.ok() && f) {
    f.reset();
    (void)env.remove(path);
  }
  return s;
}

int keygen(Env& env, const std::string& privPath, const std::string& pubPath) {
  std::string priv, pub;
  if (!newKeyPair(&priv, &pub)) return fail("Cheile nu pot fi generate!");
  if (!writeNew(env, privPath, priv, 0600).ok())
    return fail("Nu se poate crea fisierul " + privPath);
  if (!writeNew(env, pubPath, pub, 0644).ok()) {
    (void)env.remove(privPath);
    return fail("Nu se poate crea fisierul " + pubPath);
  }
  return 0;
}

int pack(Env& env, const std::string& textPath, const std::string& privPath,
         const std::string& outPath) {
  std::string text, priv, signature;
  if (!readWholeFile(env, textPath, &text).ok()) return fail("Fisier inexistent: " + textPath);
  if (!parseUpdateText(text, "").wellFormed) return fail(std::string(kStructureError));
  if (!readWholeFile(env, privPath, &priv).ok()) return fail("Fisier inexistent: " + privPath);
  std::string bytes = writeContainer(text);
  if (!signBytes(bytes, priv, &signature)) return fail("Cheia privata nu este Ed25519!");
  std::string sigPath = signatureName(outPath);
  if (!replaceFile(env, outPath, bytes).ok() || !replaceFile(env, sigPath, signature).ok())
    return fail("Nu se poate scrie pachetul " + outPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Env& env = Env::posix();
  std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "keygen" && argc == 4) return keygen(env, argv[2], argv[3]);
  if (verb == "pack" && argc == 5) return pack(env, argv[2], argv[3], argv[4]);
  return usage();
}
