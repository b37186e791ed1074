// The error object's message and the unwinding exception (see error.h).
#include "platform/formula/error.h"

namespace qv {

std::string Error::message() const {
  std::string m;
  if (!subsystem.empty()) m += " " + subsystem + "/" + std::to_string(subcode);
  if (!description.empty()) m += "  " + description;
  if (!operation.empty()) m += ": " + operation;
  if (!fileName.empty()) {
    std::string up = fileName;
    for (char& c : up)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    m += ": " + up;
  }
  if (kind == ErrorKind::Open || kind == ErrorKind::Create)
    m += "  (Eroare DOS " + std::to_string(osCode) + ")";
  if (kind == ErrorKind::Syntax && position >= 0)
    m += " (pozitia " + std::to_string(position + 1) + ")";
  return m;
}

FormulaError::FormulaError(Error e) : error_(std::move(e)), what_(error_.message()) {}

}  // namespace qv
