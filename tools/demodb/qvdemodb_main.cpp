// qvdemodb: creates a demo data directory for a first run of the programs.
//
// Usage: qvdemodb [--fara-documente | --luna-goala] <dir>. The directory is
// created when missing; one that already holds a catalogue (FILES.DBF) is
// left untouched and the tool exits with 1. With --fara-documente the
// database has the reference tables only, without items and documents: one
// to take packages in. With --luna-goala the sample receipts belong to the
// month before the working month, validated and posted there, and the
// working month starts empty: the database a new user starts from (`make
// demo`). Messages go to the console in Romanian, like the programs'.
#include <cstdio>
#include <string>

#include "core/schema_demo.h"
#include "core/schema_demo_packages.h"

int main(int argc, char** argv) {
  bool documents = true;
  qv::schema::DemoOptions options;
  std::string dir;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--fara-documente")
      documents = false;
    else if (a == "--luna-goala")
      options.samplesMonthBefore = true;
    else if (dir.empty() && !a.empty() && a[0] != '-')
      dir = a;
    else
      usage = true;
  }
  if (usage || dir.empty() || (!documents && options.samplesMonthBefore)) {
    std::fprintf(stderr, "Utilizare: qvdemodb [--fara-documente | --luna-goala] <director date>\n");
    return 2;
  }
  qv::Status s = documents ? qv::schema::buildDemoDatabase(dir, options)
                           : qv::schema::buildDatabaseWithoutDocuments(qv::Env::posix(), dir);
  if (s.is(qv::StatusCode::Exists)) {
    std::fprintf(stderr, "Baza de date exista deja in %s: nu a fost modificata.\n", dir.c_str());
    return 1;
  }
  if (!s.ok()) {
    std::fprintf(stderr, "Crearea bazei de date demonstrative in %s a esuat: %s\n", dir.c_str(),
                 s.toString().c_str());
    return 1;
  }
  std::printf("Baza de date demonstrativa creata in %s\n", dir.c_str());
  return 0;
}
