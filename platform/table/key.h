// Index keys: how an index key expression is evaluated, and a key's bytes.
//
// Layer: platform/table. The engine does not parse formulas: a KeyCompiler
// turns a key or filter text into a KeyExpr evaluated with the table
// positioned on a record. The formula runtime supplies the real compiler
// (formula/formula_binding.h); FieldKeyCompiler below understands plain field keys
// (NAME, FIELD->NAME, A+B, DTOS(D), UPPER(C), STR(N[,w[,d]])) so the engine,
// its tools and benchmarks work without the runtime.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/status.h"
#include "platform/value/value.h"

namespace qv::table {

class Table;

class KeyExpr {
 public:
  virtual ~KeyExpr() = default;
  // The expression's value for the table's current record.
  virtual Status eval(Value* out) = 0;
  // The fields (1-based positions) whose stored values alone decide the
  // value, when that is known: a record written with those bytes unchanged
  // keeps its key, which then need not be computed. False (the default):
  // the expression may read anything (other tables, variables, the clock).
  virtual bool fieldsRead(std::vector<int>* fields) const {
    (void)fields;
    return false;
  }
};

class KeyCompiler {
 public:
  virtual ~KeyCompiler() = default;
  virtual Status compile(Table& t, std::string_view text, std::unique_ptr<KeyExpr>* out) = 0;
};

// The engine's own compiler for plain field keys.
KeyCompiler& fieldKeyCompiler();

// A key value as index bytes of the given size and decimals: character as
// stored (cut or blank-padded), dates "yyyymmdd", logicals "T"/"F", numbers
// zero-filled with negatives mapped below '0' in reverse digit order.
// `pad` false keeps a character key at its own length (a prefix seek).
Status keyBytes(const Value& v, int keySize, int keyDec, bool pad, std::string* out);
// The key size and decimals an index on this value gets.
Status keyShape(const Value& v, int* keySize, int* keyDec);

}  // namespace qv::table
