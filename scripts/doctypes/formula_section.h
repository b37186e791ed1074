// The formula sections of a document type (INITIALIZARE, VALIDARE,
// CONTARE): the line reader, the compiler and the syntax check.
//
// Layer: scripts/doctypes, over the formula compiler.
//
// Grammar (indentation is syntax: the top level in column 1, a block body in
// column 5, each "#DACA " level 4 further):
//   section  := { row } { header body }       rows before a header are dropped
//   header   := "#INCEPUT" | "#RIND" | "#SFIRSIT"      (column 1 only)
//   body     := { row }                                (column 5)
//   row      := "#DACA " cond { deeper row }
//             | ("#EXECUTA " | "# ") expr { ";" expr }
//             | "#ABANDON"
//             | plain line { deeper continuation }     posting line (CONTARE)
// A section without headers is one "#RIND" block. Empty lines and lines
// beginning "//" are skipped and end a logical line; elsewhere everything
// from "//" on is cut (not quote-aware: "//" inside quotes cuts too).
// Expressions are split at every ";" (no quoting).
//
// Guarantees:
//   1. The check and the compiler read with one reader and one set of
//      structure rules: a text the check passes compiles.
//   2. Errors carry the physical line (1-based) and, for an expression, its
//      position in the row (1-based); the texts are the system's own.
//
// Contents: SectionKind, Row, Block, CompiledSection, SectionError,
//           compileSection, checkSection, errorPosition.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::doctypes {

enum class SectionKind { Init, Validation, Posting };
// The section named by its text ("INITIALIZARE" ...); nullopt otherwise.
std::optional<SectionKind> sectionKind(const std::string& name);

enum class RowKind { Line, Execute, If, Abandon };

struct Row {
  RowKind kind = RowKind::Execute;
  std::vector<FormulaRef> calls;  // one per ";"-separated expression (If: the condition first)
  std::vector<bool> empty;        // the expression was empty
  std::vector<Row> nested;        // If: the rows of its level
  int line = 0;                   // physical line, 1-based
};

struct Block {
  std::string name;  // "#INCEPUT" "#RIND" "#SFIRSIT"
  std::vector<Row> rows;
};

struct CompiledSection {
  SectionKind kind = SectionKind::Validation;
  std::vector<Block> blocks;
  const Block* find(const std::string& name) const;
};

struct SectionError {
  std::string reason;  // "structura." ...
  int line = 0;        // physical line, 1-based
  int expr = 0;        // 0: no expression position
};

// Compiles a section; rt null: structure only (no callbacks built).
std::shared_ptr<CompiledSection> compileSection(Runtime* rt, const std::string& text,
                                                SectionKind kind, SectionError* err);
// TDOC_VFSINTAX without the screen: the structure, the parameters of the
// keywords, every expression compiling, the posting lines' expressions.
std::optional<SectionError> checkSection(Runtime& rt, const std::string& text, SectionKind kind);
// " Pag:  p, linia:  l" (+ ", expr:  n"); `typeKey` non-empty: the run-time
// form " Tip doc:" + key + ", pag:" ...
std::string errorPosition(const SectionError& e, const std::string& typeKey = "");

}  // namespace qv::doctypes
