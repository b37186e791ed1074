// Esc looked for now and then while a long walk runs (an extraction of
// cards over every document or lot): a look at the keyboard for every row
// would slow the walk down.
//
// Layer: ui, over the toolkit's terminal and keyboard.
//
// Contents: escapePoll.
#pragma once

#include <functional>

#include "ui/toolkit/toolkit.h"

namespace qv::ui {

// A poll that answers true when Esc was pressed: it looks at most every
// 200 ms, the first time 200 ms after it is made. Esc waiting first is
// taken; another key waiting first is left where it is; a key typed
// meanwhile other than Esc is put back for what comes next.
std::function<bool()> escapePoll(Toolkit& tk);

}  // namespace qv::ui
