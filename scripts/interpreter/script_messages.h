// The message window of scripts: INITMSG, NEWMSG, PUTMSG, ENDMSG.
//
// Layer: scripts, over the toolkit. One window at a time: 10 lines, titled
// with the title centred in max(60, its length), "Asteptati !" on the message
// line. Opening a second window or writing without one shows its message and
// abandons the running script.
#pragma once

#include <deque>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/value.h"

namespace qv::scripts {

inline constexpr std::string_view kMsgWindowExists = "Fereastra de mesaje este creata !";
inline constexpr std::string_view kMsgWindowMissing = "Fereastra de mesaje NU ESTE creata !";
inline constexpr int kMsgLines = 10;

struct ScriptMessageState {
  std::string title;  // set by INITMSG, used by the next NEWMSG
  bool open = false;
  int width = 60;  // inner width
  std::deque<std::string> lines;
  Value window;  // the toolkit window (NIL headless)
};
ScriptMessageState& scriptMessages(Runtime& rt);

void initMsg(Runtime& rt, const std::string& title);
void newMsg(Runtime& rt);
void putMsg(Runtime& rt, const std::string& text);
void endMsg(Runtime& rt);

}  // namespace qv::scripts
