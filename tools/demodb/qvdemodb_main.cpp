// qvdemodb: creates a demo data directory for a first run of the programs.
//
// Usage: qvdemodb <dir>. The directory is created when missing; one that
// already holds a catalogue (FILES.DBF) is left untouched and the tool exits
// with 1. Messages go to the console in Romanian, like the programs'.
#include <cstdio>
#include <string>

#include "core/schema_demo.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "Utilizare: qvdemodb <director date>\n");
    return 2;
  }
  const std::string dir = argv[1];
  qv::Status s = qv::schema::buildDemoDatabase(dir);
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
