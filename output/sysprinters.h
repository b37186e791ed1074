// The workstation's system printers, the spool command a stored list is
// handed to, and the environment switch of the printer-ready test.
//
// Layer: output, over core/files (the per-workstation printer list file).
// Programs are always started from an argument vector (posix_spawnp), each
// value one whole argument: a printer name, a list file name or a title never
// reaches a shell.
//
// Guarantees:
//  1. A missing `lpstat`, a print system that is down or an empty answer
//     gives an empty printer list, never an error.
//  2. The spool command's standard output goes to the given file, which is
//     erased afterwards (the run's result is the command's exit status).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/os/env.h"

namespace qv::output {

struct SystemPrinter {
  std::string name;
  bool isDefault = false;
};

// The answers of `lpstat -e` (one destination per line) and `lpstat -d`
// ("system default destination: NAME") turned into a list.
std::vector<SystemPrinter> parseLpstat(std::string_view destinations, std::string_view defaultLine);

// The printer list: the workstation's printer list file when it names any
// printer, else what `lpstat` answers (argv[0] replaceable for tests).
std::vector<SystemPrinter> systemPrinters(Env& env, const std::string& listFile,
                                          const std::string& lpstat = "lpstat");

// Runs a program from its argument vector and collects its standard output
// (at most `limit` bytes). False when it cannot start or ends with an error.
bool runCapture(Env& env, const std::vector<std::string>& argv, std::string* out,
                std::size_t limit = 1 << 20);

// LIST_IMPL: hands a stored list file to the system's print command,
// {"lp", "--", file}; the command's output goes to `outFile`, erased after.
std::vector<std::string> spoolCommand(const std::string& file);
bool runSpool(Env& env, const std::vector<std::string>& argv, const std::string& outFile);

// TEST_LPT1 = "OFF" (any case, blanks trimmed) skips the printer-ready test.
bool printerTestFromEnv(const char* value);

}  // namespace qv::output
