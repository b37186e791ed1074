// The section protocol of a package command: running one section of the
// active command with the end code mapped to a rollback flag (GCMDRUN), and
// the declarations of section PAC_DECL.
//
// Layer: scripts/packages, over the command store and the interpreter.
//
// Guarantees:
//  1. A section that ends badly abandons the run by throwing PackageAbandon
//     {section, rollback}: rollback false for end code "R" (ABANDON without
//     a code), true for "A" (ABANDON with "A"), "C" (Esc) and "" (any other
//     interruption).
//  2. A run-time error inside a section never reaches the interactive error
//     handler: it is written to the error log with the command and section,
//     becomes PAC_ERRMSG (unless the script set one already) and abandons
//     with rollback.
//  3. A missing section runs as an empty script.
//  4. A declaration that does not compile, or fails when evaluated, is
//     skipped; it is written to the error log with the command code and its
//     line in the command.
//
// Contents: PackageAbandon, runSection, DeclStatement, declStatements,
//           runDeclarations.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::packages {

// The abandon of a package run: the section that stopped ("" outside a
// section) and whether the open transaction is to be rolled back.
struct PackageAbandon : std::exception {
  PackageAbandon(std::string s, bool r) : section(std::move(s)), rollback(r) {}
  const char* what() const noexcept override { return "package abandoned"; }
  std::string section;
  bool rollback;
};

// Runs a section of the active command (guarantees 1-3); the end code of a
// normal end is "R".
void runSection(Runtime& rt, const std::string& section);
// The end code's rollback flag (guarantee 1).
bool rollbackFor(const std::string& endCode);

// One statement of PAC_DECL and the line (1-based, in the section) it starts on.
struct DeclStatement {
  std::string text;
  int line = 0;
};
// Splits a PAC_DECL text: lines of up to 254 characters, trimmed; "//"
// lines skipped; a line ending in ";" continues on the next (the ";"
// dropped, nothing put between); an empty line or one without ";" ends the
// statement.
std::vector<DeclStatement> declStatements(const std::string& text);
// Reads PAC_DECL of the active command and evaluates each statement that
// compiles in the caller's frame (guarantee 4).
void runDeclarations(Runtime& rt);

}  // namespace qv::packages
