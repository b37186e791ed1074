// The Romanian wording of a failure the platform reports: what a user reads
// when a file cannot be opened, written or locked.
//
// Layer: core, over platform/os. platform/ reports a Status (a kind, the
// file, the errno); the words belong here, so every screen says "Disc plin"
// and never the system's English.
#pragma once

#include <string>

#include "platform/os/status.h"

namespace qv {

// "Disc plin la scrierea fisierului /d/X.DBF !" style text; "" for ok.
std::string statusText(const Status& s);

// A write the disk refused, naming the file: "Disc plin: <file> nu a putut
// fi scris" when there is no room, the wording of statusText otherwise.
std::string writeRefusedText(const Status& s);

// A write refused inside an import or a command: "Disc plin: <file> nu a
// putut fi scris (<document>)" for lack of room (the document left out when
// not given), else `otherwise`, the caller's own text, as it is.
std::string diskFullOr(const Status& s, const std::string& otherwise,
                       const std::string& document = "");

// An append refused inside an import: diskFullOr with "Eroare la
// adaugare in <alias> !" for any other cause.
std::string appendRefusedText(const Status& s, const std::string& alias,
                              const std::string& document = "");

// The table engine's account of damage in a file ("index header: not an NTX
// index", "page 2048 outside the file" ...) in Romanian, for the "Cauza"
// line of a damage box; file names and numbers stay as they are.
std::string damageText(const std::string& engineDetail);

}  // namespace qv
