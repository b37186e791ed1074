// The demo database's package commands: for each module an export and an
// import command in one delimited text layout (fields separated by "|", one
// record per line, CR LF line ends), read and written with h_InpFile and
// h_OutFile. The package file is named by the module in the folder held by
// X_PACDIR when a run declares it (else the current directory); the imports
// journal per document, or as X_PACJUR says when a run declares it, and
// validate their documents (nested) when PAC_VALIDARE is "D". Also the
// database without documents the packages are taken into.
//
// Layer: core (demo database builder).
#pragma once

#include <string>
#include <vector>

#include "core/schema_demo.h"

namespace qv::schema {

struct DemoCommand {
  std::string code, name, explanation, text;
};

const std::vector<DemoCommand>& demoPackageCommands();

// A database to take packages in: the demo's catalogue, reference tables
// and package commands, without items and documents (receipts and their
// lots; the cash journals keep their opening balances). Built as
// buildDemoDatabase builds, with the same refusal of an existing one.
Status buildDatabaseWithoutDocuments(Env& env, const std::string& dir,
                                     const DemoOptions& options = {});

}  // namespace qv::schema
