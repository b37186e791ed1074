// The demo database's package commands: for each module an export and an
// import command in one delimited text layout (fields separated by "|", one
// record per line, CR LF line ends), read and written with h_InpFile and
// h_OutFile. The package file is named by the module in the folder held by
// X_PACDIR when a run declares it (else the current directory); the imports
// journal per document, or as X_PACJUR says when a run declares it, and
// validate their documents (nested) when PAC_VALIDARE is "D".
//
// Layer: core (demo database builder).
#pragma once

#include <string>
#include <vector>

namespace qv::schema {

struct DemoCommand {
  std::string code, name, explanation, text;
};

const std::vector<DemoCommand>& demoPackageCommands();

}  // namespace qv::schema
