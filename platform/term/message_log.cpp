// The message log (see message_log.h).
#include "platform/term/message_log.h"

#include <cstdio>
#include <cstdlib>

namespace qv::term {

// Looks up the variable and reopens the file on each call; closing flushes the line, so a reader
// sees it at once.
void noteMessage(std::string_view text) {
  const char* path = std::getenv("QV_MESSAGE_LOG");
  // A variable set to an empty string counts as unset.
  if (!path || !*path) return;
  if (std::FILE* f = std::fopen(path, "ab")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

}  // namespace qv::term
