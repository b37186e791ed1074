// The dialog that reads an external file: a path typed (or chosen) in a
// one-field form, checked to be an existing file, and read whole; and the
// F1 of path fields, the file chooser opened where the path points.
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
#include "platform/os/env.h"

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

// Where the chooser of a path field opens: an existing directory itself,
// an existing file its directory; a name with "*" or "?" (or anything
// else) as it is.
std::string pathChooserMask(Env& env, const std::string& path);
// X_GPATHHELP: "Asteptati !" on the bottom row, the chooser, the chosen
// path typed into the field being read (clear-and-type); the bottom row
// restored. The chosen path, "" when abandoned.
std::string pathHelp(ui::Toolkit& tk, const std::string& path);

inline constexpr const char* kDefaultFileTitle = "IMPORT DIN FISIER EXTERN";
inline constexpr const char* kFileMissing = "Fisier INEXISTENT !";
inline constexpr const char* kFileUnreadable = "Fisierul nu poate fi citit !";
inline constexpr const char* kEnterFileDialog = "Enter      - Terminare";
inline constexpr const char* kPleaseWait = "Asteptati !";

}  // namespace qv::scripts
