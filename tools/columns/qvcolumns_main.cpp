// qvcolumns DIR | qvcolumns --check DIR
//
// Writes the headers of named table columns (see columns_gen.h) into DIR,
// the tree's core/columns, removing the headers of tables no longer there;
// with --check it writes nothing and ends with level 1, naming each header
// that is missing, out of step with the schema or left over, when DIR is not
// exactly what it would write.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/os/env.h"
#include "platform/os/textfile.h"
#include "tools/columns/columns_gen.h"

using namespace qv;

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "folosire: qvcolumns [--check] DIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[argc - 1]) + "/";
  Env& env = Env::posix();
  columns::GeneratedFiles files;
  try {
    files = columns::generateColumnHeaders();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvcolumns: %s\n", e.what());
    return 1;
  }

  std::vector<std::string> names;
  if (!env.listDir(dir, &names).ok()) names.clear();
  int differ = 0;
  for (const std::string& name : names) {
    if (!name.ends_with(".h") || files.contains(name)) continue;
    if (check) {
      std::printf("%s%s: left over (no such table)\n", dir.c_str(), name.c_str());
      ++differ;
    } else if (!env.remove(dir + name).ok()) {
      std::fprintf(stderr, "%s%s: cannot remove\n", dir.c_str(), name.c_str());
      return 1;
    }
  }
  if (!check && !env.exists(dir) && !env.makeDir(dir, 0775).ok()) {
    std::fprintf(stderr, "%s: cannot create\n", dir.c_str());
    return 1;
  }
  for (const auto& [name, text] : files) {
    std::string now;
    const bool same = readWholeFile(env, dir + name, &now).ok() && now == text;
    if (same) continue;
    if (check) {
      std::printf("%s%s: out of step with the schema\n", dir.c_str(), name.c_str());
      ++differ;
    } else if (!writeWholeFile(env, dir + name, text).ok()) {
      std::fprintf(stderr, "%s%s: cannot write\n", dir.c_str(), name.c_str());
      return 1;
    }
  }
  if (differ > 0)
    std::printf("regenerate with: build/tools/qvcolumns core/columns (from the top of the tree)\n");
  return differ > 0 ? 1 : 0;
}
