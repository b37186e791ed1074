// The pick list of user commands (HLP_GCMD): the open commands of a code
// family in a list window with the columns "Cod" and "Denumire".
//
// Layer: scripts, over the command store and the toolkit's list windows.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/value.h"

namespace qv::scripts {

struct PickRequest {
  int top = 5, left = 10, bottom = 18;
  std::string prefix;  // codes shown begin with it
  std::string field;   // the field's value: the list opens on prefix + its first character
};
// The chosen command's code (trimmed), or nothing (Esc, no toolkit, no rows).
std::optional<std::string> pickCommand(Runtime& rt, const PickRequest& req);

// HLP_GCMD(top, left, bottom, prefix, value callback, mode): mode NIL answers
// whether one was chosen; .T. types the clear-field key and the chosen code
// (without the prefix); .F. types the code only.
bool hlpGcmd(Runtime& rt, const PickRequest& req, const Value& mode);

}  // namespace qv::scripts
