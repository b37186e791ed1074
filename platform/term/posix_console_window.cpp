// The console window's services where there is no Windows console: each
// call does nothing and says so (see console_window.h).
#include "platform/term/console_window.h"

namespace qv::term {

bool setConsoleTitle(std::string_view) {
  return false;
}

bool removeCloseItem() {
  return false;
}

bool visibleConsoleSize(int*, int*) {
  return false;
}

bool currentConsoleFont(ConsoleFont*) {
  return false;
}

bool setConsoleFont(const ConsoleFont&) {
  return false;
}

std::optional<std::string> clipboardText() {
  return std::nullopt;
}

std::optional<char> localeDecimalSeparator() {
  return std::nullopt;
}

}  // namespace qv::term
