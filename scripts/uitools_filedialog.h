// The dialog that reads an external file: a path typed (or chosen) in a
// one-field form, checked to be an existing file, and read whole.
//
// Layer: scripts, over the toolkit's forms.
//
// Guarantees:
//  1. The name is remembered between calls of a run (80 characters).
//  2. Without "name only" the form ends only when the file could be read:
//     the caller gets the file's whole text or nothing (Esc).
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv::ui {
class Toolkit;
}

namespace qv::scripts {

struct ExternalFileRequest {
  std::string title;                       // "" = "IMPORT DIN FISIER EXTERN"
  std::optional<std::string> defaultName;  // replaces the remembered name
  bool nameOnly = false;
};
// X_READEXTFILE: the trimmed name (nameOnly) or the file's text; nullopt
// when abandoned.
std::optional<std::string> readExternalFile(Runtime& rt, ui::Toolkit& tk,
                                            const ExternalFileRequest& req);
// X_READIMPFILE's title: "IMPORT " + what + "DIN FISIER EXTERN".
std::string importTitle(const std::string& what);

inline constexpr const char* kDefaultFileTitle = "IMPORT DIN FISIER EXTERN";
inline constexpr const char* kFileMissing = "Fisier INEXISTENT !";
inline constexpr const char* kFileUnreadable = "Fisierul nu poate fi citit !";

}  // namespace qv::scripts
